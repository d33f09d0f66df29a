#include "viewer/drawing_area.h"

#include <QPaintEvent>
#include <QPainter>

#include "viewer/pixel_surface.h"

namespace tessaly {
namespace {

// count surface pixels, 0x00BBGGRR, as screen pixels, 0xFFRRGGBB; an unset pixel takes the
// window's colour. Neither row overlaps the other, so the compiler converts several at once.
void ToScreen(QRgb* __restrict to, const std::uint32_t* __restrict from, std::size_t count,
              QRgb window) {
  for (std::size_t x = 0; x < count; ++x) {
    const std::uint32_t p = from[x];
    // Swapping the two halves puts red and blue in place; green stays.
    const QRgb rgb = 0xFF000000u | ((p << 16 | p >> 16) & 0x00FF00FFu) | (p & 0x0000FF00u);
    to[x] = p == viewer::kUnsetPixel ? window : rgb;
  }
}

}  // namespace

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
  const QRgb window = palette().color(QPalette::Window).rgb();
  const QRect area = event->rect() & rect();
  const std::uint32_t* surface = surface_.Pixels().data();
  auto* image = reinterpret_cast<QRgb*>(image_.bits());
  const auto stride = static_cast<std::size_t>(image_.bytesPerLine()) / sizeof(QRgb);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto row = static_cast<std::size_t>(y);
    ToScreen(image + row * stride + area.left(),
             surface + row * viewer::PixelSurface::kWidth + area.left(),
             static_cast<std::size_t>(area.width()), window);
  }
  QPainter painter(this);
  painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace tessaly
