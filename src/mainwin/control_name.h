// The windows' controls are named as they are made, after the design's names: what the tests
// find them by (QObject::findChild), and what a message about a control names.
#pragma once

#include <QLatin1String>
#include <QObject>

namespace tessaly {

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QLatin1String(name));
  return control;
}

}  // namespace tessaly
