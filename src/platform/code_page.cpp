/*
 * Holds the parts of the code page conversion that need no system converter: recognising UTF-8 by
 * name, checking UTF-8 byte by byte, and explaining why a text would not survive a round trip.
 * RoundTripRefusal builds on the rest: it validates the text, converts it there and back with
 * ToCodePage and FromCodePage, and searches for the culprit only if the result differs.
 */
#include "platform/code_page.h"

#include <string>

namespace tessaly::platform {
namespace {

bool NamesUtf8(std::string_view name) {
  return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

}  // namespace

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 1 like continuation
  // bytes.
  if (lead >= 0xC2) return 2;
  return 1;
}

// name_ is declared before utf8_ and so is filled first; NamesUtf8 must read it, not the
// moved-from parameter.
CodePage::CodePage(std::string name) : name_(std::move(name)), utf8_(NamesUtf8(name_)) {}

CodePage CodePage::Utf8() {
  return CodePage("UTF-8");
}
CodePage CodePage::Cp932() {
  return CodePage("CP932");
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = Utf8SequenceLength(lead);
    // ASCII was handled above, so a length of 1 means a byte that starts no sequence. The bounds
    // test must come before bytes[i + 1] is read.
    if (n == 1 || i + n > bytes.size()) return false;
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    // Reject overlong forms, surrogates and code points above U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return false;
    }
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

std::optional<std::string> RoundTripRefusal(std::string_view utf8, const CodePage& page) {
  if (!IsValidUtf8(utf8)) return std::string("it is not valid UTF-8");
  if (page.IsUtf8() || FromCodePage(ToCodePage(utf8, page), page) == utf8) return std::nullopt;
  // Character by character, to name the one that does not come back.
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    const std::string_view character = utf8.substr(i, n);
    const std::string written = ToCodePage(character, page);
    if (FromCodePage(written, page) != character) {
      // A real question mark reads back as itself and never gets here, so "?" stands for a missing
      // character.
      if (written == "?") {
        return "the code page " + page.Name() + " has no character " + std::string(character);
      }
      std::string bytes;
      for (unsigned char byte : written) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        bytes += bytes.empty() ? "0x" : " 0x";
        // High half first: 0x5C gives digits 5 and 12, written "0x5C".
        bytes += kDigits[byte >> 4];
        bytes += kDigits[byte & 0xF];
      }
      return "the code page " + page.Name() + " writes the character " + std::string(character) +
             " as " + bytes + ", which reads back as " + FromCodePage(written, page);
    }
    i += n;
  }
  // Reached when every character survives alone but the whole text does not.
  return "the text does not read back unchanged from the code page " + page.Name();
}

}  // namespace tessaly::platform
