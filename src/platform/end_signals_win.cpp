#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/end_signals.h"
#include "platform/file_io.h"

// EndProcessGroup lies in process_win.cpp, beside the job objects that it ends.

namespace tessaly::platform {
namespace {

// The handler of OnEndSignals; the group that an end signal is passed on to, 0 for none.
std::atomic<void (*)(int)> g_handler{nullptr};
std::atomic<pid_t> g_passed_to{0};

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

void EndCleanly(int signal) {
  // A second event may come meanwhile: the first one ends the program.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) return;
  if (const pid_t group = g_passed_to.load(); group > 0) {
    EndProcessGroup(group, signal, kEndGrace + std::chrono::seconds(1));
  }
  RemovePendingTempFiles();
  EndBySignal(signal);
}

}  // namespace

void OnEndSignals(void (*handler)(int)) {
  const bool first = g_handler.exchange(handler) == nullptr;
  if (first) ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void EndCleanlyOnEndSignals() {
  OnEndSignals(EndCleanly);
}

EndSignalsPassedTo::EndSignalsPassedTo(pid_t leader) {
  g_passed_to.store(leader);
}

EndSignalsPassedTo::~EndSignalsPassedTo() {
  g_passed_to.store(0);
}

// A Windows program has no signal to end by: it ends with the code that a program ended by the
// signal has on POSIX, 128 and the signal's number.
void EndBySignal(int signal) noexcept {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(128 + signal));
  ::ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace tessaly::platform
