#pragma once
// The audio-CD layout: regions of audio files laid on one frame timeline
// (overlapping regions add up), played as a sound source and rendered into
// files, with the transport's markers, regions, selection and undo.
//
// What is built so far is the layout as a region mixer, with CD tracks off:
// regions appended by file and range, their mix for playback and offline
// rendering, the undo state of the region list. A layout that keeps CD
// tracks (the project's) holds no regions yet: its inserts and appends
// answer a clear error, and its restore entry stays as it was.
//
// Threads: edits run on the main thread and take the layout's lock around
// every change of the region list, which every render reads under the same
// lock (try-lock on the audio thread, silence on contention).

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "editing/XAudioTransportUser.h"

class CfURL;
class XAudioBufferUser;
class XAudioCDAudioRegion;
class XAudioCDTextRecord;
class XAudioFile;
class XAudioSelection;
class XError;
class XPhysicalAudioFile;

inline constexpr const char kXAudioCDLayoutAddAudioCDRegion[] = "kXAudioCDLayoutAddAudioCDRegion";
inline constexpr const char kXAudioCDLayoutAudioCDRegionByURLAdded[] = "kXAudioCDLayoutAudioCDRegionByURLAdded";
inline constexpr const char kXAudioCDLayoutAudioCDLengthChanged[] = "kXAudioCDLayoutAudioCDLengthChanged";

// A region whose rate differs from the layout's.
inline constexpr OSStatus kXAudioCDLayoutErrLocu = 1282368373;  // 'Locu'

class XAudioCDLayout : public XAudioTransportUser {
public:
  static constexpr const char kClassName[] = "XAudioCDLayout";
  static constexpr uint32_t kBufferFrames = 8192;
  // The disc renderer's block.
  static constexpr uint32_t kRenderBlockFrames = 512;

  // init:numOfSendEfx:
  XAudioCDLayout(uint32_t numOfChannels, uint32_t numOfSendEfx);

  // The ISRC's form CCXXXYYNNNNN: the empty text and one blank (no ISRC)
  // pass; else 12 characters (UTF-16 units), two letters, three ASCII
  // letters or digits, and no ASCII letter in the last seven.
  static bool checkIsrcCode(std::string_view text);

  // ---- Switches (setters only store) ----
  bool useCDTracks() const noexcept { return useCDTracks_; }
  void setUseCDTracks(bool v) noexcept { useCDTracks_ = v; }
  bool checkOfCDTrackWarnings() const noexcept { return checkOfCDTrackWarnings_; }
  void setCheckOfCDTrackWarnings(bool v) noexcept { checkOfCDTrackWarnings_ = v; }
  bool checkOfAudioCDRegionsWarnings() const noexcept { return checkOfAudioCDRegionsWarnings_; }
  void setCheckOfAudioCDRegionsWarnings(bool v) noexcept { checkOfAudioCDRegionsWarnings_ = v; }
  bool useRedBookDiscPreGapForFirstCDAudioRegion() const noexcept { return useRedBookPreGap_; }
  void setUseRedBookDiscPreGapForFirstCDAudioRegion(bool v) noexcept { useRedBookPreGap_ = v; }
  bool onOfflineProcessing() const noexcept { return onOfflineProcessing_; }

  // ---- Transport and source ----
  using XAudioTransportUser::doStop;
  void doPlay(int32_t direction) override;
  // Virtual so that the project's tests can stand a playing layout in.
  virtual bool isPlaying() const { return XAudioTransportUser::isPlaying(); }
  virtual void doPause() { XAudioTransportUser::doPause(); }
  void cleanUndoRedoHistory();
  // Counts of the undo history cleared so far (what removals rely on).
  uint64_t undoHistoryClears() const noexcept { return undoHistoryClears_; }
  void dispose() override;

