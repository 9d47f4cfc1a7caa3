#pragma once
// The audio file as players and editors see it: one physical file plus a
// frame offset, a playback cycle and read-ahead blocks through which frames
// are read synchronously or, from the audio thread, without ever waiting.
//
// The non-blocking reads only try the file's lock and never touch the disk:
// a miss or a busy lock delivers silence for that call, and the missing block
// is loaded by the file's own read-ahead thread.

#include <atomic>
#include <cstdint>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioFileDefaults.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/XAudioBufferUser.h"
#include "core/XController.h"
#include "core/XUndoer.h"
#include "audiofile/XSampleGiver.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"

class XAudioMarker;
class XAudioSelection;
class XEditablePhysicalAudioFile;

inline constexpr const char kXAudioFileChangedNumOfChannels[] = "kXAudioFileChangedNumOfChannels";

inline constexpr OSStatus kXAudioFileLocked = 0x4C6F636B;  // 'Lock'

class XAudioFile : public XController, public XUndoer, public XSampleGiver {
public:
  static constexpr uint32_t kBlockLength = 32768;
  static constexpr uint32_t kStagingLength = 8192;

  // A file made with its read buffers on demand (see below) starts idle:
  // no read blocks made, filled and dropped again.
  explicit XAudioFile(const Ref<XPhysicalAudioFile>& physicalFile = {}, bool readBuffersOnDemand = false);

  // Physical file.
  Ref<XPhysicalAudioFile> physicalFile() const;
  void setPhysicalFile(const Ref<XPhysicalAudioFile>& f);
  virtual bool validatePhysicalAudioFileClass(const XPhysicalAudioFile* f) const { return f != nullptr; }
  bool isEditable() const;
  Ref<XEditablePhysicalAudioFile> editablePhysicalAudioFile() const;
  void setNumOfChannels(uint32_t count);

  // Forwarders.
  Ref<CfURL> sourceFileURL() const;
  std::string sourceFileFullPathName() const;
  std::string sourceFileName() const;
  bool checkIfNeedsLongFile() const;
  bool supportsLongFile() const;
  Ref<XAudioFilePrms> copyAudioFilePrms() const;
  Ref<XAudioFilePrms> audioFilePrms() const;
  uint32_t audioFileType() const;
  const AudioStreamBasicDescription* audioFileAudioStreamBasicDescription() const;
  int32_t numOfBitsPerSample() const;
  int32_t numOfBytesPerSample() const;
  bool are32BitsFloats() const;
  uint32_t numOfChannels() const;
  uint64_t numOfFrames() const;
  int32_t byteOrder() const;
  std::string audioFileFormat() const;
  std::string audioFileTimeLength() const;
  float bpmTempo() const;
  void setBpmTempo(float v);
  float sampleRate() const;
  void setSampleRate(float v);
  uint32_t numOfGenericMarkers() const;
  uint32_t numOfRegions() const;
  Ref<CfArray> markersList() const;
  Ref<CfArray> regionsList() const;
  Ref<CfArray> markersListSortedByPosition() const;
  bool isAudioLoopOn() const;
  void setAudioLoop(bool on, uint64_t start, uint64_t length);
  void setAudioLoopStart(uint64_t v);
  void setAudioLoopEnd(uint64_t v);
  void setAudioLoopLength(uint64_t v);
  Ref<XAudioLoop> audioLoop() const;
  void setAudioLoop(const Ref<XAudioLoop>& loop);
  void saveAudioLoop();
  bool isDirty() const;
  bool areAudioFilePrmsDirty() const;
  void setDirty(bool v);
  bool areAudioFileSampleDirty() const;
  bool canSave() const;
  bool canSaveIntoSourceFile() const;
  OSStatus exportSelectionAs(const CfURL* url, const XAudioSelection* selection);
  // Saving and reverting through the physical file; a save refills the read buffers.
  bool saveChanges(Ref<XError>* error);
  OSStatus revert();
  // The whole file into the existing file at the URL.
  OSStatus exportFile(const CfURL* url);
  // The physical file's waveform overview (XAudioFileGraphicOverview.cpp).
  void initGraphicOverview(XAudioFileFactory* audioFileFactory);
  bool hasGraphicOverview() const;
  OSStatus getOverviews(XOverviewBuffer* buffer, uint64_t numOfPix);
  OSStatus rebuildGraphicOverview(uint64_t from, uint64_t to);
  uint64_t framesToBytes(uint64_t frames) const;
  uint64_t bytesToFrames(uint64_t bytes) const;
  uint64_t framesToBytesOffset(uint64_t frames) const;
  OSStatus startWriting();
  OSStatus endWriting(uint64_t numOfFrames);
  OSStatus writeSync(XAudioFileBuffers* b);
  OSStatus writeASync(XAudioFileBuffers* b);

