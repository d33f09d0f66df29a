// The order in which the message file is looked for: beside the program, the user's own, then
// the English file by the user's language.
#include "mainwin/message_file_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/user_language.h"
#include "support/temp_folder.h"

namespace tessaly::mdlGlobal {
namespace {

// Each case sets up its files and environment afresh and compares the path found, or none, with
// the expected one. No value in found means that no message file is used and the built-in texts
// stay.
TEST(MessageFileLocation, BesideThenTheUsersOwnThenEnglishByLanguage) {
  testing::TempFolder root;
  // Only the path matters: the program itself is never created, and the files beside it are looked
  // for in its folder.
  const std::string program = root / "app/tessaly";
  const std::string beside = root / "app/tessaly.ini";
  const std::string english = root / "app/tessaly-en.ini";
  struct Case {
    const char* what;
    std::vector<std::string> files;  // of the ones above, those present
    std::map<std::string, std::string> environment;
    std::optional<std::string> found;
  };
#ifdef _WIN32
  const std::string own = root / "roaming/tessaly/tessaly.ini";
  const std::map<std::string, std::string> user = {{"APPDATA", root / "roaming"}};
#else
  // Two places for the user's own file: own is used when XDG_CONFIG_HOME is set to an absolute
  // path, home when it is unset, empty or relative.
  const std::string own = root / "xdg/tessaly/tessaly.ini";
  const std::string home = root / "home/.config/tessaly/tessaly.ini";
  const std::map<std::string, std::string> user = {{"XDG_CONFIG_HOME", root / "xdg"},
                                                   {"HOME", root / "home"}};
#endif
  // With no locale variable, the system's interface language: none on Linux, which keeps the
  // built-in texts; the user's on Windows.
  const std::string system = platform::UserInterfaceLanguage();
  // The expected result depends on the machine the test runs on: an empty language or "ja" gives
  // no file, while "de", for example, gives the English one.
  const std::optional<std::string> by_the_system =
      system.empty() || system == "ja" ? std::nullopt : std::optional(english);
  // Adds the user's folders to a case's variables. insert() leaves keys that are already there
  // alone, so a value given by the case itself would win.
  auto with = [&](std::map<std::string, std::string> more) {
    more.insert(user.begin(), user.end());
    return more;
  };
  // Files lower in the order are present too where a higher one should win, so the order decides
  // and not mere absence. The first of LC_ALL, LC_MESSAGES and LANG that is not empty settles the
  // language alone: with LC_ALL=ja_JP.UTF-8, the English values of the other two are not consulted
  // and no file is found.
  const Case cases[] = {
      {"beside wins", {beside, own, english}, with({{"LANG", "en_US.UTF-8"}}), beside},
#ifdef _WIN32
      {"the user's own next", {own, english}, with({{"LANG", "en_US.UTF-8"}}), own},
      {"an empty APPDATA", {own}, {{"APPDATA", ""}}, std::nullopt},
      {"a relative APPDATA", {own}, {{"APPDATA", "roaming"}}, std::nullopt},
#else
      {"the user's own next", {own, home, english}, with({{"LANG", "en_US.UTF-8"}}), own},
      {"without XDG_CONFIG_HOME, ~/.config", {home}, {{"HOME", root / "home"}}, home},
      {"an empty XDG_CONFIG_HOME",
       {home},
       {{"XDG_CONFIG_HOME", ""}, {"HOME", root / "home"}},
       home},
      {"a relative XDG_CONFIG_HOME",
       {home},
       {{"XDG_CONFIG_HOME", "xdg"}, {"HOME", root / "home"}},
       home},
#endif
      {"English", {english}, with({{"LANG", "en_US.UTF-8"}}), english},
      {"German gets English too", {english}, with({{"LANG", "de_DE@euro"}}), english},
      {"Japanese keeps the built-in texts",
       {english},
       with({{"LANG", "ja_JP.UTF-8"}}),
       std::nullopt},
      {"so does C", {english}, with({{"LANG", "C"}}), std::nullopt},
      {"and C.UTF-8", {english}, with({{"LANG", "C.UTF-8"}}), std::nullopt},
      {"and POSIX", {english}, with({{"LANG", "POSIX"}}), std::nullopt},
      {"no locale at all: the system's language", {english}, user, by_the_system},
      {"an empty LANG counts as unset", {english}, with({{"LANG", ""}}), by_the_system},
      {"LC_ALL before LANG",
       {english},
       with({{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}),
       std::nullopt},
      {"LC_ALL before LC_MESSAGES",
       {english},
       with({{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB"}, {"LANG", "en_US"}}),
       std::nullopt},
      {"LC_MESSAGES before LANG",
       {english},
       with({{"LC_MESSAGES", "en_GB"}, {"LANG", "ja_JP"}}),
       english},
      {"an empty LC_ALL counts as unset",
       {english},
       with({{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}),
       english},
      {"English, but not installed", {}, with({{"LANG", "en_US.UTF-8"}}), std::nullopt},
  };
  for (const Case& c : cases) {
    // Clears what the case before created; otherwise its file beside the program would win in
    // every later case.
    std::filesystem::remove_all(root.Path());
    for (const std::string& file : c.files) {
      std::filesystem::create_directories(platform::PathOf(file).parent_path());
      // A single line break is enough as content, since the result compared is a path and no text
      // is read from the file.
      ASSERT_FALSE(platform::WriteWholeFile(file, std::vector<std::uint8_t>{'\n'}));
    }
    // Answers from the case's map instead of the real environment, so the locale and home folder
    // of whoever runs the test have no effect. An unset variable gives no value and an empty one
    // gives an empty string; the cases with empty variables need that difference.
    auto lookup = [&](const char* name) -> std::optional<std::string> {
      auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(LocateMessageFile(program, lookup), c.found) << c.what;
  }
}

}  // namespace
}  // namespace tessaly::mdlGlobal
