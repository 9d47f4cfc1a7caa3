/*
 * Fixes the exact text under which preferences are registered, loaded and saved in the user
 * defaults, and under which the settings manager announces their changes. For most preferences one
 * string does both jobs, so editing a literal loses the value users have already saved and also
 * renames the notification. The identifier is only the C++ handle, and in several entries it
 * differs from the literal, so use the constant instead of typing its name in quotes. The inline
 * constexpr arrays let many source files include the header while sharing one definition of each
 * string.
 */
#pragma once
// User-defaults keys of every preference and the names of the notifications
// the settings manager posts. Keys are stored in files and must never change.

// Display, waveform and meters.
inline constexpr const char kXFrameworkManagerDefaultXAxisUnitDefaultKey[] =
    "kXFrameworkManagerDefaultXAxisUnitDefaultKey";
// Changes of the two axis units are announced under the separate notification names further down,
// so an observer has to register for those and not for this key.
inline constexpr const char kXFrameworkManagerDefaultYAxisUnitDefaultKey[] =
    "kXFrameworkManagerDefaultYAxisUnitDefaultKey";
inline constexpr const char kXFrameworkManagerDefaultWaveformDrawingMethod[] =
    "kXFrameworkManagerDefaultWaveformDrawingMethod";
inline constexpr const char kXFrameworkManagerDefaultWaveformAllowHigherZoomIn[] =
    "kXFrameworkManagerDefaultWaveformAllowHigherZoomIn";
inline constexpr const char kXFrameworkManagerDefaultPlaybackCursorFollowMode[] =
    "kXFrameworkManagerDefaultPlaybackCursorFollowMode";
inline constexpr const char kXFrameworkManagerMouseWheelZoomOnPlayback[] = "kXFrameworkManagerMouseWheelZoomOnPlayback";
inline constexpr const char kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate[] =
    "kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate";
// The manager has no field of its own for this preference, unlike its neighbours here:
// vMetersKeepValueOnPeak() and its setter are defined out of line, and the class declares no
// matching member.
inline constexpr const char kXFrameworkManagerDefaultVMetersKeepValueOnPeak[] =
    "kXFrameworkManagerDefaultVMetersKeepValueOnPeak";
inline constexpr const char kXFrameworkManagerDefaultWaveformColor[] = "kXFrameworkManagerDefaultWaveformColor";
inline constexpr const char kXFrameworkManagerDefaultSelWaveformColor[] = "kXFrameworkManagerDefaultSelWaveformColor";
// The two background keys leave out the word Waveform, although the properties they belong to are
// waveformBackColor and waveformBackSelColor. Search for both spellings when tracing a colour.
inline constexpr const char kXFrameworkManagerDefaultBackgroundColor[] = "kXFrameworkManagerDefaultBackgroundColor";
inline constexpr const char kXFrameworkManagerDefaultSelBackgroundColor[] =
    "kXFrameworkManagerDefaultSelBackgroundColor";

// Transport, editing and export from the editor.
inline constexpr const char kXFrameworkManagerDefaultAutoZeroKey[] = "kXFrameworkManagerDefaultAutoZeroKey";
// This literal has neither the leading k nor the trailing Key of its identifier. It matches the
// property name playbackGoToStartReachingAudioFileEnd, which is the kind of name setValue and
// valueForKey take; the long kXFrameworkManagerDefault strings are not property names.
inline constexpr const char kPlaybackGoToStartReachingAudioFileEndKey[] = "playbackGoToStartReachingAudioFileEnd";
inline constexpr const char kXFrameworkManagerDefaultPlaybackGoBackBySpaceBar[] =
    "kXFrameworkManagerDefaultPlaybackGoBackBySpaceBar";
inline constexpr const char kXFrameworkManagerDefaultPlaybackPrerollLength[] =
    "kXFrameworkManagerDefaultPlaybackPrerollLength";
inline constexpr const char kXFrameworkManagerDefaultTransportBarCycleON[] =
    "kXFrameworkManagerDefaultTransportBarCycleON";
inline constexpr const char kXFrameworkManagerDefaultEditorCutBefore[] = "kXFrameworkManagerDefaultEditorCutBefore";
inline constexpr const char kXFrameworkManagerDefaultEditorCutAfter[] = "kXFrameworkManagerDefaultEditorCutAfter";
// Stored without the k and Key of the identifier. The value behind it is an atomic float read with
// relaxed ordering, so the real-time code can fetch the gain without a lock and without touching
// the user defaults or this string.
inline constexpr const char kMultiToMonoAudioBufferChGainKey[] = "multiToMonoAudioBufferChGain";
inline constexpr const char kXFrameworkManagerDefaultEditorExportAudioFileTypeID[] =
    "kXFrameworkManagerDefaultEditorExportAudioFileTypeID";