  // Own operations.
  OSStatus copy(const XAudioSelection* selection);
  Ref<XAudioMarker> markerByMarkerID(int64_t id) const;
  bool moveMarker(const Ref<XAudioMarker>& marker, uint64_t position);
  bool moveMarkerBy(const Ref<XAudioMarker>& marker, int64_t delta);
  bool addGenericMarker(const Ref<XAudioMarker>& marker);
  void setAudioLoopMode(int32_t mode);
  void setCycle(uint64_t start, uint64_t length);
  uint64_t cycleStart() const;
  uint64_t cycleEnd() const;
  uint64_t cycleLength() const;
  void setCycleOn(bool on);
  bool isCycleOn() const;
  OSStatus saveAppChunk(const CfRef&) { return kCXErrIErr; }
  CfRef loadAppChunk() { return {}; }
  uint64_t frameOffset() const noexcept { return frameOffset_.load(std::memory_order_relaxed); }
  void setFrameOffset(uint64_t v) noexcept { frameOffset_.store(v, std::memory_order_relaxed); }
  uint64_t xSampleGiverLastOffsetValue() const noexcept { return xSampleGiverLastOffsetValue_.load(); }
  // The frame count behind the frame offset as the non-blocking reads see
  // it: for the audio thread, which must not take the physical file's lock.
  uint64_t numOfFramesNonBlocking() const noexcept {
    const uint64_t n = framesOnFile_.load(std::memory_order_relaxed), o = frameOffset();
    return n > o ? n - o : 0;
  }

  // Class-wide settings.
  static bool enableSingleChannelCutPaste();
  static void setEnableSingleChannelCutPaste(bool v);
  static bool tempFileUseSameBitResolution();
  static void setTempFileUseSameBitResolution(bool v);
  static int32_t tempFileBitResolutionCode();
  static void setTempFileBitResolutionCode(int32_t v);
  static uint32_t blendTime();
  static void setBlendTime(uint32_t v);
  static bool useBlend();
  static void setUseBlend(bool v);
  static void registerDefaultSettings(CfDictionary& defaults);
  void saveDefaultSettings();
  void loadDefaultSettings();

