#pragma once
// A stage that goes from its start value to its end value along a curve,
// held as a 4096-entry shape table over the position within the stage. The
// table comes from an exponent or from a Bezier curve through up to 64
// control points.
//
// Rebuilds run under the stage's lock and publish a finished table; the
// evaluation reads the published table without locking, so the audio thread
// never sees a half-built shape and never waits.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CXTableValueUser.h"
#include "dsp/CBSpline.h"
#include "dsp/RealtimeSnapshot.h"
#include "dsp/XEnvFadeControlPoint.h"
#include "dsp/XEnvelopeStage.h"
#include "dsp/XFadeEnvStageBezierEnvCntrlPoints.h"

class XFadeEnvelopeStage : public XEnvelopeStage {
public:
  static constexpr const char kClassName[] = "XFadeEnvelopeStage";
  static constexpr uint32_t kTableSize = 4096;

  enum : int32_t {
    kFadeLinear = -1,  // straight line, no table
    kFadeAtEnd = 0,    // at the end value from the first frame
    kFadeAtStart = 1,  // at the start value until the end
    kFadeExponent = 2,
    kFadeBezier = 3,
  };

  // A straight line (exponent control -1).
  XFadeEnvelopeStage();
  static Ref<XFadeEnvelopeStage> initByExponent(double exponent, float start, float end, uint64_t offset,
                                                uint64_t length = 0);
  // The set is copied, not kept; null gives a straight line.
  static Ref<XFadeEnvelopeStage> initByBezier(const XFadeEnvStageBezierEnvCntrlPoints* points, float start, float end,
                                              uint64_t offset, uint64_t length = 0);
  // Null when the state holds no stage entry or the entry is damaged.
  static Ref<XFadeEnvelopeStage> initWithUndoState(const CfDictionary& state);

  int32_t setTableByExponent(double exponent);
  // A new evaluator of that degree and a new set of degree - 1 points.
  int32_t initBezier(uint32_t degree);
  // Copies the set's points (null keeps the own set) and builds the table.
  int32_t setTableByBezier(const XFadeEnvStageBezierEnvCntrlPoints* points);

  // Always 0; an invalid index is logged with 'iErr'.
  int32_t setEnvFadeControlPoint(int64_t index, float x, float y);
  int32_t envFadeControlPoint(int64_t index, float* x, float* y);
  int32_t setEnvFadeControlPoint(const XEnvFadeControlPoint* point);
  int32_t setEnvFadeControlPoints(const std::vector<Ref<XEnvFadeControlPoint>>* points);

  int32_t fadeType() const noexcept { return fadeType_.load(std::memory_order_relaxed); }
  // Stores the number only; the table is not rebuilt.
  void setFadeType(int32_t t) noexcept { fadeType_.store(t, std::memory_order_relaxed); }
  double envCurveExponent() const noexcept { return envCurveExponent_.load(std::memory_order_relaxed); }
  const Ref<XFadeEnvStageBezierEnvCntrlPoints>& bezierEnvCntrlPoints() const noexcept { return points_; }
  void setBezierEnvCntrlPoints(const Ref<XFadeEnvStageBezierEnvCntrlPoints>& p) { points_ = p; }

  // The shape at a normalised position (0 ... 1) as the values use it.
  double shapeValue(double u) const noexcept;

  float valueAtFrame(uint64_t frame, int64_t length) const noexcept override;
  float valueAtStagePosition(uint64_t position, int64_t length) const noexcept override;
  // One look at the curve's table for the whole run.
  void valuesAtFrames(uint64_t frame, int64_t length, float* out, uint64_t n) const noexcept override;

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // Validates both entries first: a damaged state changes nothing.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

protected:
  ~XFadeEnvelopeStage() override = default;

private:
  XFadeEnvelopeStage(float start, float end, uint64_t offset, uint64_t length);
  void makeEvaluator(uint32_t degree);
  void buildBezierTable(const XFadeEnvStageBezierEnvCntrlPoints* points);
  double shaped(double start, double end, double u, bool clamp) const noexcept;

  RealtimeSnapshot<CXTableValueUser> table_;
  // Shared by every stage of the same degree: its basis depends on nothing else.
  std::shared_ptr<const CBSpline> spline_;
  std::atomic<int32_t> fadeType_{kFadeLinear};
  std::atomic<double> envCurveExponent_{-1.0};
  Ref<XFadeEnvStageBezierEnvCntrlPoints> points_;
};
