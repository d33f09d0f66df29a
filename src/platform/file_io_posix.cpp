#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "platform/descriptor.h"
#include "platform/end_signals.h"
#include "platform/file_io.h"
#include "platform/temp_files.h"

namespace tessaly::platform {
namespace {

FileFailure Failure(const std::string& path, int error) {
  return {path, std::strerror(error)};
}

FileFailure NotRegular(const std::string& path) {
  return {path, "not a regular file"};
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

std::variant<std::uint64_t, FileFailure> descriptor::SizeOf(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Failure(path, errno);
  return static_cast<std::uint64_t>(info.st_size);
}

std::variant<std::size_t, FileFailure> descriptor::ReadSome(int fd, void* into, std::size_t most,
                                                            const std::string& path) {
  for (;;) {
    const ssize_t n = ::read(fd, into, most);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Failure(path, errno);
  }
}

void descriptor::Close(int fd) noexcept {
  ::close(fd);
}

// Without drive letters no name is a device's.
std::optional<FileFailure> RefuseDeviceName(const std::string&) {
  return std::nullopt;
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

std::atomic<bool> g_unnamed_allowed{true};

// A naming step (see temp_files.h), with the end signals held back on this thread meanwhile,
// since their handler removes what the step is changing.
class NamingStep {
 public:
  NamingStep() {
    const sigset_t end = EndSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &end, &old_);
    temp_files::BeginNamingStep();
  }
  ~NamingStep() {
    temp_files::EndNamingStep();
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NamingStep(const NamingStep&) = delete;
  NamingStep& operator=(const NamingStep&) = delete;

 private:
  sigset_t old_;
};

// Removes, once a run for each folder, the hidden temporary files that a run of ours killed
// while one had its name left behind: regular files of this user, under our pattern, not
// written to for kLeftoverAgeSeconds and not in use here.
void RemoveLeftovers(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> cleared;
  try {
    const std::lock_guard lock(mutex);
    if (!cleared.insert(folder).second) return;
  } catch (const std::bad_alloc&) {
    return;  // then left for a later write
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!temp_files::IsName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        now - info.st_mtime < kLeftoverAgeSeconds ||
        temp_files::IsListed(temp_files::InFolder(folder, entry->d_name))) {
      continue;
    }
    ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(dir);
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

// The rename of a file into folder made lasting. A failure changes nothing of what the folder
// holds, so it is not the write's: the file is in its place either way.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  const std::string folder = temp_files::FolderOf(target);
  RemoveLeftovers(folder);
  if (g_unnamed_allowed.load()) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return std::nullopt;
    if (!NoUnnamedFiles(errno)) return Failure(target, errno);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_files::NameIn(folder);
    const NamingStep step;
    fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      Name(std::move(name));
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
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<FileFailure> ReplacementFile::Fail(int error) {
  FileFailure failure = Failure(target_, error);
  Discard();
  return failure;
}

std::optional<FileFailure> ReplacementFile::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  if (how_ == Replace::Durably && ::fsync(fd_) != 0) return Fail(errno);
  if (temp_.empty()) {
    if (auto failure = LinkIn()) return failure;
    if (temp_.empty()) return std::nullopt;  // linked in under the target's name
  }
  // A failing close (a full disk on some file systems) means the content may be incomplete.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return Fail(errno);
  return PutInPlace();
}

// Gives the unnamed file the target's name when that is free, else a hidden one, listed only
// once the file has it.
std::optional<FileFailure> ReplacementFile::LinkIn() {
  // Made before the file takes a name: an allocation that fails later would leave it in place
  // and reported as not written.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const std::string folder = temp_files::FolderOf(target_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
      const int error = errno;
      ::unlink(target_.c_str());  // nothing lay there, and what does now may be incomplete
      return Fail(error);
    }
    if (how_ == Replace::Durably) SyncFolder(folder);
    return std::nullopt;
  }
  if (errno != EEXIST) return Fail(errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_files::NameIn(folder);
    int error = 0;
    {
      const NamingStep step;
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        Name(std::move(name));
        return std::nullopt;
      }
      error = errno;
    }
    if (error != EEXIST) return Fail(error);
  }
  return Fail(EEXIST);
}

std::optional<FileFailure> ReplacementFile::PutInPlace() {
  // Before the file takes its place, as in LinkIn.
  const std::string folder = temp_files::FolderOf(target_);
  if (how_ == Replace::BySwap) {
    const NamingStep step;
    if (Swap(temp_, target_)) {
      // The hidden name now holds what lay under the target's. What cannot be removed (a folder
      // put there since Open looked) goes back, and the target stays as it was.
      if (::unlink(temp_.c_str()) != 0) {
        const int error = errno;
        if (Swap(temp_, target_)) return Fail(error);
        // The target holds the new file, and what lay there keeps the hidden name: say so, and
        // leave it for its owner.
        FileFailure failure{target_, "written, but what lay under its name could not be removed (" +
                                         std::string(std::strerror(error)) + ") and now lies at " +
                                         temp_};
        Unname();
        return failure;
      }
      Unname();
      return std::nullopt;
    }
    if (!NoSwap(errno)) return Fail(errno);
  }
  {
    const NamingStep step;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    Unname();
  }
  if (how_ == Replace::Durably) SyncFolder(folder);
  return std::nullopt;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    const NamingStep step;
    ::unlink(temp_.c_str());
    Unname();
  }
}

void temp_files::RemoveNow(const char* path) noexcept {
  ::unlink(path);
}

void temp_files::Nap(int milliseconds) noexcept {
  const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

void AllowUnnamedTempFiles(bool allowed) {
  g_unnamed_allowed.store(allowed);
}

namespace {

// The process's umask, read where reading it changes nothing (umask(2) sets it, and a file that
// another thread creates meanwhile would get the wrong permissions); nothing when unknown.
std::optional<mode_t> CurrentUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return std::nullopt;
  std::optional<mode_t> mask;
  char line[256];
  unsigned value = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

}  // namespace

bool HoldsExactly(const std::string& path, std::span<const std::uint8_t> bytes) {
  static const std::optional<mode_t> mask = CurrentUmask();
  struct stat info {};
  if (!mask || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      info.st_uid != ::geteuid() || (info.st_mode & 07777) != (0666 & ~*mask) ||
      static_cast<std::uint64_t>(info.st_size) != bytes.size()) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  Fd file(fd);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
    return false;
  }
  thread_local std::vector<std::uint8_t> held;
  held.resize(bytes.size() + 1);  // one more, to see the file end where it should
  std::size_t done = 0;
  for (;;) {
    const ssize_t n = ::read(fd, held.data() + done, held.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
    if (done == held.size()) return false;
  }
  return done == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

std::optional<FileFailure> SyncFileSystem(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure(folder, errno);
  const int synced = ::syncfs(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) return Failure(folder, error);
  return std::nullopt;
}

EarlyFlush::EarlyFlush(const std::string& folder) : folder_(folder) {
  try {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!ending_) {
        lock.unlock();
        SyncFileSystem(folder_);  // a failure shows at the last flush
        lock.lock();
        wake_.wait_for(lock, kEarlyFlushPause, [this] { return ending_; });
      }
    });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

EarlyFlush::~EarlyFlush() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace tessaly::platform
