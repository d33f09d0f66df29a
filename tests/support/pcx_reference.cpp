/*
 * Walks the coded bytes with s and the output cells with t, stopping when either runs out.
 */
#include "support/pcx_reference.h"

namespace tessaly::testing {

std::vector<std::uint8_t> DecodeOneCodeAtATime(const std::vector<std::uint8_t>& pcx,
                                               std::size_t cells) {
  std::vector<std::uint8_t> out(cells, 0);
  std::size_t t = 0;
  for (std::size_t s = 128; t < cells && s < pcx.size();) {
    const std::uint8_t b = pcx[s];
    if (b >= 0xC1) {
      if (s + 1 >= pcx.size()) break;
      // C3 05 writes three cells of 5; testing t again here cuts a run at the last cell.
      for (int k = 0; k < (b & 0x3F) && t < cells; ++k) out[t++] = pcx[s + 1];
      s += 2;
    } else {
      out[t++] = b;
      s += 1;
    }
  }
  return out;
}

}  // namespace tessaly::testing
