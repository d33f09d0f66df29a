// A label for a text that may be longer than the label is wide, a file name say: it shows such a
// text shortened in the middle with "…", so that both ends stay in sight and nothing runs past
// the label, and whole in its tooltip. text() stays the whole text.
#pragma once

#include <QLabel>

namespace tessaly {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // The text as the label shows it.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The tooltip: the whole text, when the label shows it shortened.
  bool event(QEvent* event) override;
};

}  // namespace tessaly
