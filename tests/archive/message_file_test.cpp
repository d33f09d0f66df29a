/*
 * Checks how texts are looked up by section and key in an INI file, and that the caller's default
 * comes back wherever no text can be had. The first four tests hand bytes straight to FromBytes
 * and cover parsing, the two encodings, the length limit and damaged input. The last two go
 * through Load, where a path that cannot be read as a message file acts like an empty one. Results
 * are UTF-8 whatever the file's encoding.
 */
#include "archive/message_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/unreadable_paths.h"
#endif

namespace tessaly::mdlGlobal {
namespace {

using namespace std::string_literals;

TEST(MessageFile, FollowsThePrivateProfileRules) {
  struct Case {
    const char* name;
    // A std::string and not a pointer, because some files hold a NUL inside. Those literals need
    // the s suffix, without which they would end at that NUL.
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
  };
  // Well over the limit of 1023 bytes, so that uncut values are noticed.
  const std::string long_value(2000, 'a');
  // Blanks around a value go first, then one matching pair of quotes, then the cut. With the cut
  // before the quotes, the long quoted value would lose its closing quote and come back starting
  // with the opening one. A key that is present without a value gives empty text, and only an
  // absent one gives the default.
  const Case cases[] = {
      {"names match in any case", "[caption]\nmain=Mine\n", "CAPTION", "MAIN", "Mine"},
      {"names match in any case, the other way", "[CAPTION]\nMAIN=Mine\n", "Caption", "mAiN",
       "Mine"},
      {"blanks around names and value", "  [ MESSAGE ]  \n \t KEY  =  v  a \t\n", "MESSAGE", "KEY",
       "v  a"},
      {"double quotes keep inner blanks", "[M]\nK= \"  q  \" \n", "M", "K", "  q  "},
      {"single quotes", "[M]\nK='q'\n", "M", "K", "q"},
      {"mismatched quotes stay", "[M]\nK=\"q'\n", "M", "K", "\"q'"},
      {"a lone quote stays", "[M]\nK=\"\n", "M", "K", "\""},
      {"only one pair goes", "[M]\nK=\"\"q\"\"\n", "M", "K", "\"q\""},
      {"empty value is empty, not the default", "[M]\nK=\n", "M", "K", ""},
      {"empty quotes are empty", "[M]\nK=''\n", "M", "K", ""},
      {"missing key", "[M]\nOTHER=x\n", "M", "K", "default"},
      {"missing section", "[N]\nK=x\n", "M", "K", "default"},
      {"a key outside any section is ignored", "K=x\n[M]\n", "M", "K", "default"},
      {"a key of the next section does not count", "[M]\n[N]\nK=x\n", "M", "K", "default"},
      {"a section header without its bracket", "[M\nK=x\n", "M", "K", "x"},
      {"the first of two keys counts", "[M]\nK=first\nk=second\n", "M", "K", "first"},
      {"the first of two sections' keys counts", "[M]\nK=1\n[N]\n[m]\nK=2\n", "M", "K", "1"},
      {"the value may hold =", "[M]\nK=a=b\n", "M", "K", "a=b"},
      {"comment lines are no keys", "[M]\n;K=x\n", "M", "K", "default"},
      {"CR LF and CR line ends", "[M]\r\nA=1\r\nK=x\rB=2\r\n", "M", "K", "x"},
      {"no line end at the end", "[M]\nK=x", "M", "K", "x"},
      {"the text ends at a NUL", "[M]\nK=ab\0cd\nL=1\n"s, "M", "K", "ab"},
      {"a NUL first gives empty text", "[M]\nK=\0cd\n"s, "M", "K", ""},
      {"at most 1023 bytes", "[M]\nK=" + long_value + "\n", "M", "K", long_value.substr(0, 1023)},
      {"1023 bytes stay whole", "[M]\nK=" + long_value.substr(0, 1023) + "\n", "M", "K",
       long_value.substr(0, 1023)},
      {"quotes go before the value is cut", "[M]\nK=\"" + long_value + "\"\n", "M", "K",
       long_value.substr(0, 1023)},
  };
  for (const Case& c : cases) {
    MessageFile file = MessageFile::FromBytes(c.file);
    EXPECT_EQ(file.GetIniString(c.section, c.key, "default"), c.expected) << c.name;
  }
}

// The same Japanese text written as Shift-JIS, as UTF-8 and as UTF-8 with a byte order mark. ア
// and ソ end in the bytes "A" and "\" in Shift-JIS, and ゾ in "]", so they also show that the
// trail bytes are never taken for letters or brackets.
TEST(MessageFile, ReadsShiftJisAndUtf8Alike) {
  const std::string japanese = "アソゾ終了しますか？";
  const std::string text = "[MESSAGE]\nMSG_004_001=" + japanese + "\n[ソゾ]\nKEY=1\n";
  const std::string shift_jis = platform::ToCodePage(text, platform::CodePage::Cp932());
  // If the conversion changed nothing, the Shift-JIS round below would just repeat the UTF-8 one.
  ASSERT_NE(shift_jis, text);
  for (const std::string& bytes : {shift_jis, text, "\xEF\xBB\xBF" + text}) {
    MessageFile file = MessageFile::FromBytes(bytes);
    EXPECT_EQ(file.GetIniString("MESSAGE", "MSG_004_001", ""), japanese);
    // The section is asked for in UTF-8 even when the file is in Shift-JIS, so names have to be
    // compared after conversion, not by the file's raw bytes.
    EXPECT_EQ(file.GetIniString("ソゾ", "KEY", ""), "1");
  }
}

TEST(MessageFile, CutsLongValuesBetweenCharacters) {
  // "a" then double-byte characters: 1 + 2 * 511 = 1023 bytes of Shift-JIS fit exactly, and in
  // UTF-8 1 + 3 * 340 = 1021 bytes, the next character no longer fitting.
  std::string value = "a";
  // 700 characters make 1401 bytes in Shift-JIS and 2101 in UTF-8, so the value is over the limit
  // in both.
  for (int i = 0; i < 700; ++i) value += "あ";
  // The extra "b" in L moves each later character by one byte, so the limit falls at another place
  // within a character than it does for K.
  const std::string text = "[M]\nK=" + value + "\nL=b" + value + "\n";
  MessageFile utf8 = MessageFile::FromBytes(text);
  MessageFile shift_jis =
      MessageFile::FromBytes(platform::ToCodePage(text, platform::CodePage::Cp932()));
  auto japanese = [](int characters) {
    std::string s;
    for (int i = 0; i < characters; ++i) s += "あ";
    return s;
  };
  // The limit counts bytes in the file's own encoding. This result is 1023 bytes in Shift-JIS but
  // 1534 in the UTF-8 that is returned, so cutting after conversion would give a shorter text.
  EXPECT_EQ(shift_jis.GetIniString("M", "K", ""), "a" + japanese(511));
  // "ba" and 510 characters make 1022 bytes. The one byte left cannot hold a double-byte
  // character, and half of one must not be returned.
  EXPECT_EQ(shift_jis.GetIniString("M", "L", ""), "ba" + japanese(510));  // 1022 bytes
  EXPECT_EQ(utf8.GetIniString("M", "K", ""), "a" + japanese(340));
  EXPECT_EQ(utf8.GetIniString("M", "L", ""), "ba" + japanese(340));  // 1022 bytes
}

// Damaged or odd files: the program still starts on them, each text being the file's where a
// key could be read and the default everywhere else.
TEST(MessageFile, BadFilesGiveTheDefaultsAndWhatCanStillBeRead) {
  std::string binary;
  // As 37 is odd, each run of 256 steps produces all 256 byte values once, including NUL, line
  // ends, brackets and "=". Adding i / 256 shifts the values from one run to the next.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + i / 256) & 0xFF);
  const std::string huge(10 * 1024 * 1024, 'x');
  // Only the last character is not ASCII, so nothing before the end of a 3 MiB value tells the
  // encoding. The value is cut long before that character, which leaves 1023 times "a".
  const std::string sjis_huge =
      platform::ToCodePage("[CAPTION]\nMAIN=" + std::string(3 * 1024 * 1024, 'a') + "\u3042\n",
                           platform::CodePage::Cp932());
  struct Case {
    const char* name;
    std::string file;
    std::string main;  // CAPTION/MAIN, default "d"
    std::string pcx;   // CAPTION/PCX, default "d"
  };
  // A byte order mark counts only at the start of a file. Before MAIN it becomes part of the key's
  // name, so MAIN is not found while PCX on the next line is. Likewise an oversized line must not
  // swallow the line after it, and the MAIN below the 10 MB section name belongs to that section
  // and not to CAPTION.
  const Case cases[] = {
      {"binary bytes", binary, "d", "d"},
      {"binary bytes, then a section", binary + "\n[CAPTION]\nPCX=after\n", "d", "after"},
      {"only a byte order mark", "\xEF\xBB\xBF", "d", "d"},
      {"a byte order mark inside the file", "[CAPTION]\n\xEF\xBB\xBFMAIN=x\nPCX=y\n", "d", "y"},
      {"a 10 MB value", "[CAPTION]\nMAIN=" + huge + "\nPCX=y\n", huge.substr(0, 1023), "y"},
      {"a 10 MB line without =", "[CAPTION]\n" + huge + "\nPCX=y\n", "d", "y"},
      {"a 10 MB section name", "[" + huge + "]\nMAIN=x\n[CAPTION]\nPCX=y\n", "d", "y"},
      {"a long Shift-JIS value", sjis_huge, std::string(1023, 'a'), "d"},
  };
  for (const Case& c : cases) {
    const MessageFile file = MessageFile::FromBytes(c.file);
    EXPECT_EQ(file.GetIniString("CAPTION", "MAIN", "d"), c.main) << c.name;
    EXPECT_EQ(file.GetIniString("CAPTION", "PCX", "d"), c.pcx) << c.name;
  }
}

TEST(MessageFile, LoadsFromAPathAndTakesAMissingFileAsEmpty) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "t.ini", std::string_view("[caption]\nmain=X\n")));
  EXPECT_EQ(MessageFile::Load(folder / "t.ini").GetIniString("CAPTION", "MAIN", "d"), "X");
  EXPECT_EQ(MessageFile::Load(folder / "missing.ini").GetIniString("CAPTION", "MAIN", "d"), "d");
  // A folder is no file to read and gives the default too.
  EXPECT_EQ(MessageFile::Load(folder.Path()).GetIniString("CAPTION", "MAIN", "d"), "d");
}

