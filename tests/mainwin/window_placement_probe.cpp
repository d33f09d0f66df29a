// Not a test by itself: the program of the window placement test. Started on the offscreen
// platform with a screen of the test's size (QT_QPA_PLATFORM=offscreen:configfile=...), it puts
// the main window in the middle of the screen, as a window manager does, ticks Show Screen, shows
// the Animation window and prints the frames of the screen's available area, the main window,
// the viewer, the Animation window and each button of the main window, one line each: what, then x,
// y, width and height in screen coordinates.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <cstdio>

#include "mainwin/frm_main.h"
#include "mainwin/program.h"
#include "mainwin/screen_placement.h"
#include "support/window_controls.h"
#include "viewer/frm_animation.h"
#include "viewer/frm_pcx.h"

namespace {

void Print(const char* what, const QRect& r) {
  std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tessaly::Program program;
  tessaly::QtPrompts prompts;  // nothing is asked
  tessaly::frmMain window(program, prompts);
  const QRect screen = tessaly::AvailableArea(window);
  window.move(screen.center() - QRect(QPoint(), window.frameSize()).center());
  window.show();
  tessaly::testing::Control<QCheckBox>(window, "chkScreen").setChecked(true);
  window.ShowAnimation();
  Print("screen", screen);
  Print("main", window.frameGeometry());
  Print("viewer", window.Viewer().frameGeometry());
  Print("animation", window.Animation().frameGeometry());
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->window() == &window) {
      Print("button", QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
