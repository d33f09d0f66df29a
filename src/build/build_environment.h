// The environment of the build run: Build SFF hands the first 16 bytes of the archive being
// rebuilt (its identification and version) to the archive maker, so that the new file carries
// them too. They travel as one variable of the started interpreter's environment, which passes
// it on to the maker, for that run only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sff_archive.h"

namespace tessaly::mdlMain {

inline constexpr char kSffHeaderVariable[] = "TESSALY_SFF_HEADER";
// Bytes 0 to 11 identify the file, 12 to 15 are its version, byte 15 the major number.
inline constexpr std::size_t kSffHeaderStartSize = 16;
using SffHeaderStart = std::array<std::uint8_t, kSffHeaderStartSize>;

// The NAME=VALUE entries for the run that rebuilds archive: kSffHeaderVariable with the first 16
// bytes of SffBuffer as 32 upper-case hex digits, in file order; for a version-2 archive, bytes 12
// to 15 are those of version 1.01, the version that is built. None when no file is open.
std::vector<std::string> BuildEnvironment(const SffArchive& archive);

// The bytes of a kSffHeaderVariable value, when it is 32 hex digits (either case) and byte 15 is
// 1, as in every version-1 file; nothing otherwise.
std::optional<SffHeaderStart> ReadSffHeaderStart(std::string_view value);

}  // namespace tessaly::mdlMain
