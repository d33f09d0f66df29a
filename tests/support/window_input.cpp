/*
 * Drives widgets through Qt's event loop; a window needs ShowActive before PressKey can find its
 * focused widget.
 */
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tessaly::testing {

bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  // qWaitFor keeps processing events while it waits, so the activation can arrive.
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  // A failure leaves only this function; the calling test goes on.
  ASSERT_NE(focus, nullptr) << "no widget has the focus";
  QTest::keyClick(focus, key, modifiers);
}

}  // namespace tessaly::testing
