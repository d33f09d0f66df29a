// The window's texts all follow the message file: under English texts the About box's title and
// the lines the build batch echoes in its terminal window are English too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "mainwin/frm_about.h"
#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "support/scripted_prompts.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly {
namespace {

TEST(WindowLanguage, TheAboutBoxAndTheBatchFollowTheMessageFile) {
  struct Case {
    mdlGlobal::MessageCatalog catalog;
    QString title;
    std::string building;  // the batch's second line
  };
  const Case cases[] = {
      {mdlGlobal::MessageCatalog(), QStringLiteral("Tessaly のﾊﾞｰｼﾞｮﾝ情報"),
       "echo SFF を作成中 ...\r\n"},
      {mdlGlobal::MessageCatalog(
           mdlGlobal::MessageFile::Load(TESSALY_SOURCE_DIR "/examples/tessaly-en.ini")),
       QStringLiteral("About Tessaly"), "echo Building the SFF file ...\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    testing::TempFolder folder;
    testing::SffDescription sff;
    sff.sprites = {testing::ImageSprite(0, 0, testing::MixedImage(4, 4, 1), 0)};
    testing::WriteSff(folder / "hero.sff", sff);
    Program program;
    program.catalog = c.catalog;
    program.codePage = platform::CodePage::Utf8();
    program.programFolder = testing::BuiltProgramFolder();
    testing::ScriptedPrompts prompts;
    frmMain window(program, prompts);

    QString title;
    QTimer::singleShot(0, &window, [&] {
      QWidget* about = QApplication::activeModalWidget();
      if (qobject_cast<frmAbout*>(about) != nullptr) title = about->windowTitle();
      if (about != nullptr) about->close();
    });
    window.ShowAbout();
    EXPECT_EQ(title, c.title);

    prompts.ChooseFile(Q(folder / "hero.sff"));
    window.OpenSff();
    prompts.ChooseFile(Q(folder / "hero_SFF.txt"));
    prompts.Answer(MessageAnswer::Ok);
    window.MakeText();
    const std::string batch = testing::ReadText(folder / "hero_SFFBuild.bat");
    EXPECT_NE(batch.find("@echo off\r\n" + c.building), std::string::npos) << batch;
    // The log is named as the batch writes it.
    EXPECT_NE(batch.find(" CreateLog.txt"), std::string::npos) << batch;
    EXPECT_EQ(batch.find("Createlog"), std::string::npos) << batch;
    EXPECT_TRUE(prompts.Exhausted());
  }
}

}  // namespace
}  // namespace tessaly
