// The command line writes what the window's commands write for the same file, byte for byte.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <map>
#include <sstream>

#include "cli/cli.h"
#include "mainwin/frm_main.h"
#include "mainwin/frm_path.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "platform/file_io.h"
#include "support/pcx_writer.h"
#include "support/scripted_prompts.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/window_controls.h"

namespace tessaly {
namespace {

using testing::Control;

// Keys each file by its bare name, so that two folders can be compared whatever their paths. The
// entry is made before the read, so a file that cannot be read still counts in the size, beside
// the failure it reports.
std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::string& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_FALSE(platform::ReadWholeFile(entry.path().string(), files[entry.path().filename()],
                                         64 * platform::kMiB));
  }
  return files;
}

TEST(CliParity, ExportAndMakeTextWriteWhatTheWindowWrites) {
  testing::TempFolder folder;
  testing::SffDescription sff;
  // The linked sprite points at index 2, the sprite of group 0, item 1, and adds no PCX file: five
  // sprites give four.
  sff.sprites = {testing::ImageSprite(9000, 0, testing::MixedImage(8, 6, 4, 2), 0),
                 testing::ImageSprite(0, 0, testing::MixedImage(6, 5, 1), 0),
                 testing::ImageSprite(0, 1, testing::MixedImage(5, 4, 2), 1),
                 testing::ImageSprite(200, 3, testing::MixedImage(3, 3, 5, 3), 0),
                 testing::LinkedSprite(0, 2, 2)};
  sff.sprites[2].axis_x = -3;
  const std::string sff_path = folder / "hero.sff";
  testing::WriteSff(sff_path, sff);
  // The closing slash matters: the text file's name is appended directly below.
  const std::string by_window = folder / "window/";
  const std::string by_cli = folder / "cli/";
  std::filesystem::create_directory(by_window);
  std::filesystem::create_directory(by_cli);

  Program program;
  program.codePage = platform::CodePage::Utf8();
  program.programFolder = testing::BuiltProgramFolder();
  testing::ScriptedPrompts prompts;
  frmMain window(program, prompts);
  prompts.ChooseFile(Q(sff_path));
  window.OpenSff();
  // Queued before SaveAllPcxCommand, which waits in the path dialog: the timer fires inside that
  // wait and fills in the folder. Started afterwards, it would come too late.
  QTimer::singleShot(0, &window, [&] {
    Control<QLineEdit>(window.PathDialog(), "txtPath").setText(Q(by_window));
    Control<QPushButton>(window.PathDialog(), "cmdOK").click();
  });
  prompts.Answer(MessageAnswer::Ok);
  window.SaveAllPcxCommand();
  prompts.ChooseFile(Q(by_window + "hero_SFF.txt"));  // the name the dialog offers
  prompts.Answer(MessageAnswer::Ok);
  window.MakeText();
  // An answer left over means a window command stopped early, and its folder would be no
  // yardstick.
  ASSERT_TRUE(prompts.Exhausted());

  cli::Environment environment;
  // Both sides get the same program folder and code page, so a difference comes from the commands
  // and not from their settings.
  environment.programFolder = program.programFolder;
  environment.page = program.codePage;
  for (const char* command : {"export", "make-text"}) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(cli::Run({command, sff_path, by_cli}, environment, out, err), cli::kOk) << err.str();
  }

  std::map<std::string, std::vector<std::uint8_t>> expected = FilesIn(by_window);
  std::map<std::string, std::vector<std::uint8_t>> written = FilesIn(by_cli);
  ASSERT_EQ(expected.size(), 6u);  // four PCX files (the linked sprite shares one) and both texts
  ASSERT_EQ(written.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    // A name the command line did not write yields an empty entry here and so fails against the
    // window's bytes. An extra file is caught by the size check above.
    EXPECT_TRUE(written[name] == bytes) << name;
  }
}

}  // namespace
}  // namespace tessaly
