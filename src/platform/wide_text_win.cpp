/*
 * Converts text between UTF-8 and the UTF-16 of the Windows calls, and words system error codes
 * with the same conversion. Widen and Narrow ask for the length first and then fill a string of
 * that size; WideName tries its own array before it falls back on Widen.
 */
#include <windows.h>

#include "platform/wide_text.h"

namespace tessaly::platform {

std::wstring Widen(std::string_view utf8) {
  // A length of 0 makes the system call fail, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

WideName::WideName(std::string_view utf8) {
  in_place_[0] = L'\0';
  if (utf8.empty()) return;
  const int size = static_cast<int>(utf8.size());
  // One unit is kept back for the NUL: a name of 260 units fits, while 261 make the call return 0.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, in_place_.data(),
                                      static_cast<int>(in_place_.size()) - 1);
  if (n > 0) {
    in_place_[static_cast<std::size_t>(n)] = L'\0';
  } else {  // too long to hold in place
    in_place_[0] = L'\0';
    longer_ = Widen(utf8);
  }
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string said = n == 0 ? "error " + std::to_string(error) : Narrow({text, n});
  // The system allocated the text, and said already holds its own copy.
  if (text != nullptr) ::LocalFree(text);
  while (!said.empty() &&
         (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.')) {
    said.pop_back();
  }
  return said;
}

}  // namespace tessaly::platform
