// Palette files (.act), in which characters keep their colour sets outside the archive: 256
// colours of red, green and blue, 768 bytes and nothing else, stored in reverse order, so that
// colour k of a sprite is the file's triple 255 - k.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "archive/sff_archive.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// The palette in sprite order from a palette file's bytes; nothing unless there are exactly 768.
std::optional<Palette> PaletteFromFileBytes(std::span<const std::uint8_t> bytes);

// Reads the palette file at path through the bounded reader: anything but a regular file of
// exactly 768 bytes is refused with the reason, before more than that is read.
std::variant<Palette, platform::FileFailure> ReadPaletteFile(const std::string& path);

}  // namespace tessaly::mdlMain
