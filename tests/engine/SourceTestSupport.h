/*
 * Provides a receiver that records message names and a source that makes a predictable signal, for
 * use by several suites. A test attaches MessageLog to a broadcaster and counts what arrived, or
 * lets ToneSource feed the code under test and compares the samples.
 */
#pragma once
// Small sources and receivers for the sound-source suites.

#include <cmath>
#include <string>
#include <vector>

#include "core/XReceiver.h"
#include "engine/XAudioGenerator.h"
#include "engine/XAudioIOProcessor.h"
#include "midi/XMIDIInPort.h"

namespace enginetest {

// Counts the messages it hears by name.
class MessageLog : public XReceiver {
public:
  // Keeps only the name, in order of arrival. Sender and payload are dropped, so one log on two
  // sources cannot tell them apart.
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    messages.emplace_back(message);
    return 0;
  }
  int count(std::string_view name) const {
    int n = 0;
    for (const auto& m : messages) n += m == name ? 1 : 0;
    return n;
  }
  std::vector<std::string> messages;
};

// A producing source: a sine (or a constant) on every channel, through the
// standard first pass.
class ToneSource : public XAudioGenerator {
public:
  explicit ToneSource(uint32_t channels = 2, double frequency = 1000.0, double rate = 48000.0)
      : XAudioGenerator(channels), frequency_(frequency), rate_(rate) {}
  using XAudioGenerator::fillAudioBuffers;
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  // The phase comes from the absolute position, not from a running counter, so blocks asked for
  // one after the other join without a step. With the defaults one period is 48000 / 1000 = 48
  // frames.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position,
                            bool) override {
    ++gives;
    for (uint32_t i = 0; i < frames; ++i) {
      // Zero means no constant is set, so setConstant(0) brings back the sine and does not give
      // silence.
      float v = constant_ != 0.0f
                    ? constant_
                    : static_cast<float>(std::sin(2.0 * M_PI * frequency_ * double(position + i) / rate_));
      for (uint32_t c = 0; c < channels; ++c) buffers[c][i] = v;
    }
    setXSampleGiverLastNumOfFramesIGot(frames);
    return frames;
  }
  void setConstant(float v) { constant_ = v; }
  int gives = 0;

private:
  double frequency_;
  double rate_;
  float constant_ = 0.0f;
};

}  // namespace enginetest
