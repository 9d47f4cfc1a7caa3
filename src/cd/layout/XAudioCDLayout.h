#pragma once
// The audio-CD layout: regions of audio files laid on one frame timeline
// (overlapping regions add up), played as a sound source and rendered into
// files, with the transport's markers, regions, selection and undo.
//
// Built so far: regions inserted and appended by file and range with their
// CD tracks, removed, moved, copied, cut, normalised and reordered; their
// mix for playback and offline rendering; the undo state of the region and
// track lists; the CD tracks' starts, pauses and splits; the lookups and
// property setters of regions and tracks. Replacing regions is not built
// yet (it answers a clear error).
//
// Threads: edits run on the main thread and take the layout's lock around
// every change of the region list, which every render reads under the same
// lock (try-lock on the audio thread, silence on contention).

#include <atomic>
#include <functional>
#include <cstdint>
#include <string_view>
#include <vector>

#include "audiofile/XAudioCDTextRecordOwner.h"
#include "cd/layout/XAudioCDTrack.h"
#include "editing/XAudioTransportUser.h"

class CfURL;
class XAudioBufferUser;
class XAudioCDAudioRegion;
class XAudioCDTextRecord;
class XAudioFile;
class XAudioSelection;
class XDDP_DDPFileManager;
struct AudioStreamBasicDescription;
class XError;
class XPhysicalAudioFile;
struct Notification;

inline constexpr const char kXAudioCDLayoutAddAudioCDRegion[] = "kXAudioCDLayoutAddAudioCDRegion";
inline constexpr const char kXAudioCDLayoutAudioCDRegionByURLAdded[] = "kXAudioCDLayoutAudioCDRegionByURLAdded";
inline constexpr const char kXAudioCDLayoutRemoveAudioCDRegion[] = "kXAudioCDLayoutRemoveAudioCDRegion";
inline constexpr const char kXAudioCDLayoutEditModeChanged[] = "kXAudioCDLayoutEditModeChanged";
inline constexpr const char kXAudioCDLayoutRemoveAll[] = "kXAudioCDLayoutRemoveAll";
inline constexpr const char kXAudioCDLayoutMustRebuildCDTracks[] = "kXAudioCDLayoutMustRebuildCDTracks";
inline constexpr const char kXAudioCDLayoutAudioCDLengthChanged[] = "kXAudioCDLayoutAudioCDLengthChanged";
inline constexpr const char kXAudioCDLayoutShiftedAudioCDRegion[] = "kXAudioCDLayoutShiftedAudioCDRegion";
inline constexpr const char kXAudioCDLayoutRemoveCDTrackMarkers[] = "kXAudioCDLayoutRemoveCDTrackMarkers";
inline constexpr const char kXAudioCDLayoutTrimLeftAudioCDRegion[] = "kXAudioCDLayoutTrimLeftAudioCDRegion";
inline constexpr const char kXAudioCDLayoutTrimRightAudioCDRegion[] = "kXAudioCDLayoutTrimRightAudioCDRegion";
inline constexpr const char kXAudioCDLayoutExtendAudioCDRegion[] = "kXAudioCDLayoutExtendAudioCDRegion";
inline constexpr const char kXAudioCDLayoutCursorModeChanged[] = "kXAudioCDLayoutCursorModeChanged";
inline constexpr const char kXAudioCDLayoutSetCurrentAudioCDRegion[] = "kXAudioCDLayoutSetCurrentAudioCDRegion";
inline constexpr const char kXAudioCDLayoutSetCurrentCDTrackIndex[] = "kXAudioCDLayoutSetCurrentCDTrackIndex";
inline constexpr const char kXAudioCDLayoutAudioCDRegionFadeChanged[] = "kXAudioCDLayoutAudioCDRegionFadeChanged";
inline constexpr const char kXAudioCDLayoutAudioCDRegionTextDataChanged[] =
    "kXAudioCDLayoutAudioCDRegionTextDataChanged";
inline constexpr const char kXAudioCDLayoutAddFirstCDTrack[] = "kXAudioCDLayoutAddFirstCDTrack";
inline constexpr const char kXAudioCDLayoutSplitCDTrack[] = "kXAudioCDLayoutSplitCDTrack";
inline constexpr const char kXAudioCDLayoutMovedCDTrackMarkers[] = "kXAudioCDLayoutMovedCDTrackMarkers";
inline constexpr const char kXAudioCDLayoutCDTrackPregGapModeChanged[] = "kXAudioCDLayoutCDTrackPregGapModeChanged";
inline constexpr const char kXAudioCDLayoutCDTrackLockChanged[] = "kXAudioCDLayoutCDTrackLockChanged";
inline constexpr const char kXAudioCDLayoutCDTrackCDTextRecordChanged[] = "kXAudioCDLayoutCDTrackCDTextRecordChanged";

// Refused track edits and splits.
inline constexpr OSStatus kXAudioCDLayoutErrLocp = 1282368368;    // 'Locp'
inline constexpr OSStatus kXAudioCDLayoutErrLocq = 1282368369;    // 'Locq'
inline constexpr OSStatus kXAudioCDLayoutErrLocr = 1282368370;    // 'Locr'
inline constexpr OSStatus kXAudioCDLayoutErrLocs = 1282368371;    // 'Locs'
inline constexpr OSStatus kXAudioCDLayoutErrLoct = 1282368372;    // 'Loct'
inline constexpr OSStatus kXAudioCDLayoutErrLocBar = 1282368380;  // 'Loc|'
// A 100th CD track.
inline constexpr OSStatus kXAudioCDLayoutErrLocw = 1282368375;  // 'Locw'
// A region whose rate differs from the layout's.
inline constexpr OSStatus kXAudioCDLayoutErrLocu = 1282368373;  // 'Locu'
// A region that would end past a replacing file.
inline constexpr OSStatus kXAudioCDLayoutErrLocv = 1282368374;  // 'Locv'
// Every failure of replacing a region's file ('Locu' + 12).
inline constexpr OSStatus kXAudioCDLayoutErrReplace = 1282368385;
inline constexpr const char kXAudioCDLayoutReplaceAudioCDRegion[] = "kXAudioCDLayoutReplaceAudioCDRegion";

