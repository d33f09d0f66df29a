#include "archive/pcx_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "archive/little_endian.h"
#include "archive/number_helpers.h"

namespace tessaly {
namespace {

template <std::size_t N>
void Take(const PcxHeaderCopy& bytes, std::size_t at, std::array<std::uint8_t, N>& field) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), N, field.begin());
}

PcxHeader ParseHeader(const PcxHeaderCopy& b) {
  PcxHeader h;
  h.Manufacturer = b[0];
  h.Version = b[1];
  h.Encoding = b[2];
  h.BitsPerPixel = b[3];
  Take(b, 4, h.XMin);
  Take(b, 6, h.YMin);
  Take(b, 8, h.XMax);
  Take(b, 10, h.YMax);
  Take(b, 12, h.HDpi);
  Take(b, 14, h.VDpi);
  Take(b, 16, h.ColorMap);
  h.Reserved = b[64];
  h.NPlanes = b[65];
  Take(b, 66, h.BytesPerLine);
  Take(b, 68, h.PaletteInfo);
  Take(b, 70, h.HScreenSize);
  Take(b, 72, h.VScreenSize);
  Take(b, 74, h.Filler);
  return h;
}

// Whether the header is of the one kind taken: 8 bits in one plane, run-length coded.
bool KindTaken(const PcxHeader& header) {
  return header.Manufacturer == 10 && header.Encoding == 1 && header.NPlanes == 1 &&
         header.BitsPerPixel == 8;
}

std::optional<PcxRefusal> Refuse(std::vector<std::uint8_t>& PcxBuffer, PcxHeaderCopy& headerCopy,
                                 PcxRefusal refusal) {
  headerCopy.fill(0);
  PcxBuffer.clear();
  return refusal;
}

struct GridSize {
  std::int32_t width;
  std::int32_t height;
};

// The grid the header asks for; a width or height below 1 means it gives none.
GridSize GridSizeOf(const PcxHeader& header) {
  const std::int32_t xMax = PcxHeader::Value(header.XMax);
  const std::int32_t yMax = PcxHeader::Value(header.YMax);
  const std::int32_t bytesPerLine = PcxHeader::Value(header.BytesPerLine);
  // Division in floating point truncated toward zero, so a sum of -1 still gives one column.
  return {mFuncs::FixToLong((xMax + bytesPerLine) / 2.0) + 1, yMax + 1};
}

std::string Cells(GridSize size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Why the grid is not decoded: the data cannot fill it, or it is larger than a sprite may be
// decoded into; nothing when it is taken.
std::optional<std::string> GridRefusal(GridSize size, std::size_t bufferSize) {
  if (size.width < 1 || size.height < 1) return std::nullopt;
  const std::uint64_t dataBytes = bufferSize - kPcxHeaderSize;
  const std::uint64_t cells =
      static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
  if (cells > 64 * dataBytes + 1'048'576) {
    return "the header asks for a grid of " + Cells(size) + " cells, more than its " +
           std::to_string(dataBytes) + " bytes of pixel data can fill";
  }
  return DecodedSizeRefusal(size.width, size.height, 1);
}

}  // namespace

std::int32_t PcxHeader::Value(const PcxField16& field) {
  return mFuncs::HexPairToInt(field[1], field[0]);
}

PixelGrid::PixelGrid(std::int32_t width, std::int32_t height) {
  Reset(width, height);
}

void PixelGrid::Take(std::int32_t width, std::int32_t height, std::vector<std::uint8_t>&& cells) {
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
}

void PixelGrid::Reset(std::int32_t width, std::int32_t height) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (cells_.size() != count) cells_ = std::vector<std::uint8_t>(count, 0);
  width_ = width;
  height_ = height;
}

std::optional<PcxRefusal> SetPcx(std::vector<std::uint8_t>& PcxBuffer, PcxHeader& header,
                                 PcxHeaderCopy& headerCopy) {
  headerCopy.fill(0);
  std::copy_n(PcxBuffer.begin(), std::min(PcxBuffer.size(), kPcxHeaderSize), headerCopy.begin());
  header = ParseHeader(headerCopy);
  if (PcxBuffer.size() < kPcxHeaderSize || !KindTaken(header))
    return Refuse(PcxBuffer, headerCopy, {});
  if (auto beyond = GridRefusal(GridSizeOf(header), PcxBuffer.size())) {
    return Refuse(PcxBuffer, headerCopy, {std::nullopt, std::move(*beyond)});
  }
  return std::nullopt;
}

