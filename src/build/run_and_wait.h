// Running the build batch and waiting for it without freezing the windows.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tessaly::mdlGlobal {

// The sleep between two status queries of the started program.
inline constexpr std::chrono::milliseconds kStatusQueryPause{10};

// Starts file (a name in folder) the way the desktop's "open" action would, with folder as its
// working folder; a .bat file runs in the command interpreter at interpreterPath. While it runs,
// doEvents is called and the loop sleeps for pause between two status queries, so the caller's
// event loop keeps the windows alive without spinning a core. environment (NAME=VALUE entries)
// is added to the environment of this one run, never to the caller's own. True once the started
// program has ended, whatever its exit code; false at once when the file is missing, is of
// another kind or cannot be started.
bool RunAndWait(const std::string& file, const std::string& folder, int showMode,
                const std::string& interpreterPath, const std::function<void()>& doEvents,
                std::chrono::milliseconds pause = kStatusQueryPause,
                const std::vector<std::string>& environment = {});

}  // namespace tessaly::mdlGlobal
