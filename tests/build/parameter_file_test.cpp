#include "build/parameter_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "archive/sprite_rows.h"
#include "platform/paths.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlMain {
namespace {

using platform::CodePage;

SpriteRow Row(std::string group, std::string item, std::string palType, std::string name,
              std::string axisX, std::string axisY, std::string pcxPath = "") {
  return SpriteRow({"", std::move(group), std::move(item), std::move(palType), "", "",
                    std::move(name), std::move(axisX), std::move(axisY), std::move(pcxPath)});
}

SpriteList ListOf(std::vector<SpriteRow> rows) {
  SpriteList list;
  list.Replace(std::move(rows));
  return list;
}

TEST(ParameterFile, HeaderAndClosingLineOnlyForAnEmptyList) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteParameterFile(folder / "p.txt", SpriteList(), "hero.sff", CodePage::Cp932()));
  EXPECT_EQ(testing::ReadText(folder / "p.txt"), "#\r\n1\r\n2\r\nhero.sff\r\n\r\n");
}

// One shared-palette row with a Japanese name and a negative axis: thirteen lines, in code page
// 932 (絵 is 8A 47).
TEST(ParameterFile, OneRowInCodePage932) {
  testing::TempFolder folder;
  const std::string path = folder / "\xE7\xB5\xB5_SFF.txt";
  SpriteList rows = ListOf({Row("0", "5", "1", "\xE7\xB5\xB5_00000_00005.pcx", "-12", "7")});
  ASSERT_FALSE(WriteParameterFile(path, rows, "\xE7\xB5\xB5.sff", CodePage::Cp932()));
  EXPECT_EQ(testing::ReadText(path),
            "#\r\n1\r\n2\r\n\x8A"
            "G.sff\r\n"
            "#\r\n1\r\n1\r\n\x8A"
            "G_00000_00005.pcx\r\n0\r\n5\r\n-12\r\n7\r\n"
            "\r\n");
}

// Option blocks go before rows 1 to 3 and before every row with its own palette, wherever it
// stands; a replacement file is written as its full path.
TEST(ParameterFile, OptionBlocksAndReplacementPaths) {
  std::vector<SpriteRow> rows;
  for (int k = 1; k <= 10; ++k) {
    rows.push_back(Row("1", std::to_string(k), k == 10 ? "0" : "1",
                       "h_00001_0000" + std::to_string(k % 10) + ".pcx", "0", "0"));
  }
  rows[4] = Row("1", "5", "1", "new.pcx", "0", "0", "/art/\xE6\x96\xB0/");  // 新 is 90 56
  testing::TempFolder folder;
  ASSERT_FALSE(WriteParameterFile(folder / "p.txt", ListOf(rows), "h.sff", CodePage::Cp932()));

  std::string expected = "#\r\n1\r\n2\r\nh.sff\r\n";
  for (int k = 1; k <= 10; ++k) {
    if (k <= 3 || k == 10) expected += "#\r\n1\r\n1\r\n";
    expected += k == 5 ? std::string("/art/\x90V/new.pcx")
                       : "h_00001_0000" + std::to_string(k % 10) + ".pcx";
    expected += "\r\n1\r\n" + std::to_string(k) + "\r\n0\r\n0\r\n";
  }
  expected += "\r\n";
  EXPECT_EQ(testing::ReadText(folder / "p.txt"), expected);
}

// The archive maker runs in the parameter file's folder: a replacement file that lies there is
// named as the exported files are, by its name alone, however its folder is spelt; one given
// relative to the current folder, as the command line takes --images, is named by its full path,
// which the maker finds from anywhere; a rooted path stays as given.
TEST(ParameterFile, AReplacementFileIsNamedSoThatTheArchiveMakerFindsIt) {
  testing::TempFolder folder;
  ASSERT_TRUE(std::filesystem::create_directories(folder / "work"));
  ASSERT_TRUE(std::filesystem::create_directories(folder / "w5"));
  const std::filesystem::path current = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const std::string sep(1, platform::kPathSeparator);
  struct Case {
    std::string pcxPath;
    std::string line;
  } cases[] = {
      {"w5" + sep, folder / "w5/new.pcx"}, {"work" + sep, "new.pcx"}, {folder / "work/", "new.pcx"},
      {folder / "w5/../work/", "new.pcx"}, {"/art/", "/art/new.pcx"},
  };
  for (const Case& c : cases) {
    const std::string text = std::get<std::string>(ParameterFileText(
        "work" + sep + "p.txt", ListOf({Row("1", "5", "1", "new.pcx", "0", "0", c.pcxPath)}),
        "h.sff", CodePage::Utf8()));
    EXPECT_NE(text.find("\r\n" + c.line + "\r\n1\r\n5\r\n"), std::string::npos) << c.pcxPath << "\n"
                                                                                << text;
  }
  std::filesystem::current_path(current);
}

