#include "archive/pcx_encoder.h"

#include <algorithm>
#include <new>

#include "archive/little_endian.h"

namespace tessaly {
namespace {

constexpr std::size_t kHeaderSize = 128;

// Version 5, 72 dots per inch, PaletteInfo 1 (colour), as paint programs write them.
void PutHeader(std::vector<std::uint8_t>& out, std::int32_t width, std::int32_t height,
               std::int32_t bytesPerLine) {
  out.assign(kHeaderSize, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  WriteU16(out, 8, static_cast<std::uint16_t>(width - 1));
  WriteU16(out, 10, static_cast<std::uint16_t>(height - 1));
  WriteU16(out, 12, 72);
  WriteU16(out, 14, 72);
  out[65] = 1;
  WriteU16(out, 66, static_cast<std::uint16_t>(bytesPerLine));
  WriteU16(out, 68, 1);
}

// One scan line's codes from out on, padded with index 0 to bytesPerLine; returns the end of
// what it wrote, at most two bytes a pixel. A run code carries at most 63 repeats. A single index
// below 0xC0 is its own code.
std::uint8_t* PutLine(std::uint8_t* out, const std::uint8_t* line, std::int32_t width,
                      std::int32_t bytesPerLine) {
  std::int32_t x = 0;
  while (x < bytesPerLine) {
    const std::uint8_t value = x < width ? line[x] : 0;
    std::int32_t end = x + 1;
    const std::int32_t most = std::min(bytesPerLine, x + 63);
    if (x < width) {
      const std::int32_t stored = std::min(width, most);
      while (end < stored && line[end] == value) ++end;
    }
    // The padding after the stored pixels is index 0.
    if (value == 0 && end >= width) end = most;
    const std::int32_t count = end - x;
    if (count == 1 && value < 0xC0) {
      *out++ = value;
    } else {
      *out++ = static_cast<std::uint8_t>(0xC0 | count);
      *out++ = value;
    }
    x = end;
  }
  return out;
}

}  // namespace

std::optional<std::string> PcxSizeRefusal(std::int32_t width, std::int32_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) return "an image of " + size + " pixels has no pixels";
  if (width > kLargestPcxWidth || height > kLargestPcxHeight) {
    return "an image of " + size + " pixels is larger than a PCX file holds";
  }
  return std::nullopt;
}

std::optional<std::string> EncodePcxImage(std::int32_t width, std::int32_t height,
                                          std::span<const std::uint8_t> indices,
                                          const Palette& palette, std::vector<std::uint8_t>& file) {
  if (auto refused = PcxSizeRefusal(width, height)) return refused;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (indices.size() < cells) {
    return "an image of " + size + " pixels needs " + std::to_string(cells) + " indices, not " +
           std::to_string(indices.size());
  }
  const std::int32_t bytesPerLine = (width + 1) / 2 * 2;
  std::vector<std::uint8_t> out;
  try {
    // Room for the most the codes can take, two bytes a pixel (single indices of 0xC0 and
    // above); cut to what they took.
    PutHeader(out, width, height, bytesPerLine);
    out.resize(kHeaderSize +
               2 * static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height) + 1 +
               kPaletteSize);
    std::uint8_t* end = out.data() + kHeaderSize;
    for (std::int32_t y = 0; y < height; ++y) {
      end = PutLine(end,
                    indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    width, bytesPerLine);
    }
    *end++ = 0x0C;
    end = std::copy(palette.begin(), palette.end(), end);
    out.resize(static_cast<std::size_t>(end - out.data()));
  } catch (const std::bad_alloc&) {
    return "not enough memory for the PCX image of " + size + " pixels";
  }
  file = std::move(out);
  return std::nullopt;
}

}  // namespace tessaly
