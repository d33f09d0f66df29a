// Where the message file is looked for, first found first taken:
//
//   1. beside the program, under its name with ".ini" (tessaly.ini beside tessaly);
//   2. the user's own: $XDG_CONFIG_HOME/tessaly/tessaly.ini, or ~/.config/tessaly/tessaly.ini
//      where XDG_CONFIG_HOME is unset, empty or not an absolute path; on Windows
//      %APPDATA%\tessaly\tessaly.ini, where APPDATA is set to an absolute path;
//   3. when the user's language is not Japanese, the English file installed beside the program,
//      tessaly-en.ini. The language is that of the first of LC_ALL, LC_MESSAGES and LANG that is
//      set and not empty; with none, the user's interface language where the system keeps one
//      (Windows: user_language.h). C and POSIX (and no language at all) count as Japanese, so
//      that they keep the built-in texts.
//
// With none of them, the built-in texts are used (Japanese messages, English captions).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tessaly::mdlGlobal {

// The English message file's name, beside the program.
inline constexpr const char* kEnglishMessageFile = "tessaly-en.ini";

// An environment variable's value, or nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process's own environment.
std::optional<std::string> ProcessEnvironment(const char* name);

// The language of the user's locale: the part before "_", "." or "@" of the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty ("ja" for ja_JP.UTF-8, "C" for C.UTF-8); when
// none is, the system's interface language (platform::UserInterfaceLanguage: on Windows "ja" for
// a Japanese one, empty on Linux).
std::string LocaleLanguage(const EnvironmentLookup& environment);

// The message file for the program at besideName (its folder and name: "/opt/tessaly/tessaly"
// reads "/opt/tessaly/tessaly.ini" first), or nothing for the built-in texts.
std::optional<std::string> LocateMessageFile(const std::string& besideName,
                                             const EnvironmentLookup& environment);

}  // namespace tessaly::mdlGlobal
