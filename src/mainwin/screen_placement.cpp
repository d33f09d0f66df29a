/*
 * Works out window corners from rectangles alone; only AvailableArea asks Qt for a screen.
 * PlacedTogether tries its arrangements in order of preference and returns the first that fits,
 * falling back to an overlap chosen from a grid of candidate corners. Wherever a window or the
 * united pair has to move, ShiftedInside moves it, one axis at a time through ShiftedInto.
 */
#include "mainwin/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

namespace tessaly {
namespace {

int Distance(const QPoint& a, const QPoint& b) {
  return (a - b).manhattanLength();
}

// The outer max wins when length exceeds area_length. In an area from 0 of length 1000, a start of
// 900 becomes 700 for length 300; for length 1200 the min gives -200 and the max 0.
int ShiftedInto(int start, int length, int area_start, int area_length) {
  return std::max(area_start, std::min(start, area_start + area_length - length));
}

}  // namespace

QPoint ShiftedInside(const QRect& frame, const QRect& available) {
  return QPoint(ShiftedInto(frame.x(), frame.width(), available.x(), available.width()),
                ShiftedInto(frame.y(), frame.height(), available.y(), available.height()));
}

PairPlacement PlacedTogether(const QRect& main, const QSize& viewer, const QRect& available,
                             const std::vector<QRect>& buttons) {
  // The viewer's place relative to the main window's top left, in the order they are tried.
  using Places = std::array<QPoint, 2>;
  const Places side_by_side{QPoint(main.width(), 0), QPoint(-viewer.width(), 0)};
  const Places one_above_the_other{QPoint(0, main.height()), QPoint(0, -viewer.height())};
  for (const Places& arrangement : {side_by_side, one_above_the_other}) {
    auto pair = [&](const QPoint& offset) {
      return main.united(QRect(main.topLeft() + offset, viewer));
    };
    for (const QPoint& offset : arrangement) {
      // Fails for both offsets when the main window itself sticks out of the area, which leaves
      // the pair to the loop below.
      if (available.contains(pair(offset))) return {main.topLeft(), main.topLeft() + offset};
    }
    for (const QPoint& offset : arrangement) {
      const QRect both = pair(offset);
      if (both.width() > available.width() || both.height() > available.height()) continue;
      // One shift serves both corners, so the two frames still touch after the move.
      const QPoint shift = ShiftedInside(both, available) - both.topLeft();
      return {main.topLeft() + shift, main.topLeft() + offset + shift};
    }
  }

  const QPoint main_at = ShiftedInside(main, available);
  const QPoint wanted =
      ShiftedInside(QRect(QPoint(main_at.x() + main.width(), main_at.y()), viewer), available);
  // The places worth trying: against the area's edges, the wanted place, and clear of each
  // button on each of its sides.
  std::vector<int> xs{available.left(), available.right() + 1 - viewer.width(), wanted.x()};
  // QRect::bottom() is top + height - 1, hence the + 1 for the first pixel past an edge.
  std::vector<int> ys{available.top(), available.bottom() + 1 - viewer.height(), wanted.y()};
  std::vector<QRect> covered;
  for (const QRect& button : buttons) {
    covered.push_back(button.translated(main_at));
    xs.insert(xs.end(), {covered.back().left() - viewer.width(), covered.back().right() + 1});
    ys.insert(ys.end(), {covered.back().top() - viewer.height(), covered.back().bottom() + 1});
  }
  QPoint best = wanted;
  // Negative until a candidate fits, so the first one is taken whatever it covers. A viewer larger
  // than the area fits nowhere and stays at wanted.
  long long best_cover = -1;
  for (int x : xs) {
    for (int y : ys) {
      const QRect place(QPoint(x, y), viewer);
      if (!available.contains(place)) continue;
      long long cover = 0;
      for (const QRect& button : covered) {
        // Without an overlap this is a null rectangle, 0 by 0, which adds nothing.
        const QRect both = button.intersected(place);
        cover += static_cast<long long>(both.width()) * both.height();
      }
      if (best_cover < 0 || cover < best_cover ||
          (cover == best_cover && Distance(place.topLeft(), wanted) < Distance(best, wanted))) {
        best = place.topLeft();
        best_cover = cover;
      }
    }
  }
  return {main_at, best};
}

QRect AvailableArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace tessaly
