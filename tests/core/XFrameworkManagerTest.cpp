/*
 * Drives an XFrameworkManager through its settings life: registering defaults, loading, changing
 * through setters or by property name, saving, and loading again. The fixture registers the
 * defaults and deletes the settings file before each test, so a test starts as a first run. State
 * is shared through process-wide objects: UserDefaults::standard(), XForwardedSettings, the static
 * fields of the driver class and the default manager. Short Python scripts act as the other
 * program that reads or writes the settings file as a binary property list. UserDefaults has to be
 * reloaded after an outside write before a new manager is built, or the manager would not be
 * tested against the file. Notifications, alerts and log lines are captured by small recorders and
 * compared with exact expectations.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileDefaults.h"
#include "cd/layout/XAudioCDLayoutDefaults.h"
#include "core/XAlertPresenter.h"
#include "core/XForwardedSettings.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControlDefaults.h"
#include "engine/XAudioDriverDefaults.h"
#include "midi/XMIDIClientDefaults.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempDir.h"

namespace {

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }
// A null reference turns into "<null>", so an expectation of "" fails when the getter returned no
// string at all instead of an empty one.
std::string U(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string("<null>"); }

// The current year in local time. tm_year counts from 1900, so a tm_year of 87 gives 1987. The
// registered album year is compared with this value, which is why it cannot be a constant in the
// table.
int64_t thisYear() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t.tm_year + 1900;
}

// Names posted with the manager as object.
struct Posted {
  // The empty name stands for no filter by name, so notifications with different names from this
  // sender all land in one list, in posting order. The callback holds this, so the object must
  // stay where it was built until the destructor removes the observer.
  explicit Posted(const CfObject* sender) {
    NotificationCenter::defaultCenter().addObserver(this, "", sender,
                                                    [this](const Notification& n) { names.push_back(n.name); });
  }
  ~Posted() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  std::vector<std::string> names;
};

// Stands in for the user interface so that a refused setting can be checked without a window. The
// overload with an error code stores its arguments; the one with a list of buttons stores nothing
// and just answers 1000.
struct RecordingPresenter : XAlertPresenter {
  void runAlert(std::string_view message, std::string_view explanation, OSStatus err, std::string_view ok) override {
    alerts.push_back({std::string(message), std::string(explanation), err, std::string(ok)});
  }
  int runAlert(std::string_view, std::string_view, const std::vector<std::string>&) override { return 1000; }
  struct Alert {
    std::string message, explanation;
    OSStatus err;
    std::string ok;
  };
  std::vector<Alert> alerts;
};

// Runs a script in a separate process and returns its exit status, with the printed text in out.
// Errors are merged into the same text by 2>&1, so a Python traceback appears in the failure
// message. The argument is put between single quotes, which keeps a path with spaces whole but
// means the argument must not contain a single quote.
int runPython(const brevtest::TempDir& dir, const std::string& code, const std::string& arg, std::string* out) {
  std::string script = dir.file("peer.py");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before python3 opens it. A named stream would still hold unwritten text when the
  // command starts.
  std::ofstream(script) << code;
  return brevtest::RunCommand("python3 " + script + " '" + arg + "' 2>&1", out);
}

class XFrameworkManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The install calls come before registerDefaultSettings, because the dictionary filled there
    // is expected to hold the keys of these classes too.
    XAudioDriverDefaults::install();
    XAudioFileDefaults::install();
    XAudioCDLayoutDefaults::install();
    XAudioEffectControlDefaults::install();
    XMIDIClientDefaults::install();
    XForwardedSettings::resetForTesting();
    registered = CfDictionary::make(true);
    XFrameworkManager::registerDefaultSettings(*registered);
    UserDefaults& ud = UserDefaults::standard();
    ud.registerDefaults(*registered);
    std::error_code ec;
    // The error code overload keeps a missing file from throwing; the result is ignored because
    // having no file is the wanted state. The reload that follows drops values a previous test
    // left in memory, which deleting the file alone would not do.
    std::filesystem::remove(ud.filePath(), ec);
    ud.reloadForTesting();
  }
  void TearDown() override {
    // The default manager is held globally, so it is cleared here. Otherwise a manager from one
    // test would still be found by a later one, and the test that expects none at the start would
    // depend on the running order.
    XFrameworkManager::setDefaultXFrameworkManager(nullptr);
    std::error_code ec;
    std::filesystem::remove(UserDefaults::standard().filePath(), ec);
    UserDefaults::standard().reloadForTesting();
  }

  // Writes the settings file as another program would, then reads it back.
  void writeSettingsWithPython(const std::string& dictLiteral) {
    brevtest::TempDir dir;
    // No save may have happened yet in this test, so the folder for the settings file may not
    // exist, and Python's open does not create folders.
    std::filesystem::create_directories(UserDefaults::standard().filePath().parent_path());
    std::string out;
    // The literal is pasted into the script as Python source, so True, 500, 'text' and b'..'
    // choose the type stored in the file. A failing ASSERT returns from this helper only, not from
    // the test that called it.
    ASSERT_EQ(runPython(dir,
                        "import plistlib, sys\n"
                        "plistlib.dump(" +
                            dictLiteral + ", open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n",
                        UserDefaults::standard().filePath().string(), &out),
              0)
        << out;
    UserDefaults::standard().reloadForTesting();
  }

  // The dictionary the manager filled in SetUp. Tests use it as the reference for which keys exist
  // and which value and type each one starts with.
  Ref<CfDictionary> registered;
};

// Names the class a default must have, not just its value: CfNumber without a fraction, CfBoolean,
// Float32 CfNumber, CfString, or CfData holding an archived colour.
enum class Kind { Int, Bool, Float, Text, Colour };

struct Expected {
  const char* key;
  Kind kind;
  // For a Colour row this is the index into the colours array, 0 to 3. Float and Text rows leave
  // it at 0 and it is not read for them.
  int64_t i;  // integer or flag
  const char* text;
};

}  // namespace

// Compares the registered dictionary with a full table, in both directions: the count exposes a
// key that the table lacks, and the lookup exposes a key that the dictionary lacks. Adding or
// removing a default therefore needs a matching change to the table.
TEST_F(XFrameworkManagerTest, RegistersEveryKeyWithItsDefault) {
  const int64_t year = thisYear();
  // Rows are looked up by key, so their order here does not matter and differs from the order of
  // registration, which is checked separately at the end.
  const Expected table[] = {
      {"kXFrameworkManagerDefaultXAxisUnitDefaultKey", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultYAxisUnitDefaultKey", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultWaveformDrawingMethod", Kind::Int, 1, nullptr},
      {"kXFrameworkManagerDefaultWaveformAllowHigherZoomIn", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultPlaybackCursorFollowMode", Kind::Int, 1, nullptr},
      {"kXFrameworkManagerMouseWheelZoomOnPlayback", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate", Kind::Int, 1, nullptr},
      {"kXFrameworkManagerDefaultVMetersKeepValueOnPeak", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultWaveformColor", Kind::Colour, 0, nullptr},
      {"kXFrameworkManagerDefaultSelWaveformColor", Kind::Colour, 1, nullptr},
      {"kXFrameworkManagerDefaultBackgroundColor", Kind::Colour, 2, nullptr},
      {"kXFrameworkManagerDefaultSelBackgroundColor", Kind::Colour, 3, nullptr},
      {"kXFrameworkManagerDefaultAutoZeroKey", Kind::Int, 1, nullptr},
      {"playbackGoToStartReachingAudioFileEnd", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultPlaybackGoBackBySpaceBar", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultPlaybackPrerollLength", Kind::Int, 2000, nullptr},
      {"kXFrameworkManagerDefaultTransportBarCycleON", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultEditorCutBefore", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultEditorCutAfter", Kind::Int, 0, nullptr},
      {"multiToMonoAudioBufferChGain", Kind::Float, 0, nullptr},
      {"kXFrameworkManagerDefaultEditorExportAudioFileTypeID", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultEditorExportAudioFileBitDepth", Kind::Int, 2, nullptr},
      {"kXFrameworkManagerDefaultEditorExportSelectionOnly", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultWAVLoopOffset", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultAIFFLoopOffset", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultWAVESaveExtendedChunks", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAIFFSaveExtendedChunks", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultTempAudioFilesUse32Floats", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultImportUsesLAMEDecoder", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultID3TagsON", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultNumOfLastAudioFiles", Kind::Int, 30, nullptr},
      {"kXFrameworkManagerDefaultShowInputMuteWarning", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultShowInputRecorderMuteWarning", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultRestorePluginWindows", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultHidePlugInWindows", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultRestoreProjectWindowSize", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultRestoreLastProject", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultSaveNewProjects", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultRestoreSoloOnOff", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultRecoveryMode", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultNewProjectWindowMainViewID", Kind::Int, 0, nullptr},
      {"kXFrameworkManagerDefaultAppCheckForUpdtates", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDPauseLength", Kind::Int, 2000, nullptr},
      {"kXFrameworkManagerDefaultAudioCDPauseLocked", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultAudioCDPauseModeAUTO", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDEasyMode", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDApplyDither", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDReplaceKeepLength", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultAudioCDReplaceKeepCDTexts", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultAudioCDReplaceKeepInsertFXs", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDWriteCDTexts", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDAddTrackIDOnExport", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDCP_On", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDPE_On", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultAudioCDCDTrackUseFileCDTexts", Kind::Bool, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDCDTrackUseISRC", Kind::Bool, 0, nullptr},
      {"kXFrameworkManagerDefaultAudioCDCDTrackISRC", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDEan", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDPerformer", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDSongwriter", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDComposer", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDArranger", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDMessage", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDGenre", Kind::Int, 1, nullptr},
      {"kXFrameworkManagerDefaultAudioCDID3Album", Kind::Text, 0, ""},
      {"kXFrameworkManagerDefaultAudioCDID3Year", Kind::Int, year, nullptr},
      {"kXFrameworkManagerDefaultDDPAudioDataFileName", Kind::Text, 0, "IMAGE"},
      {"defaultDestAudioFileTypeID", Kind::Int, 1095321158, nullptr},
      {"defaultDestAudioFileBitDepth", Kind::Int, 0, nullptr},
      {"defaultDestAudioFileSampleRate", Kind::Int, 44100, nullptr},
      {"defaultDestAudioFileSrcQuality", Kind::Int, 3, nullptr},
      {"defaultDestAudioFileNumOfChannels", Kind::Int, 0, nullptr},
      {"XLameDefaultLAMEVBRTypeKey", Kind::Int, 0, nullptr},
      {"XLameDefaultLAMEVBRQualityKey", Kind::Int, 4, nullptr},
      {"XLameDefaultLAMEMPEGModeKey", Kind::Int, 4, nullptr},
      {"XLameDefaultLAMEBitRateKey", Kind::Int, 128, nullptr},
      {"XLameDefaultLAMEEngineQualityKey", Kind::Int, 2, nullptr},
      // The chained classes.
      {"kXAudioDriverUsesDefaultIODevices", Kind::Bool, 1, nullptr},
      {"kXAudioDriverInputDeviceUID", Kind::Text, 0, ""},
      {"kXAudioDriverOutputDeviceUID", Kind::Text, 0, ""},
      {"kXAudioOutputManagerDefaultAssignedOutputL", Kind::Int, 0, nullptr},
      {"kXAudioOutputManagerDefaultAssignedOutputR", Kind::Int, 1, nullptr},
      {"XAudioInputManagerDefaultAssignedInputL", Kind::Int, 0, nullptr},
      {"XAudioInputManagerDefaultAssignedInputR", Kind::Int, 1, nullptr},
      {"XAudioOutputManagerDefaultAudioBufferSize", Kind::Int, 512, nullptr},
      {"XAudioDriverDefaultSampleRate", Kind::Int, 44100, nullptr},
      {"kXAudioFileEnableSingleChannelCutPasteKey", Kind::Bool, 1, nullptr},
      {"kXAudioFileTempFileUseSameBitResolutionKey", Kind::Bool, 1, nullptr},
      {"kXAudioFileTempFileBitResolutionCodeKey", Kind::Int, 5, nullptr},
      {"kXAudioFileBlendTimeKey", Kind::Int, 15, nullptr},
      {"kXAudioFileUseBlendKey", Kind::Bool, 1, nullptr},
      {"kXAudioCDLayoutDefaultCdTrackPause", Kind::Int, 2000, nullptr},
      {"XAudioCDLayoutDefaultCdTrackPreGapIsLocked", Kind::Bool, 1, nullptr},
      {"kXAudioEffectControlShowOpeningAUPluginWarning", Kind::Bool, 1, nullptr},
      {"gDefaultMIDIInChannel", Kind::Int, 0, nullptr},
      {"gDefaultMIDIOutChannel", Kind::Int, 0, nullptr},
      {"gDefaultMIDIInPortID", Kind::Int, -1, nullptr},
      {"gDefaultMIDIOutPortID", Kind::Int, -1, nullptr},
  };
  // The position counts, as the Colour rows refer to it: index 0 is the waveform, 1 the selected
  // waveform, 2 the background and 3 the selected background. Indexes 1 and 2 share the same grey
  // of 0.15.
  const Ref<XColor> colours[] = {XColor::colorWithRed(83.0f / 255.0f, 142.0f / 255.0f, 141.0f / 255.0f, 1.0),
                                 XColor::colorWithDeviceWhite(0.15, 1.0), XColor::colorWithDeviceWhite(0.15, 1.0),
                                 XColor::colorWithDeviceWhite(0.65, 1.0)};

  EXPECT_EQ(registered->count(), std::size(table));
  for (const Expected& e : table) {
    SCOPED_TRACE(e.key);
    CfObject* o = registered->objectForKey(e.key);
    // The pointer is used right below, so a missing key has to stop the test here. The trace set
    // one step earlier names the key in the message.
    ASSERT_NE(o, nullptr);
    switch (e.kind) {
      case Kind::Int: {
        auto* n = dynamic_cast<CfNumber*>(o);
        // A floating number of equal value is refused, so a default of 2000.0 would fail here
        // although int64Value might still give 2000.
        ASSERT_TRUE(n && !n->isFloat());
        EXPECT_EQ(n->int64Value(), e.i);
        break;
      }
      case Kind::Bool: {
        // A flag has to be a real boolean object. An integer 1 fails the cast, which matters
        // because the type is carried into the settings file and seen by other programs.
        auto* b = dynamic_cast<CfBoolean*>(o);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->value(), e.i != 0);
        break;
      }
      case Kind::Float: {
        auto* n = dynamic_cast<CfNumber*>(o);
        // The width is checked along with the type: a 64-bit zero would compare equal to 0.0 but
        // is not what this key registers.
        ASSERT_TRUE(n && n->numberType() == CfNumberType::Float32);
        EXPECT_EQ(n->doubleValue(), 0.0);
        break;
      }
      case Kind::Text: {
        auto* s = dynamic_cast<CfString*>(o);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->toUTF8(), e.text);
        break;
      }
      case Kind::Colour: {
        auto* d = dynamic_cast<CfData*>(o);
        ASSERT_NE(d, nullptr);
        // Colours are registered in archived form, so the bytes are decoded first and the colours
        // compared as objects, not as raw data.
        Ref<XColor> c = XColor::fromArchivedData(*d);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isEqual(colours[e.i].get())) << c->description();
        break;
      }
    }
  }
  // The batch destination keys come first.
  auto keys = registered->keys();
  // Guards the two reads below, which use index 0 and index 4. The keys come back as untyped
  // pointers, so the casts rely on them being CfString objects.
  ASSERT_GE(keys.size(), 5u);
  EXPECT_EQ(static_cast<const CfString*>(keys[0])->toUTF8(), "defaultDestAudioFileTypeID");
  EXPECT_EQ(static_cast<const CfString*>(keys[4])->toUTF8(), "defaultDestAudioFileNumOfChannels");
}

// With no file, getters have to answer the registered defaults. A save right after loading must
// then store the same values with the same types, so a load and save cycle changes nothing.
TEST_F(XFrameworkManagerTest, FirstRunAnswersTheDefaultsAndSavesThemTypeForType) {
  // The constructor argument comes back from numOfOutputChannels; other tests leave it out because
  // they do not look at channels.
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>(2);
  EXPECT_EQ(m->waveformDrawingMethod(), 1);
  EXPECT_EQ(m->audioCDPauseLength(), 2000);
  EXPECT_TRUE(m->autoZero());
  EXPECT_TRUE(m->audioCDPauseModeToAUTO());
  EXPECT_FALSE(m->audioCDPauseLengthLocked());
  EXPECT_EQ(m->audioCDID3Year(), thisYear());
  EXPECT_EQ(U(m->defaultDDPAudioDataFileName()), "IMAGE");
  EXPECT_EQ(U(m->audioCDPerformer()), "");
  EXPECT_EQ(m->lameDefaultBitRate(), 128);
  // The same number as the table's 1095321158, written in hexadecimal.
  EXPECT_EQ(m->defaultDestAudioFileTypeID(), 0x41494646u);
  EXPECT_TRUE(m->waveformColor()->isEqual(XFrameworkManager::factoryWaveformColor().get()));
  EXPECT_EQ(m->numOfOutputChannels(), 2u);
  EXPECT_EQ(m->versionUpdateIsAvailable(), -1);
  EXPECT_EQ(m->webAppVersion(), "0");

  // Saving the loaded defaults stores each key with the value and kind it was
  // registered with.
  m->saveDefaultSettings();
  UserDefaults& ud = UserDefaults::standard();
  for (const void* k : registered->keys()) {
    std::string key = static_cast<const CfString*>(k)->toUTF8();
    CfRef stored = ud.objectForKey(key);
    CfObject* reg = registered->objectForKey(key);
    ASSERT_TRUE(stored) << key;
    EXPECT_TRUE(stored->isEqual(reg)) << key << ": " << stored->description() << " vs " << reg->description();
    // The kind is compared besides equality, so a flag saved as the integer 1 would be caught even
    // if isEqual accepted the pair.
    EXPECT_EQ(stored->kind(), reg->kind()) << key;
  }
}

// Checks the file from outside: Python reports the type it finds for each value, which a round
// trip through this program's own reader could not show.
TEST_F(XFrameworkManagerTest, ValuesStoredHereAreReadByAnotherProgramWithTheirTypes) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  // The values differ from the registered defaults, such as 500 against 2000, so a setting that
  // was never written cannot pass by falling back to its default.
  m->setAudioCDPauseLength(500);
  m->setID3TagsON(false);
  m->setAutoZero(false);
  m->setMultiToMonoAudioBufferChGain(0.25f);
  m->setAudioCDPerformer(S("Ünïcode Performer"));
  m->setXAxisDefaultUnitID(4);
  m->setWaveformColor(XColor::colorWithRed(1, 0.5, 0.25, 1));
  // Saving alone puts them on the disk.
  m->saveDefaultSettings();

  brevtest::TempDir dir;
  std::string out;
  ASSERT_EQ(
      runPython(
          dir,
          "import plistlib, sys\n"
          "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
          "for k in ['kXFrameworkManagerDefaultAudioCDPauseLength', 'kXFrameworkManagerDefaultID3TagsON',\n"
          "          'kXFrameworkManagerDefaultAutoZeroKey', 'multiToMonoAudioBufferChGain',\n"
          "          'kXFrameworkManagerDefaultAudioCDPerformer', 'kXFrameworkManagerDefaultXAxisUnitDefaultKey']:\n"
          "    print('%s=%s:%s' % (k, type(d[k]).__name__, d[k]))\n"
          "print('colour=%s:%d' % (type(d['kXFrameworkManagerDefaultWaveformColor']).__name__,\n"
          "                        len(d['kXFrameworkManagerDefaultWaveformColor'])))\n",
          UserDefaults::standard().filePath().string(), &out),
      0)
      << out;
  // The auto zero setting is a flag in the interface but an integer on disk, hence int:0 where the
  // ID3 flag prints bool:False. 0.25 has an exact binary form, so it survives the 32-bit float and
  // prints without extra digits.
  EXPECT_EQ(out,
            "kXFrameworkManagerDefaultAudioCDPauseLength=int:500\n"
            "kXFrameworkManagerDefaultID3TagsON=bool:False\n"
            "kXFrameworkManagerDefaultAutoZeroKey=int:0\n"
            "multiToMonoAudioBufferChGain=float:0.25\n"
            "kXFrameworkManagerDefaultAudioCDPerformer=str:Ünïcode Performer\n"
            "kXFrameworkManagerDefaultXAxisUnitDefaultKey=int:4\n"
            "colour=bytes:32\n");

  // And what this program wrote comes back in a fresh start.
  UserDefaults::standard().reloadForTesting();
  // The first manager still holds these values in memory, so a second one is built after the
  // reload to prove that they come from the file.
  Ref<XFrameworkManager> again = makeRef<XFrameworkManager>();
  EXPECT_EQ(again->audioCDPauseLength(), 500);
  EXPECT_FALSE(again->ID3TagsON());
  EXPECT_FALSE(again->autoZero());
  EXPECT_EQ(again->multiToMonoAudioBufferChGain(), 0.25f);
  EXPECT_EQ(U(again->audioCDPerformer()), "Ünïcode Performer");
  EXPECT_TRUE(again->waveformColor()->isEqual(XColor::colorWithRed(1, 0.5, 0.25, 1).get()));
}

// Another copy of the program changed two settings while this one ran;
// this copy's save of all its settings keeps them and adds its own change,
// on a first run (no file) and over a file a whole save wrote.
TEST_F(XFrameworkManagerTest, ASaveKeepsWhatAnotherCopyChangedMeanwhile) {
  // Each pass deletes the file and reloads first, so the second does not inherit what the first
  // one wrote.
  for (const bool fileAtStart : {false, true}) {
    SCOPED_TRACE(fileAtStart ? "a file at start" : "no file at start");
    std::error_code ec;
    std::filesystem::remove(UserDefaults::standard().filePath(), ec);
    UserDefaults::standard().reloadForTesting();
    if (fileAtStart) {
      // A temporary manager writes the complete set of keys, so in this pass the pause length of
      // 2000 is already in the file before the other copy changes it. The reload makes the next
      // manager start from that file.
      makeRef<XFrameworkManager>()->saveDefaultSettings();
      UserDefaults::standard().reloadForTesting();
    }
    // This manager has to load before the script runs. It then holds the old pause length of 2000
    // while the file says 777, and a save that wrote back all its values would undo the other
    // copy's change.
    Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
    ASSERT_TRUE(m->appCheckForUpdtates());

    brevtest::TempDir dir;
    std::string out;
    std::filesystem::create_directories(UserDefaults::standard().filePath().parent_path());
    ASSERT_EQ(runPython(dir,
                        "import os, plistlib, sys\n"
                        "d = plistlib.load(open(sys.argv[1], 'rb')) if os.path.exists(sys.argv[1]) else {}\n"
                        "d['kXFrameworkManagerDefaultShowInputMuteWarning'] = False\n"
                        "d['kXFrameworkManagerDefaultAudioCDPauseLength'] = 777\n"
                        "plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n",
                        UserDefaults::standard().filePath().string(), &out),
              0)
        << out;

    m->setAppCheckForUpdtates(false);
    m->saveDefaultSettings();
    // The buffer is emptied so that the comparison below sees only the output of the second
    // script.
    out.clear();
    ASSERT_EQ(runPython(dir,
                        "import plistlib, sys\n"
                        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                        "print(d['kXFrameworkManagerDefaultShowInputMuteWarning'],\n"
                        "      d['kXFrameworkManagerDefaultAudioCDPauseLength'],\n"
                        "      d['kXFrameworkManagerDefaultAppCheckForUpdtates'])\n",
                        UserDefaults::standard().filePath().string(), &out),
              0)
        << out;
    // The first two values come from the other copy and the last from this one. For this manager's
    // memory alone the line would read True 2000 False.
    EXPECT_EQ(out, "False 777 False\n");
  }
}

// A partial file must not disturb the settings it leaves out, and booleans and integers have to be
// accepted in place of each other.
TEST_F(XFrameworkManagerTest, FileWrittenByAnotherProgramLoadsKeyByKey) {
  // Only one key stored; an integer key stored as a boolean and a flag stored
  // as an integer read as 0 or 1.
  writeSettingsWithPython(
      "{'kXFrameworkManagerDefaultAudioCDPauseLength': 500,"
      " 'kXFrameworkManagerDefaultWaveformDrawingMethod': False,"
      " 'kXFrameworkManagerDefaultAutoZeroKey': True,"
      " 'kXFrameworkManagerDefaultAudioCDEasyMode': 0}");
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  EXPECT_EQ(m->audioCDPauseLength(), 500);
  // The default is 1, so 0 shows that the stored False was read as a number instead of being
  // skipped. The easy mode flag below works the other way round: its default is on and a stored 0
  // turns it off.
  EXPECT_EQ(m->waveformDrawingMethod(), 0);
  EXPECT_TRUE(m->autoZero());
  EXPECT_FALSE(m->audioCDEasyMode());
  // This key and the ID3 one are absent from the file, so the registered defaults answer.
  EXPECT_EQ(m->playbackPrerollLength(), 2000);
  EXPECT_TRUE(m->ID3TagsON());
}

// One bad value must cost only its own key. The file holds text for a number, a number for text,
// two bytes that are no archived colour, a list for a flag, and one valid genre.
TEST_F(XFrameworkManagerTest, ValuesOfTheWrongKindInTheFileAreIgnoredWithAWarning) {
  writeSettingsWithPython(
      "{'kXFrameworkManagerDefaultAudioCDPauseLength': 'long',"
      " 'kXFrameworkManagerDefaultAudioCDPerformer': 42,"
      " 'kXFrameworkManagerDefaultWaveformColor': b'\\x01\\x02',"
      " 'kXFrameworkManagerDefaultID3TagsON': [1, 2],"
      " 'kXFrameworkManagerDefaultAudioCDGenre': 7}");
  // The capture has to exist before the manager is built, since the warnings are raised while it
  // loads.
  SystemLogCapture log;
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  EXPECT_EQ(m->audioCDPauseLength(), 2000);
  EXPECT_EQ(U(m->audioCDPerformer()), "");
  EXPECT_TRUE(m->waveformColor()->isEqual(XFrameworkManager::factoryWaveformColor().get()));
  EXPECT_TRUE(m->ID3TagsON());
  EXPECT_EQ(m->audioCDGenre(), 7);  // the good key next to them still loads
  int warnings = 0;
  // rfind with position 0 can match only at the start of the line, so this counts lines that begin
  // with WARNING and ignores the word elsewhere.
  for (const std::string& line : log.lines())
    if (line.rfind("WARNING", 0) == 0) ++warnings;
  // Four bad keys give four warnings, one each. The full log is printed on failure to show which
  // key was missed or reported twice.
  EXPECT_EQ(warnings, 4) << ::testing::PrintToString(log.lines());
}

TEST_F(XFrameworkManagerTest, TruncatedOrMissingFileGivesTheDefaults) {
  writeSettingsWithPython("{'kXFrameworkManagerDefaultAudioCDPauseLength': 500}");
  std::filesystem::path file = UserDefaults::standard().filePath();
  // Cutting the file in half removes its end, where a binary property list keeps the trailer
  // needed to find its objects. The file exists but cannot be read, which is a different case from
  // the missing file tested below.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  {
    // The log is captured before the reload because the damaged file may be reported there and not
    // in the manager's constructor. The block ends the capture before the missing file case.
    SystemLogCapture log;
    UserDefaults::standard().reloadForTesting();
    Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
    EXPECT_EQ(m->audioCDPauseLength(), 2000);
    bool warned = false;
    for (const std::string& line : log.lines()) warned |= line.rfind("WARNING", 0) == 0;
    EXPECT_TRUE(warned);
  }
  std::filesystem::remove(file);
  UserDefaults::standard().reloadForTesting();
  EXPECT_EQ(makeRef<XFrameworkManager>()->audioCDPauseLength(), 2000);
}

// Fixes which name each setter posts. Observers depend on these strings, and they do not follow
// one pattern: some are the settings key itself, others a separate notification name, and a few
// setters post nothing.
TEST_F(XFrameworkManagerTest, EachSetterPostsItsNotification) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  struct Case {
    const char* expected;  // "" for none
    std::function<void(XFrameworkManager&)> set;
  };
  // The cases run in order on one manager, and some set the value already held, such as drawing
  // method 1, and still expect a notification. The two bit depth setters share one value but
  // differ here: the editor one is silent, the other posts.
  const Case cases[] = {
      {"XFrameworkManagerXAxisUnitNotification", [](auto& x) { x.setXAxisDefaultUnitID(1); }},
      {"XFrameworkManagerYAxisUnitNotification", [](auto& x) { x.setYAxisDefaultUnitID(1); }},
      {"XFrameworkManagerAutoZeroNotification", [](auto& x) { x.setAutoZero(false); }},
      {"", [](auto& x) { x.setPlaybackGoToStartReachingAudioFileEnd(true); }},
      {"", [](auto& x) { x.setMultiToMonoAudioBufferChGain(0.5f); }},
      {"", [](auto& x) { x.setEditorExportAudioFileBitDepth(3); }},
      {"", [](auto& x) { x.setImportUsesLAMEDecoder(true); }},
      {"kXFrameworkManagerDefaultEditorExportAudioFileBitDepth", [](auto& x) { x.setExportAudioFileBitDepth(1); }},
      {"kXFrameworkManagerDefaultWaveformDrawingMethod", [](auto& x) { x.setWaveformDrawingMethod(1); }},
      {"kXFrameworkManagerDefaultVMetersKeepValueOnPeak", [](auto& x) { x.setVMetersKeepValueOnPeak(false); }},
      {"kXFrameworkManagerDefaultSelBackgroundColor", [](auto& x) { x.setWaveformBackSelColor(nullptr); }},
      {"kXFrameworkManagerDefaultHidePlugInWindows", [](auto& x) { x.setHidePlugInWindowsOnDeactivate(false); }},
      {"kXFrameworkManagerDefaultRecoveryMode", [](auto& x) { x.setRecoveryModeAksBeforeToLoadPlugIns(true); }},
      {"kXFrameworkManagerDefaultAudioCDPauseModeAUTO", [](auto& x) { x.setAudioCDPauseModeToAUTO(false); }},
      {"kXFrameworkManagerDefaultAudioCDPauseLocked", [](auto& x) { x.setAudioCDPauseLengthLocked(false); }},
      {"kXFrameworkManagerDefaultAudioCDEan", [](auto& x) { x.setAudioCDEan(S("123")); }},
      {"kXFrameworkManagerDefaultAudioCDID3Year", [](auto& x) { x.setAudioCDID3Year(1990); }},
      {"defaultDestAudioFileTypeID", [](auto& x) { x.setDefaultDestAudioFileTypeID(0x57415645u); }},
      {"defaultDestAudioFileNumOfChannels", [](auto& x) { x.setDefaultDestAudioFileNumOfChannels(2); }},
      {"XLameDefaultLAMEVBRTypeKey", [](auto& x) { x.setLameDefaultVBRType(1); }},
      {"XLameDefaultLAMEEngineQualityKey", [](auto& x) { x.setLameDefaultEngineQuality(5); }},
      {"kXFrameworkManagerDefaultDDPAudioDataFileName", [](auto& x) { x.setDefaultDDPAudioDataFileName(S("A")); }},
  };
  for (const Case& c : cases) {
    // A new recorder for each case starts with an empty list, so the comparison covers exactly one
    // setter call. An extra or repeated notification fails as well as a missing one.
    Posted posted(m.get());
    c.set(*m);
    if (*c.expected)
      EXPECT_EQ(posted.names, std::vector<std::string>{c.expected});
    else
      EXPECT_TRUE(posted.names.empty()) << posted.names[0];
  }
  // Forwarded values land in their owners' storage.
  EXPECT_FALSE(XForwardedSettings::keepValueOnPeak());
  EXPECT_EQ(XForwardedSettings::lameDefaultEngineQuality(), 5);
  // The editor setter stored 3 first and the later setExportAudioFileBitDepth stored 1; reading 1
  // through the editor getter shows that both write the same setting.
  EXPECT_EQ(m->editorExportAudioFileBitDepth(), 1);
}

// A setter changes the manager only and not the stored defaults until a save. Loading again
// therefore discards the unsaved 2 and returns to 1, and it announces the value so that open views
// can follow.
TEST_F(XFrameworkManagerTest, LoadPostsAgainAndRestoresTheStoredValue) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  m->setWaveformDrawingMethod(2);
  // Created after the setter call, so the count of one below covers only the notification posted
  // by the load.
  Posted posted(m.get());
  m->loadDefaultSettings();  // a cancelled preferences window
  EXPECT_EQ(m->waveformDrawingMethod(), 1);
  EXPECT_EQ(std::count(posted.names.begin(), posted.names.end(), "kXFrameworkManagerDefaultWaveformDrawingMethod"), 1);
}

// The two options exclude each other, and the one that is already on wins: the setter for the
// other changes nothing, posts nothing and shows an alert. Both directions are tried.
TEST_F(XFrameworkManagerTest, PauseLockAndAutoModeAreNeverBothOn) {
  RecordingPresenter presenter;
  // The presenter is a local object, so the previous one is kept and put back at the end, before
  // this one is destroyed.
  XAlertPresenter* previous = XAlertPresenter::Install(&presenter);
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  // AUTO is on by default, which is what makes the first attempt to lock a conflict.
  ASSERT_TRUE(m->audioCDPauseModeToAUTO());
  {
    Posted posted(m.get());
    m->setAudioCDPauseLengthLocked(true);
    EXPECT_TRUE(posted.names.empty());
  }
  EXPECT_FALSE(m->audioCDPauseLengthLocked());
  EXPECT_TRUE(m->audioCDPauseModeToAUTO());
  ASSERT_EQ(presenter.alerts.size(), 1u);
  EXPECT_EQ(
      presenter.alerts[0].message,
      "Sorry, it is not possible to turn ON the Pause Length LOCKED and CD-Track Pause Mode to AUTO at the same time.");
  EXPECT_EQ(presenter.alerts[0].explanation,
            "Turn OFF the CD-Track Pause to AUTO mode option before to turn ON the Pause Length LOCK.");
  EXPECT_EQ(presenter.alerts[0].err, 0);
  EXPECT_EQ(presenter.alerts[0].ok, "OK");

  {
    Posted posted(m.get());
    // With AUTO switched off first the lock is accepted, and both changes are posted in call
    // order. The reverse order would be refused, as shown above.
    m->setAudioCDPauseModeToAUTO(false);
    m->setAudioCDPauseLengthLocked(true);
    EXPECT_EQ(posted.names, (std::vector<std::string>{"kXFrameworkManagerDefaultAudioCDPauseModeAUTO",
                                                      "kXFrameworkManagerDefaultAudioCDPauseLocked"}));
  }
  // The lock is still on from the block above, so now AUTO is the option refused. The second alert
  // carries the mirrored advice.
  m->setAudioCDPauseModeToAUTO(true);
  EXPECT_FALSE(m->audioCDPauseModeToAUTO());
  ASSERT_EQ(presenter.alerts.size(), 2u);
  EXPECT_EQ(presenter.alerts[1].explanation,
            "Turn OFF the Pause Length LOCK option before to turn ON the CD-Track Pause to AUTO mode.");
  XAlertPresenter::Install(previous);
}

// Setting by property name checks the type before anything is changed: a wrong type, a null or an
// unknown name returns false, with no notification and the old value kept. Text is not converted,
// so "500" is no substitute for the number 500.
TEST_F(XFrameworkManagerTest, KeyValueCodingRefusesWrongTypes) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  Posted posted(m.get());
  EXPECT_FALSE(m->setValue(S("500"), "audioCDPauseLength"));
  EXPECT_FALSE(m->setValue(nullptr, "audioCDPauseLength"));
  EXPECT_FALSE(m->setValue(CfNumber::fromInt64(1), "audioCDPerformer"));
  EXPECT_FALSE(m->setValue(CfNumber::fromInt64(1), "waveformColor"));
  EXPECT_FALSE(m->setValue(CfNumber::fromInt64(1), "noSuchProperty"));
  EXPECT_TRUE(posted.names.empty());
  EXPECT_EQ(m->audioCDPauseLength(), 2000);

  EXPECT_TRUE(m->setValue(CfNumber::fromInt64(750), "audioCDPauseLength"));
  EXPECT_TRUE(m->setValue(CfBoolean::from(false), "ID3TagsON"));
  EXPECT_TRUE(m->setValue(S("Someone"), "audioCDPerformer"));
  EXPECT_TRUE(m->setValue(XColor::colorWithDeviceWhite(0.5, 1), "waveformColor"));
  EXPECT_TRUE(m->setValue(CfNumber::fromInt64(4), "editorExportAudioFileBitDepth"));
  EXPECT_EQ(m->audioCDPauseLength(), 750);
  EXPECT_FALSE(m->ID3TagsON());
  EXPECT_EQ(U(m->audioCDPerformer()), "Someone");
  EXPECT_EQ(m->waveformColor()->red(), 0.5);
  // The property takes an index and this getter gives the depth it selects: 4 maps to -32.
  EXPECT_EQ(m->editorExportASBDAudioFileBitDepth(), -32);
  // Five values were accepted but only four are announced, because setting by name goes by the
  // same posting rules as the setters.
  EXPECT_EQ(posted.names.size(), 4u);  // the bit-depth property posts nothing
}

// Stored values are menu-like indexes that getters translate. An index outside the list falls back
// instead of failing: type 5 gives the same code as index 0, and depths 7 and -1 give 24, the same
// as index 2.
TEST_F(XFrameworkManagerTest, ExportIndexesMapToTypesAndDepths) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  const std::pair<int64_t, uint32_t> types[] = {{0, 0x41494646u}, {1, 0x57415645u}, {2, 0x63616666u}, {5, 0x41494646u}};
  for (auto [index, type] : types) {
    m->setEditorExportAudioFileTypeID(index);
    EXPECT_EQ(m->editorExportASBDAudioFileTypeID(), type) << index;
  }
  // Indexes 3 and 4 both have 32 bits and are told apart by the sign, so callers must not take the
  // result as a plain bit count.
  const std::pair<int64_t, int32_t> depths[] = {{0, 8}, {1, 16}, {2, 24}, {3, 32}, {4, -32}, {7, 24}, {-1, 24}};
  for (auto [index, depth] : depths) {
    m->setEditorExportAudioFileBitDepth(index);
    EXPECT_EQ(m->editorExportASBDAudioFileBitDepth(), depth) << index;
  }
}

// Shows how a name is cleaned before it is kept. "Album 1.DAT" loses its ending and the space
// becomes an underscore, giving "Album_1". The lower-case ending in "x.dat" is not removed; only
// its dot is replaced, giving "x_dat".
TEST_F(XFrameworkManagerTest, DDPSeedGoesThroughTheNameRules) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  // The last case depends on the one before it: an empty name leaves the earlier seed "x_dat" in
  // place, yet still posts once. Reordering the rows would change its expected value.
  const std::pair<const char*, const char*> cases[] = {
      {"Album 1.DAT", "Album_1"}, {"a/b:c.d e", "a_b_c_d_e"}, {"x.dat", "x_dat"}, {"", "x_dat"}};
  for (auto [name, seed] : cases) {
    Posted posted(m.get());
    m->setDefaultDDPAudioDataFileName(S(name));
    EXPECT_EQ(U(m->defaultDDPAudioDataFileName()), seed) << name;
    EXPECT_EQ(XForwardedSettings::defaultAudioFileNameSeed(), seed);
    EXPECT_EQ(posted.names.size(), 1u);
  }
}

// Saving and loading are not mirror images for some keys. The ISRC flag is written as true but is
// off after a load, and the batch destination values are saved without being read back.
TEST_F(XFrameworkManagerTest, SaveAndLoadKeepsTheRules) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  m->setAudioCDCDTrackUseISRC(true);
  m->setDefaultDestAudioFileSampleRate(96000);
  // Set directly on the driver class to show that the manager's save also stores the values of the
  // chained classes.
  XAudioDriverDefaults::sampleRate = 48000;
  m->saveDefaultSettings();
  EXPECT_TRUE(UserDefaults::standard().boolForKey("kXFrameworkManagerDefaultAudioCDCDTrackUseISRC"));
  EXPECT_EQ(UserDefaults::standard().integerForKey("XAudioDriverDefaultSampleRate"), 48000);

  // Memory now differs from what was saved: 44100 against 96000 for the batch rate, and 0 against
  // 48000 for the driver. After the load, the unchanged 44100 proves the first is not read and the
  // 48000 proves the second is.
  XForwardedSettings::setDefaultDestAudioFileSampleRate(44100);
  XAudioDriverDefaults::sampleRate = 0;
  m->loadDefaultSettings();
  EXPECT_FALSE(m->audioCDCDTrackUseISRC());
  EXPECT_EQ(m->defaultDestAudioFileSampleRate(), 44100);  // the batch values are not read back
  EXPECT_EQ(XAudioDriverDefaults::sampleRate, 48000);     // the driver loads its own
  // A static field outlives the test, so it is returned to its registered default for the tests
  // that follow.
  XAudioDriverDefaults::sampleRate = 44100;
}

// Both records take the same texts, genre, album and year from the settings and leave the title
// empty. They differ only in the ISRC field, checked after the loop.
TEST_F(XFrameworkManagerTest, DefaultCDTextRecordsComeFromTheCDSettings) {
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  m->setAudioCDPerformer(S("P"));
  m->setAudioCDSongwriter(S("S"));
  m->setAudioCDComposer(S("C"));
  m->setAudioCDArranger(S("A"));
  m->setAudioCDMessage(S("M"));
  // One code fills two fields: it is kept as the CD-Text genre number and also gives the ID3 genre
  // name, so 14 must come back as "Jazz".
  m->setAudioCDGenre(14);
  m->setAudioCDID3Album(S("Al"));
  m->setAudioCDID3Year(1987);
  m->setAudioCDEan(S("4 006381 333931"));
  Ref<XAudioCDTextRecord> track = m->defaultCDTrackCDTextRecord();
  Ref<XAudioCDTextRecord> disc = m->defaultAudioCDCDTextRecord();
  for (const auto& r : {track, disc}) {
    EXPECT_EQ(U(r->cdTextTitle()), "");
    EXPECT_EQ(U(r->cdTextPerformer()), "P");
    EXPECT_EQ(U(r->cdTextSongWriter()), "S");
    EXPECT_EQ(U(r->cdTextComposer()), "C");
    EXPECT_EQ(U(r->cdTextArranger()), "A");
    EXPECT_EQ(U(r->cdTextMessage()), "M");
    EXPECT_EQ(r->cdTextGenreCode(), 14);
    EXPECT_EQ(U(r->id3Genre()), "Jazz");
    EXPECT_EQ(U(r->id3Album()), "Al");
    EXPECT_EQ(r->id3Year(), 1987);
  }
  EXPECT_EQ(U(track->cdTextISRCCode()), "");
  // The disc record carries the EAN in its ISRC field, with the spaces removed: "4 006381 333931"
  // becomes thirteen digits. The track record leaves that field empty, since the EAN belongs to
  // the whole disc.
  EXPECT_EQ(U(disc->cdTextISRCCode()), "4006381333931");
}

// The global slot does not create a manager on demand, so callers must be ready for an empty
// reference until one is set.
TEST_F(XFrameworkManagerTest, DefaultManagerIsAbsentUntilSet) {
  EXPECT_FALSE(XFrameworkManager::defaultXFrameworkManager());
  Ref<XFrameworkManager> m = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(m);
  EXPECT_EQ(XFrameworkManager::defaultXFrameworkManager().get(), m.get());
  XFrameworkManager::setDefaultXFrameworkManager(nullptr);
  EXPECT_FALSE(XFrameworkManager::defaultXFrameworkManager());
  // Clearing the slot has to release its reference. Only m still holds the manager, so a count of
  // 2 would mean the slot or a getter leaked one.
  EXPECT_EQ(m->retainCount(), 1);
}
