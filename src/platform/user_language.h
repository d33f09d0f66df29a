// The language that the user has chosen for the system's own texts, where the system keeps one
// apart from the locale's variables (LC_ALL, LC_MESSAGES, LANG), which come first wherever they
// are set.
#pragma once

#include <string>

namespace tessaly::platform {

// The ISO 639 name of the user's interface language ("ja", "en"): on Windows that of
// GetUserDefaultUILanguage, "ja" for every Japanese one; empty where the locale's variables are
// the only setting (Linux), or when the system does not tell it.
std::string UserInterfaceLanguage();

}  // namespace tessaly::platform
