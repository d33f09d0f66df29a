// The arguments `tessaly` takes, looked at before any window or display is needed: --help and
// --version print their text and end the program; at most one file, which the main window opens.
// Anything else is a usage mistake that ends the program without a window. So does the lack of a
// display to open the window on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mainwin/message_file_location.h"

namespace tessaly::mdlGlobal {

// The text to print and exit with, when the arguments (without the program's name) hold -h,
// --help or --version; nothing otherwise.
std::optional<std::string> PrintOnlyText(const std::vector<std::string>& arguments);

// The usage mistake in arguments that PrintOnlyText leaves to the window (an option it does not
// know, more than one file), or nothing.
std::optional<std::string> UsageMistake(const std::vector<std::string>& arguments);

// Why the window cannot be shown, where a display is needed and the environment names none
// (neither DISPLAY nor WAYLAND_DISPLAY, nor a platform in QT_QPA_PLATFORM); nothing otherwise.
// Qt would end the program with an abort instead.
std::optional<std::string> MissingDisplay(const EnvironmentLookup& environment);

}  // namespace tessaly::mdlGlobal
