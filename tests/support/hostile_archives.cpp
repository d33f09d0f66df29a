/*
 * Fills in descriptions of archives whose pixel counts are far out of proportion to their data.
 * One gets there by a huge claimed size, the others by many links to the single image at index 0.
 */
#include "support/hostile_archives.h"

#include <cstdint>
#include <vector>

namespace tessaly::testing {
namespace {

constexpr int kGiantSide = 65'535;

}  // namespace

Sff2Description GiantLz5Archive() {
  // Counted in 64 bits, as 65535 * 65535 = 4,294,836,225 overflows an int. The 1,031 below rounds
  // the division up, which gives 4,160,647 bytes.
  const std::uint64_t cells = std::uint64_t{kGiantSide} * kGiantSide;
  // The fewest data bytes that the rule takes this many pixels from.
  const std::uint64_t bytes = (cells - 1'048'576 + 1'031) / 1'032;
  Sff2SpriteNode node;
  node.width = node.height = kGiantSide;
  node.format = format::kLz5;
  node.depth = 5;
  node.data.reserve(bytes + 4);
  // The pixel count leads the data, low byte first: 01 00 FE FF.
  for (int shift = 0; shift < 32; shift += 8) {
    node.data.push_back(static_cast<std::uint8_t>(cells >> shift));
  }
  // A control byte of eight runs, each a long run of 263 pixels of colour 1.
  while (node.data.size() < bytes + 4) {
    // Each pass adds 17 bytes, so the data may end up to 16 bytes past the target.
    node.data.push_back(0x00);
    for (int run = 0; run < 8; ++run) {
      node.data.push_back(0x01);
      node.data.push_back(0xFF);
    }
  }
  Sff2Description sff;
  sff.palettes = {Sff2Colors(1, 1, Sff2Ramp(32))};
  sff.sprites = {node};
  return sff;
}

SffDescription LinksToOneSmallImage(int links) {
  PcxImage image;
  image.width = image.height = 4;
  image.pixels = MixedPixels(4, 4);
  image.palette = RampPalette();
  SffDescription sff;
  sff.sprites.push_back(ImageSprite(0, 0, image, 0));
  // Counting from 1 keeps 0, 0 for the image itself; link 10,000 becomes 1, 0.
  for (int k = 1; k <= links; ++k) sff.sprites.push_back(LinkedSprite(k / 10'000, k % 10'000, 0));
  return sff;
}

Sff2Description LargeImageWithLinks(int links) {
  constexpr int kSide = 2'000;
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The remainder keeps each index within the 32 colours of the palette: x = 500, y = 16 gives
      // 2 + 2 = 4.
      pixels[std::size_t{kSide} * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>((x / 250 + y / 8) % 32);
    }
  }
  Sff2Description sff;
  sff.palettes = {Sff2Colors(1, 1, Sff2Ramp(32))};
  sff.sprites.push_back(Sff2Image(0, 0, format::kLz5, kSide, kSide, pixels, 0));
  for (int k = 1; k <= links; ++k) sff.sprites.push_back(Sff2Link(k / 10'000, k % 10'000, 0, 0));
  return sff;
}

}  // namespace tessaly::testing
