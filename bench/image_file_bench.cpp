// Images in: turning an RGBA picture into palette indices against reading the PNG file it comes
// from. Both take the same file, a 640 x 480 figure (outlines, shading, transparent surroundings)
// in 200 opaque colours, written as an RGBA PNG file. Target: BM_IndexRgba640x480 at most 4 x
// BM_PngDecode640x480.
#include <benchmark/benchmark.h>

#include <vector>

#include "archive/image_file.h"
#include "archive/palette_mapping.h"
#include "support/png_writer.h"
#include "support/sprite_writer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kColors = 200;

// The figure's shading bands spread over kColors colours, each block of 16 x 16 pixels a little
// off the next, so that neighbouring pixels mostly share a colour as drawn sprites do.
std::vector<std::uint8_t> FigureFile() {
  const std::vector<std::uint8_t> figure = tessaly::testing::FigurePixels(kWidth, kHeight);
  std::vector<std::uint16_t> samples;
  samples.reserve(figure.size() * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int f = figure[static_cast<std::size_t>(y * kWidth + x)];
      const int c = (f * 37 + x / 16 + y / 16 * 5) % kColors;
      samples.insert(samples.end(),
                     {static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(255 - c), 90,
                      static_cast<std::uint16_t>(f == 0 ? 0 : 255)});
    }
  }
  return tessaly::testing::PngFileOf({tessaly::testing::PngColor::Rgba}, kWidth, kHeight, samples);
}

void BM_PngDecode640x480(benchmark::State& state) {
  const std::vector<std::uint8_t> file = FigureFile();
  tessaly::SpritePicture picture;
  for (auto _ : state) {
    if (tessaly::DecodeImageFile(file, picture)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(picture.cells.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PngDecode640x480)->Unit(benchmark::kMicrosecond);

void BM_IndexRgba640x480(benchmark::State& state) {
  tessaly::SpritePicture picture;
  if (tessaly::DecodeImageFile(FigureFile(), picture)) state.SkipWithError("refused");
  tessaly::SpritePicture indexed;
  for (auto _ : state) {
    if (tessaly::IndexColors(picture, indexed)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(indexed.cells.data());
  }
  state.counters["opaque_colors"] = indexed.colorCount - 1;
}
BENCHMARK(BM_IndexRgba640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
