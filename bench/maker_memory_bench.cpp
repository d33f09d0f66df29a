// The archive maker's peak resident memory for a build of many sprites, from the kernel's own
// account of the finished child process. The maker writes the file as it reads the PCX files, so
// its peak is the program itself, the parameter file and some bytes a sprite, not the archive.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/file_io.h"
#include "scratch_folder.h"
#include "support/pcx_writer.h"
#include "support/tool_run.h"

namespace tessaly {
namespace {

// A work folder as Build SFF leaves it for that many sprites: a small PCX file per sprite, named
// as the export names them, and the parameter file (the first three with the option block).
const std::string& WorkFolder(int sprites) {
  static std::map<int, std::string> folders;
  auto [it, fresh] = folders.try_emplace(
      sprites, bench::ScratchFolder::Path() + "maker" + std::to_string(sprites) + "/");
  if (!fresh) return it->second;
  const std::string& folder = it->second;
  ::mkdir(folder.c_str(), 0777);
  testing::PcxImage image;
  image.width = 8;
  image.height = 8;
  image.pixels = testing::MixedPixels(8, 8);
  image.palette = testing::RampPalette();
  const std::vector<std::uint8_t> pcx = testing::EncodePcx(image);
  std::string parameters = "#\r\n1\r\n2\r\nhero.sff\r\n";
  for (int k = 0; k < sprites; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "hero_%05d_%05d.pcx", k / 100, k % 100);
    platform::WriteWholeFile(folder + name, pcx);
    if (k < 3) parameters += "#\r\n1\r\n1\r\n";
    parameters += std::string(name) + "\r\n" + std::to_string(k / 100) + "\r\n" +
                  std::to_string(k % 100) + "\r\n0\r\n0\r\n";
  }
  platform::WriteWholeFile(folder + "hero_SFF.txt", parameters + "\r\n");
  return folder;
}

// Runs the maker in folder as the batch does, through peak_memory, and returns its peak resident
// bytes, or -1.
long MakerPeakBytes(const std::string& folder) {
  const testing::MeasuredRun run =
      testing::RunMeasured({testing::BuiltProgram("sprmaker.exe")}, folder, folder + "peak.txt",
                           folder + "hero_SFF.txt", folder + "CreateLog.txt");
  return run.code == 0 ? run.peakBytes : -1;
}

void BM_MakerPeakMemory(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  const std::string& folder = WorkFolder(sprites);
  long peak = 0;
  for (auto _ : state) {
    const long bytes = MakerPeakBytes(folder);
    if (bytes < 0) {
      state.SkipWithError("the archive maker failed; see CreateLog.txt");
      return;
    }
    peak = std::max(peak, bytes);
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_bytes_per_sprite"] = static_cast<double>(peak) / sprites;
}

BENCHMARK(BM_MakerPeakMemory)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly
