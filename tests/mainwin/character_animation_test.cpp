// The character's animation file: named by the definition file's anim key, else NAME.air.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/character_palettes.h"
#include "platform/file_io.h"
#include "support/character_folder.h"
#include "support/temp_folder.h"

namespace tessaly::mdlGlobal {
namespace {

void Write(const std::string& path, std::string_view text) {
  ASSERT_FALSE(platform::WriteWholeFile(path, text));
}

TEST(CharacterAnimation, TheAnimKeyNamesItElseNameDotAirBesideTheArchive) {
  testing::TempFolder folder;
  const std::string sff = folder / "hero.sff";
  testing::WriteSff(sff, testing::HeroArchive());
  EXPECT_EQ(FindCharacterPalettes(sff).animationPath, "");

  Write(folder / "HERO.AIR", "[Begin Action 0]\n");
  EXPECT_TRUE(
      std::filesystem::equivalent(FindCharacterPalettes(sff).animationPath, folder / "HERO.AIR"));

  // The key wins, through a Windows separator and another letter case; a file it names that is
  // not there is still the one named, for the reader to refuse.
  std::filesystem::create_directory(folder / "anims");
  Write(folder / "anims/Walk.air", "[Begin Action 0]\n");
  Write(folder / "hero.def", "[Files]\nsprite = hero.sff\nanim = ANIMS\\walk.AIR ; moves\n");
  EXPECT_TRUE(std::filesystem::equivalent(FindCharacterPalettes(sff).animationPath,
                                          folder / "anims/Walk.air"));
  Write(folder / "hero.def", "[Files]\nsprite = hero.sff\nanim = gone.air\n");
  EXPECT_EQ(std::filesystem::path(FindCharacterPalettes(sff).animationPath).filename(), "gone.air");
}

}  // namespace
}  // namespace tessaly::mdlGlobal
