#pragma once
// The base of every recorder: one take (a CAF file in the recordings folder)
// at a time, an armed flag, a mix mode and a bit depth. While armed and
// playing, the blocks its subclass hands it on the audio I/O thread go to
// the take through the file's asynchronous writer; a finished take becomes
// an audio file of the project. Its transport position is the number of
// frames written into the current take.
//
// Threads: everything on the main thread except writeToAudioFile and
// recordDeviceOutput (audio I/O thread). The audio thread reads the armed
// flag and the take as atomics and never waits: disarming clears the flag
// and waits out a write in progress, so once setOnRecording(false) returns
// no block reaches the take. A failed write (a full disk, a writer that
// fell behind) disarms from the audio thread; the next time-poll tick
// finalises the take, keeps it and tells the user.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editing/XAudioTransportUser.h"
#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/corefoundation/CfURL.h"

class XExtAFPhysicalFile;
struct XKeyEvent;

inline constexpr const char kXAudioFileRecorderOnRecStateChanged[] = "kXAudioFileRecorderOnRecStateChanged";
inline constexpr const char kXAudioFileRecorderFileChanged[] = "kXAudioFileRecorderFileChanged";
inline constexpr const char kXAudioFileRecorderFreeHDSpaceChanged[] = "kXAudioFileRecorderFreeHDSpaceChanged";
inline constexpr const char kXAudioFileRecorderPartialRecTimeChanged[] = "kXAudioFileRecorderPartialRecTimeChanged";

class XAudioFileRecorder : public XAudioTransportUser {
public:
  static constexpr const char kClassName[] = "XAudioFileRecorder";
  // Frames one conversion or copy step handles on the audio thread.
  static constexpr uint32_t kBlockFrames = 4096;

  static int32_t defaultBitDepth();
  static void defaultBitDepth(int32_t bitDepth);
  static int32_t defaultMixMode();
  static void defaultMixMode(int32_t mixMode);
  // 8, 16, 24, 32 and -32 (float); anything else is no depth a take can have.
  static bool isValidBitDepth(int32_t bitDepth) noexcept;

  // init: with the source's channel count.
  explicit XAudioFileRecorder(uint32_t numOfChannels);

  void dispose() override;

  // ---- Takes ----
  Ref<XExtAFPhysicalFile> audioFile() const;
  void setAudioFile(const Ref<XExtAFPhysicalFile>& file);
  const AudioStreamBasicDescription& currentASBD() const noexcept { return currentASBD_; }
  void defaultASBD(uint32_t fileType, AudioStreamBasicDescription* asbd) const;
  // Keeps (imports) or discards the current take and makes the next one.
  void prepareNewRecording(bool keep, std::string_view preferredFileName, const AudioStreamBasicDescription* asbd);
  uint64_t recordedFrames() const;

  // ---- Arming and the transport ----
  bool onRecording() const noexcept { return onRecording_.load(std::memory_order_acquire); }
  void setOnRecording(bool on);
  void doStartRecording();
  void doStopRecording();
  void doEndRecording();
  void doNextFile();
  // An empty name keeps the last one.
  void doNewFile(std::string_view preferredFileName, int32_t bitDepth, int32_t mixMode);
  void doStop(bool goBack) override;
  using XAudioTransportUser::doStop;
  void doPause() override;
  bool mustImportIntoProject();
  void closeCurrentRecording();
  bool canDoPause() const noexcept { return canDoPause_; }
  void setCanDoPause(bool v) noexcept { canDoPause_ = v; }

  // A key typed in the recorder's window goes to its project's key handling
  // (the transport keys); false when no project took it.
  bool manageKeyDownOnRecorderWindow(const XKeyEvent& event);

  // ---- Markers ----
  bool addGenericMarkerAt(uint64_t p) override;
  Ref<CfString> newGenericMarkerName() const override;

  // ---- Format ----
  int32_t mixMode() const noexcept { return mixMode_.load(std::memory_order_relaxed); }
  void setMixMode(int32_t mode) noexcept { mixMode_.store(mode, std::memory_order_relaxed); }
  int32_t bitDepth() const noexcept { return bitDepth_; }

