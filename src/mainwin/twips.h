// Window layouts are designed in twips, 15 to a pixel.
#pragma once

#include <QRect>

namespace tessaly {

inline constexpr int kTwipsPerPixel = 15;

inline constexpr int PixelsOf(int twips) {
  return twips / kTwipsPerPixel;
}

// A width given in twips as the platform converts it for a list's columns: to the nearest pixel.
inline constexpr int RoundedPixelsOf(int twips) {
  return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A control's rectangle from its design position: left, top, width, height in twips.
inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(PixelsOf(left), PixelsOf(top), PixelsOf(width), PixelsOf(height));
}

}  // namespace tessaly