  // ---- Regions ----
  // The regions in timeline order.
  std::vector<Ref<XAudioCDAudioRegion>> audioCDRegionsList() const;
  Ref<XAudioCDAudioRegion> audioCDRegionAtIndex(int64_t index) const;
  Ref<XAudioCDAudioRegion> audioCDRegionByID(uint64_t uniqueID) const;
  // The end of the last region; 0 when empty.
  uint64_t audioCDLength() const;
  uint64_t numOfFrames() const override { return audioCDLength(); }
  uint64_t limitToAudioFileNumOfFrames(uint64_t n) const;
  double sampleRate() const override { return audioCDSampleRate(); }
  double framesToMSecs(int64_t frames) const override;
  int64_t msecsToFrames(double msecs) const override;
  // 0 without the Red Book pause; else 2000 ms at the rate.
  uint64_t firstCDTrackPauseFrameLength(float sampleRate) const;
  uint64_t firstCDTrackPauseFrameLength() const { return firstCDTrackPauseFrameLength(float(audioCDSampleRate())); }
  // The settings' default pause at the layout's rate.
  uint64_t defaultCDTrackPauseFrameLength() const;
  // Same rate as the first region (any region fits an empty layout).
  bool isAudioCDRegionCompatible(const XAudioCDAudioRegion* region) const;
  // The regions that touch [from, to).
  std::vector<Ref<XAudioCDAudioRegion>> audioCDRegionsListInRange(uint64_t from, uint64_t to) const;

  // What the documents list asks of the layout. Virtual so that the
  // project's tests can stand a recording layout in its place.
  virtual int64_t numOfAudioCDRegions() const;
  // The insertion index of new regions.
  virtual int64_t currentAudioCDRegionIndex() const { return -1; }
  // The rate of the first region's file; 44100 for an empty layout.
  virtual double audioCDSampleRate() const;
  virtual bool isLoadedOnAudioCDLayout(const CfURL* url) const;
  // A layout that keeps CD tracks holds no regions yet: it answers NO with
  // 'iErr' and the text "The AudioCD Layout cannot hold audio regions yet";
  // inserting is not built for the region mixer either.
  virtual bool insertAudioCDRegionByURL(const CfURL* url, int64_t index, int32_t preGap,
                                        const XAudioSelection* selection, const Ref<CfString>& preferredRegionTitle,
                                        bool insertCDTrack, const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // Appends a region playing the range of the file (nil: all of it) after
  // the layout's end plus the pause (ms, negative: the default). NO for a
  // file that is not on disk (no error), cannot be opened ('nilP') or has
  // another rate ('Locu', in the error).
  virtual bool appendAudioCDRegionByURL(const CfURL* url, int32_t preGap, const XAudioSelection* selection,
                                        const Ref<CfString>& preferredRegionTitle, bool insertCDTrack,
                                        const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // The same for an open file; the new region or null.
  Ref<XAudioCDAudioRegion> appendAudioCDRegionByAudioFile(const Ref<XAudioFile>& file, int32_t preGap,
                                                          const XAudioSelection* selection,
                                                          const Ref<CfString>& preferredRegionTitle,
                                                          bool insertCDTrack, const XAudioCDTextRecord* cdTextRecord,
                                                          Ref<XError>* error);
  // The core append: the region at the end after a pause in frames.
  bool appendAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, uint64_t preGap, bool insertCDTrack,
                           const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // NO when the new file is shorter than the end of a region over the
  // first one (logged with 'Locv'); YES otherwise.
  virtual bool checkAudioCDRegionLengthForReplacingURL(const CfURL* url, const CfURL* byURL) const;
  // Opens the replace-by-file dialog of the region with the file.
  virtual OSStatus replaceAudioCDRegion(int64_t index, const CfURL* url);
  // One region and CD track per region, or per marker-delimited range, of
  // the project file; 0 or the failure (reported here).
  virtual OSStatus audioFileRegionsToAudioCDLayout(const CfURL* url);
  virtual OSStatus audioFileMarkersToAudioCDLayout(const CfURL* url);

  // ---- Rendering ----
  // Real-time pull: the mix at the playback position, resampled from the
  // layout's rate to the output rate, faded in after silence and out after
  // a stop; the transport stops at the end.
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t frameTime, uint32_t numOfFrames, float outSampleRate) override;
  bool hasFramesIntoOutputBuffers() const override { return true; }
  // The offline pull from a layout position: at most kBufferFrames frames
  // of every channel, through the sends when they hold an effect.
  uint32_t fillOfflineAudioBuffers(uint64_t position, float* const* bufferArray, uint32_t numOfChannels,
                                   uint32_t numOfFrames);
  // The mix of the regions in [position, position + frames); -50 for a
  // channel count other than the layout's, -39 at or past the end.
  OSStatus read(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                uint64_t position, bool accumulate, int32_t playbackDirection, bool sync);
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  // Always the requested count: past the end is silence.
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prevFrames) override { return prevFrames; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  OSStatus cleanProcessorHistory() override;
  // Renders the range (nil: from the first pause to the end) into the
  // destination at its rate and channel count (mix mode as the export's),
  // with the CD-Text record when given. NO, with the error, on failure; a
  // cancel deletes the destination's file.
  bool exportAsAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* selection,
                         const XAudioCDTextRecord* cdTextRecord, int32_t audioExportMixMode, bool applyDither,
                         bool extendToNextCDFrame, bool showFileNameOnProgress, Ref<XError>* error);
  bool exportAsAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* selection,
                         const XAudioCDTextRecord* cdTextRecord, int32_t audioExportMixMode, bool applyDither,
                         bool showFileNameOnProgress, Ref<XError>* error);
  bool exportAsAudioFile(XPhysicalAudioFile* destination, const XAudioSelection* selection,
                         const XAudioCDTextRecord* cdTextRecord, int32_t audioExportMixMode,
                         bool showFileNameOnProgress, Ref<XError>* error);

  // ---- Undo: the transport's state and the region list ----
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  using XAudioTransportUser::doUndoState;

  // The restore entry "XAudioCDLayout": "cursorMode", "editMode",
  // "listOfItemNames", "audioCDRegionProjectRestores", "cdTracksProjectRestores",
  // "currentAudioCDRegionIndex", with the sound-source base's entry inside.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioTransportUser::kClassName, XAudioGenerator::kClassName, "XController"};
  }

