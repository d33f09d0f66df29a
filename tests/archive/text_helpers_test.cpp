/*
 * Checks the helpers that split a path into folder and file name, and those that measure, cut and
 * pad text. Lengths and positions are counted in bytes of the code page passed in, while the texts
 * themselves are given as UTF-8, so one text can have different lengths.
 */
#include "archive/text_helpers.h"

#include <gtest/gtest.h>

namespace tessaly::mdlGlobal {
namespace {

using platform::CodePage;

TEST(TextHelpers, FileNameOfAndFolderOf) {
  struct Case {
    std::string path, name, folder;
  };
  // The folder keeps its trailing separator, so folder followed by name gives the path back in
  // each case.
  const Case cases[] = {
      {"/a/b.sff", "b.sff", "/a/"},
      {"/a/b/", "", "/a/b/"},
      {"", "", ""},
      {"b.sff", "b.sff", ""},
#ifdef _WIN32
      {"C:\\a\\b.sff", "b.sff", "C:\\a\\"},
      {"C:\\a/b\\c.sff", "c.sff", "C:\\a/b\\"},
      {"\\\\server\\share\\b.sff", "b.sff", "\\\\server\\share\\"},
      {"c:b.sff", "b.sff", "c:"},  // in the drive's current folder
      {"1:b.sff", "1:b.sff", ""},
#else
      {"a\\b.sff", "a\\b.sff", ""},  // a backslash is a character of a name
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
  }
}

TEST(TextHelpers, ByteLengthCountsCodePageBytes) {
  const CodePage sjis = CodePage::Cp932();
  EXPECT_EQ(ByteLength("", sjis), 0);
  EXPECT_EQ(ByteLength("hero.sff", sjis), 8);
  EXPECT_EQ(ByteLength("\xE7\xB5\xB5.txt", sjis), 6);          // 絵 counts 2
  EXPECT_EQ(ByteLength("\xEF\xBE\x8A\xEF\xBE\x9E", sjis), 2);  // ﾊﾞ count 1 each
  // The same name takes 3 + 4 bytes in UTF-8.
  EXPECT_EQ(ByteLength("\xE7\xB5\xB5.txt", CodePage::Utf8()), 7);
}

TEST(TextHelpers, ByteMidCutsByBytes) {
  const CodePage sjis = CodePage::Cp932();
  EXPECT_EQ(ByteMid("hero_SFF.txt", 1, 8, sjis), "hero_SFF");
  // Positions start at 1, and the six bytes are two for the first character plus four for "_SFF".
  EXPECT_EQ(ByteMid("\xE7\xB5\xB5_SFF.txt", 1, 6, sjis), "\xE7\xB5\xB5_SFF");
  EXPECT_EQ(ByteMid("\xE7\xB5\xB5", 1, 1, sjis), "?");  // half a double-byte character
  EXPECT_EQ(ByteMid("abc", 2, 10, sjis), "bc");
  EXPECT_EQ(ByteMid("abc", 4, 1, sjis), "");
  EXPECT_EQ(ByteMid("abc", 1, 0, sjis), "");
}

TEST(TextHelpers, ZeroPad) {
  const CodePage sjis = CodePage::Cp932();
  EXPECT_EQ(ZeroPad("42", 5, sjis), "00042");
  EXPECT_EQ(ZeroPad("65535", 5, sjis), "65535");
  // Text wider than asked is kept whole, not cut.
  EXPECT_EQ(ZeroPad("123456", 5, sjis), "123456");
  EXPECT_EQ(ZeroPad("", 2, sjis), "00");
}

}  // namespace
}  // namespace tessaly::mdlGlobal
