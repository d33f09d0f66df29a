// Whole-file reads and writes, each done with one call of the operating system where it can be.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaly::platform {

// Why a file could not be read or written, for a message that a person can act on.
struct FileFailure {
  std::string path;
  std::string reason;
  // The content was refused before anything was written (a name that cannot be written safely),
  // rather than the file system failing.
  bool refused = false;
  // A regular file longer than the reader takes; refused from its size, before any allocation.
  bool too_large = false;
};

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Opens path for reading, once it is known to be a regular file. The open does not wait (on a
// FIFO without a writer an ordinary open blocks for good), and nothing but a regular file is
// opened at all: a FIFO, device, folder or socket is refused as "not a regular file". Returns the
// descriptor, which the caller closes, in blocking mode.
std::variant<int, FileFailure> OpenRegularFile(const std::string& path);

// Reads the whole regular file at path into bytes (replacing their contents), refusing it, before
// anything is allocated, when it is longer than most_bytes. A file that reports no size (as the
// files under /proc do) is read to its end within the same limit. Running out of memory for the
// bytes is a failure like any other. Returns nothing on success; after a failure bytes is empty.
std::optional<FileFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                         std::uint64_t most_bytes);

// Why nothing may be written under path: a FIFO (an open would block), a device (it would take
// the bytes), a folder or a socket lies there, or a symbolic link leads to one. Nothing when the
// name is free or leads to a regular file.
std::optional<FileFailure> RefuseSpecialFile(const std::string& path);

// Creates or replaces the file so that it holds exactly bytes. A file that could not be written
// completely is removed, never left half written. Returns nothing on success.
std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes);

// The same for text that is already in the file's code page.
std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tessaly::platform
