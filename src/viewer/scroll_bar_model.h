// A scroll bar as the viewer sees it: minimum 0, a 16-bit maximum and value, and a notification
// on every change of the value made through setValue. A value pulled down by a lowered maximum is
// not reported, so a new range never moves the view by itself. The window's scroll bars forward
// setMaximum, setValue and their value changes to this model.
#pragma once

#include <cstdint>
#include <functional>

namespace tessaly::viewer {

class ScrollBarModel {
 public:
  std::int16_t maximum() const { return maximum_; }
  std::int16_t value() const { return value_; }

  // Limited to 0..32767; a value above the new maximum is pulled down to it, silently.
  void setMaximum(std::int64_t maximum);
  // Limited to 0..maximum().
  void setValue(std::int64_t value);

  // Runs after each change of the value, inside setValue.
  std::function<void()> valueChanged;

 private:
  std::int16_t maximum_ = 0;
  std::int16_t value_ = 0;
};

}  // namespace tessaly::viewer
