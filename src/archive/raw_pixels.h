// Raw sprite data (format 0): width x height palette indices as they are stored, row by row from
// the top, with no length field in front.
#pragma once

#include "archive/sprite_decoder.h"

namespace tessaly {

// The first width x height bytes of data as indices; data shorter than that leaves the rest 0,
// bytes after that are not read.
std::optional<std::string> DecodeRawPixels(std::span<const std::uint8_t> data, std::int32_t width,
                                           std::int32_t height, DecodedSprite& out);

}  // namespace tessaly
