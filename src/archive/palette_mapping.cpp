#include "archive/palette_mapping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <variant>
#include <vector>

namespace tessaly {
namespace {

std::uint32_t RgbAt(const std::uint8_t* color) {
  return static_cast<std::uint32_t>(color[0]) | static_cast<std::uint32_t>(color[1]) << 8 |
         static_cast<std::uint32_t>(color[2]) << 16;
}

// Colours (red, green, blue packed as RgbAt packs them) and the index each has, for at most 256
// colours: an open-addressed table, so that a look-up costs a multiplication and a compare or two.
class ColorIndex {
 public:
  // The index of rgb, or -1.
  int Find(std::uint32_t rgb) const {
    for (std::size_t slot = SlotOf(rgb);; slot = (slot + 1) % kSlots) {
      if (keys_[slot] == (rgb | kUsed)) return indices_[slot];
      if (keys_[slot] == 0) return -1;
    }
  }
  // rgb must not be held yet.
  void Add(std::uint32_t rgb, std::uint8_t index) {
    std::size_t slot = SlotOf(rgb);
    while (keys_[slot] != 0) slot = (slot + 1) % kSlots;
    keys_[slot] = rgb | kUsed;
    indices_[slot] = index;
  }

 private:
  static constexpr std::size_t kSlots = 1024;  // a quarter full at most
  static constexpr std::uint32_t kUsed = 1u << 24;
  static std::size_t SlotOf(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 22; }

  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> indices_{};
};

std::string Hex(std::uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (const std::uint32_t part : {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 15];
  }
  return text;
}

std::string PixelName(const SpritePicture& picture, std::size_t k) {
  const auto width = static_cast<std::size_t>(picture.width);
  return "pixel (" + std::to_string(k % width) + ", " + std::to_string(k / width) + ")";
}

std::string PartialAlpha(const SpritePicture& picture, std::size_t k, std::uint8_t alpha) {
  return PixelName(picture, k) + " has alpha " + std::to_string(alpha) +
         ": only pixels of alpha 0 (transparent) or 255 (opaque) become palette indices";
}

std::string NotInPalette(const SpritePicture& picture, std::size_t k, std::uint32_t rgb) {
  return PixelName(picture, k) + " has the colour " + Hex(rgb) +
         ", which the palette does not hold from index 1 up";
}

std::string NoMemory(const SpritePicture& picture) {
  return "not enough memory for the indices of a picture of " + std::to_string(picture.width) +
         " x " + std::to_string(picture.height) + " pixels";
}

std::size_t PixelCount(const SpritePicture& picture) {
  return static_cast<std::size_t>(std::max(picture.width, 0)) *
         static_cast<std::size_t>(std::max(picture.height, 0));
}

// Why the cells do not make the picture its size says, or nothing.
std::optional<std::string> Malformed(const SpritePicture& picture) {
  if (picture.cells.size() == PixelCount(picture) * (picture.rgba ? 4 : 1)) return std::nullopt;
  return "a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
         " pixels holds " + std::to_string(picture.cells.size()) + " bytes";
}

// The refusal of an RGBA picture with more opaque colours than indices, found at pixel from: a
// pixel of partial alpha after it, or else the count of all its opaque colours.
std::string TooManyColors(const SpritePicture& picture, std::size_t from) {
  const std::size_t count = PixelCount(picture);
  const std::uint8_t* cells = picture.cells.data();
  for (std::size_t k = from; k < count; ++k) {
    const std::uint8_t alpha = cells[4 * k + 3];
    if (alpha != 0 && alpha != 255) return PartialAlpha(picture, k, alpha);
  }
  std::size_t colors = 0;
  try {
    std::vector<std::uint64_t> seen(std::size_t{1} << 18);  // one bit for each colour
    for (std::size_t k = 0; k < count; ++k) {
      if (cells[4 * k + 3] == 0) continue;
      const std::uint32_t rgb = RgbAt(cells + 4 * k);
      std::uint64_t& word = seen[rgb >> 6];
      const std::uint64_t bit = std::uint64_t{1} << (rgb & 63);
      colors += (word & bit) == 0;
      word |= bit;
    }
  } catch (const std::bad_alloc&) {
    return "the picture has more than " + std::to_string(kMostOpaqueColors) +
           " opaque colours, more than palette indices hold besides the transparent index 0";
  }
  return "the picture has " + std::to_string(colors) + " opaque colours, more than the " +
         std::to_string(kMostOpaqueColors) +
         " that palette indices hold besides the transparent index 0";
}

// An indexed picture of the size of picture into out, its cells not yet set; false when the
// memory is not there.
bool MadeIndexed(const SpritePicture& picture, SpritePicture& out) noexcept {
  out.width = picture.width;
  out.height = picture.height;
  out.rgba = false;
  try {
    out.cells.resize(PixelCount(picture));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Turns the RGBA pixels of picture into the indices of out: alpha 0 gives 0, an opaque colour
// what indexOf gives it (an index, or the refusal). Runs of one colour are looked up once.
template <typename IndexOf>
std::optional<std::string> IndexPixels(const SpritePicture& picture, SpritePicture& out,
                                       IndexOf&& indexOf) {
  const std::size_t count = PixelCount(picture);
  const std::uint8_t* p = picture.cells.data();
  std::uint8_t* cells = out.cells.data();
  std::uint32_t last = 0;
  std::uint8_t lastIndex = 0;
  for (std::size_t k = 0; k < count; ++k, p += 4) {
    std::uint32_t pixel;
    std::memcpy(&pixel, p, sizeof pixel);
    if (k > 0 && pixel == last) {
      cells[k] = lastIndex;
      continue;
    }
    std::uint8_t index = 0;
    if (p[3] == 255) {
      std::variant<std::uint8_t, std::string> found = indexOf(RgbAt(p), k);
      if (auto* refusal = std::get_if<std::string>(&found)) return std::move(*refusal);
      index = std::get<std::uint8_t>(found);
    } else if (p[3] != 0) {
      return PartialAlpha(picture, k, p[3]);
    }
    last = pixel;
    lastIndex = index;
    cells[k] = index;
  }
  return std::nullopt;
}

void SetColor(Palette& palette, std::size_t index, std::uint32_t rgb) {
  palette[3 * index] = static_cast<std::uint8_t>(rgb);
  palette[3 * index + 1] = static_cast<std::uint8_t>(rgb >> 8);
  palette[3 * index + 2] = static_cast<std::uint8_t>(rgb >> 16);
}

}  // namespace

std::optional<std::string> IndexColors(const SpritePicture& picture, SpritePicture& indexed) {
  if (auto malformed = Malformed(picture)) return malformed;
  if (!picture.rgba) {
    try {
      indexed = picture;
    } catch (const std::bad_alloc&) {
      return NoMemory(picture);
    }
    return std::nullopt;
  }
  SpritePicture out;
  if (!MadeIndexed(picture, out)) return NoMemory(picture);
  ColorIndex table;
  std::int32_t colors = 1;  // index 0, black, for the transparent pixels
  auto refusal =
      IndexPixels(picture, out,
                  [&](std::uint32_t rgb, std::size_t k) -> std::variant<std::uint8_t, std::string> {
                    const int found = table.Find(rgb);
                    if (found >= 0) return static_cast<std::uint8_t>(found);
                    if (colors > kMostOpaqueColors) return TooManyColors(picture, k);
                    const auto index = static_cast<std::uint8_t>(colors++);
                    table.Add(rgb, index);
                    SetColor(out.palette, index, rgb);
                    return index;
                  });
  if (refusal) return refusal;
  out.colorCount = colors;
  indexed = std::move(out);
  return std::nullopt;
}

std::optional<std::string> MapOntoPalette(const SpritePicture& picture, const Palette& palette,
                                          std::int32_t colors, SpritePicture& mapped) {
  if (auto malformed = Malformed(picture)) return malformed;
  colors = std::clamp<std::int32_t>(colors, 0, 256);
  ColorIndex table;
  for (std::int32_t index = 1; index < colors; ++index) {
    const std::uint32_t rgb = RgbAt(&palette[3 * static_cast<std::size_t>(index)]);
    if (table.Find(rgb) < 0) table.Add(rgb, static_cast<std::uint8_t>(index));
  }
  SpritePicture out;
  if (!MadeIndexed(picture, out)) return NoMemory(picture);
  out.palette = palette;
  out.colorCount = colors;
  if (picture.rgba) {
    auto refusal = IndexPixels(
        picture, out,
        [&](std::uint32_t rgb, std::size_t k) -> std::variant<std::uint8_t, std::string> {
          const int found = table.Find(rgb);
          if (found < 0) return NotInPalette(picture, k, rgb);
          return static_cast<std::uint8_t>(found);
        });
    if (refusal) return refusal;
  } else {
    // Each index of the picture once: its own index where the palette holds its colour there,
    // else the first that holds it. -1: not looked at yet.
    std::array<int, 256> onto;
    onto.fill(-1);
    onto[0] = 0;
    const std::size_t count = PixelCount(picture);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t index = picture.cells[k];
      if (onto[index] < 0) {
        const std::uint32_t rgb = RgbAt(&picture.palette[3 * std::size_t{index}]);
        if (index < colors && RgbAt(&palette[3 * std::size_t{index}]) == rgb) {
          onto[index] = index;
        } else {
          onto[index] = table.Find(rgb);
          if (onto[index] < 0) {
            return PixelName(picture, k) + " has index " + std::to_string(index) +
                   " of the colour " + Hex(rgb) +
                   ", which the palette does not hold from index 1 up";
          }
        }
      }
      out.cells[k] = static_cast<std::uint8_t>(onto[index]);
    }
  }
  mapped = std::move(out);
  return std::nullopt;
}

}  // namespace tessaly
