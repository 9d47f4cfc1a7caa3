#pragma once
// "Delay" and "Dual Delay": one feedback delay line per channel with its own
// time, feedback and high-frequency damping. The wet signal is the delayed
// signal alone; the base mixes it with the dry one.
//
// The lines are made for the effect's sample rate and made again whenever it
// changes. A time set in milliseconds (the defaults included) keeps its
// milliseconds across a rate change; a time set in frames keeps its frames.
//
// Threads: setters on the main thread store the values the processing takes
// at the start of its next buffer; they never hold the effect's lock. Only a
// rate change swaps the lines, under the lock, with lines made outside it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/XBREVEffect.h"

class CDigitalDelay;

class XBREVEffectDelay : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectDelay";
  static constexpr double kDefaultMaxDelayMSecs = 2000.0;

  // One line per channel, 2000 ms.
  explicit XBREVEffectDelay(uint32_t numOfChannels);
  // A maximum of 0 or below means 2000 ms.
  XBREVEffectDelay(uint32_t numOfChannels, uint32_t numOfDelayLines, int32_t maxDelayTimeMSecs);

  std::string audioEffectName() const override { return "Delay"; }
  const char* archiveClassName() const override { return kClassName; }

  void initDelayLine(uint32_t numOfDelayLines, int32_t maxDelayTimeMSecs);
  void disposeDelayLines();
  // Null for a line not made (at rate 0, or past the count).
  CDigitalDelay* delayLine(uint32_t line) const;

  // A line past the count changes nothing.
  void setDelayTimeAsFrames(uint32_t line, double frames);
  void setDelayTimeAsMSecs(uint32_t line, double msecs);
  void setDelayTimeAsBPM(uint32_t line, double bpm);
  void setDelayFeedbackGain(uint32_t line, double gain);
  void setDelayFeedbackHFDump(uint32_t line, double dump);
  // Every line in order.
  virtual void setDelayTimeAsMSecs(double msecs);
  void setDelayTimeAsBPM(double bpm);
  void setDelayFeedbackGain(double gain);
  void setDelayFeedbackHFDump(double dump);

  // 0 for a line past the count.
  double delayTimeAsSamples(uint32_t line) const;
  double delayTimeAsMSecs(uint32_t line) const;
  double delayTimeAsBPM(uint32_t line) const;
  double delayFeedbackGain(uint32_t line) const;
  double delayFeedbackHFDump(uint32_t line) const;

  uint32_t numOfDelayLines() const noexcept { return numOfDelayLines_; }
  // Limited to the lines whose values exist.
  void setNumOfDelayLines(uint32_t n);
  // Frames of the maximum at the rate the lines were made for.
  uint32_t maxDelayTime() const noexcept { return maxDelayTime_.load(std::memory_order_relaxed); }
  void setMaxDelayTime(uint32_t frames) noexcept { maxDelayTime_.store(frames, std::memory_order_relaxed); }
  // Frames a line holds: the maximum plus two; 0 while no line is made.
  uint32_t lineLength() const noexcept { return lineLength_.load(std::memory_order_relaxed); }

  void setSampleRate(double rate) override;
  OSStatus cleanProcessorHistory() override;
  void dispose() override;

  using XBREVEffect::processAudioBuffers;
  uint32_t processAudioBuffers(float* const* inBufferArray, float* const* outBufferArray, uint32_t numOfChannels,
                               uint32_t numOfFramesIn, uint32_t numOfFramesOut, bool accumulate,
                               bool asyncAccess) override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;

  // One buffer through the lines (delayed signal, feedback, own gains) in
  // place, under the effect's own lock; used by an owner of taps. Answers
  // NO, with the buffer untouched, when the lock is busy on an asynchronous pull.
  bool processAsTap(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames, bool asyncAccess);

protected:
  ~XBREVEffectDelay() override;
  bool isPassThrough() const override { return false; }
  // Whether the pull that runs the processing now is asynchronous; valid
  // while the processing holds the lock.
  bool asyncProcessing() const noexcept { return asyncProcessing_; }
  // Applies the stored line values to the lines; the processing's first step.
  void takeLineValues();
  // The rate the lines were made for; 0 while none are made.
  double linesSampleRate() const noexcept { return linesRate_.load(std::memory_order_relaxed); }
  // Reads a preset's "dataArray" line dictionaries and applies them, the
  // gains and the balance.
  OSStatus applyDelayPreset(const CfDictionary& preset);

private:
  struct LineValues {
    std::atomic<double> frames{0.0};
    std::atomic<double> feedback{0.0};
    std::atomic<double> hfDump{0.0};
    std::atomic<double> dampingCoefficient{0.5};
    // The time as given in milliseconds; negative when given in frames.
    std::atomic<double> msecs{-1.0};
  };
  void makeLines(double rate);
  void storeDelayFrames(uint32_t line, double frames, double msecs);
  void processLines(float* const* buffers, uint32_t channels, uint32_t frames);

  std::vector<std::unique_ptr<CDigitalDelay>> lines_;
  std::unique_ptr<LineValues[]> values_;
  // The coefficient each line was last given, on the processing's side.
  std::unique_ptr<double[]> appliedDamping_;
  uint32_t numOfDelayLines_ = 0;
  uint32_t valueCount_ = 0;
  double maxDelayMSecs_ = kDefaultMaxDelayMSecs;
  std::atomic<uint32_t> maxDelayTime_{0};
  std::atomic<uint32_t> lineLength_{0};
  std::atomic<double> linesRate_{0.0};
  bool asyncProcessing_ = false;
};
