#pragma once
// One stage of a gain envelope: from its start value at its frame offset to
// its end value after its length, here along a straight line. While an
// envelope holds the stage, the length follows from the neighbours' offsets.
//
// The values are atomics: the main thread edits them while the audio thread
// evaluates, and the evaluation never takes a lock.

#include <atomic>
#include <cstdint>

#include "core/XLockable.h"
#include "core/XUndoer.h"
#include "dsp/XEnvelopeStageDelegate.h"

class XEnvelopeStage : public XLockable, public XUndoer {
public:
  static constexpr const char kClassName[] = "XEnvelopeStage";

  // Start 1.0, end 1.0, offset 0, length 0.
  XEnvelopeStage();
  XEnvelopeStage(float stageStartValue, float stageEndValue, uint64_t stageFrameOffset, uint64_t stageLength = 0);

  // Null when the state holds no stage entry or the entry is damaged.
  static Ref<XEnvelopeStage> initWithUndoState(const CfDictionary& state);
  // A plain linear stage with the same values, own length 0, no delegate:
  // a shaped or constant stage loses its shape.
  Ref<XEnvelopeStage> copy() const;

  bool isInverted() const noexcept { return inverted_.load(std::memory_order_relaxed); }
  void setInverted(bool v) noexcept { inverted_.store(v, std::memory_order_relaxed); }
  float symmetricInvValue() const noexcept { return symmetricInvValue_.load(std::memory_order_relaxed); }
  void setSymmetricInvValue(float v) noexcept { symmetricInvValue_.store(v, std::memory_order_relaxed); }

  double stageStartValue() const noexcept { return startValue_.load(std::memory_order_relaxed); }
  virtual void setStageStartValue(double v) noexcept { startValue_.store(v, std::memory_order_relaxed); }
  virtual double stageEndValue() const noexcept { return endValue_.load(std::memory_order_relaxed); }
  virtual void setStageEndValue(double v) noexcept { endValue_.store(v, std::memory_order_relaxed); }
  uint64_t stageFrameOffset() const noexcept { return frameOffset_.load(std::memory_order_relaxed); }
  void setStageFrameOffset(uint64_t v) noexcept { frameOffset_.store(v, std::memory_order_relaxed); }

  // The delegate's answer while there is one, else the own length.
  int64_t stageLength() const;
  // Sets the own length only.
  void setStageLength(int64_t v) noexcept { stageFramesLength_.store(v, std::memory_order_relaxed); }

  // The delegate must also be a CfObject; it is held weakly.
  void setDelegate(XEnvelopeStageDelegate* delegate);
  XEnvelopeStageDelegate* delegate() const;

  float envelopeValueWAbsoluteOffset(uint64_t frame) const { return valueAtFrame(frame, stageLength()); }
  float envelopeValueWStageOffset(uint64_t position) const { return valueAtStagePosition(position, stageLength()); }
  // The same with the length given; real-time safe (no lock, no allocation).
  virtual float valueAtFrame(uint64_t frame, int64_t length) const noexcept;
  virtual float valueAtStagePosition(uint64_t position, int64_t length) const noexcept;
  // valueAtFrame of the n frames from frame into out; real-time safe.
  virtual void valuesAtFrames(uint64_t frame, int64_t length, float* out, uint64_t n) const noexcept;
  // Whether valueAtFrame answers one value for every frame.
  virtual bool hasConstantValue() const noexcept { return false; }

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // Validates the whole entry first: a damaged one changes nothing.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

protected:
  ~XEnvelopeStage() override = default;

  struct StageState {
    double start, end;
    uint64_t offset;
    int64_t length;
    bool inverted;
    float symmetricInvValue;
  };
  // Throws 'iErr' for a missing or mistyped entry, 'asrt' for a value that
  // is not finite.
  static StageState readStageState(const CfDictionary& state);
  void applyStageState(const StageState& s) noexcept;
  // Rounding to a float and the mirror of an inverted stage.
  float finish(double value) const noexcept {
    const float r = float(value);
    return isInverted() ? symmetricInvValue() - r : r;
  }

private:
  std::atomic<int64_t> stageFramesLength_{0};
  std::atomic<bool> inverted_{false};
  std::atomic<float> symmetricInvValue_{1.0f};
  WeakRef<CfObject> delegate_;
  XEnvelopeStageDelegate* delegateIface_ = nullptr;
  std::atomic<double> startValue_{1.0};
  std::atomic<double> endValue_{1.0};
  std::atomic<uint64_t> frameOffset_{0};
};
