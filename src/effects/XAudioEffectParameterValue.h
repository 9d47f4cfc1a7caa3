#pragma once
// The value carried by a numbered parameter change of an effect.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

inline constexpr const char kXAudioEffectParameterChange[] = "kXAudioEffectParameterChange";

class XAudioEffectParameterValue : public CfObject {
public:
  XAudioEffectParameterValue(uint32_t index, float value) : index(index), value(value) {}
  uint32_t index = 0;
  float value = 0.0f;
};
