// The viewer on an arbitrary PCX image: SetPcx and PcxRle, the colour table from the last 768
// bytes, then the placement and a redraw at 100 % and, after the zoom slider moved, at 400 %.
// The axis boxes take the two screen-size fields of the header, which the decoder never reads,
// so the fuzzer also moves the image about the drawing area and past its edges. Every decoded
// grid, the viewer's and that of the stored scan lines, is compared with the plain decoding of
// the format, one code at a time.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "archive/little_endian.h"
#include "support/pcx_reference.h"
#include "viewer/viewer_state.h"

using namespace tessaly;
using namespace tessaly::viewer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ViewerInputs inputs;
  ViewerState state([&inputs] { return inputs; });
  state.Load();
  state.PcxBuffer.assign(data, data + size);
  if (size >= kPcxHeaderSize) {
    const std::span<const std::uint8_t> bytes(data, size);
    inputs.axisXText = std::to_string(static_cast<std::int16_t>(ReadU16(bytes, 70)));
    inputs.axisYText = std::to_string(static_cast<std::int16_t>(ReadU16(bytes, 72)));
  }
  if (size >= kPaletteSize)
    std::copy_n(data + size - kPaletteSize, kPaletteSize, state.PcxPalette.begin());
  state.PalletSet();
  state.SetPcx();
  state.PcxRle();
  // The grid the header asks for; the grid bound keeps it to what the data could fill.
  const std::int64_t width =
      (PcxHeader::Value(state.Header.XMax) + PcxHeader::Value(state.Header.BytesPerLine)) / 2 + 1;
  const std::int64_t height = PcxHeader::Value(state.Header.YMax) + 1;
  if (!state.PcxBuffer.empty() && state.Grid.GridWidth() == width &&
      state.Grid.GridHeight() == height &&
      state.Grid.Cells() != testing::DecodeOneCodeAtATime(
                                state.PcxBuffer, static_cast<std::size_t>(width * height))) {
    __builtin_trap();
  }
  // The picture as other programs draw it (the PNG export): the same plain decoding where the
  // stored lines are the picture's rows.
  const std::int64_t pictureWidth =
      PcxHeader::Value(state.Header.XMax) - PcxHeader::Value(state.Header.XMin) + 1;
  const std::int64_t lines =
      PcxHeader::Value(state.Header.YMax) - PcxHeader::Value(state.Header.YMin) + 1;
  DecodedSprite picture;
  if (!state.PcxBuffer.empty() && !DecodePcx(state.PcxBuffer, picture) && lines >= 1 &&
      pictureWidth == PcxHeader::Value(state.Header.BytesPerLine) &&
      picture.width == pictureWidth && picture.height == lines &&
      picture.cells != testing::DecodeOneCodeAtATime(state.PcxBuffer, picture.cells.size())) {
    __builtin_trap();
  }
  state.intScr();
  state.ViewPCX();
  inputs.zoomText = "400";
  state.ZoomRescale(400);
  state.ViewPCX();
  return 0;
}
