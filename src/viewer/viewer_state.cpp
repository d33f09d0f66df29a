/*
 * Ties the viewer's free functions to one set of state: each method passes on the members it
 * needs, with the widget values read at that moment where they matter. An image arrives as a
 * buffer through SetPcx, TakeSprite or OpenPcx, and PcxRle then decodes it into Grid; a picture
 * with its own colours goes into ColorCells at once instead. Loading draws nothing. Redraws go
 * through ViewPCX, where they can be held back, and each drawing on Surface ends in Drawn, which
 * tells the window.
 */
#include "viewer/viewer_state.h"

#include <algorithm>
#include <string>
#include <utility>

#include "archive/pcx_export.h"
#include "archive/sff2_image.h"
#include "viewer/renderer.h"
#include "viewer/view_placement.h"

namespace tessaly::viewer {

ViewerState::ViewerState() : ViewerState([] { return ViewerInputs(); }) {}

ViewerState::ViewerState(std::function<ViewerInputs()> readInputs)
    : readInputs_(std::move(readInputs)) {
  // Both handlers capture this, so the object has to stay at its address for as long as the bars
  // can report a change.
  ScrollH.valueChanged = [this] {
    if (ScrollUpdateH(Fields, ScrollH)) ViewPCX();
  };
  ScrollV.valueChanged = [this] {
    if (ScrollUpdateV(Fields, ScrollV)) ViewPCX();
  };
}

void ViewerState::Load() {
  Grid = PixelGrid();
  ColorCells.clear();
  Fields = ViewFields();
  // Placement comes last because it works from the new grid and the reset fields.
  intScr();
}

std::optional<PcxRefusal> ViewerState::SetPcx() {
  return viewer::SetPcx(PcxBuffer, Header, HeaderCopy);
}

std::optional<PcxRefusal> ViewerState::TakeSprite(const SffArchive& archive, const SpriteList& rows,
                                                  int row) {
  if (archive.Version != 2) {
    mdlMain::LoadSpriteImage(archive, rows, row, PcxBuffer, PcxPalette, [this] { PalletSet(); });
    return SetPcx();
  }
  auto refuse = [this](std::string reason) {
    PcxBuffer.clear();
    HeaderCopy.fill(0);
    return PcxRefusal{std::nullopt, std::move(reason)};
  };
  std::vector<std::uint8_t> image;
  if (!mdlMain::NotPcx(archive, rows, row)) {
    if (auto why = mdlMain::BuildSpriteImage(archive, rows, row, image)) return refuse(*why);
    PcxBuffer = std::move(image);
    // The palette is the image's last 768 bytes, so this relies on BuildSpriteImage giving at
    // least that many.
    std::copy(PcxBuffer.end() - kPaletteSize, PcxBuffer.end(), PcxPalette.begin());
    PalletSet();
    return SetPcx();
  }
  // Colours of its own: the picture as it is, never a PCX image.
  DecodedSprite decoded;
  const std::size_t index = static_cast<std::size_t>(std::stoi(rows.Text(row, Column::PPos)));
  if (auto why = mdlMain::DecodeSff2Sprite(archive, index, decoded)) return refuse(*why);
  if (!decoded.rgba) return refuse("the sprite holds no colours of its own");
  Grid.Reset(decoded.width, decoded.height);
  // A lack of memory shows here only as a grid without the size asked for. ColorCells has not been
  // replaced at this point.
  if (Grid.GridWidth() != decoded.width || Grid.GridHeight() != decoded.height) {
    return refuse("not enough memory for a picture of " + std::to_string(decoded.width) + " x " +
                  std::to_string(decoded.height) + " pixels");
  }
  ColorCells = std::move(decoded.cells);
  // With no PCX data left, a following PcxRle does not clear the cells just taken.
  PcxBuffer.clear();
  HeaderCopy.fill(0);
  return std::nullopt;
}

std::optional<PcxRefusal> ViewerState::OpenPcx(const std::string& nam) {
  return viewer::OpenPcx(nam, PcxBuffer, Header, HeaderCopy);
}

std::optional<PcxRefusal> ViewerState::PcxRle() {
  std::optional<PcxRefusal> refusal = viewer::PcxRle(PcxBuffer, Header, Grid);
  // The grid holds new indices only when there was an image to decode.
  if (!refusal && !PcxBuffer.empty()) ColorCells.clear();
  return refusal;
}

void ViewerState::PalletSet() {
  viewer::PalletSet(PcxPalette, Colors);
}

ScreenColor ViewerState::ActRGB(std::uint8_t PalletID) const {
  return viewer::ActRGB(Colors, PalletID, readInputs_().hideBackColor, Fields.BackgroundColor);
}

void ViewerState::ViewPCX() {
  if (heldRedraws_ > 0) {
    redrawAsked_ = true;
    return;
  }
  viewer::ViewPCX(Surface, Fields, ScrollH, ScrollV, Grid, Colors, readInputs_(), ColorCells);
  Drawn();
}

void ViewerState::WithOneRedraw(const std::function<void()>& step) {
  ++heldRedraws_;
  try {
    step();
  } catch (...) {
    // Without this an exception would leave the count above zero and hold back later redraws.
    --heldRedraws_;
    throw;
  }
  // Calls may nest: an inner one takes the count from 2 to 1 and leaves the request standing for
  // the outermost, which clears it before drawing.
  if (--heldRedraws_ == 0 && std::exchange(redrawAsked_, false)) ViewPCX();
}

void ViewerState::initSCR(ScreenColor tRGB) {
  viewer::initSCR(Surface, tRGB);
  Drawn();
}

void ViewerState::drawAxis(std::int32_t px, std::int32_t py, ScreenColor fc, ScreenColor bc) {
  viewer::drawAxis(Surface, px, py, fc, bc, Fields.BackgroundColor);
  Drawn();
}

void ViewerState::Drawn() {
  if (surfaceDrawn) surfaceDrawn();
}

void ViewerState::intScr() {
  viewer::intScr(Fields, ScrollH, ScrollV, Grid, readInputs_());
}

void ViewerState::ZoomRescale(std::int32_t sliderPercent) {
  viewer::ZoomRescale(Fields, ScrollH, ScrollV, sliderPercent, readInputs_());
}

void ViewerState::ZoomUpdate(std::int32_t sliderPercent) {
  viewer::ZoomUpdate(Fields, ScrollH, ScrollV, sliderPercent, readInputs_());
  ViewPCX();
}

void ViewerState::SetWhiteBackColor(bool white) {
  Fields.BackgroundColor = BackgroundColorFor(white);
  ViewPCX();
}

}  // namespace tessaly::viewer
