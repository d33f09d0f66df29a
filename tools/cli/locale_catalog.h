// The texts tessaly-cli takes from the message catalogue (the palette question, the warning of an
// export without a shared palette) in the language of the user's locale: Japanese, the built-in
// texts, under a Japanese locale; English under any other, C and POSIX included, since those are
// the locales of scripts and build machines. The locale is that of the first of LC_ALL,
// LC_MESSAGES and LANG that is set; where none is, Windows gives the user's interface language
// (mdlGlobal::LocaleLanguage). Whatever message file lies beside the program or in
// the user's folder: the output of a command does not change with a file meant for the window.
#pragma once

#include <string_view>

#include "mainwin/message_catalog.h"
#include "mainwin/message_file_location.h"

namespace tessaly::cli {

// The English message file as built into the program (tessaly-en.ini).
std::string_view EnglishMessageFile();

// The catalogue for the locale that environment gives.
mdlGlobal::MessageCatalog LocaleCatalog(const mdlGlobal::EnvironmentLookup& environment);

}  // namespace tessaly::cli