// A link whose exported file is the file the user gave its target (edited where the archive maker
// runs) takes it as its target does: the same line, so that the maker links the two, and the
// target's palette type, here its own palette (option block), not the link's shared one.
TEST(ParameterFile, ALinkWhoseFileIsItsTargetsOwnFileTakesItAsItsTargetDoes) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "h_00000_00004.pcx", std::string("mine")));
  std::vector<SpriteRow> rows;
  for (int k = 1; k <= 4; ++k) {
    rows.push_back(
        Row("0", std::to_string(k), "1", "h_00000_0000" + std::to_string(k) + ".pcx", "0", "0"));
  }
  rows[3] = Row("0", "4", "0", "h_00000_00004.pcx", "0", "0", folder.Path());
  rows.push_back(Row("0", "5", "1", "h_00000_00004.pcx", "0", "0"));
  const std::string text = std::get<std::string>(
      ParameterFileText(folder / "h_SFF.txt", ListOf(std::move(rows)), "h.sff", CodePage::Utf8()));
  for (const char* item : {"4", "5"}) {
    EXPECT_NE(text.find("#\r\n1\r\n1\r\nh_00000_00004.pcx\r\n0\r\n" + std::string(item) + "\r\n"),
              std::string::npos)
        << text;
  }
}

// A row without a PCX name (a subfile beyond the chain's end) gets no entry, which would leave the
// archive maker without a PCX file; the first three entries written still get the option block.
TEST(ParameterFile, RowsThatNameNoImageGetNoEntry) {
  SpriteList rows =
      ListOf({Row("0", "0", "0", "", "0", "0"), Row("0", "1", "1", "h_1.pcx", "0", "0"),
              Row("0", "0", "0", "", "0", "0"), Row("0", "2", "1", "h_2.pcx", "0", "0"),
              Row("0", "3", "1", "h_3.pcx", "0", "0"), Row("0", "4", "1", "h_4.pcx", "0", "0")});
  testing::TempFolder folder;
  ASSERT_FALSE(WriteParameterFile(folder / "p.txt", rows, "h.sff", CodePage::Cp932()));
  std::string expected = "#\r\n1\r\n2\r\nh.sff\r\n";
  for (int k = 1; k <= 4; ++k) {
    if (k <= 3) expected += "#\r\n1\r\n1\r\n";
    expected += "h_" + std::to_string(k) + ".pcx\r\n0\r\n" + std::to_string(k) + "\r\n0\r\n0\r\n";
  }
  EXPECT_EQ(testing::ReadText(folder / "p.txt"), expected + "\r\n");
}

