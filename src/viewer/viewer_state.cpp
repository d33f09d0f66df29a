/*
 * Holds the picture on view and turns image, scroll, zoom and colour changes into drawing on
 * Surface. An image arrives in two steps: SetPcx, TakeSprite or OpenPcx, then PcxRle, which
 * decodes PcxBuffer into Grid, or keeps the picture when the buffer is empty. ViewPCX then draws
 * from Grid or ColorCells, Fields and freshly read widget values, and reports through Drawn. The
 * onion skin shares the shown picture's cells until that picture is replaced, so code that
 * replaces Grid or ColorCells calls ShownPictureLeaves first.
 */
#include "viewer/viewer_state.h"

#include <algorithm>
#include <string>
#include <utility>

#include "archive/pcx_export.h"
#include "archive/replaced_images.h"
#include "archive/sprite_picture.h"
#include "viewer/frame_drawing.h"
#include "viewer/renderer.h"
#include "viewer/view_placement.h"

namespace tessaly::viewer {

ViewerState::ViewerState() : ViewerState([] { return ViewerInputs(); }) {}

ViewerState::ViewerState(std::function<ViewerInputs()> readInputs)
    : readInputs_(std::move(readInputs)) {
  // The handlers capture this, so the object must stay at its address, which the deleted copy
  // operations ensure. They run inside setValue, so the shift and its redraw are done, or the
  // redraw is held, before setValue returns.
  ScrollH.valueChanged = [this] {
    if (ScrollUpdateH(Fields, ScrollH)) ViewPCX();
  };
  ScrollV.valueChanged = [this] {
    if (ScrollUpdateV(Fields, ScrollV)) ViewPCX();
  };
}

void ViewerState::Load() {
  // Made before anything is changed: if this throws, the picture shown is still whole.
  PixelGrid empty;
  ShownPictureLeaves();
  Grid = std::move(empty);
  ColorCells.clear();
  // Reset before intScr, which computes from these fields and expects the remembered scroll values
  // to agree with its own settings of the bars.
  Fields = ViewFields();
  intScr();
}

std::optional<PcxRefusal> ViewerState::SetPcx() {
  return tessaly::SetPcx(PcxBuffer, Header, HeaderCopy);
}

std::optional<PcxRefusal> ViewerState::TakeSprite(const SffArchive& archive, const SpriteList& rows,
                                                  int row) {
  if (archive.Version != 2 && !mdlMain::IsConvertedImage(rows, row)) {
    mdlMain::LoadSpriteImage(archive, rows, row, PcxBuffer, PcxPalette, [this] { PalletSet(); });
    return SetPcx();
  }
  // A version-2 sprite, or a row's PNG file, is drawn from its picture as decoded: it has no PCX
  // data to take.
  PcxBuffer.clear();
  HeaderCopy.fill(0);
  SpritePicture picture;
  // Decoded into a local picture, so a refusal returns before Grid, ColorCells or the colours are
  // touched.
  if (auto why = PictureOfRow(archive, rows, row, picture)) {
    return PcxRefusal{std::nullopt, std::move(*why)};
  }
  ShownPictureLeaves();
  if (!picture.rgba) {
    Grid.Take(picture.width, picture.height, std::move(picture.cells));
    // ShownCells prefers ColorCells whenever it is not empty, so leftover colours would hide the
    // new indices.
    ColorCells.clear();
    PcxPalette = picture.palette;
    PalletSet();
    return std::nullopt;
  }
  // Colours of its own: Grid only gives the size.
  Grid.Reset(picture.width, picture.height);
  if (Grid.GridWidth() != picture.width || Grid.GridHeight() != picture.height) {
    return PcxRefusal{std::nullopt, "not enough memory for a picture of " +
                                        std::to_string(picture.width) + " x " +
                                        std::to_string(picture.height) + " pixels"};
  }
  ColorCells = std::move(picture.cells);
  return std::nullopt;
}

std::optional<PcxRefusal> ViewerState::OpenPcx(const std::string& nam) {
  return tessaly::OpenPcx(nam, PcxBuffer, Header, HeaderCopy);
}

std::optional<PcxRefusal> ViewerState::PcxRle() {
  // The grid is decoded in place. Indices kept for the onion skin move there first, and the grid
  // is decoded into the cells the onion skin held before, which are given back on a refusal.
  const bool keptIndices = onionShown_ && !onion_.rgba && !PcxBuffer.empty();
  // Only indices need this swap: a kept picture with colours of its own has its cells in
  // ColorCells, which decoding into Grid does not overwrite.
  if (keptIndices) {
    std::swap(onion_.cells, Grid.Cells());
    // Cleared because the skin now owns its cells; otherwise ShownPictureLeaves below would move
    // the newly decoded grid into it.
    onionShown_ = false;
  }
  std::optional<PcxRefusal> refusal = tessaly::PcxRle(PcxBuffer, Header, Grid);
  if (refusal && keptIndices) {
    std::swap(onion_.cells, Grid.Cells());
    onionShown_ = true;
  }
  // The grid holds new indices only when there was an image to decode.
  if (!refusal && !PcxBuffer.empty()) {
    ShownPictureLeaves();
    ColorCells.clear();
  }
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
  // Read once, so that the image and the skin are drawn from the same zoom and check box values.
  const ViewerInputs inputs = readInputs_();
  viewer::ViewPCX(Surface, Fields, ScrollH, ScrollV, Grid, Colors, inputs, ColorCells);
  const std::optional<std::int16_t> percent = ZoomPercent(inputs.zoomText);
  const std::int32_t z = ZoomFactor(percent);
  // While the kept picture is still the one shown, onion_.cells holds an older picture's cells, so
  // the shown cells are used instead.
  const std::span<const std::uint8_t> onionCells =
      onionShown_ ? ShownCells() : std::span<const std::uint8_t>(onion_.cells);
  // Below 100 % the image is not placed at its axis: there is nothing to lay the skin under.
  if (onionSkin && !onionCells.empty() && z > 0 && percent.value_or(0) >= 100) {
    FrameSprite sprite;
    sprite.width = onion_.width;
    sprite.height = onion_.height;
    sprite.rgba = onion_.rgba;
    sprite.cells = onionCells;
    sprite.colors = &onion_.colors;
    sprite.axisX = onion_.axisX;
    sprite.axisY = onion_.axisY;
    ShownImage image;
    image.originX = Fields.ImageOriginX;
    image.originY = Fields.ImageOriginY;
    image.zoom = z;
    image.width = Grid.GridWidth();
    image.height = Grid.GridHeight();
    image.rgba = !ColorCells.empty();
    image.cells = ShownCells();
    image.indexZeroIsBackground = inputs.hideBackColor;
    DrawUnderImage(Surface, sprite, {Fields.AxisPointX, Fields.AxisPointY, z}, image);
    // Drawn after the skin, which could otherwise cover the axis.
    viewer::drawAxis(Surface, Fields.AxisPointX, Fields.AxisPointY, kWhite, kBlack,
                     Fields.BackgroundColor);
  }
  Drawn();
}

void ViewerState::KeepOnionSkin() {
  const ViewerInputs inputs = readInputs_();
  onion_.width = Grid.GridWidth();
  onion_.height = Grid.GridHeight();
  onion_.rgba = !ColorCells.empty();
  onion_.colors = Colors;
  onion_.axisX = AxisValue(inputs.axisXText);
  onion_.axisY = AxisValue(inputs.axisYText);
  // Only the description is stored above; onion_.cells stays as it was until ShownPictureLeaves
  // moves the cells in.
  onionShown_ = true;
}

void ViewerState::ForgetImage() {
  PixelGrid empty;
  PcxBuffer.clear();
  ShownPictureLeaves();
  Grid = std::move(empty);
  ColorCells.clear();
}

std::span<const std::uint8_t> ViewerState::ShownCells() const {
  return ColorCells.empty() ? std::span<const std::uint8_t>(Grid.Cells())
                            : std::span<const std::uint8_t>(ColorCells);
}

void ViewerState::ShownPictureLeaves() {
  // The exchange makes the move happen once for each kept picture; a second call must not replace
  // the skin's cells with those of a later picture.
  if (!std::exchange(onionShown_, false)) return;
  onion_.cells = std::move(onion_.rgba ? ColorCells : Grid.Cells());
}

void ViewerState::WithOneRedraw(const std::function<void()>& step) {
  ++heldRedraws_;
  try {
    step();
  } catch (...) {
    // The count is given back on an exception too, or ViewPCX would hold its redraws from then on.
    --heldRedraws_;
    throw;
  }
  // Steps may nest: an inner call takes the count from 2 to 1 and leaves redrawAsked_ set, and the
  // outer one takes it to 0 and draws. The count is lowered first because ViewPCX draws only at 0.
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
