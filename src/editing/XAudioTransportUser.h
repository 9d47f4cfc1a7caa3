#pragma once
// The transport base of every playable source: the playing states and their
// commands (play, stop, pause, winding, scrub, every go-to, the pre-roll),
// the announcement of each play and stop on the notification centre and
// following a master transport in sync mode; the selection with its mouse
// gesture and auto-zero hook, the cycle, the loop markers with their locks;
// the generic markers and regions; the key map and the actions; undo,
// archive and project state.
//
// Threads: everything runs on the main thread except what the real-time
// side reads: currentPlayingState, the position, the direction and the
// pitch ratio (atomics), and the selection and cycle, which change under the
// source's lock the renderer also takes. Positions are 64-bit frames
// throughout; no move passes through single precision.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "audiofile/XAudioSelection.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfArray.h"

struct Notification;
class XAudioLoop;
class XAudioMarker;
class XAudioRegion;
class XLoopWindowTool;

inline constexpr const char kXMasterTransportPlayingStateChanged[] = "kXMasterTransportPlayingStateChanged";
inline constexpr const char kXMasterTransportSenderKey[] = "kXMasterTransportSenderKey";
inline constexpr const char kXMasterTransportNewStateKey[] = "kXMasterTransportNewStateKey";
inline constexpr const char kXMasterTransportPrmKey[] = "kXMasterTransportPrmKey";
inline constexpr const char kXMasterTransportCmdKey[] = "kXMasterTransportCmdKey";
inline constexpr const char kXMasterTransportTimeSecondsKey[] = "kXMasterTransportTimeSecondsKey";

// Receiver messages.
inline constexpr const char kXAudioTransportUserPlayingStateChanged[] = "kXAudioTransportUserPlayingStateChanged";
inline constexpr const char kXAudioTransportUserSyncModeChanged[] = "kXAudioTransportUserSyncModeChanged";
inline constexpr const char kXAudioTransportUserAudioSelectionChanged[] = "kXAudioTransportUserAudioSelectionChanged";
inline constexpr const char kXAudioTransportUserStartAudioSelectionChange[] =
    "kXAudioTransportUserStartAudioSelectionChange";
inline constexpr const char kXAudioTransportUserEndAudioSelectionChange[] =
    "kXAudioTransportUserEndAudioSelectionChange";
inline constexpr const char kXAudioTransportUserCycleChanged[] = "kXAudioTransportUserCycleChanged";
inline constexpr const char kXAudioTransportUserAudioLoopStartChanged[] = "kXAudioTransportUserAudioLoopStartChanged";
inline constexpr const char kXAudioTransportUserAudioLoopEndChanged[] = "kXAudioTransportUserAudioLoopEndChanged";
inline constexpr const char kXAudioTransportUserAudioLoopChanged[] = "kXAudioTransportUserAudioLoopChanged";
inline constexpr const char kXAudioTransportUserAudioLoopStartLocked[] = "kXAudioTransportUserAudioLoopStartLocked";
inline constexpr const char kXAudioTransportUserAudioLoopEndLocked[] = "kXAudioTransportUserAudioLoopEndLocked";
inline constexpr const char kXAudioTransportUserGenericMarkerAdded[] = "kXAudioTransportUserGenericMarkerAdded";
inline constexpr const char kXAudioTransportUserGenericMarkerRemoved[] = "kXAudioTransportUserGenericMarkerRemoved";
inline constexpr const char kXAudioTransportUserGenericMarkerRemovedAll[] =
    "kXAudioTransportUserGenericMarkerRemovedAll";
inline constexpr const char kXAudioTransportUserGenericMarkerRenamed[] = "kXAudioTransportUserGenericMarkerRenamed";
inline constexpr const char kXAudioTransportUserGenericMarkerLocked[] = "kXAudioTransportUserGenericMarkerLocked";
inline constexpr const char kXAudioTransportUserGenericMarkersMoved[] = "kXAudioTransportUserGenericMarkersMoved";
inline constexpr const char kXAudioTransportUserGenericMarkerSelected[] = "kXAudioTransportUserGenericMarkerSelected";
inline constexpr const char kXAudioTransportUserGenericMarkerSelAll[] = "kXAudioTransportUserGenericMarkerSelAll";
inline constexpr const char kXAudioTransportUserMarkerSelected[] = "kXAudioTransportUserMarkerSelected";
inline constexpr const char kXAudioTransportUserStartDraggingMarker[] = "kXAudioTransportUserStartDraggingMarker";
inline constexpr const char kXAudioTransportUserDraggingMarker[] = "kXAudioTransportUserDraggingMarker";
inline constexpr const char kXAudioTransportUserEndDraggingMarker[] = "kXAudioTransportUserEndDraggingMarker";
inline constexpr const char kXAudioTransportUserAudioFileRegionAdded[] = "kXAudioTransportUserAudioFileRegionAdded";
inline constexpr const char kXAudioTransportUserAudioFileRegionRemoved[] = "kXAudioTransportUserAudioFileRegionRemoved";
inline constexpr const char kXAudioTransportUserAudioFileRegionRemovedAll[] =
    "kXAudioTransportUserAudioFileRegionRemovedAll";
