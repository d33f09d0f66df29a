// The widget values the viewer reads at the moment it runs: the zoom box, the X and Y axis boxes
// and the Hide BackColor check box. The window hands them over as they stand, typed text
// included; reading them as numbers is done here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::viewer {

struct ViewerInputs {
  std::string zoomText = "100";
  std::string axisXText = "0";
  std::string axisYText = "0";
  bool hideBackColor = false;
};

// The zoom box as a 16-bit whole percentage (rounded half to even); nothing when the text is not
// a number or does not fit.
std::optional<std::int16_t> ZoomPercent(std::string_view zoomText);

// An axis box as a 32-bit whole number; a text that is not one (a lone "-" while typing) counts
// as 0.
std::int32_t AxisValue(std::string_view axisText);

}  // namespace tessaly::viewer
