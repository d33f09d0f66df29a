/*
 * Builds a palette PNG in memory with libpng and only then writes it to disk, so a failed encoding
 * leaves the file at the path untouched. WritePng checks the dimensions against the span, Encode
 * drives libpng, and Append gathers the output in a Sink. A failure shows either as Encode's false
 * result or as the sink's full flag, and WritePng checks both.
 */
#include "cli/png_file.h"

#include <png.h>

#include <new>
#include <vector>

namespace tessaly::cli {
namespace {

struct Sink {
  std::vector<std::uint8_t> bytes;
  bool full = false;  // memory ran out; the file is refused afterwards
};

// No exception may leave through libpng's C code.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // Once a chunk is lost, later ones are dropped too; libpng is not told and encodes on to the
  // end.
  if (sink->full) return;
  try {
    sink->bytes.insert(sink->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    sink->full = true;
  }
}

// The sink is no FILE, and without a flush function libpng would fall back to one that flushes a
// FILE.
void Flush(png_structp) {}

// libpng reports its errors by longjmp; the encoder runs in a function of its own, with nothing
// there that a jump could skip the destructor of.
bool Encode(std::int32_t width, std::int32_t height, std::size_t stride, const std::uint8_t* cells,
            const Palette& palette, Sink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A null info and a return by longjmp both end here; png_destroy_write_struct accepts the null
  // info.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, &Append, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colors[256];
  for (int i = 0; i < 256; ++i) {
    // The palette is flat, three bytes a colour: colour 2 takes bytes 6, 7 and 8.
    colors[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colors, 256);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < height; ++y) {
    png_write_row(png, cells + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<platform::FileFailure> WritePng(const std::string& path, std::int32_t width,
                                              std::int32_t height, std::size_t stride,
                                              std::span<const std::uint8_t> indices,
                                              const Palette& palette) {
  // The last row needs its full stride as well: 5 x 3 pixels with stride 8 need 24 indices.
  if (width < 1 || height < 1 || stride < static_cast<std::size_t>(width) ||
      indices.size() < stride * static_cast<std::size_t>(height)) {
    return platform::FileFailure{path, "the image has no pixels to write", true};
  }
  Sink sink;
  if (!Encode(width, height, stride, indices.data(), palette, sink) || sink.full) {
    return platform::FileFailure{path, "the PNG image could not be made in memory", false};
  }
  return platform::WriteWholeFile(path, sink.bytes, platform::Replace::BySwap);
}

}  // namespace tessaly::cli
