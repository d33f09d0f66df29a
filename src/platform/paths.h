// The platform's path separator: "/" on POSIX, "\" on Windows, where "/" separates the parts of
// a path as well ("C:/art/hero.sff"). Every place that splits or joins a path by hand (a file's
// name, a folder ending with its separator) uses these: it splits at any of kPathSeparators and
// joins with kPathSeparator.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif

constexpr bool IsPathSeparator(char c) {
  return kPathSeparators.find(c) != std::string_view::npos;
}

// A path named in UTF-8 for std::filesystem, and back. Its narrow strings are in the ANSI code
// page on Windows, where a name outside it would become another one; these are UTF-8 everywhere.
inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace tessaly::platform
