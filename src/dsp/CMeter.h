#pragma once
// Level of one channel for the meters: the audio thread feeds samples into a
// one-second ring, the main thread asks for peak and RMS, which rise at once
// and fall back by 0.8 per query.

#include <atomic>
#include <memory>

#include "dsp/CAlgorithmInPlace.h"

class CMeter : public CAlgorithmInPlace {
public:
  CMeter() = default;
  ~CMeter() override = default;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  // Feeds the input and passes it through to the output.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;

  // The second argument has no meaning.
  virtual OSStatus Initialize(float sampleRate, uint32_t unused);
  virtual OSStatus SetPeakWindow(uint32_t ms);
  virtual OSStatus SetRMSWindow(uint32_t ms);
  virtual int32_t GetPeakWindow() { return peakWindow_; }
  virtual int32_t GetRMSWindow() { return rmsWindow_; }
  virtual int32_t GetMaxWindow() { return kMaxWindow; }
  virtual double GetRMSValue();
  // consecutivePeaks (may be null) receives the longest run at or above |threshold|.
  virtual double GetPeakValue(double threshold, uint32_t* consecutivePeaks);
  virtual float GetSampleRate() { return sampleRate_.load(std::memory_order_relaxed); }
  virtual OSStatus SetSampleRate(float hz);
  virtual OSStatus ResetLevels();
  // The feed, on the audio thread.
  virtual OSStatus Process(const float* samples, uint32_t frames);

  uint32_t GetRingLength() const { return ringLength_; }

  static constexpr int32_t kMaxWindow = 1000;

private:
  void zeroRingUnlessClean();
  void forgetSinceQuery();
  // The sum of the squares of the w samples of the RMS window (lock held).
  double rmsWindowSum(int64_t w);

  // The RMS window's sum as of the last query, moved on by what was fed since
  // (the samples that entered and left it) and summed anew every few queries.
  struct RMSWindowSum {
    bool valid = false;
    int64_t window = 0;
    uint64_t fed = 0;  // fed_ when it was taken
    double sum = 0.0;
    int64_t lastNonZero = -1;  // the last sample with a non-zero square, counted as fed_
    uint32_t moves = 0;        // queries since the last full sum
  };
  static constexpr uint32_t kRMSMovesBetweenSums = 16;

  std::unique_ptr<float[]> ring_;
  uint32_t ringLength_ = 0;
  uint32_t writePos_ = 0;
  uint64_t fed_ = 0;  // samples written into the ring since it was last emptied
  RMSWindowSum rmsSum_;
  int32_t peakWindow_ = 50;
  int32_t rmsWindow_ = 150;
  std::atomic<float> sampleRate_{44100.0f};
  std::atomic<double> peakValue_{0.0};
  std::atomic<double> rmsValue_{0.0};
  bool clean_ = false;
  std::atomic<bool> newPeakData_{false};
  std::atomic<bool> newRMSData_{false};
  // Queries come every 50 to 100 ms while the window covers 50 ms, so the
  // feed also keeps what it saw since the last peak query. Atomics: the feed
  // updates them even when a query holds the lock.
  std::atomic<float> maxSinceQuery_{0.0f};
  std::atomic<uint32_t> fullScaleRunSinceQuery_{0};
  uint32_t fullScaleRun_ = 0;  // feed thread only
  // The ring's presence and length as the feed may read them without the lock.
  std::atomic<bool> hasRing_{false};
  std::atomic<uint32_t> publishedLength_{0};
};
