// Loading an SFF file of 20,000 sprites (about 60 MB), against the floor of reading the same file
// into a buffer allocated once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "archive/sff_loader.h"
#include "bench_files.h"
#include "platform/file_io.h"

namespace {

using namespace tessaly;

// Heap bytes a string holds beyond its own object.
std::size_t HeapOf(const std::string& text) {
  const auto* object = reinterpret_cast<const char*>(&text);
  const bool inside = text.data() >= object && text.data() < object + sizeof text;
  return inside ? 0 : text.capacity() + 1;
}

// Memory the loaded data takes beyond the file buffer.
std::size_t BytesBeyondBuffer(const SffArchive& archive, const SpriteList& rows) {
  std::size_t bytes = sizeof archive + HeapOf(archive.SffBaseName) +
                      archive.SpriteTable.capacity() * sizeof(SpriteRecord) +
                      static_cast<std::size_t>(rows.RowCount()) * sizeof(SpriteRow);
  for (const SpriteRecord& record : archive.SpriteTable) bytes += HeapOf(record.PcxName);
  for (int i = 0; i < rows.RowCount(); ++i) {
    for (const std::string& text : rows.Row(i).texts) bytes += HeapOf(text);
  }
  return bytes;
}

void BM_LoadSff(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  const std::string& path = bench::SffPath(sprites);
  std::size_t beyond = 0;
  std::size_t file_bytes = 0;
  for (auto _ : state) {
    SffArchive archive;
    SpriteList rows;
    const auto result = mdlMain::LoadSff(path, "bench.sff", archive, rows, [] { return true; });
    if (result.outcome != mdlMain::LoadOutcome::Loaded) {
      state.SkipWithError(result.reason.c_str());
      break;
    }
    state.PauseTiming();
    beyond = BytesBeyondBuffer(archive, rows);
    file_bytes = archive.SffBuffer.size();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
  state.counters["bytes_beyond_buffer_per_sprite"] = static_cast<double>(beyond) / sprites;
}
BENCHMARK(BM_LoadSff)->Arg(20000)->Unit(benchmark::kMillisecond);

// For reference only, no floor: the whole-file read helper zero-fills a fresh buffer each time.
void BM_BareRead(benchmark::State& state) {
  const std::string& path = bench::SffPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    if (auto failure = platform::ReadWholeFile(path, bytes)) {
      state.SkipWithError(failure->reason.c_str());
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_BareRead)->Arg(20000)->Unit(benchmark::kMillisecond);

// The floor of a load: the file read into a buffer of its size allocated once, before the timing.
void BM_ReadFloor(benchmark::State& state) {
  const std::string& path = bench::SffPath(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (done != bytes.size()) {
      state.SkipWithError("the file was not read whole");
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadFloor)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
