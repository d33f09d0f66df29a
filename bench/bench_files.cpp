#include "bench_files.h"

#include <map>
#include <numeric>

#include "scratch_folder.h"
#include "support/sff_writer.h"

namespace tessaly::bench {

const std::string& SffPath(int sprites) {
  static std::map<int, std::string> paths;
  auto [it, made] = paths.try_emplace(
      sprites, ScratchFolder::Path() + "bench" + std::to_string(sprites) + ".sff");
  if (!made) return it->second;

  testing::PcxImage image;
  // Neighbouring pixels differ and stay below 0xC0, so the image does not shrink when coded:
  // about 3 KB a sprite.
  image.width = 52;
  image.height = 52;
  image.pixels.resize(52 * 52);
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    image.pixels[k] = static_cast<std::uint8_t>((k * 37 + k / 7) % 0xC0);
  }
  image.palette = testing::RampPalette();
  testing::SffDescription sff;
  sff.sprites.reserve(static_cast<std::size_t>(sprites));
  // Sprite i is number k = i * step mod sprites, group k / 100 and item k % 100: the file's order
  // is not the list's, and no two sprites share a group and an item, so neither a file name.
  int step = 7919;
  while (std::gcd(step, sprites) != 1) step += 2;
  for (int i = 0; i < sprites; ++i) {
    // Subfile 0 owns the shared palette; every fifth sprite has its own; some are linked.
    const std::uint8_t pal_type = (i != 0 && i % 5 != 0) ? 1 : 0;
    const auto k = static_cast<int>(static_cast<std::int64_t>(i) * step % sprites);
    if (i % 50 == 49) {
      sff.sprites.push_back(testing::LinkedSprite(k / 100, k % 100, i - 1, pal_type));
    } else {
      sff.sprites.push_back(testing::ImageSprite(k / 100, k % 100, image, pal_type));
    }
  }
  sff.sprites[0].group = 9000;
  testing::WriteSff(it->second, sff);
  return it->second;
}

}  // namespace tessaly::bench
