// The arguments `tessaly` takes, looked at before any window or display is needed: --help and
// --version print their text and end the program; at most one file, which the main window opens.
// Anything else is a usage mistake that ends the program without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaly::mdlGlobal {

// The text to print and exit with, when the arguments (without the program's name) hold -h,
// --help or --version; nothing otherwise.
std::optional<std::string> PrintOnlyText(const std::vector<std::string>& arguments);

// The usage mistake in arguments that PrintOnlyText leaves to the window (an option it does not
// know, more than one file), or nothing.
std::optional<std::string> UsageMistake(const std::vector<std::string>& arguments);

}  // namespace tessaly::mdlGlobal
