/*
 * Shows the levels, gains and phase of a source on two sides, and writes the user's gain and phase
 * changes back to it. buildControls makes the widgets and then calls awakeFromNib, which gives
 * each side's widgets to a channel GUI of its own and connects the actions. Binding a source
 * starts the time poll; each tick reads peak and RMS levels and passes them to the channel GUIs
 * and the held maximum. Gain and phase changes made elsewhere arrive as controller messages. For a
 * one-channel source, both sides show channel 0.
 */
#include "ui/effects/XStereoVMetersGUI.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <functional>

#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "core/XNumericalUtilities.h"
#include "core/XTimeUtilities.h"
#include "engine/XAudioGenerator.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XVMeterView.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XStripArtwork.h"

namespace {

// -96 dB, anything lower and NaN all fail the test and read -INF; -6.5 gives "-6.50".
QString dBText(double dB) { return dB > -96.0 ? QString::asprintf("%02.2f", dB) : QStringLiteral("-INF"); }

const QColor kWhite06 = QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f);
const QColor kWhite08 = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);

// A click on a text that has no action of its own.
class ClickFilter : public QObject {
public:
  // Parented to its owner, the filter is deleted together with the label it watches.
  ClickFilter(QObject* owner, std::function<void()> clicked) : QObject(owner), clicked_(std::move(clicked)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      clicked_();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

private:
  std::function<void()> clicked_;
};

// A clip light: dark red, lit bright while a clip is shown, in a dark
// frame. Painted here: a style sheet on each light re-styled every strip
// that holds one.
class PeakLed : public QPushButton {
public:
  using QPushButton::QPushButton;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x18, 0x18, 0x18));
    // The checked state is the clip state. A 12 by 8 light keeps a one-pixel frame and fills 10 by
    // 6.
    p.fillRect(rect().adjusted(1, 1, -1, -1), isChecked() ? QColor(0xff, 0x3a, 0x2a) : QColor(0x4a, 0x1c, 0x1c));
  }
};

}  // namespace

XStereoVMetersGUI::XStereoVMetersGUI() = default;

XStereoVMetersGUI::~XStereoVMetersGUI() {
  if (observing_) NotificationCenter::defaultCenter().removeObserversOf(this);
  removeFromTimePoller();
}

