/*
 * Checks which palette files are found for a character's sprite archive, how they are captioned,
 * and which of them supplies the shared palette when the archive has none. Each test fills a
 * temporary folder with an archive, palette files and usually a definition file. Palette files are
 * made from a numbered CharacterPalette, so a palette that is read back shows which file it came
 * from. FindCharacterPalettes needs just the archive's path. TakeCharacterPalettes also gets the
 * loaded archive and may change its SharedPalette, so the tests load the archive afresh before
 * each such call.
 */
#include "archive/character_palettes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "platform/code_page.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/missing_file.h"
#include "support/temp_folder.h"

namespace tessaly::mdlGlobal {
namespace {

using testing::CharacterPalette;

// WriteWholeFile gives something that tests true on failure, hence ASSERT_FALSE. A failed ASSERT
// here leaves just this helper: the test that called it goes on, already marked as failed.
void Write(const std::string& path, std::string_view text) {
  ASSERT_FALSE(platform::WriteWholeFile(path, text));
}

void WritePalette(const std::string& path, unsigned n) {
  ASSERT_FALSE(platform::WriteWholeFile(path, testing::PaletteFileBytes(CharacterPalette(n))));
}

// EXPECT rather than ASSERT, because an ASSERT needs a function that returns void. After a failed
// load the caller still gets an archive, in whatever state LoadSff left it.
SffArchive Loaded(const std::string& path) {
  SffArchive archive;
  SpriteList rows;
  auto loaded = mdlMain::LoadSff(path, FileNameOf(path), archive, rows, [] { return true; });
  EXPECT_EQ(loaded.outcome, mdlMain::LoadOutcome::Loaded) << loaded.reason;
  return archive;
}

TEST(CharacterPalettes, TheDefinitionFileThatNamesTheArchiveGivesItsPalettes) {
  testing::TempFolder folder;
  const std::string sff = testing::WriteCharacterFolder(folder.Path());
  const CharacterPalettes found = FindCharacterPalettes(sff);
  EXPECT_EQ(found.definitionName, "hero.def");
  EXPECT_TRUE(found.notes.empty());
  struct Expected {
    std::string caption;
    std::optional<unsigned> palette;  // nothing: refused
  };
  // The broken line (pal5 without "=") and the commented pal2 count for nothing; pal4 is found
  // under the name's other letter case, through a Windows separator, and shown under the file's
  // own name, also where the file system takes either case.
  const std::vector<Expected> expected = {{"pal1: hero1.act", 1},
                                          {"pal2: Blue.act", 2},
                                          {"pal3: missing.act", std::nullopt},
                                          {"pal4: green.act", 4}};
  // Must stop the test on a mismatch, since the loop below indexes found.files by the expected
  // count.
  ASSERT_EQ(found.files.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PaletteFileEntry& entry = found.files[i];
    SCOPED_TRACE(entry.path);
    EXPECT_EQ(entry.Caption(), expected[i].caption);
    if (expected[i].palette) {
      EXPECT_EQ(entry.palette, CharacterPalette(*expected[i].palette));
    } else {
      EXPECT_FALSE(entry.palette);
      EXPECT_EQ(entry.failure, testing::MissingFileReason());
    }
  }
  // Four files are listed but pal3 could not be read, so Readable leaves it out.
  EXPECT_EQ(found.Readable().size(), 3u);
  // Key takes the number in the key's name, not a position in the list. For pal3, which is listed
  // but unreadable, it gives null just as for a key that is absent.
  EXPECT_EQ(found.Key(2)->name, "Blue.act");
  EXPECT_EQ(found.Key(3), nullptr);

  // The archive's shared palette is missing: pal1 stands in for it.
  SffArchive archive = Loaded(sff);
  const CharacterPalettes taken = TakeCharacterPalettes(sff, archive);
  EXPECT_EQ(archive.SharedPaletteFrom, SharedPaletteSource::StandIn);
  EXPECT_EQ(archive.SharedPalette, CharacterPalette(1));
  EXPECT_EQ(taken.SharedPaletteText(archive), "pal1 of hero.def: hero1.act");
}

// Every colour set a character may have, pal1 to pal12, is read; pal13 is no key of the format.
TEST(CharacterPalettes, TwelveColourSetsAreReadAndNoMore) {
  testing::TempFolder folder;
  std::string definition = "[Files]\r\nsprite = hero.sff\r\n";
  // The thirteenth palette file is really written, so that pal13 is left out because of its number
  // and not because its file is missing.
  for (unsigned n = 1; n <= 13; ++n) {
    definition += "pal" + std::to_string(n) + " = p" + std::to_string(n) + ".act\r\n";
    WritePalette(folder / ("p" + std::to_string(n) + ".act"), n);
  }
  Write(folder / "hero.def", definition);
  testing::WriteSff(folder / "hero.sff", testing::HeroArchive());
  const CharacterPalettes found = FindCharacterPalettes(folder / "hero.sff");
  ASSERT_EQ(found.files.size(), 12u);
  for (unsigned n = 1; n <= 12; ++n) {
    const PaletteFileEntry* entry = found.Key(static_cast<int>(n));
    ASSERT_NE(entry, nullptr) << "pal" << n;
    EXPECT_EQ(entry->Caption(), "pal" + std::to_string(n) + ": p" + std::to_string(n) + ".act");
    EXPECT_EQ(entry->palette, CharacterPalette(n)) << "pal" << n;
  }
}

TEST(CharacterPalettes, WithoutADefinitionFileNameDotActStandsIn) {
  testing::TempFolder folder;
  const std::string sff = folder / "hero.sff";
  testing::WriteSff(sff, testing::HeroArchive());
  SffArchive archive = Loaded(sff);
  // With neither a definition file nor a palette file in the folder, nothing can stand in.
  EXPECT_EQ(TakeCharacterPalettes(sff, archive).SharedPaletteText(archive), "missing");

  // The name differs from hero.sff in letter case and is still matched. The caption has no "palN:
  // " in front, as no key named the file.
  WritePalette(folder / "HERO.ACT", 3);
  archive = Loaded(sff);
  const CharacterPalettes taken = TakeCharacterPalettes(sff, archive);
  ASSERT_EQ(taken.files.size(), 1u);
  EXPECT_EQ(taken.files[0].Caption(), "HERO.ACT");
  EXPECT_EQ(taken.SharedPaletteText(archive), "HERO.ACT");
  EXPECT_EQ(archive.SharedPalette, CharacterPalette(3));

  // A definition file whose pal1 cannot be read leaves NAME.act to stand in.
  Write(folder / "hero.def", "[Files]\nsprite = hero.sff\npal1 = gone.act\npal2 = HERO.act\n");
  // Loading again drops the palette that the previous call put into the archive, so the result
  // below cannot be left over from it.
  archive = Loaded(sff);
  const CharacterPalettes fallback = TakeCharacterPalettes(sff, archive);
  // The three are pal1, whose file does not exist, pal2, and the NAME.act entry.
  EXPECT_EQ(fallback.files.size(), 3u);  // NAME.act is listed beside pal2, the same file
  EXPECT_EQ(fallback.SharedPaletteText(archive), "HERO.ACT");

  // An archive with its own shared palette keeps it, and its palette files are still listed.
  testing::SffDescription own = testing::HeroArchive();
  own.sprites[0] = testing::ImageSprite(0, 0, testing::HeroImage(0), 0);
  testing::WriteSff(sff, own);
  archive = Loaded(sff);
  // Copied before the call, to show that TakeCharacterPalettes leaves an archive's own palette as
  // it was.
  const Palette file_palette = archive.SharedPalette;
  const CharacterPalettes listed = TakeCharacterPalettes(sff, archive);
  EXPECT_EQ(listed.SharedPaletteText(archive), "in the file");
  EXPECT_EQ(archive.SharedPalette, file_palette);
  EXPECT_EQ(listed.Readable().size(), 2u);
}

#ifndef _WIN32  // FIFOs
TEST(CharacterPalettes, ADefinitionFileThatCannotBeReadIsPassedOverWithANote) {
  testing::TempFolder folder;
  const std::string sff = folder / "hero.sff";
  testing::WriteSff(sff, testing::HeroArchive());
  WritePalette(folder / "hero.act", 5);
  // Opening a FIFO for reading blocks until somebody opens it for writing, so a search that opened
  // each .def file without looking at its kind would hang here.
  ASSERT_EQ(::mkfifo((folder / "a.def").c_str(), 0600), 0);  // nobody writes to it
  std::filesystem::create_directory(folder / "b.def");
  // The length is given because a view made from the bare literal would end at the NUL after 25
  // bytes, and the file would then be ordinary text.
  Write(folder / "c.DEF", std::string_view("[Files]\nsprite = hero.sff\0\npal1 = x.act\n", 41));
  const CharacterPalettes found = FindCharacterPalettes(sff);
  EXPECT_EQ(found.definitionName, "");
  ASSERT_EQ(found.notes.size(), 3u);
  EXPECT_EQ(found.notes[0], "a.def: passed over: not a regular file");
  EXPECT_EQ(found.notes[1], "b.def: passed over: not a regular file");
  EXPECT_EQ(found.notes[2], "c.DEF: passed over: not a text file");
  // The one file is hero.act, found by the archive's name. The pal1 line of c.DEF adds no entry,
  // although that file names the archive.
  ASSERT_EQ(found.files.size(), 1u);
  EXPECT_EQ(found.files[0].palette, CharacterPalette(5));
}
#endif

TEST(CharacterPalettes, ADefinitionFileInCodePage932NamesItsFilesAsTheyAreNamedHere) {
  testing::TempFolder folder;
  const std::string sff = folder / "勇者.sff";
  testing::WriteSff(sff, testing::HeroArchive());
  WritePalette(folder / "青.act", 6);
  const platform::CodePage cp932 = platform::CodePage::Cp932();
  // The file's bytes are in code page 932 while the names in the folder come from this source's
  // own strings, so both the sprite and the pal1 name match only after conversion. The text after
  // ";" must not become part of the file name.
  Write(folder / "hero.def",
        platform::ToCodePage("[Files]\r\nsprite = 勇者.sff\r\npal1 = 青.act ; 青\r\n", cp932));
  const CharacterPalettes found = FindCharacterPalettes(sff);
  ASSERT_EQ(found.files.size(), 1u);
  EXPECT_EQ(found.files[0].Caption(), "pal1: 青.act");
  EXPECT_EQ(found.files[0].palette, CharacterPalette(6));
}

}  // namespace
}  // namespace tessaly::mdlGlobal
