#include "archive/sff_loader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "archive/little_endian.h"
#include "archive/sff1_reader.h"
#include "archive/sff2_reader.h"
#include "archive/sprite_rows.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {
namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kImageCountAt = 20;
constexpr std::size_t kPaletteModeAt = 32;
constexpr std::size_t kSff2SpriteCountAt = 40;

using Bytes = std::span<const std::uint8_t>;
using Fault = std::optional<std::string>;

// The label without its last four characters (not bytes: a name may hold multi-byte ones).
std::string BaseNameOf(std::string_view label) {
  std::size_t end = label.size();
  for (int removed = 0; removed < 4 && end > 0; ++removed) {
    --end;
    while (end > 0 && (static_cast<std::uint8_t>(label[end]) & 0xC0) == 0x80) --end;
  }
  return std::string(label.substr(0, end));
}

// The one place where the versions part: bytes 12 to 15 of the header name the reader that
// parses the file into fresh values.
struct VersionReader {
  Fault (*parse)(const std::string& base, SffArchive& fresh);
  std::size_t countAt;  // the header's count of images
  bool paletteMode;     // whether header byte 32 says if the sprites share one palette
};

std::optional<VersionReader> ReaderOf(Bytes header) {
  const std::array<std::uint8_t, 4> bytes{header[12], header[13], header[14], header[15]};
  // 1.01: sff1_reader.h.
  if (bytes == std::array<std::uint8_t, 4>{0, 1, 0, 1}) {
    return VersionReader{ParseSff1, kImageCountAt, true};
  }
  // 2.00 and 2.01: sff2_reader.h. Every sprite names its palette.
  if (bytes == std::array<std::uint8_t, 4>{0, 0, 0, 2} ||
      bytes == std::array<std::uint8_t, 4>{0, 1, 0, 2}) {
    return VersionReader{ParseSff2, kSff2SpriteCountAt, false};
  }
  return std::nullopt;
}

// The reader of a file whose first bytes are header (the whole header, or all of a shorter
// file), or why none takes it.
std::variant<VersionReader, std::string> HeaderReader(Bytes header) {
  if (header.size() < kHeaderSize) {
    return "the file is " + std::to_string(header.size()) +
           " bytes long, shorter than the 512-byte header";
  }
  const std::optional<VersionReader> reader = ReaderOf(header);
  if (!reader) return "version " + SffVersionText(header) + " is not supported";
  return *reader;
}

LoadResult Refused(const std::string& path, const std::string& fault, bool unreadable = false) {
  return {LoadOutcome::Refused, path + ": " + fault, unreadable};
}

}  // namespace

std::string SffVersionText(std::span<const std::uint8_t> header) {
  std::string text =
      std::to_string(header[15]) + "." + std::to_string(header[14]) + std::to_string(header[13]);
  // The lowest byte is 0 in every known version; a file that sets it is told apart by it.
  if (header[12] != 0) text += "." + std::to_string(header[12]);
  return text;
}

LoadResult LoadSff(const std::string& path, std::string_view sffNameLabel, SffArchive& archive,
                   SpriteList& rows, const std::function<bool()>& askContinue) {
  SffArchive fresh;
  if (auto failure = platform::ReadWholeFile(path, fresh.SffBuffer, kLargestSffFile)) {
    if (failure->too_large) {
      // A file of exactly 2 GiB already has offsets that a signed 32-bit field cannot hold.
      return Refused(path, "the file is 2 GiB or larger, more than its offsets can address");
    }
    return Refused(path, "cannot be read: " + failure->reason, true);
  }
  const auto header = HeaderReader(fresh.SffBuffer);
  if (const auto* fault = std::get_if<std::string>(&header)) return Refused(path, *fault);
  const VersionReader& reader = std::get<VersionReader>(header);
  const std::int32_t count = ReadI32(fresh.SffBuffer, reader.countAt);
  // Everything before the moves into place, which allocate nothing, works on fresh values: running
  // out of memory on the way leaves the file listed before as it was.
  try {
    // The stamp may take memory too: on Windows, a name longer than MAX_PATH does.
    fresh.Source = platform::StampOf(path);
    // The whole file is checked before the palette-mode question: the answer changes nothing of
    // how it is read, and a file that cannot be loaded either way is damaged, not a question.
    const std::string base = BaseNameOf(sffNameLabel);
    if (Fault fault = reader.parse(base, fresh)) return Refused(path, *fault);
    if (reader.paletteMode && fresh.SffBuffer[kPaletteModeAt] != 1 && !askContinue()) {
      archive.SffBuffer = std::move(fresh.SffBuffer);
      archive.SffBaseName = std::move(fresh.SffBaseName);
      rows.Clear();
      return {LoadOutcome::Declined, {}};
    }
    std::vector<SpriteRow> sorted = SortedRowsOf(fresh);
    std::string pcx_base = fresh.SffBaseName;
    archive = std::move(fresh);
    rows.Replace(std::move(sorted), std::move(pcx_base));
  } catch (const std::bad_alloc&) {
    return Refused(path,
                   "cannot be read: not enough memory for the table and rows of its " +
                       std::to_string(count) + " images",
                   true);
  }
  return {LoadOutcome::Loaded, {}};
}

std::variant<std::int32_t, std::string> ReadSffImageCount(const std::string& path) {
  std::vector<std::uint8_t> start;
  if (auto failure = platform::ReadFileStart(path, start, kHeaderSize)) {
    return path + ": cannot be read: " + failure->reason;
  }
  const auto header = HeaderReader(start);
  if (const auto* fault = std::get_if<std::string>(&header)) return path + ": " + *fault;
  // Signed in version 1, unsigned in version 2: either way a count above the signed limit is
  // refused, as the readers refuse it.
  const std::int32_t count = ReadI32(start, std::get<VersionReader>(header).countAt);
  if (count < 1) {
    return path + ": the header declares " + std::to_string(count) + " images";
  }
  return count;
}

void UseStandInPalette(SffArchive& archive, const Palette& palette) {
  if (archive.SharedPaletteFrom == SharedPaletteSource::File) return;
  if (archive.SharedPaletteFrom == SharedPaletteSource::Missing) {
    const std::int32_t owner = archive.PaletteOwner;
    for (SpriteRecord& record : archive.SpriteTable) {
      if (record.ImageOf == owner) record.DataEnd += archive.SharedPaletteCut;
    }
    SpriteRecord& record = archive.SpriteTable.at(static_cast<std::size_t>(owner));
    record.DataLength =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(record.DataLength) +
                                  static_cast<std::uint32_t>(archive.SharedPaletteCut));
    archive.SharedPaletteCut = 0;
  }
  archive.SharedPalette = palette;
  archive.SharedPaletteFrom = SharedPaletteSource::StandIn;
}

}  // namespace tessaly::mdlMain