// Two setters write the value behind this key, and only setExportAudioFileBitDepth posts. Code
// that relies on the notification does not hear of a change made through
// setEditorExportAudioFileBitDepth.
inline constexpr const char kXFrameworkManagerDefaultEditorExportAudioFileBitDepth[] =
    "kXFrameworkManagerDefaultEditorExportAudioFileBitDepth";
inline constexpr const char kXFrameworkManagerDefaultEditorExportSelectionOnly[] =
    "kXFrameworkManagerDefaultEditorExportSelectionOnly";

// Audio files.
inline constexpr const char kXFrameworkManagerDefaultWAVLoopOffset[] = "kXFrameworkManagerDefaultWAVLoopOffset";
inline constexpr const char kXFrameworkManagerDefaultAIFFLoopOffset[] = "kXFrameworkManagerDefaultAIFFLoopOffset";
// The loop-offset key above says WAV where this one says WAVE. Both spellings are part of stored
// strings, so they cannot be made uniform without losing saved values.
inline constexpr const char kXFrameworkManagerDefaultWAVESaveExtendedChunks[] =
    "kXFrameworkManagerDefaultWAVESaveExtendedChunks";
inline constexpr const char kXFrameworkManagerDefaultAIFFSaveExtendedChunks[] =
    "kXFrameworkManagerDefaultAIFFSaveExtendedChunks";
inline constexpr const char kXFrameworkManagerDefaultTempAudioFilesUse32Floats[] =
    "kXFrameworkManagerDefaultTempAudioFilesUse32Floats";
inline constexpr const char kXFrameworkManagerDefaultImportUsesLAMEDecoder[] =
    "kXFrameworkManagerDefaultImportUsesLAMEDecoder";
inline constexpr const char kXFrameworkManagerDefaultID3TagsON[] = "kXFrameworkManagerDefaultID3TagsON";
inline constexpr const char kXFrameworkManagerDefaultNumOfLastAudioFiles[] =
    "kXFrameworkManagerDefaultNumOfLastAudioFiles";

// Projects, windows, inputs, plug-ins and updates.
inline constexpr const char kXFrameworkManagerDefaultShowInputMuteWarning[] =
    "kXFrameworkManagerDefaultShowInputMuteWarning";
inline constexpr const char kXFrameworkManagerDefaultShowInputRecorderMuteWarning[] =
    "kXFrameworkManagerDefaultShowInputRecorderMuteWarning";
inline constexpr const char kXFrameworkManagerDefaultRestorePluginWindows[] =
    "kXFrameworkManagerDefaultRestorePluginWindows";
// Shorter than its property, hidePlugInWindowsOnDeactivate: the key does not mention that the
// hiding is tied to deactivation.
inline constexpr const char kXFrameworkManagerDefaultHidePlugInWindows[] = "kXFrameworkManagerDefaultHidePlugInWindows";
inline constexpr const char kXFrameworkManagerDefaultRestoreProjectWindowSize[] =
    "kXFrameworkManagerDefaultRestoreProjectWindowSize";
inline constexpr const char kXFrameworkManagerDefaultRestoreLastProject[] =
    "kXFrameworkManagerDefaultRestoreLastProject";
inline constexpr const char kXFrameworkManagerDefaultSaveNewProjects[] = "kXFrameworkManagerDefaultSaveNewProjects";
inline constexpr const char kXFrameworkManagerDefaultRestoreSoloOnOff[] = "kXFrameworkManagerDefaultRestoreSoloOnOff";
// Belongs to the yes/no property recoveryModeAksBeforeToLoadPlugIns; despite the short name it
// does not hold a mode number.
inline constexpr const char kXFrameworkManagerDefaultRecoveryMode[] = "kXFrameworkManagerDefaultRecoveryMode";
inline constexpr const char kXFrameworkManagerDefaultNewProjectWindowMainViewID[] =
    "kXFrameworkManagerDefaultNewProjectWindowMainViewID";
