#include "archive/text_helpers.h"

#include <cstdio>

#include "platform/paths.h"

namespace tessaly::mdlGlobal {

std::string FileNameOf(std::string_view path) {
  std::size_t cut = path.find_last_of(platform::kPathSeparators);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string FolderOf(std::string_view path) {
  std::size_t cut = path.find_last_of(platform::kPathSeparators);
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

int ByteLength(std::string_view text, const platform::CodePage& page) {
  return static_cast<int>(platform::ToCodePage(text, page).size());
}

std::string ByteMid(std::string_view text, int start, int length, const platform::CodePage& page) {
  std::string bytes = platform::ToCodePage(text, page);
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
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace tessaly::mdlGlobal