std::optional<PcxRefusal> OpenPcx(const std::string& nam, std::vector<std::uint8_t>& PcxBuffer,
                                  PcxHeader& header, PcxHeaderCopy& headerCopy) {
  PcxBuffer.clear();
  if (auto failure = platform::ReadWholeFile(nam, PcxBuffer, kLargestPcxFile)) {
    return Refuse(PcxBuffer, headerCopy, {std::move(failure), {}});
  }
  return SetPcx(PcxBuffer, header, headerCopy);
}

namespace {

// Bit k set where byte k of the 64 from at is 0xC1 or more: a run code when a code starts there.
std::uint64_t HighBytes(std::span<const std::uint8_t> bytes, std::size_t at) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t kTop = 0x8080808080808080;
  std::uint64_t high = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    const std::uint64_t word = ReadU64(bytes, at + 8 * k);
    // The top bit of each byte of 0x80 or more whose low seven bits are 0x41 or more; the sums
    // stay within their bytes.
    const std::uint64_t top = word & ((word & kLow7) + 0x3F3F3F3F3F3F3F3F) & kTop;
    // Those eight bits gathered into one byte, byte 0 the lowest bit.
    high |= (((top >> 7) * 0x0102040810204080) >> 56) << (8 * k);
  }
  return high;
}

// The run codes among 64 bytes of the stream whose bytes of 0xC1 or more are high. A run code's
// next byte is its value, whatever it is, and a byte below 0xC1 is a single pixel or a value: a
// code starts after either. So in each stretch of high bytes that starts a code, codes and values
// alternate, the codes an even number of places into the stretch. valueFirst is 1 when byte 0 is
// the value of a run code before the 64 (it then starts no stretch), and becomes 1 when the byte
// after them is.
std::uint64_t RunCodes(std::uint64_t high, std::uint64_t& valueFirst) {
  constexpr std::uint64_t kEven = 0x5555555555555555;
  const std::uint64_t candidates = high & ~valueFirst;
  const std::uint64_t afterHigh = candidates << 1;
  // Adding its first bit to each stretch that starts on an odd bit carries through the stretch
  // and clears it, leaving the stretches that start on an even bit; it carries out of bit 63 when
  // such a stretch reaches it, and bit 63 is then a code whose value is the byte after the 64.
  const std::uint64_t oddStarts = candidates & ~kEven & ~afterHigh;
  const std::uint64_t evenStretches = oddStarts + candidates;
  valueFirst = evenStretches < candidates ? 1 : 0;
  // A byte after a high one is a value when that one is a code: on an odd bit after a stretch
  // that starts on an even bit, on an even bit after the others.
  const std::uint64_t values = (kEven ^ (evenStretches << 1)) & afterHigh;
  return candidates & ~values;
}

struct StreamPlace {
  std::size_t code;  // the next code's first byte
  std::size_t cell;  // the cell it starts at
};

// The stream 64 bytes at a time, while 16 more follow them, and while the cells from each run
// code's on leave room for a block of 64: the run codes found at once in each 64 bytes, the single
// pixels before each copied 16 at a time, each run stored as a whole block of its value. What
// a copy or a block stores past its count is overwritten by what follows it. Nothing the loop
// takes depends on a byte's value by a branch, so a mix of runs and single pixels does not stall
// it. Returns where it stopped, at a code's start.
StreamPlace DecodeBlocks(std::span<const std::uint8_t> bytes, std::uint8_t* cells, std::size_t n) {
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kCopy = 16;
  const std::uint8_t* data = bytes.data();
  StreamPlace next{kPcxHeaderSize, 0};
  std::uint64_t valueFirst = 0;
  for (std::size_t at = kPcxHeaderSize; at + kBlock + kCopy <= bytes.size(); at += kBlock) {
    for (std::uint64_t runs = RunCodes(HighBytes(bytes, at), valueFirst); runs != 0;
         runs &= runs - 1) {
      const std::size_t code = at + static_cast<std::size_t>(std::countr_zero(runs));
      std::size_t singles = code - next.code;
      if (singles + kBlock > n - next.cell) return next;
      const std::uint8_t* from = data + next.code;
      std::uint8_t* to = cells + next.cell;
      next.cell += singles;
      for (;;) {
        std::memcpy(to, from, kCopy);
        if (singles <= kCopy) break;
        from += kCopy;
        to += kCopy;
        singles -= kCopy;
      }
      std::memset(cells + next.cell, data[code + 1], kBlock);
      next.cell += data[code] & 0x3F;
      next.code = code + 2;
    }
  }
  return next;
}

