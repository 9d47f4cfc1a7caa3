#pragma once
// Values the built-in effects share in their presets. The two channel gains,
// under keys each effect names: written as the gains of channels 0 and 1
// (1.0 for a channel the effect lacks), applied to the channels it has.

#include <string_view>

#include "core/CXException.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

inline void writePresetChannelGains(const XAudioGenerator& effect, CfDictionary& preset, std::string_view keyL,
                                    std::string_view keyR) {
  preset.setObject(keyL, CfNumber::fromDouble(effect.numOfChannels() > 0 ? effect.channelGain(0) : 1.0));
  preset.setObject(keyR, CfNumber::fromDouble(effect.numOfChannels() > 1 ? effect.channelGain(1) : 1.0));
}

inline void applyPresetChannelGains(XAudioGenerator& effect, double l, double r) {
  if (effect.numOfChannels() > 0) effect.setChannelGain(0, static_cast<float>(l));
  if (effect.numOfChannels() > 1) effect.setChannelGain(1, static_cast<float>(r));
}

// An array under the key: null when absent, 'iErr' for another kind of value.
inline CfArray* presetArray(const CfDictionary& preset, std::string_view key) {
  CfObject* o = preset.objectForKey(key);
  auto* array = dynamic_cast<CfArray*>(o);
  ThrowIf(o && !array, kCXErrIErr);
  return array;
}
