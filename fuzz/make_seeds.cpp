// Writes the seed corpus of every fuzz target from the test fixture writers:
//   tessaly_fuzz_seeds fuzz/seeds
// gives fuzz/seeds/<target>/<seed>. The seeds are committed; run this again after changing it.
// Each seed is small and sound, or bent in one way the reader has to handle, so that the fuzzer
// starts from every path of the format rather than having to find the layout by itself.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/lz5.h"
#include "archive/png_image.h"
#include "archive/rle8.h"
#include "archive/sprite_rows.h"
#include "build/build_batch.h"
#include "build/parameter_file.h"
#include "platform/code_page.h"
#include "platform/file_io.h"
#include "support/animation_writer.h"
#include "support/pcx_writer.h"
#include "support/png_writer.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/sprite_writer.h"

namespace {

using namespace tessaly;
using namespace tessaly::testing;

PcxImage SmallImage(int width, int height, unsigned seed) {
  PcxImage image;
  image.width = width;
  image.height = height;
  image.pixels = MixedPixels(width, height, seed);
  image.palette = RampPalette();
  return image;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

struct Seed {
  std::string target;
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The input of a sprite decoder's target: width and height, low byte first, then the data.
std::vector<std::uint8_t> SpriteInput(int width, int height, std::vector<std::uint8_t> data) {
  data.insert(data.begin(),
              {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)});
  return data;
}

// PNG sprite data with its decoded length.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& stream, int width, int height) {
  return WithDecodedLength(static_cast<std::uint32_t>(width * height), stream);
}

void AddSpriteSeeds(std::vector<Seed>& seeds) {
  seeds.push_back({"raw_pixels", "small.bin", SpriteInput(5, 3, MixedPixels(5, 3, 13))});
  // The encoders' input is pixels alone: a figure of 32 colours, and stretches of every kind.
  seeds.push_back({"sprite_encoders", "figure.bin", FigurePixels(48, 32)});
  seeds.push_back({"sprite_encoders", "stretches.bin", GeneratedPixels(3, 3000, 256)});
  const std::vector<std::uint8_t> figure = FigurePixels(24, 16);
  seeds.push_back({"rle8", "figure.bin", SpriteInput(24, 16, EncodeRle8(figure))});
  seeds.push_back({"rle8", "mixed.bin", SpriteInput(20, 6, EncodeRle8(MixedPixels(20, 6, 14)))});
  // Large enough for whole groups of packets at full speed, then the packets at the end.
  const std::vector<std::uint8_t> large = FigurePixels(64, 40);
  seeds.push_back({"lz5", "figure.bin", SpriteInput(64, 40, *EncodeLz5(large))});
  std::vector<std::uint8_t> pattern(1500);  // copies from up to 700 back
  for (std::size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<std::uint8_t>(i % 700 % 29);
  seeds.push_back({"lz5", "pattern.bin", SpriteInput(50, 30, *EncodeLz5(pattern))});
  // The PNG target's first byte: bit 0 RGBA, bit 1 the size from the PNG's header.
  std::vector<std::uint8_t> png;
  if (!EncodeIndexedPng({24, 16, 24, figure, RampPalette()}, png)) {
    std::vector<std::uint8_t> input = Stored(png, 24, 16);
    input.insert(input.begin(), 2);
    seeds.push_back({"png_image", "indexed.bin", input});
    input = SpriteInput(24, 16, Stored(png, 24, 16));
    input.insert(input.begin(), 1);
    seeds.push_back({"png_image", "indexed_as_rgba.bin", input});
  }
  std::vector<std::uint8_t> rgba(5 * 4 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37);
  if (!EncodeRgbaPng(5, 4, rgba, png)) {
    std::vector<std::uint8_t> input = Stored(png, 5, 4);
    input.insert(input.begin(), 3);
    seeds.push_back({"png_image", "rgba.bin", input});
  }
}

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;

  SffDescription mixed;  // the palette owner, a shared-palette sprite, a link and group 9000
  mixed.sprites = {ImageSprite(9000, 0, SmallImage(3, 2, 1), 0),
                   ImageSprite(0, 1, SmallImage(4, 3, 2), 1), LinkedSprite(0, 2, 1),
                   ImageSprite(5, 0, SmallImage(2, 2, 3), 1)};
  mixed.sprites[1].axis_x = -3;
  seeds.push_back({"sff_loader", "mixed.sff", BuildSff(mixed)});

  SffDescription own;  // not in shared-palette mode: every sprite has its own palette
  own.palette_mode = 0;
  own.sprites = {ImageSprite(1, 0, SmallImage(2, 1, 4), 0),
                 ImageSprite(1, 1, SmallImage(1, 3, 5), 0)};
  seeds.push_back({"sff_loader", "own_palettes.sff", BuildSff(own)});

  SffDescription short_chain;  // more images declared than the chain reaches
  short_chain.sprites = {ImageSprite(2, 0, SmallImage(2, 2, 6), 0),
                         ImageSprite(2, 1, SmallImage(2, 2, 7), 1)};
  short_chain.image_count = 4;
  short_chain.chain_end = 1;
  short_chain.sprites[1].data_length = 40;
  seeds.push_back({"sff_loader", "chain_end.sff", BuildSff(short_chain)});

  // Version 2: every format, links of sprites and palettes, data in both blocks; and the same
  // with the tables first.
  Sff2Description character = Sff2Character();
  seeds.push_back({"sff2_reader", "character.sff", BuildSff2(character)});
  character = Sff2Character(false);
  character.order = {Sff2Piece::SpriteTable, Sff2Piece::PaletteTable, Sff2Piece::Ldata,
                     Sff2Piece::Tdata};
  seeds.push_back({"sff2_reader", "tables_first.sff", BuildSff2(character)});

  const std::string ini =
      "[FONT]\nNAME=\"ＭＳ ゴシック\"\nSIZE=9.5\nCHARSET=128\n"
      "[MESSAGE]\nERR_MSG_0='X'\nMSG_004_001=終了しますか？\n; comment\n"
      "[caption]\r\nmain = Tessaly\r\nPATH_OK=\r\n";
  seeds.push_back({"message_file", "utf8.ini", Bytes(ini)});
  seeds.push_back({"message_file", "bom.ini", Bytes("\xEF\xBB\xBF" + ini)});
  seeds.push_back({"message_file", "shift_jis.ini",
                   Bytes(platform::ToCodePage(ini, platform::CodePage::Cp932()))});

  PcxImage odd = SmallImage(5, 3, 8);  // an odd width: each line carries a padding byte
  seeds.push_back({"pcx_viewer", "odd.pcx", EncodePcx(odd)});
  PcxImage tall = SmallImage(2, 9, 9);  // no palette at the end, as a shared-palette sprite
  tall.with_palette = false;
  tall.x_min = 3;
  tall.version = 0;
  seeds.push_back({"pcx_viewer", "bare.pcx", EncodePcx(tall)});
  PcxImage wide = SmallImage(40, 1, 10);  // long runs, and the image moved by the axis fields
  std::fill(wide.pixels.begin(), wide.pixels.begin() + 30, 0xC7);
  std::vector<std::uint8_t> moved = EncodePcx(wide);
  moved[70] = 0xF6;  // axis x -10
  moved[71] = 0xFF;
  moved[72] = 30;  // axis y 30
  seeds.push_back({"pcx_viewer", "runs_moved.pcx", moved});

  seeds.push_back({"axes_table", "spreadsheet.tsv",
                   Bytes("group\titem\tx\ty\r\n0\t0\t-12\t40\r\n\r\n0\t1\t +3 \t-32768\r\n")});
  seeds.push_back({"axes_table", "unknown.tsv", Bytes("g\ti\tx\ty\n9000\t1\t0\t0\n")});
  // Image files: a PNG of each kind that reaches another path of the reader, and a PCX file.
  {
    std::vector<std::uint16_t> indices(6 * 4);
    for (std::size_t k = 0; k < indices.size(); ++k) indices[k] = k % 16;
    std::vector<std::uint8_t> palette(16 * 3);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 5);
    seeds.push_back({"image_file", "indexed_4.png",
                     PngFileOf({PngColor::Palette, 4, true}, 6, 4, indices, palette)});
    std::vector<std::uint16_t> samples;
    for (int k = 0; k < 6 * 4; ++k) {
      const auto level = static_cast<std::uint16_t>(k % 3 * 20000);
      samples.insert(samples.end(), {level, 0, 9, static_cast<std::uint16_t>(k % 4 ? 65535 : 0)});
    }
    seeds.push_back({"image_file", "rgba_16.png", PngFileOf({PngColor::Rgba, 16}, 6, 4, samples)});
    seeds.push_back(
        {"image_file", "grey_2.png",
         PngFileOf({PngColor::Grey, 2}, 6, 4, std::vector<std::uint16_t>(indices.size(), 2))});
    seeds.push_back({"image_file", "sprite.pcx", EncodePcx(odd)});
  }
  for (const auto& [name, image] : {std::pair{"small.pcx", SmallImage(5, 3, 11)},
                                    std::pair{"single.pcx", SmallImage(1, 1, 12)}}) {
    seeds.push_back({"sprmaker_pcx", name, EncodePcx(image)});
  }
  // Kind, reader, then the regular file's content: see file_types_fuzz.cpp.
  const auto typed = [](std::uint8_t kind, std::uint8_t reader, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), {kind, reader});
    return bytes;
  };
  seeds.push_back({"file_types", "sff.bin", typed(0, 0, BuildSff(mixed))});
  seeds.push_back({"file_types", "pcx_link.bin", typed(1, 1, EncodePcx(odd))});
  seeds.push_back({"file_types", "ini.bin", typed(0, 2, Bytes(ini))});
  seeds.push_back({"file_types", "maker_fifo.bin", typed(2, 3, {})});
  seeds.push_back({"file_types", "air.bin", typed(0, 4, Bytes(WalkingAnimationText()))});
  seeds.push_back({"cmd_line", "dialect.bat",
                   Bytes("@echo off\r\necho 100%% done\r\nrem a | b & c\r\n\r\nECHO on\r\necho\r\n"
                         "cls\r\n\"tool\" > \"out log.txt\" < in.txt\r\npause\r\n")});
  AddSpriteSeeds(seeds);
  seeds.push_back({"animation_file", "walking.air", Bytes(WalkingAnimationText())});
  seeds.push_back({"animation_file", "varied.air", Bytes(VariedAnimationText(12, 1))});
  seeds.push_back({"animation_file", "sound.air", Bytes(VariedAnimationText(6, 2, false))});
  return seeds;
}