inline constexpr const char kXAudioTransportUserAudioFileRegionRemovedVisible[] =
    "kXAudioTransportUserAudioFileRegionRemovedVisible";
inline constexpr const char kXAudioTransportUserAudioFileRegionHidden[] = "kXAudioTransportUserAudioFileRegionHidden";
inline constexpr const char kXAudioTransportUserAudioFileRegionUpdateAll[] =
    "kXAudioTransportUserAudioFileRegionUpdateAll";
inline constexpr const char kXAudioTransportUserAudioFileRegionMoved[] = "kXAudioTransportUserAudioFileRegionMoved";
inline constexpr const char kXAudioTransportUserAudioFileRegionRenamed[] = "kXAudioTransportUserAudioFileRegionRenamed";
inline constexpr const char kXAudioTransportUserDoHZoomIn[] = "kXAudioTransportUserDoHZoomIn";
inline constexpr const char kXAudioTransportUserDoHZoomOut[] = "kXAudioTransportUserDoHZoomOut";
inline constexpr const char kXAudioTransportUserDoVZoomIn[] = "kXAudioTransportUserDoVZoomIn";
inline constexpr const char kXAudioTransportUserDoVZoomOut[] = "kXAudioTransportUserDoVZoomOut";
inline constexpr const char kXAudioTransportUserDoHVMaxZoomOut[] = "kXAudioTransportUserDoHVMaxZoomOut";
inline constexpr const char kXAudioTransportUserDoZoomOnSelection[] = "kXAudioTransportUserDoZoomOnSelection";

enum : int32_t {
  kXAudioTransportUserStopped = 0,
  kXAudioTransportUserPlaying = 1,
  kXAudioTransportUserFastForward = 2,
  kXAudioTransportUserFastBackward = 3,
  kXAudioTransportUserScrubbing = 4,
};

enum : int32_t {
  kXMasterTransportPlayCmd = 0,
  kXMasterTransportStopCmd = 1,
  kXMasterTransportPauseCmd = 2,
  kXMasterTransportScrubCmd = 3,
  kXMasterTransportStartFFCmd = 4,
  kXMasterTransportStopFFCmd = 5,
  kXMasterTransportStartFBCmd = 6,
  kXMasterTransportStopFBCmd = 7,
  kXMasterTransportGoToCmd = 8,
};

enum : int32_t {
  kXAudioTransportUserCycleOff = 0,
  kXAudioTransportUserCycleLoop = 1,
  kXAudioTransportUserCycleAll = 2,
  kXAudioTransportUserCycleSelection = 3,
};

// The anchor of a Shift range selection when there is none.
inline constexpr int64_t kXNoMarkerIndex = INT64_MAX;

class XAudioTransportUser : public XAudioGenerator, public XAudioSelectionDelegate {
public:
  static constexpr const char kClassName[] = "XAudioTransportUser";
  // Key of the transport's part of undo and project states.
  static constexpr const char kStateKey[] = "XAudioTransportUser";

  // init: the source's initialiser, the transport fields, the observers.
  explicit XAudioTransportUser(uint32_t numOfChannels = 2);

  // Reads an archive written by encodeWithCoder; null, and the coder failed
  // with a text, when a value is missing where it must not be or of a wrong type.
  static Ref<XAudioTransportUser> initWithCoder(KeyedUnarchiver& coder);
  // Registers this class and the classes its archive holds.
  static void registerArchiveClass();

  static bool defaultPreRollON();
  static void setgDefaultPreRollON(bool on);
  static uint32_t defaultPostRollLength();
  static void setgDefaultPostRollLength(uint32_t msecs);

