// The About box: the application's name, its version and the program icon.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tessaly {

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);

 private:
  // The controls, named as made.
  QLabel* pctIcon;
  QLabel* lblAppName;
  QLabel* lblVer;
  QLabel* Label2;
  QPushButton* cmdOK;
};

// The program icon, also the windows' icon.
QIcon ProgramIcon();

}  // namespace tessaly
