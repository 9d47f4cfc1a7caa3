#include "ui/effects/XStereoVMetersGUI.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "core/XTimeUtilities.h"
#include "engine/XAudioGenerator.h"
#include "ui/controls/XVMeterView.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"

namespace {

QString dBText(double dB) { return dB > -96.0 ? QString::asprintf("%02.2f", dB) : QStringLiteral("-INF"); }

}  // namespace

XStereoVMetersGUI::XStereoVMetersGUI() = default;

XStereoVMetersGUI::~XStereoVMetersGUI() { removeFromTimePoller(); }

void XStereoVMetersGUI::buildControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  auto led = [parent](const char* name) {
    auto* b = new QPushButton(parent);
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
  grid->addWidget(max, 0, 0, 1, 4, Qt::AlignHCenter);
  grid->addWidget(peakLedL_, 1, 0, 1, 2, Qt::AlignHCenter);
  grid->addWidget(peakLedR_, 1, 2, 1, 2, Qt::AlignHCenter);
  grid->addWidget(meterValueL_, 2, 0, 1, 2, Qt::AlignHCenter);
  grid->addWidget(meterValueR_, 2, 2, 1, 2, Qt::AlignHCenter);
  grid->addWidget(meterL_, 3, 0);
  grid->addWidget(rmsMeterL_, 3, 1);
  grid->addWidget(meterR_, 3, 2);
  grid->addWidget(rmsMeterR_, 3, 3);
  grid->setRowStretch(3, 1);
  awakeFromNib();
}

void XStereoVMetersGUI::awakeFromNib() {
  try {
    XAudioGeneratorGUI::awakeFromNib();
    if (awoken_) return;
    awoken_ = true;
    auto left = makeRef<XAudioGeneratorChannelGUI>();
    auto right = makeRef<XAudioGeneratorChannelGUI>();
    ThrowIf(!left || !right, kCXErrNilP);
    left->setMeter(meterL_);
    left->setRmsMeter(rmsMeterL_);
    left->setPeakLed(peakLedL_);
    left->setMeterValue(meterValueL_);
    right->setMeter(meterR_);
    right->setRmsMeter(rmsMeterR_);
    right->setPeakLed(peakLedR_);
    right->setMeterValue(meterValueR_);
    addChannelGUI(left);
    addChannelGUI(right);
    resetVMeterValue_ = false;
  } catch (const CXException& e) {
    ReportError("[XAudioGeneratorGUI awakeFromNib]", e.GetCode());
  }
}

void XStereoVMetersGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  if (audioGenerator())
    addToTimePoller();
  else
    removeFromTimePoller();
}

void XStereoVMetersGUI::syncGUIsToAudioGenerator() {
  XAudioGeneratorGUI::syncGUIsToAudioGenerator();
  syncChannelGUIsToAudioGenerator();
}

OSStatus XStereoVMetersGUI::doTimePoll(uint64_t hostTime) {
  syncChannelGUIsToAudioGenerator();
  return XAudioGeneratorGUI::doTimePoll(hostTime);
}

void XStereoVMetersGUI::resetPeakValue(QObject*) {
  resetVMeterValue_ = true;
  for (const auto& c : channelGUI()) c->setResetVMeterValue(true);
}

void XStereoVMetersGUI::syncChannelGUIsToAudioGenerator() {
  Ref<XAudioGenerator> s = audioGenerator();
  const auto& channels = channelGUI();
  if (!s || channels.size() < 2) return;
  uint32_t nL = 0, nR = 0;
  const double pL = XNumericalUtilities::ampTodB(s->meterPeakValue(0, 1.0f, &nL));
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
  if (lastValueReceived() < m) {
    if (QLabel* t = meterMaxValue()) t->setText(dBText(m));
    setLastValueTime(now);
    setLastValueReceived(m);
    return;
  }
  if (resetVMeterValue_ || !XAudioGenerator::keepValueOnPeak()) {
    if (now >= lastValueTime() + releaseTime()) {
      if (QLabel* t = meterMaxValue()) t->setText(dBText(m));
      setLastValueReceived(m);
    }
    resetVMeterValue_ = false;
  }
}