  void dispose() override;

  // ---- Playing state ----
  int32_t playingState() const noexcept { return playingState_; }
  // Accepts 0 to 6; broadcasts when the state changes.
  virtual void setPlayingState(int32_t state);
  int32_t currentPlayingState() const noexcept { return currentPlayingState_.load(std::memory_order_acquire); }
  void setCurrentPlayingState(int32_t state) noexcept { currentPlayingState_.store(state, std::memory_order_release); }
  int32_t prevPlayingState() const noexcept { return prevPlayingState_; }
  bool isPlaying() const noexcept { return playingState_ != kXAudioTransportUserStopped; }
  int32_t playbackDirection() const noexcept { return playbackDirection_.load(std::memory_order_relaxed); }
  void setPlaybackDirection(int32_t direction) noexcept;
  int32_t prevPlaybackDirection() const noexcept { return prevPlaybackDirection_; }
  float currentPitchRatio() const noexcept { return currentPitchRatio_.load(std::memory_order_relaxed); }
  // Players clip it and follow it with their scrub filter.
  virtual void setCurrentPitchRatio(float r) { currentPitchRatio_.store(r, std::memory_order_relaxed); }
  bool isPreRollON() const noexcept { return preRollON_; }
  void setPreRollON(bool on) noexcept { preRollON_ = on; }
  // The pre-roll setting (milliseconds) in frames at the source's rate.
  uint64_t preRollLength() const;
  uint64_t lastStartPlayPosition() const noexcept { return lastStartPlayPosition_; }
  void setLastStartPlayPosition(uint64_t p) noexcept { lastStartPlayPosition_ = p; }
  int32_t syncMode() const noexcept { return syncMode_; }
  void setSyncMode(int32_t mode);
  // The base's limit, then the cycle end while the cycle (or the loop in
  // cycle mode 1) bounds playback.
  uint64_t maxPlaybackPosition(uint64_t proposed) const override;

  // ---- Commands (main thread) ----
  virtual void doPlay(int32_t direction);
  virtual void doStop(bool goBack);
  // Stops with the space-bar return rule of the settings.
  void doStop();
  virtual void doPause();
  virtual void doAudioScrub();
  void doStartFastForward();
  void doStopFastForward();
  void doStartFastBackward();
  void doStopFastBackward();
  void doSwitchPlayState();
  void doSwitchPauseState();
  void doSpaceBarKey();
  void doReturnKey();
  virtual void doGoTo(uint64_t position);
  void doGoToStart();
  // Nothing here; a source with an end goes there.
  virtual void doGoToEnd();
  void doGoToNextMarker();
  void doGoToPrevMarker();
  void doGoToNextMarker(uint64_t from);
  void doGoToPrevMarker(uint64_t from);
  void doGoToLoopStart();
  void doGoToLoopEnd();
  // 0: the start; n: the n-th generic marker in position order.
  void doGoToMarkerByIndex(uint64_t n);

  // ---- Master transport ----
  void notifyMasterTransportCmd(int32_t command, int64_t prm);
  void masterTransportCmd(const Notification& notification);
  // Whether the project counts `sender` among its master transports; NO
  // outside a project. Subclasses narrow it.
  virtual bool isValidMasterTransport(const XAudioTransportUser* sender) const;
  // True for the process's master clock.
  virtual bool isMasterTransportClock() const { return false; }
  // Position in seconds as announced: milliseconds in double, narrowed to float.
  float currentPositionInSeconds() const;

  // ---- Selection ----
  Ref<XAudioSelection> audioSelection() const;
  uint64_t audioSelectionStart() const;
  uint64_t audioSelectionLength() const;
  uint64_t audioSelectionEnd() const;
  int32_t audioSelectionChannelID() const;
  bool isThereAudioSelection() const;
  bool isInsideSelection(uint64_t p) const;
  uint64_t limitIntoAudioSelection(uint64_t p) const;
  uint64_t audioSelectionMaxValue(const XAudioSelection& selection) override;
  // The auto-zero hook: p here; sources with samples snap it to a zero crossing.
  virtual uint64_t checkAutoZero(uint64_t p, int32_t channelID) const;
  // The hook's answer with the selection's channel, -1 without a selection.
  int64_t getPositionByAutoZero(uint64_t p) const;
  void setAudioSelection(const XAudioSelection* selection);
  void setAudioSelection(uint64_t start, uint64_t length);
  void setAudioSelectionStartEnd(uint64_t start, uint64_t end);
  void setAudioSelectionLength(uint64_t length);
  void setAudioSelection(const XAudioSelection* selection, bool checkAutoZero);
  void applyAutoZeroToAudioSelection();
  void cleanAudioSelection();
  void setAudioSelectionToAll();
  void setAudioSelectionToLoop();
  void setAudioSelectionToRegionBetweenMarkers(uint64_t p);
  void extendAudioSelectionTo(uint64_t p, int32_t channelID);
  void setAudioSelectionFromPlaybackTo(uint64_t p, int32_t channelID);
  // The mouse gesture of the waveform views; modifiers are XKeyboardUtilities flags.
  void startAudioSelectionChange(uint64_t p, int32_t channelID, uint64_t keyModifiers);
  void applyAudioSelectionChange(uint64_t p, int32_t channelID, uint64_t keyModifiers);
  void endAudioSelectionChange(uint64_t p, int32_t channelID, uint64_t keyModifiers);
  uint64_t audioSelectionStartingPoint() const noexcept { return audioSelectionStartingPoint_; }
  uint64_t audioSelectionONStartingDrag() const noexcept { return audioSelectionONStartingDrag_; }

  // ---- Cycle ----
  int32_t cycleMode() const noexcept { return cycleMode_; }
  void setCycleMode(int32_t mode);
  virtual void setCycle(int32_t mode, uint64_t start, uint64_t length);
  void updateCycleMode();
  bool isCycleON() const noexcept { return cycleON_.load(std::memory_order_relaxed); }
  void setCycleON(bool on);
  uint64_t cycleStart() const noexcept { return cycleStart_; }
  void setCycleStart(uint64_t v) noexcept { cycleStart_ = v; }
  // 0 while the mode is off.
  uint64_t cycleLength() const noexcept { return cycleMode_ == kXAudioTransportUserCycleOff ? 0 : cycleLength_; }
  void setCycleLength(uint64_t v) noexcept { cycleLength_ = v; }
  uint64_t cycleEnd() const noexcept { return cycleStart_ + cycleLength(); }

  // ---- Loop: the file's loop belongs to sources with a file ----
  virtual Ref<XAudioLoop> audioLoop() const;
  virtual void updateAudioLoop();
  virtual bool isAudioLoopOn() const;
  virtual void setAudioLoopOn(bool on);
  virtual int32_t audioLoopMode() const;
  virtual void setAudioLoopMode(int32_t mode);
  Ref<XAudioMarker> loopStartMarker() const;
  Ref<XAudioMarker> loopEndMarker() const;
  virtual uint64_t audioLoopStart() const;
  virtual uint64_t audioLoopEnd() const;
  virtual uint64_t audioLoopLength() const;
  void setAudioLoop(bool on, uint64_t start, uint64_t length);
  virtual void setAudioLoopStart(uint64_t p);
  virtual void setAudioLoopEnd(uint64_t p);
  virtual void setAudioLoopStart(uint64_t p, bool lockedLengthFlag);
  virtual void setAudioLoopEnd(uint64_t p, bool lockedLengthFlag);
  bool willMoveAudioLoopStart(uint64_t p) const;
  bool willMoveAudioLoopEnd(uint64_t p) const;
  // The delta a loop marker may move by; the proposal here.
  virtual int64_t maxDeltaOfLoopMarkers(const XAudioMarker* marker, int64_t proposedDelta) const;
  void setLockAudioLoopStart(bool lock);
  bool isAudioLoopStartLocked() const;
  void setLockAudioLoopEnd(bool lock);
  bool isAudioLoopEndLocked() const;
  void setLockAudioLoopLength(bool lock) noexcept { lockAudioLoopLength_ = lock; }
  bool isAudioLoopLengthLocked() const noexcept { return lockAudioLoopLength_; }

  // ---- Loop tool window ----
  void showLoopWindowTool(bool show);
  void toggleLoopWindow();
  bool isLoopToolWindowVisible() const;
  void hideLoopToolWindow();
  void restoreLoopToolWindow();
  Ref<XLoopWindowTool> audioLoopWindowTool() const;
  void setAudioLoopWindowTool(const Ref<XLoopWindowTool>& tool);
  bool audioLoopWindowToolWasVisible() const noexcept { return audioLoopWindowToolWasVisible_; }
  void setAudioLoopWindowToolWasVisible(bool v) noexcept { audioLoopWindowToolWasVisible_ = v; }

  // ---- Generic markers ----
  virtual Ref<CfArray> genericMarkersList() const;
  virtual void setGenericMarkersList(const Ref<CfArray>& list);
  int64_t numOfGenericMarkers() const;
  Ref<CfArray> sortedGenericMarkersArray() const;
  Ref<CfArray> sortedSelectedGenericMarkersArray() const;
  Ref<XAudioMarker> genericMarkerBySortedIndex(int64_t i) const;
  // -1 when absent.
  int64_t genericMarkerSortedIndex(const XAudioMarker* marker) const;
  int64_t genericMarkerIDByIndex(int64_t sortedIndex) const;
  virtual Ref<XAudioMarker> genericMarkerByMarkerID(uint64_t markerID) const;
  Ref<XAudioMarker> genericMarkerAt(uint64_t p) const;
  Ref<XAudioMarker> nextGenericMarker(uint64_t from, uint64_t to, bool fromInclusive) const;
  Ref<XAudioMarker> nextGenericMarker(uint64_t from, bool fromInclusive) const;
  bool isGenericMarkerSelected(int64_t sortedIndex) const;
  bool isGenericMarkerLocked(uint64_t markerID) const;
  uint64_t numOfSelectedGenericMarkers() const noexcept { return numOfSelectedGenericMarkers_; }
  void setNumOfSelectedGenericMarkers(uint64_t n) noexcept { numOfSelectedGenericMarkers_ = n; }
  int64_t lastSelectedGenericMarkerIndex() const noexcept { return lastSelectedGenericMarkerIndex_; }
  void setLastSelectedGenericMarkerIndex(int64_t i) noexcept { lastSelectedGenericMarkerIndex_ = i; }
  int64_t firstSelectedSortedGenericMarkerIndex() const;
  void updateNumOfSelectedGenericMarkers();
  virtual Ref<CfString> newGenericMarkerName() const;
  bool isGenericMarkerNameAlreadyUsed(const CfString* name) const;

  bool addGenericMarker(const Ref<XAudioMarker>& marker);
  virtual bool addGenericMarker(const Ref<XAudioMarker>& marker, bool makeACopy);
  virtual bool addGenericMarkerAt(uint64_t p);
  bool addGenericMarkersFromList(const CfArray* markers, bool makeACopy);
  bool replaceGenericMarkersByList(const CfArray* markers, bool makeACopy);
  bool removeGenericMarker(const XAudioMarker* marker);
  bool removeGenericMarkerByIndex(int64_t sortedIndex);
  bool removeGenericMarkerByMarkerID(uint64_t markerID);
  bool removeAllGenericMarkers();
  bool removeSelectedGenericMarkers();
  void renameGenericMarker(uint64_t markerID, const Ref<CfString>& name);
  void lockGenericMarker(uint64_t markerID, bool lock);
  void lockSelectedGenericMarkers();
  void unlockSelectedGenericMarkers();
  // The drag of a generic marker; the other selected markers follow.
  bool moveGenericMarker(const Ref<XAudioMarker>& marker, uint64_t p);
  virtual bool moveMarkerSelf(XAudioMarker* marker, uint64_t p);
  virtual bool moveMarkerSelfBy(XAudioMarker* marker, int64_t delta);
  // The delta every selected marker can move by within 0..numOfFrames; 0
  // when one of them is locked.
  virtual int64_t maxDeltaOfSelectedGenericMarkers(int64_t delta) const;
  virtual Ref<CfArray> moveOtherSelectedGenericMarkers(int64_t delta, const XAudioMarker* except);
  void selectGenericMarker(const Ref<XAudioMarker>& marker, bool select, uint64_t keyModifiers);
  void selectAllGenericMarkers(bool select);
  void deselectAllGenericMarkers();
  // 4 the loop start, 5 the loop end, 1 the playback marker; -50 otherwise.
  Ref<XAudioMarker> markerByType(int32_t type) const;
  void selectMarker(const Ref<XAudioMarker>& marker, bool select);
  void startDraggingMarker(const Ref<XAudioMarker>& marker);
  void draggingMarker(const Ref<XAudioMarker>& marker);
  void endDraggingMarker(const Ref<XAudioMarker>& marker);
  uint64_t prevMarkerPosition(uint64_t p, bool includeRegions, bool includePBCursor) const;
  uint64_t nextMarkerPosition(uint64_t p, bool includeRegions, bool includePBCursor) const;

  // ---- Regions ----
  virtual Ref<CfArray> audioFileRegionsList() const;
  virtual void setAudioFileRegionsList(const Ref<CfArray>& list);
  uint32_t numOfAudioFileRegions() const;
  uint32_t numOfVisibleAudioFileRegions() const;
  uint64_t numOfSelectedAudioRegions() const noexcept { return numOfSelectedAudioRegions_; }
  Ref<XAudioRegion> audioFileRegionByID(uint64_t regionID) const;
  Ref<CfString> newAudioRegionName() const;
  bool isRegionNameAlreadyUsed(const CfString* name) const;
  bool addAudioFileRegion(const Ref<XAudioRegion>& region);
  bool addAudioFileRegion(const Ref<XAudioRegion>& region, bool makeACopy);
  bool addAudioFileRegion(uint64_t start, uint64_t length, const Ref<CfString>& name, bool show);
  bool addAudioFileRegionsFromList(const CfArray* regions, bool makeACopy);
  bool replaceAudioFileRegionsByList(const CfArray* regions, bool makeACopy);
  bool removeAudioFileRegionByID(uint64_t regionID);
  bool removeAllAudioFileRegions();
  void selectAudioFileRegionByID(uint64_t regionID, bool select);
  void selectAllAudioFileRegions(bool select);
  void updateNumOfSelectedAudioFileRegions();
  void setAudioFileRegionHidden(uint64_t regionID, bool hidden);
  bool isAudioFileRegionHidden(uint64_t regionID) const;
  void setAllAudioFileRegionsHidden(bool hidden);
  bool setAudioFileRegionStart(uint64_t regionID, uint64_t p);
  bool setAudioFileRegionEnd(uint64_t regionID, uint64_t p);
  bool setAudioFileRegionLength(uint64_t regionID, uint64_t length);
  bool renameAudioFileRegion(uint64_t regionID, const Ref<CfString>& name);
  Ref<CfArray> markerListToRegionList(const CfArray* markers) const;
  void genericMarkerListToRegionList(bool selectedOnly);

  // ---- Marker clipboard ----
  void copyGenericMarkerIntoClipboardBySortedIndex(int64_t i);
  void copyGenericMarkersIntoClipboard();
  void copySelectedGenericMarkersIntoClipboard();
  void pasteGenericMarkersFromClipboard();

  // ---- Keys and actions ----
  virtual bool doTransportKeyDown(const CfRef& sender, const XKeyEvent& event);
  bool keyDown(const CfRef& sender, const XKeyEvent& event) override;
  bool keyUp(const CfRef& sender, const XKeyEvent& event) override;
  // Action names are the selectors with their colon ("loopTurnOnOff:").
  bool validateAction(std::string_view action) const override;
  void performAction(std::string_view action, const CfRef& argument) override;
  // Whether this class knows the action.
  static bool isTransportAction(std::string_view action);

  void startFastBackward(const CfRef& sender);
  void endFastBackward(const CfRef& sender);
  void startFastForward(const CfRef& sender);
  void endFastForward(const CfRef& sender);
  void playbackToStart(const CfRef& sender);
  void playbackToNextMarker(const CfRef& sender);
  void playbackToPrevMarker(const CfRef& sender);
  void playbackToSelectionStart(const CfRef& sender);
  void playbackToSelectionEnd(const CfRef& sender);
  void playbackToLoopStart(const CfRef& sender);
  void playbackToLoopEnd(const CfRef& sender);
  void genericMarkerAtPlayback(const CfRef& sender);
  void genericMarkerAtSelectionBounds(const CfRef& sender);
  void genericMarkerAtSelectionStart(const CfRef& sender);
  void genericMarkerAtSelectionEnd(const CfRef& sender);
  void genericMarkerAtLoopBounds(const CfRef& sender);
  void genericMarkerAtLoopStart(const CfRef& sender);
  void genericMarkerAtLoopEnd(const CfRef& sender);
  void genericMarkerRemoveSelected(const CfRef& sender);
  void genericMarkerRemoveAll(const CfRef& sender);
  void genericMarkerLockSelected(const CfRef& sender);
  void genericMarkerUnlockSelected(const CfRef& sender);
  void genericMarkerSelectAll(const CfRef& sender);
  void genericMarkerUnselectAll(const CfRef& sender);
  void genericMarkersToRegions(const CfRef& sender);
  void genericMarkersSelectedToRegions(const CfRef& sender);
  void regionFromSelection(const CfRef& sender);
  void regionFromLoop(const CfRef& sender);
  void regionRemoveSelected(const CfRef& sender);
  void regionRemoveAll(const CfRef& sender);
  void showAllAudioFileRegions(const CfRef& sender);
  void hideAllAudioFileRegions(const CfRef& sender);
  void loopTurnOnOff(const CfRef& sender);
  void loopLockLength(const CfRef& sender);
  void loopSelection(const CfRef& sender);
  void selectAll(const CfRef& sender);
  void selectLoop(const CfRef& sender);
  void unselect(const CfRef& sender);
  void toggleLoopWindowTool(const CfRef& sender);

  // ---- Base overrides ----
  void setIsON(bool on) override;
  void outSampleRateDidChange(const CfRef& sender) override;
  OSStatus doTimePoll(uint64_t hostTime) override;

  // ---- Undo, project restore, archive ----
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  using XAudioGenerator::doUndoState;
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioGenerator::kClassName, "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioTransportUser(DecodeTag);
  ~XAudioTransportUser() override;
  // The base's decoding, then the transport's keys; false (the coder failed)
  // on a damaged archive.
  bool decodeTransportWithCoder(KeyedUnarchiver& coder);
  // The undo names through the translation tables, the English text as key.
  static std::string localizedUndoName(const char* english);
  // Whether the player stands for its whole file: its undo state carries the
  // file's own state, markers and regions, and its title is the file's
  // CD-Text title. A player over one stretch of a file that many share
  // keeps only its own.
  virtual bool standsForItsFile() const { return true; }
  // Broadcasts {"sender": this, itemKey: item} (the item left out when null).
  void broadcastItem(std::string_view message, const char* itemKey, const CfRef& item);

private:
  void transportCommonInit();
  bool moveAudioFileRegionEdge(uint64_t regionID, uint64_t p, bool start);
  void registerObservers();
  // Hears the master transport's commands exactly while in sync mode 1.
  void followMasterTransport();
  void followCommand(int32_t command, int64_t prm);
  void broadcastSender(std::string_view message);
  void broadcastSelection(std::string_view message);
  // Frames as a signed limit for delta arithmetic.
  int64_t frameLimit() const;
  void moveMarkerTo(XAudioMarker& marker, uint64_t p) const;
  bool removeGenericMarkerAt(size_t listIndex);

  int32_t playingState_ = kXAudioTransportUserStopped;
  std::atomic<int32_t> currentPlayingState_{kXAudioTransportUserStopped};
  int32_t prevPlayingState_ = kXAudioTransportUserStopped;
  std::atomic<int32_t> playbackDirection_{1};
  int32_t prevPlaybackDirection_ = 1;
  std::atomic<float> currentPitchRatio_{1.0f};
  int32_t syncMode_ = 0;
  bool preRollON_ = false;
  uint64_t lastStartPlayPosition_ = 0;

  Ref<XAudioSelection> audioSelection_;
  uint64_t audioSelectionStartingPoint_ = 0;
  uint64_t audioSelectionONStartingDrag_ = 0;
  // Read by the audio thread's pull while the main thread sets it.
  std::atomic<bool> cycleON_{false};
  int32_t cycleMode_ = kXAudioTransportUserCycleAll;
  uint64_t cycleStart_ = 0;
  uint64_t cycleLength_ = 0;
  bool lockAudioLoopLength_ = false;
  bool audioLoopWindowToolWasVisible_ = false;
  // The loop markers and the tool window are read and replaced as a whole.
  mutable std::mutex propertyGuard_;
  Ref<XAudioMarker> loopStartMarker_;
  Ref<XAudioMarker> loopEndMarker_;
  Ref<XLoopWindowTool> audioLoopWindowTool_;

  Ref<CfArray> genericMarkersList_;
  uint64_t numOfSelectedGenericMarkers_ = 0;
  int64_t lastSelectedGenericMarkerIndex_ = kXNoMarkerIndex;
  Ref<CfArray> audioFileRegionsList_;
  uint64_t numOfSelectedAudioRegions_ = 0;
  bool observing_ = false;
  uint64_t masterObserver_ = 0;
};
