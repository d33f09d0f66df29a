// tessaly-cli actions and render on a generated character: the frames written pixel for pixel
// against pictures the test works out from the sprites, the ticks, and the animated PNG read
// back chunk by chunk.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "archive/png_image.h"
#include "cli/cli.h"
#include "platform/file_io.h"
#include "support/animation_writer.h"
#include "support/character_folder.h"
#include "support/cli_run.h"
#include "support/pcx_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::cli {
namespace {

using testing::ImageSprite;
using testing::PcxImage;

using testing::CliResult;

CliResult RunCli(const std::vector<std::string>& arguments) {
  Environment environment;
  environment.programFolder = testing::BuiltProgramFolder();
  return testing::RunCli(arguments, environment);
}

// Sprite 0,0: 4 x 3 with its axis at (1, 2); sprite 0,1: 3 x 5 with its axis at (0, 5). Each has
// a palette of its own and pixels of index 0 among the others.
const PcxImage kA = testing::MixedImage(4, 3, 11, 1);
const PcxImage kB = testing::MixedImage(3, 5, 12, 2);

struct Placed {
  const PcxImage* image;  // nullptr: nothing drawn
  int axisX, axisY, x, y;
  bool h, v;
};

// The picture of one frame on the canvas whose top-left pixel is (left, top) relative to the
// axis point: for each canvas pixel, the sprite pixel that lands there.
std::vector<std::uint8_t> Expected(const Placed& p, int width, int height, int left, int top) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 0);
  if (p.image == nullptr) return rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int rx = x + left - p.x, ry = y + top - p.y;  // relative to the sprite's axis
      const int column = p.h ? p.axisX - 1 - rx : rx + p.axisX;
      const int row = p.v ? p.axisY - 1 - ry : ry + p.axisY;
      if (column < 0 || column >= p.image->width || row < 0 || row >= p.image->height) continue;
      const std::uint8_t index =
          p.image->pixels[static_cast<std::size_t>(row * p.image->width + column)];
      if (index == 0) continue;
      std::uint8_t* out = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
      for (int c = 0; c < 3; ++c) out[c] = p.image->palette[3 * index + c];
      out[3] = 255;
    }
  }
  return rgba;
}

std::uint32_t Big32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) |
         at[3];
}

// The pixels of a PNG file of width x height, decoded by libpng as a version-2 sprite's PNG
// data is, after its 4-byte length field.
std::vector<std::uint8_t> Pixels(std::span<const std::uint8_t> png, int width, int height) {
  std::vector<std::uint8_t> data(4, 0);
  data.insert(data.end(), png.begin(), png.end());
  DecodedSprite out;
  EXPECT_FALSE(DecodePng(data, width, height, true, out));
  return out.cells;
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& file) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = Big32(&file[at]);
    Chunk chunk{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                {file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                 file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)}};
    const auto crc = crc32(0, &file[at + 4], length + 4);
    EXPECT_EQ(Big32(&file[at + 8 + length]), crc) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SffDescription sff;
    sff.sprites = {ImageSprite(0, 0, kA, 0), ImageSprite(0, 1, kB, 0)};
    sff.sprites[0].axis_x = 1;
    sff.sprites[0].axis_y = 2;
    sff.sprites[1].axis_x = 0;
    sff.sprites[1].axis_y = 5;
    sff_ = folder_ / "hero.sff";
    testing::WriteSff(sff_, sff);
    ASSERT_FALSE(
        platform::WriteWholeFile(folder_ / "hero.air", std::string_view("[Begin Action 7]\n"
                                                                        "0,0, 0,0, 3\n"
                                                                        "0,1, 2,-1, 4, H\n"
                                                                        "-1,0, 0,0, 2\n"
                                                                        "5,5, 0,0, 1\n"
                                                                        "0,0, -3,1, -1, VH, A\n"
                                                                        "[Begin Action 8]\n"
                                                                        "0,0, 0,0, 2\n"
                                                                        "Loopstart\n"
                                                                        "0,1, 0,0, 0\n"
                                                                        "0,0, 0,0, 5, V\n")));
  }

  testing::TempFolder folder_;
  std::string sff_;
};

