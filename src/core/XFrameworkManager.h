#pragma once
// The process-wide settings object: every user preference in memory with a
// getter and a setter, a notification per change (named after the key, the
// manager as object), the table of registered defaults, and loading from and
// saving to the user defaults. Main thread only; the real-time code reads
// plain fields such as multiToMonoAudioBufferChGain().

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/XColor.h"
#include "platform/foundation/StatusException.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

class QTimer;
class XAudioCDTextRecord;
class XFrameworkManagerInitObserverProtocol;
struct XFrameworkManagerStartFailure;

inline constexpr const char kXFrameworkManagerHDFreeSpaceNotification[] = "kXFrameworkManagerHDFreeSpaceNotification";

class XFrameworkManager : public CfObject {
public:
  // Sets the start-up values (web version "0", no update known, genre 1, the
  // current year) and loads the settings.
  explicit XFrameworkManager(uint32_t numOfOutputChannels = 2);

  // The default manager; null until the start-up code has set it.
  static Ref<XFrameworkManager> defaultXFrameworkManager();
  static void setDefaultXFrameworkManager(const Ref<XFrameworkManager>& manager);

  // ---- Start-up and shut-down ----
  // A manager with its settings loaded that has run the whole start-up
  // (the services through XFrameworkManagerServices, each step reported to
  // the observer), then the version check when it is on. Null when a step
  // failed; *failure then names the step and its status and keeps the
  // half-built manager, whose endApplication releases what it made.
  static Ref<XFrameworkManager> init(uint32_t numOfOutputChannels, XFrameworkManagerInitObserverProtocol* initObserver,
                                     XFrameworkManagerStartFailure* failure = nullptr);
  // A hook before startApplication; 0.
  OSStatus preInitialize();
  // Creates the services in their fixed order; stops at the first failure
  // (the driver is then never started).
  OSStatus startApplication();
  // Releases the services in the shut-down order; stops at the first failure.
  OSStatus endApplication();
  // endApplication on the default manager, which is then cleared.
  static void deallocXFrameworkManager();
  // Sends the step to the observer with currentInitStepRatio.
  void updateInitObserver(const std::string& text);
  // The scan's progress texts: the object of each scan notification.
  void scanningPlugIn(const CfObject* object);
  float currentInitStepRatio() const noexcept { return currentInitStepRatio_; }
  XFrameworkManagerInitObserverProtocol* initObserver() const noexcept { return initObserver_; }
  // The text of the last step shown.
  const std::string& currentInitStepText() const noexcept { return currentInitStepText_; }

  static Ref<XColor> factoryWaveformColor();
  static Ref<XColor> factoryWaveformSelColor();
  static Ref<XColor> factoryWaveformBackColor();
  static Ref<XColor> factoryWaveformBackSelColor();

  // Fills the registration dictionary with every key and its default, then
  // the keys of the chained classes (XDefaultSettingsRegistry).
  static void registerDefaultSettings(CfDictionary& defaults);

  void loadDefaultSettings();
  void saveDefaultSettings();

  // Key-value coding by property name: refuses (false, nothing changed) an
  // unknown property and a value of the wrong type for it.
  bool setValue(const CfRef& value, std::string_view keyPath);
  // The property's value as setValue takes it; null for an unknown property.
  CfRef valueForKey(std::string_view keyPath) const;

  uint32_t editorExportASBDAudioFileTypeID() const;
  int32_t editorExportASBDAudioFileBitDepth() const;

  Ref<XAudioCDTextRecord> defaultCDTrackCDTextRecord() const;
  Ref<XAudioCDTextRecord> defaultAudioCDCDTextRecord() const;

  // Display, waveform and meters.
  int64_t xAxisDefaultUnitID() const { return xAxisDefaultUnitID_; }
  void setXAxisDefaultUnitID(int64_t v);
  int64_t yAxisDefaultUnitID() const { return yAxisDefaultUnitID_; }
  void setYAxisDefaultUnitID(int64_t v);
  int64_t waveformDrawingMethod() const { return waveformDrawingMethod_; }
  void setWaveformDrawingMethod(int64_t v);
  bool waveformAllowHigherZoomIn() const { return waveformAllowHigherZoomIn_; }
  void setWaveformAllowHigherZoomIn(bool v);
  int64_t playbackCursorFollowMode() const { return playbackCursorFollowMode_; }
  void setPlaybackCursorFollowMode(int64_t v);
  bool mouseWheelZoomOnPlayback() const { return mouseWheelZoomOnPlayback_; }
  void setMouseWheelZoomOnPlayback(bool v);
  int64_t graphicEngineRefreshFrameRate() const { return graphicEngineRefreshFrameRate_; }
  void setGraphicEngineRefreshFrameRate(int64_t v);
  bool vMetersKeepValueOnPeak() const;
  void setVMetersKeepValueOnPeak(bool v);
  Ref<XColor> waveformColor() const { return waveformColor_; }
  void setWaveformColor(const Ref<XColor>& v);
  Ref<XColor> waveformSelColor() const { return waveformSelColor_; }
  void setWaveformSelColor(const Ref<XColor>& v);
  Ref<XColor> waveformBackColor() const { return waveformBackColor_; }
  void setWaveformBackColor(const Ref<XColor>& v);
  Ref<XColor> waveformBackSelColor() const { return waveformBackSelColor_; }
  void setWaveformBackSelColor(const Ref<XColor>& v);

  // Transport, editing and export from the editor.
  bool autoZero() const { return autoZero_; }
  void setAutoZero(bool v);
  bool playbackGoToStartReachingAudioFileEnd() const { return playbackGoToStartReachingAudioFileEnd_; }
  void setPlaybackGoToStartReachingAudioFileEnd(bool v);
  bool playbackGoBackBySpaceBar() const { return playbackGoBackBySpaceBar_; }
  void setPlaybackGoBackBySpaceBar(bool v);
  int64_t playbackPrerollLength() const { return playbackPrerollLength_; }
  void setPlaybackPrerollLength(int64_t v);
  bool transportBarCycleON() const { return transportBarCycleON_; }
  void setTransportBarCycleON(bool v);
  int64_t editorCutBefore() const { return editorCutBefore_; }
  void setEditorCutBefore(int64_t v);
  int64_t editorCutAfter() const { return editorCutAfter_; }
  void setEditorCutAfter(int64_t v);
  float multiToMonoAudioBufferChGain() const { return multiToMonoAudioBufferChGain_.load(std::memory_order_relaxed); }
  void setMultiToMonoAudioBufferChGain(float v);
  int64_t editorExportAudioFileTypeID() const { return editorExportAudioFileTypeID_; }
  void setEditorExportAudioFileTypeID(int64_t v);
  int64_t editorExportAudioFileBitDepth() const { return editorExportAudioFileBitDepth_; }
  // Posts nothing; setExportAudioFileBitDepth sets the same field and posts.
  void setEditorExportAudioFileBitDepth(int64_t v);
  void setExportAudioFileBitDepth(int64_t v);
  bool editorExportSelectionOnly() const { return editorExportSelectionOnly_; }
  void setEditorExportSelectionOnly(bool v);

  // Audio files.
  int64_t audioFileWAVLoopOffset() const { return audioFileWAVLoopOffset_; }
  void setAudioFileWAVLoopOffset(int64_t v);
  int64_t audioFileAIFFLoopOffset() const { return audioFileAIFFLoopOffset_; }
  void setAudioFileAIFFLoopOffset(int64_t v);
  bool audioFileWAVESaveExtendedChunks() const { return audioFileWAVESaveExtendedChunks_; }
  void setAudioFileWAVESaveExtendedChunks(bool v);
  bool audioFileAIFFSaveExtendedChunks() const { return audioFileAIFFSaveExtendedChunks_; }
  void setAudioFileAIFFSaveExtendedChunks(bool v);
  bool tempAudioFilesUse32Floats() const { return tempAudioFilesUse32Floats_; }
  void setTempAudioFilesUse32Floats(bool v);
  bool importUsesLAMEDecoder() const { return importUsesLAMEDecoder_; }
  void setImportUsesLAMEDecoder(bool v);
  bool ID3TagsON() const { return ID3TagsON_; }
  void setID3TagsON(bool v);
  int64_t defaultNumOfLastAudioFiles() const { return defaultNumOfLastAudioFiles_; }
  void setDefaultNumOfLastAudioFiles(int64_t v);

