/*
 * Asks Windows for the user's interface language id and turns it into an ISO 639 name, answering
 * Japanese directly and looking up other ids as a locale.
 */
#include <windows.h>

#include <iterator>

#include "platform/user_language.h"
#include "platform/wide_text.h"

namespace tessaly::platform {

std::string UserInterfaceLanguage() {
  const LANGID language = ::GetUserDefaultUILanguage();
  if (PRIMARYLANGID(language) == LANG_JAPANESE) return "ja";
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, name,
                       static_cast<int>(std::size(name))) == 0) {
    return "";
  }
  return Narrow(name);
}

}  // namespace tessaly::platform
