#pragma once
// What an owner of an attack-hold-decay envelope answers to the editors that
// change it: lengths in frames, linear gains, and the fades' curve points
// (each coordinate 0 to 1). The hold level is envGain: the owner is often a
// sound source, whose own gain() is its channel gain.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class XAHDEnvelope;

class XAHDEnvController {
public:
  virtual ~XAHDEnvController() = default;

  virtual Ref<XAHDEnvelope> ahdEnvelope() const = 0;
  virtual uint64_t envStart() const = 0;
  virtual void setEnvStart(uint64_t frame) = 0;
  virtual uint64_t envLength() const = 0;
  virtual void setEnvLength(uint64_t length) = 0;
  virtual uint64_t fadeInLength() const = 0;
  virtual void setFadeInLength(uint64_t length) = 0;
  virtual uint64_t fadeOutLength() const = 0;
  virtual void setFadeOutLength(uint64_t length) = 0;
  virtual float envGain() const = 0;
  virtual void setEnvGain(float gain) = 0;
  virtual float envAttackStartGain() const = 0;
  virtual void setEnvAttackStartGain(float gain) = 0;
  virtual float envDecayEndGain() const = 0;
  virtual void setEnvDecayEndGain(float gain) = 0;
  virtual void fadeInCntrlPoint(float* x, float* y) const = 0;
  virtual void setFadeInCntrlPoint(float x, float y) = 0;
  virtual void fadeOutCntrlPoint(float* x, float* y) const = 0;
  virtual void setFadeOutCntrlPoint(float x, float y) = 0;
  // 0 Bezier, 1 S-curve.
  virtual int32_t fadeInCurveType() const = 0;
  virtual void setFadeInCurveType(int32_t type) = 0;
  virtual int32_t fadeOutCurveType() const = 0;
  virtual void setFadeOutCurveType(int32_t type) = 0;
};
