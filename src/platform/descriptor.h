// Inside the file reader: the calls on an open file's descriptor that differ by system, so that
// the reading itself is written once (file_io.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/file_io.h"

namespace tessaly::platform::descriptor {

// The file's size as the system reports it.
std::variant<std::uint64_t, FileFailure> SizeOf(int fd, const std::string& path);
// Reads up to most bytes into into: how many were read (0 at the end of the file), an
// interrupted read taken up again.
std::variant<std::size_t, FileFailure> ReadSome(int fd, void* into, std::size_t most,
                                                const std::string& path);
void Close(int fd) noexcept;

}  // namespace tessaly::platform::descriptor
