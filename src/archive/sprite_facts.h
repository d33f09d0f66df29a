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
  std::int32_t index = 0;    // the subfile's place in the chain, from 0
  std::uint8_t version = 1;  // of the archive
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
  // Version 1: drawn with the shared palette (the owner included), not its own.
  bool sharedPalette = false;
  // Version 2: the palette its node names; none for a sprite of colours, which takes no palette.
  std::optional<std::int32_t> paletteIndex;
  // How the image is stored: "pcx" in version 1; in version 2 the node's FormatName (a linked
  // sprite's is its target's).
  std::string format;
  std::int64_t dataOffset = 0;  // the first byte after the subfile's header; version 2: of its data
  std::int64_t dataLength = 0;  // the data length its header (or node) gives
};

std::vector<SpriteFacts> SpriteFactsOf(const SffArchive& archive);

}  // namespace tessaly