TEST_F(RenderTest, EachFrameOnOneCanvasWithTheAxisPointAtOnePlace) {
  // Named outside ASCII, and on Windows outside the ANSI code page.
  const std::string out = folder_ / "\xE5\x87\xBA\xE5\x8A\x9B";  // 出力
  const std::string apng = folder_ / "walk.png";
  const CliResult r = RunCli({"render", sff_, "7", out, "--apng", apng});
  ASSERT_EQ(r.code, kOk) << r.err;
  EXPECT_NE(r.out.find("5 frames of action 7 written to " + out + ", 9 x 9 pixels"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("line 5: frame 3 is drawn as nothing: the archive has no sprite 5,5"),
            std::string::npos)
      << r.err;
  // Frame 0 covers -1..2 x -2..0 of the axis point, frame 1 (mirrored) -1..1 x -6..-2, frame 4
  // (both ways) -6..-3 x 0..2: 9 x 9 pixels, the axis point at (6, 6).
  constexpr int kW = 9, kH = 9, kLeft = -6, kTop = -6;
  const std::vector<Placed> frames = {{&kA, 1, 2, 0, 0, false, false},
                                      {&kB, 0, 5, 2, -1, true, false},
                                      {nullptr, 0, 0, 0, 0, false, false},
                                      {nullptr, 0, 0, 0, 0, false, false},
                                      {&kA, 1, 2, -3, 1, true, true}};
  std::vector<std::vector<std::uint8_t>> expected;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE(f);
    expected.push_back(Expected(frames[f], kW, kH, kLeft, kTop));
    const std::string name = "action7_00" + std::to_string(f) + ".png";
    const std::vector<std::uint8_t> png = testing::ReadBytes(out + "/" + name);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(Big32(&png[16]), static_cast<std::uint32_t>(kW));
    EXPECT_EQ(Big32(&png[20]), static_cast<std::uint32_t>(kH));
    EXPECT_EQ(Pixels(png, kW, kH), expected.back());
  }
  const std::vector<std::uint8_t> tsv = testing::ReadBytes(out + "/frames.tsv");
  EXPECT_EQ(std::string(tsv.begin(), tsv.end()),
            "file\tticks\naction7_000.png\t3\naction7_001.png\t4\naction7_002.png\t2\n"
            "action7_003.png\t1\naction7_004.png\t-1\n");

  // The frame that holds for ever ends the animation: all five frames, played once.
  const std::vector<std::uint8_t> animated = testing::ReadBytes(apng);
  EXPECT_EQ(Pixels(animated, kW, kH), expected[0]);  // what a reader without animation shows
  const std::vector<Chunk> chunks = Chunks(animated);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  ASSERT_EQ(chunks[1].type, "acTL");
  EXPECT_EQ(Big32(&chunks[1].data[0]), 5u);
  EXPECT_EQ(Big32(&chunks[1].data[4]), 1u);
  std::vector<std::uint32_t> delays;
  std::uint32_t sequence = 0;
  std::vector<std::uint8_t> frameData;
  auto endFrame = [&] {
    if (frameData.empty()) return;
    // The frame's image data as a PNG file of its own, for libpng to decode.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put = [&](const std::string& type, const std::vector<std::uint8_t>& data) {
      const std::uint32_t n = static_cast<std::uint32_t>(data.size());
      for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(n >> s));
      std::vector<std::uint8_t> body(type.begin(), type.end());
      body.insert(body.end(), data.begin(), data.end());
      png.insert(png.end(), body.begin(), body.end());
      const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), body.size()));
      for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(crc >> s));
    };
    put("IHDR", chunks[0].data);
    put("IDAT", frameData);
    put("IEND", {});
    EXPECT_EQ(Pixels(png, kW, kH), expected[delays.size() - 1]) << "frame " << delays.size() - 1;
    frameData.clear();
  };
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "fcTL") {
      endFrame();
      ASSERT_EQ(chunk.data.size(), 26u);
      EXPECT_EQ(Big32(&chunk.data[0]), sequence++);
      EXPECT_EQ(Big32(&chunk.data[4]), static_cast<std::uint32_t>(kW));
      delays.push_back(chunk.data[20] << 8 | chunk.data[21]);
      EXPECT_EQ(chunk.data[22] << 8 | chunk.data[23], 60);
    } else if (chunk.type == "IDAT") {
      frameData.insert(frameData.end(), chunk.data.begin(), chunk.data.end());
    } else if (chunk.type == "fdAT") {
      EXPECT_EQ(Big32(&chunk.data[0]), sequence++);
      frameData.insert(frameData.end(), chunk.data.begin() + 4, chunk.data.end());
    }
  }
  endFrame();
  EXPECT_EQ(delays, (std::vector<std::uint32_t>{3, 4, 2, 1, 0}));
  EXPECT_EQ(chunks.back().type, "IEND");
}

