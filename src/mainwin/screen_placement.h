// Where a window goes so that it lies wholly on the screen's available area (the screen without
// the desktop's panels). All rectangles are outer frames, in screen coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tessaly {

// The top-left corner of frame moved the least distance that brings it wholly inside available;
// a frame larger than the area is put at the area's top left.
QPoint ShiftedInside(const QRect& frame, const QRect& available);

// The top-left corner of a window of frame size placed beside anchor, at anchor's top: against
// its right side when it fits wholly there, else against its left side when it fits there,
// else the right side's place shifted inside (ShiftedInside).
QPoint PlacedBeside(const QRect& anchor, const QSize& frame, const QRect& available);

// The available area of the screen that window lies on, or of the primary screen.
QRect AvailableArea(const QWidget& window);

}  // namespace tessaly
