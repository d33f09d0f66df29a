// Where the running program lies, and the name of the message file that belongs to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly::platform {

// The resolved path of the running executable (symbolic links followed); nothing when the
// system does not tell it.
std::optional<std::string> ExecutablePath();

// The message file of an executable: its folder, its file name without the last extension, then
// ".ini". /opt/t/abc reads /opt/t/abc.ini, and the same program stored as xyz.exe reads xyz.ini.
std::string MessageFilePath(std::string_view executable_path);

}  // namespace tessaly::platform
