// The work folder dialog: a path field, a folder list and a drive list that follow each other.
// It only chooses a folder; it creates, checks and writes nothing.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "mainwin/message_catalog.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tessaly {

class frmPath : public QDialog {
  Q_OBJECT

 public:
  explicit frmPath(QWidget* parent = nullptr);

  // Shows the dialog modally; returns when OK or Cancel has hidden it.
  void ShowModal();

  // Title, captions and fonts.
  void ApplyCatalog(const mdlGlobal::MessageCatalog& catalog);

  // The folder list's current folder (no trailing separator but for the root).
  const QString& CurrentFolder() const { return current_folder_; }
  // The path field's text, which ends with the separator: after OK, the folder chosen.
  QString ChosenPath() const;

  // swPath, the start folder the caller proposes: taken when the dialog shows; empty for none.
  void ProposeFolder(const QString& folder) { swPath = folder; }
  // p: true after OK, false after Cancel (and after the close box).
  bool Confirmed() const { return p; }

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Activate();
  // Makes folder the folder list's current folder and shows it in the path field. A folder that
  // does not exist leaves everything as it was and gives false.
  bool SetCurrentFolder(const QString& folder);
  void FillFolderList();
  void ChooseDrive(int index);
  // A single click on a folder (or the highlight moved onto it by a key): the path field names
  // it; the folder list's current folder stays.
  void ClickFolder(QListWidgetItem* item);
  void PathTextChanged(const QString& text);

  QString swPath;
  bool p = false;
  // The controls, named as made.
  QLineEdit* txtPath;
  QListWidget* dirDir;
  QComboBox* drvDrive;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

  std::vector<std::string> drives_;
  QString current_folder_;
};

}  // namespace tessaly
