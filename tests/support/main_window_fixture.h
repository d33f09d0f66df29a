// The window tests' main window: a program of its own that starts as a first run, its message
// boxes and file dialogs answered by a script that each test uses up.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>

#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

namespace tessaly::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  // Nothing remembered from an earlier run, the UTF-8 code page, the companion programs where
  // they are built.
  void SetUp() override;
  void TearDown() override { EXPECT_TRUE(prompts_.Exhausted()); }

  // Open SFF, its file dialog answered with path.
  void Open(const std::string& path);
  // Answers the work folder dialog when it shows: the path, then OK or Cancel.
  void AnswerFolderDialog(const std::string& path, bool ok);
  // The text of the last message shown; empty when none was.
  QString LastMessage() const;

  TempFolder folder_;
  Program program_;
  ScriptedPrompts prompts_;
  std::unique_ptr<frmMain> window_;
};

}  // namespace tessaly::testing
