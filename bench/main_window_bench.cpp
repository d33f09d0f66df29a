// The main window offscreen. Opening a file of 20,000 sprites: the load, the list's model reset,
// the first selection shown in the viewer and the repaint of both windows, compared with
// BM_LoadSff/20000 of the same run. Selecting a row of a 640 x 480 sprite, compared with
// BM_PcxRle640x480, the decode of the same sprite; of a version-2 LZ5 one, compared with
// BM_Lz5Decode.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QSignalBlocker>

#include "bench_files.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/sprite_list_view.h"
#include "scratch_folder.h"
#include "support/pcx_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/sprite_writer.h"
#include "support/window_controls.h"

namespace {

using namespace tessaly;

// Answers every question Yes and every file dialog with one path.
class FixedPrompts final : public Prompts {
 public:
  explicit FixedPrompts(QString path) : path_(std::move(path)) {}
  MessageAnswer ShowMessage(QWidget*, const MessageRequest& request) override {
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
  std::optional<QString> OpenFile(QWidget*, const FileDialogSettings&) override { return path_; }
  std::optional<QString> SaveFile(QWidget*, const FileDialogSettings&) override { return path_; }

 private:
  QString path_;
};

// Two rows of the same 640 x 480 sprite with axes of their own in the archive at path, handed to
// the shown viewer in turn by SelectList: the row shown before kept for the onion skin, the image
// decoded, the viewer's fields filled (each axis field places and asks for a redraw), the
// placement and the drawing. The list's own selection change and the paints that follow are left
// out (BM_PaintViewer measures a paint); the list is quiet while it changes, as it would
// otherwise hand the row to the viewer itself and leave SelectList a row already shown.
void SelectRowsOf(benchmark::State& state, const std::string& path) {
  Program program;
  FixedPrompts prompts(QString::fromStdString(path));
  frmMain window(program, prompts);
  window.show();
  testing::Control<QCheckBox>(window, "chkScreen").setChecked(true);
  window.OpenSff();
  QApplication::processEvents();
  SpriteListView& list = testing::Control<SpriteListView>(window, "lstFiles");
  int row = 0;
  for (auto _ : state) {
    state.PauseTiming();
    row = 1 - row;
    {
      const QSignalBlocker quiet(list);
      list.SelectRow(row);
    }
    QApplication::processEvents();
    state.ResumeTiming();
    window.SelectList();
  }
  if (window.ShownItem() != row + 1) state.SkipWithError("the row was not selected");
}

// A version-1 sprite: its PCX data taken and decoded.
void BM_SelectRow640x480(benchmark::State& state) {
  const testing::PcxImage image = testing::MixedImage(640, 480, 1);
  testing::SffDescription sff;
  sff.sprites = {testing::ImageSprite(0, 0, image, 0), testing::ImageSprite(0, 1, image, 0)};
  sff.sprites[0].axis_x = 10;
  sff.sprites[0].axis_y = 20;
  sff.sprites[1].axis_x = 300;
  sff.sprites[1].axis_y = 400;
  const std::string path = bench::ScratchFolder::Path() + "select.sff";
  testing::WriteSff(path, sff);
  SelectRowsOf(state, path);
}
BENCHMARK(BM_SelectRow640x480)->Unit(benchmark::kMicrosecond);

// A version-2 LZ5 sprite, the one BM_Lz5Decode decodes: drawn from its decoded picture.
void BM_SelectRow640x480Lz5(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = testing::FigurePixels(640, 480);
  testing::Sff2Description sff;
  sff.palettes = {testing::Sff2Colors(1, 1, testing::Sff2Ramp(32))};
  sff.sprites = {testing::Sff2Image(0, 0, testing::format::kLz5, 640, 480, pixels, 0),
                 testing::Sff2Image(0, 1, testing::format::kLz5, 640, 480, pixels, 0)};
  sff.sprites[0].axis_x = 10;
  sff.sprites[0].axis_y = 20;
  sff.sprites[1].axis_x = 300;
  sff.sprites[1].axis_y = 400;
  const std::string path = bench::ScratchFolder::Path() + "select-lz5.sff";
  testing::WriteSff2(path, sff);
  SelectRowsOf(state, path);
}
BENCHMARK(BM_SelectRow640x480Lz5)->Unit(benchmark::kMicrosecond);

void BM_OpenInWindow(benchmark::State& state) {
  const std::string& path = bench::SffPath(static_cast<int>(state.range(0)));
  Program program;
  FixedPrompts prompts(QString::fromStdString(path));
  frmMain window(program, prompts);
  window.show();
  testing::Control<QCheckBox>(window, "chkScreen").setChecked(true);
  for (auto _ : state) {
    window.OpenSff();
    QApplication::processEvents();
  }
  if (program.rows.RowCount() != state.range(0)) state.SkipWithError("the file was not listed");
}
BENCHMARK(BM_OpenInWindow)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
