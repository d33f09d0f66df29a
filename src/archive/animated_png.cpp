/*
 * Builds the whole animation in memory and hands it over only at the end. Each frame passes
 * through EncodeRgbaPng, ChunksOf splits the result into views, and PutChunk writes the wanted
 * pieces out again with fresh lengths and CRCs. The first frame also supplies the header chunks
 * for the file, while later frames give only their image data. One sequence counter runs through
 * the fcTL and fdAT chunks, so the order in which chunks are made is the order they must be
 * written in.
 */
#include "archive/animated_png.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "archive/png_image.h"

namespace tessaly {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void PutBig16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
std::uint32_t Big32(const std::uint8_t* at) {
  // Each byte is widened before its shift, since a byte of 0x80 or more promoted to int and
  // shifted by 24 would reach the sign bit.
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) |
         at[3];
}

// A chunk of type and data, with its length and CRC.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // Taken only after both inserts, which may move the buffer. The CRC covers type and data but not
  // the length.
  const auto* crcStart = out.data() + start;
  PutBig32(out,
           static_cast<std::uint32_t>(crc32(0, crcStart, static_cast<uInt>(out.size() - start))));
}

struct Chunk {
  // Both views point into the PNG bytes given to ChunksOf, which must outlive the chunk.
  std::string_view type;
  std::span<const std::uint8_t> data;
};

// The chunks of a PNG file that EncodeRgbaPng wrote.
std::vector<Chunk> ChunksOf(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  std::size_t at = kSignature.size();
  // 12 is the length, type and CRC around the data, so an empty IEND at the very end still fits,
  // and the subtraction below cannot wrap.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Big32(png.data() + at);
    if (length > png.size() - at - 12) break;
    chunks.push_back({std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4),
                      std::span(png.data() + at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

}  // namespace

std::optional<std::string> EncodeAnimatedPng(std::int32_t width, std::int32_t height,
                                             std::span<const AnimatedPngFrame> frames,
                                             std::uint32_t plays, std::vector<std::uint8_t>& file) {
  if (frames.empty()) return "an animation needs a frame";
  try {
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::uint32_t sequence = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
      std::vector<std::uint8_t> png;
      if (auto reason = EncodeRgbaPng(width, height, frames[f].rgba, png)) return reason;
      const std::vector<Chunk> chunks = ChunksOf(png);
      std::vector<std::uint8_t> control;
      // Numbered before the frame's fdAT chunks: with one IDAT per frame, three frames give fcTL
      // 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
      PutBig32(control, sequence++);
      PutBig32(control, static_cast<std::uint32_t>(width));
      PutBig32(control, static_cast<std::uint32_t>(height));
      PutBig32(control, 0);  // x offset
      PutBig32(control, 0);  // y offset
      PutBig16(control, frames[f].delay);
      PutBig16(control, 60);  // ticks of 1/60 s
      control.push_back(0);   // dispose: none; the next frame covers the canvas
      control.push_back(0);   // blend: source, replacing the canvas
      bool controlled = false;
      for (const Chunk& chunk : chunks) {
        if (chunk.type == "IEND") continue;
        if (chunk.type != "IDAT") {
          if (f == 0) PutChunk(out, chunk.type, chunk.data);
          if (f == 0 && chunk.type == "IHDR") {
            std::vector<std::uint8_t> animation;
            PutBig32(animation, static_cast<std::uint32_t>(frames.size()));
            PutBig32(animation, plays);
            PutChunk(out, "acTL", animation);
          }
          continue;
        }
        // An encoded frame may hold several IDAT chunks, but its fcTL goes out once, before the
        // first.
        if (!controlled) {
          PutChunk(out, "fcTL", control);
          controlled = true;
        }
        if (f == 0) {
          PutChunk(out, "IDAT", chunk.data);
          continue;
        }
        std::vector<std::uint8_t> data;
        PutBig32(data, sequence++);
        data.insert(data.end(), chunk.data.begin(), chunk.data.end());
        PutChunk(out, "fdAT", data);
      }
    }
    PutChunk(out, "IEND", {});
    // Reached only on success, so an error return leaves the caller's file as it was.
    file = std::move(out);
  } catch (const std::bad_alloc&) {
    return "not enough memory for the animated PNG";
  }
  return std::nullopt;
}

}  // namespace tessaly