  // Projects, windows, inputs, plug-ins and updates.
  bool showInputMuteWarning() const { return showInputMuteWarning_; }
  void setShowInputMuteWarning(bool v);
  bool showInputRecorderMuteWarning() const { return showInputRecorderMuteWarning_; }
  void setShowInputRecorderMuteWarning(bool v);
  bool restorePluginWindows() const { return restorePluginWindows_; }
  void setRestorePluginWindows(bool v);
  bool hidePlugInWindowsOnDeactivate() const { return hidePlugInWindowsOnDeactivate_; }
  void setHidePlugInWindowsOnDeactivate(bool v);
  bool restoreProjectWindowSize() const { return restoreProjectWindowSize_; }
  void setRestoreProjectWindowSize(bool v);
  bool restoreLastProject() const { return restoreLastProject_; }
  void setRestoreLastProject(bool v);
  bool saveNewProjects() const { return saveNewProjects_; }
  void setSaveNewProjects(bool v);
  bool restoreSoloOnOff() const { return restoreSoloOnOff_; }
  void setRestoreSoloOnOff(bool v);
  bool recoveryModeAksBeforeToLoadPlugIns() const { return recoveryModeAksBeforeToLoadPlugIns_; }
  void setRecoveryModeAksBeforeToLoadPlugIns(bool v);
  int64_t newProjectWindowStartsOnMainViewID() const { return newProjectWindowStartsOnMainViewID_; }
  void setNewProjectWindowStartsOnMainViewID(int64_t v);
  bool appCheckForUpdtates() const { return appCheckForUpdtates_; }
  void setAppCheckForUpdtates(bool v);

  // Audio CD, CD-Text and DDP.
  int64_t audioCDPauseLength() const { return audioCDPauseLength_; }
  void setAudioCDPauseLength(int64_t v);
  bool audioCDPauseLengthLocked() const { return audioCDPauseLengthLocked_; }
  // Refused, with an alert, while the automatic pause mode is on.
  void setAudioCDPauseLengthLocked(bool v);
  bool audioCDPauseModeToAUTO() const { return audioCDPauseModeToAUTO_; }
  // Refused, with an alert, while the pause length is locked.
  void setAudioCDPauseModeToAUTO(bool v);
  bool audioCDEasyMode() const { return audioCDEasyMode_; }
  void setAudioCDEasyMode(bool v);
  bool audioCDApplyDither() const { return audioCDApplyDither_; }
  void setAudioCDApplyDither(bool v);
  bool audioCDReplaceKeepLength() const { return audioCDReplaceKeepLength_; }
  void setAudioCDReplaceKeepLength(bool v);
  bool audioCDReplaceKeepCDTexts() const { return audioCDReplaceKeepCDTexts_; }
  void setAudioCDReplaceKeepCDTexts(bool v);
  bool audioCDReplaceKeepInsertFXs() const { return audioCDReplaceKeepInsertFXs_; }
  void setAudioCDReplaceKeepInsertFXs(bool v);
  bool audioCDWriteCDTexts() const { return audioCDWriteCDTexts_; }
  void setAudioCDWriteCDTexts(bool v);
  bool audioCDAddTrackIDOnExport() const { return audioCDAddTrackIDOnExport_; }
  void setAudioCDAddTrackIDOnExport(bool v);
  bool audioCDCP_On() const { return audioCDCP_On_; }
  void setAudioCDCP_On(bool v);
  bool audioCDPE_On() const { return audioCDPE_On_; }
  void setAudioCDPE_On(bool v);
  bool audioCDCDTrackUseFileCDTexts() const { return audioCDCDTrackUseFileCDTexts_; }
  void setAudioCDCDTrackUseFileCDTexts(bool v);
  bool audioCDCDTrackUseISRC() const { return audioCDCDTrackUseISRC_; }
  void setAudioCDCDTrackUseISRC(bool v);
  Ref<CfString> audioCDCDTrackISRC() const { return audioCDCDTrackISRC_; }
  void setAudioCDCDTrackISRC(const Ref<CfString>& v);
  Ref<CfString> audioCDEan() const { return audioCDEan_; }
  void setAudioCDEan(const Ref<CfString>& v);
  Ref<CfString> audioCDPerformer() const { return audioCDPerformer_; }
  void setAudioCDPerformer(const Ref<CfString>& v);
  Ref<CfString> audioCDSongwriter() const { return audioCDSongwriter_; }
  void setAudioCDSongwriter(const Ref<CfString>& v);
  Ref<CfString> audioCDComposer() const { return audioCDComposer_; }
  void setAudioCDComposer(const Ref<CfString>& v);
  Ref<CfString> audioCDArranger() const { return audioCDArranger_; }
  void setAudioCDArranger(const Ref<CfString>& v);
  Ref<CfString> audioCDMessage() const { return audioCDMessage_; }
  void setAudioCDMessage(const Ref<CfString>& v);
  int64_t audioCDGenre() const { return audioCDGenre_; }
  void setAudioCDGenre(int64_t v);
  Ref<CfString> audioCDID3Album() const { return audioCDID3Album_; }
  void setAudioCDID3Album(const Ref<CfString>& v);
  int64_t audioCDID3Year() const { return audioCDID3Year_; }
  void setAudioCDID3Year(int64_t v);
  Ref<CfString> defaultDDPAudioDataFileName() const { return defaultDDPAudioDataFileName_; }
  // Goes through the DDP name-seed rules and keeps the resulting seed.
  void setDefaultDDPAudioDataFileName(const Ref<CfString>& v);

