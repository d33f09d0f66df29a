#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/code_page.h"

namespace tessaly::platform {
namespace {

// The Windows code page that the name stands for: "CP" and its number, or one of the names the
// rest of the program uses for pages that have no such form.
UINT PageNumber(const CodePage& page) {
  if (page.IsUtf8()) return CP_UTF8;
  std::string name;
  for (char c : page.Name()) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() > 2 && name.starts_with("CP") &&
      name.find_first_not_of("0123456789", 2) == std::string::npos) {
    return static_cast<UINT>(std::strtoul(name.c_str() + 2, nullptr, 10));
  }
  if (name == "SHIFT_JIS" || name == "SJIS") return 932;
  if (name == "EUC-JP") return 20932;
  if (name == "ISO-8859-1" || name == "LATIN1") return 28591;
  throw std::runtime_error("no converter for the code page " + page.Name());
}

// One character of a multi-byte text starting at bytes: its length in bytes.
std::size_t CharacterLength(UINT page, std::string_view bytes) {
  if (page == CP_UTF8) return Utf8SequenceLength(static_cast<unsigned char>(bytes.front()));
  const bool lead = ::IsDBCSLeadByteEx(page, static_cast<BYTE>(bytes.front())) != 0;
  return lead && bytes.size() >= 2 ? 2 : 1;
}

// bytes in the page to UTF-16, or false when any of them is not valid there.
bool ToWide(UINT page, std::string_view bytes, std::wstring& wide) {
  const int size = static_cast<int>(bytes.size());
  const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
  return true;
}

// UTF-16 to the page; a character it lacks becomes "?", never a look-alike.
std::string FromWide(UINT page, std::wstring_view wide) {
  if (wide.empty()) return {};
  const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = page == CP_UTF8 ? nullptr : "?";
  const int size = static_cast<int>(wide.size());
  const int n =
      ::WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(page, flags, wide.data(), size, bytes.data(), n, fallback, nullptr);
  return bytes;
}

// Converts text in the page `from` to the page `to`, a character at a time where the whole
// does not convert: each one that is not valid in `from` becomes "?".
std::string Convert(std::string_view text, UINT from, UINT to) {
  std::wstring wide;
  if (ToWide(from, text, wide)) return FromWide(to, wide);
  std::string out;
  while (!text.empty()) {
    const std::size_t n = std::min(CharacterLength(from, text), text.size());
    if (ToWide(from, text.substr(0, n), wide)) {
      out += FromWide(to, wide);
      text.remove_prefix(n);
    } else {
      out += '?';
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

CodePage CodePage::System() {
  const UINT page = ::GetACP();
  if (page == CP_UTF8) return Utf8();
  return CodePage("CP" + std::to_string(page));
}

std::string ToCodePage(std::string_view utf8, const CodePage& page) {
  if (page.IsUtf8() && IsValidUtf8(utf8)) return std::string(utf8);
  return Convert(utf8, CP_UTF8, PageNumber(page));
}

std::string FromCodePage(std::string_view bytes, const CodePage& page) {
  if (page.IsUtf8() && IsValidUtf8(bytes)) return std::string(bytes);
  return Convert(bytes, PageNumber(page), CP_UTF8);
}

}  // namespace tessaly::platform
