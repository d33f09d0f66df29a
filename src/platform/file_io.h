// Whole-file reads and writes, each done with one call of the operating system where it can be.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::platform {

// Why a file could not be read or written, for a message that a person can act on.
struct FileFailure {
  std::string path;
  std::string reason;
  // The content was refused before anything was written (a name that cannot be written safely),
  // rather than the file system failing.
  bool refused = false;
};

// Reads the whole file into bytes (replacing their contents). Returns nothing on success.
std::optional<FileFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// Creates or replaces the file so that it holds exactly bytes. A file that could not be written
// completely is removed, never left half written. Returns nothing on success.
std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes);

// The same for text that is already in the file's code page.
std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tessaly::platform
