// Windows only: file names and command lines go to the system as UTF-16; inside, text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::platform {

// UTF-8 to UTF-16; a sequence that is not UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view wide);

// The text of a Windows error code, without its line end.
std::string ErrorText(unsigned long error);

}  // namespace tessaly::platform
