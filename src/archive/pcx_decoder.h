// The 256-colour PCX images of version-1 sprites and of PCX files: the 128-byte header, its checks
// and the run-length decoding of the pixel data into palette indices, for the viewer (SetPcx,
// OpenPcx and PcxRle over PcxBuffer) and for everything else (DecodePcx, which has the shape of
// the version-2 decoders of sprite_decoder.h).
//
// Only one kind is taken: one plane of 8 bits per pixel, run-length coded. The palette at the end
// of the data is not read here; the decoder stops as soon as the grid is full and never reaches
// it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprite_decoder.h"
#include "platform/file_io.h"

namespace tessaly {

inline constexpr std::size_t kPcxHeaderSize = 128;
// The longest PCX file read: room for an image of 8192 x 8192 pixels without a single run.
inline constexpr std::uint64_t kLargestPcxFile = 64 * platform::kMiB;
using PcxHeaderCopy = std::array<std::uint8_t, kPcxHeaderSize>;
using PcxField16 = std::array<std::uint8_t, 2>;  // low byte first

// The header fields in file order and width; 16-bit fields stay as their two bytes.
struct PcxHeader {
  std::uint8_t Manufacturer = 0;  // 10 for a PCX file
  std::uint8_t Version = 0;       // never checked
  std::uint8_t Encoding = 0;      // 1: run-length coded
  std::uint8_t BitsPerPixel = 0;
  PcxField16 XMin{};
  PcxField16 YMin{};
  PcxField16 XMax{};
  PcxField16 YMax{};
  PcxField16 HDpi{};
  PcxField16 VDpi{};
  std::array<std::uint8_t, 48> ColorMap{};
  std::uint8_t Reserved = 0;
  std::uint8_t NPlanes = 0;
  PcxField16 BytesPerLine{};
  PcxField16 PaletteInfo{};
  PcxField16 HScreenSize{};
  PcxField16 VScreenSize{};
  std::array<std::uint8_t, 54> Filler{};

  // A 16-bit field as a two's complement number (bytes FF 7F give 32767, 00 80 give -32768).
  static std::int32_t Value(const PcxField16& field);
};

// Palette indices addressed (x, y), stored row by row from the top. A new grid is 1 x 1 holding 0.
class PixelGrid {
 public:
  PixelGrid() = default;
  PixelGrid(std::int32_t width, std::int32_t height);  // both at least 1, all indices 0
  // A new size, both at least 1: all cells 0, unless the cell count stays, which keeps them.
  // When the cells cannot be allocated, the grid stays as it was.
  void Reset(std::int32_t width, std::int32_t height);
  // Takes cells, width x height indices (both at least 1), as the grid's own without a copy.
  void Take(std::int32_t width, std::int32_t height, std::vector<std::uint8_t>&& cells);

  std::int32_t GridWidth() const { return width_; }
  std::int32_t GridHeight() const { return height_; }
  std::uint8_t At(std::int32_t x, std::int32_t y) const {
    return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x)];
  }
  // The cells in decoding order: element k is (k mod GridWidth, k div GridWidth).
  std::vector<std::uint8_t>& Cells() { return cells_; }
  const std::vector<std::uint8_t>& Cells() const { return cells_; }

 private:
  std::int32_t width_ = 1;
  std::int32_t height_ = 1;
  std::vector<std::uint8_t> cells_ = std::vector<std::uint8_t>(1, 0);
};

// Why an image was not taken. The window shows it: an unsupported image gets the message
// MESSAGE/ERR_MSG_0 (followed by the reason, when there is one), a file that could not be read
// its path and reason.
struct PcxRefusal {
  std::optional<platform::FileFailure> unreadable;  // empty: not a kind of PCX the viewer shows
  // An image of the right kind that still cannot be shown: a grid larger than its data can fill
  // or than a sprite may be decoded into (kLargestDecodedSprite), or one larger than the memory
  // left. Empty for an image of another kind.
  std::string reason;
};

// Takes the header of the image in PcxBuffer into the header copy and PcxHeader and checks it:
// Manufacturer, then Encoding, then one plane of 8 bits, then the grid size against the data. A
// run-length stream fills at most 63 cells per two bytes, so a grid of more than 64 cells per
// byte after the header (plus a margin of 1,048,576) cannot come from its data and is refused
// before anything is allocated for it, and so is one of more than kLargestDecodedSprite cells. A
// buffer shorter than a header is refused too. A refusal
// zeroes the header copy and empties PcxBuffer, which is what tells PcxRle to keep the image
// shown before.
std::optional<PcxRefusal> SetPcx(std::vector<std::uint8_t>& PcxBuffer, PcxHeader& header,
                                 PcxHeaderCopy& headerCopy);

// Reads the whole file nam into PcxBuffer, then takes its header as SetPcx does. A file that
// cannot be read (not a regular file, longer than kLargestPcxFile, more than the memory left)
// leaves PcxBuffer empty and the header copy zeroed, like a refused image.
std::optional<PcxRefusal> OpenPcx(const std::string& nam, std::vector<std::uint8_t>& PcxBuffer,
                                  PcxHeader& header, PcxHeaderCopy& headerCopy);

// Decodes the pixel data of PcxBuffer into a new grid. The width comes from (XMax + BytesPerLine)
// / 2, so an even-padded odd-width line keeps its padding byte as an extra column; the data is
// one stream across scan lines. Data that ends early leaves the rest at 0; header values that give
// no column or no row give a 1 x 1 grid holding 0. An empty PcxBuffer (a refused image) leaves
// the grid as it is, and so does a grid larger than the memory left, which is refused.
std::optional<PcxRefusal> PcxRle(const std::vector<std::uint8_t>& PcxBuffer,
                                 const PcxHeader& header, PixelGrid& grid);

// The picture of the PCX file image data as other programs draw it (the PNG export): XMax - XMin +
// 1 columns of YMax - YMin + 1 stored scan lines, the padding at the end of each line left out.
// A header whose lines cannot hold that picture (no column or no row, wider than BytesPerLine)
// gives the viewer's grid (PcxRle), narrowed to the width when that is less. Refused, out kept as
// it was: what SetPcx refuses, and a picture larger than the memory left.
std::optional<std::string> DecodePcx(std::span<const std::uint8_t> data, DecodedSprite& out);

}  // namespace tessaly
