#pragma once
// A built-in effect that routes its pull through one of the system's own
// time and pitch units, hosted by an XAUPlugin opened on the component of
// the unit's description: the consumer pulls the wrapper, the wrapper has
// the plug-in render in slices, and the unit pulls its input back through
// the wrapper from the wrapper's upstream, never back into itself. Only the
// subclasses open a unit; the overlap and peak locking they share are set
// here, each subclass remembering its own last overlap.
//
// Threads: opening, the sample rate, the history clean and dispose run on
// the main thread under the wrapper's lock; the pull runs on the pulling
// thread under it (an asynchronous pull only tries it and passes its input
// through while it is busy). The setters take no lock.

#include <atomic>
#include <cstdint>

#include "effects/XBREVEffect.h"

class XAUPlugin;
class XCAComponent;

class XBREVEffectAUWrapper : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectAUWrapper";

  XBREVEffectAUWrapper(uint32_t numOfChannels, float sampleRate);

  // The hosting plug-in, made at creation; its unit is open once a subclass
  // opened one. Null after dispose.
  XAUPlugin* auPlugIn() const noexcept { return pluginPtr_.load(std::memory_order_acquire); }
  Ref<XCAComponent> xCAComponent() const;

  // Clipped to 3...32 and truncated.
  void setOverlap(float overlap);
  uint32_t overlap() const noexcept { return overlap_.load(std::memory_order_relaxed); }
  void setPeakLocking(bool on);
  bool peakLocking() const noexcept { return peakLocking_.load(std::memory_order_relaxed); }

  void dispose() override;
  void setMustCompensateLatency(bool v) override;
  OSStatus cleanProcessorHistory() override;
  uint32_t IOLatency() const override;
  void setSampleRate(double rate) override;
  bool willProcessAudioBuffers() const override;

  // Over one of the system's time and pitch units a render takes the whole
  // range at once (see RubberBandTimePitchUnit::renderOffline).
  bool rendersWholeRange() const override;
  OSStatus renderWholeRange(uint64_t length, const RangeReader& read, const RangeWriter& write) override;

  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  // Its own give pulls its input: never processed in place.
  bool processesBlockInPlace(uint32_t) override { return false; }
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectAUWrapper() override;
  // Opens the plug-in on the component of a description (the plug-ins
  // manager's lookup); answers its status ('AEpn' when no component has it).
  OSStatus openUnit(uint32_t type, uint32_t subType, uint32_t manufacturer);
  // Sets a unit parameter when a unit is open; answers its status, 0 without one.
  OSStatus setUnitParameter(uint32_t id, float value);
  bool isUnitOpen() const noexcept;
  // The subclass's remembered overlap, updated by every setOverlap.
  virtual void rememberOverlap(uint32_t overlap) = 0;
  // The unit's answer to a peak-locking change; ignored unless a subclass logs it.
  virtual void peakLockingStatus(OSStatus) {}
  // The subclasses' preset entries: `valueKey` (the rate or the pitch),
  // "overlap" and "peakLocking", each as a 32-bit float.
  static void writeUnitPreset(CfDictionary& preset, const char* valueKey, float value, uint32_t overlap, bool peak);
  // Reads all three before any is used; false, reported under `where`, on a damaged value.
  static bool readUnitPreset(const CfDictionary& preset, const char* valueKey, const char* where, float& value,
                             float& overlap, bool& peak);

private:
  uint32_t giveThroughUnit(XSampleGiver* asker, bool tail, float* const* buffers, uint32_t channels, uint32_t frames,
                           uint64_t position, bool async);

  Ref<XAUPlugin> plugin_;
  // The plug-in as the pull reads it without the lock; cleared under the lock by dispose.
  std::atomic<XAUPlugin*> pluginPtr_{nullptr};
  std::atomic<bool> peakLocking_{false};
  std::atomic<uint32_t> overlap_{32};
  // Set while the plug-in pulls a tail through the wrapper, under the lock.
  bool pullTail_ = false;
};