// The spelling Updtates is part of the stored text and recurs in the accessors. Correcting it in
// the literal would make an existing choice unreadable, and this choice decides whether init runs
// the version check after start-up.
inline constexpr const char kXFrameworkManagerDefaultAppCheckForUpdtates[] =
    "kXFrameworkManagerDefaultAppCheckForUpdtates";

// Audio CD, CD-Text and DDP.
inline constexpr const char kXFrameworkManagerDefaultAudioCDPauseLength[] =
    "kXFrameworkManagerDefaultAudioCDPauseLength";
// This lock and the automatic pause mode below exclude each other in the setters. With the lock
// on, setAudioCDPauseModeToAUTO is refused with an alert, and with automatic mode on,
// setAudioCDPauseLengthLocked is refused. To go from one to the other, switch the first off before
// setting the second.
inline constexpr const char kXFrameworkManagerDefaultAudioCDPauseLocked[] =
    "kXFrameworkManagerDefaultAudioCDPauseLocked";
inline constexpr const char kXFrameworkManagerDefaultAudioCDPauseModeAUTO[] =
    "kXFrameworkManagerDefaultAudioCDPauseModeAUTO";
inline constexpr const char kXFrameworkManagerDefaultAudioCDEasyMode[] = "kXFrameworkManagerDefaultAudioCDEasyMode";
inline constexpr const char kXFrameworkManagerDefaultAudioCDApplyDither[] =
    "kXFrameworkManagerDefaultAudioCDApplyDither";
inline constexpr const char kXFrameworkManagerDefaultAudioCDReplaceKeepLength[] =
    "kXFrameworkManagerDefaultAudioCDReplaceKeepLength";
inline constexpr const char kXFrameworkManagerDefaultAudioCDReplaceKeepCDTexts[] =
    "kXFrameworkManagerDefaultAudioCDReplaceKeepCDTexts";
inline constexpr const char kXFrameworkManagerDefaultAudioCDReplaceKeepInsertFXs[] =
    "kXFrameworkManagerDefaultAudioCDReplaceKeepInsertFXs";
inline constexpr const char kXFrameworkManagerDefaultAudioCDWriteCDTexts[] =
    "kXFrameworkManagerDefaultAudioCDWriteCDTexts";
inline constexpr const char kXFrameworkManagerDefaultAudioCDAddTrackIDOnExport[] =
    "kXFrameworkManagerDefaultAudioCDAddTrackIDOnExport";
inline constexpr const char kXFrameworkManagerDefaultAudioCDCP_On[] = "kXFrameworkManagerDefaultAudioCDCP_On";
inline constexpr const char kXFrameworkManagerDefaultAudioCDPE_On[] = "kXFrameworkManagerDefaultAudioCDPE_On";
inline constexpr const char kXFrameworkManagerDefaultAudioCDCDTrackUseFileCDTexts[] =
    "kXFrameworkManagerDefaultAudioCDCDTrackUseFileCDTexts";
inline constexpr const char kXFrameworkManagerDefaultAudioCDCDTrackUseISRC[] =
    "kXFrameworkManagerDefaultAudioCDCDTrackUseISRC";
// Holds the code as text, while the key before it holds the separate yes/no choice of using it.
// The two are distinct entries and distinct properties.
inline constexpr const char kXFrameworkManagerDefaultAudioCDCDTrackISRC[] =
    "kXFrameworkManagerDefaultAudioCDCDTrackISRC";
inline constexpr const char kXFrameworkManagerDefaultAudioCDEan[] = "kXFrameworkManagerDefaultAudioCDEan";
inline constexpr const char kXFrameworkManagerDefaultAudioCDPerformer[] = "kXFrameworkManagerDefaultAudioCDPerformer";
inline constexpr const char kXFrameworkManagerDefaultAudioCDSongwriter[] = "kXFrameworkManagerDefaultAudioCDSongwriter";
inline constexpr const char kXFrameworkManagerDefaultAudioCDComposer[] = "kXFrameworkManagerDefaultAudioCDComposer";
inline constexpr const char kXFrameworkManagerDefaultAudioCDArranger[] = "kXFrameworkManagerDefaultAudioCDArranger";
inline constexpr const char kXFrameworkManagerDefaultAudioCDMessage[] = "kXFrameworkManagerDefaultAudioCDMessage";
// Genre is kept as an integer, as is the ID3 year, whereas the album and the other CD-Text entries
// are strings. setValue refuses a value of the wrong type.
inline constexpr const char kXFrameworkManagerDefaultAudioCDGenre[] = "kXFrameworkManagerDefaultAudioCDGenre";
inline constexpr const char kXFrameworkManagerDefaultAudioCDID3Album[] = "kXFrameworkManagerDefaultAudioCDID3Album";
inline constexpr const char kXFrameworkManagerDefaultAudioCDID3Year[] = "kXFrameworkManagerDefaultAudioCDID3Year";
// What is kept is the seed that results from the DDP name rules, so the value read back can differ
// from the text handed to setDefaultDDPAudioDataFileName.
inline constexpr const char kXFrameworkManagerDefaultDDPAudioDataFileName[] =
    "kXFrameworkManagerDefaultDDPAudioDataFileName";

