#include "mainwin/frm_about.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "mainwin/catalog_fonts.h"
#include "mainwin/control_name.h"
#include "mainwin/program_version.h"
#include "mainwin/qt_text.h"
#include "mainwin/twips.h"

// The icon is compiled into this static library; a static library's resources must be
// registered by hand, and only from outside any namespace.
static void RegisterResources() {
  Q_INIT_RESOURCE(resources);
}

namespace tessaly {
namespace {

const QString kApplicationName = QStringLiteral("Tessaly");

}  // namespace

QIcon ProgramIcon() {
  static const bool registered = (RegisterResources(), true);
  (void)registered;
  // Read by Qt's own PNG reader, named as such: an icon made from the file's name has its format
  // found by loading every image-format plugin, before the first window is shown.
  QFile file(QStringLiteral(":/tessaly.png"));
  if (!file.open(QIODevice::ReadOnly)) return QIcon();
  return QIcon(QPixmap::fromImage(QImage::fromData(file.readAll(), "PNG")));
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent),
      pctIcon(Named(new QLabel(this), "pctIcon")),
      lblAppName(Named(new QLabel(this), "lblAppName")),
      lblVer(Named(new QLabel(this), "lblVer")),
      Label2(Named(new QLabel(this), "Label2")),
      cmdOK(Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK")) {
  setFixedSize(PixelsOf(5910), PixelsOf(1215));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());

  pctIcon->setGeometry(TwipsRect(120, 120, 720, 720));
  pctIcon->setPixmap(ProgramIcon().pixmap(48, 48));
  pctIcon->setAutoFillBackground(false);  // the icon sits on the window's colour
  lblAppName->setGeometry(TwipsRect(960, 240, 3255, 240));
  lblVer->setGeometry(TwipsRect(4320, 240, 1335, 240));
  Label2->setGeometry(TwipsRect(960, 600, 2895, 240));
  Label2->setText(QStringLiteral("A tool for sprite archives"));
  cmdOK->setGeometry(TwipsRect(4560, 720, 1095, 375));
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  lblVer->setText(Q(mdlGlobal::VersionText()));
  lblAppName->setText(kApplicationName);
  setWindowTitle(kApplicationName + QStringLiteral(" のﾊﾞｰｼﾞｮﾝ情報"));
  for (QWidget* label : {lblAppName, lblVer, Label2}) FitCaption(label);
  ShowLabelsAsPlainText(*this);
}

}  // namespace tessaly
