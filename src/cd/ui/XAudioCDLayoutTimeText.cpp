/*
 * Picks the text control for an x-axis unit and turns text typed in that unit into a frame count;
 * both functions switch on the same unit numbers, so a new unit needs a case in each.
 */
#include "cd/ui/XAudioCDLayoutTimeText.h"

#include <cmath>

#include "core/XUtilities.h"
#include "ui/controls/XTextControl.h"

int64_t XAudioCDLayoutTimeText::textControlTypeForUnit(int64_t unit) {
  switch (unit) {
    case 0: return XTextControl::kTimeType;
    case 1:
    case 2: return XTextControl::kIntegerType;
    case 3: return XTextControl::kFloatType;
    case 4: return XTextControl::kCDTimeType;
    default: return XTextControl::kTextType;
  }
}

uint64_t XAudioCDLayoutTimeText::framesFromText(const QString& text, double sampleRate, int64_t unit) {
  const QString t = text.trimmed();
  const std::string utf8 = t.toStdString();
  bool ok = true;
  double frames = 0;
  switch (unit) {
    case 0: frames = XUtilities::msecToFrames(double(XUtilities::timeToMSecs(utf8)), sampleRate); break;
    case 1: frames = double(t.toLongLong(&ok)); break;
    case 2: frames = XUtilities::msecToFrames(double(t.toLongLong(&ok)), sampleRate); break;
    case 3: frames = XUtilities::msecToFrames(t.toDouble(&ok) * 1000.0, sampleRate); break;
    case 4: frames = double(XUtilities::cdTimeToFrames(utf8, sampleRate)); break;
    default: return 0;
  }
  // NaN has to be stopped here, since the comparison below lets it through to the cast.
  if (!ok || !std::isfinite(frames) || frames <= 0) return 0;
  // This is the largest double below 2^64; casting 2^64 or more to uint64_t is undefined.
  if (frames >= 18446744073709549568.0) return UINT64_MAX;
  return uint64_t(frames);
}
