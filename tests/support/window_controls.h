// The controls of a window, found as Qt tests find them: by the object name each is given where
// it is made. For the window tests and the benchmarks that drive a window.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace tessaly::testing {

// The window a control is made for: the window of its nearest widget parent (a menu is a window
// of its own, but belongs to the window that pops it up).
inline const QWidget* WindowOf(const QObject& control) {
  for (const QObject* parent = control.parent(); parent != nullptr; parent = parent->parent()) {
    if (const auto* widget = qobject_cast<const QWidget*>(parent)) return widget->window();
  }
  return nullptr;
}

// window's control of that name and type W: one made for window itself, not for a window it owns
// (the viewer's controls are not the main window's). None, or more than one, ends the test there
// with a message that names it, since no step of the test means anything without its control.
template <class W>
W& Control(const QWidget& window, const char* name) {
  QList<W*> own;
  for (W* control : window.findChildren<W*>(QString::fromUtf8(name))) {
    if (WindowOf(*control) == window.window()) own << control;
  }
  if (own.size() != 1) {
    std::fprintf(stderr, "%s has %d controls %s named %s, not one\n",
                 window.metaObject()->className(), static_cast<int>(own.size()),
                 W::staticMetaObject.className(), name);
    std::abort();
  }
  return *own.front();
}

}  // namespace tessaly::testing