class XAudioCDLayout : public XAudioTransportUser, public XAudioCDTrackListener, public XAudioCDTextRecordOwner {
public:
  static constexpr const char kClassName[] = "XAudioCDLayout";
  // The "none" of the current indices and of the index lookups.
  static constexpr int64_t kNone = INT64_MAX;
  // Regions and CD tracks a restored or imported layout may hold: a disc
  // holds 99 tracks, a layout is bounded well above that (each region keeps
  // its own reader and player buffers, a few MB).
  static constexpr int64_t kMaxNumOfAudioCDRegions = 2000;
  static constexpr int64_t kMaxNumOfCDTracks = 2000;
  // What a CD holds: 99 tracks, and 79:59:74, that is 360,000 sectors of
  // 588 frames at 44100 Hz.
  static constexpr int64_t kMaxNumOfDiscTracks = 99;
  static constexpr uint64_t kCDCapacitySectors = 360000;
  static constexpr uint32_t kBufferFrames = 8192;
  // The disc renderer's block.
  static constexpr uint32_t kRenderBlockFrames = 512;
  static constexpr uint32_t kRenderWriteFrames = 8 * kRenderBlockFrames;

  // init:numOfSendEfx:
  XAudioCDLayout(uint32_t numOfChannels, uint32_t numOfSendEfx);

  // The core's ISRC check (one check for the whole program).
  static bool checkIsrcCode(std::string_view text);
  // The layout's registered defaults.
  static void registerDefaultSettings(CfDictionary& defaults);
  // The settings' pause of new tracks (ms), its lock and AUTO mode.
  static float defaultCdTrackPause();
  static bool defaultCdTrackPreGapIsLocked();
  static bool defaultCdTrackPreGapModeIsToAUTO();
  void saveDefaultSettings();
  void loadDefaultSettings() {}

