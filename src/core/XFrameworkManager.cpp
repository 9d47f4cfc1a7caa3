/*
 * Holds the application's preferences in one manager object and carries them between its members,
 * the user defaults and callers that name a property as text. The table kKeys joins these: loading
 * walks it from top to bottom and gives the values to the setters, saving walks it the same way
 * and writes what the getters answer, and setValue and valueForKey search it by property name.
 * Most setters store the value and then post a notification with the manager as its object. The
 * batch destination, MP3, peak-hold and image-name values have their storage in XForwardedSettings
 * and are reached through it.
 */
#include "core/XFrameworkManager.h"

#include <ctime>
#include <vector>

#include "core/AlertFunctions.h"
#include "core/XDefaultSettingsRegistry.h"
#include "core/XForwardedSettings.h"
#include "core/XFrameworkManagerKeys.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// ---------------------------------------------------------------------------
// Value conversions. Numbers and booleans stand in for each other, as the
// number's integer or boolean value.

int64_t intValue(const CfObject* o) {
  // A dynamic_cast of a null pointer gives null, so an absent value needs no test of its own: it
  // fails both casts and reads as 0, as does an object of another kind.
  if (auto* n = dynamic_cast<const CfNumber*>(o)) return n->int64Value();
  if (auto* b = dynamic_cast<const CfBoolean*>(o)) return b->value() ? 1 : 0;
  return 0;
}

// Follows the same fallbacks as intValue: a boolean counts as 1.0 or 0.0, and null or any other
// object as 0.0.
double doubleValue(const CfObject* o) {
  if (auto* n = dynamic_cast<const CfNumber*>(o)) return n->doubleValue();
  if (auto* b = dynamic_cast<const CfBoolean*>(o)) return b->value() ? 1.0 : 0.0;
  return 0.0;
}

bool boolValue(const CfObject* o) {
  // A floating-point number is compared as a double, so a fraction such as 0.5 counts as true and
  // does not depend on how it would convert to an integer.
  if (auto* n = dynamic_cast<const CfNumber*>(o)) return n->isFloat() ? n->doubleValue() != 0.0 : n->int64Value() != 0;
  if (auto* b = dynamic_cast<const CfBoolean*>(o)) return b->value();
  return false;
}

CfRef intNumber(int64_t v) { return CfNumber::fromInt64(v); }
CfRef boolNumber(bool v) { return CfBoolean::from(v); }
CfRef text(std::string_view s) { return CfString::fromUTF8(s); }

// The year of the local time zone, so around New Year the answer depends on where the machine is
// set to be. tm_year counts from 1900, so 110 stands for 2010. localtime_r fills the caller's own
// struct, where localtime would share one between threads.
int64_t currentGregorianYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// ---------------------------------------------------------------------------
// The key table: how each stored preference is read, checked and written.

enum class Stored { Int, UInt, Bool, BoolAsInt, Float, Text, Colour };

// Tells loadDefaultSettings how to treat an entry. saveDefaultSettings, setValue and valueForKey
// do not look at it, so Skip and ForceNo entries are still written to the defaults and can still
// be set by name.
enum class Load {
  Read,    // read and passed to the setter
  Skip,    // saved, never read back (the batch destination values)
  ForceNo  // saved, but every load sets NO (the ISRC flag of new CD tracks)
};

// One row of the key table. The functions are static members of the templates below and get the
// manager as an argument, so the table holds no state and serves any manager.
struct KeyEntry {
  // The name in the user defaults. Changing its text would cut users off from the value they have
  // already stored.
  const char* key;
  // The name setValue and valueForKey are called with; it is not the name in the defaults.
  const char* property;
  // The kind acceptable() checks before a value reaches set. Int and UInt are treated alike here,
  // and a number is accepted for a boolean key and the other way round.
  Stored stored;
  Load load;
  // Must cope with null, which loading passes for an absent value.
  void (*set)(XFrameworkManager&, const CfObject*);
  // May answer null for a text or a colour; saving then removes the text's key but leaves the
  // colour's stored value alone.
  CfRef (*get)(const XFrameworkManager&);
};

// The setter and getter are template arguments, so each pair becomes two plain static functions
// whose addresses fit the pointers in KeyEntry.
template <auto Set, auto Get>
struct Integer {
  // The 64-bit value is converted to the getter's return type before the setter gets it, for
  // example to uint32_t for defaultDestAudioFileTypeID and to int32_t for lameDefaultBitRate. No
  // range is checked on the way. Inside decltype the getter is not called; only its type is used.
  static void set(XFrameworkManager& m, const CfObject* v) {
    using T = decltype((m.*Get)());
    (m.*Set)(static_cast<T>(intValue(v)));
  }
  // Widening to 64 bits first keeps a uint32_t with its top bit set positive in the stored number.
  static CfRef get(const XFrameworkManager& m) { return intNumber(static_cast<int64_t>((m.*Get)())); }
};

// Writes a real boolean object but also reads a number, which boolValue turns into true for
// anything but zero.
template <auto Set, auto Get>
struct Flag {
  static void set(XFrameworkManager& m, const CfObject* v) { (m.*Set)(boolValue(v)); }
  static CfRef get(const XFrameworkManager& m) { return boolNumber((m.*Get)()); }
};

// A flag stored and loaded as an integer number.
template <auto Set, auto Get>
struct FlagAsInt {
  // Every integer but 0 loads as true, and saving normalises it: a stored 5 turns the flag on and
  // is written back as 1.
  static void set(XFrameworkManager& m, const CfObject* v) { (m.*Set)(intValue(v) != 0); }
  static CfRef get(const XFrameworkManager& m) { return intNumber((m.*Get)() ? 1 : 0); }
};

template <auto Set, auto Get>
struct Float {
  // The value is narrowed to float on the way in, and get stores a Float32 number, so a value that
  // has been loaded once goes through later saves and loads unchanged.
  static void set(XFrameworkManager& m, const CfObject* v) { (m.*Set)(static_cast<float>(doubleValue(v))); }
  static CfRef get(const XFrameworkManager& m) { return CfNumber::fromDouble((m.*Get)(), CfNumberType::Float32); }
};

template <auto Set, auto Get>
struct Text {
  // Anything but a string, null included, reaches the setter as nil. The cast gives a borrowed
  // pointer, so retain takes a reference of its own, and the setter can keep the string after the
  // caller has let go of the value.
  static void set(XFrameworkManager& m, const CfObject* v) {
    (m.*Set)(Ref<CfString>::retain(const_cast<CfString*>(dynamic_cast<const CfString*>(v))));
  }
  static CfRef get(const XFrameworkManager& m) { return (m.*Get)(); }
};

// Missing colour data gives the factory colour.
template <auto Set, auto Get, auto Factory>
struct Colour {
  // Expects the archived form, not a colour object. An XColor passed here would fail the CfData
  // cast and be replaced by the factory colour, which is why setValue hands colour objects to the
  // setters directly. Data that cannot be decoded also ends as the factory colour.
  static void set(XFrameworkManager& m, const CfObject* v) {
    Ref<XColor> c;
    if (auto* d = dynamic_cast<const CfData*>(v)) c = XColor::fromArchivedData(*d);
    (m.*Set)(c ? c : Factory());
  }
  // Answers the archived form, the counterpart of what set reads, or null when no colour is held.
  static CfRef get(const XFrameworkManager& m) {
    Ref<XColor> c = (m.*Get)();
    return c ? CfRef(c->archivedData()) : CfRef();
  }
};

using M = XFrameworkManager;

