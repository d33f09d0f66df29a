#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaly::platform {
namespace {

FileFailure Failure(const std::string& path, int error) {
  return {path, std::strerror(error)};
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

std::optional<FileFailure> ReadWholeFile(const std::string& path,
                                         std::vector<std::uint8_t>& bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Failure(path, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Failure(path, errno);
  if (!S_ISREG(info.st_mode)) return FileFailure{path, "not a regular file"};
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(path, errno);
    if (n == 0) {  // the file shrank while being read
      bytes.resize(done);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes) {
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
