#pragma once
// One Bezier control point of a fade stage, named by its index in the
// stage's control-point set.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class XEnvFadeControlPoint : public CfObject {
public:
  XEnvFadeControlPoint() : XEnvFadeControlPoint(0, 0.0f, 0.0f) {}
  XEnvFadeControlPoint(int64_t cntrlPointID, float x, float y) {
    setCntrlPointID(cntrlPointID);
    setCntrlPointX(x);
    setCntrlPointY(y);
  }

  float cntrlPointX() const noexcept { return x_; }
  void setCntrlPointX(float v) noexcept { x_ = v; }
  float cntrlPointY() const noexcept { return y_; }
  void setCntrlPointY(float v) noexcept { y_ = v; }
  int64_t cntrlPointID() const noexcept { return id_; }
  void setCntrlPointID(int64_t v) noexcept { id_ = v; }

private:
  float x_ = 0.0f;
  float y_ = 0.0f;
  int64_t id_ = 0;
};