  // Undo.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  // Read path.
  void initBuffers();
  // A file whose reader sits idle most of the time (a region of a long CD
  // layout) can hold its read blocks, staging and read-ahead thread only
  // while it is read: on demand, they exist between prepareReadBuffers()
  // and releaseReadBuffers() (main or worker thread, never the audio
  // thread), and a synchronous read makes them when they are missing. The
  // audio thread's reads of a file without them answer no frames.
  void setReadBuffersOnDemand(bool onDemand);
  bool readBuffersOnDemand() const noexcept { return onDemand_.load(std::memory_order_relaxed); }
  void prepareReadBuffers();
  void releaseReadBuffers();
  bool holdsReadBuffers() const noexcept { return buffersReady_.load(std::memory_order_acquire); }
  void prefillAudioBuffers();
  void resetAudioBuffers();
  void resetSyncAudioBuffers();
  void resetASyncAudioBuffers();
  void preLoad(uint64_t position, uint32_t numOfFrames, XAudioFileBuffers* buffers, bool sync);
  void preLoadSync(uint64_t position, uint32_t numOfFrames, XAudioFileBuffers* b) {
    preLoad(position, numOfFrames, b, true);
  }
  void preLoadASync(uint64_t position, uint32_t numOfFrames, XAudioFileBuffers* b) {
    preLoad(position, numOfFrames, b, false);
  }
  void preLoadSync(uint64_t position);
  // Main thread, before playback from `position` (a frame of this file, the
  // frame offset not yet added): loads the two read-ahead blocks the audio
  // thread reads from there, so the first buffers are not a miss.
  void primeReadAhead(uint64_t position);
  // Main thread: loads the loop block at `position` (likewise), which the
  // non-blocking reads use after a wrap to the cycle start.
  void primeLoopBlock(uint64_t position);
  XAudioFileBuffers* syncAudioFileBuffers(uint64_t position, uint32_t numOfRequestedFrames, int32_t direction);
  XAudioFileBuffers* asyncAudioFileBuffers(uint64_t position, uint32_t numOfRequestedFrames);
  OSStatus read(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                uint64_t position, bool accumulate, int32_t playbackDirection, bool sync);
  OSStatus readSync(XAudioFileBuffers* b);
  OSStatus readASync(XAudioFileBuffers* b);
  OSStatus readSyncCallback(XAudioFileBuffers* b);
  OSStatus readASyncCallback(XAudioFileBuffers* b);

  XAudioFileBuffers* readSyncBuffers1() const { return bufs_[0].get(); }
  XAudioFileBuffers* readSyncBuffers2() const { return bufs_[1].get(); }
  XAudioFileBuffers* readSyncBuffersAUX() const { return bufs_[2].get(); }
  XAudioFileBuffers* readASyncBuffers1() const { return bufs_[3].get(); }
  XAudioFileBuffers* readASyncBuffers2() const { return bufs_[4].get(); }
  XAudioFileBuffers* readASyncLoopBuffers() const { return bufs_[5].get(); }
  const Ref<XAudioBufferUser>& audioBufferHelper() const noexcept { return audioBufferHelper_; }

  // Sample giver.
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prev) override {
    return prev + XSampleGiverNumOfRequiredFrames(asker);
  }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return xSampleGiverLastOffsetValue(); }

protected:
  ~XAudioFile() override;

private:
  struct Pending {
    std::atomic<bool> wanted{false};
    std::atomic<uint64_t> position{0};
  };
  void physicalFileChangedNumOfChannels(const CfObject* sender);
  void requestInto(XAudioFileBuffers* b, uint64_t position, uint32_t count, bool sync);
  void prefetch(XAudioFileBuffers* answer, XAudioFileBuffers* next);
  // Audio-thread side: asks the read-ahead thread to load a block.
  void scheduleLoad(int slot, uint64_t position) noexcept;
  void readAheadLoop();
  void startReadAhead();
  void stopReadAhead();

  Ref<XPhysicalAudioFile> physicalFile_;
  Ref<XAudioBufferUser> audioBufferHelper_;
  std::atomic<uint64_t> frameOffset_{0};
  std::atomic<uint64_t> xSampleGiverLastOffsetValue_{0};
  Ref<XAudioLoop> currentAudioLoop_;
  Ref<XAudioFileBuffers> bufs_[6];
  std::vector<float*> stagingAt_;
  float monoGain_ = 1.0f;
  uint64_t observer_ = 0;

  Pending pending_[2];
  std::counting_semaphore<> wake_{0};
  std::atomic<bool> stopReadAhead_{false};
  std::atomic<bool> loading_{false};
  // What the audio thread needs of the physical file, without its locks.
  std::atomic<uint64_t> framesOnFile_{0};
  std::atomic<uint32_t> channelsOnFile_{0};
  std::atomic<bool> onDemand_{false};
  // On demand: whether the blocks were asked for.
  std::atomic<bool> buffersWanted_{false};
  std::atomic<bool> buffersReady_{false};
  void cacheFileShape();
  std::thread readAhead_;
};
