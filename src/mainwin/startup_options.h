// The options `tessaly` answers on its own, before any window or display is needed: --help and
// --version print their text and end the program. Any other argument is left to the main
// window, which opens the first one as a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaly::mdlGlobal {

// The text to print and exit with, when the arguments (without the program's name) hold -h,
// --help or --version; nothing otherwise.
std::optional<std::string> PrintOnlyText(const std::vector<std::string>& arguments);

}  // namespace tessaly::mdlGlobal
