// The viewer window offscreen: one paint of the drawing region after a redraw, compared with
// BM_SurfaceCopy (a copy of the surface's bytes) of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "mainwin/prompts.h"
#include "support/pcx_writer.h"
#include "viewer/frm_pcx.h"
#include "viewer/viewer_state.h"

namespace {

using namespace tessaly;

void BM_PaintViewer(benchmark::State& state) {
  viewer::ViewerState viewer;
  QtPrompts prompts;  // never asked: the window has no rows to edit
  FileDialogSettings cdl1;
  frmPCX window(viewer, prompts, cdl1);
  // A sprite larger than the drawing region at 100 %, so that the image fills what is shown.
  viewer.Grid = tessaly::PixelGrid(640, 480);
  viewer.Grid.Cells() = testing::MixedPixels(640, 480);
  viewer.PcxPalette = testing::RampPalette();
  viewer.PalletSet();
  window.show();
  window.intScr();
  window.ViewPCX();
  QApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    window.ViewPCX();
    state.ResumeTiming();
    QApplication::processEvents();  // the paint that the redraw asked for
  }
}
BENCHMARK(BM_PaintViewer);

}  // namespace
