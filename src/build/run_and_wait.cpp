/*
 * Starts a program, polls it until it ends while the caller's events are handled, and starts it a
 * second time without a terminal if the terminal itself failed early.
 */
#include "build/run_and_wait.h"

#include <exception>
#include <thread>
#include <variant>

#include "platform/end_signals.h"
#include "platform/process.h"

namespace tessaly::mdlGlobal {

bool RunAndWait(const std::string& file, const std::string& folder, int showMode,
                const std::string& interpreterPath, const std::function<void()>& doEvents,
                std::chrono::milliseconds pause, bool* inTerminal,
                const std::vector<std::string>& environment) {
  bool terminal = false;
  // Cleared first, so the returns with false leave it false.
  if (inTerminal != nullptr) *inTerminal = false;
  try {
    platform::StartResult started =
        platform::ShellOpen(file, folder, showMode, interpreterPath, &terminal, environment);
    auto* process = std::get_if<platform::Process>(&started);
    if (process == nullptr) return false;
    const auto start = std::chrono::steady_clock::now();
    while (true) {
      {
        // An end signal to this program ends the batch's group first.
        const platform::EndSignalsPassedTo passed(process->Id());
        // The signal guard lives only as long as this wait, so a second start gets a guard for its
        // own process id.
        while (process->IsRunning()) {
          if (doEvents) doEvents();
          std::this_thread::sleep_for(pause);
        }
      }
      // Exit code 1 after 200 ms means not shown; the same code after 3 seconds counts as shown.
      const bool shown = process->ExitCode() == 0 ||
                         std::chrono::steady_clock::now() - start >= kTerminalStartTime;
      if (!terminal || shown) break;
      // The terminal failed at once: run the batch without one.
      terminal = false;
      // With terminal now false, the next pass leaves the loop whatever the exit code, so there
      // are at most two starts.
      started = platform::ShellOpen(file, folder, 0, interpreterPath, nullptr, environment);
      process = std::get_if<platform::Process>(&started);
      if (process == nullptr) return false;
    }
    if (inTerminal != nullptr) *inTerminal = terminal;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tessaly::mdlGlobal
