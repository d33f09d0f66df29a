// Answers message boxes and file dialogs from a script, and records what was asked.
#pragma once

#include <deque>
#include <vector>

#include "mainwin/prompts.h"

namespace tessaly::testing {

class ScriptedPrompts final : public Prompts {
 public:
  struct FileRequest {
    bool save;
    FileDialogSettings settings;
  };

  // Queue the answers in the order the prompts will come. A prompt with no answer queued fails
  // the test and is answered No, or cancelled.
  void Answer(MessageAnswer answer) { answers_.push_back(answer); }
  // A null QString (or nothing) cancels the dialog.
  void ChooseFile(std::optional<QString> path) { files_.push_back(path.value_or(QString())); }
  // The answer of a dialog that chooses several files; an empty list cancels it.
  void ChooseFiles(QStringList paths) { file_lists_.push_back(std::move(paths)); }

  MessageAnswer ShowMessage(QWidget* parent, const MessageRequest& request) override;
  std::optional<QString> OpenFile(QWidget* parent, const FileDialogSettings& settings) override;
  std::optional<QString> SaveFile(QWidget* parent, const FileDialogSettings& settings) override;
  QStringList OpenFiles(QWidget* parent, const FileDialogSettings& settings) override;

  std::vector<MessageRequest> messages;
  std::vector<FileRequest> file_requests;

  // True when every queued answer has been used.
  bool Exhausted() const { return answers_.empty() && files_.empty() && file_lists_.empty(); }

 private:
  std::optional<QString> NextFile();

  std::deque<MessageAnswer> answers_;
  std::deque<QString> files_;
  std::deque<QStringList> file_lists_;
};

}  // namespace tessaly::testing
