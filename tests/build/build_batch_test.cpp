/*
 * Compares the batch file that starts the archive maker with the exact bytes expected, and checks
 * the file names derived for it. WriteBuildBatch puts the text on disk, while BuildBatchText
 * returns it in a variant and takes the echo texts as an argument. A failure carries the path, a
 * reason and a refused flag, which tells a name that may not be written from a file that could not
 * be. The names come from either a base name or a parameter file already chosen.
 */
#include "build/build_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "platform/paths.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::mdlMain {
namespace {

using platform::CodePage;

// The archive maker's name in a run line: in the folder given, joined with the system's separator.
std::string Maker(const std::string& folder) {
  return folder + platform::kPathSeparator + "sprmaker.exe";
}

// The echo lines in code page 932; the log is named as the run line writes it.
const std::string kHead =
    "@echo off\r\n"
    "echo SFF \x82\xF0\x8D\xEC\x90\xAC\x92\x86 ...\r\n";
// The literal is split after \x81 because a hex escape swallows every hex digit that follows, and
// the A is the second byte of a double-byte character.
const std::string kTail =
    "cls\r\n"
    "echo SFF \x8D\xEC\x90\xAC\x8F\x88\x97\x9D\x8FI\x97\xB9.\r\n"
    "echo \x8F\x88\x97\x9D\x8Co\x89\xDF\x82\xCC\x83\x8D\x83O\x82\xCD\x81"
    "A CreateLog.txt \x82\xF0\x8EQ\x8F\xC6\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2.\r\n";

TEST(BuildBatch, WholeFileWithAndWithoutPause) {
  testing::TempFolder folder;
  ASSERT_FALSE(
      WriteBuildBatch(folder / "a.bat", "hero_SFF.txt", true, "/opt/my tools", CodePage::Cp932()));
  ASSERT_FALSE(
      WriteBuildBatch(folder / "b.bat", "hero_SFF.txt", false, "/opt/my tools", CodePage::Cp932()));
  // The folder contains a space, so without the quotes the command would end at "/opt/my".
  const std::string run =
      "\"" + Maker("/opt/my tools") + "\" < \"hero_SFF.txt\" > CreateLog.txt\r\n";
  EXPECT_EQ(testing::ReadText(folder / "a.bat"), kHead + run + kTail + "pause\r\n");
  EXPECT_EQ(testing::ReadText(folder / "b.bat"), kHead + run + kTail);
}

// The echo texts come from the message file: English ones as they are, and any text as text only,
// so that it can neither run a command nor break the line.
TEST(BuildBatch, EchoTextsAreWrittenAsTextOnly) {
  const BatchTexts english{"Building the SFF file ...", "The SFF build has ended.",
                           "The build's log is in CreateLog.txt."};
  auto text = BuildBatchText("x.bat", "a.txt", false, "/t", CodePage::Utf8(), english);
  ASSERT_TRUE(std::holds_alternative<std::string>(text));
  EXPECT_EQ(std::get<std::string>(text),
            "@echo off\r\necho Building the SFF file ...\r\n"
            "\"" +
                Maker("/t") +
                "\" < \"a.txt\" > CreateLog.txt\r\ncls\r\n"
                "echo The SFF build has ended.\r\necho The build's log is in CreateLog.txt.\r\n");
  // Each of & | > < ^ and each control character becomes one space, and each % is doubled. So "a &
  // del x" turns into "a   del x" with three spaces, and the CR and LF in "two\r\ndel x" into two.
  // Left as they were, the & would start a second command and the line break a second line.
  const BatchTexts hostile{"a & del x | y > z < w ^ 100% %PATH%", "two\r\ndel x", "\t"};
  text = BuildBatchText("x.bat", "a.txt", false, "/t", CodePage::Utf8(), hostile);
  ASSERT_TRUE(std::holds_alternative<std::string>(text));
  // The match runs on into the run line, which shows that nothing slipped in between the echo and
  // the command.
  EXPECT_NE(std::get<std::string>(text).find("echo a   del x   y   z   w   100%% %%PATH%%\r\n\"" +
                                             Maker("/t") + "\""),
            std::string::npos)
      << std::get<std::string>(text);
  EXPECT_NE(std::get<std::string>(text).find("echo two  del x\r\necho  \r\n"), std::string::npos);
}

// Names go into the run line quoted, with "%" doubled; what quoting cannot make safe is refused.
TEST(BuildBatch, NamesAreMadeSafeOrRefused) {
  struct Case {
    std::string parameterName;
    std::string programFolder;
    std::string runLine;  // empty: refused
  };
  // Inside quotes an & is plain text and stays as it is, but cmd still expands %, so that is
  // doubled. A quote would close the quoting and a line break would end the command, so these are
  // refused, as is a tab, in the parameter name or the folder. The UTF-8 name that is accepted
  // appears as its two CP932 bytes, 0x8A and G.
  const Case cases[] = {
      {"a&del x.txt", "/t", "\"" + Maker("/t") + "\" < \"a&del x.txt\" > CreateLog.txt\r\n"},
      {"100%_%PATH%.txt", "/t%x%",
       "\"" + Maker("/t%%x%%") + "\" < \"100%%_%%PATH%%.txt\" > CreateLog.txt\r\n"},
      {"\xE7\xB5\xB5.txt", "/t",
       "\"" + Maker("/t") +
           "\" < \"\x8A"
           "G.txt\" > CreateLog.txt\r\n"},
      {"a\" & del x.txt", "/t", ""},
      {"a\r\ndel x.txt", "/t", ""},
      {"a\nb.txt", "/t", ""},
      {"a\tb.txt", "/t", ""},
      {"a.txt", "/t\"", ""},
      {"a.txt", "/t\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameterName + " / " + c.programFolder);
    testing::TempFolder folder;
    const std::string path = folder / "x.bat";
    auto failure =
        WriteBuildBatch(path, c.parameterName, false, c.programFolder, CodePage::Cp932());
    // A refusal must come before the file is created: the path is reported, yet nothing exists
    // there.
    if (c.runLine.empty()) {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->path, path);
      EXPECT_NE(failure->reason.find("cannot be written safely"), std::string::npos);
      EXPECT_TRUE(failure->refused);
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      ASSERT_FALSE(failure) << failure->reason;
      EXPECT_EQ(testing::ReadText(path), kHead + c.runLine + kTail);
    }
  }
}

TEST(BuildBatch, NamesThatDoNotComeBackFromTheCodePageAreRefused) {
  // A name altered by the conversion would make the batch file point at a different file or
  // folder. The first case fails on the parameter name, the second on the program folder, so both
  // have to be checked.
  const std::pair<std::string, std::string> cases[] = {
      {"he\xC2\xA5ro_SFF.txt", "/t"},  // the yen sign becomes a backslash
      {"a.txt", "/t\xE2\x82\xAC"},     // no euro sign in Shift-JIS
  };
  for (const auto& [parameterName, programFolder] : cases) {
    SCOPED_TRACE(parameterName + " / " + programFolder);
    testing::TempFolder folder;
    auto failure =
        WriteBuildBatch(folder / "x.bat", parameterName, true, programFolder, CodePage::Cp932());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->refused);
    EXPECT_NE(failure->reason.find("code page CP932"), std::string::npos) << failure->reason;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.bat"));
  }
}

