// Windows only: file names and command lines go to the system as UTF-16; inside, text is UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::platform {

// UTF-8 to UTF-16; a sequence that is not UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view wide);

// A UTF-8 file name as the NUL-terminated UTF-16 that a call of the system takes, converted as
// Widen converts. A name as long as MAX_PATH is held in place, so that opening a file of an
// ordinary name takes no memory: running out of it then fails what needs memory (the bytes of a
// file), as on POSIX, where a name goes to the system as it is. A longer name takes memory, and
// throws std::bad_alloc where there is none.
class WideName {
 public:
  explicit WideName(std::string_view utf8);
  WideName(const WideName&) = delete;
  WideName& operator=(const WideName&) = delete;
  const wchar_t* c_str() const { return longer_.empty() ? in_place_.data() : longer_.c_str(); }

 private:
  std::array<wchar_t, 261> in_place_;  // MAX_PATH units and the NUL
  std::wstring longer_;
};

// The text of a Windows error code, without its line end.
std::string ErrorText(unsigned long error);

}  // namespace tessaly::platform
