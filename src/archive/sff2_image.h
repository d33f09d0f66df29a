// The pixels of a version-2 sprite as the rest of the program takes them: decoded from its data
// by its node's format, and, for palette indices, as a 256-colour PCX file image carrying the
// sprite's own palette, which the viewer, the export and the build read as they read a version-1
// sprite. Nothing is kept: each call decodes the data again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/sff_archive.h"
#include "archive/sprite_decoder.h"

namespace tessaly::mdlMain {

// Why record index of a version-2 archive cannot be a PCX file, whatever its data holds: an RGB
// or RGBA picture has colours of its own, and RLE5 is not decoded. Nothing for the other formats.
std::optional<std::string> Sff2PcxRefusal(const SffArchive& archive, std::size_t index);

// The decoded pixels of record index (a linked sprite's are its target's), or why there are none.
std::optional<std::string> DecodeSff2Sprite(const SffArchive& archive, std::size_t index,
                                            DecodedSprite& out);

// The PCX file image of record index, its decoded indices with the colours of its own palette (a
// palette of fewer than 256 colours padded with black), or why there is none.
std::optional<std::string> Sff2PcxImage(const SffArchive& archive, std::size_t index,
                                        std::vector<std::uint8_t>& image);

}  // namespace tessaly::mdlMain
