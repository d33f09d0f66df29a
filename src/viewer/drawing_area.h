// The viewer's drawing region: shows the viewer's pixel surface as it was last drawn. Pixels no
// drawing has set show the window's background.
#pragma once

#include <QWidget>

namespace tessaly {

namespace viewer {
class PixelSurface;
}

class DrawingArea : public QWidget {
  Q_OBJECT

 public:
  DrawingArea(const viewer::PixelSurface& surface, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const viewer::PixelSurface& surface_;
};

}  // namespace tessaly
