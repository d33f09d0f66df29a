#include "sprmaker/sff_maker.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "archive/sff_archive.h"

namespace tessaly::sprmaker {
namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kSubfileHeaderSize = 32;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

struct Subfile {
  int link = 0;  // subfile number it links to; 0: none
  std::uint8_t flag = 0;
  std::size_t stored = 0;  // bytes of its PCX data in the file
};

// The subfile whose data a reader takes the shared palette from: the one just before the first
// change from flag 0 to flag 1, or else the first.
std::size_t PaletteOwnerOf(const std::vector<Subfile>& plan) {
  for (std::size_t i = 1; i < plan.size(); ++i) {
    if (plan[i - 1].flag == 0 && plan[i].flag == 1) return i - 1;
  }
  return 0;
}

std::vector<Subfile> Plan(const std::vector<SpriteEntry>& sprites,
                          const std::vector<std::vector<std::uint8_t>>& images) {
  const std::size_t n = sprites.size();
  std::vector<Subfile> plan(n);
  for (std::size_t i = 0; i < n; ++i) plan[i].flag = sprites[i].own_palette ? 0 : 1;
  // A linked owner would store no palette for the reader to take.
  const std::size_t owner = PaletteOwnerOf(plan);
  std::map<std::string, std::size_t> first_of;
  for (std::size_t i = 0; i < n; ++i) {
    Subfile& sub = plan[i];
    auto [first, inserted] = first_of.emplace(sprites[i].pcx, i);
    const bool can_link = !inserted && i != owner && first->second != 0 &&
                          first->second <= 0xFFFF &&
                          !(sub.flag == 0 && plan[first->second].flag == 1);
    if (can_link) {
      sub.link = static_cast<int>(first->second);
    } else {
      sub.stored = images[i].size() - (sub.flag == 1 ? kPaletteSize : 0);
    }
  }
  return plan;
}

std::string Describe(const SpriteEntry& sprite, std::size_t number, const Subfile& sub) {
  std::string text = "sprite " + std::to_string(number) + ": " + sprite.pcx + ", group " +
                     std::to_string(sprite.group) + ", item " + std::to_string(sprite.item) +
                     ", axis " + std::to_string(sprite.axis_x) + "," +
                     std::to_string(sprite.axis_y) + ", ";
  if (sub.link != 0) text += "linked to sprite " + std::to_string(sub.link) + ", ";
  return text + (sub.flag == 1 ? "shared palette" : "own palette");
}

}  // namespace

const mdlMain::SffHeaderStart kOwnHeaderStart = {'T', 'e', 's', 's', 'a', 'l', 'y', 'S',
                                                 'F', 'F', 0,   0,   0,   1,   0,   1};

std::variant<MadeSff, MakeFailure> MakeSff(const std::vector<SpriteEntry>& sprites,
                                           const std::vector<std::vector<std::uint8_t>>& images,
                                           const mdlMain::SffHeaderStart& headerStart) {
  std::vector<Subfile> plan = Plan(sprites, images);
  std::size_t total = kHeaderSize;
  for (const Subfile& sub : plan) total += kSubfileHeaderSize + sub.stored;
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return MakeFailure{"the SFF file would be " + std::to_string(total) +
                       " bytes long, more than its 32-bit offsets can address"};
  }

  MadeSff made;
  made.bytes.assign(total, 0);
  std::vector<std::uint8_t>& out = made.bytes;
  std::copy(headerStart.begin(), headerStart.end(), out.begin());
  std::set<std::uint16_t> groups;
  for (const SpriteEntry& sprite : sprites) groups.insert(sprite.group);
  Put32(out, 16, static_cast<std::uint32_t>(groups.size()));
  Put32(out, 20, static_cast<std::uint32_t>(sprites.size()));
  Put32(out, 24, kHeaderSize);
  Put32(out, 28, kSubfileHeaderSize);
  out[32] = 1;

  std::size_t at = kHeaderSize;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const SpriteEntry& sprite = sprites[i];
    const Subfile& sub = plan[i];
    std::size_t next = at + kSubfileHeaderSize + sub.stored;
    Put32(out, at, static_cast<std::uint32_t>(next));
    Put32(out, at + 4, static_cast<std::uint32_t>(sub.stored));
    Put16(out, at + 8, static_cast<std::uint16_t>(sprite.axis_x));
    Put16(out, at + 10, static_cast<std::uint16_t>(sprite.axis_y));
    Put16(out, at + 12, sprite.group);
    Put16(out, at + 14, sprite.item);
    Put16(out, at + 16, static_cast<std::uint32_t>(sub.link));
    out[at + 18] = sub.flag;
    std::copy_n(images[i].begin(), sub.stored, out.begin() + static_cast<std::ptrdiff_t>(at + 32));
    made.log.push_back(Describe(sprite, i, sub));
    at = next;
  }
  return made;
}

}  // namespace tessaly::sprmaker
