#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/end_signals.h"
#include "platform/file_io.h"

namespace tessaly::platform {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::int64_t MonotonicMilliseconds() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Nap() noexcept {
  const timespec pause{0, 5 * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

sigset_t EndSignalSet() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndSignals) sigaddset(&set, signal);
  return set;
}

void OnEndSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = EndSignalSet();
  action.sa_flags = 0;  // no SA_RESTART
  for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

void EndProcessGroup(pid_t leader, int signal, std::chrono::milliseconds grace) noexcept {
  const int saved_errno = errno;
  ::kill(-leader, signal);
  const std::int64_t asked = MonotonicMilliseconds();
  bool killed = false;
  for (;;) {
    const pid_t reaped = ::waitpid(leader, nullptr, WNOHANG);
    const bool ended =
        reaped == leader || (reaped < 0 && errno == ECHILD && ::kill(leader, 0) != 0);
    if (ended) {
      // The leader waits for what it started, as the interpreter does; what it left running in
      // its group would outlive us.
      ::kill(-leader, SIGKILL);
      break;
    }
    const std::int64_t waited = MonotonicMilliseconds() - asked;
    if (!killed && waited > grace.count()) {
      ::kill(-leader, SIGKILL);
      killed = true;
    } else if (killed && waited > 2 * grace.count()) {
      break;  // a process that not even SIGKILL ends (one stuck in the kernel) is not waited for
    }
    Nap();
  }
  errno = saved_errno;
}

void EndBySignal(int signal) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  _exit(128 + signal);  // a signal whose default is to be ignored
}

}  // namespace tessaly::platform
