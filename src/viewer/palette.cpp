/*
 * Packs palette byte triples into the table ActRGB reads.
 */
#include "viewer/palette.h"

namespace tessaly::viewer {

void PalletSet(const Palette& PcxPalette, ColorTable& colorTable) {
  for (std::size_t n = 0; n < colorTable.size(); ++n) {
    // Shifts bind before the ORs, so bytes 255, 128, 0 give 0x0080FF.
    colorTable[n] = ScreenColor{PcxPalette[3 * n]} | ScreenColor{PcxPalette[3 * n + 1]} << 8 |
                    ScreenColor{PcxPalette[3 * n + 2]} << 16;
  }
}

}  // namespace tessaly::viewer
