#pragma once
// What a waveform view tells its delegate. Every method is optional: the
// defaults answer "not implemented" (nullopt or false) and the view then
// falls back on its own handling.

#include <QCursor>
#include <cstdint>
#include <optional>

class QInputEvent;
class XWaveformView;

class XWaveformViewDelegate {
public:
  virtual ~XWaveformViewDelegate() = default;
  virtual std::optional<float> waveformViewNumOfFramesPerPixel(XWaveformView*) { return std::nullopt; }
  virtual void waveformViewMouseDown(XWaveformView*, double /*where*/, int32_t /*channelID*/, int32_t /*areaID*/,
                                     uint64_t /*keyModifiers*/, int64_t /*clicksCount*/) {}
  virtual void waveformViewMouseStartDrag(XWaveformView*, double, int32_t, int32_t, uint64_t) {}
  virtual void waveformViewMouseDragged(XWaveformView*, double, int32_t, int32_t, uint64_t) {}
  virtual void waveformViewMouseUp(XWaveformView*, double, int32_t, int32_t, uint64_t, int64_t) {}
  // nullopt: not implemented; else whether the wheel was handled.
  virtual std::optional<bool> waveformViewScrollWheel(XWaveformView*, float /*where*/, int32_t, int32_t,
                                                      QInputEvent* /*event*/) {
    return std::nullopt;
  }
  // False: not implemented.
  virtual bool waveformViewDoZoom(XWaveformView*, float /*ratio*/, float /*where*/, QInputEvent*) { return false; }
  // The cursor over an area; nullopt: none chosen.
  virtual std::optional<QCursor> waveformViewCurrentCursor(XWaveformView*, int32_t /*areaID*/, uint64_t) {
    return std::nullopt;
  }
};

// A second listener of wheel events; its answer is ignored.
class XWaveformViewScrollWheelDelegate {
public:
  virtual ~XWaveformViewScrollWheelDelegate() = default;
  virtual bool waveformViewScrollWheel(XWaveformView*, float where, int32_t channelID, int32_t areaID,
                                       QInputEvent* event) = 0;
};