// `prop` is used twice, as the getter's name and, through #prop, as the text of the property name.
// Renaming a getter therefore also renames the property that setValue and valueForKey accept. The
// setter is a separate argument because its name does not always follow from the getter's.
#define BREV_INT(key, prop, Setter, stored, load) \
  { key, #prop, stored, load, &Integer<&M::Setter, &M::prop>::set, &Integer<&M::Setter, &M::prop>::get }
// Fixes the kind to Bool and the loading to Read. Flags that are stored as integers or are forced
// to NO on loading do not fit this form and are written out in the table.
#define BREV_FLAG(key, prop, Setter) \
  { key, #prop, Stored::Bool, Load::Read, &Flag<&M::Setter, &M::prop>::set, &Flag<&M::Setter, &M::prop>::get }
#define BREV_TEXT(key, prop, Setter) \
  { key, #prop, Stored::Text, Load::Read, &Text<&M::Setter, &M::prop>::set, &Text<&M::Setter, &M::prop>::get }
// The factory function is part of the entry, so a missing colour is replaced by the one meant for
// that property and not by a common fallback.
#define BREV_COLOUR(key, prop, Setter, Factory)                                              \
  {                                                                                          \
    key, #prop, Stored::Colour, Load::Read, &Colour<&M::Setter, &M::prop, &M::Factory>::set, \
        &Colour<&M::Setter, &M::prop, &M::Factory>::get                                      \
  }

// Load and save order. The colours come after the other preferences; the
// audio driver saves between the colours and the MP3 keys and loads after them.
const KeyEntry kKeys[] = {
    BREV_INT(kXFrameworkManagerDefaultXAxisUnitDefaultKey, xAxisDefaultUnitID, setXAxisDefaultUnitID, Stored::UInt,
             Load::Read),
    BREV_INT(kXFrameworkManagerDefaultYAxisUnitDefaultKey, yAxisDefaultUnitID, setYAxisDefaultUnitID, Stored::UInt,
             Load::Read),
    BREV_INT(kXFrameworkManagerDefaultWaveformDrawingMethod, waveformDrawingMethod, setWaveformDrawingMethod,
             Stored::Int, Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultWaveformAllowHigherZoomIn, waveformAllowHigherZoomIn,
              setWaveformAllowHigherZoomIn),
    BREV_INT(kXFrameworkManagerDefaultPlaybackCursorFollowMode, playbackCursorFollowMode, setPlaybackCursorFollowMode,
             Stored::Int, Load::Read),
    BREV_FLAG(kXFrameworkManagerMouseWheelZoomOnPlayback, mouseWheelZoomOnPlayback, setMouseWheelZoomOnPlayback),
    BREV_INT(kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate, graphicEngineRefreshFrameRate,
             setGraphicEngineRefreshFrameRate, Stored::Int, Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultVMetersKeepValueOnPeak, vMetersKeepValueOnPeak, setVMetersKeepValueOnPeak),

    {kXFrameworkManagerDefaultAutoZeroKey, "autoZero", Stored::BoolAsInt, Load::Read,
     &FlagAsInt<&M::setAutoZero, &M::autoZero>::set, &FlagAsInt<&M::setAutoZero, &M::autoZero>::get},
    {kPlaybackGoToStartReachingAudioFileEndKey, "playbackGoToStartReachingAudioFileEnd", Stored::BoolAsInt, Load::Read,
     &FlagAsInt<&M::setPlaybackGoToStartReachingAudioFileEnd, &M::playbackGoToStartReachingAudioFileEnd>::set,
     &FlagAsInt<&M::setPlaybackGoToStartReachingAudioFileEnd, &M::playbackGoToStartReachingAudioFileEnd>::get},
    BREV_FLAG(kXFrameworkManagerDefaultPlaybackGoBackBySpaceBar, playbackGoBackBySpaceBar, setPlaybackGoBackBySpaceBar),
    BREV_INT(kXFrameworkManagerDefaultPlaybackPrerollLength, playbackPrerollLength, setPlaybackPrerollLength,
             Stored::UInt, Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultTransportBarCycleON, transportBarCycleON, setTransportBarCycleON),
    BREV_INT(kXFrameworkManagerDefaultEditorCutBefore, editorCutBefore, setEditorCutBefore, Stored::Int, Load::Read),
    BREV_INT(kXFrameworkManagerDefaultEditorCutAfter, editorCutAfter, setEditorCutAfter, Stored::Int, Load::Read),
    {kMultiToMonoAudioBufferChGainKey, "multiToMonoAudioBufferChGain", Stored::Float, Load::Read,
     &Float<&M::setMultiToMonoAudioBufferChGain, &M::multiToMonoAudioBufferChGain>::set,
     &Float<&M::setMultiToMonoAudioBufferChGain, &M::multiToMonoAudioBufferChGain>::get},
    BREV_INT(kXFrameworkManagerDefaultEditorExportAudioFileTypeID, editorExportAudioFileTypeID,
             setEditorExportAudioFileTypeID, Stored::Int, Load::Read),
    BREV_INT(kXFrameworkManagerDefaultEditorExportAudioFileBitDepth, editorExportAudioFileBitDepth,
             setExportAudioFileBitDepth, Stored::Int, Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultEditorExportSelectionOnly, editorExportSelectionOnly,
              setEditorExportSelectionOnly),

    BREV_INT(kXFrameworkManagerDefaultWAVLoopOffset, audioFileWAVLoopOffset, setAudioFileWAVLoopOffset, Stored::Int,
             Load::Read),
    BREV_INT(kXFrameworkManagerDefaultAIFFLoopOffset, audioFileAIFFLoopOffset, setAudioFileAIFFLoopOffset, Stored::Int,
             Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultWAVESaveExtendedChunks, audioFileWAVESaveExtendedChunks,
              setAudioFileWAVESaveExtendedChunks),
    BREV_FLAG(kXFrameworkManagerDefaultAIFFSaveExtendedChunks, audioFileAIFFSaveExtendedChunks,
              setAudioFileAIFFSaveExtendedChunks),
    BREV_FLAG(kXFrameworkManagerDefaultTempAudioFilesUse32Floats, tempAudioFilesUse32Floats,
              setTempAudioFilesUse32Floats),
    BREV_FLAG(kXFrameworkManagerDefaultImportUsesLAMEDecoder, importUsesLAMEDecoder, setImportUsesLAMEDecoder),
    BREV_FLAG(kXFrameworkManagerDefaultID3TagsON, ID3TagsON, setID3TagsON),
    BREV_INT(kXFrameworkManagerDefaultNumOfLastAudioFiles, defaultNumOfLastAudioFiles, setDefaultNumOfLastAudioFiles,
             Stored::Int, Load::Read),

    BREV_FLAG(kXFrameworkManagerDefaultShowInputMuteWarning, showInputMuteWarning, setShowInputMuteWarning),
    BREV_FLAG(kXFrameworkManagerDefaultShowInputRecorderMuteWarning, showInputRecorderMuteWarning,
              setShowInputRecorderMuteWarning),
    BREV_FLAG(kXFrameworkManagerDefaultRestorePluginWindows, restorePluginWindows, setRestorePluginWindows),
    BREV_FLAG(kXFrameworkManagerDefaultHidePlugInWindows, hidePlugInWindowsOnDeactivate,
              setHidePlugInWindowsOnDeactivate),
    BREV_FLAG(kXFrameworkManagerDefaultRestoreProjectWindowSize, restoreProjectWindowSize, setRestoreProjectWindowSize),
    BREV_FLAG(kXFrameworkManagerDefaultRestoreLastProject, restoreLastProject, setRestoreLastProject),
    BREV_FLAG(kXFrameworkManagerDefaultSaveNewProjects, saveNewProjects, setSaveNewProjects),
    BREV_FLAG(kXFrameworkManagerDefaultRestoreSoloOnOff, restoreSoloOnOff, setRestoreSoloOnOff),
    BREV_FLAG(kXFrameworkManagerDefaultRecoveryMode, recoveryModeAksBeforeToLoadPlugIns,
              setRecoveryModeAksBeforeToLoadPlugIns),
    BREV_INT(kXFrameworkManagerDefaultNewProjectWindowMainViewID, newProjectWindowStartsOnMainViewID,
             setNewProjectWindowStartsOnMainViewID, Stored::Int, Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultAppCheckForUpdtates, appCheckForUpdtates, setAppCheckForUpdtates),

    BREV_INT(kXFrameworkManagerDefaultAudioCDPauseLength, audioCDPauseLength, setAudioCDPauseLength, Stored::Int,
             Load::Read),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDPauseLocked, audioCDPauseLengthLocked, setAudioCDPauseLengthLocked),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDPauseModeAUTO, audioCDPauseModeToAUTO, setAudioCDPauseModeToAUTO),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDEasyMode, audioCDEasyMode, setAudioCDEasyMode),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDApplyDither, audioCDApplyDither, setAudioCDApplyDither),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDReplaceKeepLength, audioCDReplaceKeepLength, setAudioCDReplaceKeepLength),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDReplaceKeepCDTexts, audioCDReplaceKeepCDTexts,
              setAudioCDReplaceKeepCDTexts),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDReplaceKeepInsertFXs, audioCDReplaceKeepInsertFXs,
              setAudioCDReplaceKeepInsertFXs),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDWriteCDTexts, audioCDWriteCDTexts, setAudioCDWriteCDTexts),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDAddTrackIDOnExport, audioCDAddTrackIDOnExport,
              setAudioCDAddTrackIDOnExport),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDCP_On, audioCDCP_On, setAudioCDCP_On),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDPE_On, audioCDPE_On, setAudioCDPE_On),
    BREV_FLAG(kXFrameworkManagerDefaultAudioCDCDTrackUseFileCDTexts, audioCDCDTrackUseFileCDTexts,
              setAudioCDCDTrackUseFileCDTexts),
    {kXFrameworkManagerDefaultAudioCDCDTrackUseISRC, "audioCDCDTrackUseISRC", Stored::Bool, Load::ForceNo,
     &Flag<&M::setAudioCDCDTrackUseISRC, &M::audioCDCDTrackUseISRC>::set,
     &Flag<&M::setAudioCDCDTrackUseISRC, &M::audioCDCDTrackUseISRC>::get},
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDCDTrackISRC, audioCDCDTrackISRC, setAudioCDCDTrackISRC),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDEan, audioCDEan, setAudioCDEan),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDPerformer, audioCDPerformer, setAudioCDPerformer),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDSongwriter, audioCDSongwriter, setAudioCDSongwriter),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDComposer, audioCDComposer, setAudioCDComposer),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDArranger, audioCDArranger, setAudioCDArranger),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDMessage, audioCDMessage, setAudioCDMessage),
    BREV_INT(kXFrameworkManagerDefaultAudioCDGenre, audioCDGenre, setAudioCDGenre, Stored::Int, Load::Read),
    BREV_TEXT(kXFrameworkManagerDefaultAudioCDID3Album, audioCDID3Album, setAudioCDID3Album),
    BREV_INT(kXFrameworkManagerDefaultAudioCDID3Year, audioCDID3Year, setAudioCDID3Year, Stored::Int, Load::Read),
    BREV_TEXT(kXFrameworkManagerDefaultDDPAudioDataFileName, defaultDDPAudioDataFileName,
              setDefaultDDPAudioDataFileName),

    BREV_COLOUR(kXFrameworkManagerDefaultWaveformColor, waveformColor, setWaveformColor, factoryWaveformColor),
    BREV_COLOUR(kXFrameworkManagerDefaultSelWaveformColor, waveformSelColor, setWaveformSelColor,
                factoryWaveformSelColor),
    BREV_COLOUR(kXFrameworkManagerDefaultBackgroundColor, waveformBackColor, setWaveformBackColor,
                factoryWaveformBackColor),
    BREV_COLOUR(kXFrameworkManagerDefaultSelBackgroundColor, waveformBackSelColor, setWaveformBackSelColor,
                factoryWaveformBackSelColor),

    BREV_INT(kDefaultDestAudioFileTypeIDKey, defaultDestAudioFileTypeID, setDefaultDestAudioFileTypeID, Stored::UInt,
             Load::Skip),
    BREV_INT(kDefaultDestAudioFileBitDepthKey, defaultDestAudioFileBitDepth, setDefaultDestAudioFileBitDepth,
             Stored::UInt, Load::Skip),
    BREV_INT(kDefaultDestAudioFileSampleRateKey, defaultDestAudioFileSampleRate, setDefaultDestAudioFileSampleRate,
             Stored::UInt, Load::Skip),
    BREV_INT(kDefaultDestAudioFileSrcQualityKey, defaultDestAudioFileSrcQuality, setDefaultDestAudioFileSrcQuality,
             Stored::UInt, Load::Skip),
    BREV_INT(kDefaultDestAudioFileNumOfChannelsKey, defaultDestAudioFileNumOfChannels,
             setDefaultDestAudioFileNumOfChannels, Stored::UInt, Load::Skip),

    // From here on: the MP3 encoder keys.
    BREV_INT(kXLameDefaultLAMEVBRTypeKey, lameDefaultVBRType, setLameDefaultVBRType, Stored::Int, Load::Read),
    BREV_INT(kXLameDefaultLAMEVBRQualityKey, lameDefaultVBRQuality, setLameDefaultVBRQuality, Stored::Int, Load::Read),
    BREV_INT(kXLameDefaultLAMEMPEGModeKey, lameDefaultMPEGMode, setLameDefaultMPEGMode, Stored::Int, Load::Read),
    BREV_INT(kXLameDefaultLAMEBitRateKey, lameDefaultBitRate, setLameDefaultBitRate, Stored::Int, Load::Read),
    BREV_INT(kXLameDefaultLAMEEngineQualityKey, lameDefaultEngineQuality, setLameDefaultEngineQuality, Stored::Int,
             Load::Read),
};

