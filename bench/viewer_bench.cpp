// Viewer costs against a floor measured in the same run: decoding against a plain copy of the
// decoded size, and a redraw of a large magnified sprite against one of a tiny sprite (the
// redraw should cost the visible area, not the sprite's size).
#include <benchmark/benchmark.h>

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

}  // namespace
