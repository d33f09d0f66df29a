/*
 * Draws one upward triangle on a transparent square and turns the finished picture clockwise by
 * zero to three quarter turns.
 */
#include "viewer/arrow_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTransform>

namespace tessaly {

QIcon ArrowIcon(Qt::ArrowType direction, const QColor& color) {
  QImage up(kArrowIconSize, kArrowIconSize, QImage::Format_ARGB32_Premultiplied);
  up.fill(Qt::transparent);
  {
    // Without antialiasing, so the four turns of it stay pixel for pixel alike.
    QPainter painter(&up);
    painter.setPen(color);
    painter.setBrush(color);
    const int last = kArrowIconSize - 1;
    // With last = 8 the corners are (4,2), (8,6) and (0,6): rows 2 to 6, centred on row 4, so the
    // turned arrows sit centred too.
    painter.drawPolygon(
        QPolygon({QPoint(last / 2, 2), QPoint(last, last - 2), QPoint(0, last - 2)}));
  }
  int quarter_turns = 0;
  switch (direction) {
    case Qt::RightArrow:
      quarter_turns = 1;
      break;
    case Qt::DownArrow:
      quarter_turns = 2;
      break;
    case Qt::LeftArrow:
      quarter_turns = 3;
      break;
    // Up needs no turn.
    default:
      break;
  }
  return QIcon(QPixmap::fromImage(up.transformed(QTransform().rotate(90.0 * quarter_turns))));
}

}  // namespace tessaly
