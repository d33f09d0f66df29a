/*
 * Keeps a scroll bar's value within its range and calls valueChanged when setValue alters it.
 */
#include "viewer/scroll_bar_model.h"

#include <algorithm>
#include <limits>

namespace tessaly::viewer {

void ScrollBarModel::setMaximum(std::int64_t maximum) {
  maximum_ = static_cast<std::int16_t>(
      std::clamp<std::int64_t>(maximum, 0, std::numeric_limits<std::int16_t>::max()));
  value_ = std::min(value_, maximum_);
}

void ScrollBarModel::setValue(std::int64_t value) {
  const auto limited = static_cast<std::int16_t>(std::clamp<std::int64_t>(value, 0, maximum_));
  if (limited == value_) return;
  // Stored before the call, so a handler reading value() gets the new one.
  value_ = limited;
  if (valueChanged) valueChanged();
}

}  // namespace tessaly::viewer