// The palette that a loaded row's image ends with decides too, whatever PalType says: an image
// with a palette of its own is stored whole, and after one that is not the shared palette the
// next row is stored whole as well, so the shared palette is in force again.
TEST(ParameterFile, OptionBlocksFollowThePaletteTheExportedImageEndsWith) {
  using P = ImagePalette;
  const P palettes[] = {P::Own,      P::Own,      P::Shared, P::Appended, P::Own,
                        P::Appended, P::Appended, P::Shared, P::Appended, P::Own};
  // The owner's data, ending with the shared palette (row 7), is no palette of its own.
  const bool blocks[] = {true, true, true, false, true, true, false, false, false, true};
  std::vector<SpriteRow> rows;
  for (int k = 0; k < 10; ++k) {
    LoadedRow loaded;
    loaded.GroupNo = loaded.NameGroupNo = 1;
    loaded.ItemNo = loaded.NameItemNo = k;
    loaded.PalType = 1;
    loaded.Named = true;
    loaded.Palette = palettes[k];
    rows.emplace_back(loaded);
  }
  SpriteList list;
  list.Replace(std::move(rows), "h");
  // A replacement file's palette is not known: only its PalType counts, and it is not followed by
  // a block.
  list.SetText(4, Column::PcxPath, "/art/");
  testing::TempFolder folder;
  ASSERT_FALSE(WriteParameterFile(folder / "p.txt", list, "h.sff", CodePage::Utf8()));

  std::string expected = "#\r\n1\r\n2\r\nh.sff\r\n";
  for (int k = 0; k < 10; ++k) {
    if (blocks[k] && k != 4 && k != 5) expected += "#\r\n1\r\n1\r\n";
    expected += (k == 4 ? "/art/" : "") + PcxNameOf("h", 1, k) + "\r\n1\r\n" + std::to_string(k) +
                "\r\n0\r\n0\r\n";
  }
  expected += "\r\n";
  EXPECT_EQ(testing::ReadText(folder / "p.txt"), expected);

  list.SetText(4, Column::PcxPath, "");
  ASSERT_FALSE(WriteParameterFile(folder / "p.txt", list, "h.sff", CodePage::Utf8()));
  std::string text = testing::ReadText(folder / "p.txt");
  for (int k = 0; k < 10; ++k) {
    const std::string entry = PcxNameOf("h", 1, k) + "\r\n";
    EXPECT_EQ(text.find("#\r\n1\r\n1\r\n" + entry) != std::string::npos, blocks[k]) << "row " << k;
  }
}

// A line break inside any written text would add lines that the archive maker reads as values.
TEST(ParameterFile, TextsWithLineBreaksAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* label;
    std::string sffName;
    SpriteRow row;
  };
  const Case cases[] = {
      {"sff name", "he\r\nro.sff", Row("0", "0", "1", "a.pcx", "0", "0")},
      {"pcx name", "hero.sff", Row("0", "0", "1", "a\n.pcx", "0", "0")},
      {"pcx path", "hero.sff", Row("0", "0", "1", "a.pcx", "0", "0", "/x\r/")},
      {"axis", "hero.sff", Row("0", "0", "1", "a.pcx", "0", "1\n2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempFolder folder;
    const std::string path = folder / "p.txt";
    auto failure = WriteParameterFile(path, ListOf({c.row}), c.sffName, CodePage::Cp932());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, path);
    EXPECT_NE(failure->reason.find("line break"), std::string::npos) << failure->reason;
    EXPECT_TRUE(failure->refused);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// The archive maker reads the names back from the code page to open the files.
TEST(ParameterFile, NamesThatDoNotComeBackFromTheCodePageAreRefused) {
  const std::string kYen = "he\xC2\xA5ro";
  struct Case {
    std::string sffName;
    SpriteRow row;
  };
  const Case cases[] = {
      {kYen + ".sff", Row("0", "0", "1", "a.pcx", "0", "0")},
      {"hero.sff", Row("0", "0", "1", kYen + "_00000_00000.pcx", "0", "0")},
      {"hero.sff", Row("0", "0", "1", "a.pcx", "0", "0", "/\xE2\x82\xAC/")},  // €
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sffName);
    testing::TempFolder folder;
    const std::string path = folder / "p.txt";
    auto failure = WriteParameterFile(path, ListOf({c.row}), c.sffName, CodePage::Cp932());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->refused);
    EXPECT_NE(failure->reason.find("code page CP932"), std::string::npos) << failure->reason;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(WriteParameterFile(path, ListOf({c.row}), c.sffName, CodePage::Utf8()));
  }
}

TEST(ParameterFile, AnUnwritablePathIsReported) {
  testing::TempFolder folder;
  auto failure =
      WriteParameterFile(folder / "missing/p.txt", SpriteList(), "h.sff", CodePage::Cp932());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, folder / "missing/p.txt");
  EXPECT_FALSE(failure->reason.empty());
  EXPECT_FALSE(failure->refused);
}

}  // namespace
}  // namespace tessaly::mdlMain
