#include "viewer/drawing_area.h"

#include <QPaintEvent>
#include <QPainter>

#include "viewer/pixel_surface.h"

namespace tessaly {

DrawingArea::DrawingArea(const viewer::PixelSurface& surface, QWidget* parent)
    : QWidget(parent),
      surface_(surface),
      image_(viewer::PixelSurface::kWidth, viewer::PixelSurface::kHeight, QImage::Format_RGB32) {
  setFixedSize(viewer::PixelSurface::kWidth, viewer::PixelSurface::kHeight);
  // Every pixel is painted, unset ones in the window's colour: nothing behind needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawingArea::ShowSurface() {
  update(Uncovered());
}

QRegion DrawingArea::Uncovered() const {
  QRegion region(rect());
  if (!parentWidget()) return region;
  const QObjectList& siblings = parentWidget()->children();  // bottom of the stack first
  for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
    const auto* above = qobject_cast<const QWidget*>(siblings[i]);
    if (!above || !above->isVisible()) continue;
    const QRect covered = above->geometry().translated(-pos()) & rect();
    if (!covered.isEmpty()) region -= covered;
  }
  return region;
}

void DrawingArea::paintEvent(QPaintEvent* event) {
  // 0x00BBGGRR to 0xFFRRGGBB; an unset pixel takes the window's colour.
  const QRgb window = palette().color(QPalette::Window).rgb();
  const QRect area = event->rect() & rect();
  const std::uint32_t* surface = surface_.Pixels().data();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const std::uint32_t* from =
        surface + static_cast<std::size_t>(y) * viewer::PixelSurface::kWidth;
    auto* to = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const std::uint32_t p = from[x];
      const QRgb rgb = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
      to[x] = p == viewer::kUnsetPixel ? window : rgb;
    }
  }
  QPainter painter(this);
  painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace tessaly
