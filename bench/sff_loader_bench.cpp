// Loading an SFF file of 20,000 sprites (about 60 MB), against a bare read of the same file.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "archive/sff_loader.h"
#include "platform/file_io.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"

namespace {

using namespace tessaly;

// Made once per sprite count, removed when the program ends.
const std::string& SffPath(int sprites) {
  static testing::TempFolder folder;
  static std::map<int, std::string> paths;
  auto [it, made] =
      paths.try_emplace(sprites, folder / ("bench" + std::to_string(sprites) + ".sff"));
  if (!made) return it->second;

  testing::PcxImage image;
  // Neighbouring pixels differ and stay below 0xC0, so the image does not shrink when coded:
  // about 3 KB a sprite.
  image.width = 52;
  image.height = 52;
  image.pixels.resize(52 * 52);
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    image.pixels[k] = static_cast<std::uint8_t>((k * 37 + k / 7) % 0xC0);
  }
  image.palette = testing::RampPalette();
  testing::SffDescription sff;
  sff.sprites.reserve(static_cast<std::size_t>(sprites));
  for (int i = 0; i < sprites; ++i) {
    // Subfile 0 owns the shared palette; every fifth sprite has its own; some are linked.
    const std::uint8_t pal_type = (i != 0 && i % 5 != 0) ? 1 : 0;
    const int group = (i * 7919) % 5000;
    if (i % 50 == 49) {
      sff.sprites.push_back(testing::LinkedSprite(group, i % 100, i - 1, pal_type));
    } else {
      sff.sprites.push_back(testing::ImageSprite(group, i % 100, image, pal_type));
    }
  }
  sff.sprites[0].group = 9000;
  testing::WriteSff(it->second, sff);
  return it->second;
}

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
  const std::string& path = SffPath(sprites);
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

void BM_BareRead(benchmark::State& state) {
  const std::string& path = SffPath(static_cast<int>(state.range(0)));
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

}  // namespace