// Values held by other classes, registered and saved by the manager.
inline constexpr const char kDefaultDestAudioFileTypeIDKey[] = "defaultDestAudioFileTypeID";
// The manager has accessors but no fields for this group, so a value read through it comes from
// the class that owns it. The literals drop the leading k and the trailing Key.
inline constexpr const char kDefaultDestAudioFileBitDepthKey[] = "defaultDestAudioFileBitDepth";
inline constexpr const char kDefaultDestAudioFileSampleRateKey[] = "defaultDestAudioFileSampleRate";
inline constexpr const char kDefaultDestAudioFileSrcQualityKey[] = "defaultDestAudioFileSrcQuality";
inline constexpr const char kDefaultDestAudioFileNumOfChannelsKey[] = "defaultDestAudioFileNumOfChannels";
// The LAME literals lose only the leading k and keep Key at the end, unlike the destination-file
// group above. Their accessors use int32_t, not the int64_t of most integer preferences.
inline constexpr const char kXLameDefaultLAMEVBRTypeKey[] = "XLameDefaultLAMEVBRTypeKey";
inline constexpr const char kXLameDefaultLAMEVBRQualityKey[] = "XLameDefaultLAMEVBRQualityKey";
inline constexpr const char kXLameDefaultLAMEMPEGModeKey[] = "XLameDefaultLAMEMPEGModeKey";
inline constexpr const char kXLameDefaultLAMEBitRateKey[] = "XLameDefaultLAMEBitRateKey";
inline constexpr const char kXLameDefaultLAMEEngineQualityKey[] = "XLameDefaultLAMEEngineQualityKey";

// Notifications whose names differ from their keys.
inline constexpr const char kXFrameworkManagerXAxisUnitNotification[] = "XFrameworkManagerXAxisUnitNotification";
inline constexpr const char kXFrameworkManagerYAxisUnitNotification[] = "XFrameworkManagerYAxisUnitNotification";
// Stored under kXFrameworkManagerDefaultAutoZeroKey but announced under this name. The two differ
// by more than the prefix, so neither can be derived from the other.
inline constexpr const char kXFrameworkManagerAutoZeroNotification[] = "XFrameworkManagerAutoZeroNotification";

// Audio-driver keys: registered by the driver and again by the manager.
inline constexpr const char kXAudioDriverUsesDefaultIODevices[] = "kXAudioDriverUsesDefaultIODevices";
// Driver and manager both register these keys, so they must agree on the exact text; a different
// literal on one side would create a second, unrelated entry.
inline constexpr const char kXAudioDriverInputDeviceUID[] = "kXAudioDriverInputDeviceUID";
inline constexpr const char kXAudioDriverOutputDeviceUID[] = "kXAudioDriverOutputDeviceUID";
inline constexpr const char kXAudioOutputManagerDefaultAssignedOutputL[] = "kXAudioOutputManagerDefaultAssignedOutputL";
inline constexpr const char kXAudioOutputManagerDefaultAssignedOutputR[] = "kXAudioOutputManagerDefaultAssignedOutputR";
// From here on the literals have no leading k, while the two output assignments just above keep
// it. For example, the left output is stored with kXAudio at the front and the left input with
// XAudio.
inline constexpr const char kXAudioInputManagerDefaultAssignedInputL[] = "XAudioInputManagerDefaultAssignedInputL";
inline constexpr const char kXAudioInputManagerDefaultAssignedInputR[] = "XAudioInputManagerDefaultAssignedInputR";
inline constexpr const char kXAudioOutputManagerDefaultAudioBufferSize[] = "XAudioOutputManagerDefaultAudioBufferSize";
inline constexpr const char kXAudioDriverDefaultSampleRate[] = "XAudioDriverDefaultSampleRate";
