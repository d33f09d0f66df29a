/*
 * Fills the catalogue's font settings and texts from a located message file. The constructor
 * copies every value out, so the MessageFile can go once it returns. With no file or no executable
 * path, the same constructor runs over an empty MessageFile.
 */
#include "mainwin/message_catalog.h"

#include <optional>
#include <string>

#include "archive/number_helpers.h"
#include "platform/executable_path.h"

namespace tessaly::mdlGlobal {
namespace {

// The fallback serves twice, as the text for a missing key and as the result when the text does
// not parse: SIZE=abc gives 8.
std::int32_t WholeNumber(const MessageFile& file, std::string_view key, std::int32_t fallback) {
  return mFuncs::ParseWholeNumber(file.GetIniString("FONT", key, std::to_string(fallback)))
      .value_or(fallback);
}

std::string TextOf(const MessageFile& file, const TextEntry& entry) {
  for (const RefinedKey& refined : kRefinedKeys) {
    if (refined.key == entry.key) {
      // The inner lookup's result is the outer one's default, so the refined key wins, then the
      // shared key, then default_text.
      return file.GetIniString(
          entry.section, entry.key,
          file.GetIniString(entry.section, refined.shared_key, entry.default_text));
    }
  }
  return file.GetIniString(entry.section, entry.key, entry.default_text);
}

}  // namespace

MessageCatalog::MessageCatalog(const MessageFile& file)
    : font_name_(file.GetIniString("FONT", "NAME", "ＭＳ Ｐゴシック")),
      font_size_(WholeNumber(file, "SIZE", 8)),
      font_charset_(WholeNumber(file, "CHARSET", 128)) {
  // Entry i belongs to the enumerator of value i, since one macro list generates both; Text
  // indexes by that value.
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    messages_[i] = TextOf(file, kMessageEntries[i]);
  }
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    const TextEntry& entry = kCaptionEntries[i];
    captions_[i] = file.GetIniString(entry.section, entry.key, entry.default_text);
  }
}

MessageCatalog LoadMessageCatalog(const std::string& besideName,
                                  const EnvironmentLookup& environment, std::ostream& notes) {
  std::optional<std::string> path = LocateMessageFile(besideName, environment);
  if (!path) return MessageCatalog();
  const MessageFile file = MessageFile::Load(*path);
  // This only adds a note: the file is still used, so its FONT and CAPTION values apply.
  if (!file.HasSection("MESSAGE")) {
    notes << "tessaly: " << *path
          << ": the message file has no [MESSAGE] section; the messages keep their built-in "
             "texts\n";
  }
  return MessageCatalog(file);
}

MessageCatalog LoadMessageCatalog(std::ostream& notes) {
  std::optional<std::string> executable = platform::ExecutablePath();
  if (!executable) return MessageCatalog();
  return LoadMessageCatalog(*executable, ProcessEnvironment, notes);
}

}  // namespace tessaly::mdlGlobal
