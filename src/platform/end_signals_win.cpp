#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/end_signals.h"
#include "platform/file_io.h"

// EndProcessGroup lies in process_win.cpp, beside the job objects that it ends.

namespace tessaly::platform {
namespace {

// The handler of OnEndSignals.
std::atomic<void (*)(int)> g_handler{nullptr};

int SignalOf(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  void (*handler)(int) = g_handler.load();
  if (handler == nullptr) return FALSE;
  handler(SignalOf(event));
  // After a close, log-off or shutdown event the system ends the process once this returns:
  // the program's own threads get the time to end it first, up to the system's limit.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void OnEndSignals(void (*handler)(int)) {
  const bool first = g_handler.exchange(handler) == nullptr;
  if (first) ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// A Windows program has no signal to end by: it ends with the code that a program ended by the
// signal has on POSIX, 128 and the signal's number.
void EndBySignal(int signal) noexcept {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(128 + signal));
  ::ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace tessaly::platform
