#include "mainwin/prompts.h"

#include <QFileDialog>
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
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, settings.title, settings.initial_folder);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setNameFilters(NameFiltersOf(settings.filter));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.warn_overwrite);
  dialog.selectFile(settings.file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace

QStringList NameFiltersOf(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    QString suffix = QStringLiteral("(%1)").arg(pattern);
    filters << (description.endsWith(suffix) ? description
                                             : description + QLatin1Char(' ') + suffix);
  }
  return filters;
}

MessageAnswer QtPrompts::ShowMessage(QWidget* parent, const MessageRequest& request) {
  QMessageBox box(QtIcon(request.icon), kApplicationTitle, request.text, QMessageBox::NoButton,
                  parent);
  box.setTextFormat(Qt::PlainText);  // file names and catalogue texts, never markup
  if (request.buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(request.default_answer == MessageAnswer::Yes ? QMessageBox::Yes
                                                                      : QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  int result = box.exec();
  if (request.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtPrompts::OpenFile(QWidget* parent, const FileDialogSettings& settings) {
  return RunFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPrompts::SaveFile(QWidget* parent, const FileDialogSettings& settings) {
  return RunFileDialog(parent, settings, QFileDialog::AcceptSave);
}

}  // namespace tessaly
