// The benchmarks' main. It owns the QApplication of the window benchmarks, so that it ends
// before the program's static objects do, and the scratch folder of the run's temporary files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <cstdio>
#include <exception>

#include "scratch_folder.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tessaly::bench::ScratchFolder scratch;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The windows remember places in the user's settings: those of the run go to its scratch folder.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(tessaly::bench::ScratchFolder::Path()));
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark run ended by an exception: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
