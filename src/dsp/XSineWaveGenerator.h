#pragma once
// A sound source that plays a sine tone: an owned table oscillator fills every
// output channel in the first fill pass, then the source's gain, mono fold,
// meters and mute apply as for any source.
//
// Threads: the parameter setters run on the main thread and reach the
// oscillator directly; the oscillator reads its increment once per render, so
// a new frequency starts at the next cycle. The audio thread only try-locks
// the source and never logs; a fault seen there is reported from the next
// time-poll tick.

#include <atomic>
#include <cstdint>

#include "dsp/XSineOscillator.h"
#include "dsp/XWaveformGenerator.h"

class XSineWaveGenerator : public XWaveformGenerator {
public:
  explicit XSineWaveGenerator(uint32_t numOfChannels = 2, double frequency = 440.0, double phase = 0.0);

  Ref<XSineOscillator> sineOscillator() const;
  void setSineOscillator(const Ref<XSineOscillator>& oscillator);

  // Ignored unless positive and different from the source's rate.
  void setSampleRate(double rate) override;
  OSStatus cleanProcessorHistory() override;

  // Each setter broadcasts kXWaveformGeneratorPrmChanged to the receivers.
  void setFrequency(double frequency);
  void setFineTune(double semitones);
  void setPhase(double phase);
  // 440 without an oscillator.
  double frequency() const;
  double oscFrequency() const;
  // 0 without an oscillator.
  double fineTune() const;
  double phase() const;

  using XAudioGenerator::fillOutputAudioBuffers;
  // First pass: renders at the source's own rate; the output rate is unused.
  uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) override;

  OSStatus doTimePoll(uint64_t hostTime) override;

protected:
  ~XSineWaveGenerator() override;

private:
  void refreshMonoGain();

  Ref<XSineOscillator> _sineOscillator;
  // The settings' mono fold-down gain, cached for the audio thread (the
  // settings manager is reached through a mutex).
  std::atomic<float> monoGain_{0.0f};
  // Status of an exception caught on the audio thread, 0 when none.
  std::atomic<int32_t> pendingFillError_{0};
};
