/*
 * Turns PNG data into pixel cells in memory and back, by means of libpng. DecodePng pushes a
 * sprite's stream through the progressive reader, whose callbacks fill a Decoding; DecodePngFile
 * lets libpng pull a whole file through FileInput. Both assign their output only on success. The
 * encoding functions describe their arguments as a Picture, which EncodePicture checks and Encode
 * turns into bytes in a Sink; the writing ones then hand those bytes to platform::WriteWholeFile.
 * Errors in libpng arrive by longjmp, so objects with destructors live outside the frames it jumps
 * across, and callers get a reason as text.
 */
#include "archive/png_image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

namespace tessaly {
namespace {

// libpng reports errors by longjmp to the setjmp of the step that runs it (Guarded). The frames it
// jumps across, libpng's own and the callbacks and steps here, hold nothing with a destructor.
template <typename Step>
bool Guarded(png_structp png, Step&& step) {
  // setjmp gives 0 when first called and non-zero when libpng jumps back here. The jump target is
  // good only while this frame is live, so a libpng call that can raise an error belongs inside
  // step.
  if (setjmp(png_jmpbuf(png))) return false;
  step();
  return true;
}

// libpng's last error, kept by OnError.
using PngMessage = std::array<char, 160>;

// What the decoding has come to. libpng calls back into it from C, so the callbacks throw nothing
// and keep their reasons as codes; the texts are made once libpng has returned.
struct Decoding {
  // The size and format the caller expects, set before libpng runs; OnHeader holds the stream to
  // them.
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool rgba = false;
  // Set before png_error is called, because DecodePng looks here first and the message then says
  // only "refused".
  enum class Refusal {
    None,
    SizeDiffers,
    NotIndexed,
    OtherBytes,
    NoMemory
  } refusal = Refusal::None;
  png_uint_32 pngWidth = 0;
  png_uint_32 pngHeight = 0;
  bool started = false;  // the header was read and the grid made
  // Distance between rows in cells: the width, or four times it for rgba.
  std::size_t rowBytes = 0;
  // Zeroed when made, so rows that a short stream never delivers read as 0.
  std::vector<std::uint8_t> cells;
  PngMessage message;
};

// libpng requires that an error handler does not return, hence the jump. The text is copied first,
// cut to 159 characters and a terminator.
void OnError(png_structp png, png_const_charp message) {
  auto* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(kept->data(), kept->size(), "%s", message);
  png_longjmp(png, 1);
}

// Takes libpng's warnings, which its default handler would print; decoding goes on after them.
void Ignore(png_structp, png_const_charp) {}

// Asks libpng for one byte of index per pixel, or four of red, green, blue and alpha.
void SetOutput(png_structp png, bool rgba) {
  if (rgba) {
    // Expanding turns palette, low-bit grey and tRNS data into full samples. A palette image
    // without tRNS becomes RGB here and then gets alpha 255 from png_set_add_alpha; an image with
    // alpha keeps its own.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    // Spreads packed pixels over whole bytes without scaling them, so they stay indices: a 4-bit
    // byte 0x3A becomes 3 and 10.
    png_set_packing(png);
  }
  png_set_interlace_handling(png);
}

// Catches the exception here because it would otherwise leave OnHeader through libpng's C frames.
bool Allocated(std::vector<std::uint8_t>& cells, std::size_t count) noexcept {
  try {
    cells.assign(count, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// libpng calls this once it has read everything before the image data. The size is compared before
// anything is allocated, so the grid never grows beyond what the caller asked for.
void OnHeader(png_structp png, png_infop info) {
  auto* d = static_cast<Decoding*>(png_get_progressive_ptr(png));
  d->pngWidth = png_get_image_width(png, info);
  d->pngHeight = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  using Refusal = Decoding::Refusal;
  if (d->pngWidth != static_cast<png_uint_32>(d->width) ||
      d->pngHeight != static_cast<png_uint_32>(d->height)) {
    d->refusal = Refusal::SizeDiffers;
  } else if (!d->rgba &&
             ((colorType != PNG_COLOR_TYPE_PALETTE && colorType != PNG_COLOR_TYPE_GRAY) ||
              png_get_bit_depth(png, info) > 8)) {
    // Grey of up to 8 bits passes, since its raw samples serve as indices. An rgba sprite skips
    // this test because SetOutput converts the other colour types.
    d->refusal = Refusal::NotIndexed;
  }
  if (d->refusal != Refusal::None) png_error(png, "refused");
  SetOutput(png, d->rgba);
  // Only after this call does png_get_rowbytes count the converted output: a row of 10 pixels at 4
  // bits is 5 bytes before it and 10 after.
  png_read_update_info(png, info);
  d->rowBytes = static_cast<std::size_t>(d->width) * (d->rgba ? 4 : 1);
  // OnRow lets libpng write whole rows into cells, so a row of another length would run into the
  // next one or past the end.
  if (png_get_rowbytes(png, info) != d->rowBytes)
    d->refusal = Refusal::OtherBytes;
  else if (!Allocated(d->cells, d->rowBytes * static_cast<std::size_t>(d->height))) {
    d->refusal = Refusal::NoMemory;
  }
  if (d->refusal != Refusal::None) png_error(png, "refused");
  d->started = true;
}

// Rows come as they are decoded; an interlaced image's row again in each pass that has pixels of
// it, which libpng merges with what the row holds.
void OnRow(png_structp png, png_bytep row, png_uint_32 number, int) {
  auto* d = static_cast<Decoding*>(png_get_progressive_ptr(png));
  // In an interlaced image libpng passes a null row when the pass brings nothing new for it; what
  // cells holds then stands.
  if (row == nullptr || number >= static_cast<png_uint_32>(d->height)) return;
  png_progressive_combine_row(png, d->cells.data() + number * d->rowBytes, row);
}

// A read struct of libpng and its info, whose errors are kept in message.
class PngReader {
 public:
  // libpng keeps the address of message for OnError, so message must outlive the reader. If either
  // struct cannot be made, info_ stays null and Made() is false.
  explicit PngReader(PngMessage& message)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, &OnError, &Ignore)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  // Also runs for a half-made reader; libpng skips the pointers that are null.
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  // The reader owns both structs, and a copy would free them a second time.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool Made() const { return info_ != nullptr; }
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

std::string Size(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

// A stream that stops early after its header still succeeds, with the missing rows left 0; one
// that libpng finds damaged is refused, even if rows had already come.
std::optional<std::string> DecodePng(std::span<const std::uint8_t> data, std::int32_t width,
                                     std::int32_t height, bool rgba, DecodedSprite& out) {
  const std::string size = Size(static_cast<std::uint32_t>(std::max(width, 0)),
                                static_cast<std::uint32_t>(std::max(height, 0)));
  if (width < 1 || height < 1) {
    return "a sprite of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels has no pixels to show";
  }
  if (width > kLargestPngSide || height > kLargestPngSide) {
    return "a PNG sprite of " + size + " pixels is over " + std::to_string(kLargestPngSide) +
           " on a side";
  }
  constexpr std::size_t kLengthField = 4;
  // The first four bytes are passed over unread. Data shorter than that gives an empty stream,
  // which ends up refused as having no header.
  const std::size_t skipped = std::min(data.size(), kLengthField);
  Decoding decoding;
  decoding.width = width;
  decoding.height = height;
  decoding.rgba = rgba;
  // Declared after decoding, so it is destroyed first and libpng never holds a dangling message or
  // progress pointer.
  PngReader reader(decoding.message);
  if (!reader.Made()) return std::string("not enough memory to read a PNG sprite");
  png_set_progressive_read_fn(reader.Png(), &decoding, &OnHeader, &OnRow, nullptr);
  // libpng takes the stream as it comes and hands over each row once decoded, so a stream that
  // ends early still gives the rows before.
  png_structp png = reader.Png();
  png_infop info = reader.Info();
  const bool whole = Guarded(png, [&] {
    png_process_data(png, info, const_cast<png_bytep>(data.data() + skipped),
                     data.size() - skipped);
  });
  using Refusal = Decoding::Refusal;
  // Looked at before whole, since a refusal also leaves by png_error and would otherwise be
  // reported as damage.
  switch (decoding.refusal) {
    case Refusal::None:
      break;
    case Refusal::SizeDiffers:
      return "the PNG is " + Size(decoding.pngWidth, decoding.pngHeight) + " pixels, its sprite " +
             size;
    case Refusal::NotIndexed:
      return std::string("an indexed sprite holds a PNG without palette indices");
    case Refusal::OtherBytes:
      return std::string("the PNG does not decode to ") + (rgba ? "4 bytes" : "1 byte") +
             " a pixel";
    case Refusal::NoMemory:
      return "not enough memory for a PNG sprite of " + size + " pixels";
  }
  if (!whole) return std::string("the PNG data is damaged: ") + decoding.message.data();
  // Running out of input is no error to the progressive reader: it waits for more and returns
  // normally, so only started shows that no grid was made.
  if (!decoding.started) return std::string("the PNG data ends before its header");
  out = {width, height, rgba, std::move(decoding.cells)};
  return std::nullopt;
}

namespace {

// A whole file that libpng reads from memory; reading past its end is an error.
struct FileInput {
  std::span<const std::uint8_t> bytes;
  // Never exceeds bytes.size(), which keeps the subtraction in ReadFileInput from wrapping.
  std::size_t at = 0;
};

void ReadFileInput(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<FileInput*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to the position, so a huge length cannot
  // overflow: at 90 of 100 bytes, a request for 12 exceeds the 10 left.
  if (length > in->bytes.size() - in->at) png_error(png, "the file ends before its image does");
  std::memcpy(out, in->bytes.data() + in->at, length);
  in->at += length;
}

std::string Mib(std::uint64_t bytes) {
  // Rounds up, so one byte over 1 MiB reads as 2 MiB.
  return std::to_string((bytes + platform::kMiB - 1) / platform::kMiB) + " MiB";
}

}  // namespace

// Takes the size from the file itself, within limits, and checks it before allocating. Unlike
// DecodePng, it refuses a file that ends early, because ReadFileInput raises an error there.
std::optional<std::string> DecodePngFile(std::span<const std::uint8_t> file,
                                         const PictureLimits& limits, SpritePicture& out) {
  PngMessage message{};
  PngReader reader(message);
  if (!reader.Made()) return std::string("not enough memory to read a PNG file");
  png_structp png = reader.Png();
  png_infop info = reader.Info();
  FileInput input{file};
  png_set_read_fn(png, &input, &ReadFileInput);
  const auto damaged = [&] { return std::string("the PNG file is damaged: ") + message.data(); };
  if (!Guarded(png, [&] { png_read_info(png, info); })) return damaged();

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Only a palette image stays as indices; grey, unlike in DecodePng, becomes four bytes a pixel.
  const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  const std::string size = Size(width, height);
  if (width > static_cast<png_uint_32>(limits.largestSide) ||
      height > static_cast<png_uint_32>(limits.largestSide)) {
    return "the PNG file's picture of " + size + " pixels is over " +
           std::to_string(limits.largestSide) + " pixels on a side";
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (indexed ? 1 : 4);
  // A picture of 300 x 200 takes 60000 bytes as indices and 240000 as colours. The product is made
  // in 64 bits so that a narrower size_t cannot cut it before the comparison.
  const std::uint64_t cellBytes = std::uint64_t{rowBytes} * height;
  if (cellBytes > limits.largestBytes) {
    return "the PNG file's picture of " + size + " pixels would take " + Mib(cellBytes) +
           ", more than the " + Mib(limits.largestBytes) + " a picture may take";
  }
  if (!Guarded(png, [&] {
        SetOutput(png, !indexed);
        png_read_update_info(png, info);
      })) {
    return damaged();
  }
  // The row pointers below lie rowBytes apart in cells, so libpng must write exactly that much for
  // each.
  if (png_get_rowbytes(png, info) != rowBytes) {
    return std::string("the PNG file does not decode to ") + (indexed ? "1 byte" : "4 bytes") +
           " a pixel";
  }
  // Both vectors live outside the guarded steps, so an error's jump does not skip their
  // destructors.
  SpritePicture picture;
  std::vector<png_bytep> rows;
  try {
    picture.cells.resize(static_cast<std::size_t>(cellBytes));
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    return "not enough memory for a picture of " + size + " pixels";
  }
  // These point into cells, which must not be resized until the image is read.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = picture.cells.data() + y * rowBytes;
  if (!Guarded(png, [&] {
        // png_read_image runs every interlace pass itself. png_read_end then reads on to the end
        // of the file's chunks, so damage behind the pixels refuses the file too.
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
      })) {
    return damaged();
  }
  picture.width = static_cast<std::int32_t>(width);
  picture.height = static_cast<std::int32_t>(height);
  picture.rgba = !indexed;
  if (indexed) {
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) == 0 || count < 1) {
      return std::string("the PNG file's picture of palette indices has no palette");
    }
    for (int i = 0; i < count && i < 256; ++i) {
      picture.palette[3 * i] = colors[i].red;
      picture.palette[3 * i + 1] = colors[i].green;
      picture.palette[3 * i + 2] = colors[i].blue;
    }
    picture.colorCount = std::min(count, 256);
    // Ensures that each index has a colour: with 16 colours, index 16 is refused. The offset gives
    // the pixel for the text: 37 at width 10 is (7, 3).
    const auto beyond =
        std::find_if(picture.cells.begin(), picture.cells.end(),
                     [&](std::uint8_t index) { return index >= picture.colorCount; });
    if (beyond != picture.cells.end()) {
      const auto k = static_cast<std::size_t>(beyond - picture.cells.begin());
      return "pixel (" + std::to_string(k % width) + ", " + std::to_string(k / width) +
             ") has index " + std::to_string(*beyond) + ", beyond the palette's " +
             std::to_string(picture.colorCount) + " colours";
    }
  }
  out = std::move(picture);
  return std::nullopt;
}

namespace {

struct Sink {
  std::vector<std::uint8_t> bytes;
  bool full = false;  // memory ran out; the file is refused afterwards
};

// No exception may leave through libpng's C code.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // After a failed insert the rest is dropped and libpng runs on to its end, so the bytes are
  // incomplete and EncodePicture must check full.
  if (sink->full) return;
  try {
    sink->bytes.insert(sink->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    sink->full = true;
  }
}

// Does nothing, as the bytes are already in memory, but must be given: for a null function libpng
// falls back to flushing the sink as a stdio file.
void Flush(png_structp) {}

// The rows of a picture and how libpng is to take them.
struct Picture {
  // Neither cells nor palette is owned; both must live until Encode returns.
  std::int32_t width;
  std::int32_t height;
  // Bytes from the start of one row to the next, which may be more than the row's pixels take.
  std::size_t stride;
  const std::uint8_t* cells;
  int colorType;
  const Palette* palette;  // for PNG_COLOR_TYPE_PALETTE
  bool transparentZero;    // with a palette: a tRNS chunk giving index 0 alpha 0
};

// Runs in a function of its own, with nothing there that libpng's longjmp could skip the
// destructor of.
bool Encode(const Picture& picture, Sink& sink) {
  // Without handlers of its own, libpng's default error handler jumps to the setjmp below. Its
  // text is not kept, so EncodePicture gives a fixed reason.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Reached again by the jump on any later error. png and info are not changed between the setjmp
  // and that jump, so their values still hold for the clean-up.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, &Append, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, picture.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (picture.palette != nullptr) {
    png_color colors[256];
    // All 256 entries are written, so every byte value in the cells has a colour.
    for (int i = 0; i < 256; ++i) {
      const Palette& p = *picture.palette;
      colors[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
    }
    png_set_PLTE(png, info, colors, 256);
    // Sprites of indices: level 5 writes the sample character's 310 sprites 2.3 % larger than
    // the default 6, for 12 % less time.
    png_set_compression_level(png, 5);
    if (picture.transparentZero) {
      png_byte alpha = 0;  // for index 0; the indices after it stay opaque
      png_set_tRNS(png, info, &alpha, 1, nullptr);
    }
  }
  // Writes the header, with the palette and tRNS set above, so those must come first; the filler
  // is a change to the rows and is set after it.
  png_write_info(png, info);
  // Rows of red, green, blue and alpha written as RGB: the alpha bytes are left out.
  if (picture.colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.cells + static_cast<std::size_t>(y) * picture.stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Why a picture was not encoded: its cells do not make an image (refused), or memory ran out.
struct Unencoded {
  std::string reason;
  bool refused;
};

// Cells must cover stride times height, padding of the last row included: stride 110 and height 20
// need 2200. Sizes below 1 are caught first, before the height is cast to an unsigned type.
std::optional<Unencoded> EncodePicture(const Picture& picture, std::size_t cellCount,
                                       std::size_t rowBytes, std::vector<std::uint8_t>& file) {
  if (picture.width < 1 || picture.height < 1 || picture.stride < rowBytes ||
      cellCount < picture.stride * static_cast<std::size_t>(picture.height)) {
    return Unencoded{"the image has no pixels to write", true};
  }
  Sink sink;
  // Both tests are needed: Encode returns true even when the sink ran out of memory.
  if (!Encode(picture, sink) || sink.full) {
    return Unencoded{"the PNG image could not be made in memory", false};
  }
  file = std::move(sink.bytes);
  return std::nullopt;
}

// Keeps the address of the image's palette, so image must outlive the result.
Picture IndexedPicture(const IndexedPng& image) {
  return {image.width,          image.height,           image.stride,
          image.indices.data(), PNG_COLOR_TYPE_PALETTE, &image.palette,
          image.transparentZero};
}

std::size_t RgbaRowBytes(std::int32_t width) {
  // A negative width gives 0 instead of wrapping to a huge size; EncodePicture then refuses the
  // picture.
  return 4 * static_cast<std::size_t>(std::max(width, 0));
}

Picture RgbaPicture(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rgba,
                    int colorType = PNG_COLOR_TYPE_RGB_ALPHA) {
  // Rows lie without padding, and the null palette makes Encode skip the palette, tRNS and
  // compression settings.
  return {width, height, RgbaRowBytes(width), rgba.data(), colorType, nullptr, false};
}

std::optional<std::string> Reason(std::optional<Unencoded> unencoded) {
  if (!unencoded) return std::nullopt;
  return std::move(unencoded->reason);
}

// Encodes fully in memory first, so a picture that fails to encode leaves the file at path
// untouched. The failure carries on whether the picture itself was refused or memory ran out.
std::optional<platform::FileFailure> Write(const std::string& path, const Picture& picture,
                                           std::size_t cellCount, std::size_t rowBytes) {
  std::vector<std::uint8_t> file;
  if (auto unencoded = EncodePicture(picture, cellCount, rowBytes, file)) {
    return platform::FileFailure{path, std::move(unencoded->reason), unencoded->refused};
  }
  return platform::WriteWholeFile(path, file);
}

}  // namespace

std::optional<std::string> EncodeIndexedPng(const IndexedPng& image,
                                            std::vector<std::uint8_t>& file) {
  return Reason(EncodePicture(IndexedPicture(image), image.indices.size(),
                              static_cast<std::size_t>(std::max(image.width, 0)), file));
}

std::optional<std::string> EncodeRgbaPng(std::int32_t width, std::int32_t height,
                                         std::span<const std::uint8_t> rgba,
                                         std::vector<std::uint8_t>& file) {
  return Reason(
      EncodePicture(RgbaPicture(width, height, rgba), rgba.size(), RgbaRowBytes(width), file));
}

// The input still has four bytes a pixel: a row of 10 pixels is 40 bytes here and 30 once Encode
// has left out alpha.
std::optional<std::string> EncodeRgbPng(std::int32_t width, std::int32_t height,
                                        std::span<const std::uint8_t> rgba,
                                        std::vector<std::uint8_t>& file) {
  return Reason(EncodePicture(RgbaPicture(width, height, rgba, PNG_COLOR_TYPE_RGB), rgba.size(),
                              RgbaRowBytes(width), file));
}

std::optional<platform::FileFailure> WriteIndexedPng(const std::string& path,
                                                     const IndexedPng& image) {
  return Write(path, IndexedPicture(image), image.indices.size(),
               static_cast<std::size_t>(std::max(image.width, 0)));
}

std::optional<platform::FileFailure> WriteRgbaPng(const std::string& path, std::int32_t width,
                                                  std::int32_t height,
                                                  std::span<const std::uint8_t> rgba) {
  return Write(path, RgbaPicture(width, height, rgba), rgba.size(), RgbaRowBytes(width));
}

}  // namespace tessaly
