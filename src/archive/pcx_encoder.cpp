#include "archive/pcx_encoder.h"

#include <new>

namespace tessaly {
namespace {

constexpr std::size_t kHeaderSize = 128;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Version 5, 72 dots per inch, PaletteInfo 1 (colour), as paint programs write them.
void PutHeader(std::vector<std::uint8_t>& out, std::int32_t width, std::int32_t height,
               std::int32_t bytesPerLine) {
  out.assign(kHeaderSize, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  Put16(out, 8, width - 1);
  Put16(out, 10, height - 1);
  Put16(out, 12, 72);
  Put16(out, 14, 72);
  out[65] = 1;
  Put16(out, 66, bytesPerLine);
  Put16(out, 68, 1);
}

// A run code carries at most 63 repeats. A single index below 0xC0 is its own code.
void PutLine(std::vector<std::uint8_t>& out, const std::uint8_t* line, std::int32_t width,
             std::int32_t bytesPerLine) {
  auto pixel = [&](std::int32_t x) -> std::uint8_t { return x < width ? line[x] : 0; };
  std::int32_t x = 0;
  while (x < bytesPerLine) {
    const std::uint8_t value = pixel(x);
    std::int32_t count = 1;
    while (x + count < bytesPerLine && count < 63 && pixel(x + count) == value) ++count;
    if (count == 1 && value < 0xC0) {
      out.push_back(value);
    } else {
      out.push_back(static_cast<std::uint8_t>(0xC0 | count));
      out.push_back(value);
    }
    x += count;
  }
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
    // Room for a byte a pixel, which only single indices of 0xC0 and above exceed.
    out.reserve(kHeaderSize +
                static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height) + 1 +
                kPaletteSize);
    PutHeader(out, width, height, bytesPerLine);
    for (std::int32_t y = 0; y < height; ++y) {
      PutLine(out, indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
              width, bytesPerLine);
    }
    out.push_back(0x0C);
    out.insert(out.end(), palette.begin(), palette.end());
  } catch (const std::bad_alloc&) {
    return "not enough memory for the PCX image of " + size + " pixels";
  }
  file = std::move(out);
  return std::nullopt;
}

}  // namespace tessaly
