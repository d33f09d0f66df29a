/*
 * Checks that a 768-byte colour table becomes a Palette with its triples in reverse order, and
 * that nothing but a regular file of exactly that size is accepted. The first test hands bytes
 * straight to PaletteFromFileBytes. The second goes through files on disk, where ReadPaletteFile
 * answers with either a Palette or a FileFailure that carries the path and a reason.
 */
#include "archive/palette_file.h"

#include <gtest/gtest.h>

#include <variant>

#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/unreadable_paths.h"
#endif

namespace tessaly::mdlMain {
namespace {

TEST(PaletteFile, ColourKIsTheFilesTripleFromTheEnd) {
  std::vector<std::uint8_t> bytes(kPaletteSize, 0);
  bytes[765] = 1;  // the file's last triple: colour 0
  bytes[766] = 2;
  bytes[767] = 3;
  bytes[0] = 9;  // the file's first triple: colour 255
  bytes[1] = 8;
  bytes[2] = 7;
  // Colour k comes from triple 255 - k, so triple 254, at bytes 762 to 764, lands in colour 1,
  // whose first component is entry 3 of the palette.
  bytes[3 * 254] = 200;  // triple 254: colour 1
  std::optional<Palette> palette = PaletteFromFileBytes(bytes);
  ASSERT_TRUE(palette);
  EXPECT_EQ((std::array{(*palette)[0], (*palette)[1], (*palette)[2]}),
            (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ((*palette)[3], 200);
  EXPECT_EQ((std::array{(*palette)[765], (*palette)[766], (*palette)[767]}),
            (std::array<std::uint8_t, 3>{9, 8, 7}));
}

#ifndef _WIN32  // FIFOs, devices and resource limits
TEST(PaletteFile, OnlyARegularFileOfExactly768BytesIsRead) {
  testing::TempFolder folder;
  auto write = [&](const std::string& name, std::size_t size) {
    const std::vector<std::uint8_t> bytes(size, 0x21);
    EXPECT_FALSE(platform::WriteWholeFile(folder / name, bytes));
    return folder / name;
  };
  auto palette = ReadPaletteFile(write("good.act", 768));
  ASSERT_TRUE(std::holds_alternative<Palette>(palette));
  EXPECT_EQ(std::get<Palette>(palette)[100], 0x21);

  struct Case {
    std::string what;
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"empty", write("empty.act", 0), "0 bytes long"},
      {"one byte short", write("short.act", 767), "767 bytes long"},
      {"one byte long", write("long.act", 769), "769 bytes long"},
      {"a palette of another program's size", write("rgba.act", 1024), "1024 bytes long"},
      {"not there", folder / "missing.act", "No such file"},
  };
  for (const testing::UnreadablePath& c : testing::UnreadablePaths(folder, kPaletteSize)) {
    // An oversized path is matched on the words after the number, since its length varies with the
    // path; the others must be refused for their kind.
    cases.push_back({c.what, c.path, c.too_large ? "bytes long" : "not a regular file"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A FIFO nobody writes to must not block the reader, nor a huge file fill the memory.
    EXPECT_TRUE(testing::InBoundedChild([&] {
      auto read = ReadPaletteFile(c.path);
      auto* failure = std::get_if<platform::FileFailure>(&read);
      return failure && failure->path == c.path &&
             failure->reason.find(c.reason) != std::string::npos;
    }));
  }
}
#endif

}  // namespace
}  // namespace tessaly::mdlMain