TEST_F(RenderTest, TheAnimatedPngOfALoopHoldsTheFramesFromTheLoopStartPlayedForEver) {
  const std::string apng = folder_ / "loop.png";
  const CliResult r = RunCli({"render", sff_, "8", folder_ / "loop", "--apng", apng});
  ASSERT_EQ(r.code, kOk) << r.err;
  // Frame 1, of no tick, is left out; frame 2 alone loops.
  const std::vector<Chunk> chunks = Chunks(testing::ReadBytes(apng));
  ASSERT_EQ(chunks[1].type, "acTL");
  EXPECT_EQ(Big32(&chunks[1].data[0]), 1u);
  EXPECT_EQ(Big32(&chunks[1].data[4]), 0u);
}

TEST_F(RenderTest, MistakesEndWithTheirExitCodes) {
  EXPECT_EQ(RunCli({"render", sff_, "9", folder_ / "x"}).code, kUsage);  // no action 9
  EXPECT_EQ(RunCli({"render", sff_, "seven", folder_ / "x"}).code, kUsage);
  EXPECT_EQ(RunCli({"render", sff_, "7", folder_ / "x", "--air", folder_ / "gone.air"}).code,
            kUnreadable);
  const std::string alone = folder_ / "alone.sff";
  std::filesystem::copy_file(sff_, alone);
  const CliResult r = RunCli({"render", alone, "7", folder_ / "x"});
  EXPECT_EQ(r.code, kUnreadable);
  EXPECT_NE(r.err.find("give one with --air"), std::string::npos) << r.err;
}

// A few bytes of animation file could ask for canvases of gigabytes: a canvas over 64 MiB, or an
// animated PNG whose loop holds over 256 MiB of frames, is refused before anything is written.
TEST_F(RenderTest, AnActionTooLargeToHoldIsRefusedBeforeAnythingIsWritten) {
  const std::string air = folder_ / "wide.air";
  // Two frames 6,000 pixels apart either way: a canvas of about 137 MiB.
  std::string text = "[Begin Action 1]\n0,0, 3000,3000, 2\n0,1, -3000,-3000, 2\n";
  // Seventeen frames on a canvas of about 15 MiB: 261 MiB for the loop of an animated PNG.
  text += "[Begin Action 2]\n0,0, 1000,1000, 2\n0,1, -1000,-1000, 2\n";
  for (int f = 0; f < 15; ++f) text += "0,0, 0,0, 2\n";
  ASSERT_FALSE(platform::WriteWholeFile(air, text));
  const CliResult wide = RunCli({"render", sff_, "1", folder_ / "wide", "--air", air});
  EXPECT_EQ(wide.code, kDamaged);
  EXPECT_NE(wide.err.find("64 MiB a canvas may have"), std::string::npos) << wide.err;
  const CliResult loop =
      RunCli({"render", sff_, "2", folder_ / "loop", "--air", air, "--apng", folder_ / "loop.png"});
  EXPECT_EQ(loop.code, kDamaged);
  EXPECT_NE(loop.err.find("17 frames of the loop of action 2"), std::string::npos) << loop.err;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "wide"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "loop"));
}

TEST_F(RenderTest, ActionsPrintsTheFramesAsTheFileHasThem) {
  const std::string air = folder_ / "walk.air";
  ASSERT_FALSE(
      platform::WriteWholeFile(air, testing::WalkingAnimationText() + "[Begin Action 20]\nwalk\n"));
  const CliResult json = RunCli({"actions", air});
  ASSERT_EQ(json.code, kOk);
  EXPECT_EQ(json.out.substr(0, json.out.find("},\n") + 3),
            "[\n  {\"action\": 20, \"loop_start\": 2, \"frames\": [\n    {\"group\": 20, \"item\": "
            "0, \"x\": 0, \"y\": 0, \"time\": 6, \"flip\": \"\", \"blend\": \"\", \"clsn1\": [], "
            "\"clsn2\": [[-15, -80, 15, 0]]},\n");
  EXPECT_NE(json.out.find("\"flip\": \"H\", \"blend\": \"\""), std::string::npos);
  EXPECT_NE(json.out.find("\"blend\": \"A\", \"clsn1\": [[10, -60, 40, -40]]"), std::string::npos);
  EXPECT_EQ(json.err,
            air + ": line 13: action 20 is already defined at line 2; the first one counts\n");
  const CliResult text = RunCli({"actions", air, "--format", "text"});
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "action 20: 5 frames, 25 ticks, loops from frame 2");
  EXPECT_EQ(RunCli({"actions", folder_ / "none.air"}).code, kUnreadable);
}

}  // namespace
}  // namespace tessaly::cli