#undef BREV_INT
#undef BREV_FLAG
#undef BREV_TEXT
#undef BREV_COLOUR

// Compares the pointers and not the texts, which works because the table entry was built from this
// same constant. It is true for one entry only, the first of the MP3 group, so it marks the place
// where that group begins. If another MP3 key is put first in the group, this constant has to
// change with it.
bool isMP3Key(const KeyEntry& e) { return e.key == kXLameDefaultLAMEVBRTypeKey; }

// Gives the words that complete the warning in loadDefaultSettings after "is not", which is why
// they carry their article.
const char* storedName(Stored s) {
  switch (s) {
    case Stored::Int:
    case Stored::UInt:
    case Stored::BoolAsInt: return "an integer number";
    case Stored::Bool: return "a boolean";
    case Stored::Float: return "a float number";
    case Stored::Text: return "a string";
    case Stored::Colour: return "colour data";
  }
  // Reached only by a value outside the enumerators, since each of them returns from the switch.
  return "";
}

// Absent values pass (they read as 0, NO or nil); a present value must be of
// the key's kind.
bool acceptable(Stored s, const CfObject* v) {
  // Leaving null to the caller matters: loading lets it through to the setter, while setValue
  // refuses it for numbers and flags before it gets this far.
  if (!v) return true;
  switch (s) {
    case Stored::Int:
    case Stored::UInt:
    case Stored::Bool:
    case Stored::BoolAsInt:
    // Numbers and booleans pass for each other because the conversion functions above read both. A
    // flag stored as the number 1 is therefore not reported as wrong.
    case Stored::Float: return dynamic_cast<const CfNumber*>(v) || dynamic_cast<const CfBoolean*>(v);
    case Stored::Text: return dynamic_cast<const CfString*>(v) != nullptr;
    // Being data is not enough, it must also decode to a colour. Damaged data is thus refused
    // here, and loading logs it and takes the registered colour, where Colour::set alone would
    // replace it without a word.
    case Stored::Colour: {
      auto* d = dynamic_cast<const CfData*>(v);
      return d && XColor::fromArchivedData(*d);
    }
  }
  return false;
}

