// The floor of a start: a Qt Widgets window with one button, shown as the program starts.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  QPushButton button(QStringLiteral("OK"), &window);
  window.show();
  return QApplication::exec();
}
