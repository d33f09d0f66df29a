// Build SFF without its windows, as the command runs it: export every sprite, write the parameter
// file and the batch, and run the batch through the stand-in interpreter and archive maker,
// without a terminal. Read against BM_SaveAllPcx (pcx_export_bench), the export alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "bench_files.h"
#include "build/build_batch.h"
#include "build/build_environment.h"
#include "build/parameter_file.h"
#include "build/run_and_wait.h"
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

// The batch's echo lines go to the standard output that the interpreter inherits; they are kept
// out of the benchmark's report while the value lives.
class QuietStandardOutput {
 public:
  QuietStandardOutput() {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  ~QuietStandardOutput() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  QuietStandardOutput(const QuietStandardOutput&) = delete;
  QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

 private:
  int saved_;
};

void BM_BuildSff(benchmark::State& state) {
  const OpenedFile& file = Opened(static_cast<int>(state.range(0)));
  if (file.rows.RowCount() == 0) {
    state.SkipWithError("the benchmark file did not load");
    return;
  }
  const platform::CodePage page = platform::CodePage::Utf8();
  testing::TempFolder work;
  testing::TempFolder no_programs;
  testing::ScopedPath no_terminal(no_programs.Path());
  const std::vector<std::string> environment = mdlMain::BuildEnvironment(file.archive);
  const QuietStandardOutput quiet;
  for (auto _ : state) {
    if (!mdlMain::SaveAllPcx(file.archive, file.rows, work.Path(), [] {}).empty()) {
      state.SkipWithError("export failed");
      break;
    }
    mdlMain::BuildFileNames names =
        mdlMain::BuildSffFileNames(work.Path(), file.archive.SffBaseName, page);
    if (mdlMain::WriteParameterFile(names.parameterPath, file.rows, "hero.sff", page) ||
        mdlMain::WriteBuildBatch(names.BatchPath(), names.parameterName, true,
                                 testing::BuiltProgramFolder(), page) ||
        !mdlGlobal::RunAndWait(
            names.batchName, names.folder, 1, testing::BuiltProgram("tessaly-cmd"), [] {},
            mdlGlobal::kStatusQueryPause, environment) ||
        !std::filesystem::exists(work / "hero.sff")) {
      state.SkipWithError("build failed");
      break;
    }
    state.PauseTiming();
    std::filesystem::remove(work / "hero.sff");
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BuildSff)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly
