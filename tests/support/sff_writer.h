// Lays out SFF files for tests from a compact description.
//
// By default the file is sound: a 512-byte header with palette mode 1 and the image count of the
// sprites, then one subfile per sprite in order, each a 32-byte header followed by its data, every
// next-subfile offset pointing just past the subfile's data (the last one to the end of the file).
// The optional fields below damage or bend one thing each.
//
//   SffDescription sff;
//   sff.sprites = {ImageSprite(9000, 0, image, 0), ImageSprite(0, 1, image, 1),
//                  LinkedSprite(0, 2, 1)};
//   WriteSff(folder / "hero.sff", sff);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/pcx_writer.h"

namespace tessaly::testing {

struct SffSprite {
  int group = 0;  // written as unsigned 16-bit; 65535 gives the bytes FF FF
  int item = 0;
  int axis_x = 0;  // written as signed 16-bit
  int axis_y = 0;
  std::uint8_t pal_type = 0;       // the palette flag byte
  int link = 0;                    // the linked index
  std::vector<std::uint8_t> data;  // the PCX data stored in the subfile, as it stands

  // Raw header fields in place of the ones the layout gives.
  std::optional<std::int32_t> next_offset;
  std::optional<std::int32_t> data_length;  // default: the size of data
};

struct SffDescription {
  std::vector<SffSprite> sprites;
  std::uint8_t palette_mode = 1;            // header byte 32
  std::optional<std::int32_t> image_count;  // default: the number of sprites
  // >= 0: the next-subfile offset of that subfile is 0, ending the chain there; the sprites after
  // it are still laid out behind it, where the chain does not reach them.
  int chain_end = -1;
  std::string identification = "fixture";           // the 12 identification bytes, zero-padded
  std::array<std::uint8_t, 4> version{0, 1, 0, 1};  // bytes 12 to 15: version 1.01
  std::uint32_t group_count = 0;                    // the number of groups at offset 16
  std::int32_t first_subfile_field = 512;           // the 32-bit field at offset 24
  std::int32_t subfile_header_field = 0;            // the 32-bit field at offset 28
};

// A sprite whose data is EncodePcx(image): the complete image for pal_type 0; without its last
// 768 bytes (the palette, its 0x0C marker kept) for pal_type 1, as shared-palette sprites are
// stored. The sprite that holds the shared palette stores its complete image whatever its flag:
// make it with pal_type 0 and set pal_type afterwards.
SffSprite ImageSprite(int group, int item, const PcxImage& image, std::uint8_t pal_type);

// A sprite that shares the data of subfile link and stores none of its own.
SffSprite LinkedSprite(int group, int item, int link, std::uint8_t pal_type = 1);

// The SFF file image.
std::vector<std::uint8_t> BuildSff(const SffDescription& sff);

// Where subfile index starts in BuildSff(sff); its data starts 32 bytes later.
std::int32_t SubfileOffset(const SffDescription& sff, int index);

// BuildSff(sff) written to path; fails the current test when the file cannot be written.
void WriteSff(const std::string& path, const SffDescription& sff);

}  // namespace tessaly::testing
