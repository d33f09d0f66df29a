// Loading an SFF file of 20,000 sprites (about 60 MB), against the floor of reading the same file
// into a buffer allocated once; and the memory a load costs beyond the file buffer, for that file
// and for one that declares as many images as the loader accepts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "archive/sff_loader.h"
#include "bench_files.h"
#include "platform/file_io.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace {

using namespace tessaly;

// Heap bytes in use, as the allocator counts them (large blocks are mapped on their own).
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Loads path repeatedly; returns the heap the loaded data holds beyond the file buffer, or
// nothing when the file was not loaded.
std::optional<double> LoadAndMeasure(benchmark::State& state, const std::string& path,
                                     std::size_t& file_bytes) {
  double beyond = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t before = HeapInUse();
    state.ResumeTiming();
    SffArchive archive;
    SpriteList rows;
    const auto result = mdlMain::LoadSff(path, "bench.sff", archive, rows, [] { return true; });
    if (result.outcome != mdlMain::LoadOutcome::Loaded) {
      state.SkipWithError(result.reason.c_str());
      return std::nullopt;
    }
    state.PauseTiming();
    file_bytes = archive.SffBuffer.size();
    beyond = static_cast<double>(HeapInUse()) - static_cast<double>(before) -
             static_cast<double>(archive.SffBuffer.capacity());
    state.ResumeTiming();
  }
  return beyond;
}

void BM_LoadSff(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  std::size_t file_bytes = 0;
  const auto beyond = LoadAndMeasure(state, bench::SffPath(sprites), file_bytes);
  if (!beyond) return;
  state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
  state.counters["bytes_beyond_buffer_per_sprite"] = *beyond / sprites;
}
BENCHMARK(BM_LoadSff)->Arg(20000)->Unit(benchmark::kMillisecond);

// 64 MiB declaring one image per 32 bytes, the most the loader takes; the chain ends at subfile
// 0, whose data runs to the end of the file, so every other row is one the chain never reached.
const std::string& DeclaredOnlyPath() {
  static testing::TempFolder folder;
  static const std::string path = [] {
    constexpr std::int32_t kFileBytes = 64 << 20;
    testing::SffDescription sff;
    testing::SffSprite first;
    first.data.assign(kFileBytes - 512 - 32, 0);
    first.next_offset = 0;
    sff.sprites = {first};
    sff.image_count = kFileBytes / 32;
    testing::WriteSff(folder / "declared.sff", sff);
    return folder / "declared.sff";
  }();
  return path;
}

void BM_LoadSff_DeclaredOnly(benchmark::State& state) {
  std::size_t file_bytes = 0;
  const auto beyond = LoadAndMeasure(state, DeclaredOnlyPath(), file_bytes);
  if (!beyond) return;
  state.counters["images"] = static_cast<double>(file_bytes / 32);
  state.counters["beyond_buffer_per_file_byte"] = *beyond / static_cast<double>(file_bytes);
}
BENCHMARK(BM_LoadSff_DeclaredOnly)->Unit(benchmark::kMillisecond);

// For reference only, no floor: the whole-file read helper zero-fills a fresh buffer each time.
void BM_BareRead(benchmark::State& state) {
  const std::string& path = bench::SffPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    if (auto failure = platform::ReadWholeFile(path, bytes, mdlMain::kLargestSffFile)) {
      state.SkipWithError(failure->reason.c_str());
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_BareRead)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadFloor(benchmark::State& state) {
  bench::ReadFloor(state, bench::SffPath(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadFloor)->Arg(20000)->Unit(benchmark::kMillisecond);

// A version-2 archive of 20,000 LZ5 sprites (about 14 MB), loaded without decoding a sprite,
// against the read of the same file.
void BM_LoadSff2(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  std::size_t file_bytes = 0;
  const auto beyond = LoadAndMeasure(state, bench::Sff2Path(sprites), file_bytes);
  if (!beyond) return;
  state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
  state.counters["bytes_beyond_buffer_per_sprite"] = *beyond / sprites;
}
BENCHMARK(BM_LoadSff2)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadFloor2(benchmark::State& state) {
  bench::ReadFloor(state, bench::Sff2Path(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadFloor2)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
