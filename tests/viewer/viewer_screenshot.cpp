// Shows the viewer window with a fixture sprite at 200 % for a screenshot: placed at the screen's
// top left and left open for a few seconds (docs/screenshots.sh grabs the screen meanwhile). With
// a file name argument it saves its own rendering there instead and ends at once.
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "archive/sprite_list.h"
#include "mainwin/prompts.h"
#include "mainwin/sprite_list_model.h"
#include "support/pcx_writer.h"
#include "viewer/frm_pcx.h"
#include "viewer/viewer_state.h"

namespace {

// A ringed disc in the ramp palette's colours on index 0, with a darker core.
tessaly::testing::PcxImage Disc() {
  tessaly::testing::PcxImage image;
  image.width = 48;
  image.height = 40;
  image.palette = tessaly::testing::RampPalette();
  image.palette[0] = image.palette[1] = 40;  // a dark grey background, index 0
  image.palette[2] = 48;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double r = std::hypot(x - 23.5, (y - 19.5) * 1.2);
      image.pixels.push_back(r > 22 ? 0 : static_cast<std::uint8_t>(40 + 9 * r));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tessaly::SpriteList rows;
  rows.Replace({tessaly::SpriteRow{{"1", "0", "0", "0", "0", "0", "disc.pcx", "24", "36", ""}}});
  tessaly::SpriteListModel model(rows);
  tessaly::viewer::ViewerState state;
  tessaly::QtPrompts prompts;
  tessaly::FileDialogSettings cdl1;
  tessaly::frmPCX win(state, prompts, cdl1);
  win.ApplyCatalog(tessaly::mdlGlobal::MessageCatalog());
  win.AttachRows(
      &model, [] { return 1; }, [] { return 0; });

  const tessaly::testing::PcxImage disc = Disc();
  state.PcxBuffer = tessaly::testing::EncodePcx(disc);
  state.PcxPalette = disc.palette;
  state.PalletSet();
  win.SetPcx();
  win.PcxRle();
  win.txtX->setText("24");
  win.txtY->setText("36");
  win.intScr();
  win.ViewPCX();
  win.move(0, 0);
  win.show();
  win.sldZoom->setValue(200);  // as a drag of the slider would

  if (argc > 1) return win.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
  QTimer::singleShot(4000, &app, &QApplication::quit);
  return app.exec();
}