// The files of a build, as the program writes them, straight into the seed folder.
std::optional<platform::FileFailure> WriteBuildSeeds(const std::filesystem::path& root) {
  const platform::CodePage page = platform::CodePage::Utf8();
  std::filesystem::create_directories(root / "sprmaker_parameters");
  SpriteList rows;
  std::vector<SpriteRecord> table(3);
  const std::pair<int, int> sprites[] = {{9000, 0}, {0, 1}, {5, 2}};
  for (int i = 0; i < 3; ++i) {
    SpriteRecord& record = table[static_cast<std::size_t>(i)];
    record.GroupNo = sprites[i].first;
    record.ItemNo = sprites[i].second;
    record.PalType = i == 0 ? 0 : 1;
    record.AxisX = -3 * i;
    record.AxisY = 40;
    record.ImageOf = i;
  }
  std::vector<SpriteRow> built;
  for (std::size_t i = 0; i < table.size(); ++i) {
    built.push_back(mdlMain::SpriteRowOf(table, i, static_cast<int>(i) + 1, 2));
  }
  rows.Replace(std::move(built), "hero");
  if (auto failure = mdlMain::WriteParameterFile(
          (root / "sprmaker_parameters" / "hero_SFF.txt").string(), rows, "hero.sff", page)) {
    return failure;
  }
  std::filesystem::create_directories(root / "cmd_line");
  if (auto failure = mdlMain::WriteBuildBatch((root / "cmd_line" / "build.bat").string(),
                                              "hero_SFF.txt", true, "/opt/tessaly", page)) {
    return failure;
  }
  return mdlMain::WriteBuildBatch((root / "cmd_line" / "percent.bat").string(), "50%_SFF.txt",
                                  false, "/opt/my tools", page);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const Seed& seed : Seeds()) {
    std::filesystem::create_directories(root / seed.target);
    const std::string path = (root / seed.target / seed.name).string();
    if (auto failure = platform::WriteWholeFile(path, seed.bytes)) {
      std::fprintf(stderr, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
      return 1;
    }
  }
  if (auto failure = WriteBuildSeeds(root)) {
    std::fprintf(stderr, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
    return 1;
  }
  return 0;
}
