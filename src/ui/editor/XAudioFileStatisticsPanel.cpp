/*
 * Shows a statistics record as a form of value labels, with a check box for marking the peak. The
 * constructor builds the rows with empty labels; initDLGPrms fills them and can be called again
 * with another record. The figures are turned into text during that call, and the panel does not
 * keep the record.
 */
#include "ui/editor/XAudioFileStatisticsPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <cmath>

#include "audiofile/XAudioFileStatistcs.h"
#include "core/XAppGlobals.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "ui/controls/XBackSquareView.h"

namespace {

constexpr double kNoLevel = -128.0;

}  // namespace

XAudioFileStatisticsPanel::XAudioFileStatisticsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("container1"));
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  XBackSquareView::installBackSquareView(this, QColor::fromRgbF(white, white, white, 1.0f));
  auto* form = new QFormLayout(this);
  peakValue_ = field("peakValue");
  peakdBValue_ = field("peakdBValue");
  peakFramePosition_ = field("peakFramePosition");
  peakTimePosition_ = field("peakTimePosition");
  rmsRatioValue_ = field("rmsRatioValue");
  rmsdBValue_ = field("rmsdBValue");
  numOfClipsValue_ = field("numOfClipsValue");
  numOfClipsRatioValue_ = field("numOfClipsRatioValue");
  form->addRow(QStringLiteral("Peak:"), peakValue_);
  form->addRow(QStringLiteral("Peak (dB):"), peakdBValue_);
  form->addRow(QStringLiteral("Peak frame:"), peakFramePosition_);
  form->addRow(QStringLiteral("Peak time:"), peakTimePosition_);
  form->addRow(QStringLiteral("RMS:"), rmsRatioValue_);
  form->addRow(QStringLiteral("RMS (dB):"), rmsdBValue_);
  form->addRow(QStringLiteral("Clips:"), numOfClipsValue_);
  form->addRow(QStringLiteral("Clips ratio:"), numOfClipsRatioValue_);
  addGenericMarkerCntrl_ = new QCheckBox(QStringLiteral("Add a generic marker at the peak"), this);
  addGenericMarkerCntrl_->setObjectName(QStringLiteral("addGenericMarkerCntrl"));
  // This is a copy of the palette, so the changed colour takes effect only through setPalette.
  QPalette p = addGenericMarkerCntrl_->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
  addGenericMarkerCntrl_->setPalette(p);
  form->addRow(addGenericMarkerCntrl_);
}

// Makes one value label, owned by the panel as its Qt parent. The object name lets code find the
// label, and the text can be selected with the mouse so that a value can be copied.
QLabel* XAudioFileStatisticsPanel::field(const char* name) {
  auto* l = new QLabel(this);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

void XAudioFileStatisticsPanel::initDLGPrms(const XAudioFileStatistcs* s, float sampleRate, bool addGenericMarker) {
  // Without a record everything stays as it was, the check box included.
  if (!s) return;
  // The record keeps the peak's sign; the sheet shows its magnitude.
  const double peak = std::fabs(s->firstPeakValue());
  peakValue_->setText(QString::asprintf("%0.3lf", peak - 0.00005));
  const double peakDb = XNumericalUtilities::ampTodB(peak);
  peakdBValue_->setText(peakDb > kNoLevel ? QString::asprintf("%0.1f", peakDb) : QStringLiteral("-INF"));
  // The cast gives %llu exactly the type it expects, whatever integer type the record uses.
  peakFramePosition_->setText(QString::asprintf("%llu", static_cast<unsigned long long>(s->firstPeakValuePosition())));
  peakTimePosition_->setText(
      QString::fromStdString(XUtilities::framesToTime(int64_t(s->firstPeakValuePosition()), double(sampleRate))));
  rmsRatioValue_->setText(QString::asprintf("%0.2f", s->rms()));
  rmsdBValue_->setText(QString::asprintf("%0.2f", XNumericalUtilities::ampTodB(s->rms())));
  numOfClipsValue_->setText(QString::asprintf("%llu", static_cast<unsigned long long>(s->numOfClips())));
  numOfClipsRatioValue_->setText(QString::asprintf("%0.2f", s->clipsRatio()));
  addGenericMarkerCntrl_->setChecked(addGenericMarker);
}
