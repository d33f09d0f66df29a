// Viewer costs against a floor measured in the same run: decoding against a plain copy of the
// decoded size, a redraw of a large magnified sprite against one of a tiny sprite (the redraw
// should cost the visible area, not the sprite's size), and selecting a tiny sprite whose header
// declares the largest grid against selecting an 8 x 8 one (a header alone must not cost a
// grid of its size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/pcx_writer.h"
#include "viewer/pcx_decoder.h"
#include "viewer/viewer_state.h"

namespace {

using tessaly::viewer::PixelGrid;

constexpr int kSide = 2048;

std::vector<std::uint8_t> LargeImage() {
  tessaly::testing::PcxImage image;
  image.width = kSide;
  image.height = kSide;
  image.pixels = tessaly::testing::MixedPixels(kSide, kSide);
  return tessaly::testing::EncodePcx(image);
}

void BM_PcxRle(benchmark::State& state) {
  std::vector<std::uint8_t> buffer = LargeImage();
  tessaly::viewer::PcxHeader header;
  tessaly::viewer::PcxHeaderCopy copy{};
  if (tessaly::viewer::SetPcx(buffer, header, copy)) state.SkipWithError("refused");
  PixelGrid grid;
  for (auto _ : state) {
    tessaly::viewer::PcxRle(buffer, header, grid);
    benchmark::DoNotOptimize(grid.Cells().data());
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PcxRle);

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from = tessaly::testing::MixedPixels(kSide, kSide);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Memcpy);

void Redraw(benchmark::State& state, int side, const char* zoom) {
  tessaly::viewer::ViewerInputs inputs;
  inputs.zoomText = zoom;
  inputs.axisXText = "100";
  inputs.axisYText = "100";
  tessaly::viewer::ViewerState viewer([&] { return inputs; });
  viewer.Load();
  viewer.Grid = PixelGrid(side, side);
  viewer.Grid.Cells() = tessaly::testing::MixedPixels(side, side);
  viewer.intScr();
  for (auto _ : state) {
    viewer.ViewPCX();
    benchmark::DoNotOptimize(viewer.Surface.Pixels().data());
  }
}

void BM_ViewPCX_Large400(benchmark::State& state) {
  Redraw(state, kSide, "400");
}
BENCHMARK(BM_ViewPCX_Large400);

void BM_ViewPCX_Small100(benchmark::State& state) {
  Redraw(state, 8, "100");
}
BENCHMARK(BM_ViewPCX_Small100);

// What selecting a sprite does in the viewer: the sprite's bytes and palette taken, the header
// checked, the image decoded when it is taken, the view placed and drawn.
void Select(benchmark::State& state, const std::vector<std::uint8_t>& sprite) {
  tessaly::viewer::ViewerInputs inputs;
  tessaly::viewer::ViewerState viewer([&] { return inputs; });
  viewer.Load();
  for (auto _ : state) {
    viewer.PcxBuffer.assign(sprite.begin(), sprite.end());
    if (sprite.size() >= tessaly::kPaletteSize) {
      std::copy(sprite.end() - tessaly::kPaletteSize, sprite.end(), viewer.PcxPalette.begin());
    } else {
      viewer.PcxPalette.fill(0);
    }
    viewer.PalletSet();
    if (!viewer.SetPcx()) viewer.PcxRle();
    viewer.intScr();
    viewer.ViewPCX();
    benchmark::DoNotOptimize(viewer.Surface.Pixels().data());
  }
}

void BM_SelectWorstHeader(benchmark::State& state) {
  tessaly::testing::PcxImage image;  // 128 header bytes and 10 of data: 138 in all
  image.x_max = 32766;
  image.y_max = 32766;
  image.bytes_per_line = 32767;
  image.with_palette = false;
  Select(state, tessaly::testing::EncodePcxWithCodes(image, std::vector<std::uint8_t>(10, 0xFF)));
}
BENCHMARK(BM_SelectWorstHeader);

void BM_SelectSmall(benchmark::State& state) {
  Select(state, tessaly::testing::EncodePcx(tessaly::testing::MixedImage(8, 8, 1)));
}
BENCHMARK(BM_SelectSmall);

}  // namespace
