#include "viewer/viewer_state.h"

#include <utility>

#include "viewer/renderer.h"
#include "viewer/view_placement.h"

namespace tessaly::viewer {

ViewerState::ViewerState() : ViewerState([] { return ViewerInputs(); }) {}

ViewerState::ViewerState(std::function<ViewerInputs()> readInputs)
    : readInputs_(std::move(readInputs)) {
  ScrollH.valueChanged = [this] {
    if (ScrollUpdateH(Fields, ScrollH)) ViewPCX();
  };
  ScrollV.valueChanged = [this] {
    if (ScrollUpdateV(Fields, ScrollV)) ViewPCX();
  };
}

void ViewerState::Load() {
  Grid = PixelGrid();
  Fields = ViewFields();
  intScr();
}

std::optional<PcxRefusal> ViewerState::SetPcx() {
  return viewer::SetPcx(PcxBuffer, Header, HeaderCopy);
}

std::optional<PcxRefusal> ViewerState::OpenPcx(const std::string& nam) {
  return viewer::OpenPcx(nam, PcxBuffer, Header, HeaderCopy);
}

std::optional<PcxRefusal> ViewerState::PcxRle() {
  return viewer::PcxRle(PcxBuffer, Header, Grid);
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
    --heldRedraws_;
    throw;
  }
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
