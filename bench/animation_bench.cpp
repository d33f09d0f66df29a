// Animations against floors of the same run: reading a 5 MB animation file against only reading
// its bytes (BM_ReadFloorAir), and drawing one frame of a 640 x 480 sprite at 200 % against a
// paint of the viewer showing the same sprite (BM_PaintViewer).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <variant>

#include "archive/animation_file.h"
#include "bench_files.h"
#include "support/pcx_writer.h"
#include "viewer/frame_drawing.h"
#include "viewer/renderer.h"
#include "viewer/view_fields.h"

namespace {

using namespace tessaly;

void BM_ReadAir(benchmark::State& state) {
  const std::string& path = bench::AirPath();
  for (auto _ : state) {
    auto read = mdlMain::ReadAnimationFile(path);
    if (!std::holds_alternative<mdlMain::AnimationFile>(read)) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(std::get<mdlMain::AnimationFile>(read).actions.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadAir)->Unit(benchmark::kMillisecond);

void BM_ReadFloorAir(benchmark::State& state) {
  bench::ReadFloor(state, bench::AirPath());
}
BENCHMARK(BM_ReadFloorAir)->Unit(benchmark::kMillisecond);

// The picture the Animation window draws for one frame: the background, the sprite of
// BM_PaintViewer (the same pixels and palette) at 200 % with its axis on the fixed point, its hurt
// box and the axis marker.
void BM_DrawFrame640x480(benchmark::State& state) {
  const std::vector<std::uint8_t> cells = testing::MixedPixels(640, 480);
  viewer::ColorTable colors{};
  viewer::PalletSet(testing::RampPalette(), colors);
  viewer::FrameSprite sprite;
  sprite.width = 640;
  sprite.height = 480;
  sprite.cells = cells;
  sprite.colors = &colors;
  sprite.axisX = 320;
  sprite.axisY = 470;
  const mdlMain::AirFrame frame;
  const std::vector<mdlMain::AirBox> boxes = {{-40, -200, 40, 0}};
  const viewer::FramePlace place{viewer::kDefaultAxisPointX, viewer::kDefaultAxisPointY, 2};
  viewer::PixelSurface surface;
  for (auto _ : state) {
    viewer::ClearAndDrawFrame(surface, viewer::kBlack, sprite, frame, place);
    viewer::DrawBoxes(surface, boxes, viewer::kHurtBoxColor, frame, place);
    viewer::drawAxis(surface, place.pointX, place.pointY, viewer::kWhite, viewer::kBlack,
                     viewer::kBlack);
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
}
BENCHMARK(BM_DrawFrame640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
