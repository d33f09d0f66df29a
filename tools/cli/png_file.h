// PNG files of sprites: 8 bits a pixel, indexed, with the sprite's 256-colour palette.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/sff_archive.h"
#include "platform/file_io.h"

namespace tessaly::cli {

// Writes a width x height image of palette indices (row by row from the top, stride indices a
// row, stride >= width) to path, replacing a file of that name. Returns nothing on success.
std::optional<platform::FileFailure> WritePng(const std::string& path, std::int32_t width,
                                              std::int32_t height, std::size_t stride,
                                              std::span<const std::uint8_t> indices,
                                              const Palette& palette);

}  // namespace tessaly::cli