// Parts left out keep their pointers null, and the wiring in awakeFromNib skips them. Call it once
// per parent, since a widget takes a single layout.
void XStereoVMetersGUI::buildControls(QWidget* parent, unsigned parts) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  auto led = [parent](const char* name) {
    auto* b = new PeakLed(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setFixedSize(12, 8);
    return b;
  };
  auto text = [parent](const char* name) {
    auto* l = new QLabel(QStringLiteral("-INF"), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  auto meter = [parent](const char* name) {
    auto* m = new XVMeterView(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setMinimumHeight(80);
    return m;
  };
  peakLedL_ = led("peakLedL");
  peakLedR_ = led("peakLedR");
  meterValueL_ = text("meterValueL");
  meterValueR_ = text("meterValueR");
  meterL_ = meter("meterL");
  rmsMeterL_ = meter("rmsMeterL");
  meterR_ = meter("meterR");
  rmsMeterR_ = meter("rmsMeterR");
  QLabel* max = text("meterMaxValue");
  setMeterMaxValue(max);
  // What a screen reader (and a scenario test) finds them by.
  const std::pair<QWidget*, const char*> names[] = {
      {peakLedL_, "Left Clip"}, {peakLedR_, "Right Clip"},        {meterL_, "Left Peak"},
      {rmsMeterL_, "Left RMS"}, {meterR_, "Right Peak"},          {rmsMeterR_, "Right RMS"},
      {max, "Peak Hold"},       {meterValueL_, "Left Peak Hold"}, {meterValueR_, "Right Peak Hold"}};
  for (auto [w, name] : names) w->setAccessibleName(QString::fromLatin1(name));

  // Without the gain sliders: four meter columns. With them: a slider on
  // the outer side of each channel's pair.
  const bool gains = parts & kChannelGains;
  // With sliders the columns run gain, peak, RMS, peak, RMS, gain from 0 to 5; without them the
  // four meters start at column 0.
  const int first = gains ? 1 : 0;
  const int columns = gains ? 6 : 4;
  grid->addWidget(max, 0, 0, 1, columns, Qt::AlignHCenter);
  grid->addWidget(peakLedL_, 1, first, 1, 2, Qt::AlignHCenter);
  grid->addWidget(peakLedR_, 1, first + 2, 1, 2, Qt::AlignHCenter);
  grid->addWidget(meterValueL_, 2, first, 1, 2, Qt::AlignHCenter);
  grid->addWidget(meterValueR_, 2, first + 2, 1, 2, Qt::AlignHCenter);
  grid->addWidget(meterL_, 3, first);
  grid->addWidget(rmsMeterL_, 3, first + 1);
  grid->addWidget(meterR_, 3, first + 2);
  grid->addWidget(rmsMeterR_, 3, first + 3);
  grid->setRowStretch(3, 1);
  if (gains) {
    auto slider = [parent](const char* name) {
      auto* s = new XSlider(Qt::Vertical, parent);
      s->setObjectName(QString::fromLatin1(name));
      s->setMinimumHeight(80);
      return s;
    };
    auto field = [parent](const char* name) {
      auto* f = new XSliderTextField(parent);
      f->setObjectName(QString::fromLatin1(name));
      f->setFixedWidth(48);
      return f;
    };
    gainSliderL_ = slider("gainSliderL");
    gainSliderR_ = slider("gainSliderR");
    gainSliderValueL_ = field("gainSliderValueL");
    gainSliderValueR_ = field("gainSliderValueR");
    gainSliderL_->setAccessibleName(QStringLiteral("Left Gain"));
    gainSliderR_->setAccessibleName(QStringLiteral("Right Gain"));
    grid->addWidget(gainSliderL_, 3, 0);
    grid->addWidget(gainSliderR_, 3, 5);
    grid->addWidget(gainSliderValueL_, 4, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(gainSliderValueR_, 4, 3, 1, 3, Qt::AlignRight);
  }
  if (parts & kPhaseButtons) {
    auto phase = [parent](const char* name, const char* title) {
      auto* b = new XToggleButton(parent);
      b->setObjectName(QString::fromLatin1(name));
      b->setTitle(QString::fromUtf8(title));
      b->setCheckable(true);
      b->setFixedSize(32, 20);
      return b;
    };
    invertPhaseL_ = phase("invertPhaseL", "\u00d8 L");
    invertPhaseR_ = phase("invertPhaseR", "\u00d8 R");
    invertPhaseL_->setAccessibleName(QStringLiteral("Invert Left Channel Phase"));
    invertPhaseR_->setAccessibleName(QStringLiteral("Invert Right Channel Phase"));
    grid->addWidget(invertPhaseL_, 5, 0, 1, columns / 2, Qt::AlignHCenter);
    grid->addWidget(invertPhaseR_, 5, columns / 2, 1, columns / 2, Qt::AlignHCenter);
  }
  // Last, because the wiring reads the pointers set above.
  awakeFromNib();
}

void XStereoVMetersGUI::awakeFromNib() {
  try {
    XAudioGeneratorGUI::awakeFromNib();
    if (awoken_) return;
    // Set before the wiring starts, so a second call does not add actions, filter and channel GUIs
    // twice; a call that fails part way is not repeated either.
    awoken_ = true;
    auto left = makeRef<XAudioGeneratorChannelGUI>();
    auto right = makeRef<XAudioGeneratorChannelGUI>();
    ThrowIf(!left || !right, kCXErrNilP);
    left->setMeter(meterL_);
    left->setRmsMeter(rmsMeterL_);
    left->setPeakLed(peakLedL_);
    left->setMeterValue(meterValueL_);
    left->setGainSlider(gainSliderL_);
    left->setGainSliderValue(gainSliderValueL_);
    right->setMeter(meterR_);
    right->setRmsMeter(rmsMeterR_);
    right->setPeakLed(peakLedR_);
    right->setMeterValue(meterValueR_);
    right->setGainSlider(gainSliderR_);
    right->setGainSliderValue(gainSliderValueR_);

    // Widgets and the notification center keep these lambdas, so they hold a weak reference and do
    // nothing once this object is gone.
    WeakRef<XAudioGeneratorGUI> self = weakSelf();
    const std::pair<XSlider*, XSliderTextField*> gains[2] = {{gainSliderL_, gainSliderValueL_},
                                                             {gainSliderR_, gainSliderValueR_}};
    for (int c = 0; c < 2; ++c) {
      auto [slider, field] = gains[c];
      if (field) {
        field->setMinText(QStringLiteral("-INF"));
        field->setTitleTextColor(kWhite08);
        if (slider) {
          field->setTextControlDelegate(slider);
          field->setSlider(slider);
        }
      }
      if (slider) {
        slider->setAction([self, c](XSlider* sender) {
          auto me = refCast<XStereoVMetersGUI>(self.lock());
          if (!me) return;
          if (c == 0)
            me->gainSliderL(sender);
          else
            me->gainSliderR(sender);
        });
      }
    }
    for (int c = 0; c < 2; ++c) {
      XToggleButton* b = c == 0 ? invertPhaseL_.data() : invertPhaseR_.data();
      if (!b) continue;
      b->setTitleTextColor(kWhite06);
      XStripArtwork::setOnOffImages(b, "tastoRed01 32x20", "tastoRed02 32x20");
      b->setAction([self, c](XButton* sender) {
        auto me = refCast<XStereoVMetersGUI>(self.lock());
        if (!me) return;
        if (c == 0)
          me->invertPhaseL(sender);
        else
          me->invertPhaseR(sender);
      });
    }
    for (int c = 0; c < 2; ++c) {
      QAbstractButton* b = c == 0 ? peakLedL_.data() : peakLedR_.data();
      if (!b) continue;
      QObject::connect(b, &QAbstractButton::clicked, b, [self, c, b] {
        auto me = refCast<XStereoVMetersGUI>(self.lock());
        if (!me) return;
        if (c == 0)
          me->resetPeakLedL(b);
        else
          me->resetPeakLedR(b);
      });
    }
    if (QLabel* max = meterMaxValue())
      max->installEventFilter(new ClickFilter(max, [self, max] {
        if (auto me = refCast<XStereoVMetersGUI>(self.lock())) me->resetPeakValue(max);
      }));

    // Left before right: the meter update and the light resets use index 0 for left and 1 for
    // right.
    addChannelGUI(left);
    addChannelGUI(right);
    resetVMeterValue_ = false;
    if (!observing_) {
      observing_ = true;
      // No sender is given, so presses on other sliders arrive as well; gainSliderMouseDown picks
      // out its own.
      NotificationCenter::defaultCenter().addObserver(this, XSliderMouseDown, nullptr, [self](const Notification& n) {
        if (auto me = refCast<XStereoVMetersGUI>(self.lock())) me->gainSliderMouseDown(n);
      });
    }
  } catch (const CXException& e) {
    ReportError("[XAudioGeneratorGUI awakeFromNib]", e.GetCode());
  }
}

void XStereoVMetersGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  // Asks for the source the base class now holds rather than testing the argument, so polling
  // follows what is really bound. An empty reference stops it, which is how the owning container
  // lets go on destruction.
  if (audioGenerator())
    addToTimePoller();
  else
    removeFromTimePoller();
  syncPhaseButtonsToAudioGenerator();
}

void XStereoVMetersGUI::syncGUIsToAudioGenerator() {
  XAudioGeneratorGUI::syncGUIsToAudioGenerator();
  // After the base class, so that its handling of the right slider does not replace the mirrored
  // gain.
  mirrorSingleChannelGain();
  syncPhaseButtonsToAudioGenerator();
  syncChannelGUIsToAudioGenerator();
}

int32_t XStereoVMetersGUI::sourceChannel(int32_t side) const {
  Ref<XAudioGenerator> s = audioGenerator();
  return s && s->numOfChannels() == 1 ? 0 : side;
}

// A one-channel source has its single gain on the right slider too.
void XStereoVMetersGUI::mirrorSingleChannelGain() {
  Ref<XAudioGenerator> s = audioGenerator();
  if (!s || s->numOfChannels() != 1 || !gainSliderR_) return;
  gainSliderR_->doubleTodBValue(s->channelGain(0));
  // The field takes its value from the slider, so the slider is set first.
  if (gainSliderValueR_) gainSliderValueR_->takeDBValueFrom(gainSliderR_);
}

void XStereoVMetersGUI::syncPhaseButtonsToAudioGenerator() {
  Ref<XAudioGenerator> s = audioGenerator();
  // The test of s makes both states false when nothing is bound, which switches the buttons off.
  setState(invertPhaseL_, s && s->channelPhaseInverted(0));
  setState(invertPhaseR_, s && s->channelPhaseInverted(sourceChannel(1)));
}

OSStatus XStereoVMetersGUI::doTimePoll(uint64_t hostTime) {
  syncChannelGUIsToAudioGenerator();
  return XAudioGeneratorGUI::doTimePoll(hostTime);
}

OSStatus XStereoVMetersGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                          const CfRef& prms) {
  if (isReceiving() && message == kXAudioGeneratorChannelPhaseChanged) syncPhaseButtonsToAudioGenerator();
  const OSStatus result = XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
  // The gain mirror has to wait for the base class, as in syncGUIsToAudioGenerator, while the
  // phase buttons are refreshed ahead of it. isReceiving is asked again since the base call comes
  // between.
  if (isReceiving() && message == kXAudioGeneratorChannelGainChanged) mirrorSingleChannelGain();
  return result;
}

// ---------------------------------------------------------------------------
// Gains and phase

void XStereoVMetersGUI::gainSliderL(XSlider* sender) { gainSlider(0, 1, sender, gainSliderR_); }

void XStereoVMetersGUI::gainSliderR(XSlider* sender) { gainSlider(1, 0, sender, gainSliderL_); }

double XStereoVMetersGUI::slaveSliderValue(double mainNewValue, double mainOldValue, double slaveCurrValue) {
  return XAudioGenerator::slaveSliderValue(mainNewValue, mainOldValue, slaveCurrValue);
}

void XStereoVMetersGUI::gainSlider(int32_t mainChannelID, int32_t slaveChannelID, XSlider* mainSlider,
                                   XSlider* slaveSlider) {
  Ref<XAudioGenerator> s = audioGenerator();
  if (!s || !mainSlider) return;
  // A one-channel source has its single gain on both sliders.
  const int32_t channels = static_cast<int32_t>(s->numOfChannels());
  mainChannelID = sourceChannel(mainChannelID);
  const auto position = [](XSlider* slider, float gain) {
    // Zero gain has no finite dB value, so it maps straight to the bottom of the slider. A gain of
    // 1 is 0 dB and goes through the slider's table.
    return gain > 0.0f ? slider->tableValueToNorm(XNumericalUtilities::ampTodB(gain)) : 0.0;
  };
  // The slider has already moved, so the old position is worked out from the source's gain, and
  // this must happen before setChannelGain replaces it.
  const double oldNorm = position(mainSlider, s->channelGain(mainChannelID));
  double newNorm = mainSlider->normalizedValue();
  double newAmp = mainSlider->dBToDoubleValue();
  const uint64_t flags = XKeyboardUtilities::keyboardModifiers();
  if ((flags & XKeyboardUtilities::kCommandKeyFlag) && mainSlider->hasDefaultValue()) {
    // Position and amplitude are replaced together, so the slave follows the jump to the default
    // as it would a drag. A default of 0 dB gives an amplitude of 1.
    newNorm = mainSlider->tableValueToNorm(mainSlider->defaultValue());
    newAmp = XNumericalUtilities::dBToAmp(mainSlider->defaultValue());
  }
  s->setChannelGain(mainChannelID, static_cast<float>(newAmp));
  // The main channel is already set at this point; Shift, a missing slave slider or a slave
  // channel the source lacks leaves it at that.
  if ((flags & XKeyboardUtilities::kShiftKeyFlag) || !slaveSlider || slaveChannelID >= channels) return;
  const double slaveNorm = position(slaveSlider, s->channelGain(slaveChannelID));
  // The proportion is taken between slider positions, not between dB values or amplitudes, so the
  // result goes back from position to dB to amplitude.
  const double v = slaveSliderValue(newNorm, oldNorm, slaveNorm);
  s->setChannelGain(slaveChannelID, static_cast<float>(XNumericalUtilities::dBToAmp(slaveSlider->normToTableValue(v))));
}

void XStereoVMetersGUI::gainSliderMouseDown(const Notification& n) {
  const CfObject* object = n.object.get();
  if (!object) return;
  // The third slider is the inherited one. A press on one of the three sets up a single undo step
  // before the drag moves anything; the gain changes that follow add none here.
  for (XSlider* slider : {gainSliderL_.data(), gainSliderR_.data(), XAudioGeneratorGUI::gainSlider()}) {
    if (slider && slider->notificationObject() == object) {
      setupUndo(LocalizedString({}, "Move Slider", ""), nullptr);
      return;
    }
  }
}

void XStereoVMetersGUI::invertPhase(int32_t channel, XButton* sender) {
  // The undo step is set up before the phase changes. On a one-channel source either button writes
  // channel 0.
  setupUndo(LocalizedString({}, channel == 0 ? "Invert Left Channel Phase" : "Invert Right Channel Phase", ""),
            nullptr);
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setChannelPhaseInverted(sourceChannel(channel), isOn(sender));
}

void XStereoVMetersGUI::invertPhaseL(XButton* sender) { invertPhase(0, sender); }

void XStereoVMetersGUI::invertPhaseR(XButton* sender) { invertPhase(1, sender); }

// ---------------------------------------------------------------------------
// Meters

void XStereoVMetersGUI::resetPeakValue(QObject*) {
  // The click only raises flags, here and in each channel GUI; replacing the held text is left to
  // holdMaxValue.
  resetVMeterValue_ = true;
  for (const auto& c : channelGUI()) c->setResetVMeterValue(true);
}

void XStereoVMetersGUI::resetPeakLedL(QObject*) {
  if (!channelGUI().empty()) channelGUI()[0]->resetPeakLed();
}

void XStereoVMetersGUI::resetPeakLedR(QObject*) {
  if (channelGUI().size() > 1) channelGUI()[1]->resetPeakLed();
}

void XStereoVMetersGUI::syncChannelGUIsToAudioGenerator() {
  Ref<XAudioGenerator> s = audioGenerator();
  const auto& channels = channelGUI();
  if (!s || channels.size() < 2) return;
  uint32_t nL = 0, nR = 0;
  // One call yields two results: the peak, and in nL the count that decides over the clip light
  // further down.
  const double pL = XNumericalUtilities::ampTodB(s->meterPeakValue(0, 1.0f, &nL));
  // The right side starts as a copy of the left, value and count, and is read separately only with
  // a second channel. A one-channel source therefore shows the same on both sides.
  double pR = pL;
  nR = nL;
  if (s->numOfChannels() >= 2) pR = XNumericalUtilities::ampTodB(s->meterPeakValue(1, 1.0f, &nR));
  channels[0]->setDBValue(pL);
  channels[1]->setDBValue(pR);
  holdMaxValue(std::max(pL, pR));

  const double rL = XNumericalUtilities::ampTodB(s->meterRMSValue(0));
  const double rR = s->numOfChannels() >= 2 ? XNumericalUtilities::ampTodB(s->meterRMSValue(1)) : rL;
  channels[0]->setRmsDBValue(rL);
  channels[1]->setRmsDBValue(rR);

  const uint32_t minPeaks = XAudioGenerator::minNumOfContValuesForPeak();
  const bool keep = XAudioGenerator::keepValueOnPeak();
  for (size_t c = 0; c < 2; ++c) {
    const uint32_t n = c == 0 ? nL : nR;
    // Three outcomes: enough peaks light it, too few put it out, and too few with keep-on-peak
    // leave it as it was until a click resets it. If the minimum were 3, a count of 3 would light
    // it and 2 would not.
    if (n >= minPeaks)
      channels[c]->turnPeakLedON(true);
    else if (!keep)
      channels[c]->turnPeakLedON(false);
  }
}

// A new maximum starts a hold; after the release time, with a reset pending
// or without keep-on-peak, the text follows the signal again.
void XStereoVMetersGUI::holdMaxValue(double m) {
  const uint64_t now = XTimeUtilities::currentTimeInMSec();
  // Strictly greater only: a repeated maximum does not restart the hold.
  if (lastValueReceived() < m) {
    if (QLabel* t = meterMaxValue()) t->setText(dBText(m));
    setLastValueTime(now);
    setLastValueReceived(m);
    return;
  }
  if (resetVMeterValue_ || !XAudioGenerator::keepValueOnPeak()) {
    // Say -10 dB was held at 5000 ms with a release time of 2000 and keep-on-peak off: -12 dB at
    // 6000 leaves the text alone, and at 7000 replaces it.
    if (now >= lastValueTime() + releaseTime()) {
      if (QLabel* t = meterMaxValue()) t->setText(dBText(m));
      // The hold time is not renewed here, so with keep-on-peak off each further fall shows at
      // once until a new maximum starts another hold.
      setLastValueReceived(m);
    }
    resetVMeterValue_ = false;
  }
}
