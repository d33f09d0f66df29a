// The main window: the sprite list, the name and image count of the opened file, the command
// buttons and the Show Screen check box that shows or hides the viewer.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace tessaly {

class SpriteListModel;
class SpriteListView;

class frmMain : public QWidget {
  Q_OBJECT

 public:
  explicit frmMain(SpriteListModel& model, QWidget* parent = nullptr);

  QPushButton* cmdSffOpen;
  QLabel* lblSffName;
  QLabel* lblImgCnt;
  QLabel* lblImage;
  QPushButton* cmdAbout;
  QGroupBox* fraLstCtrl;
  SpriteListView* lstFiles;
  QPushButton* cmdAdd;
  QPushButton* cmdCopy;
  QPushButton* cmdDel;
  QPushButton* cmdInit;
  QPushButton* cmdBuildSFF;
  QGroupBox* fraPartExec;
  QPushButton* cmdPCX;
  QPushButton* cmdText;
  QCheckBox* chkScreen;
  QPushButton* cmdEnd;
};

}  // namespace tessaly
