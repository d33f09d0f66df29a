#include "support/unreadable_paths.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace tessaly::testing {

#ifdef _WIN32
namespace {

// A sparse file: Windows gives a file its disk at once unless it is marked so.
std::string Sparse(const TempFolder& folder, const std::string& name, std::uint64_t length) {
  const std::string path = folder / name;
  const HANDLE file = ::CreateFileW(platform::PathOf(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD returned = 0;
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  if (file == INVALID_HANDLE_VALUE ||
      !::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) ||
      !::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) {
    std::fprintf(stderr, "%s: cannot make it sparse\n", path.c_str());
  }
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return path;
}

// A named pipe that nobody writes to, open while the tests run: a read of it waits for good.
std::string IdlePipe() {
  static const std::string name =
      "\\\\.\\pipe\\tessaly-unreadable-" + std::to_string(::GetCurrentProcessId());
  static const HANDLE server = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                                  PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) std::fprintf(stderr, "%s: cannot make it\n", name.c_str());
  return name;
}

}  // namespace

std::vector<UnreadablePath> UnreadablePaths(const TempFolder& folder, std::uint64_t limit) {
  const std::string subfolder = folder / "folder";
  std::filesystem::create_directories(platform::PathOf(subfolder));
  return {{"a pipe", IdlePipe(), false},
          {"a folder", subfolder, false},
          {"a device", "CON", false},
          {"one byte over the limit", Sparse(folder, "over_limit", limit + 1), true},
          {"a terabyte", Sparse(folder, "terabyte", std::uint64_t{1} << 40), true}};
}

// Windows has no fork: the step runs on a thread of its own, left behind when it blocks (the
// test has then failed), without a bound on its memory. Wine, on a busy machine, now and then
// leaves a new thread unstarted for good while the program's other threads go on: the step's
// time counts from its start, and a thread that has not started within kStartSeconds is given up
// (it then never runs the step, whose captures may be gone by then) for another.
bool InBoundedChild(const std::function<bool()>& step) {
  enum Phase { kWaiting, kStarted, kGivenUp };
  constexpr int kStartSeconds = 10;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto phase = std::make_shared<std::atomic<int>>(kWaiting);
    auto started = std::make_shared<std::promise<void>>();
    auto done = std::make_shared<std::promise<bool>>();
    std::future<void> began = started->get_future();
    std::future<bool> passed = done->get_future();
    std::thread([step, phase, started, done] {
      int waiting = kWaiting;
      if (!phase->compare_exchange_strong(waiting, kStarted)) return;
      started->set_value();
      done->set_value(step());
    }).detach();
    int waiting = kWaiting;
    if (began.wait_for(std::chrono::seconds(kStartSeconds)) != std::future_status::ready &&
        phase->compare_exchange_strong(waiting, kGivenUp)) {
      std::fprintf(stderr, "the step's thread did not start within %d seconds: another runs it\n",
                   kStartSeconds);
      continue;
    }
    if (passed.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
      std::fputs("the step did not end within 120 seconds\n", stderr);
      return false;
    }
    return passed.get();
  }
  std::fputs("no thread for the step started\n", stderr);
  return false;
}

#else
namespace {

std::string Sparse(const TempFolder& folder, const std::string& name, std::uint64_t length) {
  const std::string path = folder / name;
  // Truncate extends the empty file to length without writing data, which leaves a hole.
  if (platform::WriteWholeFile(path, std::string_view()) ||
      ::truncate(path.c_str(), static_cast<off_t>(length)) != 0) {
    std::perror(path.c_str());
  }
  return path;
}

}  // namespace

std::vector<UnreadablePath> UnreadablePaths(const TempFolder& folder, std::uint64_t limit) {
  const std::string fifo = folder / "fifo";
  // An existing name is kept, so a second call on the same folder does not fail here.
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
#endif

}  // namespace tessaly::testing
