#include "support/unreadable_paths.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/file_io.h"

namespace tessaly::testing {
namespace {

std::string Sparse(const TempFolder& folder, const std::string& name, std::uint64_t length) {
  const std::string path = folder / name;
  if (platform::WriteWholeFile(path, std::string_view()) ||
      ::truncate(path.c_str(), static_cast<off_t>(length)) != 0) {
    std::perror(path.c_str());
  }
  return path;
}

}  // namespace

std::vector<UnreadablePath> UnreadablePaths(const TempFolder& folder, std::uint64_t limit) {
  const std::string fifo = folder / "fifo";
  if (::access(fifo.c_str(), F_OK) != 0 && ::mkfifo(fifo.c_str(), 0600) != 0) {
    std::perror(fifo.c_str());
  }
  const std::string subfolder = folder / "folder";
  std::filesystem::create_directories(subfolder);
  return {{"a FIFO", fifo, false},
          {"a folder", subfolder, false},
          {"a device", "/dev/zero", false},
          {"one byte over the limit", Sparse(folder, "over_limit", limit + 1), true},
          {"a terabyte", Sparse(folder, "terabyte", std::uint64_t{1} << 40), true}};
}

bool InBoundedChild(const std::function<bool()>& step) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::alarm(30);  // a step that blocks (on a FIFO, say) fails rather than hangs
    unsigned long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max =
        pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
    const bool passed = ::setrlimit(RLIMIT_AS, &limit) == 0 && step();
    std::fflush(nullptr);
    ::_exit(passed ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tessaly::testing
