#pragma once
// One band of the parametric equaliser: a resonant band filter per channel
// and the gain its output is added with. Never placed in a slot; the bank
// owns it.
//
// Threads: the setters (main thread) store pending values; the bank's
// processing (audio thread, under the bank's lock) hands them to the
// channel filters at the start of a buffer, so coefficients never change
// inside one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/XBREVEffect.h"
#include "effects/XPendingSettings.h"

class CIIR2OrderFilter;

class XBREVEffectParametricFilter : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectParametricFilter";

  explicit XBREVEffectParametricFilter(uint32_t numOfChannels);
  // A band of a bank: the bank filters its own buffers channel by channel,
  // so the band has buffers of its own only if it ever plays as a source.
  static Ref<XBREVEffectParametricFilter> makeBand(uint32_t numOfChannels);

  // Normalised centre frequency (a fraction of the rate) and Q (0 ... 1,
  // clipped); no notification.
  void setEq_Freq(double frequency);
  void setEq_Q(double q);
  // 0 when the band has no filters.
  double eq_Freq() const;
  double eq_Q() const;
  double eq_QValue() const;
  // Normalised gain, 0.5 is 0 dB; no notification.
  double eq_Gain() const noexcept { return eqGain_.load(std::memory_order_relaxed); }
  void setEq_Gain(double gain) noexcept { eqGain_.store(gain, std::memory_order_relaxed); }
  double eq_GaindBValue() const { return gaindB(eq_Gain()); }
  // 0 dB inside 0.48 ... 0.52, else 18 dB times 2g - 1 clipped to -1 ... 1.
  static double gaindB(double normalized);

  // Null for a channel beyond the band's.
  CIIR2OrderFilter* channelFilter(uint32_t channel) const;
  uint32_t numOfChannelFilters() const noexcept { return static_cast<uint32_t>(filter_.size()); }

  void currentData(CfDictionary& data) const;
  // Throws 'iErr' for a value of the wrong kind; a missing key reads as 0.
  void setCurrentData(const CfDictionary& data);
  // The normalised values of a band's data, read once; throws as above.
  struct Data {
    double gain = 0, q = 0, freq = 0;
  };
  static Data readData(const CfDictionary& data);
  // Through the three setters, in the order setCurrentData reads them.
  void setData(const Data& data);

  // Audio thread, under the bank's lock: takes the pending frequency and Q.
  void applyPendingSettings();
  // Filters channel c in place (all frames).
  void processChannel(uint32_t channel, float* buffer, uint32_t frames);
  void clearFilterHistory();
  // Audio thread: a band at 0 dB adds nothing and is not filtered; when it
  // takes part again it starts from silence rather than from the state it
  // stopped in. Answers whether the band is to be filtered now (a filter
  // busy being set up keeps it idle for this block).
  bool setIdle(bool idle) noexcept;

  const char* archiveClassName() const override { return kClassName; }

protected:
  XBREVEffectParametricFilter(uint32_t numOfChannels, Storage storage);
  ~XBREVEffectParametricFilter() override;

private:
  std::vector<std::unique_ptr<CIIR2OrderFilter>> filter_;
  std::atomic<double> pendingFreq_{0.5};
  std::atomic<double> pendingQ_{0.0};
  XPendingSettings pending_;
  std::atomic<double> eqGain_{0.5};
  bool idle_ = false;
};
