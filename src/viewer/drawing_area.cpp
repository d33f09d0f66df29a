/*
 * Shows the viewer's pixel surface through a 32-bit image kept between paints. ShowSurface asks
 * for a repaint of just the region that no visible sibling covers, and paintEvent then converts
 * the rows of the requested rectangle and draws them. The surface is held by reference, so it must
 * outlive the widget.
 */
#include "viewer/drawing_area.h"

#include <QPaintEvent>
#include <QPainter>
#include <utility>

#include "viewer/pixel_surface.h"
#include "viewer/screen_pixels.h"

namespace tessaly {

DrawingArea::DrawingArea(const viewer::PixelSurface& surface, QWidget* parent)
    : QWidget(parent),
      surface_(surface),
      image_(viewer::PixelSurface::kWidth, viewer::PixelSurface::kHeight, QImage::Format_RGB32) {
  setFixedSize(viewer::PixelSurface::kWidth, viewer::PixelSurface::kHeight);
  uncovered_ = QRegion(rect());  // nothing above it yet
  // Every pixel is painted, unset ones in the window's colour: nothing behind needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawingArea::ShowSurface() {
  update(Uncovered());
}

QRegion DrawingArea::Uncovered() {
  std::vector<QRect> covered;
  if (parentWidget()) {
    const QObjectList& siblings = parentWidget()->children();  // bottom of the stack first
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
      const auto* above = qobject_cast<const QWidget*>(siblings[i]);
      if (!above || !above->isVisible()) continue;
      // Sibling geometry is in the parent's coordinates: a control at (20, 30) over an area at (8,
      // 8) covers it from (12, 22).
      const QRect part = above->geometry().translated(-pos()) & rect();
      if (!part.isEmpty()) covered.push_back(part);
    }
  }
  if (covered != covered_) {
    uncovered_ = QRegion(rect());
    for (const QRect& part : covered) uncovered_ -= part;
    covered_ = std::move(covered);
  }
  return uncovered_;
}

void DrawingArea::paintEvent(QPaintEvent* event) {
  const QRgb window = palette().color(QPalette::Window).rgb();
  const QRect area = event->rect() & rect();
  const std::uint32_t* surface = surface_.Pixels().data();
  auto* image = reinterpret_cast<QRgb*>(image_.bits());
  // Rows are stepped in pixels, not bytes, so the image's line length is divided by the pixel
  // size.
  const auto stride = static_cast<std::size_t>(image_.bytesPerLine()) / sizeof(QRgb);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto row = static_cast<std::size_t>(y);
    viewer::ToScreen(image + row * stride + area.left(),
                     surface + row * viewer::PixelSurface::kWidth + area.left(),
                     static_cast<std::size_t>(area.width()), window);
  }
  QPainter painter(this);
  // Just area was converted; the rest of the image may hold older pixels.
  painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace tessaly
