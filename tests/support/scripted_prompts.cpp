/*
 * Each prompt records its request first, then takes the oldest answer from the queue of its kind.
 * OpenFile and SaveFile share one queue through NextFile, so their answers must be queued in the
 * order the two will be called. ADD_FAILURE does not stop the test, so an empty queue still needs
 * a return value.
 */
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace tessaly::testing {

MessageAnswer ScriptedPrompts::ShowMessage(QWidget*, const MessageRequest& request) {
  messages.push_back(request);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
  }
  MessageAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<QString> ScriptedPrompts::OpenFile(QWidget*, const FileDialogSettings& settings) {
  file_requests.push_back({false, settings});
  return NextFile();
}

std::optional<QString> ScriptedPrompts::SaveFile(QWidget*, const FileDialogSettings& settings) {
  file_requests.push_back({true, settings});
  return NextFile();
}

QStringList ScriptedPrompts::OpenFiles(QWidget*, const FileDialogSettings& settings) {
  file_requests.push_back({false, settings});
  if (file_lists_.empty()) {
    ADD_FAILURE() << "unexpected file dialog of several files";
    return {};
  }
  QStringList paths = file_lists_.front();
  file_lists_.pop_front();
  return paths;
}

std::optional<QString> ScriptedPrompts::NextFile() {
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected file dialog";
    return std::nullopt;
  }
  QString path = files_.front();
  files_.pop_front();
  // ChooseFile queues a cancelled dialog as a null QString; an empty one that is not null comes
  // back as a chosen path.
  if (path.isNull()) return std::nullopt;
  return path;
}

}  // namespace tessaly::testing
