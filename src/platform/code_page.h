// Text conversion between the program's UTF-8 strings and a multi-byte code page.
//
// Every text inside Tessaly is UTF-8. Files that the engine's tools read or write (the parameter
// file, the batch file, the message file) are in a multi-byte code page, normally the system's
// ANSI code page: Shift-JIS (code page 932) on a Japanese system. Conversion takes the code page
// as a value, so code page 932 behaves the same on every machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly::platform {

class CodePage {
 public:
  // name is the converter's name for it, for example "CP932" or "UTF-8". On Windows a name is
  // "CP" and a Windows code page number, or one of the few other names that name one there.
  explicit CodePage(std::string name);

  static CodePage Utf8();
  // Shift-JIS as Windows has it: 0x5C stays a backslash, half-width katakana are one byte.
  static CodePage Cp932();
  // The system's: on Windows its ANSI code page ("CP" and the number); elsewhere the charset of
  // the user's locale, where a plain C or POSIX locale (ASCII) counts as UTF-8. The program
  // calls setlocale(LC_ALL, "") once at start, before this is read.
  static CodePage System();

  const std::string& Name() const { return name_; }
  bool IsUtf8() const { return utf8_; }

 private:
  std::string name_;
  bool utf8_;
};

// UTF-8 to the code page. A character the code page cannot hold becomes "?".
std::string ToCodePage(std::string_view utf8, const CodePage& page);

// The code page to UTF-8. A byte sequence that is not valid in the code page becomes "?".
std::string FromCodePage(std::string_view bytes, const CodePage& page);

bool IsValidUtf8(std::string_view bytes);

// The length of the UTF-8 sequence that starts with lead; 1 for a byte that starts none.
std::size_t Utf8SequenceLength(unsigned char lead);

// Why text written in the code page would not read back as the same text, or nothing when it
// would: a character the code page lacks (it would become "?"), or one that it turns into
// another, such as the yen sign that Shift-JIS and EUC-JP write as the byte 0x5C, a backslash.
// A name with such a character would name another file, or none, once written.
std::optional<std::string> RoundTripRefusal(std::string_view utf8, const CodePage& page);

}  // namespace tessaly::platform
