/*
 * Serialises an SffDescription: BuildSff writes the 512-byte header and appends a 32-byte subfile
 * header plus data for each sprite, and WriteSff puts the result on disk. ImageSprite and
 * LinkedSprite only fill in SffSprite values, so a test may still change fields before building.
 * SubfileOffset repeats BuildSff's layout arithmetic without building the file, so the two must
 * change together.
 */
#include "support/sff_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_io.h"
#include "support/field_writer.h"

namespace tessaly::testing {

SffSprite ImageSprite(int group, int item, const PcxImage& image, std::uint8_t pal_type) {
  SffSprite sprite;
  sprite.group = group;
  sprite.item = item;
  sprite.pal_type = pal_type;
  sprite.data = EncodePcx(image);
  // Data under 768 bytes stays whole: the unsigned subtraction would wrap round to a huge size.
  if (pal_type == 1 && sprite.data.size() >= 768) sprite.data.resize(sprite.data.size() - 768);
  return sprite;
}

SffSprite LinkedSprite(int group, int item, int link, std::uint8_t pal_type) {
  SffSprite sprite;
  sprite.group = group;
  sprite.item = item;
  sprite.link = link;
  sprite.pal_type = pal_type;
  return sprite;
}

std::int32_t SubfileOffset(const SffDescription& sff, int index) {
  std::size_t at = 512;
  // Data sizes 100 and 50 put index 2 at 512 + 132 + 82 = 726. The stored data counts here,
  // whatever data_length or next_offset say.
  for (int i = 0; i < index; ++i) at += 32 + sff.sprites[static_cast<std::size_t>(i)].data.size();
  return static_cast<std::int32_t>(at);
}

std::vector<std::uint8_t> BuildSff(const SffDescription& sff) {
  std::vector<std::uint8_t> out(512, 0);
  std::copy_n(sff.identification.begin(), std::min<std::size_t>(sff.identification.size(), 12),
              out.begin());
  std::copy(sff.version.begin(), sff.version.end(), out.begin() + 12);
  Put32(out, 16, static_cast<std::int32_t>(sff.group_count));
  Put32(out, 20, sff.image_count.value_or(static_cast<std::int32_t>(sff.sprites.size())));
  Put32(out, 24, sff.first_subfile_field);
  Put32(out, 28, sff.subfile_header_field);
  out[32] = sff.palette_mode;
  for (std::size_t i = 0; i < sff.sprites.size(); ++i) {
    const SffSprite& sprite = sff.sprites[i];
    const std::size_t at = out.size();
    out.resize(at + 32 + sprite.data.size(), 0);
    // Taken after the resize, so out.size() is already where the following subfile starts. An
    // explicit next_offset wins over this and over chain_end.
    std::int32_t next = static_cast<std::int32_t>(out.size());
    if (static_cast<int>(i) == sff.chain_end) next = 0;
    Put32(out, at, sprite.next_offset.value_or(next));
    Put32(out, at + 4, sprite.data_length.value_or(static_cast<std::int32_t>(sprite.data.size())));
    Put16(out, at + 8, sprite.axis_x);
    Put16(out, at + 10, sprite.axis_y);
    Put16(out, at + 12, sprite.group);
    Put16(out, at + 14, sprite.item);
    Put16(out, at + 16, sprite.link);
    out[at + 18] = sprite.pal_type;
    std::copy(sprite.data.begin(), sprite.data.end(), out.begin() + static_cast<long>(at) + 32);
  }
  return out;
}

void WriteSff(const std::string& path, const SffDescription& sff) {
  auto failure = platform::WriteWholeFile(path, BuildSff(sff));
  // The assertion returns from this function only; the calling test runs on unless it checks for
  // the failure.
  ASSERT_FALSE(failure) << failure->path << ": " << failure->reason;
}

}  // namespace tessaly::testing