  // Values held by other classes.
  uint32_t defaultDestAudioFileTypeID() const;
  void setDefaultDestAudioFileTypeID(uint32_t v);
  int64_t defaultDestAudioFileBitDepth() const;
  void setDefaultDestAudioFileBitDepth(int64_t v);
  int64_t defaultDestAudioFileSampleRate() const;
  void setDefaultDestAudioFileSampleRate(int64_t v);
  int64_t defaultDestAudioFileSrcQuality() const;
  void setDefaultDestAudioFileSrcQuality(int64_t v);
  int64_t defaultDestAudioFileNumOfChannels() const;
  void setDefaultDestAudioFileNumOfChannels(int64_t v);
  int32_t lameDefaultVBRType() const;
  void setLameDefaultVBRType(int32_t v);
  int32_t lameDefaultVBRQuality() const;
  void setLameDefaultVBRQuality(int32_t v);
  int32_t lameDefaultMPEGMode() const;
  void setLameDefaultMPEGMode(int32_t v);
  int32_t lameDefaultBitRate() const;
  void setLameDefaultBitRate(int32_t v);
  int32_t lameDefaultEngineQuality() const;
  void setLameDefaultEngineQuality(int32_t v);

  // Run-time state, never stored.
  uint32_t numOfOutputChannels() const { return numOfOutputChannels_; }
  int32_t versionUpdateIsAvailable() const { return versionUpdateIsAvailable_; }
  void setVersionUpdateIsAvailable(int32_t v) { versionUpdateIsAvailable_ = v; }
  bool showAppVersionUpdateOtherThanAvailable() const { return showAppVersionUpdateOtherThanAvailable_; }
  void setShowAppVersionUpdateOtherThanAvailable(bool v) { showAppVersionUpdateOtherThanAvailable_ = v; }
  std::string webAppVersion() const;
  void setWebAppVersion(std::string_view v);

  // The check for a newer version: downloads the version file through the
  // installed services and reports on the main thread, at the latest after
  // versionReportDelayMs.
  void checkForUpdate();
  // The download's end, on any thread.
  void versionFileDownloaded(bool ok, const std::string& contents);
  // Main thread: the update dialog, or an alert for a check from the menu.
  void runXAppVersionUpdateDLG();
  // 05.03.00.7 as "5.3 build 7".
  std::string webAppVersionToString() const;
  int versionReportDelayMs() const { return versionReportDelayMs_; }
  void setVersionReportDelayMs(int ms) { versionReportDelayMs_ = ms; }
  // Posts the free bytes of the start-up volume.
  void checkHdFreeSpace();

protected:
  ~XFrameworkManager() override;

private:
  void post(std::string_view name);
  void showInitStep(float ratio, const std::string& text);

