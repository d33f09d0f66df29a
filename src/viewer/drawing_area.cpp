#include "viewer/drawing_area.h"

#include <QImage>
#include <QPainter>

#include "viewer/pixel_surface.h"

namespace tessaly {
namespace {

// 0x00BBGGRR to Qt's 0xAARRGGBB; an unset pixel stays transparent.
QRgb QtColor(std::uint32_t pixel) {
  if (pixel == viewer::kUnsetPixel) return qRgba(0, 0, 0, 0);
  return qRgb(static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
              static_cast<int>((pixel >> 16) & 0xFF));
}

}  // namespace

DrawingArea::DrawingArea(const viewer::PixelSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setFixedSize(viewer::PixelSurface::kWidth, viewer::PixelSurface::kHeight);
}

void DrawingArea::paintEvent(QPaintEvent*) {
  QImage image(viewer::PixelSurface::kWidth, viewer::PixelSurface::kHeight, QImage::Format_ARGB32);
  const std::vector<std::uint32_t>& pixels = surface_.Pixels();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      line[x] = QtColor(pixels[static_cast<std::size_t>(y * image.width() + x)]);
    }
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

}  // namespace tessaly
