// The user's interface language: on Windows the system's setting, which the command line and the
// window fall back on when no locale variable is set; on Linux none besides those variables.
#include "platform/user_language.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <iterator>

#include "platform/wide_text.h"
#endif

namespace tessaly::platform {
namespace {

#ifdef _WIN32
// The language part of the interface language's locale name ("en" of "en-US"), as another call
// of the system gives it.
std::string LanguageOfTheLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID locale = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (::LCIDToLocaleName(locale, name, static_cast<int>(std::size(name)), 0) == 0) return "";
  const std::string full = Narrow(name);
  return full.substr(0, full.find('-'));
}

TEST(UserLanguage, IsTheSystemsInterfaceLanguage) {
  const std::string language = UserInterfaceLanguage();
  EXPECT_FALSE(language.empty());
  EXPECT_EQ(language, LanguageOfTheLocaleName());
  EXPECT_EQ(language == "ja", PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE);
}
#else
TEST(UserLanguage, IsLeftToTheLocaleVariables) {
  EXPECT_EQ(UserInterfaceLanguage(), "");
}
#endif

}  // namespace
}  // namespace tessaly::platform
