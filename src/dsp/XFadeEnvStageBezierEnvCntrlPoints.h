#pragma once
// The Bezier control points of a fade stage: up to 64 points in curve order
// between the fixed curve ends (0, 0) and (1, 1), which the stage adds.

#include <cstdint>

#include "core/XLockable.h"
#include "core/XUndoer.h"

class XFadeEnvStageBezierEnvCntrlPoints : public XLockable, public XUndoer {
public:
  static constexpr const char kClassName[] = "XFadeEnvStageBezierEnvCntrlPoints";
  static constexpr uint32_t kMaxCntrlPoints = 64;

  // Two points at (0.5, 0.5).
  XFadeEnvStageBezierEnvCntrlPoints();
  // `count` points at (0.5, 0.5).
  explicit XFadeEnvStageBezierEnvCntrlPoints(uint32_t count);
  // A count above 64 leaves an empty set.
  XFadeEnvStageBezierEnvCntrlPoints(uint32_t count, const float* x, const float* y);

  // -50 for a count above 64 (nothing changes); with either array missing
  // every point in use becomes (0.5, 0.5).
  int32_t setCntrlPoints(uint32_t count, const float* x, const float* y);
  float* cntrlPointsX() noexcept { return xc_; }
  float* cntrlPointsY() noexcept { return yc_; }
  const float* cntrlPointsX() const noexcept { return xc_; }
  const float* cntrlPointsY() const noexcept { return yc_; }
  uint32_t numOfCntrlPoints() const noexcept { return numOfCntrlPoints_; }

  // An index not in use is logged with 'iErr'; the getters then answer 0.
  float cntrlPointX(uint32_t index) const;
  float cntrlPointY(uint32_t index) const;
  int32_t setCntrlPointX(uint32_t index, float value);
  int32_t setCntrlPointY(uint32_t index, float value);

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // Validates the whole entry before storing anything: 'asrt' for a count
  // above 64 or too few coordinates, 'iErr' for a missing or mistyped entry.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // The same restore, throwing instead of reporting.
  void restoreFrom(const CfDictionary& state);

protected:
  ~XFadeEnvStageBezierEnvCntrlPoints() override = default;

private:
  float xc_[kMaxCntrlPoints] = {};
  float yc_[kMaxCntrlPoints] = {};
  uint32_t numOfCntrlPoints_ = 0;
};
