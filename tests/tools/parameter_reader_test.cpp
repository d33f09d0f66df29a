/*
 * Feeds parameter files as text to ReadParameterFile and checks the sprites and the error lines
 * that come back. A file is a line "#", two options and the SFF name, then five lines a sprite:
 * PCX name, group, item, axis X and axis Y. An option block "#", 1, 1 before a sprite gives it its
 * own palette, and an empty line ends the list. Values out of range are collected over the whole
 * file, while each malformed text here yields a single error.
 */
#include "sprmaker/parameter_reader.h"

#include <gtest/gtest.h>

namespace tessaly::sprmaker {
namespace {

TEST(ParameterReader, ReadsHeaderEntriesAndOptionBlocks) {
  ParameterRead read = ReadParameterFile(
      "#\r\n1\r\n2\r\nhero.sff\r\n"
      "#\r\n1\r\n1\r\nhero_09000_00000.pcx\r\n9000\r\n0\r\n-12\r\n+34\r\n"
      "/art/new one.pcx\r\n65535\r\n7\r\n-32768\r\n32767\r\n"
      "\r\n");
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(read.errors.empty()) << read.errors.front();
  EXPECT_EQ(read.file.sff_name, "hero.sff");
  ASSERT_EQ(read.file.sprites.size(), 2u);
  const SpriteEntry& first = read.file.sprites[0];
  // The line of the sprite's PCX name, counted from 1: four header lines and three of the option
  // block come before it.
  EXPECT_EQ(first.line, 8);
  EXPECT_EQ(first.pcx, "hero_09000_00000.pcx");
  EXPECT_EQ(first.group, 9000);
  EXPECT_EQ(first.axis_x, -12);
  EXPECT_EQ(first.axis_y, 34);
  EXPECT_TRUE(first.own_palette);
  const SpriteEntry& second = read.file.sprites[1];
  EXPECT_EQ(second.pcx, "/art/new one.pcx");
  EXPECT_EQ(second.group, 65535);
  EXPECT_EQ(second.item, 7);
  EXPECT_EQ(second.axis_x, -32768);
  EXPECT_EQ(second.axis_y, 32767);
  // An option block holds for the next sprite alone, so this one falls back to the shared palette.
  EXPECT_FALSE(second.own_palette);

  // LF line ends and a missing closing empty line are taken too.
  read = ReadParameterFile("#\n1\n2\na.sff\nx.pcx\n1\n2\n3\n4");
  ASSERT_TRUE(read.errors.empty()) << read.errors.front();
  EXPECT_EQ(read.file.sprites.size(), 1u);
}

TEST(ParameterReader, ReportsEveryValueThatDoesNotFit) {
  ParameterRead read = ReadParameterFile(
      "#\n1\n2\na.sff\n"
      "a.pcx\n65536\n0\n0\n0\n"
      "b.pcx\n0\n-1\n32768\n-32769\n"
      "#\n1\n2\nc.pcx\n1\n1\n1\n1\n\n");
  // A value out of range does not stop the reader: b.pcx alone gives three errors, and the errors
  // come in line order.
  ASSERT_EQ(read.errors.size(), 5u);
  EXPECT_EQ(read.errors[0], "line 6: the group 65536 does not fit 0 to 65535");
  EXPECT_EQ(read.errors[1], "line 12: the item -1 does not fit 0 to 65535");
  EXPECT_EQ(read.errors[2], "line 13: the axis X 32768 does not fit -32768 to 32767");
  EXPECT_EQ(read.errors[3], "line 14: the axis Y -32769 does not fit -32768 to 32767");
  EXPECT_EQ(read.errors[4],
            "line 16: the option block 1 2 is not known; the only one is 1 1, the sprite's own "
            "palette");
}

TEST(ParameterReader, RefusesAMalformedFile) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "line 1: the file must begin with a line \"#\""},
      {"1\n2\n", "line 1: the file must begin with a line \"#\""},
      {"#\n1\n", "line 3: the file ends where the second option is expected"},
      {"#\nx\n2\na.sff\n", "line 2: the first option \"x\" is not a whole number"},
      {"#\n1\n2\n", "line 4: the name of the SFF file is missing"},
      {"#\n1\n2\n\n", "line 4: the name of the SFF file is empty"},
      {"#\n1\n2\na.sff\n\n", "line 5: no sprite is listed"},
      {"#\n1\n2\na.sff\na.pcx\n1\n2\n", "line 8: the file ends where the axis X is expected"},
      {"#\n1\n2\na.sff\na.pcx\n1\n2\n3.5\n4\n", "line 8: the axis X \"3.5\" is not a whole number"},
      {"#\n1\n2\na.sff\na.pcx\n1\n 2\n3\n4\n", "line 7: the item \" 2\" is not a whole number"},
      // Past 64 bits the number cannot even be read, let alone checked against its field.
      {"#\n1\n2\na.sff\na.pcx\n99999999999999999999\n2\n3\n4\n",
       "line 6: the group \"99999999999999999999\" is not a whole number"},
      {"#\n1\n2\na.sff\n#\n1\n1\n", "line 7: the file ends after an option block"},
      {"#\n1\n2\na.sff\n#\n1\n1\n#\n",
       "line 8: a PCX file name is expected after the option block"},
      {"#\n1\n2\na.sff\na.pcx\n1\n2\n3\n4\n\nb.pcx\n",
       "line 11: text after the empty line that ends the list"},
  };
  for (const Case& c : cases) {
    ParameterRead read = ReadParameterFile(c.text);
    // Checked before front(), which needs at least one error. A wrong count ends the test, so
    // later cases are not run.
    ASSERT_EQ(read.errors.size(), 1u) << c.text;
    EXPECT_EQ(read.errors.front(), c.error);
  }
}

}  // namespace
}  // namespace tessaly::sprmaker
