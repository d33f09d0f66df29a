/*
 * Works out window positions by plain rectangle arithmetic, each axis on its own; AvailableArea
 * alone asks Qt for a screen.
 */
#include "mainwin/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tessaly {
namespace {

int ShiftedInto(int start, int length, int area_start, int area_length) {
  // The outer max decides when the window is longer than the area: start 50 and length 900 in an
  // area from 0 to 800 give min(50, -100), then 0.
  return std::max(area_start, std::min(start, area_start + area_length - length));
}

}  // namespace

QPoint ShiftedInside(const QRect& frame, const QRect& available) {
  return QPoint(ShiftedInto(frame.x(), frame.width(), available.x(), available.width()),
                ShiftedInto(frame.y(), frame.height(), available.y(), available.height()));
}

QPoint PlacedBeside(const QRect& anchor, const QSize& frame, const QRect& available) {
  const QRect right(QPoint(anchor.x() + anchor.width(), anchor.y()), frame);
  if (available.contains(right)) return right.topLeft();
  const QRect left(QPoint(anchor.x() - frame.width(), anchor.y()), frame);
  if (available.contains(left)) return left.topLeft();
  return ShiftedInside(right, available);
}

QRect AvailableArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // With no screen at all the result is an empty rectangle, in which no frame fits.
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace tessaly
