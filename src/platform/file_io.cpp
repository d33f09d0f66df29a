/*
 * Reads files into memory, whole or only their start, and writes them whole through a
 * ReplacementFile. Both ReadWholeFile overloads pass through ReadWholeInto, which keeps the
 * caller's buffer free of old or partial bytes, to ReadRegularFile, which does the reading. The
 * readers open with OpenRegularFile, hand the descriptor to an Opened and loop over
 * descriptor::ReadSome until it reports the end. An empty optional means success; a failure from a
 * lower step is passed up as it came.
 */
#include "platform/file_io.h"

#include <new>
#include <utility>

#include "platform/descriptor.h"
#include "platform/temp_files.h"

namespace tessaly::platform {
namespace {

FileFailure TooLarge(const std::string& path, std::uint64_t size, std::uint64_t most_bytes) {
  FileFailure failure{path, "the file is " + std::to_string(size) + " bytes long, more than the " +
                                std::to_string(most_bytes) + " bytes this reader takes"};
  // Lets a caller tell this failure from the others without reading its text.
  failure.too_large = true;
  return failure;
}

// A descriptor closed with its scope.
class Opened {
 public:
  explicit Opened(int fd) : fd_(fd) {}
  ~Opened() { descriptor::Close(fd_); }
  // A copy would close the same descriptor a second time, by when its number may belong to another
  // file.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

template <class Bytes>
std::optional<FileFailure> ReadRegularFile(const std::string& path, Bytes& bytes,
                                           std::uint64_t most_bytes) {
  auto opened = OpenRegularFile(path);
  if (auto* failure = std::get_if<FileFailure>(&opened)) return std::move(*failure);
  // From here on each return, and an exception too, closes the descriptor.
  const Opened fd(std::get<int>(opened));
  auto reported = descriptor::SizeOf(fd.get(), path);
  if (auto* failure = std::get_if<FileFailure>(&reported)) return std::move(*failure);
  const std::uint64_t size = std::get<std::uint64_t>(reported);
  // Tested before the resize, so that a file over the limit costs no memory.
  if (size > most_bytes) return TooLarge(path, size, most_bytes);
  try {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      auto n = descriptor::ReadSome(fd.get(), bytes.data() + done, bytes.size() - done, path);
      if (auto* failure = std::get_if<FileFailure>(&n)) return std::move(*failure);
      if (std::get<std::size_t>(n) == 0) {  // the file shrank while being read
        // Drops the tail that no read has filled: 100 bytes reported and 60 read give 60 bytes and
        // a success.
        bytes.resize(done);
        return std::nullopt;
      }
      done += std::get<std::size_t>(n);
    }
    // Whatever lies past the size: a file that has grown, or one that reports no size.
    std::uint8_t more[4096];
    // Files in /proc report size 0, so all their bytes arrive here: 10000 bytes could come as
    // 4096, 4096 and 1808, then 0 ends the loop.
    for (;;) {
      auto n = descriptor::ReadSome(fd.get(), more, sizeof more, path);
      if (auto* failure = std::get_if<FileFailure>(&n)) return std::move(*failure);
      const std::size_t got = std::get<std::size_t>(n);
      if (got == 0) break;
      const std::uint64_t longer = bytes.size() + got;
      // The limit is tested again because the first test saw only the reported size. The length in
      // the message is what has been read so far, not the file's full length.
      if (longer > most_bytes) return TooLarge(path, longer, most_bytes);
      bytes.insert(bytes.end(), more, more + got);
    }
  } catch (const std::bad_alloc&) {
    return FileFailure{path, "not enough memory for its " + std::to_string(size) + " bytes"};
  }
  return std::nullopt;
}

template <class Bytes>
std::optional<FileFailure> ReadWholeInto(const std::string& path, Bytes& bytes,
                                         std::uint64_t most_bytes) {
  bytes.clear();
  std::optional<FileFailure> failure = ReadRegularFile(path, bytes, most_bytes);
  // A read that fails halfway must not leave its first bytes looking like a result.
  if (failure) bytes = {};
  return failure;
}

}  // namespace

std::optional<FileFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                         std::uint64_t most_bytes) {
  return ReadWholeInto(path, bytes, most_bytes);
}

std::optional<FileFailure> ReadWholeFile(const std::string& path, FileBytes& bytes,
                                         std::uint64_t most_bytes) {
  return ReadWholeInto(path, bytes, most_bytes);
}

// Sets the temporary file's name and lists it, keeping in pending_ the number that Unname needs to
// take it off the list again.
void ReplacementFile::Name(std::string name) {
  temp_ = std::move(name);
  pending_ = temp_files::List(temp_);
}

void ReplacementFile::Unname() {
  temp_files::Unlist(pending_);
  pending_ = -1;
  temp_.clear();
}

std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes, Replace how) {
  ReplacementFile file;
  if (auto failure = file.Open(path, how)) return failure;
  if (auto failure = file.Write(bytes)) return failure;
  // Reached only when Open and Write have both succeeded, so a partly written file is not
  // committed.
  return file.Commit();
}

std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes,
                                          Replace how) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), how);
}

std::optional<FileFailure> ReadFileStart(const std::string& path, std::vector<std::uint8_t>& bytes,
                                         std::size_t most_bytes) {
  bytes.clear();
  auto opened = OpenRegularFile(path);
  if (auto* failure = std::get_if<FileFailure>(&opened)) return std::move(*failure);
  const Opened fd(std::get<int>(opened));
  try {
    // Takes the full most_bytes at once, however short the file is, so the limit sets the memory
    // used. The file's size is not asked for.
    bytes.resize(most_bytes);
  } catch (const std::bad_alloc&) {
    bytes = {};
    return FileFailure{path,
                       "not enough memory for its first " + std::to_string(most_bytes) + " bytes"};
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto n = descriptor::ReadSome(fd.get(), bytes.data() + done, bytes.size() - done, path);
    if (auto* failure = std::get_if<FileFailure>(&n)) {
      bytes = {};
      return std::move(*failure);
    }
    if (std::get<std::size_t>(n) == 0) break;  // a shorter file
    done += std::get<std::size_t>(n);
  }
  // A 10-byte file read with a limit of 4096 ends with 10 bytes. A file longer than the limit is
  // no failure here: the rest is left unread.
  bytes.resize(done);
  return std::nullopt;
}

}  // namespace tessaly::platform
