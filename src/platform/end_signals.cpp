#include "platform/end_signals.h"

#include <atomic>

#include "platform/file_io.h"

namespace tessaly::platform {
namespace {

// The group that an end signal is passed on to; 0 for none.
std::atomic<pid_t> g_passed_to{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

void EndCleanly(int signal) {
  // Another thread may take a second end signal meanwhile: the first one ends the program.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) return;
  if (const pid_t group = g_passed_to.load(); group > 0) {
    EndProcessGroup(group, signal, kEndGrace + std::chrono::seconds(1));
  }
  RemovePendingTempFiles();
  EndBySignal(signal);
}

}  // namespace

void EndCleanlyOnEndSignals() {
  OnEndSignals(EndCleanly);
}

EndSignalsPassedTo::EndSignalsPassedTo(pid_t leader) {
  g_passed_to.store(leader);
}

EndSignalsPassedTo::~EndSignalsPassedTo() {
  g_passed_to.store(0);
}

}  // namespace tessaly::platform
