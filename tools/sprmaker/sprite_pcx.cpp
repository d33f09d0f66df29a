/*
 * Checks a sprite's PCX file in two steps, header and then palette, and hands back its bytes
 * unchanged or a message; LayOut cuts kPaletteSize bytes off the result without testing its
 * length, relying on the check here.
 */
#include "sprmaker/sprite_pcx.h"

#include "archive/pcx_decoder.h"
#include "archive/sff_archive.h"

namespace tessaly::sprmaker {

std::variant<std::vector<std::uint8_t>, PcxProblem> ReadSpritePcx(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  tessaly::PcxHeader header;
  tessaly::PcxHeaderCopy copy{};
  if (std::optional<tessaly::PcxRefusal> refusal = tessaly::OpenPcx(path, bytes, header, copy)) {
    if (refusal->unreadable) {
      return PcxProblem{"cannot read " + refusal->unreadable->path + ": " +
                        refusal->unreadable->reason};
    }
    // A refusal without a reason of its own gets the general message below.
    if (!refusal->reason.empty()) return PcxProblem{path + ": " + refusal->reason};
    return PcxProblem{path +
                      " is not a PCX file of one plane of 8 bits per pixel, run-length coded"};
  }
  constexpr std::size_t kPaletteMarker = 12;
  // The length is tested first, since the unsigned index would wrap on a shorter file; in one of
  // 1000 bytes the marker must be at index 231.
  if (bytes.size() < tessaly::kPcxHeaderSize + 1 + kPaletteSize ||
      bytes[bytes.size() - kPaletteSize - 1] != kPaletteMarker) {
    return PcxProblem{path + " does not end with a 256-colour palette"};
  }
  return bytes;
}

}  // namespace tessaly::sprmaker