TEST(BuildBatch, AnUnwritablePathIsReported) {
  testing::TempFolder folder;
  // The folder "missing" is not there, so the names are fine and the write itself fails; refused
  // stays false.
  auto failure = WriteBuildBatch(folder / "missing/x.bat", "a.txt", true, "/t", CodePage::Cp932());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, folder / "missing/x.bat");
  EXPECT_FALSE(failure->refused);
}

TEST(BuildBatch, FileNamesOfBothCommands) {
  const CodePage sjis = CodePage::Cp932();
  // The folder keeps its trailing slash, so the full paths are the folder with the name appended.
  const BuildFileNames build = BuildSffFileNames("/work/", "hero", sjis);
  EXPECT_EQ(build.parameterPath, "/work/hero_SFF.txt");
  EXPECT_EQ(build.parameterName, "hero_SFF.txt");
  EXPECT_EQ(build.folder, "/work/");
  EXPECT_EQ(build.batchName, "hero_SFFBuild.bat");
  EXPECT_EQ(build.BatchPath(), "/work/hero_SFFBuild.bat");

  struct Case {
    std::string chosen, folder, parameterName, batchName;
  };
  // The batch name is the chosen name less its last four bytes, plus "Build.bat". "list.txt" has
  // eight bytes and leaves "list"; ".txt" leaves nothing, so the result is just "Build.bat". The
  // third name is 2 + 8 = 10 bytes in CP932 and keeps six, the first character and "_SFF".
  const Case cases[] = {
      {"/w/hero_SFF.txt", "/w/", "hero_SFF.txt", "hero_SFFBuild.bat"},
      {"/w/list.txt", "/w/", "list.txt", "listBuild.bat"},
      // Four bytes are cut, not four characters: 絵 counts two.
      {"/my dir/\xE7\xB5\xB5_SFF.txt", "/my dir/", "\xE7\xB5\xB5_SFF.txt",
       "\xE7\xB5\xB5_SFFBuild.bat"},
      {"/w/.txt", "/w/", ".txt", "Build.bat"},
      {"/w/abc", "/w/", "abc", "abcBuild.bat"},  // shorter than four bytes: kept whole
#ifdef _WIN32
      {"C:\\my dir\\list.txt", "C:\\my dir\\", "list.txt", "listBuild.bat"},
      {"\\\\server\\share\\a/list.txt", "\\\\server\\share\\a/", "list.txt", "listBuild.bat"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const BuildFileNames names = MakeTextFileNames(c.chosen, sjis);
    // The chosen path comes back unchanged, mixed separators included.
    EXPECT_EQ(names.parameterPath, c.chosen);
    EXPECT_EQ(names.folder, c.folder);
    EXPECT_EQ(names.parameterName, c.parameterName);
    EXPECT_EQ(names.batchName, c.batchName);
  }
}

}  // namespace
}  // namespace tessaly::mdlMain