// The run-length stream of data from its pixel data on into the n cells, all of them written:
// those the stream does not reach become 0.
void DecodeRuns(std::span<const std::uint8_t> bytes, std::uint8_t* cells, std::size_t n) {
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  auto [s, t] = DecodeBlocks(bytes, cells, n);
  // The last codes, one at a time.
  while (t < n && s < size) {
    // Bytes 0x00 to 0xC0 are single pixels, 0xC1 to 0xFF run codes.
    if (data[s] < 0xC1) {
      cells[t++] = data[s++];
      continue;
    }
    if (s + 1 >= size) break;  // a run code without its value byte
    const std::size_t count = std::min<std::size_t>(data[s] & 0x3F, n - t);
    std::memset(cells + t, data[s + 1], count);
    t += count;
    s += 2;
  }
  std::memset(cells + t, 0, n - t);
}

}  // namespace

std::optional<PcxRefusal> PcxRle(const std::vector<std::uint8_t>& PcxBuffer,
                                 const PcxHeader& header, PixelGrid& grid) {
  if (PcxBuffer.empty()) return std::nullopt;
  const GridSize gridSize = GridSizeOf(header);
  if (gridSize.width < 1 || gridSize.height < 1) {
    grid = PixelGrid();
    return std::nullopt;
  }
  try {
    grid.Reset(gridSize.width, gridSize.height);
  } catch (const std::bad_alloc&) {
    return PcxRefusal{std::nullopt,
                      "not enough memory for a grid of " + Cells(gridSize) + " cells"};
  }
  // Every cell is written, so a grid of the same size is reused without clearing it first.
  DecodeRuns(PcxBuffer, grid.Cells().data(), grid.Cells().size());
  return std::nullopt;
}

std::optional<std::string> DecodePcx(std::span<const std::uint8_t> data, DecodedSprite& out) {
  if (data.size() < kPcxHeaderSize) return "the data is shorter than a PCX header";
  PcxHeaderCopy copy;
  std::copy_n(data.begin(), kPcxHeaderSize, copy.begin());
  const PcxHeader header = ParseHeader(copy);
  if (!KindTaken(header))
    return "not a PCX image of one plane of 8 bits per pixel, run-length coded";
  const GridSize viewerGrid = GridSizeOf(header);
  if (auto beyond = GridRefusal(viewerGrid, data.size())) return beyond;
  // The stored scan lines when the picture fits them, else the viewer's grid.
  const std::int32_t width = PcxHeader::Value(header.XMax) - PcxHeader::Value(header.XMin) + 1;
  const GridSize lines{PcxHeader::Value(header.BytesPerLine),
                       PcxHeader::Value(header.YMax) - PcxHeader::Value(header.YMin) + 1};
  const bool stored =
      width >= 1 && lines.height >= 1 && width <= lines.width && !GridRefusal(lines, data.size());
  GridSize grid = stored ? lines : viewerGrid;
  if (grid.width < 1 || grid.height < 1) grid = {1, 1};
  const std::int32_t pictureWidth = width >= 1 && width < grid.width ? width : grid.width;
  const std::size_t n =
      static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
  try {
    out.cells.resize(n);
  } catch (const std::bad_alloc&) {
    return "not enough memory for a picture of " + Cells(grid) + " pixels";
  }
  std::uint8_t* cells = out.cells.data();
  DecodeRuns(data, cells, n);
  if (pictureWidth < grid.width) {
    // Each line's padding left out, the lines moved up in place.
    for (std::int32_t y = 1; y < grid.height; ++y) {
      std::memmove(cells + static_cast<std::size_t>(y) * static_cast<std::size_t>(pictureWidth),
                   cells + static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width),
                   static_cast<std::size_t>(pictureWidth));
    }
    out.cells.resize(static_cast<std::size_t>(pictureWidth) *
                     static_cast<std::size_t>(grid.height));
  }
  out.width = pictureWidth;
  out.height = grid.height;
  out.rgba = false;
  return std::nullopt;
}

}  // namespace tessaly
