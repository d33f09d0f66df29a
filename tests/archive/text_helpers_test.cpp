#include "archive/text_helpers.h"

#include <gtest/gtest.h>

namespace tessaly::mdlGlobal {
namespace {

using platform::CodePage;

#ifndef _WIN32  // expects POSIX paths or a POSIX system; not yet ported
TEST(TextHelpers, FileNameOfAndFolderOf) {
  EXPECT_EQ(FileNameOf("/a/b.sff"), "b.sff");
  EXPECT_EQ(FileNameOf("/a/b/"), "");
  EXPECT_EQ(FileNameOf(""), "");
  EXPECT_EQ(FileNameOf("b.sff"), "b.sff");
  EXPECT_EQ(FolderOf("/a/b.sff"), "/a/");
  EXPECT_EQ(FolderOf("b.sff"), "");
}
#endif

TEST(TextHelpers, ByteLengthCountsCodePageBytes) {
  const CodePage sjis = CodePage::Cp932();
  EXPECT_EQ(ByteLength("", sjis), 0);
  EXPECT_EQ(ByteLength("hero.sff", sjis), 8);
  EXPECT_EQ(ByteLength("\xE7\xB5\xB5.txt", sjis), 6);          // 絵 counts 2
  EXPECT_EQ(ByteLength("\xEF\xBE\x8A\xEF\xBE\x9E", sjis), 2);  // ﾊﾞ count 1 each
  EXPECT_EQ(ByteLength("\xE7\xB5\xB5.txt", CodePage::Utf8()), 7);
}

TEST(TextHelpers, ByteMidCutsByBytes) {
  const CodePage sjis = CodePage::Cp932();
  EXPECT_EQ(ByteMid("hero_SFF.txt", 1, 8, sjis), "hero_SFF");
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
  EXPECT_EQ(ZeroPad("123456", 5, sjis), "123456");
  EXPECT_EQ(ZeroPad("", 2, sjis), "00");
}

}  // namespace
}  // namespace tessaly::mdlGlobal
