/*
 * Makes the input files that benchmarks read, and times the bare read of one. The two archive
 * functions look the sprite count up in a static map and, only on a miss, describe the sprites in
 * memory, write them to the scratch folder and keep the path. Both take their sprite numbers from
 * one scattering step, while the animation text is built once in a static initializer.
 */
#include "bench_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <vector>

#include "platform/file_io.h"
#include "scratch_folder.h"
#include "support/animation_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/sprite_writer.h"

namespace tessaly::bench {
namespace {

// Sprite i is number k = i * step mod sprites, group k / 100 and item k % 100: the file's order
// is not the list's, and no two sprites share a group and an item, so neither a file name.
int ScatterStep(int sprites) {
  // A step coprime to the count makes i * step mod sprites visit each number once; a common factor
  // would repeat groups and items. For 20,000 sprites 7919 passes at once, so sprites 1, 2 and 3
  // get 7919, 15838 and 3757. The count must be positive.
  int step = 7919;
  while (std::gcd(step, sprites) != 1) step += 2;
  return step;
}

}  // namespace

const std::string& SffPath(int sprites) {
  static std::map<int, std::string> paths;
  // References to map elements survive later insertions, so a returned path stays valid when
  // another count is added.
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
  const int step = ScatterStep(sprites);
  for (int i = 0; i < sprites; ++i) {
    // Subfile 0 owns the shared palette; every fifth sprite has its own; some are linked.
    const std::uint8_t pal_type = (i != 0 && i % 5 != 0) ? 1 : 0;
    // The product is taken in 64 bits because an int would overflow from about 271,000 sprites.
    const auto k = static_cast<int>(static_cast<std::int64_t>(i) * step % sprites);
    // Sprite 49 links to 48, 99 to 98: the target is always an image, never another link.
    if (i % 50 == 49) {
      sff.sprites.push_back(testing::LinkedSprite(k / 100, k % 100, i - 1, pal_type));
    } else {
      sff.sprites.push_back(testing::ImageSprite(k / 100, k % 100, image, pal_type));
    }
  }
  // Sprite 0 had k = 0; group 9000 stays unique up to 900,000 sprites.
  sff.sprites[0].group = 9000;
  testing::WriteSff(it->second, sff);
  return it->second;
}

const std::string& Sff2Path(int sprites) {
  static std::map<int, std::string> paths;
  auto [it, made] = paths.try_emplace(
      sprites, ScratchFolder::Path() + "bench" + std::to_string(sprites) + "_v2.sff");
  if (!made) return it->second;

  std::vector<std::vector<std::uint8_t>> poses;
  for (int pose = 0; pose < 4; ++pose) poses.push_back(testing::FigurePixels(64 - pose, 64));
  testing::Sff2Description sff;
  sff.palettes = {testing::Sff2Colors(1, 1, testing::Sff2Ramp(32))};
  sff.sprites.reserve(static_cast<std::size_t>(sprites));
  const int step = ScatterStep(sprites);
  for (int i = 0; i < sprites; ++i) {
    const auto k = static_cast<int>(static_cast<std::int64_t>(i) * step % sprites);
    if (i % 50 == 49) {
      sff.sprites.push_back(testing::Sff2Link(k / 100, k % 100, i - 1, 0));
    } else {
      // Pose i % 4 is 64 - i % 4 pixels wide, so the width passed below must use the same
      // remainder.
      const std::vector<std::uint8_t>& pose = poses[static_cast<std::size_t>(i % 4)];
      sff.sprites.push_back(
          testing::Sff2Image(k / 100, k % 100, testing::format::kLz5, 64 - i % 4, 64, pose, 0));
    }
  }
  testing::WriteSff2(it->second, sff);
  return it->second;
}

const std::string& AirPath() {
  static const std::string path = [] {
    std::string text;
    for (unsigned seed = 1; text.size() < 5'000'000; ++seed) {
      text += testing::VariedAnimationText(1000, seed, false, static_cast<int>(seed) * 10'000);
    }
    const std::string at = ScratchFolder::Path() + "bench.air";
    if (auto failure = platform::WriteWholeFile(at, text)) std::abort();
    return at;
  }();
  return path;
}

void ReadFloor(benchmark::State& state, const std::string& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      // A read may return fewer bytes than asked, so it resumes at done; end of file or an error
      // leaves done short, as does a failed open.
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (done != bytes.size()) {
      state.SkipWithError("the file was not read whole");
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace tessaly::bench
