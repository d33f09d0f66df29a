// Texts between the core, which holds UTF-8 std::string, and Qt's QString, and how Qt shows them.
#pragma once

#include <QLabel>
#include <QString>
#include <string>

namespace tessaly {

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Every label of window shows its text as it stands: a file named <u>x.sff is not markup.
inline void ShowLabelsAsPlainText(QWidget& window) {
  for (QLabel* label : window.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

}  // namespace tessaly
