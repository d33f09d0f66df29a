#include "mainwin/frm_main.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "mainwin/frm_about.h"
#include "mainwin/sprite_list_model.h"
#include "mainwin/sprite_list_view.h"
#include "mainwin/twips.h"

namespace tessaly {
namespace {

// Design widths of the list's ten columns, in twips; a width of 0 hides a column that still
// holds data.
constexpr int kColumnWidths[kColumnCount] = {0, 900, 900, 800, 0, 700, 2500, 0, 0, 0};

QPushButton* Button(QWidget* parent, const QRect& rect, const QString& text = QString()) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(rect);
  return button;
}

QGroupBox* Frame(QWidget* parent, const QRect& rect) {
  auto* frame = new QGroupBox(parent);
  frame->setGeometry(rect);
  return frame;
}

}  // namespace

frmMain::frmMain(SpriteListModel& model, QWidget* parent) : QWidget(parent) {
  setFixedSize(PixelsOf(7200), PixelsOf(3480));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());

  cmdSffOpen = Button(this, TwipsRect(120, 120, 1335, 255));
  lblSffName = new QLabel(this);
  lblSffName->setGeometry(TwipsRect(1560, 120, 3375, 255));
  lblImgCnt = new QLabel(this);
  lblImgCnt->setGeometry(TwipsRect(5040, 120, 885, 210));
  lblImage = new QLabel(this);
  lblImage->setGeometry(TwipsRect(6000, 120, 735, 255));
  // The file's name and count keep their own face, whatever the message file says.
  QFont labels(QStringLiteral("ＭＳ Ｐゴシック"), 9);
  lblSffName->setFont(labels);
  lblImage->setFont(labels);
  cmdAbout = Button(this, TwipsRect(6840, 120, 255, 255), QStringLiteral("&?"));

  fraLstCtrl = Frame(this, TwipsRect(60, 360, 7035, 2355));
  lstFiles = new SpriteListView(fraLstCtrl);
  lstFiles->setGeometry(TwipsRect(60, 120, 6135, 2175));
  lstFiles->setModel(&model);
  lstFiles->header()->setSectionsClickable(false);
  lstFiles->header()->setSectionsMovable(false);
  for (int c = 0; c < kColumnCount; ++c) {
    lstFiles->setColumnWidth(c, PixelsOf(kColumnWidths[c]));
    lstFiles->setColumnHidden(c, kColumnWidths[c] == 0);
  }
  cmdAdd = Button(fraLstCtrl, TwipsRect(6240, 180, 735, 435));
  cmdCopy = Button(fraLstCtrl, TwipsRect(6240, 660, 735, 435));
  cmdDel = Button(fraLstCtrl, TwipsRect(6240, 1140, 735, 435));
  cmdInit = Button(fraLstCtrl, TwipsRect(6240, 1740, 735, 435));

  cmdBuildSFF = Button(this, TwipsRect(120, 2760, 3075, 255));
  fraPartExec = Frame(this, TwipsRect(120, 2940, 3075, 495));
  cmdPCX = Button(fraPartExec, TwipsRect(60, 180, 1455, 255));
  cmdText = Button(fraPartExec, TwipsRect(1560, 180, 1455, 255));
  chkScreen = new QCheckBox(this);
  chkScreen->setGeometry(TwipsRect(5820, 2820, 1335, 255));
  cmdEnd = Button(this, TwipsRect(5820, 3120, 1335, 255));
}

}  // namespace tessaly
