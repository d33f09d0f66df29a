// Running the build batch and waiting for it without freezing the windows.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tessaly::mdlGlobal {

// A terminal emulator that ends within this time of its start with a failure has not shown the
// batch (it found no display it could open, say); the batch then runs without one. A batch that
// is shown waits at its "pause" for a key, so it never ends that soon.
inline constexpr std::chrono::milliseconds kTerminalStartTime{1000};

// The sleep between two status queries of the started program.
inline constexpr std::chrono::milliseconds kStatusQueryPause{10};

// Starts file (a name in folder) the way the desktop's "open" action would, with folder as its
// working folder; a .bat file runs in the command interpreter at interpreterPath, with show mode
// 1 in a terminal window where one can be shown. While it runs, doEvents is called and the loop
// sleeps for pause between two status queries, so the caller's event loop keeps the windows
// alive without spinning a core. environment (NAME=VALUE entries) is added to the environment of
// this one run, never to the caller's own. True once the started program has ended, whatever its
// exit code; false at once when the file is missing, is of another kind or cannot be started.
// inTerminal, when given, tells whether the batch ran in a terminal window.
bool RunAndWait(const std::string& file, const std::string& folder, int showMode,
                const std::string& interpreterPath, const std::function<void()>& doEvents,
                std::chrono::milliseconds pause = kStatusQueryPause, bool* inTerminal = nullptr,
                const std::vector<std::string>& environment = {});

}  // namespace tessaly::mdlGlobal
