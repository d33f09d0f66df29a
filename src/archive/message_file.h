// The message file: an INI-style text file beside the executable, with the sections FONT, MESSAGE
// and CAPTION. It is parsed once; every lookup afterwards reads the parsed entries.
//
// Lookup follows the private-profile rules the texts were written for: section and key names
// match regardless of ASCII letter case; blanks around a value are dropped and one pair of
// matching double or single quotes around it is removed; a value keeps at most 1023 bytes in the
// file's code page (never half a character) and ends at its first NUL. A key present with an
// empty value gives empty text, not the default. Where a key appears twice in a section, the
// first one counts.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tessaly::mdlGlobal {

class MessageFile {
 public:
  // The most bytes of a value that a lookup returns, counted in the file's code page.
  static constexpr std::size_t kMaxValueBytes = 1023;

  // No file: every lookup gives its default.
  MessageFile() = default;

  // Where ";" starts a comment: only at the start of a line, as in the message file, or
  // anywhere, as in a character's definition file.
  enum class Comments { AtLineStart, Anywhere };

  // The file's bytes: UTF-8 when they are valid UTF-8 (a leading byte order mark skipped),
  // otherwise code page 932.
  static MessageFile FromBytes(std::string_view bytes, Comments comments = Comments::AtLineStart);

  // The longest message file read; a longer one is not read at all.
  static constexpr std::uint64_t kLargestFile = 16 << 20;

  // Reads the file at path. A file that is missing or cannot be read counts as no file, as it
  // does for the private-profile functions: the program then runs on its built-in texts. So does
  // anything but a regular file, and a file longer than kLargestFile.
  static MessageFile Load(const std::string& path);

  // Whether the file has a line [section] (in any letter case).
  bool HasSection(std::string_view section) const;

  // The UTF-8 value of key in section, or default_text when the section or key is missing.
  std::string GetIniString(std::string_view section, std::string_view key,
                           std::string_view default_text) const;

 private:
  // (section, key) with ASCII letters upper-cased, to the value as a lookup returns it.
  std::map<std::pair<std::string, std::string>, std::string> values_;
  std::set<std::string> sections_;  // upper-cased
};

}  // namespace tessaly::mdlGlobal
