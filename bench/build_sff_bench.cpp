// Build SFF without its windows, as the command line runs it: export every sprite, write the
// parameter file and the batch, run the batch through the stand-in interpreter and archive
// maker without a terminal, and load what it made, from an emptied work folder. Read against
// BM_SaveAllPcx (pcx_export_bench), the export alone into an emptied folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "archive/sff_loader.h"
#include "bench_files.h"
#include "build/build_sff.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly {
namespace {

struct OpenedFile {
  SffArchive archive;
  SpriteList rows;
};

// The benchmark file of that many sprites, loaded once.
const OpenedFile& Opened(int sprites) {
  static std::map<int, OpenedFile> opened;
  auto [it, fresh] = opened.try_emplace(sprites);
  if (fresh) {
    mdlMain::LoadSff(bench::SffPath(sprites), "hero.sff", it->second.archive, it->second.rows,
                     [] { return true; });
  }
  return it->second;
}

void BM_BuildSff(benchmark::State& state) {
  const OpenedFile& file = Opened(static_cast<int>(state.range(0)));
  if (file.rows.RowCount() == 0) {
    state.SkipWithError("the benchmark file did not load");
    return;
  }
  testing::TempFolder work;
  // Show mode 0: no terminal, and the batch's echo lines go nowhere.
  const mdlMain::BuildRequest request{work.Path(), "hero.sff", testing::BuiltProgramFolder(),
                                      platform::CodePage::Utf8(), 0};
  for (auto _ : state) {
    // Each build starts from an emptied work folder, as a first build does.
    state.PauseTiming();
    for (const auto& entry : std::filesystem::directory_iterator(work.Path())) {
      std::filesystem::remove(entry.path());
    }
    ::sync();
    state.ResumeTiming();
    mdlMain::ExportControl control;
    mdlMain::BuildReport report = mdlMain::BuildSff(
        file.archive, file.rows, request, control, [] {}, [] {});
    if (report.stop != mdlMain::BuildStop::Ended || !report.outcome.made) {
      state.SkipWithError("build failed");
      break;
    }
  }
}

BENCHMARK(BM_BuildSff)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly
