// Opening a file of 20,000 sprites in the main window (offscreen): the load, the list's model
// reset, the first selection shown in the viewer and the repaint of both windows. Compared with
// BM_LoadSff/20000 of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <memory>

#include "bench_files.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"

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

QApplication& Application() {
  static int argc = 1;
  static char name[] = "tessaly_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

void BM_OpenInWindow(benchmark::State& state) {
  Application();
  const std::string& path = bench::SffPath(static_cast<int>(state.range(0)));
  Program program;
  FixedPrompts prompts(QString::fromStdString(path));
  frmMain window(program, prompts);
  window.show();
  window.chkScreen->setChecked(true);
  for (auto _ : state) {
    window.OpenSff();
    QApplication::processEvents();
  }
  if (program.rows.RowCount() != state.range(0)) state.SkipWithError("the file was not listed");
}
BENCHMARK(BM_OpenInWindow)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