// Searches from the top and compares the texts, so the first entry wins if two had the same
// property name. The pointer leads into the constant table and stays valid; null means no such
// property.
const KeyEntry* entryForProperty(std::string_view property) {
  for (const KeyEntry& e : kKeys)
    if (property == e.property) return &e;
  return nullptr;
}

// Both the provider and its hook are optional. Without them nothing is added, and the defaults
// simply lack that owner's keys. The provider writes into the caller's dictionary, so it can also
// replace values that are already there.
void chainProvider(std::string_view owner, CfDictionary& defaults) {
  if (auto p = XDefaultSettingsRegistry::provider(owner); p && p->registerDefaultSettings)
    p->registerDefaultSettings(defaults);
}

// The driver reads its preferences itself, outside the key table. When no provider is registered
// for it, or the provider has no load hook, this does nothing; the same holds for driverSave and
// its hook.
void driverLoad() {
  if (auto p = XDefaultSettingsRegistry::provider(kXDefaultSettingsOwnerAudioDriver); p && p->loadDefaultSettings)
    p->loadDefaultSettings();
}

void driverSave() {
  if (auto p = XDefaultSettingsRegistry::provider(kXDefaultSettingsOwnerAudioDriver); p && p->saveDefaultSettings)
    p->saveDefaultSettings();
}

// Shared by the setters of the two options that exclude each other. The message is the same for
// both, and explanationKey is the sentence that says which option has to be turned off first.
void showPauseAlert(std::string_view explanationKey) {
  std::string message = LocalizedString(
      "",
      "Sorry, it is not possible to turn ON the Pause Length LOCKED and CD-Track Pause Mode to AUTO at the same time.");
  std::string explanation = LocalizedString("", explanationKey);
  ShowAlert(message.c_str(), explanation.c_str(), 0, "OK");
}

// A static inside a function is built on first use, and the language makes that safe between
// threads, so the default manager can be asked for while other static objects are still being set
// up.
std::mutex& defaultManagerMutex() {
  static std::mutex m;
  return m;
}

