/*
 * Builds the candidate paths one after another and returns the first that names a regular file, or
 * nothing when none does. Variables are read through the lookup the caller passes, so a caller can
 * supply its own values instead of the process's. The language matters only once the first two
 * places have failed.
 */
#include "mainwin/message_file_location.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "archive/text_helpers.h"
#include "platform/executable_path.h"
#include "platform/paths.h"
#include "platform/user_language.h"

namespace tessaly::mdlGlobal {
namespace {

// The error_code overload reports a failed query as false instead of throwing, so a missing file
// just lets the search go on. A directory of that name does not count either.
bool RegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(platform::PathOf(path), error);
}

std::optional<std::string> NonEmpty(const EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

bool Absolute(const std::string& path) {
  return platform::PathOf(path).is_absolute();
}

#ifdef _WIN32
// Windows keeps a user's settings in the roaming application data.
std::optional<std::string> UserMessageFile(const EnvironmentLookup& environment) {
  std::optional<std::string> config = NonEmpty(environment, "APPDATA");
  if (!config || !Absolute(*config)) return std::nullopt;
  return *config + "\\tessaly\\tessaly.ini";
}
#else
std::optional<std::string> UserMessageFile(const EnvironmentLookup& environment) {
  const std::string own = "tessaly/tessaly.ini";
  std::optional<std::string> config = NonEmpty(environment, "XDG_CONFIG_HOME");
  // A relative or empty value falls through to HOME instead of ending the search.
  if (config && Absolute(*config)) return *config + "/" + own;
  std::optional<std::string> home = NonEmpty(environment, "HOME");
  if (!home) return std::nullopt;
  return *home + "/.config/" + own;
}
#endif

// Whether the language of the user's locale is Japanese; an unknown one, C and POSIX count as
// Japanese, so that they keep the built-in texts.
bool JapaneseLocale(const EnvironmentLookup& environment) {
  const std::string language = LocaleLanguage(environment);
  return language.empty() || language == "C" || language == "POSIX" || language == "ja";
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Constructing a std::string from a null pointer is undefined, so an unset variable has to leave
  // here.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string LocaleLanguage(const EnvironmentLookup& environment) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // language[_territory][.codeset][@modifier]
    if (std::optional<std::string> locale = NonEmpty(environment, name)) {
      // Without a separator find_first_of gives npos and substr keeps the whole value: "C" stays
      // "C", while "en_GB.UTF-8" becomes "en".
      return locale->substr(0, locale->find_first_of("_.@"));
    }
  }
  return platform::UserInterfaceLanguage();
}

std::optional<std::string> LocateMessageFile(const std::string& besideName,
                                             const EnvironmentLookup& environment) {
  const std::string beside = platform::MessageFilePath(besideName);
  if (RegularFile(beside)) return beside;
  if (std::optional<std::string> own = UserMessageFile(environment); own && RegularFile(*own)) {
    return own;
  }
  const std::string english = FolderOf(besideName) + kEnglishMessageFile;
  // The name is appended to the folder as FolderOf returns it.
  if (!JapaneseLocale(environment) && RegularFile(english)) return english;
  return std::nullopt;
}

}  // namespace tessaly::mdlGlobal
