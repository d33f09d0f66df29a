// The arrows drawn on the viewer's four axis buttons, which carry no caption.
#pragma once

#include <QColor>
#include <QIcon>
#include <Qt>

namespace tessaly {

// The size of the arrow's picture, in pixels: it fits the 17-pixel buttons with room around it.
inline constexpr int kArrowIconSize = 9;

// A solid triangle pointing in direction (Qt::UpArrow, Qt::LeftArrow, Qt::RightArrow or
// Qt::DownArrow) in color, on a transparent ground; drawn by our code, pixel for pixel the same
// triangle turned.
QIcon ArrowIcon(Qt::ArrowType direction, const QColor& color);

}  // namespace tessaly
