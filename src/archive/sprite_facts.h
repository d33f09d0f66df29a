// The facts of each subfile as a script reads them: numbers, not the list's texts, in the file's
// own order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/sff_archive.h"

namespace tessaly {

struct SpriteFacts {
  std::int32_t index = 0;  // the subfile's place in the chain, from 0
  // false for a subfile the chain never reached: nothing below is known of it.
  bool reached = false;
  std::int32_t group = 0;
  std::int32_t item = 0;
  std::int32_t axisX = 0;
  std::int32_t axisY = 0;
  // The size of the image the sprite shows, from its header; none when its data is too short to
  // hold one.
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  std::optional<std::int32_t> linkedTo;  // the subfile whose image it shares
  // Drawn with the shared palette (the owner included); in a version-2 archive, with the default
  // palette.
  bool sharedPalette = false;
  std::optional<std::int32_t> paletteIndex;  // version 2: the palette its node names
  // How the image is stored: "pcx" in version 1; in version 2 its FormatName (sprite_decoder.h), a
  // linked sprite's being its target's.
  std::string format;
  std::int64_t dataOffset = 0;  // the first byte after the subfile's header; version 2: of its data
  std::int64_t dataLength = 0;  // the data length its header (or node) gives
};

std::vector<SpriteFacts> SpriteFactsOf(const SffArchive& archive);

}  // namespace tessaly
