#pragma once
// The six overlap buttons of the time-and-pitch panels (4, 8, 12, 16, 24,
// 32). A click hands its overlap on; the buttons change state only when
// the panel resynchronises from the effect, so they act as one radio set.
//
// Main thread only.

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>

#include "ui/controls/XToggleButton.h"

class QBoxLayout;
class QWidget;

class XBREVEffectOverlapButtons {
public:
  static constexpr std::array<uint32_t, 6> kOverlaps = {4, 8, 12, 16, 24, 32};

  // Makes the buttons "overlap4" ... "overlap32" in a row of `layout`.
  void build(QWidget* parent, QBoxLayout* layout, std::function<void(uint32_t)> clicked);
  // The second image of each button.
  void awakeFromNib();
  // The button of the effect's overlap on, the others off; all off for a
  // value not on a button.
  void update(uint32_t overlap);
  XToggleButton* button(uint32_t overlap) const;

private:
  std::array<QPointer<XToggleButton>, 6> buttons_;
};
