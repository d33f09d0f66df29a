#include "build/run_and_wait.h"

#include <exception>
#include <thread>
#include <variant>

#include "platform/process.h"

namespace tessaly::mdlGlobal {

bool RunAndWait(const std::string& file, const std::string& folder, int showMode,
                const std::string& interpreterPath, const std::function<void()>& doEvents,
                std::chrono::milliseconds pause, const std::vector<std::string>& environment) {
  try {
    platform::StartResult started =
        platform::ShellOpen(file, folder, showMode, interpreterPath, environment);
    auto* process = std::get_if<platform::Process>(&started);
    if (process == nullptr) return false;
    while (process->IsRunning()) {
      if (doEvents) doEvents();
      std::this_thread::sleep_for(pause);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tessaly::mdlGlobal
