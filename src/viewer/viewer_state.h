// Everything the viewer window shows and computes, owned by value, with the window's methods
// over it. The window only forwards its events here and paints Surface; widget values reach the
// core through readInputs, called each time a method needs them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archive/pcx_decoder.h"
#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "viewer/palette.h"
#include "viewer/pixel_surface.h"
#include "viewer/scroll_bar_model.h"
#include "viewer/view_fields.h"
#include "viewer/viewer_inputs.h"

namespace tessaly::viewer {

class ViewerState {
 public:
  // Wires both scroll bars to the scroll handlers, which redraw after a shift. Until the window
  // gives its source of widget values, the values of a freshly loaded window are read.
  ViewerState();
  explicit ViewerState(std::function<ViewerInputs()> readInputs);
  ViewerState(const ViewerState&) = delete;
  ViewerState& operator=(const ViewerState&) = delete;

  // The window hands over its widget values here once its widgets exist.
  void SetInputSource(std::function<ViewerInputs()> readInputs) {
    readInputs_ = std::move(readInputs);
  }

  // The window's load step: a 1 x 1 grid holding 0, black background, default view fields, then
  // intScr.
  void Load();

  // Image: SetPcx, TakeSprite or OpenPcx, then PcxRle. After a refusal PcxBuffer is empty, PcxRle
  // keeps the grid and the image shown before stays; PcxRle keeps it too when it refuses for lack
  // of memory.
  std::optional<PcxRefusal> SetPcx();
  // The selected row's image from the opened archive, in SetPcx's place: a version-1 sprite
  // becomes its PCX file image (LoadSpriteImage: PcxBuffer, PcxPalette and the colour table, then
  // SetPcx); a version-2 one, or a row's PNG file (replaced_images.h), is drawn from its picture
  // (sprite_picture.h) as decoded: its indices become Grid, its palette PcxPalette and the colour
  // table, or its colours of its own ColorCells, Grid taking their size. PcxBuffer is then empty,
  // so that PcxRle keeps the picture. A sprite that cannot be shown is refused with the reason and
  // changes nothing shown, its colours included.
  std::optional<PcxRefusal> TakeSprite(const SffArchive& archive, const SpriteList& rows, int row);
  std::optional<PcxRefusal> OpenPcx(const std::string& nam);
  std::optional<PcxRefusal> PcxRle();

  // Colour table from PcxPalette; called by the sprite export helper after it filled PcxPalette.
  void PalletSet();
  ScreenColor ActRGB(std::uint8_t PalletID) const;

  // A full redraw, unless redraws are held: then it is only asked for. With onionSkin, the
  // picture kept by KeepOnionSkin is drawn at a third of its strength under the image.
  void ViewPCX();
  // Keeps the picture shown now, with its axis as the axis boxes give it, for the onion skin
  // under the next: the main window calls it before another row's image is taken. Its cells are
  // not copied: they pass to the onion skin when the next image replaces them, and while none
  // has (the next was refused), the onion skin is the picture shown.
  void KeepOnionSkin();
  // No image: PcxBuffer emptied and a 1 x 1 grid holding 0. A picture kept for the onion skin
  // stays there.
  void ForgetImage();
  // Runs step with the redraws it asks for held, then draws once if it asked for any. A step
  // whose field changes each place and redraw the sprite ends as its last redraw would leave it,
  // for the price of one.
  void WithOneRedraw(const std::function<void()>& step);
  void initSCR(ScreenColor tRGB);
  void drawAxis(std::int32_t px, std::int32_t py, ScreenColor fc, ScreenColor bc);

  void intScr();
  void ZoomRescale(std::int32_t sliderPercent);
  // The zoom slider's update once it stands at sliderPercent and the zoom box holds it, then a
  // redraw.
  void ZoomUpdate(std::int32_t sliderPercent);

  // The White BackColor check box: black or white background, then a redraw.
  void SetWhiteBackColor(bool white);

  std::vector<std::uint8_t> PcxBuffer;  // the PCX data of the image shown
  Palette PcxPalette{};
  PcxHeader Header;
  PcxHeaderCopy HeaderCopy{};
  // The picture shown. Replaced only by the image steps, Load and ForgetImage, which hand its
  // cells to the onion skin when it was kept for it.
  PixelGrid Grid;
  // A picture of colours of its own (a version-2 RGB or RGBA sprite): red, green, blue and alpha
  // for each cell of Grid, which then only gives the size. Empty while Grid's indices are shown.
  std::vector<std::uint8_t> ColorCells;
  ColorTable Colors{};
  ViewFields Fields;
  ScrollBarModel ScrollH;
  ScrollBarModel ScrollV;
  PixelSurface Surface;
  bool onionSkin = false;
  // Runs after each drawing on Surface (ViewPCX, initSCR, drawAxis): the window shows it then.
  std::function<void()> surfaceDrawn;

 private:
  void Drawn();
  // The cells of the picture shown: ColorCells when it has colours of its own, else Grid's.
  std::span<const std::uint8_t> ShownCells() const;
  // Just before the picture shown is replaced: when KeepOnionSkin kept it, its cells move into
  // the onion skin, and the grid left without them is replaced at once.
  void ShownPictureLeaves();

  std::function<ViewerInputs()> readInputs_;
  struct OnionSkin {
    std::int32_t width = 0, height = 0;
    bool rgba = false;
    std::vector<std::uint8_t> cells;
    ColorTable colors{};
    std::int32_t axisX = 0, axisY = 0;
  };
  OnionSkin onion_;
  // From KeepOnionSkin until the picture it kept is replaced: the onion skin's cells are still
  // the ones shown.
  bool onionShown_ = false;
  int heldRedraws_ = 0;  // WithOneRedraw calls in progress
  bool redrawAsked_ = false;
};

}  // namespace tessaly::viewer
