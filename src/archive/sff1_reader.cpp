#include "archive/sff1_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "archive/little_endian.h"
#include "archive/number_helpers.h"
#include "archive/text_helpers.h"

namespace tessaly::mdlMain {
namespace {

constexpr std::int64_t kHeaderSize = 512;
constexpr std::int64_t kSubfileHeaderSize = 32;
constexpr std::size_t kImageCountAt = 20;
// Every subfile has at least its 32-byte header, so a count above one image per 32 bytes of
// file is a damaged field; the bound keeps such a field from allocating a huge table. A chain
// that ends early still gets every declared row, as long as the count stays within it.
constexpr std::int64_t kBytesPerImage = 32;

using Bytes = std::span<const std::uint8_t>;
using Fault = std::optional<std::string>;
using mdlGlobal::Hex;

std::array<std::uint8_t, 4> MostSignificantFirst(Bytes bytes, std::size_t at) {
  return {bytes[at + 3], bytes[at + 2], bytes[at + 1], bytes[at]};
}

SpriteRecord ReadSubfileHeader(Bytes file, std::size_t at, std::int32_t number) {
  SpriteRecord record;
  record.NextOffsetBytes = MostSignificantFirst(file, at);
  record.DataLengthBytes = MostSignificantFirst(file, at + 4);
  record.NextOffset = ReadI32(file, at);
  record.DataLength = ReadI32(file, at + 4);
  record.AxisX = mFuncs::HexPairToInt(file[at + 9], file[at + 8]);
  record.AxisY = mFuncs::HexPairToInt(file[at + 11], file[at + 10]);
  record.GroupNo = ReadU16(file, at + 12);
  record.ItemNo = ReadU16(file, at + 14);
  record.LinkIndex = ReadU16(file, at + 16);
  record.PalType = file[at + 18];
  record.ImageOf = number;
  record.DataStart = static_cast<std::int32_t>(at + kSubfileHeaderSize);
  return record;
}

// Fills table from the chain starting at offset 512 and sets reached to the subfiles it visited.
// Each reached record gets the data range of its own subfile; links are not resolved yet.
Fault WalkChain(Bytes file, std::vector<SpriteRecord>& table, std::int32_t& reached) {
  const auto size = static_cast<std::int64_t>(file.size());
  std::int64_t at = kHeaderSize;
  reached = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto where = [i, at] { return "subfile " + std::to_string(i) + ", offset " + Hex(at); };
    if (at + kSubfileHeaderSize > size) return "chain leads outside the file at " + where();
    SpriteRecord& record = table[i];
    record = ReadSubfileHeader(file, static_cast<std::size_t>(at), static_cast<std::int32_t>(i));
    reached = static_cast<std::int32_t>(i + 1);
    const std::int64_t data_start = record.DataStart;
    if (record.NextOffset < 1) {
      // The last subfile: its data length says where its data ends, or else the file's end.
      const bool length_fits = record.DataLength >= 1 && data_start + record.DataLength <= size;
      record.DataEnd =
          static_cast<std::int32_t>(length_fits ? data_start + record.DataLength - 1 : size - 1);
      return std::nullopt;
    }
    if (record.NextOffset < data_start) {
      return "chain goes backwards at " + where() + ": next subfile offset " +
             Hex(record.NextOffset) + " lies before the end of its header";
    }
    if (record.NextOffset > size) {
      return "data of " + where() + " runs to offset " + Hex(record.NextOffset) +
             ", past the end of the file at " + Hex(size);
    }
    record.DataEnd = record.NextOffset - 1;
    at = record.NextOffset;
  }
  return std::nullopt;
}

std::int64_t DataBytes(const SpriteRecord& record) {
  return static_cast<std::int64_t>(record.DataEnd) - record.DataStart + 1;
}

// The subfile just before the first change from own palette (flag 0) to shared palette (flag 1);
// subfile 0 when there is no such change.
std::size_t PaletteOwnerOf(const std::vector<SpriteRecord>& table) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i - 1].PalType == 0 && table[i].PalType == 1) return i - 1;
  }
  return 0;
}

// Whether subfile i takes the data of another: it has a linked index, or it is not subfile 0 and
// has linked index 0 and no data of its own, which can only mean subfile 0.
bool FollowsLink(const SpriteRecord& record, std::size_t i) {
  return record.LinkIndex != 0 || (i != 0 && record.ImageOf >= 0 && DataBytes(record) < 1);
}

