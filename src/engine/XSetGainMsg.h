#pragma once
// Parameter of the set-input-gain command: a channel (negative = every
// channel) and a linear gain.

#include <cstdint>

#include "platform/corefoundation/CfObject.h"

class XSetGainMsg : public CfObject {
public:
  XSetGainMsg() = default;
  XSetGainMsg(int32_t channelID, float channelGain) : channelID_(channelID), channelGain_(channelGain) {}

  int32_t channelID() const noexcept { return channelID_; }
  void setChannelID(int32_t channel) noexcept { channelID_ = channel; }
  float channelGain() const noexcept { return channelGain_; }
  void setChannelGain(float gain) noexcept { channelGain_ = gain; }

protected:
  ~XSetGainMsg() override = default;

private:
  int32_t channelID_ = 0;
  float channelGain_ = 1.0f;
};
