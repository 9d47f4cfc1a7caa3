#pragma once
// The base of the system's own effects, and itself the "Gainer/Phase
// Inverter": the pull from the upstream stage read ahead by the latency,
// the working-buffer processing with balance, gains, clipping and meters,
// the pre-fill that primes the latency, the preset dictionary with its files
// and the clipboard shared by all built-in effects.
//
// Threads: setters and presets on the main thread (the audio thread reads
// the gains, balance and switches as atomics). Give, tail and pre-fill run
// on the pulling thread under the effect's lock; an asynchronous pull only
// tries it and gives nothing while it is busy.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/XAudioEffect.h"
#include "effects/XBREVEffectProgramData.h"

class XAudioBufferUser;

inline constexpr const char kXBREVEffectParameterChanged[] = "kXBREVEffectParameterChanged";
inline constexpr const char kXBREVEffectPresetKey[] = "XBREVEffect preset";

class XBREVEffect : public XAudioEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffect";
  static constexpr uint32_t kWorkingFrames = 8192;
  static constexpr uint32_t kMaxPullFrames = 1024;
  static constexpr uint32_t kPreFillRequestFrames = 512;
  static constexpr uint32_t kMaxPrefillChannels = 64;
  // Preset files and clipboard data larger or deeper than this are refused.
  static constexpr size_t kMaxPresetFileBytes = size_t(4) << 20;
  static constexpr size_t kMaxPresetDepth = 32;

  explicit XBREVEffect(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Gainer/Phase Inverter"; }

  bool linkAllChannels() const noexcept { return linkAllChannels_; }
  void setLinkAllChannels(bool link);
  int32_t channelToProcessID() const noexcept { return channelToProcessID_; }
  virtual void setChannelToProcessID(int32_t id) { channelToProcessID_ = id; }
  virtual void loadDefaults();
  virtual void saveDefaults();
  void setEfxBalance(float balance) override;

  void notifyBREVEffectParameterChanged();
  void notifyBREVEffectParameterChanged(const CfRef& object);

  // Internal programs.
  const std::vector<Ref<XBREVEffectProgramData>>& internalPresetList() const { return internalPresetList_; }
  uint32_t numOfInternalPresets() const override { return static_cast<uint32_t>(internalPresetList_.size()); }
  // Empty beyond the list.
  std::string presetName(int64_t index) const override;

  // Presets.
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  void savePresetToDictionary(CfDictionary& preset) override;
  bool loadPresetFromDictionary(const CfDictionary& preset) override;
  OSStatus savePreset(const CfURL* url) override;
  OSStatus loadPreset(const CfURL* url) override;
  void copyCurrentPresetToClipboard() override;
  void pasteClipboardToCurrentPreset() override;

  // Processing: input to output; answers the frames produced.
  using XAudioIOProcessor::processAudioBuffers;
  virtual uint32_t processAudioBuffers(float* const* inBufferArray, float* const* outBufferArray,
                                       uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t numOfFramesOut,
                                       bool accumulate, bool asyncAccess);
  virtual uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                           uint32_t numOfFramesOut, uint32_t maxFrameSize);
  OSStatus cleanProcessorHistory() override;

  // Pull interface.
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  // On the audio thread, an effect pulled through the base's give with no
  // latency and no change of rate processes its slot's block in place.
  bool processesBlockInPlace(uint32_t frames) override;
  uint32_t processBlockInPlace(float* const* buffers, uint32_t channels, uint32_t frames, uint32_t got,
                               uint64_t position) override;
  // Sizes the pre-fill scratch for the present latency (main thread, before
  // the effect is pulled), so no real-time pre-fill allocates.
  void preparePreFill();

  const char* archiveClassName() const override { return kClassName; }

  // Decodes a preset container from archived bytes: a plain dictionary whose
  // "XBREVEffect preset" entry is a dictionary; null otherwise.
  static Ref<CfDictionary> decodePresetContainer(const std::vector<uint8_t>& bytes);

protected:
  XBREVEffect(uint32_t numOfChannels, Storage storage);
  ~XBREVEffect() override;
  // Fills the program list; a subclass calls it at the end of its own constructor.
  virtual void initializePrgBank() {}
  // Whether the processing hook leaves the audio as it is (the base's), so
  // the give may work in the caller's buffers.
  virtual bool isPassThrough() const { return true; }
  // Whether the processing maps its frames in onto another number of frames
  // out (a resampler): then a short block from upstream is processed as it
  // came instead of padded with silence to the frames asked.
  virtual bool changesRate() const { return false; }
  void preFillLocked(uint64_t position, bool async);

private:
  // The positions before a pull at `position`: primes the latency on a jump.
  void alignToPull(uint64_t position, bool async);
  // Processes `got` pulled frames of the `want` asked into `buffers`.
  uint32_t processPulled(float* const* input, float* const* buffers, uint32_t ch, uint32_t want, uint32_t frames,
                         uint32_t got, bool async);
  uint32_t pullThroughUpstream(XSampleGiver* upstream, float* const* buffers, uint32_t channels, uint32_t frames,
                               uint64_t position, bool async);
  // The input frames for `frames` out, as many as the input buffers hold.
  uint32_t inputFramesFor(uint32_t frames) const;
  // Reads `want` frames from upstream into `input` in requests of at most
  // kMaxPullFrames; stops at the first short answer.
  uint32_t pullInPieces(XSampleGiver* upstream, float* const* input, uint32_t channels, uint32_t want,
                        uint64_t position, bool async, bool tail);
  static std::vector<uint8_t> readPresetFile(const CfURL* url);

  std::vector<Ref<XBREVEffectProgramData>> internalPresetList_;
  Ref<XAudioBufferUser> brevEffectBufferHelper_;
  // Two arrays of the pre-fill; made on the main thread.
  Ref<XAudioBufferUser> preFillScratch_;
  std::atomic<uint32_t> preFillScratchFrames_{0};
  bool linkAllChannels_ = false;
  int32_t channelToProcessID_ = -1;
};