protected:
  ~XAudioCDLayout() override;

private:
  void updateAudioCDLength();
  void disposeRegions(std::vector<Ref<XAudioCDAudioRegion>>& regions);
  Ref<XAudioFile> openRegionFile(const CfURL* url);
  // One playback block: layout frames from the position through the sends,
  // resampled into the output buffers. Audio thread, lock held.
  uint32_t fillPlaybackBlock(uint32_t frames, float outSampleRate);
  uint32_t giveBlock(float* const* buffers, uint32_t frames, uint64_t position, bool async);
  void rampOutputs(uint32_t frames);

  int32_t cursorMode_ = 0;
  int32_t editMode_ = 0;
  uint64_t undoHistoryClears_ = 0;
  bool useCDTracks_ = true;
  bool checkOfCDTrackWarnings_ = true;
  bool checkOfAudioCDRegionsWarnings_ = true;
  bool useRedBookPreGap_ = true;
  bool onOfflineProcessing_ = false;
  bool filledWithData_ = false;
  bool mustApplyRamp_ = false;

  // Changed on the main thread under the lock, read by renders under it.
  std::vector<Ref<XAudioCDAudioRegion>> regions_;
  // Read by the audio thread without the lock.
  std::atomic<uint64_t> audioCDLength_{0};
  std::atomic<double> audioCDSampleRate_{44100.0};

  Ref<XAudioBufferUser> buffers_;
  std::vector<float> lastSamples_;
  std::vector<float*> writeAt_;
};
