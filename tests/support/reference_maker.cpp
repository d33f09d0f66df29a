#include "support/reference_maker.h"

#include <algorithm>
#include <map>
#include <set>

#include "support/sff_writer.h"

namespace tessaly::testing {
namespace {

constexpr std::size_t kPalette = 768;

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
  // The file itself is laid out by the fixtures' SFF writer: each subfile followed by the next.
  SffDescription sff;
  sff.identification.assign(start.begin(), start.begin() + 12);
  std::copy(start.begin() + 12, start.end(), sff.version.begin());
  std::set<std::uint16_t> groups;
  for (const ReferenceSprite& sprite : sprites) groups.insert(sprite.group);
  sff.group_count = static_cast<std::uint32_t>(groups.size());
  sff.subfile_header_field = 32;
  for (std::size_t i = 0; i < n; ++i) {
    const ReferenceSprite& sprite = sprites[i];
    SffSprite& subfile = sff.sprites.emplace_back();
    subfile.group = sprite.group;
    subfile.item = sprite.item;
    subfile.axis_x = sprite.axis_x;
    subfile.axis_y = sprite.axis_y;
    subfile.link = static_cast<int>(link[i]);
    subfile.pal_type = sprite.own_palette ? 0 : 1;
    subfile.data.assign(images[i].begin(),
                        images[i].begin() + static_cast<std::ptrdiff_t>(stored[i]));
  }
  return BuildSff(sff);
}

}  // namespace tessaly::testing
