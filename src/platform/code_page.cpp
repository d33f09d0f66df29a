/*
 * Converts text between UTF-8 and a named code page through iconv, writing "?" for what cannot be
 * converted. ToCodePage and FromCodePage build a Converter for a single call and differ in what
 * they skip after an error: a whole UTF-8 character or one byte. Valid UTF-8 meant for a UTF-8
 * page is copied without iconv. RoundTripRefusal runs both directions and compares the outcome
 * with the input.
 */
#include "platform/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tessaly::platform {
namespace {

bool NamesUtf8(std::string_view name) {
  return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

// Length of the UTF-8 sequence that starts with lead; 1 for a byte that starts none.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  // Bytes from 0xF5 up also pass the test and give 1; 0xC0 and 0xC1, which could only start
  // overlong forms, fall through to the last return.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Owns one iconv descriptor. Copying is deleted because two owners would close it twice.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {
    // iconv_open reports failure as -1, not null. Throwing here means the destructor does not run,
    // so the bad descriptor is never closed.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("no converter from " + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; on a sequence the target cannot take or the source does not hold, writes "?"
  // and skips what skip() says the offending source character spans.
  template <typename Skip>
  std::string Run(std::string_view input, Skip skip) {
    std::string out;
    out.resize(input.size() * 2 + 16);
    char* in_ptr = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    std::size_t written = 0;
    while (in_left > 0) {
      char* out_ptr = out.data() + written;
      std::size_t out_left = out.size() - written;
      std::size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      // iconv moves its pointers past whatever it converted even when it fails, so written is
      // updated before the error is looked at.
      written = out.size() - out_left;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ, or EINVAL for a sequence cut off at the end of the input.
      if (out.size() - written < 1) out.resize(out.size() * 2);
      out[written++] = '?';
      // At least one byte is left here and both skip functions return at least 1, so the loop
      // moves on. The min stops a cut-off character from running past the end: a three-byte lead
      // with two bytes left skips 2.
      std::size_t n = std::min(skip(static_cast<unsigned char>(*in_ptr)), in_left);
      in_ptr += n;
      in_left -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    for (;;) {
      char* out_ptr = out.data() + written;
      std::size_t out_left = out.size() - written;
      std::size_t rc = iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
      written = out.size() - out_left;
      if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
      out.resize(out.size() * 2);
    }
    out.resize(written);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

// utf8_ is computed from name_, as name has been moved from; this relies on name_ being declared
// before utf8_.
CodePage::CodePage(std::string name) : name_(std::move(name)), utf8_(NamesUtf8(name_)) {}

CodePage CodePage::Utf8() {
  return CodePage("UTF-8");
}
CodePage CodePage::Cp932() {
  return CodePage("CP932");
}

CodePage CodePage::System() {
  std::string codeset = nl_langinfo(CODESET);
  // ASCII text has the same bytes in UTF-8, so treating these locales as UTF-8 changes none of it.
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
      codeset == "US-ASCII") {
    return Utf8();
  }
  // Windows' Shift-JIS is CP932; glibc's SHIFT_JIS maps 0x5C to the yen sign.
  if (codeset == "SHIFT_JIS" || codeset == "SJIS" || codeset == "Shift_JIS") return Cp932();
  return CodePage(codeset);
}

std::string ToCodePage(std::string_view utf8, const CodePage& page) {
  if (page.IsUtf8()) {
    // Invalid input is repaired by FromCodePage byte by byte: "a", 0xFF, "b" becomes "a?b".
    return IsValidUtf8(utf8) ? std::string(utf8) : FromCodePage(utf8, page);
  }
  Converter converter(page.Name(), "UTF-8");
  return converter.Run(utf8, Utf8SequenceLength);
}

std::string FromCodePage(std::string_view bytes, const CodePage& page) {
  if (page.IsUtf8() && IsValidUtf8(bytes)) return std::string(bytes);
  Converter converter("UTF-8", page.Name());
  // How many bytes a bad character spans is unknown here, so one is skipped and the next is tried
  // as a new start.
  return converter.Run(bytes, [](unsigned char) { return std::size_t{1}; });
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
    // ASCII was handled above, so a length of 1 means a byte that starts no sequence. The size
    // test also keeps the read of the second byte in range.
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
    // The text is known to be valid, so these steps land on character boundaries.
    const std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    const std::string_view character = utf8.substr(i, n);
    const std::string written = ToCodePage(character, page);
    if (FromCodePage(written, page) != character) {
      // A question mark that reads back as itself does not get this far, so a lone "?" is the
      // substitute.
      if (written == "?") {
        return "the code page " + page.Name() + " has no character " + std::string(character);
      }
      std::string bytes;
      // Unsigned, because a negative char shifted right would index before kDigits; 0x5C gives the
      // digits 5 and C.
      for (unsigned char byte : written) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        bytes += bytes.empty() ? "0x" : " 0x";
        bytes += kDigits[byte >> 4];
        bytes += kDigits[byte & 0xF];
      }
      return "the code page " + page.Name() + " writes the character " + std::string(character) +
             " as " + bytes + ", which reads back as " + FromCodePage(written, page);
    }
    i += n;
  }
  // Reached when each character survives alone but the text as a whole does not.
  return "the text does not read back unchanged from the code page " + page.Name();
}

}  // namespace tessaly::platform
