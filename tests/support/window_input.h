// Input as a user gives it, for window tests.
#pragma once

#include <Qt>

class QWidget;

namespace tessaly::testing {

// Shows window and waits until it is the active window, so that focus changes are real ones
// (a window owned by another counts as active while its owner is: this waits for the widget).
// False when it did not become active.
[[nodiscard]] bool ShowActive(QWidget* window);

// A key typed by the user: to the widget that has the focus, passed on to its parents when it
// ignores the key.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

}  // namespace tessaly::testing
