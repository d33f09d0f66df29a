// Where a window goes so that it lies wholly on the screen's available area (the screen without
// the desktop's panels). All rectangles are outer frames, in screen coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace tessaly {

// The top-left corner of frame moved the least distance that brings it wholly inside available;
// a frame larger than the area is put at the area's top left.
QPoint ShiftedInside(const QRect& frame, const QRect& available);

// Where the main window and the viewer go when the viewer is shown: the top-left corners of
// their frames.
struct PairPlacement {
  QPoint main;
  QPoint viewer;
};

// The main window's frame main and a viewer of frame size viewer, on available. Side by side
// when both fit across the area, tops aligned: the viewer against the main window's right side
// where it fits as the main window stands, else against its left side where that fits, else on
// the right with the main window moved the least that brings both onto the area. Else one above
// the other, left sides aligned, in the same way with below for right and above for left. Only
// when neither fits does the viewer overlap the main window, which is only shifted inside: at
// the place nearest the main window's right side that covers none of buttons (rectangles
// relative to main's top left), or, where every place covers some, at the one that covers the
// least of them.
PairPlacement PlacedTogether(const QRect& main, const QSize& viewer, const QRect& available,
                             const std::vector<QRect>& buttons);

// The available area of the screen that window lies on, or of the primary screen.
QRect AvailableArea(const QWidget& window);

}  // namespace tessaly