// Takes the shared palette from the end of the owner's data (fresh.PaletteOwner). The owner's own
// data ends before it from then on; a linked owner's data is its target's, whose image stays
// whole, so its palette is taken once the links are resolved. Data that does not end with a
// palette (the 0x0C marker just before the last 768 bytes) means that the archive keeps its
// shared palette outside the file; its last 768 bytes are taken and cut off all the same, as the
// owner's export then gives back its stored bytes, and a stand-in palette gives them back to it
// (UseStandInPalette). The table is never empty: a file that declares no images is refused
// before.
void TakeSharedPalette(Bytes file, SffArchive& fresh) {
  const auto owner = static_cast<std::size_t>(fresh.PaletteOwner);
  SpriteRecord& record = fresh.SpriteTable[owner];
  record.PalType = 1;
  const std::int64_t bytes = DataBytes(record);
  const bool holds =
      bytes > static_cast<std::int64_t>(kPaletteSize) &&
      file[static_cast<std::size_t>(record.DataEnd) - kPaletteSize] == kPaletteMarker;
  fresh.SharedPaletteFrom = holds ? SharedPaletteSource::File : SharedPaletteSource::Missing;
  if (bytes <= static_cast<std::int64_t>(kPaletteSize)) return;  // black, nothing cut
  const std::size_t from = static_cast<std::size_t>(record.DataEnd) + 1 - kPaletteSize;
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(from), kPaletteSize,
              fresh.SharedPalette.begin());
  if (record.ImageOf != fresh.PaletteOwner) return;
  fresh.SharedPaletteCut = static_cast<std::int32_t>(kPaletteSize);
  record.DataEnd -= static_cast<std::int32_t>(kPaletteSize);
  // The length field is kept as read and may hold anything; wrap rather than overflow.
  record.DataLength = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.DataLength) -
                                                static_cast<std::uint32_t>(kPaletteSize));
}

// In table order, so a link to an earlier linked sprite carries that sprite's resolved image.
// Runs after the owner's own palette is taken: a sprite linked to the palette's owner takes the
// owner's range without the palette and, through ImageOf, the owner's palette handling, so it
// exports the owner's stored bytes.
Fault ResolveLinks(std::vector<SpriteRecord>& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    SpriteRecord& record = table[i];
    if (!FollowsLink(record, i)) continue;
    const auto link = static_cast<std::size_t>(record.LinkIndex);
    if (link >= table.size()) {
      return "subfile " + std::to_string(i) + " links to subfile " + std::to_string(link) +
             ", beyond the " + std::to_string(table.size()) + " images of the file";
    }
    record.ImageOf = table[link].ImageOf;
    record.DataStart = table[link].DataStart;
    record.DataEnd = table[link].DataEnd;
  }
  return std::nullopt;
}

Fault CheckDataRanges(const std::vector<SpriteRecord>& table, std::int32_t reached) {
  for (std::int32_t i = 0; i < reached; ++i) {
    const SpriteRecord& record = table[static_cast<std::size_t>(i)];
    // A subfile the chain never reached keeps the range 0 to 0, which looks like one byte of
    // data but is the first byte of the header; a link to it gets that range too.
    if (record.LinkIndex >= reached) {
      return "subfile " + std::to_string(i) + " links to subfile " +
             std::to_string(record.LinkIndex) + ", which the chain of subfiles never reaches";
    }
    if (DataBytes(record) >= 1) continue;
    if (record.LinkIndex != 0) {
      return "subfile " + std::to_string(i) + " links to subfile " +
             std::to_string(record.LinkIndex) + ", which has no PCX data";
    }
    return "subfile " + std::to_string(i) + " has no PCX data";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseSff1(const std::string& base, SffArchive& fresh) {
  const Bytes file(fresh.SffBuffer);
  const auto size = static_cast<std::int64_t>(file.size());
  const std::int32_t count = ReadI32(file, kImageCountAt);
  if (count < 0)
    return "the header declares a negative image count (" + std::to_string(count) + ")";
  if (count == 0) return "the header declares no images";
  if (count > size / kBytesPerImage) {
    return "the header declares " + std::to_string(count) + " images, more than a file of " +
           std::to_string(size) + " bytes can hold";
  }
  fresh.SffImageCount = count;
  fresh.SffBaseName = base;
  fresh.SpriteTable.assign(static_cast<std::size_t>(count), SpriteRecord{});
  std::int32_t reached = 0;
  if (Fault fault = WalkChain(file, fresh.SpriteTable, reached)) return fault;
  fresh.ChainLength = reached;
  const std::size_t owner = PaletteOwnerOf(fresh.SpriteTable);
  fresh.PaletteOwner = static_cast<std::int32_t>(owner);
  const bool linked_owner = FollowsLink(fresh.SpriteTable[owner], owner);
  if (!linked_owner) TakeSharedPalette(file, fresh);
  if (Fault fault = ResolveLinks(fresh.SpriteTable)) return fault;
  if (Fault fault = CheckDataRanges(fresh.SpriteTable, reached)) return fault;
  if (linked_owner) TakeSharedPalette(file, fresh);
  return std::nullopt;
}

}  // namespace tessaly::mdlMain
