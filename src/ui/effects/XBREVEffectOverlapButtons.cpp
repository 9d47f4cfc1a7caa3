/*
 * Keeps a row of toggle buttons parallel to kOverlaps, so one index gives both a button and its
 * value.
 */
#include "ui/effects/XBREVEffectOverlapButtons.h"

#include <QBoxLayout>

#include "ui/editor/XStripArtwork.h"

void XBREVEffectOverlapButtons::build(QWidget* parent, QBoxLayout* layout, std::function<void(uint32_t)> clicked) {
  for (size_t i = 0; i < kOverlaps.size(); ++i) {
    auto* b = new XToggleButton(parent);
    b->setObjectName(QStringLiteral("overlap%1").arg(kOverlaps[i]));
    b->setTitle(QString::number(kOverlaps[i]));
    b->setFixedSize(32, 20);
    const uint32_t overlap = kOverlaps[i];
    // Each button keeps its own copy of the callback, which must hold a target: calling an empty
    // std::function throws.
    b->setAction([clicked, overlap](XButton*) { clicked(overlap); });
    layout->addWidget(b);
    buttons_[i] = b;
  }
}

void XBREVEffectOverlapButtons::awakeFromNib() {
  for (XToggleButton* b : buttons_) {
    if (b) XStripArtwork::setOnOffImages(b, "tastoBluDark01 32x20", "tastoBluDark02 32x20");
  }
}

void XBREVEffectOverlapButtons::update(uint32_t overlap) {
  for (size_t i = 0; i < kOverlaps.size(); ++i)
    if (buttons_[i]) buttons_[i]->setState(kOverlaps[i] == overlap ? 1 : 0);
}

// Null for a value on no button, such as 10, and for every value before build has run.
XToggleButton* XBREVEffectOverlapButtons::button(uint32_t overlap) const {
  for (size_t i = 0; i < kOverlaps.size(); ++i)
    if (kOverlaps[i] == overlap) return buttons_[i];
  return nullptr;
}
