// Viewer costs against a floor measured in the same run: decoding against a plain copy of the
// decoded size, a redraw of a large sprite against one colour lookup per pixel of it that the
// drawing area shows (the redraw should cost the visible area, not the sprite's size), and
// selecting a tiny sprite whose header declares the largest grid against selecting an 8 x 8 one
// (a header alone must not cost a grid of its size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/pcx_decoder.h"
#include "support/pcx_writer.h"
#include "viewer/viewer_state.h"

namespace {

using tessaly::PixelGrid;

constexpr int kSide = 2048;

std::vector<std::uint8_t> LargeImage() {
  tessaly::testing::PcxImage image;
  image.width = kSide;
  image.height = kSide;
  image.pixels = tessaly::testing::MixedPixels(kSide, kSide);
  return tessaly::testing::EncodePcx(image);
}

// Decodes the image in buffer, once per iteration.
void Decode(benchmark::State& state, std::vector<std::uint8_t> buffer) {
  tessaly::PcxHeader header;
  tessaly::PcxHeaderCopy copy{};
  if (tessaly::SetPcx(buffer, header, copy)) state.SkipWithError("refused");
  PixelGrid grid;
  for (auto _ : state) {
    tessaly::PcxRle(buffer, header, grid);
    benchmark::DoNotOptimize(grid.Cells().data());
  }
}

void BM_PcxRle(benchmark::State& state) {
  Decode(state, LargeImage());
  state.SetBytesProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PcxRle);

// The sprite of BM_SelectRow640x480.
void BM_PcxRle640x480(benchmark::State& state) {
  Decode(state, tessaly::testing::EncodePcx(tessaly::testing::MixedImage(640, 480, 1)));
}
BENCHMARK(BM_PcxRle640x480)->Unit(benchmark::kMicrosecond);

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

// A viewer showing a kSide x kSide sprite with its axis at (100, 100).
struct LargeSprite {
  tessaly::viewer::ViewerInputs inputs;
  tessaly::viewer::ViewerState viewer{[this] { return inputs; }};

  LargeSprite(int side, const char* zoom) {
    inputs.zoomText = zoom;
    inputs.axisXText = "100";
    inputs.axisYText = "100";
    viewer.Load();
    viewer.Grid = PixelGrid(side, side);
    viewer.Grid.Cells() = tessaly::testing::MixedPixels(side, side);
    viewer.intScr();
  }
};

void Redraw(benchmark::State& state, int side, const char* zoom) {
  LargeSprite sprite(side, zoom);
  for (auto _ : state) {
    sprite.viewer.ViewPCX();
    benchmark::DoNotOptimize(sprite.viewer.Surface.Pixels().data());
  }
}

void BM_ViewPCX_Large100(benchmark::State& state) {
  Redraw(state, kSide, "100");
}
BENCHMARK(BM_ViewPCX_Large100);

void BM_ViewPCX_Large400(benchmark::State& state) {
  Redraw(state, kSide, "400");
}
BENCHMARK(BM_ViewPCX_Large400);

void BM_ViewPCX_Small100(benchmark::State& state) {
  Redraw(state, 8, "100");
}
BENCHMARK(BM_ViewPCX_Small100);

// An axis as the viewer's X and Y fields hold it.
struct AxisTexts {
  const char* x;
  const char* y;
};

// What selecting a sprite does in the viewer: the sprite's bytes and palette taken, the header
// checked, the image decoded when it is taken, the view placed and drawn. Each selection takes
// the next of the axes, as rows of one sprite with axes of their own would.
void Select(benchmark::State& state, const std::vector<std::uint8_t>& sprite,
            std::vector<AxisTexts> axes = {{"0", "0"}}) {
  tessaly::viewer::ViewerInputs inputs;
  tessaly::viewer::ViewerState viewer([&] { return inputs; });
  viewer.Load();
  std::size_t next = 0;
  for (auto _ : state) {
    inputs.axisXText = axes[next].x;
    inputs.axisYText = axes[next].y;
    next = (next + 1) % axes.size();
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

// The viewer core's part of BM_SelectRow640x480, the same sprite and axes without the windows:
// what is left of that selection once the fields, the list and the widgets cost nothing.
void BM_Select640x480(benchmark::State& state) {
  Select(state, tessaly::testing::EncodePcx(tessaly::testing::MixedImage(640, 480, 1)),
         {{"300", "400"}, {"10", "20"}});
}
BENCHMARK(BM_Select640x480)->Unit(benchmark::kMicrosecond);

// The floor of a redraw of the large sprite at the zoom percentage given: one colour table
// lookup for each pixel of the drawing area (218 x 186) that shows the sprite, from grid
// indices worked out before the timing.
void BM_LookupFloor(benchmark::State& state) {
  const auto percent = static_cast<int>(state.range(0));
  LargeSprite sprite(kSide, std::to_string(percent).c_str());
  const int z = percent / 100;
  const tessaly::viewer::ViewFields& fields = sprite.viewer.Fields;
  const int x0 = std::max(0, fields.ImageOriginX);
  const int y0 = std::max(0, fields.ImageOriginY);
  const int x1 = std::min(tessaly::viewer::kDrawingAreaLastX + 1, fields.ImageOriginX + kSide * z);
  const int y1 = std::min(tessaly::viewer::kDrawingAreaLastY + 1, fields.ImageOriginY + kSide * z);
  std::vector<const std::uint8_t*> rows;
  for (int y = y0; y < y1; ++y) {
    rows.push_back(sprite.viewer.Grid.Cells().data() +
                   static_cast<std::size_t>((y - fields.ImageOriginY) / z) * kSide);
  }
  std::vector<int> columns;
  for (int x = x0; x < x1; ++x) columns.push_back((x - fields.ImageOriginX) / z);
  const tessaly::viewer::ColorTable& table = sprite.viewer.Colors;
  std::vector<std::uint32_t> surface(tessaly::viewer::PixelSurface::kWidth *
                                     tessaly::viewer::PixelSurface::kHeight);
  for (auto _ : state) {
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* out = surface.data() + y * tessaly::viewer::PixelSurface::kWidth + x0;
      const std::uint8_t* source = rows[static_cast<std::size_t>(y - y0)];
      if (z == 1) {
        source += x0 - fields.ImageOriginX;
        for (int x = 0; x < x1 - x0; ++x) out[x] = table[source[x]];
      } else {
        for (int x = 0; x < x1 - x0; ++x)
          out[x] = table[source[columns[static_cast<std::size_t>(x)]]];
      }
    }
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>((x1 - x0) * (y1 - y0));
}
BENCHMARK(BM_LookupFloor)->Arg(100)->Arg(400);

// The floor of a paint: a copy of the surface's bytes.
void BM_SurfaceCopy(benchmark::State& state) {
  const tessaly::viewer::PixelSurface surface;
  std::vector<std::uint32_t> to(surface.Pixels().size());
  for (auto _ : state) {
    std::memcpy(to.data(), surface.Pixels().data(), to.size() * sizeof to[0]);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size() * sizeof to[0]));
}
BENCHMARK(BM_SurfaceCopy);

}  // namespace
