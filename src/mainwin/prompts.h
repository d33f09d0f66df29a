// Message boxes and file dialogs, behind one small interface so that window tests can answer
// them from a script. The Qt implementation shows QMessageBox and QFileDialog.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tessaly {

enum class MessageIcon { None, Information, Question, Warning, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
  QString text;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  MessageAnswer default_answer = MessageAnswer::Ok;
};

// The settings of the main window's one file dialog. They persist from one use to the next:
// each command sets the ones it needs and leaves the others as the last use left them.
struct FileDialogSettings {
  QString title;
  QString file_name;       // the proposed file name
  QString initial_folder;  // empty: the platform's choice
  // "Description|pattern|", as many pairs as there are entries.
  QString filter;
  bool warn_overwrite = false;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // Every message box carries the application's title, "Tessaly", as its caption.
  virtual MessageAnswer ShowMessage(QWidget* parent, const MessageRequest& request) = 0;

  // The chosen file's full path, or nothing when the user cancelled.
  virtual std::optional<QString> OpenFile(QWidget* parent, const FileDialogSettings& settings) = 0;
  virtual std::optional<QString> SaveFile(QWidget* parent, const FileDialogSettings& settings) = 0;
  // The chosen files' full paths, none when the user cancelled; one file at most unless the
  // prompts can choose several.
  virtual QStringList OpenFiles(QWidget* parent, const FileDialogSettings& settings);
};

// Shows real message boxes and file dialogs.
class QtPrompts final : public Prompts {
 public:
  MessageAnswer ShowMessage(QWidget* parent, const MessageRequest& request) override;
  std::optional<QString> OpenFile(QWidget* parent, const FileDialogSettings& settings) override;
  std::optional<QString> SaveFile(QWidget* parent, const FileDialogSettings& settings) override;
  QStringList OpenFiles(QWidget* parent, const FileDialogSettings& settings) override;
};

// "Sff Files (*.sff)|*.sff|" as the name filters of a Qt file dialog.
QStringList NameFiltersOf(const QString& filter);

}  // namespace tessaly
