/*
 * Builds the filter panel and carries values between its widgets and the effect in both
 * directions. A knob callback writes the normalised position to the effect, a button callback
 * writes a slope or type code, and the refresh reads the effect back into knobs, fields and
 * buttons. Those handlers look the effect up afresh on each call and do nothing when there is
 * none. The widgets must be built before awakeFromNib(), which styles them only on its first run.
 */
#include "ui/effects/XBREVEffectSVFilterGUI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cmath>

#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

namespace {

XToggleButton* toggle(QWidget* parent, const char* name, const char* title) {
  auto* b = new XToggleButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setTitle(QString::fromLatin1(title));
  b->setCheckable(true);
  b->setFixedSize(70, 20);
  return b;
}

}  // namespace

void XBREVEffectSVFilterGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(2);
  // One out-parameter serves both addKnob() calls, so each result is copied to its member before
  // the next call overwrites it.
  XSliderTextField* field = nullptr;
  cutoffControl_ = knobs::addKnob(grid, 0, 0, QStringLiteral("Cutoff"), QStringLiteral("cutoffControl"), &field);
  cutoffValue_ = field;
  cutoffValue_->setObjectName(QStringLiteral("cutoffValue"));
  feedbackControl_ = knobs::addKnob(grid, 0, 1, QStringLiteral("Resonance"), QStringLiteral("feedbackControl"), &field);
  feedbackValue_ = field;
  feedbackValue_->setObjectName(QStringLiteral("feedbackValue"));
  auto* slopes = new QHBoxLayout();
  filterSlope12_ = toggle(parent, "filterSlope12", "12 dB");
  filterSlope24_ = toggle(parent, "filterSlope24", "24 dB");
  slopes->addWidget(filterSlope12_);
  slopes->addWidget(filterSlope24_);
  grid->addLayout(slopes, 3, 0, 1, 2);
  static const char* const names[5] = {"filterTypeLP", "filterTypeBP1", "filterTypeBP2", "filterTypeHP",
                                       "filterTypeNotch"};
  static const char* const titles[5] = {"LP", "BP1", "BP2", "HP", "Notch"};
  auto* modes = new QHBoxLayout();
  for (int i = 0; i < 5; ++i) {
    modes_[i] = toggle(parent, names[i], titles[i]);
    // Narrows the 70-pixel default of toggle(), so the row of five buttons takes 260 pixels plus
    // spacing instead of 350.
    modes_[i]->setFixedWidth(52);
    modes->addWidget(modes_[i]);
  }
  grid->addLayout(modes, 4, 0, 1, 2);
  // The callbacks stored in the widgets hold the panel weakly, so they neither keep it alive nor
  // reach it after it is gone.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  knobs::connect<XBREVEffectSVFilterGUI>(cutoffControl_, self, &XBREVEffectSVFilterGUI::cutoffControl);
  knobs::connect<XBREVEffectSVFilterGUI>(feedbackControl_, self, &XBREVEffectSVFilterGUI::feedbackControl);
  // Slope and code are captured by value because the action runs long after this function and its
  // loop have ended.
  auto onClick = [self](XButton* b, bool slope, int32_t code) {
    b->setAction([self, slope, code](XButton*) {
      auto me = refCast<XBREVEffectSVFilterGUI>(self.lock());
      if (!me) return;
      if (slope)
        me->filterSlope(code);
      else
        me->filterType(code);
    });
  };
  onClick(filterSlope12_, true, 1);
  onClick(filterSlope24_, true, 2);
  // Button position and filter code differ: the third button, BP2, sends 4 and the fourth, HP,
  // sends 1.
  for (int i = 0; i < 5; ++i) onClick(modes_[i], false, kModeCodes[i]);
}

void XBREVEffectSVFilterGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  if (knobsReady_) return;
  knobsReady_ = true;
  knobs::prepare(cutoffControl_, cutoffValue_, 1);
  knobs::prepare(feedbackControl_, feedbackValue_, 1);
  // Both knobs run on the 0 ... 255 scale the fields show; the effect gets
  // the normalised position both ways.
  if (cutoffControl_) cutoffControl_->setTable(kScaleTable, 2);
  if (feedbackControl_) feedbackControl_->setTable(kScaleTable, 2);
  for (XToggleButton* b : {filterSlope12_.data(), filterSlope24_.data(), modes_[0].data(), modes_[1].data(),
                           modes_[2].data(), modes_[3].data(), modes_[4].data()}) {
    if (!b) continue;
    b->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    XStripArtwork::setOnOffImages(b, "tastoBluDark01 70x20", "tastoBluDark01 70x20");
  }
}

Ref<XBREVEffectSVFilter> XBREVEffectSVFilterGUI::dspEffect() const {
  return refCast<XBREVEffectSVFilter>(audioGenerator());
}

// A null object gives false, since dynamic_cast of a null pointer yields null.
bool XBREVEffectSVFilterGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectSVFilter*>(object) != nullptr;
}

void XBREVEffectSVFilterGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectSVFilter> effect = dspEffect();
  // Without an effect the knobs, fields and buttons keep what they last showed.
  if (!effect) return;
  if (cutoffControl_) cutoffControl_->setNormalizedValue(effect->filterCutoff());
  if (feedbackControl_) feedbackControl_->setNormalizedValue(effect->filterResonance());
  // The text comes from the knob after it was set, and the cast cuts off the fraction: position
  // 0.5 gives 127.5 and shows 127, position 1.0 shows 255.
  for (auto [field, knob] : {std::pair{cutoffValue_.data(), cutoffControl_.data()},
                             std::pair{feedbackValue_.data(), feedbackControl_.data()}})
    if (field && knob)
      field->setStringValue(QString::asprintf("%03d", static_cast<int>(knob->normalizedValue() * 255.0)));
  // Any slope code below 2 lights the 12 dB button and any other the 24 dB one, so exactly one is
  // on.
  const bool slope12 = effect->filterSlope() < 2;
  setState(filterSlope12_, slope12);
  setState(filterSlope24_, !slope12);
  const int32_t type = effect->filterType();
  // Index 0 is the fallback, so the search starts at 1: type 4 matches index 2 and lights BP2,
  // while type 0 or an unknown code lights LP.
  int on = 0;
  for (int i = 1; i < 5; ++i)
    if (kModeCodes[i] == type) on = i;
  for (int i = 0; i < 5; ++i) setState(modes_[i], i == on);
}

void XBREVEffectSVFilterGUI::cutoffControl(XCircularSlider* sender) {
  Ref<XBREVEffectSVFilter> effect = dspEffect();
  // A NaN or infinite position is dropped here and leaves the effect's cutoff as it was.
  if (effect && sender && std::isfinite(sender->normalizedValue()))
    effect->setFilterCutoff(static_cast<float>(sender->normalizedValue()));
}

void XBREVEffectSVFilterGUI::feedbackControl(XCircularSlider* sender) {
  Ref<XBREVEffectSVFilter> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->normalizedValue()))
    effect->setFilterResonance(static_cast<float>(sender->normalizedValue()));
}

// The clicked button's own state lasts until the effect's announcement;
// an unchanged setting announces nothing, so the panel redraws itself.
void XBREVEffectSVFilterGUI::filterSlope(int32_t code) {
  if (Ref<XBREVEffectSVFilter> effect = dspEffect()) {
    (void)effect->setFilterSlope(code);
    syncGUIsToAudioEffect();
  }
}

void XBREVEffectSVFilterGUI::filterType(int32_t code) {
  if (Ref<XBREVEffectSVFilter> effect = dspEffect()) {
    (void)effect->setFilterType(code);
    syncGUIsToAudioEffect();
  }
}