  // ---- Times and texts of the views ----
  uint64_t positionSinceLastMarker() const noexcept { return positionSinceLastMarker_.load(std::memory_order_relaxed); }
  void setPositionSinceLastMarker(uint64_t v) noexcept { positionSinceLastMarker_.store(v, std::memory_order_relaxed); }
  const std::string& lastSeedFileName() const noexcept { return lastSeedFileName_; }
  void setLastSeedFileName(std::string_view name);
  uint64_t freeBytesOnHD() const noexcept { return freeBytesOnHD_.load(std::memory_order_relaxed); }
  void setFreeBytesOnHD(uint64_t v) noexcept { freeBytesOnHD_.store(v, std::memory_order_relaxed); }
  std::string recFileName() const;
  std::string recFileFormat() const;
  std::string freeTimeOnHD() const;
  std::string recPartialTime() const;
  // The free space of the recordings folder's volume, as a number object.
  void checkHDSpace(const CfRef& freeBytes);

  // ---- Base overrides ----
  OSStatus doTimePoll(uint64_t hostTime) override;
  void outSampleRateDidChange(const CfRef& sender) override;

  // ---- Audio I/O thread ----
  // Writes the block into the take when armed and playing; answers the
  // frames the take accepted (all or none) and advances the position by them.
  uint32_t writeToAudioFile(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames) noexcept;

  // ---- Archive ----
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioTransportUser::kClassName, XAudioGenerator::kClassName, "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioFileRecorder(DecodeTag tag);
  ~XAudioFileRecorder() override;
  // After the transport's decoding: mix mode and bit depth from the archive
  // (damaged values give the defaults), then the first take.
  bool decodeRecorderWithCoder(KeyedUnarchiver& coder);

  // The device-output pipeline of the output-side recorders (audio I/O
  // thread): recorder channel i records device channel deviceChannel(i),
  // silence when that is outside the device; gain, take, meters.
  void recordDeviceOutput(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames) noexcept;
  // The device channels recorded, as the audio thread reads them; the
  // subclass refreshes them from its channel map on the main thread.
  int32_t deviceChannel(uint32_t recorderChannel) const noexcept;
  void setDeviceChannel(uint32_t recorderChannel, int32_t deviceChannel) noexcept;
  // Main thread: the subclass reads its channel map into the table above.
  virtual void refreshDeviceChannels() {}
  float monoGain() const noexcept { return monoGain_.load(std::memory_order_relaxed); }
  // The output-side recorders: registers with the current driver as an
  // output recorder (YES) or leaves it (NO).
  bool signedToAudioDriver() const noexcept { return signedToAudioDriver_; }
  void setSignedToAudioDriver(bool sign);

private:
  void recorderCommonInit(int32_t mixMode, int32_t bitDepth);
  void registerRecorderObservers();
  void waitOutWriters() const;
  void handleWriteFailure();
  // The take at the URL becomes an audio file of the project; the take
  // leaves the recordings folder only once the import answered a URL.
  // Without one: the alert, and the file manager shows the take.
  void importTake(const Ref<CfURL>& url, bool askedFirst);
  void refreshFreeSpace();
  void broadcastSelf(std::string_view message);

  Ref<XExtAFPhysicalFile> audioFile_;
  // The take the audio thread writes; set while armed only.
  std::atomic<XExtAFPhysicalFile*> rtFile_{nullptr};
  std::atomic<uint32_t> rtFileChannels_{0};
  AudioStreamBasicDescription currentASBD_{};
  std::atomic<bool> onRecording_{false};
  bool canDoPause_ = true;
  std::atomic<int32_t> mixMode_{1};
  int32_t bitDepth_ = 24;
  std::atomic<uint64_t> positionSinceLastMarker_{0};
  uint64_t lastPositionSinceLastMarker_ = 0;
  std::string lastSeedFileName_;
  std::atomic<uint64_t> freeBytesOnHD_{0};
  int64_t lastFreeSpaceCheck_ = 0;
  // Writes under way on the audio thread; disarming waits for 0.
  mutable std::atomic<uint32_t> writersInside_{0};
  std::atomic<uint64_t> framesWritten_{0};
  std::atomic<OSStatus> writeFailure_{0};
  std::atomic<float> monoGain_{0.0f};
  std::atomic<int32_t> deviceChannels_[2]{{0}, {1}};
  // Conversion and copy buffers of the audio thread, made once.
  std::unique_ptr<float[]> scratch_;
  float* scratchChannels_[2] = {nullptr, nullptr};
  std::unique_ptr<float[]> zeros_;
  std::unique_ptr<float[]> copy_;
  bool sampleRateWarningSuppressed_ = false;
  bool signedToAudioDriver_ = false;
  bool recorderObserving_ = false;
};
