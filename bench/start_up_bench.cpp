// From process start to the main window's first paint, under the offscreen platform, against a
// minimal Qt Widgets program with one button started the same way. Each is built with
// first_paint_probe, which reports the time of the first paint on standard output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/temp_folder.h"
#include "support/tool_run.h"

extern char** environ;

namespace tessaly {
namespace {

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Seconds from the start of program (run in folder) to its first paint; negative on failure.
double SecondsToFirstPaint(const std::string& program, const std::string& folder) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipe[1], 1);
  posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = -1;
  const long long start = Now();
  const int started = posix_spawn(&child, program.c_str(), &files, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&files);
  ::close(pipe[1]);
  std::string text;
  char chunk[64];
  ssize_t n;
  while ((n = ::read(pipe[0], chunk, sizeof chunk)) > 0)
    text.append(chunk, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  if (started != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  if (text.empty()) return -1;
  return static_cast<double>(std::atoll(text.c_str()) - start) / 1e9;
}

void StartToFirstPaint(benchmark::State& state, const char* program) {
  // The offscreen platform, whatever the run's display; the folder holds no message file.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::TempFolder folder;
  const std::string path = testing::BuiltProgram(program);
  for (auto _ : state) {
    const double seconds = SecondsToFirstPaint(path, folder.Path());
    if (seconds < 0) {
      state.SkipWithError("the program did not report its first paint");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartToFirstPaint(benchmark::State& state) {
  StartToFirstPaint(state, "first_paint_tessaly");
}
void BM_MinimalWindowFirstPaint(benchmark::State& state) {
  StartToFirstPaint(state, "first_paint_minimal");
}

BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalWindowFirstPaint)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly
