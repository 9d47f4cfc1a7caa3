#pragma once
// "Reverb 1" and "Reverb 2": each channel's pre-delayed signal through its
// own feedback-delay-network reverberator (left and right made for delay-line
// ranges offset from each other); the wet signal is reverberation only.
//
// The reverberators are made for the effect's sample rate and again when it
// changes; decay and damping reach them at the start of the next buffer.

#include <atomic>
#include <memory>

#include "effects/XBREVEffectReverb.h"

class CFDNReverb;

class XBREVEffectReverbFDN : public XBREVEffectReverb {
public:
  explicit XBREVEffectReverbFDN(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Reverb 1"; }

  // Outside 0 ... 1: ignored.
  void setDecayTime(float t) override;
  void setHfDump(float h) override;
  // What the reverberators are given for the present decay and damping.
  static float decaySetting(float t);
  static float dampingSetting(float h);
  // 0 left, 1 right; null while no rate is known.
  CFDNReverb* reverberator(uint32_t side) const;

  OSStatus cleanProcessorHistory() override;
  void dispose() override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;

protected:
  ~XBREVEffectReverbFDN() override;
  void makeForRate(double rate) override;

private:
  void takeSettings();

  std::unique_ptr<CFDNReverb> reverb_[2];
  // The settings the reverberators were last given, on the processing's side.
  float appliedDecay_ = -1.0f;
  float appliedDamping_ = -1.0f;
};
