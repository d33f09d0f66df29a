#include "mainwin/frm_path.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <initializer_list>
#include <utility>

#include "mainwin/catalog_fonts.h"
#include "mainwin/control_name.h"
#include "mainwin/qt_text.h"
#include "mainwin/screen_placement.h"
#include "mainwin/twips.h"
#include "platform/drives.h"
#include "platform/paths.h"

namespace tessaly {
namespace {

const QChar kSeparator = QLatin1Char(platform::kPathSeparator);
constexpr int kPathRole = Qt::UserRole;

// The folder itself and every folder above it, the root first.
QStringList FolderAndParents(const QString& folder) {
  QStringList chain;
  QString path = folder;
  for (;;) {
    chain.prepend(path);
    qsizetype cut = path.lastIndexOf(kSeparator);
    if (cut <= 0) break;
    path = path.left(cut);
  }
  if (chain.first() != QString(kSeparator)) chain.prepend(QString(kSeparator));
  return chain;
}

QString Join(const QString& folder, const QString& name) {
  return folder.endsWith(kSeparator) ? folder + name : folder + kSeparator + name;
}

// The folder list. A key that moves the highlight acts as a click on the folder it reaches, so
// the path field names the folder the user sees highlighted.
class FolderList final : public QListWidget {
 public:
  FolderList(QWidget* parent, std::function<void(QListWidgetItem*)> highlighted)
      : QListWidget(parent), highlighted_(std::move(highlighted)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QListWidgetItem* before = currentItem();
    QListWidget::keyPressEvent(event);
    if (currentItem() != nullptr && currentItem() != before) highlighted_(currentItem());
  }

 private:
  std::function<void(QListWidgetItem*)> highlighted_;
};

}  // namespace

frmPath::frmPath(QWidget* parent)
    : QDialog(parent),
      txtPath(Named(new QLineEdit(this), "txtPath")),
      dirDir(Named(new FolderList(this, [this](QListWidgetItem* item) { ClickFolder(item); }),
                   "dirDir")),
      drvDrive(Named(new QComboBox(this), "drvDrive")),
      cmdOK(Named(new QPushButton(this), "cmdOK")),
      cmdCancel(Named(new QPushButton(this), "cmdCancel")) {
  setFixedSize(PixelsOf(3645), PixelsOf(3090));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  txtPath->setGeometry(TwipsRect(120, 120, 3375, 270));
  dirDir->setGeometry(TwipsRect(180, 600, 3375, 1350));
  drvDrive->setGeometry(TwipsRect(120, 2160, 3315, 300));
  cmdOK->setGeometry(TwipsRect(840, 2640, 1275, 375));
  cmdCancel->setGeometry(TwipsRect(2220, 2640, 1215, 375));
  // OK is pressed by Enter unless another button has the focus: then Enter presses that one.
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  cmdCancel->setAutoDefault(true);
  setTabOrder(txtPath, drvDrive);
  setTabOrder(drvDrive, cmdOK);
  setTabOrder(cmdOK, cmdCancel);
  setTabOrder(cmdCancel, dirDir);

  drives_ = platform::ListDrives();
  for (const std::string& drive : drives_) drvDrive->addItem(Q(drive));

  connect(txtPath, &QLineEdit::textChanged, this, &frmPath::PathTextChanged);
  connect(dirDir, &QListWidget::itemClicked, this, &frmPath::ClickFolder);
  connect(dirDir, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { SetCurrentFolder(item->data(kPathRole).toString()); });
  connect(drvDrive, &QComboBox::currentIndexChanged, this, &frmPath::ChooseDrive);
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    p = true;
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &frmPath::reject);

  Activate();
}

void frmPath::ApplyCatalog(const mdlGlobal::MessageCatalog& catalog) {
  using mdlGlobal::Caption;
  setFont(CatalogFont(catalog, catalog.FontSize() + 1));
  setWindowTitle(Q(catalog.Text(Caption::PATH)));
  cmdOK->setText(Q(catalog.Text(Caption::PATH_OK)));
  cmdCancel->setText(Q(catalog.Text(Caption::PATH_CANCEL)));
  for (QWidget* w : std::initializer_list<QWidget*>{cmdOK, cmdCancel}) {
    w->setFont(CatalogFont(catalog, catalog.FontSize()));
    FitCaption(w);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{txtPath, dirDir, drvDrive}) {
    w->setFont(CatalogFace(catalog));
  }
}

QString frmPath::ChosenPath() const {
  return txtPath->text();
}

void frmPath::ShowModal() {
  exec();
}

void frmPath::reject() {
  p = false;
  QDialog::reject();
}

void frmPath::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void frmPath::Activate() {
  // Centred on the screen's available area, the main window's screen, and wholly inside it.
  const QRect available = AvailableArea(parentWidget() != nullptr ? *parentWidget() : *this);
  QRect frame = frameGeometry();
  frame.moveCenter(available.center());
  move(ShiftedInside(frame, available));
  QString start = swPath.trimmed();
  if (!start.isEmpty()) {
    if (start.endsWith(kSeparator)) start.chop(1);
    if (start.isEmpty()) start = kSeparator;  // the root of the drive
    txtPath->setText(start);
    std::string drive = platform::DriveOf(start.toStdString(), drives_);
    drvDrive->setCurrentText(Q(drive));
    if (SetCurrentFolder(start)) return;
  }
  // No start folder, or one that no longer exists: the current folder of the chosen drive.
  SetCurrentFolder(
      Q(platform::CurrentFolderOfDrive(drvDrive->currentText().toStdString(), drives_)));
}

bool frmPath::SetCurrentFolder(const QString& folder) {
  if (!platform::IsFolder(folder.toStdString())) return false;
  current_folder_ = folder;
  FillFolderList();
  txtPath->setText(current_folder_);
  return true;
}

void frmPath::FillFolderList() {
  dirDir->clear();
  int depth = 0;
  for (const QString& folder : FolderAndParents(current_folder_)) {
    QString name = folder == QString(kSeparator) ? folder : folder.section(kSeparator, -1);
    auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, dirDir);
    item->setData(kPathRole, folder);
    // The current folder is highlighted, so that the keys move on from it.
    dirDir->setCurrentItem(item);
    ++depth;
  }
  for (const std::string& name : platform::ListSubfolders(current_folder_.toStdString())) {
    auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + Q(name), dirDir);
    item->setData(kPathRole, Join(current_folder_, Q(name)));
  }
}

void frmPath::ChooseDrive(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= drives_.size()) return;
  const std::string& drive = drives_[static_cast<std::size_t>(index)];
  SetCurrentFolder(Q(platform::CurrentFolderOfDrive(drive, drives_)));
}

void frmPath::ClickFolder(QListWidgetItem* item) {
  txtPath->setText(item->data(kPathRole).toString());
}

void frmPath::PathTextChanged(const QString& text) {
  // The field always ends with the separator; setting it runs this once more, which then stops.
  if (text.endsWith(kSeparator)) return;
  // What the user types stays where it was typed: the cursor before the appended separator.
  const bool typed = txtPath->isModified();
  const int cursor = txtPath->cursorPosition();
  txtPath->setText(text + kSeparator);
  if (typed) txtPath->setCursorPosition(cursor);
}

}  // namespace tessaly
