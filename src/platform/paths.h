// The platform's path separator: "/" on POSIX, "\" on Windows. Every place that splits or joins
// a path by hand (a file's name, a folder ending with its separator) uses this one.
#pragma once

namespace tessaly::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace tessaly::platform
