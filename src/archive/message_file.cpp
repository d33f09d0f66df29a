/*
 * Turns the bytes of an INI-style text into a map of UTF-8 values and answers lookups from it.
 * Load reads the file and hands its bytes to FromBytes, which picks the encoding, converts the
 * text and walks it line by line, carrying the current section from one line to the next. Names
 * are upper-cased both when stored and when looked up, so the two sides must keep the same
 * folding.
 */
#include "archive/message_file.h"

#include <cstdint>
#include <vector>

#include "archive/text_helpers.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace tessaly::mdlGlobal {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Unquoted(std::string_view value) {
  // The length check keeps a lone quote mark, which is its own front and back, from counting as a
  // pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The longest start of utf8 that takes at most max_bytes in the code page, without a character
// cut in half. A cut character shows up as a change when the cut bytes are read back.
std::string CutToBytes(std::string_view utf8, std::size_t max_bytes,
                       const platform::CodePage& page) {
  if (utf8.size() <= max_bytes)
    return std::string(utf8);  // neither code page takes more bytes than UTF-8
  std::string bytes = platform::ToCodePage(utf8, page);
  if (bytes.size() <= max_bytes) return std::string(utf8);
  // The cut moves back a byte at a time until the start survives the round trip. In code page 932,
  // 600 double-byte characters take 1200 bytes; 1023 ends inside the 512th, so 1022 is tried next
  // and keeps 511.
  for (std::size_t length = max_bytes; length > 0; --length) {
    std::string_view start = std::string_view(bytes).substr(0, length);
    std::string text = platform::FromCodePage(start, page);
    if (platform::ToCodePage(text, page) == start) return text;
  }
  return {};
}

}  // namespace

MessageFile MessageFile::FromBytes(std::string_view bytes, Comments comments) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  platform::CodePage page = platform::CodePage::Cp932();
  std::string text;
  if (platform::IsValidUtf8(bytes)) {
    page = platform::CodePage::Utf8();
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    text = std::string(bytes);
  } else {
    // Parsing after the conversion keeps the trail bytes of double-byte characters, which may
    // equal "]" or a letter, from being read as syntax or case-folded.
    text = platform::FromCodePage(bytes, page);
  }

  MessageFile file;
  std::string section;
  bool in_section = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    // CR and LF each end a line, so a CR LF pair yields an extra empty line, which the test for an
    // equals sign skips.
    std::size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (comments == Comments::Anywhere) line = line.substr(0, line.find(';'));
    line = Trimmed(line);

    if (line.starts_with('[')) {
      // Without a closing bracket the rest of the line is the name; text after the bracket is
      // ignored.
      std::size_t close = line.find(']');
      section = UpperAscii(
          Trimmed(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
      in_section = true;
      file.sections_.insert(section);
      continue;
    }
    std::size_t equals = line.find('=');
    if (!in_section || line.starts_with(';') || equals == std::string_view::npos) continue;
    std::string_view key = Trimmed(line.substr(0, equals));
    if (key.empty()) continue;

    std::string_view value = Unquoted(Trimmed(line.substr(equals + 1)));
    // Cut after the quotes are gone: a NUL between them would otherwise take the closing quote
    // away and leave the opening one in the value.
    value = value.substr(0, value.find('\0'));
    // emplace leaves an existing entry alone, which makes the first of two equal keys count.
    file.values_.emplace(std::make_pair(section, UpperAscii(key)),
                         CutToBytes(value, kMaxValueBytes, page));
  }
  return file;
}

MessageFile MessageFile::Load(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (platform::ReadWholeFile(path, bytes, kLargestFile)) return MessageFile();
  return FromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool MessageFile::HasSection(std::string_view section) const {
  return sections_.contains(UpperAscii(section));
}

std::string MessageFile::GetIniString(std::string_view section, std::string_view key,
                                      std::string_view default_text) const {
  auto found = values_.find(std::make_pair(UpperAscii(section), UpperAscii(key)));
  return found == values_.end() ? std::string(default_text) : found->second;
}

}  // namespace tessaly::mdlGlobal
