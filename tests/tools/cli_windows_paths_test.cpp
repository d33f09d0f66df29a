// Windows only: the paths a Windows user gives tessaly-cli. Drive letters, backslashes and
// forward slashes alike, names outside the code page, and the names of devices.
#include <gtest/gtest.h>

#include "archive/text_helpers.h"
#include "cli/cli.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/file_io.h"
#include "support/cli_run.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/user_archive.h"

namespace tessaly::cli {
namespace {

using testing::CliResult;

CliResult RunCli(const std::vector<std::string>& arguments, const platform::CodePage& page) {
  Environment environment;
  environment.programFolder = testing::BuiltProgramFolder();
  environment.page = page;
  return testing::RunCli(arguments, environment);
}

TEST(WindowsPaths, FileNameOfAndFolderOfSplitAtEitherSlash) {
  EXPECT_EQ(mdlGlobal::FileNameOf("C:\\art\\hero.sff"), "hero.sff");
  EXPECT_EQ(mdlGlobal::FileNameOf("C:/art/hero.sff"), "hero.sff");
  EXPECT_EQ(mdlGlobal::FileNameOf("\\\\server\\share\\hero.sff"), "hero.sff");
  EXPECT_EQ(mdlGlobal::FolderOf("C:\\art/hero.sff"), "C:\\art/");
  EXPECT_EQ(mdlGlobal::FolderOf("D:\\"), "D:\\");
}

// Forward slashes, a folder named outside ASCII and one to be made: the files land in it.
TEST(WindowsPaths, ExportIntoAFolderOfAnyNameAndSlashes) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", testing::LayOutUserArchive({}));
  std::string slashed = folder.Path();
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  for (const std::string& out :
       {slashed + "出力/", folder / "作業\\新しい", folder.Path() + "plain"}) {
    SCOPED_TRACE(out);
    const CliResult exported =
        RunCli({"export", folder / "hero.sff", out, "--yes"}, platform::CodePage::Utf8());
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_GT(platform::FolderNames(out).size(), 40u);
  }
}

// A device name as the folder or the file to write is refused with the reason, before anything
// is written; a name that only begins like one is not.
TEST(WindowsPaths, DeviceNamesAsTargetsAreRefusedWithAReason) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", testing::LayOutUserArchive({}));
  for (const char* device : {"NUL", "con", "COM1.out", "lpt3"}) {
    SCOPED_TRACE(device);
    const CliResult refused = RunCli({"export", folder / "hero.sff", folder / device, "--yes"},
                                     platform::CodePage::Utf8());
    EXPECT_EQ(refused.code, 5);
    EXPECT_NE(refused.err.find("is the name of a device on Windows"), std::string::npos)
        << refused.err;
  }
  EXPECT_EQ(RunCli({"export", folder / "hero.sff", folder / "console", "--yes"},
                   platform::CodePage::Utf8())
                .code,
            0);
}

// The parameter file and the batch hold names in the code page: a name outside it is refused,
// with the message of every system, and nothing is written.
TEST(WindowsPaths, ANameOutsideTheCodePageIsRefusedByTheParameterFile) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "勇者.sff", testing::LayOutUserArchive({}));
  const CliResult refused = RunCli({"make-text", folder / "勇者.sff", folder / "out", "--yes"},
                                   platform::CodePage("CP1252"));
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.err.find("the code page CP1252 has no character 勇"), std::string::npos)
      << refused.err;
  EXPECT_TRUE(platform::FolderNames(folder / "out").empty());
  const CliResult written = RunCli({"make-text", folder / "勇者.sff", folder / "932", "--yes"},
                                   platform::CodePage::Cp932());
  EXPECT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(platform::FolderNames(folder / "932").size(), 2u);
}

}  // namespace
}  // namespace tessaly::cli
