#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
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

template <class Bytes>
std::optional<FileFailure> ReadRegularFile(const std::string& path, Bytes& bytes,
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

template <class Bytes>
std::optional<FileFailure> ReadWholeInto(const std::string& path, Bytes& bytes,
                                         std::uint64_t most_bytes) {
  bytes.clear();
  std::optional<FileFailure> failure = ReadRegularFile(path, bytes, most_bytes);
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

std::optional<FileFailure> RefuseSpecialFile(const std::string& path) {
  // lstat: a symbolic link under the name is replaced like a file, never followed.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
    return std::nullopt;
  }
  return NotRegular(path);
}

namespace {

// The names of the temporary files in use, for RemovePendingTempFiles. A slot is claimed, filled,
// then marked ready, so that a signal handler never reads a half-written name. A name too long
// for a slot, or one more than the slots hold, is not listed: its removal is then left to the
// program's normal paths.
struct PendingName {
  static constexpr int kFree = 0, kFilling = 1, kReady = 2;
  std::atomic<int> state{kFree};
  char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free);
PendingName g_pending[8];

void ListPending(const std::string& path) {
  if (path.size() >= sizeof(PendingName::path)) return;
  for (PendingName& slot : g_pending) {
    int free = PendingName::kFree;
    if (slot.state.compare_exchange_strong(free, PendingName::kFilling)) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.state.store(PendingName::kReady);
      return;
    }
  }
}

void UnlistPending(const std::string& path) {
  for (PendingName& slot : g_pending) {
    if (slot.state.load() == PendingName::kReady && path == slot.path) {
      slot.state.store(PendingName::kFree);
      return;
    }
  }
}

// The folder part of a path, for the temporary file beside it.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name for a temporary file in folder. Hidden, and short, so that it fits beside a
// target whose name is as long as the file system allows.
std::string TempNameIn(const std::string& folder) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = folder == "/" ? "/" : folder + "/";
  name += ".tessaly-";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  return name;
}

// Errors of an O_TMPFILE open that mean the kernel or the file system has no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Errors of a swap that mean there is nothing to swap with, or that the kernel or the file
// system cannot swap: a rename does then.
bool NoSwap(int error) {
  return error == ENOENT || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool Swap(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  Discard();
}

std::optional<FileFailure> ReplacementFile::Open(const std::string& target, Replace how) {
  Discard();
  if (auto special = RefuseSpecialFile(target)) return special;
  target_ = target;
  how_ = how;
  const std::string folder = FolderOf(target);
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) return std::nullopt;
  if (!NoUnnamedFiles(errno)) return Failure(target, errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempNameIn(folder);
    fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_ = std::move(name);
      ListPending(temp_);
      return std::nullopt;
    }
    if (errno != EEXIST) break;
  }
  return Failure(target, errno);
}

std::optional<FileFailure> ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FileFailure failure = Failure(target_, n < 0 ? errno : EIO);
      Discard();
      return failure;
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<FileFailure> ReplacementFile::Commit() {
  auto fail = [this](int error) {
    FileFailure failure = Failure(target_, error);
    Discard();
    return failure;
  };
  if (fd_ < 0) return fail(EBADF);
  if (temp_.empty()) {
    // An unnamed file gets a name in the folder only now, for the rename.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const std::string folder = FolderOf(target_);
    for (int attempt = 0; temp_.empty() && attempt < 100; ++attempt) {
      std::string name = TempNameIn(folder);
      ListPending(name);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(name);
        break;
      }
      const int error = errno;
      UnlistPending(name);
      if (error != EEXIST) return fail(error);
    }
    if (temp_.empty()) return fail(EEXIST);
  }
  // A failing close (a full disk on some file systems) means the content may be incomplete.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return fail(errno);
  if (how_ == Replace::BySwap) {
    if (Swap(temp_, target_)) {
      // The temporary name now holds what lay under the target's. What cannot be removed (a
      // folder put there since Open looked) goes back, and the target stays as it was.
      if (::unlink(temp_.c_str()) != 0) {
        const int error = errno;
        Swap(temp_, target_);
        return fail(error);
      }
      UnlistPending(temp_);
      temp_.clear();
      return std::nullopt;
    }
    if (!NoSwap(errno)) return fail(errno);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(errno);
  UnlistPending(temp_);
  temp_.clear();
  return std::nullopt;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    UnlistPending(temp_);
    temp_.clear();
  }
}

void RemovePendingTempFiles() noexcept {
  for (PendingName& slot : g_pending) {
    if (slot.state.load() == PendingName::kReady) ::unlink(slot.path);
  }
}

std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes, Replace how) {
  ReplacementFile file;
  if (auto failure = file.Open(path, how)) return failure;
  if (auto failure = file.Write(bytes)) return failure;
  return file.Commit();
}

std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes,
                                          Replace how) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), how);
}

}  // namespace tessaly::platform
