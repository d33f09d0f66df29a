#include "platform/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace tessaly::platform {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTempFilesAndEnd(int signal) {
  RemovePendingTempFiles();
  EndBySignal(signal);
}

}  // namespace

void OnEndSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = 0;  // no SA_RESTART
  for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

void RemoveTempFilesOnEndSignals() {
  OnEndSignals(RemoveTempFilesAndEnd);
}

void EndBySignal(int signal) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  _exit(128 + signal);  // a signal whose default is to be ignored
}

}  // namespace tessaly::platform
