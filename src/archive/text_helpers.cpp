/*
 * Splits paths into folder and name, and measures, cuts and pads text by the bytes it takes in a
 * code page. Both path functions cut at one shared position, so folder and name joined give the
 * path back. The byte functions convert the text to the code page before counting. No state is
 * kept between calls.
 */
#include "archive/text_helpers.h"

#include <cstdio>

#include "platform/paths.h"

namespace tessaly::mdlGlobal {

namespace {

// Where the last part of a path begins: after its last separator, or, on Windows, after the
// drive of a path that is relative to the drive's current folder ("C:hero.sff").
std::size_t NameStart(std::string_view path) {
  const std::size_t cut = path.find_last_of(platform::kPathSeparators);
  if (cut != std::string_view::npos) return cut + 1;
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return 2;
  }
#endif
  return 0;
}

}  // namespace

std::string FileNameOf(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

std::string FolderOf(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Every other byte passes unchanged, whatever the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

int ByteLength(std::string_view text, const platform::CodePage& page) {
  return static_cast<int>(platform::ToCodePage(text, page).size());
}

std::string ByteMid(std::string_view text, int start, int length, const platform::CodePage& page) {
  std::string bytes = platform::ToCodePage(text, page);
  // A start of 3 with length 2 takes the bytes at indexes 2 and 3; a start past the last byte
  // gives empty text.
  if (start < 1 || length <= 0 || static_cast<std::size_t>(start) > bytes.size()) return {};
  return platform::FromCodePage(std::string_view(bytes).substr(static_cast<std::size_t>(start - 1),
                                                               static_cast<std::size_t>(length)),
                                page);
}

std::string ZeroPad(std::string_view text, int width, const platform::CodePage& page) {
  int missing = width - ByteLength(text, page);
  if (missing <= 0) return std::string(text);
  return std::string(static_cast<std::size_t>(missing), '0') + std::string(text);
}

std::string Hex(std::int64_t value) {
  // A negative value prints as its 64-bit two's complement: 16 digits, the prefix and the
  // terminator make 19 bytes.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace tessaly::mdlGlobal
