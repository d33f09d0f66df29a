#include "scratch_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace tessaly::bench {
namespace {

std::string& CurrentPath() {
  static std::string path;
  return path;
}

void Remove(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// The watcher: outlives a Ctrl-C or a termination sent to the whole process group, waits until
// the program has closed its end of the pipe (by ending, in whatever way) and removes the folder.
[[noreturn]] void Watch(int pipe, const std::string& path) {
  for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) std::signal(signal, SIG_IGN);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd : {0, 1, 2}) ::dup2(null, fd);
  char byte;
  while (::read(pipe, &byte, 1) < 0 && errno == EINTR) {
  }
  Remove(path);
  ::_exit(0);
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  CurrentPath() = pattern + "/";
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  watcher_ = ::fork();
  if (watcher_ == 0) {
    ::close(fds[1]);
    Watch(fds[0], CurrentPath());
  }
  ::close(fds[0]);
  watcherPipe_ = fds[1];
  if (watcher_ < 0) {
    ::close(watcherPipe_);
    Remove(CurrentPath());
    throw std::runtime_error("fork failed");
  }
}

ScratchFolder::~ScratchFolder() {
  Remove(CurrentPath());
  ::close(watcherPipe_);
  ::waitpid(watcher_, nullptr, 0);
  CurrentPath().clear();
}

const std::string& ScratchFolder::Path() {
  return CurrentPath();
}

}  // namespace tessaly::bench
