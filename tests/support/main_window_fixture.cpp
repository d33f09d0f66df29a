/*
 * Builds a fresh main window for each test and supplies the answers to its dialogs. An answer has
 * to be in place before the action that asks for it.
 */
#include "support/main_window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "mainwin/frm_path.h"
#include "mainwin/qt_text.h"
#include "support/tool_run.h"
#include "support/window_controls.h"

namespace tessaly::testing {

void MainWindowFixture::SetUp() {
  // Cleared before the window is made, so that its constructor finds no remembered settings.
  QSettings(QStringLiteral("Tessaly"), QStringLiteral("Tessaly")).clear();
  program_.codePage = platform::CodePage::Utf8();
  program_.programFolder = BuiltProgramFolder();
  window_ = std::make_unique<frmMain>(program_, prompts_);
}

void MainWindowFixture::Open(const std::string& path) {
  prompts_.ChooseFile(Q(path));
  window_->OpenSff();
}

void MainWindowFixture::AnswerFolderDialog(const std::string& path, bool ok) {
  // The timer fires once an event loop runs, so this must be called before the dialog opens. With
  // the window as context, the call is dropped if the window goes first.
  QTimer::singleShot(0, window_.get(), [this, path, ok] {
    frmPath& dialog = window_->PathDialog();
    ASSERT_TRUE(dialog.isVisible());
    Control<QLineEdit>(dialog, "txtPath").setText(Q(path));
    Control<QPushButton>(dialog, ok ? "cmdOK" : "cmdCancel").click();
  });
}

QString MainWindowFixture::LastMessage() const {
  return prompts_.messages.empty() ? QString() : prompts_.messages.back().text;
}

}  // namespace tessaly::testing
