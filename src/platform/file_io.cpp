#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace tessaly::platform {
namespace {

FileFailure Failure(const std::string& path, int error) {
  return {path, std::strerror(error)};
}

FileFailure NotRegular(const std::string& path) {
  return {path, "not a regular file"};
}

FileFailure TooLarge(const std::string& path, std::uint64_t size, std::uint64_t most_bytes) {
  FileFailure failure{path, "the file is " + std::to_string(size) + " bytes long, more than the " +
                                std::to_string(most_bytes) + " bytes this reader takes"};
  failure.too_large = true;
  return failure;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes now, so that a failing close (a full disk on some file systems) is seen.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

std::variant<int, FileFailure> OpenRegularFile(const std::string& path) {
  // Looked at before the open, so that a device is never opened: opening some has effects.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Failure(path, errno);
  if (!S_ISREG(info.st_mode)) return NotRegular(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failure(path, errno);
  Fd opened(fd);
  // The name may have been given to something else between the two looks.
  if (::fstat(fd, &info) != 0) return Failure(path, errno);
  if (!S_ISREG(info.st_mode)) return NotRegular(path);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Failure(path, errno);
  return opened.Release();
}

namespace {

std::optional<FileFailure> ReadRegularFile(const std::string& path,
                                           std::vector<std::uint8_t>& bytes,
                                           std::uint64_t most_bytes) {
  auto opened = OpenRegularFile(path);
  if (auto* failure = std::get_if<FileFailure>(&opened)) return std::move(*failure);
  Fd fd(std::get<int>(opened));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Failure(path, errno);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > most_bytes) return TooLarge(path, size, most_bytes);
  try {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failure(path, errno);
      if (n == 0) {  // the file shrank while being read
        bytes.resize(done);
        return std::nullopt;
      }
      done += static_cast<std::size_t>(n);
    }
    // Whatever lies past the size: a file that has grown, or one that reports no size.
    std::uint8_t more[4096];
    for (;;) {
      ssize_t n = ::read(fd.get(), more, sizeof more);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failure(path, errno);
      if (n == 0) break;
      const std::uint64_t longer = bytes.size() + static_cast<std::size_t>(n);
      if (longer > most_bytes) return TooLarge(path, longer, most_bytes);
      bytes.insert(bytes.end(), more, more + n);
    }
  } catch (const std::bad_alloc&) {
    return FileFailure{path, "not enough memory for its " + std::to_string(size) + " bytes"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                         std::uint64_t most_bytes) {
  bytes.clear();
  std::optional<FileFailure> failure = ReadRegularFile(path, bytes, most_bytes);
  if (failure) bytes = {};
  return failure;
}

std::optional<FileFailure> RefuseSpecialFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return NotRegular(path);
}

std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes) {
  if (auto special = RefuseSpecialFile(path)) return special;
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return Failure(path, errno);
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (fd.Close() != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return Failure(path, error);
  }
  return std::nullopt;
}

std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tessaly::platform