// Answers a reference to the shared variable itself, so callers must hold defaultManagerMutex for
// as long as they use it.
Ref<XFrameworkManager>& defaultManager() {
  static Ref<XFrameworkManager> m;
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------

XFrameworkManager::XFrameworkManager(uint32_t numOfOutputChannels) : numOfOutputChannels_(numOfOutputChannels) {
  setWebAppVersion("0");
  versionUpdateIsAvailable_ = -1;
  showAppVersionUpdateOtherThanAvailable_ = false;
  // The genre and the year set here last only until loadDefaultSettings below, which calls the
  // setters of both.
  audioCDGenre_ = 1;
  audioCDID3Year_ = currentGregorianYear();
  // Comes last because it overwrites members set above. It works through the setters, so their
  // notifications, with this manager as the object, are posted before the constructor has
  // returned.
  loadDefaultSettings();
}

// The copy is made under the lock and holds its own reference, so the caller's manager stays alive
// even if another thread replaces the default right afterwards. The answer is null until a default
// has been set.
Ref<XFrameworkManager> XFrameworkManager::defaultXFrameworkManager() {
  std::lock_guard<std::mutex> g(defaultManagerMutex());
  return defaultManager();
}

void XFrameworkManager::setDefaultXFrameworkManager(const Ref<XFrameworkManager>& manager) {
  Ref<XFrameworkManager> old;
  {
    std::lock_guard<std::mutex> g(defaultManagerMutex());
    // Without this second reference the assignment below could drop the last one and run the
    // destructor with the lock held. The mutex is not recursive, so a destructor that asked for
    // the default manager would then wait for itself.
    old = defaultManager();
    defaultManager() = manager;
  }
  // `old` goes here, outside the lock: its destruction may reach the settings.
}

// The components are divided as float and then widened, so they carry float precision: 83/255
// gives about 0.3255, 142/255 about 0.5569 and 141/255 about 0.5529. Dividing as double would give
// slightly different components.
Ref<XColor> XFrameworkManager::factoryWaveformColor() {
  return XColor::colorWithRed(static_cast<double>(83.0f / 255.0f), static_cast<double>(142.0f / 255.0f),
                              static_cast<double>(141.0f / 255.0f), 1.0);
}
// Each factory colour is used in two places, as the registered default and as the fallback of
// Colour::set, so a change here reaches both. The selected waveform and the plain background share
// the grey 0.15, while the selected background is the lighter 0.65.
Ref<XColor> XFrameworkManager::factoryWaveformSelColor() { return XColor::colorWithDeviceWhite(0.15, 1.0); }
Ref<XColor> XFrameworkManager::factoryWaveformBackColor() { return XColor::colorWithDeviceWhite(0.15, 1.0); }
Ref<XColor> XFrameworkManager::factoryWaveformBackSelColor() { return XColor::colorWithDeviceWhite(0.65, 1.0); }

// Gives a default to each key of kKeys and then to keys the table does not hold. A key added to
// the table needs a line here as well, or an absent value loads as 0, NO or nil. Steps 1 to 4
// write into one dictionary, where a later value replaces an earlier one under the same key, so
// their order matters.
void XFrameworkManager::registerDefaultSettings(CfDictionary& d) {
  // 1. The manager's own keys, the batch destination values first.
  d.setObject(kDefaultDestAudioFileTypeIDKey, intNumber(0x41494646));  // 'AIFF'
  // The five batch destination values equal the initial ones in XForwardedSettings and have to
  // stay equal to them. These keys are not read back on loading, so what applies at start is that
  // storage's own value and not the one registered here.
  d.setObject(kDefaultDestAudioFileBitDepthKey, intNumber(0));
  d.setObject(kDefaultDestAudioFileSampleRateKey, intNumber(44100));
  d.setObject(kDefaultDestAudioFileSrcQualityKey, intNumber(3));
  d.setObject(kDefaultDestAudioFileNumOfChannelsKey, intNumber(0));

  d.setObject(kXFrameworkManagerDefaultXAxisUnitDefaultKey, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultYAxisUnitDefaultKey, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultWaveformDrawingMethod, intNumber(1));
  d.setObject(kXFrameworkManagerDefaultWaveformAllowHigherZoomIn, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultPlaybackCursorFollowMode, intNumber(1));
  d.setObject(kXFrameworkManagerMouseWheelZoomOnPlayback, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate, intNumber(1));
  d.setObject(kXFrameworkManagerDefaultVMetersKeepValueOnPeak, boolNumber(true));

  // This flag and the next are registered as integers because their table entries store them
  // through FlagAsInt.
  d.setObject(kXFrameworkManagerDefaultAutoZeroKey, intNumber(1));
  d.setObject(kPlaybackGoToStartReachingAudioFileEndKey, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultPlaybackGoBackBySpaceBar, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultPlaybackPrerollLength, intNumber(2000));
  d.setObject(kXFrameworkManagerDefaultTransportBarCycleON, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultEditorCutBefore, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultEditorCutAfter, intNumber(0));
  d.setObject(kMultiToMonoAudioBufferChGainKey, CfNumber::fromDouble(0.0, CfNumberType::Float32));
  // The export type and depth are indices, not codes or bit counts. Type 0 ends as 'AIFF' in
  // editorExportASBDAudioFileTypeID, and depth 2 picks the third entry of kDepths in
  // editorExportASBDAudioFileBitDepth, which is 24.
  d.setObject(kXFrameworkManagerDefaultEditorExportAudioFileTypeID, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultEditorExportAudioFileBitDepth, intNumber(2));
  d.setObject(kXFrameworkManagerDefaultEditorExportSelectionOnly, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultXAxisUnitDefaultKey, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultEditorExportSelectionOnly, boolNumber(true));

  d.setObject(kXFrameworkManagerDefaultWAVLoopOffset, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultAIFFLoopOffset, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultWAVESaveExtendedChunks, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAIFFSaveExtendedChunks, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultTempAudioFilesUse32Floats, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultImportUsesLAMEDecoder, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultID3TagsON, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultNumOfLastAudioFiles, intNumber(30));

  d.setObject(kXFrameworkManagerDefaultShowInputMuteWarning, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultShowInputRecorderMuteWarning, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultRestorePluginWindows, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultHidePlugInWindows, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultRestoreProjectWindowSize, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultRestoreLastProject, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultSaveNewProjects, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultRestoreSoloOnOff, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultRecoveryMode, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultNewProjectWindowMainViewID, intNumber(0));
  d.setObject(kXFrameworkManagerDefaultAppCheckForUpdtates, boolNumber(true));

  d.setObject(kXFrameworkManagerDefaultAudioCDPauseLength, intNumber(2000));
  // The lock and the AUTO mode must not both be registered as on, because their setters refuse
  // that pair and show an alert.
  d.setObject(kXFrameworkManagerDefaultAudioCDPauseLocked, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultAudioCDPauseModeAUTO, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDEasyMode, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDApplyDither, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDReplaceKeepLength, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultAudioCDReplaceKeepCDTexts, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultAudioCDReplaceKeepInsertFXs, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDWriteCDTexts, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDAddTrackIDOnExport, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDCP_On, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDPE_On, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultAudioCDCDTrackUseFileCDTexts, boolNumber(true));
  d.setObject(kXFrameworkManagerDefaultAudioCDCDTrackUseISRC, boolNumber(false));
  d.setObject(kXFrameworkManagerDefaultAudioCDCDTrackISRC, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDEan, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDPerformer, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDSongwriter, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDComposer, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDArranger, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDMessage, text(""));
  d.setObject(kXFrameworkManagerDefaultAudioCDGenre, intNumber(1));
  d.setObject(kXFrameworkManagerDefaultAudioCDID3Album, text(""));
  // Taken from the clock at each call, so the default follows the calendar until a save writes the
  // year as a stored value.
  d.setObject(kXFrameworkManagerDefaultAudioCDID3Year, intNumber(currentGregorianYear()));
  // Registers the seed in use at this moment and not a constant, so once the name has been
  // changed, a later call registers the changed one.
  d.setObject(kXFrameworkManagerDefaultDDPAudioDataFileName, text(XForwardedSettings::defaultAudioFileNameSeed()));

  // 2. The colours.
  d.setObject(kXFrameworkManagerDefaultWaveformColor, factoryWaveformColor()->archivedData());
  // Colours are registered in archived form, because that is what acceptable() and Colour::set
  // expect when the value comes back.
  d.setObject(kXFrameworkManagerDefaultSelWaveformColor, factoryWaveformSelColor()->archivedData());
  d.setObject(kXFrameworkManagerDefaultBackgroundColor, factoryWaveformBackColor()->archivedData());
  d.setObject(kXFrameworkManagerDefaultSelBackgroundColor, factoryWaveformBackSelColor()->archivedData());

  // 3. The chained classes, in this order.
  chainProvider(kXDefaultSettingsOwnerAudioDriver, d);
  // The providers write into the same dictionary one after the other, so where two of them set the
  // same key the later one prevails.
  chainProvider(kXDefaultSettingsOwnerAudioFile, d);
  chainProvider(kXDefaultSettingsOwnerAudioCDLayout, d);
  chainProvider(kXDefaultSettingsOwnerAudioEffectControl, d);
  chainProvider(kXDefaultSettingsOwnerMIDIClient, d);

  // 4. The MP3 encoder, then the driver's device keys once more.
  d.setObject(kXLameDefaultLAMEVBRTypeKey, intNumber(0));
  // The MP3 defaults repeat the initial values of XForwardedSettings (0, 4, 4, 128 and 2). A
  // change has to be made in both places to keep a manager that has loaded and the bare storage in
  // agreement.
  d.setObject(kXLameDefaultLAMEVBRQualityKey, intNumber(4));
  // The MP3 channel mode of the source's own channels.
  d.setObject(kXLameDefaultLAMEMPEGModeKey, intNumber(4));
  d.setObject(kXLameDefaultLAMEBitRateKey, intNumber(128));
  d.setObject(kXLameDefaultLAMEEngineQualityKey, intNumber(2));
  // Because they come after the driver's provider, these eight values replace whatever it
  // registered under the same keys. Moving them above the provider calls would turn that round.
  d.setObject(kXAudioDriverUsesDefaultIODevices, boolNumber(true));
  d.setObject(kXAudioDriverInputDeviceUID, text(""));
  d.setObject(kXAudioDriverOutputDeviceUID, text(""));
  d.setObject(kXAudioOutputManagerDefaultAssignedOutputL, intNumber(0));
  d.setObject(kXAudioOutputManagerDefaultAssignedOutputR, intNumber(1));
  d.setObject(kXAudioInputManagerDefaultAssignedInputL, intNumber(0));
  d.setObject(kXAudioInputManagerDefaultAssignedInputR, intNumber(1));
  d.setObject(kXAudioOutputManagerDefaultAudioBufferSize, intNumber(512));
}

// Values go in through the setters, so loading posts the same notifications as a change made by
// the user and is subject to the same checks. If both the pause lock and the AUTO mode are stored
// as on, one of them is refused with an alert.
void XFrameworkManager::loadDefaultSettings() {
  UserDefaults& ud = UserDefaults::standard();
  // Our own registered values, for stored values of the wrong kind.
  Ref<CfDictionary> registered = CfDictionary::make(true);
  // This runs the chained providers again as well, so their register hooks must tolerate being
  // called at every load.
  registerDefaultSettings(*registered);

  for (const KeyEntry& e : kKeys) {
    // The setter is not called at all, so XForwardedSettings keeps what it holds and nothing is
    // posted for these keys.
    if (e.load == Load::Skip) continue;
    if (e.load == Load::ForceNo) {
      // The stored value is not even looked at, so a flag saved as on is off again after the next
      // load. It goes through the setter, so the notification is posted all the same.
      e.set(*this, CfBoolean::from(false).get());
      continue;
    }
    CfRef value = ud.objectForKey(e.key);
    // Only a present value of the wrong kind is replaced and logged. An absent one counts as
    // acceptable and goes to the setter as null, which gives 0, NO, nil or the factory colour.
    if (!acceptable(e.stored, value.get())) {
      SystemLogf("WARNING: the stored value of \"%s\" is not %s; the registered default is used", e.key,
                 storedName(e.stored));
      // The dictionary gives a plain pointer, so a reference is taken to fit the owning `value`.
      value = CfRef::retain(registered->objectForKey(e.key));
    }
    e.set(*this, value.get());
    // The entry is recognised by its address, which works because the loop variable is a reference
    // into the table. Both `continue` branches above skip this line, so the last entry has to be
    // one that is read: with Skip or ForceNo in that place the driver would never be loaded.
    if (&e == &kKeys[std::size(kKeys) - 1]) driverLoad();
  }
}

// Writes the current value of each entry, whether or not the user ever changed it. After the first
// save the registered defaults have become stored values, and a default changed later in
// registerDefaultSettings no longer shows for those keys.
void XFrameworkManager::saveDefaultSettings() {
  UserDefaults& ud = UserDefaults::standard();
  for (const KeyEntry& e : kKeys) {
    // Runs once per save, just before the first MP3 key is written and so after the colours and
    // the batch destination values.
    if (isMP3Key(e)) driverSave();
    CfRef value = e.get(*this);
    // A missing colour leaves what is stored untouched. A missing text is treated differently
    // below: its key is removed, so an old text does not come back at the next load.
    if (e.stored == Stored::Colour && !value) continue;
    if (value)
      ud.setObject(e.key, value);
    else
      ud.removeObjectForKey(e.key);
  }
  // On disk at once: another process started now reads them back.
  if (!ud.synchronize()) SystemLog("WARNING: the settings could not be written to disk");
}

// Takes the property name, such as "autoZero", not the key in the user defaults. False means that
// the name is unknown or the value is of the wrong kind, and nothing has changed. True means only
// that the setter was called: the pause lock and the AUTO mode can still refuse the value with an
// alert.
bool XFrameworkManager::setValue(const CfRef& value, std::string_view keyPath) {
  const KeyEntry* e = entryForProperty(keyPath);
  if (!e) return false;
  // acceptable() lets null pass, which on loading means 0 or NO. Here null is refused for numbers
  // and flags, so a control without a value cannot reset a preference by accident. Texts and
  // colours may be null.
  bool scalar = e->stored != Stored::Text && e->stored != Stored::Colour;
  if (scalar && !value) return false;
  if (e->stored == Stored::Colour) {
    // Controls hand over colour objects, not their stored form.
    if (value && !dynamic_cast<XColor*>(value.get())) return false;
  } else if (!acceptable(e->stored, value.get())) {
    return false;
  }
  if (e->stored == Stored::Colour && value) {
    // The colour's own setter is chosen by name, because the table's set function understands only
    // archived data. The last branch takes whatever is left, which is right while there are four
    // colour properties; a fifth one would need a branch of its own.
    Ref<XColor> c = refCast<XColor>(value);
    if (e->property == std::string_view("waveformColor"))
      setWaveformColor(c);
    else if (e->property == std::string_view("waveformSelColor"))
      setWaveformSelColor(c);
    else if (e->property == std::string_view("waveformBackColor"))
      setWaveformBackColor(c);
    else
      setWaveformBackSelColor(c);
    return true;
  }
  // The bit-depth property's own setter posts nothing (the key's setter is
  // setExportAudioFileBitDepth).
  if (keyPath == "editorExportAudioFileBitDepth") {
    setEditorExportAudioFileBitDepth(intValue(value.get()));
    return true;
  }
  // A null colour also arrives here, and Colour::set turns it into the factory colour, so null
  // works as a reset. A null text is stored as nil.
  e->set(*this, value.get());
  return true;
}

// A colour comes out as archived data, while setValue takes a colour object, so the two are not
// mirror images for colours. Null can mean an unknown name as well as a text or colour that is not
// set.
CfRef XFrameworkManager::valueForKey(std::string_view keyPath) const {
  const KeyEntry* e = entryForProperty(keyPath);
  return e ? e->get(*this) : CfRef();
}

// Turns the index of the export format into a four-character file type. Any index other than 1 and
// 2, the registered 0 included, gives 'AIFF'.
uint32_t XFrameworkManager::editorExportASBDAudioFileTypeID() const {
  switch (editorExportAudioFileTypeID_) {
    case 1: return 0x57415645u;   // 'WAVE'
    case 2: return 0x63616666u;   // 'caff'
    default: return 0x41494646u;  // 'AIFF'
  }
}

int32_t XFrameworkManager::editorExportASBDAudioFileBitDepth() const {
  // Indexed by the stored preference. A negative depth stands for floating point, as in
  // XFileUtilities::fillASBD, so index 3 is 32-bit integer and index 4 is 32-bit float.
  static constexpr int32_t kDepths[] = {8, 16, 24, 32, -32};
  // The conversion to unsigned lets one comparison cover both ends: -1 becomes the largest 64-bit
  // number, fails the test below and gives 24, just as an index of 5 or more does.
  uint64_t index = static_cast<uint64_t>(editorExportAudioFileBitDepth_);
  return index < std::size(kDepths) ? kDepths[index] : 24;
}

// The notification carries the manager and not the new value, so an observer has to ask the
// getter. Setters must therefore store before they post. The retained reference keeps the manager
// alive for as long as the notification holds it.
void XFrameworkManager::post(std::string_view name) {
  NotificationCenter::defaultCenter().post(name, CfRef::retain(this));
}

// ---------------------------------------------------------------------------
// Setters: store, then announce under the key (or the listed exceptions).

#define BREV_SETTER(Setter, Type, field, notification) \
  void XFrameworkManager::Setter(Type v) {             \
    field = v;                                         \
    post(notification);                                \
  }

// These setters do not compare with the old value, so each call posts, even when nothing has
// changed. The two axis units and autoZero are announced under notification names of their own; an
// observer waiting for their defaults keys would hear nothing.
BREV_SETTER(setXAxisDefaultUnitID, int64_t, xAxisDefaultUnitID_, kXFrameworkManagerXAxisUnitNotification)
BREV_SETTER(setYAxisDefaultUnitID, int64_t, yAxisDefaultUnitID_, kXFrameworkManagerYAxisUnitNotification)
BREV_SETTER(setWaveformDrawingMethod, int64_t, waveformDrawingMethod_, kXFrameworkManagerDefaultWaveformDrawingMethod)
BREV_SETTER(setWaveformAllowHigherZoomIn, bool, waveformAllowHigherZoomIn_,
            kXFrameworkManagerDefaultWaveformAllowHigherZoomIn)
BREV_SETTER(setPlaybackCursorFollowMode, int64_t, playbackCursorFollowMode_,
            kXFrameworkManagerDefaultPlaybackCursorFollowMode)
BREV_SETTER(setMouseWheelZoomOnPlayback, bool, mouseWheelZoomOnPlayback_, kXFrameworkManagerMouseWheelZoomOnPlayback)
BREV_SETTER(setGraphicEngineRefreshFrameRate, int64_t, graphicEngineRefreshFrameRate_,
            kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate)
BREV_SETTER(setWaveformColor, const Ref<XColor>&, waveformColor_, kXFrameworkManagerDefaultWaveformColor)
BREV_SETTER(setWaveformSelColor, const Ref<XColor>&, waveformSelColor_, kXFrameworkManagerDefaultSelWaveformColor)
BREV_SETTER(setWaveformBackColor, const Ref<XColor>&, waveformBackColor_, kXFrameworkManagerDefaultBackgroundColor)
BREV_SETTER(setWaveformBackSelColor, const Ref<XColor>&, waveformBackSelColor_,
            kXFrameworkManagerDefaultSelBackgroundColor)

BREV_SETTER(setAutoZero, bool, autoZero_, kXFrameworkManagerAutoZeroNotification)
BREV_SETTER(setPlaybackGoBackBySpaceBar, bool, playbackGoBackBySpaceBar_,
            kXFrameworkManagerDefaultPlaybackGoBackBySpaceBar)
BREV_SETTER(setPlaybackPrerollLength, int64_t, playbackPrerollLength_, kXFrameworkManagerDefaultPlaybackPrerollLength)
BREV_SETTER(setTransportBarCycleON, bool, transportBarCycleON_, kXFrameworkManagerDefaultTransportBarCycleON)
BREV_SETTER(setEditorCutBefore, int64_t, editorCutBefore_, kXFrameworkManagerDefaultEditorCutBefore)
BREV_SETTER(setEditorCutAfter, int64_t, editorCutAfter_, kXFrameworkManagerDefaultEditorCutAfter)
BREV_SETTER(setEditorExportAudioFileTypeID, int64_t, editorExportAudioFileTypeID_,
            kXFrameworkManagerDefaultEditorExportAudioFileTypeID)
BREV_SETTER(setExportAudioFileBitDepth, int64_t, editorExportAudioFileBitDepth_,
            kXFrameworkManagerDefaultEditorExportAudioFileBitDepth)
BREV_SETTER(setEditorExportSelectionOnly, bool, editorExportSelectionOnly_,
            kXFrameworkManagerDefaultEditorExportSelectionOnly)

BREV_SETTER(setAudioFileWAVLoopOffset, int64_t, audioFileWAVLoopOffset_, kXFrameworkManagerDefaultWAVLoopOffset)
BREV_SETTER(setAudioFileAIFFLoopOffset, int64_t, audioFileAIFFLoopOffset_, kXFrameworkManagerDefaultAIFFLoopOffset)
BREV_SETTER(setAudioFileWAVESaveExtendedChunks, bool, audioFileWAVESaveExtendedChunks_,
            kXFrameworkManagerDefaultWAVESaveExtendedChunks)
BREV_SETTER(setAudioFileAIFFSaveExtendedChunks, bool, audioFileAIFFSaveExtendedChunks_,
            kXFrameworkManagerDefaultAIFFSaveExtendedChunks)
BREV_SETTER(setTempAudioFilesUse32Floats, bool, tempAudioFilesUse32Floats_,
            kXFrameworkManagerDefaultTempAudioFilesUse32Floats)
BREV_SETTER(setID3TagsON, bool, ID3TagsON_, kXFrameworkManagerDefaultID3TagsON)
BREV_SETTER(setDefaultNumOfLastAudioFiles, int64_t, defaultNumOfLastAudioFiles_,
            kXFrameworkManagerDefaultNumOfLastAudioFiles)

BREV_SETTER(setShowInputMuteWarning, bool, showInputMuteWarning_, kXFrameworkManagerDefaultShowInputMuteWarning)
BREV_SETTER(setShowInputRecorderMuteWarning, bool, showInputRecorderMuteWarning_,
            kXFrameworkManagerDefaultShowInputRecorderMuteWarning)
BREV_SETTER(setRestorePluginWindows, bool, restorePluginWindows_, kXFrameworkManagerDefaultRestorePluginWindows)
BREV_SETTER(setHidePlugInWindowsOnDeactivate, bool, hidePlugInWindowsOnDeactivate_,
            kXFrameworkManagerDefaultHidePlugInWindows)
BREV_SETTER(setRestoreProjectWindowSize, bool, restoreProjectWindowSize_,
            kXFrameworkManagerDefaultRestoreProjectWindowSize)
BREV_SETTER(setRestoreLastProject, bool, restoreLastProject_, kXFrameworkManagerDefaultRestoreLastProject)
BREV_SETTER(setSaveNewProjects, bool, saveNewProjects_, kXFrameworkManagerDefaultSaveNewProjects)
BREV_SETTER(setRestoreSoloOnOff, bool, restoreSoloOnOff_, kXFrameworkManagerDefaultRestoreSoloOnOff)
BREV_SETTER(setRecoveryModeAksBeforeToLoadPlugIns, bool, recoveryModeAksBeforeToLoadPlugIns_,
            kXFrameworkManagerDefaultRecoveryMode)
BREV_SETTER(setNewProjectWindowStartsOnMainViewID, int64_t, newProjectWindowStartsOnMainViewID_,
            kXFrameworkManagerDefaultNewProjectWindowMainViewID)
BREV_SETTER(setAppCheckForUpdtates, bool, appCheckForUpdtates_, kXFrameworkManagerDefaultAppCheckForUpdtates)

BREV_SETTER(setAudioCDPauseLength, int64_t, audioCDPauseLength_, kXFrameworkManagerDefaultAudioCDPauseLength)
BREV_SETTER(setAudioCDEasyMode, bool, audioCDEasyMode_, kXFrameworkManagerDefaultAudioCDEasyMode)
BREV_SETTER(setAudioCDApplyDither, bool, audioCDApplyDither_, kXFrameworkManagerDefaultAudioCDApplyDither)
BREV_SETTER(setAudioCDReplaceKeepLength, bool, audioCDReplaceKeepLength_,
            kXFrameworkManagerDefaultAudioCDReplaceKeepLength)
BREV_SETTER(setAudioCDReplaceKeepCDTexts, bool, audioCDReplaceKeepCDTexts_,
            kXFrameworkManagerDefaultAudioCDReplaceKeepCDTexts)
BREV_SETTER(setAudioCDReplaceKeepInsertFXs, bool, audioCDReplaceKeepInsertFXs_,
            kXFrameworkManagerDefaultAudioCDReplaceKeepInsertFXs)
BREV_SETTER(setAudioCDWriteCDTexts, bool, audioCDWriteCDTexts_, kXFrameworkManagerDefaultAudioCDWriteCDTexts)
BREV_SETTER(setAudioCDAddTrackIDOnExport, bool, audioCDAddTrackIDOnExport_,
            kXFrameworkManagerDefaultAudioCDAddTrackIDOnExport)
BREV_SETTER(setAudioCDCP_On, bool, audioCDCP_On_, kXFrameworkManagerDefaultAudioCDCP_On)
BREV_SETTER(setAudioCDPE_On, bool, audioCDPE_On_, kXFrameworkManagerDefaultAudioCDPE_On)
BREV_SETTER(setAudioCDCDTrackUseFileCDTexts, bool, audioCDCDTrackUseFileCDTexts_,
            kXFrameworkManagerDefaultAudioCDCDTrackUseFileCDTexts)
BREV_SETTER(setAudioCDCDTrackUseISRC, bool, audioCDCDTrackUseISRC_, kXFrameworkManagerDefaultAudioCDCDTrackUseISRC)
BREV_SETTER(setAudioCDCDTrackISRC, const Ref<CfString>&, audioCDCDTrackISRC_,
            kXFrameworkManagerDefaultAudioCDCDTrackISRC)
BREV_SETTER(setAudioCDEan, const Ref<CfString>&, audioCDEan_, kXFrameworkManagerDefaultAudioCDEan)
BREV_SETTER(setAudioCDPerformer, const Ref<CfString>&, audioCDPerformer_, kXFrameworkManagerDefaultAudioCDPerformer)
BREV_SETTER(setAudioCDSongwriter, const Ref<CfString>&, audioCDSongwriter_, kXFrameworkManagerDefaultAudioCDSongwriter)
BREV_SETTER(setAudioCDComposer, const Ref<CfString>&, audioCDComposer_, kXFrameworkManagerDefaultAudioCDComposer)
BREV_SETTER(setAudioCDArranger, const Ref<CfString>&, audioCDArranger_, kXFrameworkManagerDefaultAudioCDArranger)
BREV_SETTER(setAudioCDMessage, const Ref<CfString>&, audioCDMessage_, kXFrameworkManagerDefaultAudioCDMessage)
BREV_SETTER(setAudioCDGenre, int64_t, audioCDGenre_, kXFrameworkManagerDefaultAudioCDGenre)
BREV_SETTER(setAudioCDID3Album, const Ref<CfString>&, audioCDID3Album_, kXFrameworkManagerDefaultAudioCDID3Album)
BREV_SETTER(setAudioCDID3Year, int64_t, audioCDID3Year_, kXFrameworkManagerDefaultAudioCDID3Year)

#undef BREV_SETTER

// Setters that post nothing.
void XFrameworkManager::setPlaybackGoToStartReachingAudioFileEnd(bool v) { playbackGoToStartReachingAudioFileEnd_ = v; }
void XFrameworkManager::setMultiToMonoAudioBufferChGain(float v) {
  // The gain is atomic, so another thread may read it without a lock. Relaxed order is enough
  // because no other data is published along with it.
  multiToMonoAudioBufferChGain_.store(v, std::memory_order_relaxed);
}
// Writes the same member as setExportAudioFileBitDepth, but silently. Loading uses the other
// setter and so posts, while setValue comes here.
void XFrameworkManager::setEditorExportAudioFileBitDepth(int64_t v) { editorExportAudioFileBitDepth_ = v; }
void XFrameworkManager::setImportUsesLAMEDecoder(bool v) { importUsesLAMEDecoder_ = v; }

// Refuses to lock while the AUTO mode is on; unlocking is always accepted. With the registered
// defaults, where AUTO is on, a call with true shows the alert and changes nothing, and it
// succeeds once setAudioCDPauseModeToAUTO(false) has been called.
void XFrameworkManager::setAudioCDPauseLengthLocked(bool v) {
  if (v && audioCDPauseModeToAUTO_) {
    showPauseAlert("Turn OFF the CD-Track Pause to AUTO mode option before to turn ON the Pause Length LOCK.");
    // A refusal leaves the member as it was and posts nothing.
    return;
  }
  audioCDPauseLengthLocked_ = v;
  post(kXFrameworkManagerDefaultAudioCDPauseLocked);
}

// The mirror of setAudioCDPauseLengthLocked. Each setter tests the other's flag, and only the two
// tests together keep both options from being on at once, so a change to one has to be matched in
// the other.
void XFrameworkManager::setAudioCDPauseModeToAUTO(bool v) {
  if (v && audioCDPauseLengthLocked_) {
    showPauseAlert("Turn OFF the Pause Length LOCK option before to turn ON the CD-Track Pause to AUTO mode.");
    return;
  }
  audioCDPauseModeToAUTO_ = v;
  post(kXFrameworkManagerDefaultAudioCDPauseModeAUTO);
}

void XFrameworkManager::setDefaultDDPAudioDataFileName(const Ref<CfString>& v) {
  // The answer is ignored on purpose of the next line, which reads back whatever seed is in force.
  // "IMAGE 1.DAT" loses its extension and becomes "IMAGE_1", and 7 + 4 bytes fit into the 17
  // allowed. A null or empty text, or a name longer than 13 characters, is refused, and the
  // earlier seed stays.
  XForwardedSettings::setDefaultAudioFileNameSeed(v ? v->toUTF8() : std::string());
  // The member is a copy of the accepted seed and not of the text passed in. The notification
  // follows in either case, so an observer that reads the getter sees the name really in use.
  defaultDDPAudioDataFileName_ = CfString::fromUTF8(XForwardedSettings::defaultAudioFileNameSeed());
  post(kXFrameworkManagerDefaultDDPAudioDataFileName);
}

// Forwarded values.
bool XFrameworkManager::vMetersKeepValueOnPeak() const { return XForwardedSettings::keepValueOnPeak(); }
// Calling XForwardedSettings directly would change the same value without telling any observer;
// going through the manager adds the notification.
void XFrameworkManager::setVMetersKeepValueOnPeak(bool v) {
  XForwardedSettings::setKeepValueOnPeak(v);
  post(kXFrameworkManagerDefaultVMetersKeepValueOnPeak);
}

// Needs the getter and the setter to have the same names in both classes, which is why the
// peak-hold pair above is written out by hand. The storage is static, so a value set through one
// manager is seen by every other one.
#define BREV_FORWARD(Getter, Setter, Type, key)                                   \
  Type XFrameworkManager::Getter() const { return XForwardedSettings::Getter(); } \
  void XFrameworkManager::Setter(Type v) {                                        \
    XForwardedSettings::Setter(v);                                                \
    post(key);                                                                    \
  }

// The type given here must match the one in XForwardedSettings, or values would be converted
// silently on the way in or out. It also decides what Integer::set converts a loaded number to.
BREV_FORWARD(defaultDestAudioFileTypeID, setDefaultDestAudioFileTypeID, uint32_t, kDefaultDestAudioFileTypeIDKey)
BREV_FORWARD(defaultDestAudioFileBitDepth, setDefaultDestAudioFileBitDepth, int64_t, kDefaultDestAudioFileBitDepthKey)
BREV_FORWARD(defaultDestAudioFileSampleRate, setDefaultDestAudioFileSampleRate, int64_t,
             kDefaultDestAudioFileSampleRateKey)
BREV_FORWARD(defaultDestAudioFileSrcQuality, setDefaultDestAudioFileSrcQuality, int64_t,
             kDefaultDestAudioFileSrcQualityKey)
BREV_FORWARD(defaultDestAudioFileNumOfChannels, setDefaultDestAudioFileNumOfChannels, int64_t,
             kDefaultDestAudioFileNumOfChannelsKey)
BREV_FORWARD(lameDefaultVBRType, setLameDefaultVBRType, int32_t, kXLameDefaultLAMEVBRTypeKey)
BREV_FORWARD(lameDefaultVBRQuality, setLameDefaultVBRQuality, int32_t, kXLameDefaultLAMEVBRQualityKey)
BREV_FORWARD(lameDefaultMPEGMode, setLameDefaultMPEGMode, int32_t, kXLameDefaultLAMEMPEGModeKey)
BREV_FORWARD(lameDefaultBitRate, setLameDefaultBitRate, int32_t, kXLameDefaultLAMEBitRateKey)
BREV_FORWARD(lameDefaultEngineQuality, setLameDefaultEngineQuality, int32_t, kXLameDefaultLAMEEngineQualityKey)

#undef BREV_FORWARD

std::string XFrameworkManager::webAppVersion() const {
  // The string is copied into the return value before the guard releases the mutex, so a caller
  // never sees a text that another thread is just replacing.
  std::lock_guard<std::mutex> g(webAppVersionMutex_);
  return webAppVersion_;
}

void XFrameworkManager::setWebAppVersion(std::string_view v) {
  // The text is copied into the member, so the caller's view has to stay valid only for the
  // duration of the call. No notification is posted, and the version is not part of the key table,
  // so it is not saved.
  std::lock_guard<std::mutex> g(webAppVersionMutex_);
  webAppVersion_ = std::string(v);
}
