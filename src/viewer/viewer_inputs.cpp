/*
 * Reads the text of the zoom and axis boxes through one shared number parser, the two differing in
 * how they treat unusable text.
 */
#include "viewer/viewer_inputs.h"

#include <limits>

#include "archive/number_helpers.h"

namespace tessaly::viewer {

std::optional<std::int16_t> ZoomPercent(std::string_view zoomText) {
  const std::optional<std::int32_t> whole = mFuncs::ParseWholeNumber(zoomText);
  // The range test comes before the cast: 40000 gives nothing, not -25536.
  if (!whole || *whole < std::numeric_limits<std::int16_t>::min() ||
      *whole > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*whole);
}

std::int32_t AxisValue(std::string_view axisText) {
  return mFuncs::ParseWholeNumber(axisText).value_or(0);
}

}  // namespace tessaly::viewer
