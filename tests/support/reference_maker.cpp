#include "support/reference_maker.h"

#include <algorithm>
#include <map>
#include <set>

namespace tessaly::testing {
namespace {

constexpr std::size_t kPalette = 768;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> ReferenceSff(const std::vector<ReferenceSprite>& sprites,
                                       const std::vector<std::vector<std::uint8_t>>& images,
                                       const std::array<std::uint8_t, 16>& start) {
  const std::size_t n = sprites.size();
  std::vector<std::size_t> link(n, 0);
  std::vector<std::size_t> stored(n, 0);
  // Readers take the shared palette from the subfile just before the first change from an own
  // palette to the palette in force (or the first): it is never a link.
  std::size_t owner = 0;
  for (std::size_t i = 1; i < n && owner == 0; ++i) {
    if (sprites[i - 1].own_palette && !sprites[i].own_palette) owner = i - 1;
  }
  std::map<std::string, std::size_t> first_of;
  for (std::size_t i = 0; i < n; ++i) {
    const bool shared = !sprites[i].own_palette;
    auto [first, inserted] = first_of.emplace(sprites[i].pcx, i);
    if (!inserted && i != owner && first->second <= 0xFFFF &&
        !(!shared && !sprites[first->second].own_palette)) {
      link[i] = first->second;
    } else {
      stored[i] = images[i].size() - (shared ? kPalette : 0);
    }
  }
  std::size_t total = 512;
  for (std::size_t s : stored) total += 32 + s;
  std::vector<std::uint8_t> out(total, 0);
  std::copy(start.begin(), start.end(), out.begin());
  std::set<std::uint16_t> groups;
  for (const ReferenceSprite& sprite : sprites) groups.insert(sprite.group);
  Put32(out, 16, static_cast<std::uint32_t>(groups.size()));
  Put32(out, 20, static_cast<std::uint32_t>(n));
  Put32(out, 24, 512);
  Put32(out, 28, 32);
  out[32] = 1;
  std::size_t at = 512;
  for (std::size_t i = 0; i < n; ++i) {
    const ReferenceSprite& sprite = sprites[i];
    const std::size_t next = at + 32 + stored[i];
    Put32(out, at, static_cast<std::uint32_t>(next));
    Put32(out, at + 4, static_cast<std::uint32_t>(stored[i]));
    Put16(out, at + 8, static_cast<std::uint16_t>(sprite.axis_x));
    Put16(out, at + 10, static_cast<std::uint16_t>(sprite.axis_y));
    Put16(out, at + 12, sprite.group);
    Put16(out, at + 14, sprite.item);
    Put16(out, at + 16, static_cast<std::uint32_t>(link[i]));
    out[at + 18] = sprite.own_palette ? 0 : 1;
    std::copy_n(images[i].begin(), stored[i], out.begin() + static_cast<std::ptrdiff_t>(at + 32));
    at = next;
  }
  return out;
}

}  // namespace tessaly::testing
