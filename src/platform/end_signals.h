// The signals that ask a program to end: SIGINT (Ctrl+C in its terminal), SIGTERM, and SIGHUP
// (its terminal window closed). On Windows, the console's events stand for them: Ctrl+C and
// Ctrl+Break for SIGINT; the console window closed, the user logging off and the system shutting
// down for SIGTERM. There a process group is a job object (see process.h).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>

namespace tessaly::platform {

// How long a process group may take to end after an end signal has been passed on to it, before
// it is killed.
inline constexpr std::chrono::seconds kEndGrace{5};

// Calls handler on each of them. A blocking call that the signal interrupts fails with EINTR
// rather than going on, so that the program can see the request.
void OnEndSignals(void (*handler)(int));

// For a program that starts other programs and writes files: on an end signal, the process group
// of the program it waits for (an EndSignalsPassedTo) gets the same signal and is waited for
// (EndProcessGroup, with a second more than kEndGrace, so that an interpreter that ends the
// program it started has the time to), its pending temporary files are removed
// (RemovePendingTempFiles), and the program ends as the signal would have ended it. Once it has
// ended, nothing it started still runs and nothing of its temporary files is left.
void EndCleanlyOnEndSignals();

// While it lives, the process group led by leader (a program started in a group of its own) is
// the one that EndCleanlyOnEndSignals passes an end signal on to. One at a time.
class EndSignalsPassedTo {
 public:
  explicit EndSignalsPassedTo(pid_t leader);
  ~EndSignalsPassedTo();
  EndSignalsPassedTo(const EndSignalsPassedTo&) = delete;
  EndSignalsPassedTo& operator=(const EndSignalsPassedTo&) = delete;
};

// Sends signal to the process group led by leader (our child) and waits until the leader has
// ended, reaping it; then kills what is left of the group. When the leader takes longer than
// grace, the whole group is killed (SIGKILL). Safe to call from a signal handler.
void EndProcessGroup(pid_t leader, int signal, std::chrono::milliseconds grace) noexcept;

#ifndef _WIN32
// SIGINT, SIGTERM and SIGHUP as a set, for a step that their handler must not cut in two.
sigset_t EndSignalSet() noexcept;
#endif

// Ends the process as the signal's default action would, so that whoever waits for it sees
// the signal. Safe to call from a signal handler, on any thread.
[[noreturn]] void EndBySignal(int signal) noexcept;

}  // namespace tessaly::platform
