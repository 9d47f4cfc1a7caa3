#pragma once
// A built-in effect that routes its pull through one of the system's own
// time and pitch units: the consumer pulls the wrapper, the wrapper renders
// the unit in slices, and the unit pulls its input from the wrapper's
// upstream through the input callback, never back into itself. Only the
// subclasses open a unit.
//
// Threads: opening, the sample rate, the history clean and dispose run on
// the main thread under the wrapper's lock; the pull runs on the pulling
// thread under it (an asynchronous pull only tries it and passes its input
// through while it is busy).

#include <atomic>
#include <cstdint>
#include <memory>

#include "effects/XBREVEffect.h"

class RubberBandTimePitchUnit;
class XCAComponent;

class XBREVEffectAUWrapper : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectAUWrapper";

  XBREVEffectAUWrapper(uint32_t numOfChannels, float sampleRate);

  // The hosted unit; null until a subclass opened one, or after dispose.
  RubberBandTimePitchUnit* auPlugIn() const noexcept { return unit_.load(std::memory_order_acquire); }
  Ref<XCAComponent> xCAComponent() const;

  void dispose() override;
  void setMustCompensateLatency(bool v) override;
  OSStatus cleanProcessorHistory() override;
  uint32_t IOLatency() const override;
  void setSampleRate(double rate) override;
  bool willProcessAudioBuffers() const override;

  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectAUWrapper() override;
  // Opens the unit of a description on the effect's channels and rate;
  // answers its status (nothing is kept on failure).
  OSStatus openUnit(uint32_t type, uint32_t subType, uint32_t manufacturer, const char* fullName);
  // Sets a unit parameter when a unit is open; answers its status, 0 without one.
  OSStatus setUnitParameter(uint32_t id, float value);
  bool isUnitOpen() const noexcept { return auPlugIn() != nullptr; }
  // An overlap clipped to 3...32 and truncated.
  static uint32_t clipOverlap(float overlap) noexcept;
  // The subclasses' preset entries: `valueKey` (the rate or the pitch),
  // "overlap" and "peakLocking", each as a 32-bit float.
  static void writeUnitPreset(CfDictionary& preset, const char* valueKey, float value, uint32_t overlap, bool peak);
  // Reads all three before any is used; false, reported under `where`, on a damaged value.
  static bool readUnitPreset(const CfDictionary& preset, const char* valueKey, const char* where, float& value,
                             float& overlap, bool& peak);

private:
  static uint32_t pullInput(void* context, float* const* buffers, uint32_t channels, uint32_t frames);
  uint32_t giveThroughUnit(bool tail, float* const* buffers, uint32_t channels, uint32_t frames,
                           uint64_t position, bool async);

  std::unique_ptr<RubberBandTimePitchUnit> ownedUnit_;
  std::atomic<RubberBandTimePitchUnit*> unit_{nullptr};
  Ref<XCAComponent> component_;
  // The upstream and the input read position while the unit pulls, under the lock.
  XSampleGiver* pullUpstream_ = nullptr;
  uint64_t pullPosition_ = 0;
  bool pullTail_ = false;
  bool pullAsync_ = false;
};
