#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace tessaly::platform {
namespace {

struct Case {
  const char* utf8;
  const char* cp932;
};

// Double-byte characters, half-width katakana (one byte each) and the backslash, which must stay
// 0x5C and not turn into a yen sign.
const Case kCases[] = {
    {"abc", "abc"},
    {"\xE3\x81\x82", "\x82\xA0"},                        // あ
    {"\xEF\xBE\x8A\xEF\xBE\x9E", "\xCA\xDE"},            // ﾊﾞ
    {"C:\\a\\\xE7\xB5\xB5.pcx", "C:\\a\\\x8A\x47.pcx"},  // 絵
    {"\xEF\xBC\xAD\xEF\xBC\xB3", "\x82\x6C\x82\x72"},    // ＭＳ
};

TEST(CodePage, Cp932RoundTrips) {
  for (const Case& c : kCases) {
    EXPECT_EQ(ToCodePage(c.utf8, CodePage::Cp932()), c.cp932) << c.utf8;
    EXPECT_EQ(FromCodePage(c.cp932, CodePage::Cp932()), c.utf8) << c.utf8;
  }
}

TEST(CodePage, UnmappableAndInvalidBecomeQuestionMarks) {
  // A character Shift-JIS lacks (the euro sign), between two that it has.
  EXPECT_EQ(ToCodePage("a\xE2\x82\xAC"
                       "b",
                       CodePage::Cp932()),
            "a?b");
  // A lead byte with nothing after it, and a lone trail byte in UTF-8.
  EXPECT_EQ(FromCodePage("a\x82", CodePage::Cp932()), "a?");
  EXPECT_EQ(FromCodePage("a\x80z", CodePage::Utf8()), "a?z");
}

TEST(CodePage, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xE3\x81\x82"));
  EXPECT_FALSE(IsValidUtf8("\x82\xA0"));      // Shift-JIS あ
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE3\x81"));      // cut short
}

// A name is refused when writing it in the code page and reading it back gives another name.
TEST(CodePage, RoundTripRefusalNamesTheCharacter) {
  struct Case {
    const char* text;
    CodePage page;
    const char* reason;  // empty: comes back unchanged
  };
  const Case cases[] = {
      {"\xE5\x8B\x87\xE8\x80\x85_SFF.txt", CodePage::Cp932(), ""},  // 勇者
      {"C:\\a\\b.pcx", CodePage::Cp932(), ""},
#ifdef _WIN32
      // Windows writes no look-alike for it.
      {"he\xC2\xA5ro.sff", CodePage::Cp932(), "has no character \xC2\xA5"},
      {"he\xC2\xA5ro.sff", CodePage("EUC-JP"), "has no character \xC2\xA5"},
#else
      {"he\xC2\xA5ro.sff", CodePage::Cp932(), "\xC2\xA5 as 0x5C, which reads back as \\"},
      {"he\xC2\xA5ro.sff", CodePage("EUC-JP"), "as 0x5C"},
#endif
      {"he\xC2\xA5ro.sff", CodePage("ISO-8859-1"), ""},
      {"a\xE2\x82\xAC.pcx", CodePage::Cp932(), "has no character \xE2\x82\xAC"},  // €
      {"\xE5\x8B\x87.pcx", CodePage("ISO-8859-1"), "has no character \xE5\x8B\x87"},
      {"a\xE2\x82\xAC.pcx", CodePage::Utf8(), ""},
      {"a\x82\xA0.pcx", CodePage::Utf8(), "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.page.Name());
    std::optional<std::string> why = RoundTripRefusal(c.text, c.page);
    if (*c.reason == '\0') {
      EXPECT_FALSE(why) << *why;
    } else {
      ASSERT_TRUE(why);
      EXPECT_NE(why->find(c.reason), std::string::npos) << *why;
    }
  }
}

}  // namespace
}  // namespace tessaly::platform
