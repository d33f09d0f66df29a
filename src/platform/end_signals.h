// The signals that ask a program to end: SIGINT (Ctrl+C in its terminal), SIGTERM, and SIGHUP
// (its terminal window closed).
#pragma once

namespace tessaly::platform {

// Calls handler on each of them. A blocking call that the signal interrupts fails with EINTR
// rather than going on, so that the program can see the request.
void OnEndSignals(void (*handler)(int));

// For a program whose only concern at its end is its temporary files: on an end signal they are
// removed (RemovePendingTempFiles) and the program ends as the signal would have ended it.
void RemoveTempFilesOnEndSignals();

// Ends the process as the signal's default action would, so that whoever waits for it sees
// the signal. Safe to call from a signal handler.
[[noreturn]] void EndBySignal(int signal) noexcept;

}  // namespace tessaly::platform
