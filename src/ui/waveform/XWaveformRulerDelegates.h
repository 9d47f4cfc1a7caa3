#pragma once
// What the time and amplitude rulers ask their owner.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QMouseEvent;
class XWaveformHRuler;

class XWaveformHRulerDelegate {
public:
  virtual ~XWaveformHRulerDelegate() = default;
  // The label at x pixels from the start of the waveform; nullopt draws none.
  virtual std::optional<QString> waveformHRulerStringAt(XWaveformHRuler* ruler, float x) = 0;
  virtual void waveformHRulerMouseDown(XWaveformHRuler* ruler, QMouseEvent* e) = 0;
  virtual void waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) = 0;
  virtual void waveformHRulerMouseUp(XWaveformHRuler* ruler, QMouseEvent* e) = 0;
};

class XWaveformVRulerDelegate {
public:
  virtual ~XWaveformVRulerDelegate() = default;
  virtual int64_t waveformVRulerNumOfChannels() = 0;
  virtual float waveformVRulerVerticalZoomFactor() = 0;
  virtual QStringList waveformVRulerLabelsArray(int64_t numOfLabels) = 0;
};