  int64_t xAxisDefaultUnitID_ = 0;
  int64_t yAxisDefaultUnitID_ = 0;
  int64_t waveformDrawingMethod_ = 0;
  bool waveformAllowHigherZoomIn_ = false;
  int64_t playbackCursorFollowMode_ = 0;
  bool mouseWheelZoomOnPlayback_ = false;
  int64_t graphicEngineRefreshFrameRate_ = 0;
  Ref<XColor> waveformColor_, waveformSelColor_, waveformBackColor_, waveformBackSelColor_;

  bool autoZero_ = false;
  bool playbackGoToStartReachingAudioFileEnd_ = false;
  bool playbackGoBackBySpaceBar_ = false;
  int64_t playbackPrerollLength_ = 0;
  bool transportBarCycleON_ = false;
  int64_t editorCutBefore_ = 0;
  int64_t editorCutAfter_ = 0;
  std::atomic<float> multiToMonoAudioBufferChGain_{0.0f};
  int64_t editorExportAudioFileTypeID_ = 0;
  int64_t editorExportAudioFileBitDepth_ = 0;
  bool editorExportSelectionOnly_ = false;

  int64_t audioFileWAVLoopOffset_ = 0;
  int64_t audioFileAIFFLoopOffset_ = 0;
  bool audioFileWAVESaveExtendedChunks_ = false;
  bool audioFileAIFFSaveExtendedChunks_ = false;
  bool tempAudioFilesUse32Floats_ = false;
  bool importUsesLAMEDecoder_ = false;
  bool ID3TagsON_ = false;
  int64_t defaultNumOfLastAudioFiles_ = 0;

  bool showInputMuteWarning_ = false;
  bool showInputRecorderMuteWarning_ = false;
  bool restorePluginWindows_ = false;
  bool hidePlugInWindowsOnDeactivate_ = false;
  bool restoreProjectWindowSize_ = false;
  bool restoreLastProject_ = false;
  bool saveNewProjects_ = false;
  bool restoreSoloOnOff_ = false;
  bool recoveryModeAksBeforeToLoadPlugIns_ = false;
  int64_t newProjectWindowStartsOnMainViewID_ = 0;
  bool appCheckForUpdtates_ = false;

  int64_t audioCDPauseLength_ = 0;
  bool audioCDPauseLengthLocked_ = false;
  bool audioCDPauseModeToAUTO_ = false;
  bool audioCDEasyMode_ = false;
  bool audioCDApplyDither_ = false;
  bool audioCDReplaceKeepLength_ = false;
  bool audioCDReplaceKeepCDTexts_ = false;
  bool audioCDReplaceKeepInsertFXs_ = false;
  bool audioCDWriteCDTexts_ = false;
  bool audioCDAddTrackIDOnExport_ = false;
  bool audioCDCP_On_ = false;
  bool audioCDPE_On_ = false;
  bool audioCDCDTrackUseFileCDTexts_ = false;
  bool audioCDCDTrackUseISRC_ = false;
  Ref<CfString> audioCDCDTrackISRC_, audioCDEan_, audioCDPerformer_, audioCDSongwriter_, audioCDComposer_,
      audioCDArranger_, audioCDMessage_;
  int64_t audioCDGenre_ = 0;
  Ref<CfString> audioCDID3Album_;
  int64_t audioCDID3Year_ = 0;
  Ref<CfString> defaultDDPAudioDataFileName_;

  uint32_t numOfOutputChannels_ = 0;
  std::atomic<int32_t> versionUpdateIsAvailable_{-1};
  bool showAppVersionUpdateOtherThanAvailable_ = false;
  mutable std::mutex webAppVersionMutex_;
  std::string webAppVersion_;
  QTimer* versionAvailableTimer_ = nullptr;
  // Never scheduled; stopped at shut-down.
  QTimer* hdFreeSpaceTimer_ = nullptr;
  int versionReportDelayMs_ = 7000;
  // Which check is running: a report or completion of an older one is dropped.
  uint64_t versionCheckID_ = 0;
  bool versionCheckReported_ = true;

  float currentInitStepRatio_ = 0.0f;
  std::string currentInitStepText_;
  XFrameworkManagerInitObserverProtocol* initObserver_ = nullptr;
};

// Why the start-up failed: the step shown last, its status, and the
// manager it left behind.
struct XFrameworkManagerStartFailure {
  OSStatus status = 0;
  std::string stepText;
  Ref<XFrameworkManager> halfBuiltManager;
};
