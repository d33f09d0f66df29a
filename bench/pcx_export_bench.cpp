// SaveAllPcx against plain code that writes the same bytes to the same names, one write per
// file, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "archive/sprite_rows.h"
#include "platform/file_io.h"
#include "scratch_folder.h"

namespace tessaly {
namespace {

constexpr std::int32_t kDataBytes = 3000;  // about 60 MB for 20,000 sprites

// An opened file of count sprites as loading leaves it: subfile 0 owns the shared palette and
// every other sprite uses it, as in a typical character file.
struct OpenedFile {
  SffArchive archive;
  SpriteList rows;
  std::vector<std::string> names;  // of the files, for the baseline

  explicit OpenedFile(int count) {
    archive.SffBuffer.assign(512, 0);
    archive.SffBaseName = "hero";
    for (int i = 0; i < count; ++i) {
      SpriteRecord record;
      record.DataStart = static_cast<std::int32_t>(archive.SffBuffer.size()) + 32;
      record.DataEnd = record.DataStart + kDataBytes - 1;
      archive.SffBuffer.resize(static_cast<std::size_t>(record.DataEnd) + 1,
                               static_cast<std::uint8_t>(i));
      record.PalType = 1;
      record.GroupNo = i / 100;
      record.ItemNo = i % 100;
      record.ImageOf = i;
      archive.SpriteTable.push_back(record);
      names.push_back(mdlMain::PcxNameOf(archive, static_cast<std::size_t>(i)));
    }
    archive.SpriteTable[0].DataEnd -= static_cast<std::int32_t>(kPaletteSize);
    std::vector<SpriteRow> list;
    const int width = mdlMain::SortNoWidthOf(count);
    for (int i = 0; i < count; ++i) {
      list.push_back(
          mdlMain::SpriteRowOf(archive.SpriteTable, static_cast<std::size_t>(i), i + 1, width));
    }
    rows.Replace(std::move(list), archive.SffBaseName);
  }
};

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = bench::ScratchFolder::Path() + "export-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const OpenedFile& File(int count) {
  static const OpenedFile file(count);
  return file;
}

// Into an empty folder (empty) or into one that holds the files of the previous export, which
// every write then replaces, as when a user exports into the same work folder again.
void SaveAllPcxInto(benchmark::State& state, bool empty) {
  const OpenedFile& file = File(static_cast<int>(state.range(0)));
  BenchFolder folder;
  mdlMain::SaveAllPcx(file.archive, file.rows, folder.Path(), [] {});
  for (auto _ : state) {
    if (empty) {
      state.PauseTiming();
      for (const std::string& name : file.names) ::unlink((folder.Path() + name).c_str());
      ::sync();
      state.ResumeTiming();
    }
    auto failures = mdlMain::SaveAllPcx(file.archive, file.rows, folder.Path(), [] {});
    if (!failures.empty()) state.SkipWithError(failures.front().reason.c_str());
  }
}

void BM_SaveAllPcx(benchmark::State& state) {
  SaveAllPcxInto(state, true);
}
void BM_SaveAllPcxAgain(benchmark::State& state) {
  SaveAllPcxInto(state, false);
}

// The bytes SaveAllPcx writes, under the same names, with nothing in between: the sprite's
// range of the file buffer, then the shared palette for a sprite that uses it, in one write, into
// a folder emptied before each run as BM_SaveAllPcx's is, from as many threads as it takes
// (kMostWriters at most, each a share of the files in turn). Unless flushed, no flush at the end
// (BM_WriteBaseline); flushed, the files are kept on the disk as the export keeps them: the file
// system flushed while they are written (EarlyFlush) and once at the end.
void WriteLikeTheExport(benchmark::State& state, bool flushed) {
  const OpenedFile& file = File(static_cast<int>(state.range(0)));
  const SffArchive& archive = file.archive;
  BenchFolder folder;
  const std::size_t writers =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, mdlMain::kMostWriters);
  std::atomic<bool> failed = false;
  auto write = [&](std::size_t first) {
    for (std::size_t i = first; i < archive.SpriteTable.size(); i += writers) {
      const SpriteRecord& record = archive.SpriteTable[i];
      const std::string path = folder.Path() + file.names[i];
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      const iovec parts[] = {
          {const_cast<std::uint8_t*>(archive.SffBuffer.data() + record.DataStart),
           static_cast<std::size_t>(record.DataEnd - record.DataStart + 1)},
          {const_cast<std::uint8_t*>(archive.SharedPalette.data()),
           record.PalType == 1 ? archive.SharedPalette.size() : 0}};
      const auto length = static_cast<ssize_t>(parts[0].iov_len + parts[1].iov_len);
      if (fd < 0 || ::writev(fd, parts, 2) != length) failed = true;
      ::close(fd);
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& name : file.names) ::unlink((folder.Path() + name).c_str());
    ::sync();
    state.ResumeTiming();
    {
      std::optional<platform::EarlyFlush> early;
      if (flushed) early.emplace(folder.Path());
      std::vector<std::thread> threads;
      for (std::size_t k = 0; k < writers; ++k) threads.emplace_back(write, k);
      for (std::thread& thread : threads) thread.join();
    }
    if (flushed && platform::SyncFileSystem(folder.Path())) failed = true;
  }
  if (failed) state.SkipWithError("baseline write failed");
  // The files are those of the export, byte for byte.
  std::vector<std::uint8_t> written;
  std::vector<std::uint8_t> exported;
  for (int row : {0, 1, file.rows.RowCount() - 1}) {
    const std::string& name = file.rows.Text(row, Column::PcxName);
    if (platform::ReadWholeFile(folder.Path() + name, written, platform::kMiB) ||
        mdlMain::PcxBytesOfRow(archive, file.rows, row, exported) || written != exported) {
      state.SkipWithError(("the baseline did not write the bytes of the export: " + name).c_str());
    }
  }
}

void BM_WriteBaseline(benchmark::State& state) {
  WriteLikeTheExport(state, false);
}

// What keeping the files on the disk costs by itself, for reference.
void BM_WriteBaselineFlushed(benchmark::State& state) {
  WriteLikeTheExport(state, true);
}

BENCHMARK(BM_SaveAllPcx)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAllPcxAgain)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBaseline)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBaselineFlushed)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly
