#pragma once
// One audio file opened in the editor: the file's model (information, title,
// CD-Text, MIDI parameters, overview, hand-offs to other modules) and a
// real-time source on the output buses that plays the file at a pitch ratio
// which also converts its sample rate, in both directions, cycling or
// stopping at its end, through its insert chain and envelope.
//
// Threads: everything runs on the main thread except the fill, the give and
// the sources they call, which run on the audio I/O thread. There the
// player only tries its lock (silence on contention), reads the file's
// read-ahead blocks, allocates nothing and logs nothing: its log lines go
// through fixed slots that the main thread's tick writes out. Stops cross
// to the main thread through an atomic flag the tick turns into doStop2.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audiofile/XAudioCDTextRecordOwner.h"
#include "core/XKeyDownResponder.h"
#include "editing/XAudioTransportUser.h"
#include "players/XAudioFilePlayerProcessorCutEditorDLG.h"
#include "players/XAudioFilePlayerProcessorDetectBPMDLG.h"
#include "players/XAudioFilePlayerProcessorLoopByBPMDLG.h"
#include "players/XAudioFilePlayerProcessorNormalizeToDLG.h"
#include "players/XAudioFilePlayerProcessorPrmsDLGOwner.h"
#include "players/XAudioFilePlayerProcessorRMSDLG.h"
#include "players/XAudioFileEditFuncRepeatDLG.h"
#include "players/XAudioFilePlayerInsertSilenceDLG.h"
#include "players/XAudioFilePlayerProcessorAHDFadeDLG.h"
#include "players/XAudioFilePlayerProcessorMixDLG.h"
#include "players/XAudioFilePlayerProcessorXFadeLoopDLG.h"
#include "players/XAudioFilePlayerProcessorFreqShifterDLG.h"
#include "players/XAudioFilePlayerProcessorSetRPMDLG.h"
#include "players/XAudioFilePlayerProcessorSpeedPitchChangeDLG.h"
#include "players/XAudioFilePlayerProcessorTimeStretcherDLG.h"
#include "players/XAudioFileProcessorResampleDLG.h"

class XAudioCDTextRecord;
class XAudioFile;
class XAudioLoop;
class XAudioMarker;
class XAudioMIDIPrms;
class XAudioSelection;
class XEditableAudioFile;
class XError;
class XExportAudioFileCustomViewController;
class XNewAudioFileSettingsDLG;
class XAudioFileRenderFXDLG;
class XAudioFilePlayerProcessorFxDLG;
class XAudioFilePlayerProjectLink;
class XAudioIOProcessor;
class XBREVEffectSVFilter;
class XBREVEffectXFadeLooper;
class XDualAudioFilePlayer;
class XEffectPreviewAudioFilePlayer;
class XOverviewBuffer;
class XPhysicalAudioFile;
class CfData;
class CfURL;

// Receiver messages.
inline constexpr const char kXAudioFilePlayerAudioFileChanged[] = "kXAudioFilePlayerAudioFileChanged";
inline constexpr const char kXAudioFilePlayerStartEditing[] = "kXAudioFilePlayerStartEditing";
inline constexpr const char kXAudioFilePlayerEndEditing[] = "kXAudioFilePlayerEndEditing";
inline constexpr const char kXAudioFilePlayerMIDIPrmsChanged[] = "kXAudioFilePlayerMIDIPrmsChanged";
inline constexpr const char kXAudioFilePlayerCDTextRecordChanged[] = "kXAudioFilePlayerCDTextRecordChanged";
inline constexpr const char kXAudioFilePlayerHideAllToolWindows[] = "kXAudioFilePlayerHideAllToolWindows";
inline constexpr const char kXAudioFilePlayerRestoreToolWindows[] = "kXAudioFilePlayerRestoreToolWindows";
inline constexpr const char kXAudioFilePlayerToggleLoopToolWindow[] = "kXAudioFilePlayerToggleLoopToolWindow";
// Posted on the default centre: object {"url", "sender"}.
inline constexpr const char kXAudioFilePlayerEditingDone[] = "kXAudioFilePlayerEditingDone";

class XAudioFilePlayer : public XAudioTransportUser,
                         public XAudioFilePlayerProcessorPrmsDLGOwner,
                         public XAudioCDTextRecordOwner {
public:
  static constexpr const char kClassName[] = "XAudioFilePlayer";
  // Frames are taken from the file in pieces of at most this many.
  static constexpr uint32_t kReadPieceFrames = 1024;
  static constexpr uint32_t kBufferHelperFrames = 8192;

  // init:numOfSendEfx: a player without a file.
  XAudioFilePlayer(uint32_t numOfChannels, uint32_t numOfSendEfx);

  // A player that sits idle most of the time (a region of a long CD layout)
  // holds its buffers only while it plays or renders. releaseIdleStorage
  // (main thread) drops the work and envelope buffers, the scrub filter, its
  // own output buffers and its file's read buffers, unless it plays or feeds
  // a bus; prepareStorage makes them again (main or worker thread), as do
  // doPlay and any synchronous read. Without them the audio thread's reads
  // answer no frames.
  void prepareStorage();
  void releaseIdleStorage();
  bool holdsStorage() const noexcept { return storageReady_.load(std::memory_order_acquire); }
  // initByAudioFile:numOfChannels:numOfSendEfx:.
  static Ref<XAudioFilePlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                               uint32_t numOfSendEfx);
  // Reads an archive written by encodeWithCoder (key "bookmark"); the
  // project's factory, when given, shares the physical file; a path inside
  // the project package resolves against packageURL. Null when the archive
  // is unusable.
  static Ref<XAudioFilePlayer> initWithCoder(KeyedUnarchiver& coder, const Ref<CfObject>& audioFileFactory = {},
                                             const Ref<CfURL>& packageURL = {});
  static void registerArchiveClass();

  // ---- The file ----
  Ref<XAudioFile> audioFile() const;
  virtual void setAudioFile(const Ref<XAudioFile>& file);
  bool hasAudioFile() const;
  bool isEditable() const;
  uint64_t numOfFrames() const override;
  virtual uint64_t audioFileNumOfFrames() const;
  double sampleRate() const override;
  double audioFileSampleRate() const;
  void setSampleRate(double rate) override;
  uint32_t audioFileNumOfChannels() const;
  int32_t audioFileBitDepth() const;
  std::string audioFileName() const;
  std::string audioFilePath() const;
  Ref<CfURL> audioFileURL() const;
  std::string audioFileFormat() const;
  uint64_t audioFileFrameOffset() const;
  virtual void setAudioFileFrameOffset(uint64_t frame);
  uint64_t limitToAudioFileNumOfFrames(uint64_t frame) const;
  bool isUsingURL(const CfURL* url) const;

  // ---- Names through the project ----
  Ref<CfString> audioFileProjectName() const;
  Ref<CfURL> sourceAudioFileURL() const;
  std::string sourceAudioFilePath() const;
  std::string sourceAudioFileName() const;
  std::string sourceAudioFileFormat() const;
  std::string sourceAudioFilePathDescForGUI() const;

  // ---- Title ----
  void setTitle(const Ref<CfString>& title) override;
  void syncTitleToSourceAudioFile();
  void syncTitleToProjectAudioFileItem();
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;

  // ---- CD-Text and MIDI parameters ----
  Ref<XAudioCDTextRecord> audioCDTextRecord() const override;
  Ref<XAudioMIDIPrms> audioMIDIPrms() const;
  void setAudioMIDIPrms(const Ref<XAudioMIDIPrms>& prms);

  // ---- Tool windows ----
  void hideLoopToolWindow();
  void restoreLoopToolWindow();
  void toggleLoopWindow();
  void hideToolAndPluginWindows();
  void restoreToolAndPluginWindows();

  // ---- Selection, time and position helpers ----
  bool isThereAudioSelection() const;
  Ref<XAudioSelection> audioSelectionToProcess() const;
  uint64_t checkAutoZero(uint64_t frame, int32_t channelID) const override;
  double framesToMSecs(int64_t frames) const override;
  int64_t msecsToFrames(double msecs) const override;
  uint64_t checkMaxFrameValue(uint64_t frame) const override;
  uint64_t maxPlaybackPosition(uint64_t frame) const override;

  // ---- Sample dump to a sampler (the engine shows its own progress and errors) ----
  OSStatus midiSDSTx(const XAudioSelection* selection);
  OSStatus midiSDSTransmitAll();
  OSStatus midiSDSTransmitSelection();

  // ---- Peak overview ----
  void initGraphicOverview(const Ref<CfObject>& audioFileFactory);
  bool hasGraphicOverview() const;
  OSStatus getOverviews(XOverviewBuffer* buffer, uint64_t numOfPix);
  OSStatus rebuildGraphicOverview();
  OSStatus rebuildGraphicOverview(uint64_t from, uint64_t to);
  // Broadcasts the end of an edit and posts "kXAudioFilePlayerEditingDone".
  void notifyEditingDone();

  // ---- Editing (XAudioFilePlayerEditing.cpp) ----
  // Each edit asks the documents list whether the length may change (a
  // refusal answers 0 and changes nothing), records its undo step, keeps the
  // position and selection sensible and announces its start and end.
  void copy(const XAudioSelection* selection);
  // Nil cuts the whole file. 2394 when the file cannot be edited.
  OSStatus cut(const XAudioSelection* selection);
  // Keeps the selection; -50 for nil.
  OSStatus trim(const XAudioSelection* keep);
  bool checkClipboard(bool checkEmpty, bool checkSampleRate);
  bool checkClipboardChannels();
  OSStatus replaceFromWhereWClipboard(uint64_t where);
  OSStatus replaceSelectionWClipboard(const XAudioSelection* selection);
  OSStatus pasteClipboard(uint64_t where);
  // The range (nil: the whole file) becomes the whole of the source; the
  // caller records the undo step and sends notifyEditingDone. 'iErr' when
  // the file cannot be edited.
  OSStatus replace(const XAudioSelection* selection, XAudioFile* source, bool doSelect);
  OSStatus replace(const XAudioSelection* selection, XAudioFile* source, bool doSelect, bool updateMarkers);
  void updateAfterEditing(const XAudioSelection& before, const XAudioSelection& after, bool doSelection);
  // Markers, regions and loop behind the frame move by the delta, carried
  // as unsigned and wrapping (a negative delta is its two's complement).
  void updateMarkersFrom(uint64_t frame, uint64_t delta);
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  using XAudioTransportUser::doUndoState;
  // The editing actions of the marker menus.
  void cutBeforePlaybackCursor(const CfRef& sender);
  void cutAfterPlaybackCursor(const CfRef& sender);
  bool validateAction(std::string_view action) const override;
  void performAction(std::string_view action, const CfRef& argument) override;
  // Whether performAction carries the action out itself (not through the
  // transport); every menu and key action of the editor's file commands.
  static bool isPlayerAction(std::string_view action);

  // ---- Loop, markers and regions: the file's are the truth
  // (XAudioFilePlayerLoopMarkers.cpp) ----
  Ref<XAudioLoop> audioLoop() const override;
  bool isAudioLoopOn() const override;
  uint64_t audioLoopStart() const override;
  uint64_t audioLoopEnd() const override;
  uint64_t audioLoopLength() const override;
  int32_t audioLoopMode() const override;
  void setAudioLoopOn(bool on) override;
  void setAudioLoopMode(int32_t mode) override;
  using XAudioTransportUser::setAudioLoopEnd;
  using XAudioTransportUser::setAudioLoopStart;
  void setAudioLoopStart(uint64_t frame, bool lockedLengthFlag) override;
  void setAudioLoopEnd(uint64_t frame, bool lockedLengthFlag) override;
  void updateAudioLoop() override;
  // The delta a loop marker may move by inside the file, in 64-bit frames.
  int64_t maxDeltaOfLoopMarkers(const XAudioMarker* marker, int64_t proposedDelta) const override;
  void setCycle(int32_t mode, uint64_t start, uint64_t length) override;
  // Searches a better loop end from the loop start; 2394 when the file
  // cannot be edited.
  OSStatus autoLoop();
  Ref<CfArray> genericMarkersList() const override;
  Ref<XAudioMarker> genericMarkerByMarkerID(uint64_t markerID) const override;
  using XAudioTransportUser::addGenericMarker;
  bool addGenericMarker(const Ref<XAudioMarker>& marker, bool makeACopy) override;
  bool moveMarkerSelf(XAudioMarker* marker, uint64_t frame) override;
  bool moveMarkerSelfBy(XAudioMarker* marker, int64_t delta) override;
  int64_t maxDeltaOfSelectedGenericMarkers(int64_t delta) const override;
  Ref<CfArray> moveOtherSelectedGenericMarkers(int64_t delta, const XAudioMarker* except) override;
  Ref<CfArray> audioFileRegionsList() const override;

  // ---- Processing primitives (XAudioFilePlayerProcessing.cpp) ----
  // Each writes the processed selection (nil: the whole file) into a
  // temporary file and puts that in place of the selection with one undo
  // step; 'iErr' when the file cannot be edited, 'nilP' without a
  // temporary file, else the processor's or the replace step's status.
  // A temporary file of another length than the selection (a source that
  // could not be read to its end) fails with -39 and changes nothing.
  // A new temporary CAF file with the player's channels and rate; nil when
  // none could be made.
  Ref<XPhysicalAudioFile> prepareAudioFileForProcessing();
  OSStatus normalizeTo(const XAudioSelection* selection, double newPeak);
  OSStatus swapLRChannels(const XAudioSelection* selection);
  OSStatus copyChannel(const XAudioSelection* selection, int64_t sourceChannelID, int64_t destChannelID);
  OSStatus reverse(const XAudioSelection* selection);
  OSStatus invert(const XAudioSelection* selection);
  void removeDC(const XAudioSelection* selection);
  OSStatus fadeInSelection(const XAudioSelection* selection);
  OSStatus fadeOutSelection(const XAudioSelection* selection);

  // ---- Repair (XAudioFilePlayerRepair.cpp) ----
  // Interpolates the current selection (under 26 ms) without analysis.
  void repair();
  void analizeAndRepair();
  void analizeAndRepairSelection(const XAudioSelection* selection);

  // ---- Analysis and tempo sheets (XAudioFilePlayerAnalysis.cpp) ----
  // Each stops the transport and opens its sheet; the completion acts only
  // on OK and always empties the dialog's slot.
  void findPeakAndRMS();
  void normalizeTo();
  // Nil: the whole file.
  void detectBPM(const XAudioSelection* selection);
  void loopByBPM();
  void XAudioFileProcessorPrmsDLGEndSheet(XAudioFilePlayerProcessorPrmsDLG* controller, int64_t response) override;
  Ref<XAudioFilePlayerProcessorRMSDLG> audioFilePlayerProcessorRMSDLG() const { return rmsDLG_; }
  Ref<XAudioFilePlayerProcessorNormalizeToDLG> audioFilePlayerProcessorNormalizeToDLG() const {
    return normalizeToDLG_;
  }
  Ref<XAudioFilePlayerProcessorDetectBPMDLG> audioFilePlayerProcessorDetectBPMDLG() const { return detectBPMDLG_; }
  Ref<XAudioFilePlayerProcessorLoopByBPMDLG> audioFilePlayerProcessorLoopByBPMDLG() const { return loopByBPMDLG_; }

  // ---- Hand-offs through the documents list ----
  OSStatus audioFileToAudioCDLayout(const XAudioSelection* selection);
  OSStatus audioFileMarkersToAudioCDLayout();
  OSStatus audioFileRegionsToAudioCDLayout();
  OSStatus audioFileToBatchProcessor(const XAudioSelection* selection);
  OSStatus audioFileRegionsToBatchProcessor();
  OSStatus audioFileMarkersToBatchProcessor();

  // ---- The editor's commands over the primitives above
  // (XAudioFilePlayerCommands.cpp); the sender is not read ----
  void cutBeforeSelectionStart(const CfRef& sender);
  void cutAfterSelectionEnd(const CfRef& sender);
  void cutBeforeLoopStart(const CfRef& sender);
  void cutAfterLoopEnd(const CfRef& sender);
  // The selection, or the whole file without one.
  void copyIntoClipboard(const CfRef& sender);
  // Over a selection: replaces it; else inserts (paste) or overwrites
  // (replace) at the playback position.
  OSStatus paste(const CfRef& sender);
  OSStatus replace(const CfRef& sender);
  OSStatus appendClipboard(const CfRef& sender);
  OSStatus copyLeftToRightChannel(const CfRef& sender);
  OSStatus copyRightToLeftChannel(const CfRef& sender);
  OSStatus fadeIn(const CfRef& sender);
  OSStatus fadeOut(const CfRef& sender);
  // One region over the whole file, undo "New Audio Region".
  void regionFromFile(const CfRef& sender);
  OSStatus exportSelectionAs(const CfRef& sender);
  OSStatus exportLoopAs(const CfRef& sender);
  // A new project file of the selection or the loop, opened in the editor.
  OSStatus audioFileFromSelection(const CfRef& sender);
  OSStatus audioFileFromLoop(const CfRef& sender);
  // Opens the folder of the item's source file in the file manager.
  OSStatus showOnTheFinder(const CfRef& sender);
  // Whether the documents list holds a valid item imported from the file.
  bool isInDocsList() const;

  // ---- Sheet commands and file hand-offs (each in the file of its group:
  // Rate, Fx, Envelope, Length, CutEditor, Actions) ----
  OSStatus speedPitchChange();
  OSStatus pitchShifting();
  OSStatus timeStretching();
  OSStatus resample();
  OSStatus adjustSpeedByRPM();
  OSStatus fxEditor(int32_t effectID);
  OSStatus auFxEditor(const std::string& manufacturer, const std::string& plugInName);
  OSStatus changeGainEditor();
  OSStatus fadeInOutEditor();
  OSStatus silenceEditor();
  OSStatus silence(const XAudioSelection* selection);
  OSStatus mixClipboard(const CfRef& sender);
  OSStatus xFadeLoopEditor();
  OSStatus repeat(const XAudioSelection* selection);
  OSStatus insertSilence(uint64_t position);
  // 0 cut, 1 insert, 2 replace.
  OSStatus cutEditor(int32_t editType);

  // ---- Channel conversion, new files of the markers, regions and channels,
  // and the file commands through the documents list
  // (XAudioFilePlayerActions.cpp) ----
  // The whole file to one channel (stereo only) or two (mono only), one undo
  // step; 0 without anything to do.
  OSStatus stereoToMono(const CfRef& sender);
  OSStatus monoToStereo(const CfRef& sender);
  // One new project file per span or region, under its name made safe; the
  // first failed write ends the walk with an alert ('iErr').
  OSStatus markersToAudioFiles(const CfRef& sender);
  OSStatus regionsToAudioFiles(const CfRef& sender);
  OSStatus stereoChannelsToDualMonoAudioFiles(const CfRef& sender);
  OSStatus exportAudioFileAsMp3(const CfRef& sender);
  OSStatus exportAudioFileAsFLAC(const CfRef& sender);
  OSStatus openAudioFileIntoEditor(const CfRef& sender);
  OSStatus newAudioFileIntoEditor(const CfRef& sender);
  OSStatus revertToSourceAudioFile(const CfRef& sender);
  // Saves the edits; a failure is alerted with the error's text and code.
  OSStatus saveEdits(const CfRef& sender);

  // ---- Keys (XAudioFilePlayerKeyCommands.cpp) ----
  // The open sheet that takes the keys, else the player itself.
  XKeyDownResponder* currentKeyDownResponder();
  // Held weakly; the object must answer XKeyDownResponder, else the slot
  // is emptied. Null empties it.
  void setTempKeyDownResponder(CfObject* responder);
  XKeyDownResponder* tempKeyDownResponder() const;
  // Begins the sheet with its preview player taking the player's keys until
  // the sheet ends; the completion runs after the keys come back.
  void beginSheetTakingKeys(XAudioFilePlayerProcessorPrmsDLG* sheet, std::function<void()> completion);
  bool keyDown(const CfRef& sender, const XKeyEvent& event) override;
  bool keyUp(const CfRef& sender, const XKeyEvent& event) override;

  // ---- Rate, speed, pitch and time stretch (XAudioFilePlayerRateCommands.cpp).
  // The sheets above open with the player's samples previewed through their
  // effect; OK renders the effect into the file as one undo step. ----
  // Resamples the whole file to the rate (whole hertz) at the converter's
  // quality and makes that the player's rate, clearing the selection;
  // markers, regions, the loop and the cycle keep their times. The caller
  // records the undo step. 'iErr' when the file cannot be edited, -50 for a
  // rate not above 0, 'Locq' when the project refuses, else the
  // converter's or the replace step's status.
  OSStatus resample(float newSampleRate, int64_t qualityID);
  // A new temporary CAF file with the player's channels at the rate.
  Ref<XPhysicalAudioFile> prepareAudioFileForProcessing(double sampleRate);
  Ref<XAudioFileProcessorResampleDLG> audioFileProcessorResampleDLG() const { return resampleDLG_; }
  Ref<XAudioFilePlayerProcessorSpeedPitchChangeDLG> audioFilePlayerProcessorSpeedPitchChangeDLG() const {
    return speedPitchChangeDLG_;
  }
  Ref<XAudioFilePlayerProcessorFreqShifterDLG> audioFilePlayerProcessorFreqShifterDLG() const {
    return freqShifterDLG_;
  }
  Ref<XAudioFilePlayerProcessorTimeStretcherDLG> audioFilePlayerProcessorTimeStretcherDLG() const {
    return timeStretcherDLG_;
  }
  Ref<XAudioFilePlayerProcessorSetRPMDLG> audioFilePlayerProcessorAdjustSpeedByRPMDLG() const {
    return adjustSpeedByRPMDLG_;
  }

  // ---- Effect editor and effect rendering (XAudioFilePlayerFxCommands.cpp) ----
  // Opens the effect sheet over the selection: a built-in effect by ID
  // (0 opens nothing) or, with ID -1, a plug-in by maker and name; its OK
  // renders the effect into the file. fxEditor(ID) and auFxEditor come here.
  OSStatus fxEditor(int32_t effectID, const std::string* manufacturer, const std::string* plugInName);
  Ref<XAudioFilePlayerProcessorFxDLG> audioFilePlayerProcessorFxDLG() const;
  // Renders the player through the processor over the selection (nil: the
  // whole file) and puts the result in its place, one undo step "Process
  // Audio Effect"; the result may be longer or shorter than the range.
  OSStatus processAudioEffect(const XAudioSelection* selection, XAudioIOProcessor* audioEffect);
  // The same from any source (nil source selection: the whole source) into
  // the destination range of the file (nil: the whole file).
  OSStatus processAudioEffect(XAudioGenerator* source, const XAudioSelection* sourceSelection,
                              const XAudioSelection* destSelection, XAudioIOProcessor* audioEffect);

  // ---- New files, exports, save and revert (XAudioFilePlayerFiles.cpp) ----
  // The file's own physical file without a selection; else a new temporary
  // file holding the selection (one channel when it names one), reopened
  // for reading. Null, reported, when the selection could not be written.
  Ref<XPhysicalAudioFile> physicalAudioFileFromSelection(const XAudioSelection* selection);
  // Load selector 3 hands the file (or selection) to the batch processor;
  // any other makes a new project file of it. The list's item, or null
  // after an alert.
  CfRef audioFileFromSelectionWithOptions(std::string_view preferredFileName, uint32_t audioFileTypeID,
                                          const XAudioSelection* selection, int32_t loadSelectorID, bool itIsANewFile);
  OSStatus exportToURL(const CfURL* url, uint32_t fileTypeID, int32_t bitDepth, const XAudioSelection* selection);
  // Opens the render-effects sheet; its OK renders the range (null: the
  // whole file) through the insert effects into a new file of the project.
  OSStatus renderInsertFx(const XAudioSelection* selection);
  Ref<XAudioFileRenderFXDLG> audioFileRenderFXDLG() const;
  void renderInsertFxSheetEnded(const XAudioSelection* range);
  // Where a render named so goes: a new file in the project's audio-files
  // folder under the name made plain; null without a folder or a free name.
  Ref<CfURL> renderInsertFxURL(const std::string& typedName) const;
  // Opens the new-file sheet; its OK writes a copy into the project.
  OSStatus duplicateAudioFile();
  Ref<XNewAudioFileSettingsDLG> xNewAudioFileSettingsDLG() const;
  // The export entry points; each stops the transport and leaves the edited
  // file as it is. `export:processFxSends:audioFileType:` (type 0: the
  // file's own).
  OSStatus exportProcessFxSends(const CfRef& sender, bool processFxSends, uint32_t audioFileType);
  OSStatus exportAsLR(bool asLR, uint32_t audioFileType);
  OSStatus exportForITunesPlus(const CfRef& sender);
  OSStatus exportAndReplaceAudioFile();
  OSStatus exportAndReplaceSourceAudioFile();
  // One file per generic-marker span (from each marker to the next, the
  // last to the end) or per region, named after it, into a chosen folder.
  OSStatus exportMarkersListToAudioFiles();
  OSStatus exportRegionsListToAudioFiles();
  Ref<XExportAudioFileCustomViewController> exportMrksAsAudioFilesCustomViewController() const;
  Ref<XExportAudioFileCustomViewController> exportRgnsAsAudioFilesCustomViewController() const;
  // A successful save empties the undo history: its states describe the
  // file as it was before.
  bool saveChanges(Ref<XError>* error) override;
  bool revert() override;

  // ---- Real time ----
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t frameTime, uint32_t numOfFrames, float outSampleRate) override;
  bool hasFramesIntoOutputBuffers() const override { return true; }
  // File frames to read per output frame.
  double playbackPitchRatio(float outSampleRate);
  // Clips to 0.01 ... 2.0, stores, and sets the scrub filter's cutoff.
  void setCurrentPitchRatio(float ratio) override;

  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prevFrames) override { return prevFrames; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }

  // The synchronous read of other modules. 'iErr' without a file, -50 for
  // more frames than one audio buffer holds.
  virtual OSStatus read(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                        uint64_t position, bool accumulate, int32_t playbackDirection, bool applyInsertEffects,
                        bool sync);
  // Multiplies by the envelope at file frame envOffset + frame offset;
  // answers the frames it covered.
  uint32_t applyAmpEnvelope(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t envOffset,
                            bool sync);

  // ---- Transport overrides ----
  void setPlayingState(int32_t state) override;
  void doPlay(int32_t direction) override;
  virtual bool supportsDeferredStop() const { return true; }
  void doStop(bool goBack) override;
  using XAudioTransportUser::doStop;
  void doStop2(bool goBack);
  void doGoTo(uint64_t frame) override;
  void doGoToEnd() override;
  void doAudioScrub() override;
  bool isValidMasterTransport(const XAudioTransportUser* sender) const override;
  OSStatus doTimePoll(uint64_t hostTime) override;

  // ---- Render flags ----
  double playbackIOPitchRatio() const noexcept { return playbackIOPitchRatio_.load(std::memory_order_relaxed); }
  float lastCntrlPitchRatio() const noexcept { return lastCntrlPitchRatio_.load(std::memory_order_relaxed); }
  bool outputAudioBuffersFilledWithData() const noexcept { return filledWithData_.load(std::memory_order_relaxed); }
  bool mustFillOutputAudioBuffers() const noexcept { return mustFill_.load(std::memory_order_relaxed); }
  bool mustStopOnNextAudioBuffer() const noexcept { return mustStopOnNext_.load(std::memory_order_relaxed); }
  bool nextStopMustReturnToStart() const noexcept { return stopGoBack_.load(std::memory_order_relaxed); }
  bool outputBuffersCleaned() const noexcept { return buffersCleaned_.load(std::memory_order_relaxed); }
  uint32_t lastNumOfFramesFromFile() const noexcept { return lastFramesFromFile_.load(std::memory_order_relaxed); }
  void setOutputAudioBuffersFilledWithData(bool v) noexcept { filledWithData_.store(v, std::memory_order_relaxed); }
  void setMustFillOutputAudioBuffers(bool v) noexcept { mustFill_.store(v, std::memory_order_relaxed); }
  void setMustStopOnNextAudioBuffer(bool v) noexcept { mustStopOnNext_.store(v, std::memory_order_relaxed); }
  void setNextStopMustReturnToStart(bool v) noexcept { stopGoBack_.store(v, std::memory_order_relaxed); }
  void setOutputBuffersCleaned(bool v) noexcept { buffersCleaned_.store(v, std::memory_order_relaxed); }
  bool useKeyCmdsForEditing() const noexcept { return useKeyCmdsForEditing_; }
  void setUseKeyCmdsForEditing(bool v) noexcept { useKeyCmdsForEditing_ = v; }
  Ref<XBREVEffectSVFilter> audioScrubLPFilter() const;
  // Whether a stop handed over by the audio thread waits for the tick.
  bool stopHandOffPending() const noexcept { return stopHandOff_.load(std::memory_order_acquire); }

  // ---- Notification handlers ----
  void audioFileItemRenamed(const CfRef& object);
  void replaceProjectAudioFile(const CfRef& object);
  void audioCDTextRecordDidChanged(const CfRef& object);
  void audioFileChangedNumOfChannels(const CfRef& object);
  // The key-value change of one of the record's eight CD-Text keys.
  void observeValueForKeyPath(std::string_view keyPath, const CfObject* object);

  // ---- Project state: the transport's, and the player's own entry with
  // the selection, so a player rebuilt from its file gets it back ----
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  // ---- Archive ----
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioTransportUser::kClassName, XAudioGenerator::kClassName, "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // The "bookmark" stand-in: a property list with the file's absolute path
  // and, inside the project package, its path relative to it.
  static Ref<CfData> bookmarkData(const CfURL* url, const CfURL* packageURL);
  // The URL a bookmark names: the relative path inside the package when it
  // resolves there, else the absolute path; null for a damaged bookmark.
  static Ref<CfURL> resolveBookmark(const CfData* bookmark, const CfURL* packageURL);

protected:
  explicit XAudioFilePlayer(DecodeTag tag);
  ~XAudioFilePlayer() override;

  // Called after a new file was set; empty here.
  virtual void setAudioFileSelf(const Ref<XAudioFile>& file);
  // The file as the audio thread sees it: valid while the lock is held.
  XAudioFile* audioFileUnderLock() const noexcept { return audioFileRaw_.load(std::memory_order_acquire); }
  void broadcast(std::string_view message, const CfRef& prms = {});
  // The give of the player itself, without the insert chain.
  uint32_t giveFromFile(float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position, bool async);

  // Audio-thread log lines, written out by the tick at most once each.
  enum RtLog : uint32_t {
    kLogCleaning,
    kLogGotFrames,
    kLogGiverLock,
    kLogTooManyFrames,
    kLogCycleOff,
    kLogResampleLimit,
    kLogPrefilling,
    kLogReadStatus,
    kLogCount
  };
  void rtLog(RtLog line, int32_t a = 0, int32_t b = 0) noexcept;
  void drainRealTimeLog();
  // The setting "playbackGoToStartReachingAudioFileEnd" as the audio
  // thread reads it, taken at every play command.
  bool goToStartAtEnd() const noexcept { return goToStartAtEnd_.load(std::memory_order_relaxed); }
  void takeGoToStartAtEnd();
  // The stop of the audio thread, handed to the next tick.
  void handStopToMainThread() noexcept;
  // The frames the audio thread may read, without taking any lock.
  virtual uint64_t realTimeNumOfFrames() const noexcept;
  // Whether the fill applies the envelope to what the give answered; a give
  // that mixes in other audio applies it to its own part itself.
  virtual bool fillAppliesAmpEnvelope() const noexcept { return true; }
  // The envelope over frames read backward from envOffset (the buffer holds
  // envOffset - 1 first).
  uint32_t applyAmpEnvelope(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t envOffset,
                            bool sync, int32_t direction);

  void zeroOutput(uint32_t frames);
  // The interpolation of a resampled run; state carried across buffers.
  uint32_t resampleInto(float* const* in, uint32_t inFrames, float* const* out, uint32_t outFrames, uint32_t channels,
                        double step);
  uint32_t framesToReadFor(uint32_t outFrames, double step) const noexcept;
  void clearResampleHistory() noexcept;
  // Takes a resample reset asked for by the main thread.
  bool takeResampleReset() noexcept { return resampleReset_.exchange(false, std::memory_order_relaxed); }
  void askResampleReset() noexcept { resampleReset_.store(true, std::memory_order_relaxed); }
  float* const* workBuffers(uint32_t id) const noexcept { return id < 3 ? helperArrays_[id] : nullptr; }
  // Gain, mono mode, meters and mute over the frames. Audio thread.
  void applyOutputStages(float* const* buffers, uint32_t channels, uint32_t frames);

  // The undo user data of an edit: both keys YES for sample edits, NO for
  // loop-only edits.
  static Ref<CfDictionary> editUndoUserData(bool samples);
  // The shape of every processing primitive: the processor step writes
  // (source, destination, selection) and answers its status.
  using ProcessorStep = std::function<OSStatus(XAudioFile*, XPhysicalAudioFile*, const XAudioSelection*)>;
  OSStatus runProcessingPrimitive(const XAudioSelection* selection, const char* undoName, const char* reportName,
                                  bool undoBeforeTempFile, const ProcessorStep& step);
  // The alert and status of a command whose sheet the GUI does not offer.
  OSStatus commandNotAvailable(const char* command);
  // Posts "kXAudioFilePlayerEditingDone" with the file's URL and the player.
  void postEditingDone();
  XEditableAudioFile* editableAudioFile() const;
  // YES without a documents list.
  bool projectAllowsLengthChange();
  // The cut without asking the project; trim asks once for its two cuts.
  OSStatus cutAsked(const XAudioSelection* selection);
  // Cuts [from, to) over all channels; nothing for an empty range.
  void cutRange(uint64_t from, uint64_t to);

private:
  // The title from a name; the record's own title stays.
  void syncTitle(const Ref<CfString>& name);
  // Rate commands: frame x of every marker, region, the loop and the cycle
  // becomes x times the ratio, rounded, inside the file.
  void scaleTimelineByRate(double ratio);
  // Opens a preview sheet over the effect; OK renders the effect over the
  // selection to process and runs afterRender when that succeeded; every end
  // runs emptySlot.
  OSStatus openEffectPreviewSheet(const Ref<XAudioFilePlayerProcessorPrmsDLG>& dialog,
                                  const Ref<XAudioIOProcessor>& effect, std::function<void()> afterRender,
                                  std::function<void()> emptySlot);
  void playerCommonInit(uint32_t numOfSendEfx);
  void observeFile(const Ref<XAudioFile>& file);
  void stopObservingFile();
  void makeScrubFilter();
  void makeWorkStorage();
  void duplicateSheetEnded(int response);
  // One CAF file of the range in the project's audio-files folder under the
  // name made safe, not loaded; false when it could not be written.
  bool newProjectFileOfRange(const XAudioSelection& range, const std::string& name);
  // Ends a walk of new files: the alert when one failed.
  OSStatus endNewFilesWalk(bool failed);
  OSStatus newFilesWalk(int64_t count, const char* countText, const std::function<bool(int64_t)>& step);
  // The whole file rewritten with the channel count, one undo step.
  OSStatus convertNumOfChannels(uint32_t channels, const char* undoName);
  OSStatus exportSpansToAudioFiles(const std::vector<Ref<XAudioSelection>>& spans,
                                   const std::vector<std::string>& names,
                                   const Ref<XExportAudioFileCustomViewController>& settings);
  bool docsListNotificationIsForMe(const CfRef& object) const;
  // The project link when the player's source is in a documents list (or a
  // project); null otherwise.
  XAudioFilePlayerProjectLink* docsListLink() const;
  XAudioFilePlayerProjectLink* projectLink() const;

  Ref<XAudioFile> audioFile_;
  Ref<XAudioFilePlayerProcessorRMSDLG> rmsDLG_;
  Ref<XAudioFilePlayerProcessorNormalizeToDLG> normalizeToDLG_;
  Ref<XAudioFilePlayerProcessorDetectBPMDLG> detectBPMDLG_;
  Ref<XAudioFilePlayerProcessorLoopByBPMDLG> loopByBPMDLG_;
  float** helperArrays_[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<float*[]> pieceAt_;
  std::atomic<double> fileSampleRate_{44100.0};
  std::atomic<float> monoGain_{0.0f};
  std::atomic<XAudioFile*> audioFileRaw_{nullptr};
  uint64_t audioFileFrameOffset_ = 0;
  Ref<XBREVEffectSVFilter> audioScrubLPFilter_;
  std::atomic<XBREVEffectSVFilter*> scrubFilterRaw_{nullptr};

  std::atomic<double> playbackIOPitchRatio_{1.0};
  std::atomic<float> lastCntrlPitchRatio_{1.0f};
  std::atomic<bool> filledWithData_{false};
  std::atomic<bool> mustFill_{false};
  std::atomic<bool> mustStopOnNext_{false};
  std::atomic<bool> stopGoBack_{false};
  std::atomic<bool> buffersCleaned_{true};
  std::atomic<bool> stopHandOff_{false};
  std::atomic<bool> stopHandOffGoBack_{false};
  std::atomic<uint32_t> lastFramesFromFile_{0};
  std::atomic<bool> goToStartAtEnd_{false};
  bool useKeyCmdsForEditing_ = true;
  WeakRef<CfObject> tempKeyDownResponderObject_;
  XKeyDownResponder* tempKeyDownResponder_ = nullptr;

  // Resampling state: the read position's fraction past the last frame
  // taken, and the two frames before the next one, per channel.
  double resamplePhase_ = 0.0;
  std::unique_ptr<float[]> resampleHistory_;
  uint32_t resampleHistoryChannels_ = 0;
  std::atomic<bool> resampleReset_{true};
  // Gains of the envelope, made once at the largest buffer size.
  std::unique_ptr<float[]> envelopeGains_;
  // The buffers above (and the scrub filter) exist.
  std::atomic<bool> storageReady_{false};

  struct RtLogSlot {
    std::atomic<bool> pending{false};
    std::atomic<int32_t> a{0}, b{0};
  };
  std::array<RtLogSlot, kLogCount> rtLog_;

  // The new-file sheet while it is open and the settings of the list
  // exports, made on first use (held untyped: XAudioFilePlayerFiles.cpp
  // knows their classes).
  CfRef xNewAudioFileSettingsDLG_;
  CfRef renderFXDLG_;
  CfRef fxDLG_;

  // The rate, speed, pitch and time-stretch sheets while they are open.
  Ref<XAudioFileProcessorResampleDLG> resampleDLG_;
  Ref<XAudioFilePlayerProcessorSpeedPitchChangeDLG> speedPitchChangeDLG_;
  Ref<XAudioFilePlayerProcessorFreqShifterDLG> freqShifterDLG_;
  Ref<XAudioFilePlayerProcessorTimeStretcherDLG> timeStretcherDLG_;
  Ref<XAudioFilePlayerProcessorSetRPMDLG> adjustSpeedByRPMDLG_;
  mutable CfRef exportMrksAsAudioFilesCustomViewController_;
  mutable CfRef exportRgnsAsAudioFilesCustomViewController_;

  Ref<XAudioCDTextRecord> observedRecord_;
  bool observingDocsList_ = false;
  uint64_t fileObservers_[3] = {0, 0, 0};

  // ---- The cut editor (XAudioFilePlayerCutEditor.cpp): cutEditor() above
  // opens its sheet over a private CD layout; while the sheet is open the
  // layout takes the player's keys and undo ----
public:
  Ref<XAudioFilePlayerProcessorCutEditorDLG> audioFilePlayerProcessorCutEditorDLG() const { return cutEditorDLG_; }

private:
  // OK renders the layout over the whole file; every way out gives the
  // player back its own undo manager and keys.
  void cutEditorSheetEnded(const Ref<XAudioFilePlayerProcessorCutEditorDLG>& dialog, uint64_t rangeStart);

  Ref<XAudioFilePlayerProcessorCutEditorDLG> cutEditorDLG_;
  Ref<UndoManager> undoManagerKeptForCutEditor_;

  // ---- Envelope, mix, loop cross-fade, repeat and insert-silence sheets
  // (XAudioFilePlayerEnvelopeCommands.cpp, XAudioFilePlayerLengthCommands.cpp).
  // Each opens its sheet through the dialog maker; the completion acts only
  // on OK and always empties the slot and releases the preview's players.
public:
  // Mode 0 fade in/out, 1 gain change, 3 fade out/in, over the selection to
  // process, in the resizable sheet.
  OSStatus fadeEditor(int32_t mode);
  OSStatus fadeEditor(int32_t mode, const XAudioSelection* selection, std::string_view nibName, bool canResizeDLG);
  // 0 when the sheet opened; 'Locp' when the clipboard is empty or of
  // another sample rate.
  OSStatus mixSelectionWClipboard(const XAudioSelection* selection);
  Ref<XAudioFilePlayerProcessorAHDFadeDLG> audioFilePlayerProcessorAHDFadeDLG() const { return ahdFadeDLG_; }
  Ref<XAudioFilePlayerProcessorMixDLG> audioFilePlayerProcessorMixDLG() const { return mixDLG_; }
  Ref<XAudioFilePlayerProcessorXFadeLoopDLG> audioFilePlayerProcessorXFadeLoopDLG() const { return xFadeLoopDLG_; }
  Ref<XAudioFileEditFuncRepeatDLG> audioFileEditFuncRepeatDLG() const { return repeatDLG_; }
  Ref<XAudioFilePlayerInsertSilenceDLG> audioFilePlayerInsertSilenceDLG() const { return insertSilenceDLG_; }

private:
  // Another logical file over the edited one for a preview: through the
  // project's factory when there is one, else over the same physical file,
  // so that edits not yet saved are what the preview plays.
  Ref<XEditableAudioFile> editedAudioFileInstance(bool wantOverview) const;
  // Any other file (the clipboard's), through the project's factory when
  // there is one.
  Ref<XEditableAudioFile> audioFileInstance(const CfURL* url, bool wantOverview) const;
  // A dual player (on) over `main` with a plain player over `aux` as its
  // auxiliary; the preview sheets' channel count, no sends.
  Ref<XDualAudioFilePlayer> dualPlayerOver(const Ref<XAudioFile>& main, const Ref<XAudioFile>& aux) const;
  // Releases what a preview was built from: the preview first (it holds its
  // source weakly), then the effect, then the source and its auxiliary.
  static void disposePreviewChain(XEffectPreviewAudioFilePlayer* preview, XAudioIOProcessor* effect,
                                  XAudioFilePlayer* source);
  void insertSilenceFrames(uint64_t position, uint64_t numOfFrames);
  // The range sounding numOfCycles times (the range itself included); the
  // joints cross-faded when a source is given. Undo "Repeat".
  void renderRepetition(const XAudioSelection* range, uint32_t numOfCycles,
                        const Ref<XDualAudioFilePlayer>& xFadeSource, const Ref<XBREVEffectXFadeLooper>& looper);
  void xFadeLoopSheetConfirmed(const Ref<XDualAudioFilePlayer>& dual, const Ref<XBREVEffectXFadeLooper>& looper,
                               const Ref<CfDictionary>& captured);

  Ref<XAudioFilePlayerProcessorAHDFadeDLG> ahdFadeDLG_;
  Ref<XAudioFilePlayerProcessorMixDLG> mixDLG_;
  Ref<XAudioFilePlayerProcessorXFadeLoopDLG> xFadeLoopDLG_;
  Ref<XAudioFileEditFuncRepeatDLG> repeatDLG_;
  Ref<XAudioFilePlayerInsertSilenceDLG> insertSilenceDLG_;
};
