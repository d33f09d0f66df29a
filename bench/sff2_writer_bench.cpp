// The version-2 writer against one plain write: an unedited version-2 archive of 20,000 LZ5
// sprites written again, every sprite's stored data kept, against one write of a buffer of the
// same number of bytes through the same file writer, flushed to the disk before it takes the old
// file's place as the archive is. Target: BM_WriteSff2/20000 at most 1.5 x
// BM_WriteBaseline2/20000.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "archive/sff2_writer.h"
#include "archive/sff_loader.h"
#include "bench_files.h"
#include "platform/file_io.h"
#include "scratch_folder.h"

namespace tessaly {
namespace {

struct Opened {
  SffArchive archive;
  SpriteList rows;
};

// The archive of that many sprites, loaded once.
const Opened* OpenedArchive(benchmark::State& state, int sprites) {
  static std::map<int, std::unique_ptr<Opened>> opened;
  std::unique_ptr<Opened>& entry = opened[sprites];
  if (!entry) {
    auto fresh = std::make_unique<Opened>();
    const mdlMain::LoadResult loaded = mdlMain::LoadSff(
        bench::Sff2Path(sprites), "hero.sff", fresh->archive, fresh->rows, [] { return true; });
    if (loaded.outcome != mdlMain::LoadOutcome::Loaded) {
      state.SkipWithError(loaded.reason.c_str());
      return nullptr;
    }
    entry = std::move(fresh);
  }
  return entry.get();
}

void BM_WriteSff2(benchmark::State& state) {
  const Opened* opened = OpenedArchive(state, static_cast<int>(state.range(0)));
  if (opened == nullptr) return;
  const std::string path = bench::ScratchFolder::Path() + "written2.sff";
  for (auto _ : state) {
    const mdlMain::Sff2WriteResult written =
        mdlMain::WriteSff2(path, opened->archive, opened->rows);
    if (!written.Written()) {
      state.SkipWithError("the archive was not written");
      return;
    }
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_WriteSff2)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WriteBaseline2(benchmark::State& state) {
  const Opened* opened = OpenedArchive(state, static_cast<int>(state.range(0)));
  if (opened == nullptr) return;
  const std::vector<std::uint8_t> bytes(opened->archive.SffBuffer.size(), 7);
  const std::string path = bench::ScratchFolder::Path() + "baseline2.sff";
  for (auto _ : state) {
    if (platform::WriteWholeFile(path, bytes, platform::Replace::Durably)) {
      state.SkipWithError("the file was not written");
      return;
    }
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_WriteBaseline2)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly
