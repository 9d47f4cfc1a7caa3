#pragma once
// The controls of one delay line in the delay panels: delay time (a table
// of 10 to 2000 ms), feedback and damping knobs with their readouts, and
// the tempo field that shows and takes the delay as beats per minute.
//
// Main thread only.

#include <QPointer>
#include <QString>

#include "effects/XBREVEffectDelay.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControl.h"

class QGridLayout;

struct XBREVEffectDelayLineControls {
  static constexpr double kDelayTable[2] = {10.0, 2000.0};
  // Tempos from here up show as "-" and are refused when typed.
  static constexpr double kMaxTempo = 300.0;

  // Column `column` of `grid`: the three knobs and, below them, the tempo
  // field; names end with `suffix` ("" or "1", "2").
  void build(QGridLayout* grid, int column, const QString& suffix);
  // Frames, editor types, readouts bound to their knobs and the tempo field
  // given its delegate.
  void prepare(XTextControlDelegate* tempoDelegate);
  // The knobs from line `line` of the effect, then the readouts and tempo from the knobs.
  void setKnobs(const XBREVEffectDelay& effect, uint32_t line);
  void showTexts();

  // A typed tempo that may set a delay: finite, above 0 and below the
  // maximum. Anything else is refused.
  static bool acceptsTempo(const QString& typed, double& bpm);
  // 60000 ÷ the whole milliseconds, "-" above the maximum tempo.
  static QString tempoText(double msecs);

  QPointer<XImageCircularSlider> delayTimeControl, feedbackLevelControl, feedbackHFDumpControl;
  QPointer<XSliderTextField> delayTimeControlValue, feedbackLevelControlValue, feedbackHFDumpControlValue;
  QPointer<XTextControl> bpmValue;
};
