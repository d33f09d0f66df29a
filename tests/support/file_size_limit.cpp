/*
 * Forks a child that limits its own file size, runs the step and exits with its result, while the
 * parent, whose limit stays as it was, waits for it.
 */
#include "support/file_size_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace tessaly::testing {

int RunWithFileSizeLimit(std::uint64_t limit, bool killed, const std::function<int()>& step) {
  pid_t child = fork();
  if (child == 0) {
    struct rlimit size {};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &size);
    std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    // _exit skips the exit handlers and stream buffers inherited from the test program.
    _exit(step());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace tessaly::testing
