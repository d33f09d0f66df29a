// Check boxes whose design height is smaller than the style's indicator: the indicator is drawn
// smaller, so that the box shows whole inside its height.
#pragma once

class QCheckBox;

namespace tessaly {

// Gives box a style of its own, the application's with the indicator at most as high and wide
// as the box, when the application style's indicator is higher; otherwise changes nothing.
// Call it before the caption is fitted: the caption gains the room the indicator gives up.
void FitIndicator(QCheckBox* box);

}  // namespace tessaly
