/*
 * Turns PCX bytes into a grid of palette indices in steps that share the caller's buffers. OpenPcx
 * reads a file into PcxBuffer and hands it to SetPcx, which parses the header and accepts or
 * refuses the format. PcxRle then expands the pixel data, so it needs the header that SetPcx
 * filled. A refusal empties PcxBuffer, which PcxRle takes as nothing to decode.
 */
#include "viewer/pcx_decoder.h"

#include <algorithm>
#include <cstring>

#include "archive/number_helpers.h"

namespace tessaly::viewer {
namespace {

// The field's own array size sets how many bytes are copied.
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

std::optional<PcxRefusal> Refuse(std::vector<std::uint8_t>& PcxBuffer, PcxHeaderCopy& headerCopy,
                                 std::optional<platform::FileFailure> unreadable) {
  headerCopy.fill(0);
  PcxBuffer.clear();
  return PcxRefusal{std::move(unreadable)};
}

}  // namespace

std::int32_t PcxHeader::Value(const PcxField16& field) {
  // PCX stores the low byte first, so the second byte goes in as the high one.
  return mFuncs::HexPairToInt(field[1], field[0]);
}

PixelGrid::PixelGrid(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

std::optional<PcxRefusal> SetPcx(std::vector<std::uint8_t>& PcxBuffer, PcxHeader& header,
                                 PcxHeaderCopy& headerCopy) {
  // Zeroed first, so a buffer shorter than the header still parses from defined bytes.
  headerCopy.fill(0);
  std::copy_n(PcxBuffer.begin(), std::min(PcxBuffer.size(), kPcxHeaderSize), headerCopy.begin());
  header = ParseHeader(headerCopy);
  const bool accepted = PcxBuffer.size() >= kPcxHeaderSize && header.Manufacturer == 10 &&
                        header.Encoding == 1 && header.NPlanes == 1 && header.BitsPerPixel == 8;
  if (!accepted) return Refuse(PcxBuffer, headerCopy, std::nullopt);
  return std::nullopt;
}

std::optional<PcxRefusal> OpenPcx(const std::string& nam, std::vector<std::uint8_t>& PcxBuffer,
                                  PcxHeader& header, PcxHeaderCopy& headerCopy) {
  PcxBuffer.clear();
  if (auto failure = platform::ReadWholeFile(nam, PcxBuffer)) {
    return Refuse(PcxBuffer, headerCopy, std::move(failure));
  }
  return SetPcx(PcxBuffer, header, headerCopy);
}

void PcxRle(const std::vector<std::uint8_t>& PcxBuffer, const PcxHeader& header, PixelGrid& grid) {
  // After a refusal the grid keeps its previous contents.
  if (PcxBuffer.empty()) return;
  const std::int32_t xMax = PcxHeader::Value(header.XMax);
  const std::int32_t yMax = PcxHeader::Value(header.YMax);
  // With xMax 98 and 100 bytes per line the width is 198 / 2 + 1 = 100, so the padding byte gets a
  // column too.
  const std::int32_t bytesPerLine = PcxHeader::Value(header.BytesPerLine);
  // Division in floating point truncated toward zero, so a sum of -1 still gives one column.
  const std::int32_t width = mFuncs::FixToLong((xMax + bytesPerLine) / 2.0) + 1;
  const std::int32_t height = yMax + 1;
  if (width < 1 || height < 1) {
    grid = PixelGrid();
    return;
  }
  grid = PixelGrid(width, height);

  std::vector<std::uint8_t>& cells = grid.Cells();
  const std::size_t size = PcxBuffer.size();
  std::size_t s = kPcxHeaderSize;
  std::size_t t = 0;
  // Runs may cross row ends; cells the data doesn't reach stay 0.
  while (t < cells.size() && s < size) {
    const std::uint8_t b = PcxBuffer[s];
    const std::size_t count = b & 0x3F;
    // 0xC5 0x07 writes five cells of 7, while 0xC0, whose count is 0, is stored as the pixel 192.
    if ((b & 0xC0) == 0xC0 && count != 0) {
      if (s + 1 >= size) break;
      // Cuts a run that would pass the grid's end.
      const std::size_t n = std::min(count, cells.size() - t);
      std::memset(cells.data() + t, PcxBuffer[s + 1], n);
      t += n;
      s += 2;
    } else {
      cells[t++] = b;
      ++s;
    }
  }
}

}  // namespace tessaly::viewer
