// Texts between the core, which holds UTF-8 std::string, and Qt's QString.
#pragma once

#include <QString>
#include <string>

namespace tessaly {

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace tessaly
