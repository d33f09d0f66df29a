/*
 * Checks how filter strings become Qt name filters and drives the real file dialogs of QtPrompts
 * as a user would. Opening a dialog blocks in an event loop of its own, so RunDialog queues the
 * answering code beforehand and that code runs once the dialog is up. The overwrite question is
 * one more modal box inside the first and is answered in the same way, by a handler queued before
 * the name is confirmed.
 */
#include "mainwin/prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "mainwin/qt_text.h"
#include "platform/file_io.h"
#include "support/temp_folder.h"

namespace tessaly {
namespace {

TEST(NameFiltersOf, NamesEachPatternOnceInTheDescription) {
  // The filter string alternates descriptions and patterns, each ended by a bar. A description
  // that already names its pattern keeps it once, and one without it, such as "Images", gets "
  // (*.pcx)" added.
  const std::pair<QString, QStringList> cases[] = {
      {"Sff Files (*.sff)|*.sff|", {"Sff Files (*.sff)"}},
      {"txt Files(*.txt)|*.txt|", {"txt Files(*.txt)"}},
      {"Pcx Files (*.pcx|*.pcx|", {"Pcx Files (*.pcx)"}},  // the pattern's bracket left open
      {"Images|*.pcx|All|*.*|", {"Images (*.pcx)", "All (*.*)"}},
  };
  for (const auto& [filter, shown] : cases) {
    EXPECT_EQ(NameFiltersOf(filter).join('\n').toStdString(), shown.join('\n').toStdString());
  }
}

// Runs a QtPrompts file dialog and, once it shows, hands it to answer.
std::optional<QString> RunDialog(bool save, const FileDialogSettings& settings,
                                 const std::function<void(QFileDialog&)>& answer) {
  bool answered = false;
  // Has to be queued before the dialog opens, since SaveFile and OpenFile do not return until it
  // is closed.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no file dialog";
      return;
    }
    answer(*dialog);
    answered = true;
  });
  // A box the test did not expect would wait for an answer for ever: close every one.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    // Closing one box can bring up or uncover another, so it tries again, at most five times to be
    // sure to end.
    for (int i = 0; i < 5 && QApplication::activeModalWidget() != nullptr; ++i) {
      ADD_FAILURE() << "left open: "
                    << QApplication::activeModalWidget()->metaObject()->className();
      QApplication::activeModalWidget()->close();
    }
  });
  // The guard is a local, so in a run that ends within five seconds it is destroyed before it
  // fires.
  guard.start(5000);
  QtPrompts prompts;
  std::optional<QString> chosen =
      save ? prompts.SaveFile(nullptr, settings) : prompts.OpenFile(nullptr, settings);
  EXPECT_TRUE(answered);
  return chosen;
}

QLineEdit* NameField(QFileDialog& dialog) {
  // This is the object name inside Qt's own file dialog. A dialog drawn by the platform has no
  // such child and the result is null, hence the check for it before the field is used.
  return dialog.findChild<QLineEdit*>("fileNameEdit");
}

// Enter in the name field, as the user confirms the name.
void Accept(QFileDialog& dialog) {
  QTest::keyClick(NameField(dialog), Qt::Key_Return);
}

TEST(QtPrompts, TheProposedNameIsShownAndChosenAsItIsDoubleQuotesIncluded) {
  testing::TempFolder folder;
  // The open case needs an existing file. The two names to save do not exist in the folder, so no
  // overwrite question comes up although warn_overwrite is set.
  ASSERT_FALSE(platform::WriteWholeFile(folder / "a\"b.sff", std::string_view("x")));
  struct Case {
    bool save;
    std::string name;
  };
  const Case cases[] = {{true, "hero_SFF.txt"}, {true, "quo\"te_SFF.txt"}, {false, "a\"b.sff"}};
  for (const Case& c : cases) {
    FileDialogSettings settings;
    settings.title = "Title";
    settings.file_name = Q(c.name);
    settings.initial_folder = Q(folder.Path());
    settings.filter = "Files (*.*)|*.*|";
    settings.warn_overwrite = true;
    std::optional<QString> chosen = RunDialog(c.save, settings, [&](QFileDialog& dialog) {
      // A failed ASSERT leaves just this lambda, not the test; the dialog then stays open until
      // the guard in RunDialog closes it.
      ASSERT_NE(NameField(dialog), nullptr);
      EXPECT_EQ(NameField(dialog)->text().toStdString(), c.name);
      EXPECT_EQ(dialog.windowTitle(), "Title");
      Accept(dialog);
    });
    ASSERT_TRUE(chosen) << c.name;
    EXPECT_EQ(chosen->toStdString(), folder / c.name);
  }
}

TEST(QtPrompts, ReplacingAFileWhoseNameHoldsADoubleQuoteIsAskedFirst) {
  testing::TempFolder folder;
  ASSERT_FALSE(platform::WriteWholeFile(folder / "a\"b.txt", std::string_view("x")));
  FileDialogSettings settings;
  settings.file_name = "a\"b.txt";
  settings.initial_folder = Q(folder.Path());
  settings.filter = "txt Files(*.txt)|*.txt|";
  settings.warn_overwrite = true;
  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    bool asked = false;
    std::optional<QString> chosen = RunDialog(true, settings, [&](QFileDialog& dialog) {
      // Queued before Accept, because the key press does not return while the question is open.
      // The handler runs in the question's event loop, where the box is the active modal widget.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        box->button(answer)->click();
      });
      Accept(dialog);
      if (dialog.isVisible()) dialog.reject();  // No: the dialog stayed open
    });
    // Without this a dialog that returned the name unasked would pass the round that answers Yes.
    EXPECT_TRUE(asked);
    EXPECT_EQ(chosen.has_value(), answer == QMessageBox::Yes);
  }
}

}  // namespace
}  // namespace tessaly
