/*
 * Turns the toolkit-neutral requests into Qt dialogs and their results back into answers or paths,
 * with nothing or an empty list standing for a cancelled dialog. Single-file choices for opening
 * and saving share RunFileDialog, which runs the FileDialog subclass and then asks it for the
 * path. Choosing several files uses a plain QFileDialog instead, and both get their filters from
 * NameFiltersOf.
 */
#include "mainwin/prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace tessaly {
namespace {

const QString kApplicationTitle = QStringLiteral("Tessaly");

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    // None leaves the switch for the return below, which also serves a value outside the
    // enumeration.
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Qt's own file dialog, which reads a double quote in the name field as the start of one of
// several quoted names, so that quo"te.txt came back as te.txt. One file is chosen here: a name
// holding a double quote is taken whole, and the caller decides whether it can be used.
class FileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  std::optional<QString> Chosen() const {
    // Set only when accept() took a quoted name; it must come before selectedFiles(), which would
    // split that name at its quotes.
    if (!whole_name_.isNull()) return whole_name_;
    if (selectedFiles().isEmpty()) return std::nullopt;
    return selectedFiles().first();
  }

 protected:
  void accept() override {
    // The field is found by the object name Qt gives it in its own dialog, which is why
    // RunFileDialog turns the native one off. If it is not found, Qt's normal handling applies.
    const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field == nullptr || !field->text().contains(QLatin1Char('"'))) {
      QFileDialog::accept();
      return;
    }
    // A relative name is resolved against the folder on display; an absolute one is kept.
    const QString path = directory().absoluteFilePath(field->text());
    const QFileInfo file(path);
    // Returning without accepting keeps the dialog open, so the user can correct the name.
    if (fileMode() == ExistingFile && !file.isFile()) return;
    if (acceptMode() == AcceptSave && file.exists()) {
      if (file.isDir()) return;
      // QFileDialog::accept() is bypassed on this path, so its question about overwriting has to
      // be asked here. No is the default button, and any answer but Yes returns to the dialog.
      if (!testOption(DontConfirmOverwrite) &&
          QMessageBox::warning(
              this, windowTitle(),
              tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
      }
    }
    whole_name_ = path;
    // Closes the dialog through the grandparent class, because QFileDialog::accept() would read
    // the quotes again.
    QDialog::accept();
  }

 private:
  QString whole_name_;
};

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode) {
  FileDialog dialog(parent, settings.title, settings.initial_folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setNameFilters(NameFiltersOf(settings.filter));
  // Qt's option is the negative of the setting: warn_overwrite false switches the confirmation
  // off.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.warn_overwrite);
  dialog.selectFile(settings.file_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace

QStringList NameFiltersOf(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Walks description and pattern in pairs. "Sff Files (*.sff)|*.sff|" splits into three parts,
  // the last empty, so only i = 0 runs; an empty filter gives one part and no entries.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    // A description that names its pattern is shown as it is, its bracket closed where it was
    // left open; any other gets the pattern, which is how Qt's dialog tells what to match.
    QString suffix = QStringLiteral("(%1)").arg(pattern);
    if (description.endsWith(suffix)) {
      filters << description;
    } else if (description.endsWith(suffix.chopped(1))) {
      // The suffix less its last character matches an open bracket: "Text (*.txt" with "*.txt"
      // becomes "Text (*.txt)".
      filters << description + QLatin1Char(')');
    } else {
      filters << description + QLatin1Char(' ') + suffix;
    }
  }
  return filters;
}

MessageAnswer QtPrompts::ShowMessage(QWidget* parent, const MessageRequest& request) {
  QMessageBox box(QtIcon(request.icon), kApplicationTitle, request.text, QMessageBox::NoButton,
                  parent);
  box.setTextFormat(Qt::PlainText);  // file names and catalogue texts, never markup
  if (request.buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // A YesNo request that leaves default_answer at its initial Ok gets No as the default button.
    box.setDefaultButton(request.default_answer == MessageAnswer::Yes ? QMessageBox::Yes
                                                                      : QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  int result = box.exec();
  if (request.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  // Whatever is not an explicit Yes counts as No, including closing the box with Escape.
  return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtPrompts::OpenFile(QWidget* parent, const FileDialogSettings& settings) {
  return RunFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPrompts::SaveFile(QWidget* parent, const FileDialogSettings& settings) {
  return RunFileDialog(parent, settings, QFileDialog::AcceptSave);
}

// Fallback for implementations that choose one file: a cancelled OpenFile becomes an empty list.
QStringList Prompts::OpenFiles(QWidget* parent, const FileDialogSettings& settings) {
  const std::optional<QString> path = OpenFile(parent, settings);
  return path ? QStringList{*path} : QStringList();
}

QStringList QtPrompts::OpenFiles(QWidget* parent, const FileDialogSettings& settings) {
  // The plain class is needed here, since quoted names are how Qt's name field holds several
  // files.
  QFileDialog dialog(parent, settings.title, settings.initial_folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(NameFiltersOf(settings.filter));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace tessaly