  // The disc title; else the project's name; else "AudioCD Layout".
  Ref<CfString> title() const override;
  // The project file's name; empty without a project.
  std::string fileName() const;
  // 0 region shifter, 1 region cutter, 2 CD track; a change is broadcast.
  int32_t cursorMode() const noexcept { return cursorMode_; }
  void setCursorMode(int32_t mode);
  // 0 Easy, 1 Advanced. A change is asked first (unless suppressed for the
  // run); going back to Easy reconfigures the tracks in one undo step.
  int32_t editMode() const noexcept { return editMode_; }
  void setEditMode(int32_t mode);
  void setEditModeCallback(int32_t mode);
  // Whether some region past the first does not start its own track.
  bool switchingAdvancedToEasyEditModeNeedsToReconfigure() const;
  // The playback position relative to the track (kind 2) or the region
  // (kind 1) under it, with its name and range; else absolute.
  int64_t playbackPositionRelativeTo(int32_t kind, std::string* itemName, int64_t* startFrame, int64_t* endFrame);
  // The layout follows the list's removals of audio-file items.
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;
  void docsListControllerRemoveItem(const Notification& note);
  // YES, or the user's answer when regions play the file.
  using XAudioGenerator::canClose;
  bool canClose(const CfURL* url, const CfRef& sender);
  bool writeAudioCDTextsToDisc() const noexcept { return writeAudioCDTextsToDisc_; }
  void setWriteAudioCDTextsToDisc(bool v) noexcept { writeAudioCDTextsToDisc_ = v; }
  // The settings' write-CD-Text flag read again.
  void defaultAudioCDWriteCDTexts();
  bool isAudioCDLayoutEmpty() const;
  int64_t lastTrimDelta() const noexcept { return lastTrimDelta_; }
  void setLastTrimDelta(int64_t v) noexcept { lastTrimDelta_ = v; }
  // The disc's CD-Text; the layout hears its changes (only its own).
  Ref<XAudioCDTextRecord> audioCDTextRecord() const override;
  void setAudioCDTextRecord(const Ref<XAudioCDTextRecord>& record);
  // Only the application's master transport.
  bool isValidMasterTransport(const XAudioTransportUser* sender) const override;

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
  // Leaves the regions' read buffers to the next play or render.
  void doStop(bool goBack) override;
  // Virtual so that the project's tests can stand a playing layout in.
  virtual bool isPlaying() const { return XAudioTransportUser::isPlaying(); }
  void doPause() override { XAudioTransportUser::doPause(); }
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
  // The current region (the insertion index of new regions); kNone.
  virtual int64_t currentAudioCDRegionIndex() const { return currentAudioCDRegionIndex_; }
  // The rate of the first region's file; 44100 for an empty layout.
  virtual double audioCDSampleRate() const;
  virtual bool isLoadedOnAudioCDLayout(const CfURL* url) const;
  // Inserts a region playing the range of the file (nil: all of it) before
  // the region at the index, the material after it moving right; the pause
  // is in ms (negative: the default; the first region and index 0 take the
  // first-track pause). NO for a file that is not on disk (nothing done),
  // one that cannot be opened ('nilP') or has another rate ('Locu').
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
                                                          const Ref<CfString>& preferredRegionTitle, bool insertCDTrack,
                                                          const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // The core append: the region at the end after a pause in frames; a
  // layout with CD tracks opens its first track with its first region.
  bool appendAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, uint64_t preGap, bool insertCDTrack,
                           const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // With its own undo step and the default pause.
  bool appendAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, Ref<XError>* error);
  // The core insert at the index with a pause in frames.
  bool insertAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, int64_t index, uint64_t preGap, bool insertCDTrack,
                           const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error);
  // With its own undo step and the default pause.
  bool insertAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, int64_t index, Ref<XError>* error);

  // ---- Region editing ----
  // Without asking or undo step; the tracks removed with the region.
  std::vector<Ref<XAudioCDTrack>> removeAudioCDRegion(uint64_t uniqueID, bool shiftNextRegions);
  // Asks first (unless suppressed for the run), then removes in one step.
  void removeAudioCDRegion(uint64_t uniqueID);
  void removeAudioCDRegionCallback(uint64_t uniqueID);
  void removeAll();
  void doRemoveAll();
  // Moves a region to another place in the order, with its CD tracks.
  void moveAudioCDRegion(int64_t sourceIndex, int64_t destIndex);
  // A copy of the region inserted at the index with a CD track.
  void copyAudioCDRegion(int64_t sourceIndex, int64_t destIndex);
  // Cuts the region under the layout frame in two, with a CD track at the
  // cut when asked; refused, told, on overlaps and pauses.
  void cut(uint64_t frame) { cut(frame, true, nullptr); }
  void cut(uint64_t frame, bool addCDTrack, const XAudioCDTextRecord* cdTextRecord);
  // The cut itself in one step; 0 or the reported refusal. The new region
  // takes the title given, else the first free one after the cut region's
  // (a search of every region's title).
  OSStatus doCut(uint64_t frame, bool addCDTrack, const XAudioCDTextRecord* cdTextRecord,
                 const std::string* title = nullptr);
  // The region's gain set to 1 / the peak of its own range of its file.
  void normalizeAudioRegion(uint64_t uniqueID);
  // Only a permutation of the present IDs is applied; nothing moves on the
  // timeline.
  bool reorderAudioCDRegionsListByIDList(const std::vector<uint64_t>& ids);
  bool reorderCDTrackListByIDList(const std::vector<uint64_t>& ids);

  // NO when a region playing the old file would end past the new one
  // (logged with 'Locv'); YES otherwise.
  virtual bool checkAudioCDRegionLengthForReplacingURL(const CfURL* url, const CfURL* byURL) const;
  // 0 when the new file may replace the old one in every region: 'nilP'
  // without both, 'Locu' for another rate, 'Locv' for a shorter file.
  OSStatus checkForReplacingURL(const CfURL* url, const CfURL* byURL) const;
  // Regions playing the file re-fitted to its new length: trimmed, their
  // overlaps kept where they can, removed when nothing of them is left.
  bool revertAudioCDRegionByURL(const CfURL* url, bool* didUpdate);
  bool updateAudioCDRegion(int64_t index);
  // The editor's end of an edit ("url"), and the project's replacement of
  // a file of this layout's list ("sender", "item"), which clears the
  // history when a region changed.
  void audioFilePlayerEditingDone(const CfRef& object);
  void replaceProjectAudioFile(const CfRef& object);
  // Replacing the region at the index by another file. Through the open
  // panel with the options view (which may replace the project's file
  // instead); through the options sheet for a known file (0 when the sheet
  // opened); by URL (imported into the project at the layout's rate); and
  // the core, which puts the new region in the old one's place in one undo
  // step, the regions after following when the length is not kept. Each
  // failure is told in an alert and changes nothing.
  void replaceAudioCDRegion(int64_t index);
  virtual OSStatus replaceAudioCDRegion(int64_t index, const CfURL* url);
  void replaceAudioCDRegion(int64_t index, const CfURL* url, bool keepLen, bool keepCDTexts, bool keepInsertFXs);
  void replaceAudioCDRegion(int64_t index, const Ref<XAudioCDAudioRegion>& with, bool keepLen, bool keepCDTexts,
                            bool keepInsertFXs);
  // The current region's effect windows, then the layout's own.
  void hideAllPlugInEditorWindows(bool hide) override;
  void restoreAllPlugInEditorWindowsState() override;
  // One region and CD track per region, or per marker-delimited range, of
  // the project file; 0 or the failure (reported here).
  virtual OSStatus audioFileRegionsToAudioCDLayout(const CfURL* url);
  virtual OSStatus audioFileMarkersToAudioCDLayout(const CfURL* url);

  // ---- Region lookups and properties (by index, ID or frame) ----
  bool setCurrentAudioCDRegionIndex(int64_t index, bool broadcast = true);
  Ref<XAudioCDAudioRegion> currentAudioCDRegion() const;
  Ref<XAudioCDAudioRegion> prevAudioCDRegionByIndex(int64_t index) const;
  Ref<XAudioCDAudioRegion> nextAudioCDRegionByIndex(int64_t index) const;
  // kNone when absent.
  int64_t audioCDRegionIndexByID(uint64_t uniqueID) const;
  // The regions over the frame, in list order.
  std::vector<Ref<XAudioCDAudioRegion>> audioCDRegionsListAt(uint64_t frame) const;
  bool isAFrameOnAudioCDRegionOverlap(uint64_t frame) const;
  // The last region over the playback position; 0 when none.
  int64_t audioCDRegionIndexAtPlayback();
  void resetAudioCDRegionIndexAtPlayback() { regionIndexCachePosition_ = UINT64_MAX; }
  // Overlaps with and gap after the neighbours; 0 without them.
  uint64_t nextRegionOverlappingLength(int64_t index) const;
  uint64_t prevRegionOverlappingLength(int64_t index) const;
  uint64_t prevRegionGapLength(int64_t index) const;
  // One undo step before a series of setter calls; NO without the region.
  bool willSetAudioCDRegionLength(uint64_t uniqueID);
  bool willSetAudioCDRegionOffset(uint64_t uniqueID);
  bool willSetAudioCDRegionFadeInLength(uint64_t uniqueID);
  bool willSetAudioCDRegionFadeOutLength(uint64_t uniqueID);
  bool willSetAudioCDRegionGain(uint64_t uniqueID);
  // The curve handles: one undo step and the cursor to the fade.
  void willSetAudioCDRegionFadeInCntrlPoint(uint64_t uniqueID);
  void willSetAudioCDRegionFadeOutCntrlPoint(uint64_t uniqueID);
  // A length of 0 changes nothing; both answer the value afterwards.
  uint64_t setAudioCDRegionLength(uint64_t uniqueID, uint64_t length);
  uint64_t setAudioCDRegionOffset(uint64_t uniqueID, uint64_t offset);
  // Each its own undo step.
  void setAudioCDRegionTitle(uint64_t uniqueID, const std::string& title);
  void setAudioCDRegionComment(uint64_t uniqueID, const std::string& comment);
  // The title, or "title - n" with the first n no region bears (case
  // ignored).
  std::string newAudioCDRegionTitle(const std::string& title) const;
  // What removing the region with its followers shifted would close; -50
  // without the region.
  OSStatus audioCDRegionExposedRange(uint64_t uniqueID, uint64_t* from, uint64_t* to) const;
  // Setters change the region under the lock; they open no undo step.
  uint64_t setAudioCDRegionFadeInLength(uint64_t uniqueID, uint64_t frames);
  uint64_t setAudioCDRegionFadeOutLength(uint64_t uniqueID, uint64_t frames);
  void setAudioCDRegionGain(uint64_t uniqueID, float gain);
  // Mode 1 (AUTO) gives the fade the overlap's length.
  void setAudioCDRegionFadeInMode(uint64_t uniqueID, int32_t mode, bool allowsUndo = true);
  void setAudioCDRegionFadeOutMode(uint64_t uniqueID, int32_t mode, bool allowsUndo = true);

  // With Shift held the neighbour (previous for a fade-in, next for a
  // fade-out) gets the mirrored point or the same type.
  void setAudioCDRegionFadeInCntrlPoint(uint64_t uniqueID, float x, float y);
  void setAudioCDRegionFadeOutCntrlPoint(uint64_t uniqueID, float x, float y);
  void setAudioCDRegionFadeInCurveToLinear(uint64_t uniqueID);
  void setAudioCDRegionFadeOutCurveToLinear(uint64_t uniqueID);
  void setAudioCDRegionFadeInCurveType(uint64_t uniqueID, int32_t type);
  void setAudioCDRegionFadeOutCurveType(uint64_t uniqueID, int32_t type);

  // ---- Moving regions ----
  // Moves the region and all after it by the clamped delta.
  void shiftAudioCDRegion(uint64_t uniqueID, int64_t delta, bool shiftNextRegions = true);
  // The delta limited so that no region passes its previous one, at most
  // two sound at a frame and none starts before the first-track pause.
  int64_t checkRegionShiftValue(int64_t delta, uint64_t uniqueID, bool nextRegionsCanShift) const;
  // AUTO fades of the region and its neighbours take the overlaps' lengths.
  void syncFadesInOutLengthToAutoModes(uint64_t uniqueID);
  // The delta limited for an edge move (side 0 left, else right): inside
  // the file, after the first-track pause, overlapping only the neighbours.
  int64_t checkRegionExtendValue(int64_t delta, uint64_t uniqueID, int32_t side) const;
  // Extensions move one edge; the regions after stay.
  void extendLeft(uint64_t uniqueID, int64_t delta);
  void extendRight(uint64_t uniqueID, int64_t delta);
  // Trims move one edge; the regions after follow the end.
  void trimLeft(uint64_t uniqueID, int64_t delta);
  void trimRight(uint64_t uniqueID, int64_t delta);
  // Mouse editing by drag ID: 0 shift, 1 trim left, 2 trim right, 3 extend
  // left, 4 extend right; the delta is measured from the press point.
  void clickOnAudioCDRegion(uint64_t uniqueID, uint64_t frame, uint64_t keyModifiers, int32_t dragFuncID);
  void startDragAudioCDRegion(uint64_t uniqueID, uint64_t frame, uint64_t keyModifiers, int32_t dragFuncID);
  void dragAudioCDRegion(uint64_t uniqueID, int64_t delta, uint64_t keyModifiers, int32_t dragFuncID);
  void endDragAudioCDRegion(uint64_t uniqueID, uint64_t frame, uint64_t keyModifiers, int32_t dragFuncID);
  // A frame of the region as a layout frame; 0 without the region.
  uint64_t regionFrameToAudioCDLayoutFrame(uint64_t uniqueID, uint64_t frame) const;
  // Makes the region current, and the CD track at its offset when asked.
  void setCurrentAudioCDRegionIndex(int64_t index, bool setCurrentCDTrack, bool broadcast);
  // Shows the zero-length warning once a run unless suppressed; YES when shown.
  bool checkAudioCDRegionsAndShowWarnings();
  bool checkCDTracksAndShowWarnings();

  // ---- Navigation on the disc (each move is the next start-play position) ----
  // Also makes the region and the CD track there current.
  void setPlaybackPosition(uint64_t position) override;
  // The nearest stop before / after the frame: CD-track markers, regions
  // and generic markers (and the cursor when asked); after the last, the end.
  uint64_t prevMarkerPosition(uint64_t frame, bool includePBCursor) const;
  uint64_t nextMarkerPosition(uint64_t frame, bool includePBCursor) const;
  using XAudioTransportUser::nextMarkerPosition;
  using XAudioTransportUser::prevMarkerPosition;
  // To the offset from the start of the CD track (kind 2) or the first
  // region (kind 1) at the playback position, else to the offset itself.
  void doGoTo(uint64_t offset, int32_t relativeTo);
  using XAudioTransportUser::doGoTo;
  void goToNextCDTrack(uint64_t frame);
  // Within half a second of a track's start (allowDoubleClick) to the
  // previous track, else to the start of the track at the frame.
  void goToPrevCDTrack(uint64_t frame, bool allowDoubleClick);
  void doGoToNextAudioCDRegion(uint64_t frame);
  void doGoToPrevAudioCDRegion(uint64_t frame);
  void doGoToNextAudioCDRegion() { doGoToNextAudioCDRegion(currentPosition()); }
  void doGoToPrevAudioCDRegion() { doGoToPrevAudioCDRegion(currentPosition()); }
  void doGoToCurrentAudioCDRegion();
  void doGoToCDTrackByIndex(uint64_t index);

  // ---- Keys and commands ----
  // "0" to the start (and the base's "0"), "1" to "9" to that track index;
  // other keys the base's.
  bool doTransportKeyDown(const CfRef& sender, const XKeyEvent& event) override;
  // Ctrl shortcuts (alone or with exactly one of Shift, Alt, Meta) run
  // their command when it is enabled; everything else goes to the base.
  bool keyDown(const CfRef& sender, const XKeyEvent& event) override;
  // The layout's commands, named by their selectors: remAudioRegionButton:,
  // replaceAudioRegionButton:, removeAudioRegionAtPlayback:,
  // removeAllAudioRegions:, splitAudioRegionAtPlayback:,
  // audioRegionNormalizeCurrent:, audioRegionNormalizeAll:,
  // audioRegionNormalizeAudioCD:, audioRegionFadeInMode:,
  // audioRegionFadeOutMode:, replaceAudioRegionWProjectFile:, cdTrackRemove:,
  // cdTrackRemoveAll:, cdTrackSplitAtPlayback:, setAllCdTracksPauseLength:,
  // playbackToNextAudioRegion:, playbackToPrevAudioRegion:,
  // cursorToRegionShifter:, cursorToRegionCutter:, cursorToCDTrack:,
  // editModeToEasy:, editModeToAdvanced:, audioCDImportAudioRegion:,
  // audioCDExportCueList:, the ten audioCDExport...: commands and importDDP.
  // The transport's own commands pass to the base.
  bool validateAction(std::string_view action) const override;
  void performAction(std::string_view action, const CfRef& sender) override;
  static bool isAudioCDLayoutAction(std::string_view action);
  // The folder chooser's answer: user data 1 the DDP import, 2 and 3 the
  // per-track exports; other data is ignored.
  void userChoseURL(const CfRef& sender, const CfURL* url, const CfRef& userData);

  // ---- CD tracks: lookups (a missing track gives none, 0 or "") ----
  std::vector<Ref<XAudioCDTrack>> cdTracksList() const;
  int64_t numOfCDTracks() const;
  Ref<XAudioCDTrack> cdTrackAtIndex(int64_t index) const;
  int64_t cdTrackIndex(const XAudioCDTrack* track) const;
  int64_t cdTrackUniqueIDToIndex(uint64_t uniqueID) const;
  Ref<XAudioCDTrack> cdTrackByUniqueID(uint64_t uniqueID, int64_t* index = nullptr) const;
  // kNone for a missing track.
  int64_t cdTrackIndexToUniqueID(int64_t index) const;
  Ref<XAudioCDTrack> copyCdTrackAtIndex(int64_t index) const;
  Ref<XAudioCDTrack> copyCdTrackByUniqueID(uint64_t uniqueID) const;
  // The tracks starting in [from, to), in order.
  std::vector<Ref<XAudioCDTrack>> cdTrackListFrom(uint64_t from, uint64_t to) const;
  // Each track's pause marker, then its start marker.
  std::vector<Ref<XAudioMarker>> cdTrackMarkersList() const;
  Ref<XAudioMarker> cdTrackStartMarker(int64_t index) const;
  Ref<XAudioMarker> cdTrackPauseMarker(int64_t index) const;
  Ref<XAudioMarker> cdTrackStartMarkerByMarkerID(uint64_t markerID) const;
  Ref<XAudioMarker> cdTrackPauseMarkerByMarkerID(uint64_t markerID) const;
  Ref<XAudioCDTrack> cdTrackByCdStartMarkerID(uint64_t markerID) const;
  Ref<XAudioCDTrack> cdTrackByCdPauseMarkerID(uint64_t markerID) const;
  // The start marker is asked first.
  Ref<XAudioCDTrack> cdTrackByCdMarkerID(uint64_t markerID) const;
  // Per-index values; a missing track gives none, "", NO, 0 or "-".
  Ref<XAudioCDTextRecord> cdTrackCDTextRecord(int64_t index) const;
  std::string cdTrackTitle(int64_t index) const;
  std::string cdTrackIsrcCode(int64_t index) const;
  std::string cdTrackComment(int64_t index) const;
  bool cdTrackPauseLocked(int64_t index) const;
  int64_t cdTrackPreGapMode(int64_t index) const;
  std::string cdTrackPreGapModeText(int64_t index) const;
  bool cdTrackCopyProtection(int64_t index) const;
  bool cdTrackPreEmphasis(int64_t index) const;
  int64_t cdTrackUniqueID(int64_t index) const;
  // The track a frame belongs to: the one starting there, else the last
  // whose next track's first frame lies after the frame.
  Ref<XAudioCDTrack> cdTrackAtFrame(uint64_t frame, int64_t* index = nullptr) const;
  int64_t cdTrackIndexAtFrame(uint64_t frame) const;
  // The track whose pause holds the frame; null elsewhere.
  Ref<XAudioCDTrack> isAFrameOnPreGap(uint64_t frame) const;
  Ref<XAudioCDTrack> isAFrameOnCDTrackStart(uint64_t frame) const;
  Ref<XAudioCDTrack> isAFrameOnCDTrackFirstFrame(uint64_t frame) const;
  // audioCDLength without the track.
  uint64_t cdTrackStart(int64_t index) const;
  uint64_t cdTrackPause(int64_t index) const;
  // To the next track's first frame, the last to the disc's end; 0 for a
  // broken order.
  uint64_t cdTrackLength(int64_t index) const;
  uint64_t nextCdTrackFirstFrame(int64_t index) const;
  int64_t currentCDTrackIndex() const noexcept { return currentCDTrackIndex_; }
  Ref<XAudioCDTrack> currentCDTrack() const { return cdTrackAtIndex(currentCDTrackIndex_); }
  // Limited to the last track; none on an empty list.
  void setCurrentCDTrackIndex(int64_t index, bool broadcast = true);
  // And, when asked, the last region over the track's start current (the
  // layout's first region when it begins after it).
  void setCurrentCDTrackIndex(int64_t index, bool setCurrentAudioCDRegion, bool broadcast);
  int64_t cdTrackIndexAtPlayback();
  void resetCdTrackIndexAtPlayback() { trackIndexCachePosition_ = UINT64_MAX; }
  std::string newCDTrackTitle(const std::string& title) const;

  // ---- CD tracks: texts and flags (each its own undo step) ----
  void setCdTrackTitle(int64_t index, const std::string& title);
  void setCdTrackIsrcCode(int64_t index, const std::string& isrc);
  void setCdTrackComment(int64_t index, const std::string& comment);
  void setCdTrackCopyProtection(int64_t index, bool flag);
  void setCdTrackPreEmphasis(int64_t index, bool flag);
  // One undo step before a series of timing changes; NO, told, for the
  // first track (or the last one's length).
  bool willSetCdTrackStart(int64_t index);
  bool willSetCdTrackPause(int64_t index);
  bool willSetCdTrackLength(int64_t index);
  // NO, untold, for a missing track.
  bool willSetCDTextRecordData(int64_t index);
  // YES for a track starting inside a disc that is not empty; otherwise it
  // moves to the disc's last frame (0 when empty) with pause 0.
  bool checkIfCDTrackIntoAudioCD(XAudioCDTrack* track);
  // The disc's album, genre and year on the track's record.
  void initCdTrackID3Tags(XAudioCDTrack* track);
  // The same for every track, only where a field differs, in the step of
  // the disc edit.
  void updateCdTrackID3Tags();
  // The record copied to the next track (its ISRC's designation code plus
  // one) or to all others, each keeping its title.
  void copyCDTextToNext(int64_t index);
  void copyCDTextToAll(int64_t index);
  // The next ISRC: the five-digit designation code plus one; unchanged at
  // 99999 or for a code that fails the check.
  static std::string nextIsrcCode(const std::string& isrc);

  // ---- CD tracks: starts, pauses, modes, splits ----
  uint64_t setCdTrackStart(int64_t index, uint64_t start);
  uint64_t setCdTrackPause(int64_t index, uint64_t pause);
  uint64_t setCdTrackPauseAt(int64_t index, uint64_t frame);
  uint64_t setCdTrackLength(int64_t index, uint64_t length);
  // One pause for every track but the first (the dialog's command): a
  // locked one is left unless overridden, a too-short one gets what fits;
  // with shiftAudioRegions the region starting at a track's start moves
  // instead. One undo step; a warning when a track could not be set.
  void setAllCdTracksPause(uint64_t pause, bool shiftAudioRegions, bool overridePauseLock);
  // Generic markers and both ends of the transport's regions after the
  // frame (or at it, inclusive) move by delta, to no less than 0; the
  // region moves call it with the tracks' update.
  void updateMarkersOffsetsFrom(uint64_t frame, int64_t delta, bool fromWhereInclusive);
  void setCdTrackPauseLocked(int64_t index, bool locked);
  void setCdTrackPreGapMode(int64_t index, int64_t mode, bool showWarnings = true);
  // The pause a track gets when moved to the start; 0 on failure (logged).
  uint64_t pregapLength(int64_t index, uint64_t newCdTrackStart) const;
  bool isThereSpaceForPreGap(uint64_t frame, uint64_t preGap) const;
  // The one first track (start and pause the pregap, locked, MANUAL);
  // null without CD tracks.
  Ref<XAudioCDTrack> setupFirstCDTrack(const XAudioCDTextRecord* record, uint64_t preGap);
  // The user's split at a frame, refused with an alert where it cannot be.
  void splitCDTrackAt(uint64_t frame);
  void splitCDTrackAtCallback(uint64_t frame);
  // A new track from the frame with the pregap; null (with 'Loc|' in the
  // error for the user's mistakes) when it cannot be.
  Ref<XAudioCDTrack> splitCDTrack(const XAudioCDTextRecord* record, uint64_t frame, uint64_t preGap,
                                  Ref<XError>* error);
  // Tracks starting in [from, to) leave in one step.
  std::vector<Ref<XAudioCDTrack>> removeCDTracksFrom(uint64_t from, uint64_t to, bool broadcast = true);
  // The user's removals: refused, told, without CD tracks (silently), on
  // an empty list, in Easy mode and for the first track; otherwise asked
  // first unless that question is suppressed for the run.
  void removeCDTrack() { removeCDTrack(currentCDTrackIndex_); }
  void removeCDTrack(int64_t index);
  void removeAllCDTracks();
  void doRemoveCDTrack(int64_t index);
  void doRemoveAllCDTracks();
  // Tracks' listener: a record about to change opens the undo step "Set
  // CD-Track CD-Text"; a change is broadcast with the track.
  void XAudioCDTrackCdTextRecordWillChange(XAudioCDTrack* track, XAudioCDTextRecord* record) override;
  void XAudioCDTrackCdTextRecordChanged(XAudioCDTrack* track, XAudioCDTextRecord* record) override;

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

  // ---- A CD's limits (XAudioCDLayoutLimits.cpp) ----
  // NO, with the alert's error ('Locw'), when a new CD track would be the
  // 100th.
  bool roomForCDTrack(Ref<XError>* error) const;
  // Why the disc cannot be written as it stands: more than 99 tracks, or
  // (when written) a CD-Text too long for a CD; null when it can.
  Ref<XError> discRefusal(bool writeCDTexts) const;
  // The disc's length in CD sectors, rounded up, and whether it runs past
  // 79:59:74; "Longer than a CD holds (79:59:74)" then, else "".
  uint64_t audioCDLengthInSectors() const;
  bool isLongerThanACD() const { return audioCDLengthInSectors() > kCDCapacitySectors; }
  std::string longerThanACDText() const;
  // Asks before a disc longer than a CD is written (`what`: "exported",
  // "burned"); YES when it fits or the person goes on.
  bool askToWriteLongerThanACD(const char* what);

  // ---- Sound out: files, the DDP image and the imports ----
  // (XAudioCDLayoutRender.cpp, XAudioCDLayoutExports.cpp,
  // XAudioCDLayoutImports.cpp)
  // The DDP reader and writer come from a factory the application (or a
  // test) installs; without one the DDP commands fail with 'nilP'.
  using DDPFileManagerFactory = std::function<Ref<XDDP_DDPFileManager>()>;
  static void setDDPFileManagerFactory(DDPFileManagerFactory factory);
  static Ref<XDDP_DDPFileManager> newDDPFileManager();
  // Copies of the CD tracks with starts and pauses scaled from the layout's
  // rate to the rate (truncated, as the render scales its markers): the
  // track list of a DDP image or a burn at 44100 Hz.
  std::vector<Ref<XAudioCDTrack>> cdTracksListAtSampleRate(double sampleRate) const;
  // "title.ext" with the title made safe for one file name ("bin" for a
  // type without extension); an empty title becomes "Track NN" (the
  // one-based number).
  std::string cdTrackTitleToFileName(const std::string& title, uint32_t audioFileTypeID) const;
  // The track's file name, "NN - " in front when the settings ask; "" for
  // an index without a track.
  std::string cdTrackExportFileName(int64_t index, uint32_t audioFileTypeID) const;
  // The track's range: its start to the next track's start (or the end).
  Ref<XAudioSelection> cdTrackRange(int64_t index) const;
  // One file of the track, the destination chosen on the export panel.
  bool exportCDTrackAsAudioFile(uint64_t index, float preferredSampleRate, uint32_t preferredAudioFileTypeID);
  // One file of the range (nil: the disc), the destination and format
  // chosen on the export panel.
  bool exportAsAudioFile(const XAudioSelection* selection, float preferredSampleRate, uint32_t preferredAudioFileTypeID,
                         const std::string& preferredAudioFileName, const XAudioCDTextRecord* cdTextRecord);
  // Every CD track into a folder (chosen on the folder panel with the
  // format, channels and mix from the parameter dialog, or given); names
  // never overwrite each other or a file there.
  bool exportAllCDTracksAsAudioFiles(float preferredSampleRate, uint32_t preferredAudioFileTypeID);
  bool exportAllCDTracksAsAudioFiles(float preferredSampleRate, uint32_t preferredAudioFileTypeID,
                                     const CfURL* destFolderURL);
  bool exportAllCDTracksAsAudioFiles(const CfURL* destFolderURL, uint32_t audioFileTypeID,
                                     const AudioStreamBasicDescription* asbd, bool useAFExtExporter,
                                     int32_t mixMode = 0);
  // numOfChannels 1 makes mono files (the mix mode's mix of the layout's
  // channels); 0 leaves the channels to the encoder's settings.
  bool exportAllCDTracksAsMp3AudioFiles(const CfURL* destFolderURL, uint32_t numOfChannels = 0, int32_t mixMode = 0);
  // One file each; the file at the URL is replaced only by a complete
  // render (a failure or cancel leaves it as it was).
  bool exportAsPCMAudioFile(const CfURL* url, const XAudioSelection* selection, const XAudioCDTextRecord* cdTextRecord,
                            uint32_t audioFileTypeID, const AudioStreamBasicDescription* asbd, bool applyDither,
                            int32_t mixMode, Ref<XError>* error);
  bool exportAsAudioFileByAFExtExporter(const CfURL* url, const XAudioSelection* selection, uint32_t audioFileTypeID,
                                        const AudioStreamBasicDescription* asbd, Ref<XError>* error);
  bool exportAsMp3AudioFile(const CfURL* url, const XAudioSelection* selection, const XAudioCDTextRecord* cdTextRecord,
                            Ref<XError>* error, uint32_t numOfChannels = 0, int32_t mixMode = 0);
  // The texts a file of the layout carries: a copy of the record (a track's
  // or the disc's) with the disc's performer where it has none and, for the
  // album, the disc's ID3 album or else the disc's title. The disc record's
  // code field holds the catalogue number, never a recording code: a file
  // of the disc carries no ISRC.
  Ref<XAudioCDTextRecord> fileTagRecord(const XAudioCDTextRecord* record) const;
  // The project's lossless m4a of every track, or the current one.
  OSStatus exportAllCDTracksAsITunesPlus(const CfURL* destFolderURL);
  OSStatus exportCurrentCDTrackAsITunesPlus(const CfURL* destFolderURL);
  // The DDP command: refused on an empty layout, else the options panel.
  void exportAsDDP();
  // Whether the DDP command may go on into `folder` (its own set when
  // intoFolder, else a new folder made in it); false after an alert.
  bool ddpExportMayStart(const std::string& folder, bool intoFolder);
  // The disc rendered in whole CD frames to a 16-bit stereo 44100 Hz image
  // and the DDP folder written around it; 0 or the failure.
  OSStatus exportAsDDP(const CfURL* folder, bool writeCDTexts, bool applyDither, int64_t stringEncoderID);
  OSStatus doExportAsDDP(const CfURL* folder, bool writeCDTexts, bool applyDither, int64_t stringEncoderID,
                         const CfURL* binFile);
  // The disc data file the DDP export and the burn take: the whole disc from
  // the first track's pause, headerless 16-bit stereo 44100 Hz, in whole CD
  // frames, into a new file at the URL. 0 or the failure.
  OSStatus renderDiscDataFile(const CfURL* binFile, bool applyDither);
  // The imports. DDP and older disc images replace the layout.
  void importDDP(const CfURL* folder);
  // The tracks after the first are kept when they start after the track
  // kept before them and before `end`; numbers gets the kept ones' numbers
  // (from 1), leftOut the others'.
  static std::vector<Ref<XAudioCDTrack>> tracksInsideAudio(const std::vector<Ref<XAudioCDTrack>>& tracks, uint64_t end,
                                                           std::vector<size_t>* numbers, std::vector<size_t>* leftOut);
  // The image frame of a DDP folder's first track: its start less the
  // folder's audio offset (the disc frame of the image's first frame), 0
  // with a warning when it starts before the image. Disc frame d of the
  // tracks is image frame d - (first start - this).
  static uint64_t ddpFirstTrackInImage(const std::vector<Ref<XAudioCDTrack>>& tracks, uint64_t audioFileOffset);
  // The one alert's text for the tracks of `what` ("DDP folder") left out.
  static std::string leftOutText(const char* what, const std::vector<size_t>& leftOut, size_t total);
  Ref<CfURL> doImportDDP(const CfURL* folder);
  // An older disc-image file (AIFF at 44100 Hz with the older application
  // chunk): nil asks for the file; NO when refused, cancelled or failed.
  bool importBREVv4CDROMImageFile(const CfURL* url);
  // Replaces the CD tracks (the layout becomes their listener).
  void setCdTracksList(const std::vector<Ref<XAudioCDTrack>>& tracks);
  OSStatus audioFileMarkersToAudioCDLayout2(const CfURL* url);
  bool audioFileRegionsToAudioCDLayoutCallback(const CfURL* url);
  bool audioFileMarkersToAudioCDLayoutCallback(const CfURL* url);
  // The first read failure of the regions during an offline render (0:
  // none); real-time playback ignores them.
  OSStatus offlineReadStatus() const noexcept { return offlineReadStatus_; }

  // ---- Undo: the transport's state and the region list ----
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  using XAudioTransportUser::doUndoState;

  // The restore entry "XAudioCDLayout": "cursorMode", "editMode",
  // "listOfItemNames", "audioCDRegionProjectRestores", "cdTracksProjectRestores",
  // "currentAudioCDRegionIndex", with the sound-source base's entry inside.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;
  // Whether the last project restore left out a region, a track or the
  // whole entry.
  bool refusedOnRestore() const noexcept { return refusedOnRestore_; }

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
  // The read buffers of the regions that reach into [from, to), made before
  // a play or a render reads them (main thread); every region's dropped.
  void prepareRegionsToRead(uint64_t from, uint64_t to);
  void releaseRegionsReadStorage();
  // A region that joins a playing layout is made ready for the audio thread.
  void readyJoiningRegion(XAudioCDAudioRegion& region);
  // One playback block: layout frames from the position through the sends,
  // resampled into the output buffers. Audio thread, lock held.
  uint32_t fillPlaybackBlock(uint32_t frames, float outSampleRate);
  uint32_t giveBlock(float* const* buffers, uint32_t frames, uint64_t position, bool async);
  void rampOutputs(uint32_t frames);

  void updateAudioCDRegionOffsetsBy(uint64_t uniqueID, int64_t delta, bool fromWhereInclusive);
  // Tracks whose start lies at or after (inclusive) the frame move by delta.
  void updateCDTracksOffsetsFrom(uint64_t frame, int64_t delta, bool fromWhereInclusive);
  void setFadeMode(uint64_t uniqueID, int32_t mode, bool allowsUndo, bool fadeIn);
  uint64_t setFadeLength(uint64_t uniqueID, uint64_t frames, bool fadeIn);
  bool willSetTrackTiming(int64_t index, const char* undoName);
  bool willSetRegion(uint64_t uniqueID, const char* undoName, int cursor);
  // The title, or "title - n" for the first n that none of the titles
  // matches, case ignored.
  static std::string firstFreeTitle(const std::string& title, const std::vector<std::string>& titles);
  int64_t trackShiftLimit(uint64_t from) const;
  void regionEdgeMoved(const Ref<XAudioCDAudioRegion>& region, const char* message);
  void regionUnderAndBefore(uint64_t frame, Ref<XAudioCDAudioRegion>& under, Ref<XAudioCDAudioRegion>& before) const;
  void setFadeCntrlPoint(uint64_t uniqueID, float x, float y, bool fadeIn);
  void setFadeCurveType(uint64_t uniqueID, int32_t type, bool fadeIn);
  void moveCursorToFade(const XAudioCDAudioRegion& region, bool fadeIn);
  void setTrackFlag(int64_t index, const char* undoName, const std::function<void(XAudioCDTrack&)>& change);
  void setToManual(XAudioCDTrack& track);
  // The given record, else the file's (as the settings say) or the default.
  Ref<XAudioCDTextRecord> recordForNewTrack(const XAudioCDAudioRegion& region, const XAudioCDTextRecord* given) const;
  // A track just opened for a new region takes the class defaults: AUTO
  // mode, or the pause (when asked) with the default lock; records no step.
  void settleNewTrack(const XAudioCDTrack* track, bool setPause, uint64_t pause);
  Ref<XAudioCDAudioRegion> makeRegion(const Ref<XAudioFile>& file, const XAudioSelection* selection,
                                      const Ref<CfString>& title);
  std::vector<Ref<XAudioCDTrack>> takeOutAudioCDRegion(uint64_t uniqueID, bool shiftNextRegions, bool disposeIt);
  OSStatus checkForReplacingURL(const CfURL* url, const CfURL* byURL, bool checkRate) const;
  // The commands behind the selectors.
  void removeCurrentAudioCDRegion();
  void replaceCurrentAudioCDRegion();
  void removeAudioRegionAtPlayback();
  void cutAtPlayback();
  void splitCDTrackAtPlayback();
  void normalizeCurrentAudioCDRegion();
  void audioRegionNormalizeAll();
  void audioRegionNormalizeAudioCD();
  void setAllCdTracksPauseLength();
  void audioCDExportCueList();
  void importAudioRegionFromFile();
  void exportCommand(std::string_view action);
  void importDDP();
  // 1 / the peak of the region's own range of its file; 0 for silence.
  float regionNormFactor(const XAudioCDAudioRegion& region) const;
  uint64_t removeItemObserver_ = 0;
  bool removeConfirmSuppressed_ = false;
  bool removeAllConfirmSuppressed_ = false;
  bool cutPreGapWarningSuppressed_ = false;
  bool syncingID3_ = false;
  void discRecordChanged(const CfObject* sender);

  int32_t cursorMode_ = 0;
  int32_t editMode_ = 0;
  bool writeAudioCDTextsToDisc_ = false;
  int64_t lastTrimDelta_ = 0;
  int64_t currentAudioCDRegionIndex_ = kNone;
  int64_t currentCDTrackIndex_ = kNone;
  // Playback position and index found there; all ones: not valid.
  uint64_t regionIndexCachePosition_ = UINT64_MAX;
  int64_t regionIndexCache_ = 0;
  uint64_t trackIndexCachePosition_ = UINT64_MAX;
  int64_t trackIndexCache_ = 0;
  Ref<XAudioCDTextRecord> audioCDTextRecord_;
  uint64_t discWillChangeObserver_ = 0;
  uint64_t discChangedObserver_ = 0;
  uint64_t undoHistoryClears_ = 0;
  bool useCDTracks_ = true;
  bool checkOfCDTrackWarnings_ = true;
  bool checkOfAudioCDRegionsWarnings_ = true;
  bool useRedBookPreGap_ = true;
  bool onOfflineProcessing_ = false;
  bool filledWithData_ = false;
  bool mustApplyRamp_ = false;
  // Written by the render thread under the lock.
  OSStatus offlineReadStatus_ = 0;
  // While the base restores the transport of an undo state.
  bool restoringTransport_ = false;
  bool refusedOnRestore_ = false;

  // Changed on the main thread under the lock, read by renders under it.
  std::vector<Ref<XAudioCDAudioRegion>> regions_;
  std::vector<Ref<XAudioCDTrack>> tracks_;
  // Read by the audio thread without the lock.
  std::atomic<uint64_t> audioCDLength_{0};
  std::atomic<double> audioCDSampleRate_{44100.0};

  Ref<XAudioBufferUser> buffers_;
  std::vector<float> lastSamples_;
  std::vector<float*> writeAt_;
};
