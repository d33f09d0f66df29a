// The viewer's drawing region: shows the viewer's pixel surface as it was last drawn. Pixels no
// drawing has set show the window's background.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <vector>

namespace tessaly {

namespace viewer {
class PixelSurface;
}

class DrawingArea : public QWidget {
  Q_OBJECT

 public:
  DrawingArea(const viewer::PixelSurface& surface, QWidget* parent);

  // Repaints the part of the surface that the controls above it leave to be seen, after a
  // drawing changed it: neither those controls nor the window behind are painted again.
  void ShowSurface();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The widget's area less its siblings stacked above it. Worked out again only when what they
  // cover of it has changed since the last time.
  QRegion Uncovered();

  const viewer::PixelSurface& surface_;
  std::vector<QRect> covered_;  // by the siblings above, in stacking order, as last seen
  QRegion uncovered_;
  // Kept across paints, in the opaque 32-bit format that the screen takes without conversion.
  QImage image_;
};

}  // namespace tessaly
