// The version-1.01 archive: a 512-byte header, then a chain of subfiles, each a 32-byte header
// (the offset of the next subfile, the data's length, axis, group, item, the linked index and the
// palette flag) followed by its PCX data.
//
// The reader walks the chain from the first subfile, checks every offset and length against the
// file before use, resolves links to the subfile whose data they take and takes the shared
// palette from the end of its owner's data. No pixel is decoded here.
#pragma once

#include <optional>
#include <string>

#include "archive/sff_archive.h"

namespace tessaly::mdlMain {

// Parses the version-1.01 file in fresh.SffBuffer (at least 512 bytes long) into fresh, with base
// as SffBaseName. Returns what is wrong with it, fresh then being of no use.
std::optional<std::string> ParseSff1(const std::string& base, SffArchive& fresh);

}  // namespace tessaly::mdlMain
