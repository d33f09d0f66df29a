/*
 * Caps a check box's indicator at the box's height through a proxy style made for that box. The
 * height is read once, so FitIndicator must run after the box has its geometry.
 */
#include "mainwin/fitted_indicator.h"

#include <QApplication>
#include <QCheckBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <algorithm>

namespace tessaly {
namespace {

class SmallerIndicator final : public QProxyStyle {
 public:
  SmallerIndicator(QStyle* base, int largest) : QProxyStyle(base), largest_(largest) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // The cap only lowers a value: with largest_ 12, an indicator of 16 becomes 12 and one of 10
    // stays 10.
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
      return std::min(value, largest_);
    }
    return value;
  }

 private:
  int largest_;
};

}  // namespace

void FitIndicator(QCheckBox* box) {
  const int height = box->height();
  if (box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box) <= height) return;
  // A style instance of the application's kind, owned by the proxy, which the box owns.
  auto* style = new SmallerIndicator(QStyleFactory::create(QApplication::style()->name()), height);
  // setStyle takes no ownership; the parent deletes the style with the box.
  style->setParent(box);
  box->setStyle(style);
}

}  // namespace tessaly