#ifndef _WIN32  // FIFOs, devices and resource limits
TEST(MessageFile, AnythingButARegularFileOfAtMost16MiBIsNoFile) {
  testing::TempFolder folder;
  std::vector<testing::UnreadablePath> paths =
      testing::UnreadablePaths(folder, MessageFile::kLargestFile);
  // Files that give a text when they are read: one over the limit, which is not, and one at it.
  std::string at_limit;
  for (const std::uint64_t length : {MessageFile::kLargestFile + 1, MessageFile::kLargestFile}) {
    const std::string path = folder / ("long" + std::to_string(length) + ".ini");
    ASSERT_FALSE(platform::WriteWholeFile(path, std::string_view("[caption]\nmain=X\n")));
    // Lengthens the file with NUL bytes after the complete "main=X" line. The text at its start
    // stays readable, so if the longer file gives the default, only its length can be the reason.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
    if (length > MessageFile::kLargestFile) {
      paths.push_back({"a message file one byte over the limit", path, true});
    } else {
      at_limit = path;
    }
  }
  for (const testing::UnreadablePath& c : paths) {
    SCOPED_TRACE(c.what);
    // Reading from a FIFO or a device may never end, so these loads go through InBoundedChild
    // instead of running directly in the test.
    EXPECT_TRUE(testing::InBoundedChild(
        [&] { return MessageFile::Load(c.path).GetIniString("CAPTION", "MAIN", "d") == "d"; }));
  }
  // The limit is inclusive: a file of exactly kLargestFile bytes is still read.
  EXPECT_EQ(MessageFile::Load(at_limit).GetIniString("CAPTION", "MAIN", "d"), "X");
}
#endif

}  // namespace
}  // namespace tessaly::mdlGlobal
