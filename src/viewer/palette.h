// Screen colours of the sprite shown: the 256-entry colour table built from a 768-byte palette,
// and the colour of one palette index with the hidden-background rule.
//
// A screen colour is red + 256 * green + 65536 * blue (0x00BBGGRR), built from the 8-bit palette
// bytes as they stand: palette bytes are full intensities, never scaled.
#pragma once

#include <array>
#include <cstdint>

#include "archive/sff_archive.h"

namespace tessaly::viewer {

using ScreenColor = std::uint32_t;
using ColorTable = std::array<ScreenColor, 256>;  // all black until the first PalletSet

inline constexpr ScreenColor kBlack = 0x000000;
inline constexpr ScreenColor kWhite = 0xFFFFFF;

// Rebuilds the colour table from PcxPalette (entry n is bytes 3n, 3n + 1, 3n + 2: red, green,
// blue).
void PalletSet(const Palette& PcxPalette, ColorTable& colorTable);

// The colour of palette index PalletID. With Hide BackColor ticked index 0, and only index 0, is
// drawn in the background colour.
inline ScreenColor ActRGB(const ColorTable& colorTable, std::uint8_t PalletID, bool hideBackColor,
                          ScreenColor BackgroundColor) {
  return PalletID == 0 && hideBackColor ? BackgroundColor : colorTable[PalletID];
}

// The background colour that the White BackColor check box chooses.
inline ScreenColor BackgroundColorFor(bool whiteBackColor) {
  return whiteBackColor ? kWhite : kBlack;
}

}  // namespace tessaly::viewer
