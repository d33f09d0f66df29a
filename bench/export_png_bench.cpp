// tessaly-cli export --png of a version-2 archive of LZ5 sprites, the whole command in this
// process: the load, every sprite decoded and written as a PNG file, into a folder emptied before
// each run as a first export finds it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "bench_files.h"
#include "cli/cli.h"
#include "scratch_folder.h"

namespace tessaly {
namespace {

void BM_ExportPng(benchmark::State& state) {
  const std::string& sff = bench::Sff2Path(static_cast<int>(state.range(0)));
  const std::string folder = bench::ScratchFolder::Path() + "export-png";
  cli::Environment environment;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    ::sync();
    state.ResumeTiming();
    std::ostringstream out, err;
    if (cli::Run({"export", sff, folder, "--png", "--quiet"}, environment, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
    }
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportPng)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaly
