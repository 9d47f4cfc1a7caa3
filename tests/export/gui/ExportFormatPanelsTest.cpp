// The export panel's format panels driven as a person would (keys on the
// menus, typed rates, ticked boxes, Return on the save panel): each choice
// confirmed gives its destination type, stream description and record,
// and the driver's file from a sox-made source is read back by ffprobe
// and sndfile-info with that container, sample format, rate and channels.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>

#include <filesystem>
#include <functional>
#include <regex>

#include "PanelDriving.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/UserDefaults.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/XLame_mp3.h"
#include "export/gui/XExportAudioFileCustomView.h"
#include "export/gui/XExportAudioFilePrmsDLG.h"
#include "export/gui/XExportFileDialogPresenter.h"
#include "export/gui/XExportSavePanel.h"
#include "export/gui/XFileFormatViewController.h"
#include "export/gui/XFileMP3FormatViewController.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using brevtest::app;
using brevtest::choose;
using View = XExportAudioFileCustomView;
using Panel = XFileFormatViewController;

// The array reference takes exactly four characters and the terminator, so a shorter code does not
// compile: the AAC code needs its trailing space, as in "aac ".
constexpr uint32_t code(const char (&c)[5]) { return uint32_t(FourCharCode(c)); }
constexpr uint32_t kPacked = kAudioFormatFlagIsPacked;
constexpr uint32_t kInt = kAudioFormatFlagIsSignedInteger;
constexpr uint32_t kFloat = kAudioFormatFlagIsFloat;
// In the rows below this flag goes with AIFF and AIFC; the WAVE and CAF rows expect PCM without
// it, that is little-endian samples.
constexpr uint32_t kBig = kAudioFormatFlagIsBigEndian;

// Asks ffprobe about the first audio stream. The nw=1:nk=1 options drop the section wrappers and
// the key names, so the result is the bare values, one to a line, and an expected string needs a
// newline after its last value too.
std::string probe(const std::string& path, const std::string& entries) {
  return brevtest::outputOf("ffprobe -v error -select_streams a:0 -show_entries " + entries +
                            " -of default=nw=1:nk=1 '" + path + "'");
}

// Finds the item by the type code stored as its data, so the tests don't depend on the menu's
// order. It returns void because gtest's fatal assertions need that; a failure leaves this helper
// but not its caller.
void pickType(View* view, uint32_t type) {
  QComboBox* menu = view->audioFileFormatCntrl();
  // findData gives -1 for a type the menu doesn't offer.
  ASSERT_TRUE(choose(menu, menu->findData(type))) << type;
}

// The old text is selected first so that the typing replaces it. Return then commits the field; in
// the save panel's name field it also accepts the panel, so nothing can be chosen after it.
void typeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// gtest makes a new fixture for each test, so each has its own folder, source files and list of
// opened files. The default file type and the MP3 settings are static and outlive a test, which is
// why SetUp resets them.
class ExportFormatPanels : public ::testing::Test {
protected:
  // The application comes first because no widget can be made without it. A default type of 0
  // means that none has been chosen yet, and a panel then starts on its source's type.
  void SetUp() override {
    app();
    XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(0);
    XLame_mp3::resetToFactorySettings();
    // Both sources are 16 bits at 44100 Hz and 0.3 s long, or 13230 frames. The expected depths
    // and rates of the "as the source" rows come from here. If sox fails, the test body doesn't
    // run.
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + dir.file("stereo.wav") +
                                      "' synth 0.3 sine 300 sine 500 vol 0.5"));
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 '" + dir.file("mono.wav") +
                                      "' synth 0.3 sine 300 vol 0.5"));
  }
  // Runs before the fixture's members are destroyed, so the files are disposed of while their
  // folder still exists.
  void TearDown() override {
    for (auto& f : opened) f->dispose();
  }
  // Opens a file made in the test's folder and keeps a second reference in the list, so a test can
  // drop its own reference and TearDown still reaches the file.
  Ref<XExtAFPhysicalFile> source(const char* name) {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(dir.file(name)).get(), 1);
    opened.push_back(f);
    return f;
  }

  // Runs the save panel over the settings with the file as its source,
  // makes the choices, types the name and presses Return; the URL chosen.
  Ref<CfURL> confirm(XExportAudioFileCustomViewController* settings, XPhysicalAudioFile* file,
                     const std::function<void(View*)>& choices, const std::string& name) {
    // The source has to be in the settings before the panel runs, since the panel's first type and
    // its enabled items depend on it.
    settings->setSourceAudioFile(file);
    XExportFileDialogPresenter presenter;
    // The driving code is registered before runSavePanel, which returns only once the panel is
    // closed. It captures the choices and the name by reference; both outlive the call because the
    // panel runs inside this function.
    brevtest::whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
      // The typed name has no folder, so the panel's directory decides where the file goes.
      panel->setDirectory(QString::fromStdString(dir.path().string()));
      View* view = XExportFileDialogPresenter::customView(panel);
      ASSERT_TRUE(view);
      choices(view);
      // This is the object name Qt gives the name field of its own file dialog; a native dialog
      // would have no such child.
      auto* nameEdit = panel->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(nameEdit);
      // Comes last because its Return closes the panel.
      typeInto(nameEdit, QString::fromStdString(name));
    });
    Ref<CfURL> url;
    // A fatal assertion can't be used in a function that returns a value. On failure the test goes
    // on, and callers check the URL before they use it.
    EXPECT_TRUE(presenter.runSavePanel("take", settings, &url));
    // The settings are left without a source; the later destAudioFileExportPrms call is given the
    // file itself.
    settings->setSourceAudioFile(nullptr);
    return url;
  }

  // Declared before the list of opened files, so it is destroyed after it.
  brevtest::TempDir dir;
  std::vector<Ref<XExtAFPhysicalFile>> opened;
};

// One row: the source and choices that go in, the description and record that must come out, and
// what ffprobe must find in the written file. Rows are filled by position, so a new field in the
// middle shifts all the values after it.
struct Case {
  const char* what;
  const char* source;
  // The type picked in the menu. It can differ from typeOut: AIFF with 32-bit float samples is
  // confirmed as AIFC.
  uint32_t type;
  std::function<void(View*)> choices;
  // The confirmed destination.
  uint32_t typeOut, formatID, flags, channels, rate, bits;
  // The record's number, not the menu's index. In the rows 0 is as the source, 1 mono, 2 stereo, 4
  // the first channel and 5 the second, while the menu items for the last two are 5 and 6.
  int32_t mixMode;
  // ffprobe's container and codec, its rate and channel count.
  const char* container;
  // For PCM, ffprobe's codec name also tells sample kind, depth and byte order: pcm_s24be is
  // signed 24-bit big-endian.
  const char* codec;
  int probedRate, probedChannels;
  // libsndfile has no 64-bit integer samples: the driver says so.
  bool written = true;
};

// The item is a menu index, not a depth. By the rows below, 2 is 8 bits, 4 is 24, 5 is 32-bit
// integer, 6 is 32-bit float, 7 is 64-bit integer and 8 is 64-bit float. This and the next helpers
// work on the panel of the current type, so the type must be picked before them.
void bits(View* v, int item) { ASSERT_TRUE(choose(v->currentFileFormatViewController()->pcmBitDepth(), item)); }
// Also a menu index: 2 is stereo, 4 mono, 5 the first channel and 6 the second.
void channels(View* v, int item) { ASSERT_TRUE(choose(v->currentFileFormatViewController()->pcmMonoStereo(), item)); }
void presetRate(View* v, int item) {
  ASSERT_TRUE(choose(v->currentFileFormatViewController()->pcmSRPresetValue(), item));
}
// Switches from the preset rates to the free one, then types it. The number is limited to 8000 to
// 192000 Hz: 4000 becomes 8000 and 250000 becomes 192000.
void freeRate(View* v, const char* typed) {
  Panel* p = v->currentFileFormatViewController();
  brevtest::tick(p->pcmSRUsesFreeValue());
  typeInto(p->pcmSRFreeValue(), typed);
}

}  // namespace

// Takes each row the whole way: panel, settings, record, driver, then ffprobe on the file. The
// checks before the export show whether the panel misread a choice; those after it show whether
// the driver wrote something other than what was confirmed.
TEST_F(ExportFormatPanels, EachChoiceConfirmedIsTheTypeDescriptionAndRecordTheDriverWrites) {
  const uint32_t lpcm = code("lpcm");
  // For the MP3, FLAC and AAC rows the flags are 0 and the bits are the source's 16 unless a depth
  // was chosen, as in the 24-bit FLAC row.
  const Case cases[] = {
      {"WAVE as the source", "stereo.wav", code("WAVE"), [](View*) {}, code("WAVE"), lpcm, kPacked | kInt, 2, 44100, 16,
       0, "wav", "pcm_s16le", 44100, 2},
      {"AIFF 24 bits at a preset 48 kHz", "stereo.wav", code("AIFF"),
       [](View* v) {
         // 24 bits in stereo gives 24 / 8 * 2 = 6 bytes a frame, and item 7 of the preset rates is
         // 48000 Hz.
         bits(v, 4);
         presetRate(v, 7);
       },
       code("AIFF"), lpcm, kPacked | kInt | kBig, 2, 48000, 24, 0, "aiff", "pcm_s24be", 48000, 2},
      {"AIFF with 32-bit float is AIFC", "stereo.wav", code("AIFF"), [](View* v) { bits(v, 6); }, code("AIFC"), lpcm,
       kPacked | kFloat | kBig, 2, 44100, 32, 0, "aiff", "pcm_f32be", 44100, 2},
      {"WAVE 64-bit float mixed to mono", "stereo.wav", code("WAVE"),
       [](View* v) {
         // Depth and mix are independent: the mix to mono halves the channels, so a frame is 64 /
         // 8 * 1 = 8 bytes.
         bits(v, 8);
         channels(v, 4);
       },
       code("WAVE"), lpcm, kPacked | kFloat, 1, 44100, 64, 1, "wav", "pcm_f64le", 44100, 1},
      {"WAVE 32-bit integer, the second channel", "stereo.wav", code("WAVE"),
       [](View* v) {
         bits(v, 5);
         channels(v, 6);
       },
       code("WAVE"), lpcm, kPacked | kInt, 1, 44100, 32, 5, "wav", "pcm_s32le", 44100, 1},
      {"CAF 8 bits at a free rate typed below the limit", "stereo.wav", code("caff"),
       [](View* v) {
         bits(v, 2);
         freeRate(v, "4000");
       },
       code("caff"), lpcm, kPacked | kInt, 2, 8000, 8, 0, "caf", "pcm_s8", 8000, 2},
      {"AIFF at a free rate typed above the limit", "stereo.wav", code("AIFF"), [](View* v) { freeRate(v, "250000"); },
       code("AIFF"), lpcm, kPacked | kInt | kBig, 2, 192000, 16, 0, "aiff", "pcm_s16be", 192000, 2},
      {"CAF 64-bit integer", "stereo.wav", code("caff"), [](View* v) { bits(v, 7); }, code("caff"), lpcm,
       kPacked | kInt, 2, 44100, 64, 0, "caf", "pcm_s64le", 44100, 2, false},
      {"a mono source as stereo", "mono.wav", code("WAVE"), [](View* v) { channels(v, 2); }, code("WAVE"), lpcm,
       kPacked | kInt, 2, 44100, 16, 2, "wav", "pcm_s16le", 44100, 2},
      {"a mono source as the first channel", "mono.wav", code("WAVE"), [](View* v) { channels(v, 5); }, code("WAVE"),
       lpcm, kPacked | kInt, 1, 44100, 16, 4, "wav", "pcm_s16le", 44100, 1},
      {"MP3 keeps the source's format", "stereo.wav", code("MPG3"), [](View*) {}, code("MPG3"), code(".mp3"), 0, 2,
       44100, 16, 0, "mp3", "mp3", 44100, 2},
      {"MP3 of a mono source stays mono", "mono.wav", code("MPG3"),
       [](View* v) {
         // The cast succeeds only if picking the type has already swapped the PCM panel for the
         // MP3 one.
         auto* mp3 = dynamic_cast<XFileMP3FormatViewController*>(v->currentFileFormatViewController());
         ASSERT_TRUE(mp3);
         EXPECT_EQ(mp3->mp3MonoStereo()->currentText(), "As the source");
       },
       code("MPG3"), code(".mp3"), 0, 1, 44100, 16, 0, "mp3", "mp3", 44100, 1},
      {"FLAC keeps the source's format", "stereo.wav", code("flac"), [](View*) {}, code("flac"), code("flac"), 0, 2,
       44100, 16, 0, "flac", "flac", 44100, 2},
      {"FLAC at 24 bits chosen", "stereo.wav", code("flac"),
       [](View* v) {
         auto* flac = dynamic_cast<XFileFLACFormatViewController*>(v->currentFileFormatViewController());
         ASSERT_TRUE(flac);
         ASSERT_TRUE(choose(flac->flacBitDepth(), 3));
         // The picture is for looking at; no check reads it.
         v->window()->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-flac-panel.png"));
       },
       code("flac"), code("flac"), 0, 2, 44100, 24, 0, "flac", "flac", 44100, 2},
      {"AAC in M4A", "stereo.wav", code("m4af"), [](View*) {}, code("m4af"), code("aac "), 0, 2, 44100, 16, 0,
       "mov,mp4,m4a,3gp,3g2,mj2", "aac", 44100, 2},
  };
  // Numbers the files out0, out1 and so on, so no row saves over the file of an earlier one.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<XExtAFPhysicalFile> file = source(c.source);
    ASSERT_TRUE(file);
    // New settings for each row keep one row's depth, rate and mix out of the next. The default
    // type is static and does carry over, but the row's own pick replaces it.
    Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
    const std::string name = "out" + std::to_string(n++);
    Ref<CfURL> url = confirm(
        settings.get(), file.get(),
        [&](View* v) {
          // The type goes first because the row's choices act on the panel it brings up.
          pickType(v, c.type);
          c.choices(v);
        },
        name);
    ASSERT_TRUE(url);
    uint32_t type = 0;
    AudioStreamBasicDescription asbd{};
    // Fills the type and the description through the pointers and returns the record. The empty
    // argument is the processor, so no insert effects take part.
    Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(file.get(), url.get(), {}, &type, &asbd);
    ASSERT_TRUE(prms);
    EXPECT_EQ(type, c.typeOut);
    EXPECT_EQ(asbd.mFormatID, c.formatID);
    EXPECT_EQ(asbd.mFormatFlags, c.flags);
    EXPECT_EQ(asbd.mChannelsPerFrame, c.channels);
    EXPECT_EQ(asbd.mSampleRate, c.rate);
    EXPECT_EQ(asbd.mBitsPerChannel, c.bits);
    // A compressed format has no fixed number of bytes to a frame, so this is checked for PCM
    // alone.
    if (c.formatID == lpcm) {
      EXPECT_EQ(asbd.mBytesPerFrame, c.bits / 8 * c.channels);
    }
    EXPECT_EQ(prms->monoStereoMixMode(), c.mixMode);
    // The name typed without an extension comes back without one, although the file on disk has
    // it.
    EXPECT_EQ(prms->destAudioFileName(), name);
    // The default is what was picked in the menu, not what is written: the 32-bit float row stores
    // AIFF while its file is AIFC.
    EXPECT_EQ(XExportAudioFileCustomViewController::defaultAudioFileTypeID(), c.type);

    Ref<XError> error;
    // The driver gets the confirmed type and description, not the row's, so the file is what the
    // settings led to.
    const bool written =
        XAudioFileFactory::exportAudioFile(file.get(), nullptr, url.get(), type, &asbd, prms.get(), &error);
    // For the 64-bit integer CAF the choice is confirmed like the others and the refusal comes
    // from the driver. There is no file to read back, so the row ends here.
    if (!c.written) {
      EXPECT_FALSE(written);
      EXPECT_TRUE(error) << "a refusal with its reason";
      continue;
    }
    ASSERT_TRUE(written) << (error ? error->localizedDescription() : std::string());
    const std::string path = url->path();
    EXPECT_EQ(probe(path, "format=format_name"), std::string(c.container) + "\n");
    // The three values arrive as one string, for the 24-bit AIFF row "pcm_s24be\n48000\n2\n".
    EXPECT_EQ(
        probe(path, "stream=codec_name,sample_rate,channels"),
        std::string(c.codec) + "\n" + std::to_string(c.probedRate) + "\n" + std::to_string(c.probedChannels) + "\n");
    // The codec name is "flac" at any depth, so the 24 bits have to be read from this separate
    // field.
    if (c.typeOut == code("flac")) {
      EXPECT_EQ(probe(path, "stream=bits_per_raw_sample"), std::to_string(c.bits) + "\n");
    }
    // ffprobe reports AIFF and AIFC both as "aiff"; sndfile-info tells them apart.
    if (c.typeOut == code("AIFC")) {
      EXPECT_NE(brevtest::outputOf("sndfile-info '" + path + "'").find("AIFC"), std::string::npos);
    }
  }
}

// Uses the view on its own, without a save panel, since the menu's state depends on the source
// alone.
TEST_F(ExportFormatPanels, OnAMonoSourceTheMixItemsThatNeedTwoChannelsAreDisabled) {
  Ref<XExtAFPhysicalFile> mono = source("mono.wav");
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  View view(settings.get());
  view.setSourceAudioFile(mono.get());
  EXPECT_EQ(view.destAudioFileTypeID(), code("WAVE")) << "no default yet: the source's type";
  // A combo box can't tell whether one item is enabled; its standard item model can.
  auto* model = qobject_cast<QStandardItemModel*>(view.currentFileFormatViewController()->pcmMonoStereo()->model());
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->item(Panel::kStereo)->isEnabled());
  // Mixing down and taking the second channel need a second channel. Stereo and the first channel
  // can be had from one.
  EXPECT_FALSE(model->item(Panel::kMono)->isEnabled());
  EXPECT_TRUE(model->item(Panel::kFirstChannel)->isEnabled());
  EXPECT_FALSE(model->item(Panel::kSecondChannel)->isEnabled());
  // Qt lets code select a disabled item, which a person couldn't. This stands for a choice left
  // over from a stereo source; the resync must drop it to "as the source", mix mode 0.
  view.currentFileFormatViewController()->pcmMonoStereo()->setCurrentIndex(Panel::kSecondChannel);
  view.currentFileFormatViewController()->resyncAudioFileFormatPCMPrms();
  EXPECT_EQ(view.currentFileFormatViewController()->pcmMonoStereo()->currentIndex(), Panel::kAsSource);
  EXPECT_EQ(view.currentFileFormatViewController()->monoStereoMixMode(), 0);
}

// Confirms twice with the same settings: first with the effects box on and a tail, then with the
// box off and a negative tail.
TEST_F(ExportFormatPanels, InsertEffectsWithATailTypedInMillisecondsReachTheRecord) {
  Ref<XExtAFPhysicalFile> file = source("stereo.wav");
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  Ref<CfURL> url = confirm(
      settings.get(), file.get(),
      [](View* v) {
        pickType(v, code("WAVE"));
        EXPECT_FALSE(v->processingAddTail()->isEnabled()) << "the options wait for the box";
        // The tail and fade controls are enabled by this box, so it is ticked before they are
        // used.
        brevtest::tick(v->processInsertPlugins());
        EXPECT_TRUE(v->processingAddTail()->isEnabled());
        EXPECT_TRUE(v->processingFadeType()->isEnabled());
        brevtest::tick(v->processingAddTail());
        brevtest::tick(v->processingFadeOnTail());
        typeInto(v->processingTailTime(), "250");
      },
      "fx");
  ASSERT_TRUE(url);
  const CfRef processor = makeRef<XAudioFileExportPrms>();  // any object stands for the processor
  uint32_t type = 0;
  AudioStreamBasicDescription asbd{};
  Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(file.get(), url.get(), processor, &type, &asbd);
  ASSERT_TRUE(prms);
  // The record must hold the very object passed in, hence the comparison of pointers.
  EXPECT_EQ(prms->ioProcessor().get(), processor.get());
  EXPECT_TRUE(prms->processPluginsAddTail());
  EXPECT_TRUE(prms->processPluginsFadeOutOnTail());
  // The milliseconds become frames at 44100 Hz: 250 * 44100 / 1000 = 11025.
  EXPECT_EQ(prms->processPluginsTailLength(), 11025u);

  // Without the box the processor stays out; a negative tail counts as 0.
  url = confirm(
      settings.get(), file.get(),
      [](View* v) {
        // The settings still hold the first confirmation, so the box opens ticked and the tail
        // field can be typed into. The tick on the next line clears the box and disables the
        // field, so the order matters.
        typeInto(v->processingTailTime(), "-40");
        brevtest::tick(v->processInsertPlugins());
        EXPECT_FALSE(v->processingTailTime()->isEnabled());
      },
      "dry");
  prms = settings->destAudioFileExportPrms(file.get(), url.get(), processor, &type, &asbd);
  ASSERT_TRUE(prms);
  // The processor is passed exactly as before; the cleared box alone keeps it out of the record.
  EXPECT_FALSE(prms->ioProcessor());
  EXPECT_EQ(prms->processPluginsTailLength(), 0u);
  // Without a source nothing is confirmed.
  EXPECT_FALSE(settings->destAudioFileExportPrms(nullptr, url.get(), processor, &type, &asbd));
}

// Here the panel chooses a folder, not a file name. The files are named after the source, with a
// suffix for the channel.
TEST_F(ExportFormatPanels, SplitModeOffersOnlyPCMAndWritesOneMonoFilePerChannel) {
  Ref<XExtAFPhysicalFile> file = source("stereo.wav");
  // MP3 is made the default on purpose: split mode doesn't offer it, so the view has to fall back.
  XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(code("MPG3"));
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  // Set before the panel runs, because the view builds its type menu for this mode.
  settings->setMultiMonoOnly(true);
  settings->setSourceAudioFile(file.get());
  // The folder must exist, since its name is typed into the panel as the one to choose.
  fs::create_directories(dir.path() / "split");
  XExportFileDialogPresenter presenter;
  brevtest::whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
    View* view = XExportFileDialogPresenter::customView(panel);
    ASSERT_TRUE(view);
    std::vector<uint32_t> offered;
    for (int i = 0; i < view->audioFileFormatCntrl()->count(); ++i)
      offered.push_back(view->audioFileFormatCntrl()->itemData(i).toUInt());
    EXPECT_EQ(offered, (std::vector<uint32_t>{code("AIFF"), code("WAVE"), code("caff")}));
    EXPECT_EQ(view->destAudioFileTypeID(), code("AIFF")) << "MP3 gives way to AIFF";
    // The mode itself fixes the mix, one channel to a file, so the menu has nothing to offer.
    EXPECT_FALSE(view->currentFileFormatViewController()->pcmMonoStereo()->isEnabled());
    pickType(view, code("WAVE"));
    bits(view, 4);
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    typeInto(panel->findChild<QLineEdit*>("fileNameEdit"), "split");
  });
  Ref<CfURL> folder;
  ASSERT_TRUE(presenter.runFolderPanel(settings.get(), &folder));
  uint32_t type = 0;
  AudioStreamBasicDescription asbd{};
  Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(file.get(), folder.get(), {}, &type, &asbd);
  ASSERT_TRUE(prms);
  EXPECT_EQ(type, code("WAVE"));
  // Describes one of the files, not the source: the channel count is 1 although the source has 2.
  EXPECT_EQ(asbd.mChannelsPerFrame, 1u);
  EXPECT_EQ(prms->monoStereoMixMode(), XAudioFileExportPrms::kMixModeSplitToMonoFiles);
  // Nobody typed a file name, so it is the source's, "stereo.wav" without its extension.
  EXPECT_EQ(prms->destAudioFileName(), "stereo");
  Ref<XError> error;
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(file.get(), nullptr, folder.get(), type, &asbd, prms.get(), &error));
  // The driver adds " - L" and " - R", giving "stereo - L.wav" and "stereo - R.wav".
  for (const char* side : {"L", "R"}) {
    const std::string path = dir.file(std::string("split/stereo - ") + side + ".wav");
    EXPECT_EQ(probe(path, "stream=codec_name,channels"), "pcm_s24le\n1\n") << side;
  }
}

TEST_F(ExportFormatPanels, ANewPanelOpensWithTheLastTypeAndAnUnwritableOneAsAIFF) {
  Ref<XExtAFPhysicalFile> file = source("stereo.wav");
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  ASSERT_TRUE(confirm(
      settings.get(), file.get(), [](View* v) { pickType(v, code("flac")); }, "f"));
  View next(makeRef<XExportAudioFileCustomViewController>().get());
  next.setSourceAudioFile(file.get());
  // These settings are new and the source is WAVE, so FLAC can only come from the static default
  // that the first panel stored. The default goes before the source's type.
  EXPECT_EQ(next.destAudioFileTypeID(), code("flac"));
  EXPECT_EQ(next.currentViewID(), View::kFLACView);
  EXPECT_EQ(next.audioFileFormatCntrl()->currentData().toUInt(), code("flac"));
  // A type outside the table switches nothing.
  next.setDestAudioFileTypeID(code("XXXX"));
  EXPECT_EQ(next.destAudioFileTypeID(), code("flac"));

  // A default can name a type that isn't in the export table. With no source set either, the view
  // starts on AIFF and its PCM panel.
  XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(code("amrf"));
  View stale(makeRef<XExportAudioFileCustomViewController>().get());
  EXPECT_EQ(stale.destAudioFileTypeID(), code("AIFF"));
  EXPECT_EQ(stale.currentViewID(), View::kPCMView);
}

// The MP3 choices are held in static settings, not in this test's record. The test follows them
// from the panel to the driver, to the user defaults file, and back into a new panel.
TEST_F(ExportFormatPanels, MP3WithVariableBitRateConfirmedMakesTheNextExportVBR) {
  // The settings manager of the run (made first: it starts from the factory settings).
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XLame_mp3::resetToFactorySettings();
  Ref<XExtAFPhysicalFile> file = source("stereo.wav");
  // Four seconds of noise and a sweep give the encoder material that changes, so a variable bit
  // rate has reason to vary its frames.
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + dir.file("long.wav") +
                                    "' synth 4 pinknoise synth 4 sine mix 100-9000 vol 0.6"));
  Ref<XExtAFPhysicalFile> noise = source("long.wav");
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  Ref<CfURL> url = confirm(
      settings.get(), noise.get(),
      [&](View* v) {
        pickType(v, code("MPG3"));
        auto* mp3 = dynamic_cast<XFileMP3FormatViewController*>(v->currentFileFormatViewController());
        ASSERT_TRUE(mp3);
        // Item 1 of this menu is stored as VBR type 4, so index and setting differ. For the
        // quality, item 2 is stored as 2.
        ASSERT_TRUE(choose(mp3->mp3TypeCntrl(), 1));
        ASSERT_TRUE(choose(mp3->mp3VBRQuality(), 2));
        v->window()->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-mp3-panel.png"));
      },
      "vbr.mp3");
  ASSERT_TRUE(url);
  EXPECT_EQ(XLame_mp3::lameDefaultVBRType(), 4);
  EXPECT_EQ(XLame_mp3::lameDefaultVBRQuality(), 2);
  uint32_t type = 0;
  AudioStreamBasicDescription asbd{};
  Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(noise.get(), url.get(), {}, &type, &asbd);
  ASSERT_TRUE(prms);
  Ref<XError> error;
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(noise.get(), nullptr, url.get(), type, &asbd, prms.get(), &error));
  // The frames' bit rates vary; mpg123 decodes the file.
  const std::string sizes = brevtest::outputOf("ffprobe -v error -show_entries packet=size -of csv=p=0 '" +
                                               url->path() + "' | sort -u | wc -l");
  EXPECT_GT(std::stoi(sizes), 3) << "a constant bit rate has one or two frame sizes";
  // Decoding with a second program shows that the stream is playable, not just that ffprobe can
  // split it into packets.
  ASSERT_EQ(0, brevtest::RunCommand("mpg123 -q -w '" + dir.file("dec.wav") + "' '" + url->path() + "'"));
  EXPECT_EQ(brevtest::soxInfo("-c", dir.file("dec.wav")), 2);
  // Saved at quit, the settings are in the user defaults for the next run.
  manager->saveDefaultSettings();
  // plistutil turns the stored file into XML text. The searches below match its layout too, with
  // the newline and tab between key and value.
  const std::string plist =
      brevtest::outputOf("plistutil -i '" + UserDefaults::standard().filePath().string() + "' -f xml -o -");
  EXPECT_NE(plist.find("<key>XLameDefaultLAMEVBRTypeKey</key>\n\t<integer>4</integer>"), std::string::npos) << plist;
  EXPECT_NE(plist.find("<key>XLameDefaultLAMEVBRQualityKey</key>\n\t<integer>2</integer>"), std::string::npos);
  // The next MP3 panel shows the stored settings.
  XFileMP3FormatViewController again;
  EXPECT_EQ(again.mp3TypeCntrl()->currentIndex(), 1);
  EXPECT_EQ(again.mp3VBRQuality()->currentIndex(), 2);
  (void)file;
}

TEST_F(ExportFormatPanels, TheSettingsSheetConfirmsThePanelAndRemembersTheCreateFolderChoice) {
  Ref<XExtAFPhysicalFile> file = source("stereo.wav");
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  // The test owns this view: it outlives the first sheet, is handed to the second and is deleted
  // at the end.
  XExportAudioFileCustomView* panel = new View(settings.get());
  panel->setSourceAudioFile(file.get());
  {
    // The inner block destroys this sheet before the next is made, so the folder choice has to
    // survive outside the sheet.
    XExportAudioFilePrmsDLG sheet(nullptr);
    sheet.setExportAudioFileCustomViewController(panel);
    sheet.setShowCreateNewFolder(true);
    // Before any answer the response is already Cancel.
    EXPECT_EQ(sheet.response(), XExportAudioFilePrmsDLG::kCancel);
    int64_t answered = 0;
    // Unlike runSavePanel this returns at once, and the answer comes later through the callback.
    // That is why the test can drive the sheet from the lines that follow.
    sheet.beginSheet([&](int64_t r) { answered = r; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.window()));
    EXPECT_TRUE(sheet.createFolder()->isChecked()) << "on at the start of a run";
    pickType(panel, code("flac"));
    // The box starts checked, so this tick turns it off.
    brevtest::tick(sheet.createFolder());
    QTest::mouseClick(sheet.okButtonControl(), Qt::LeftButton);
    EXPECT_EQ(answered, XExportAudioFilePrmsDLG::kOK);
    EXPECT_FALSE(sheet.createNewFolder());
    // OK carries the view's choice into the settings that the view was made with.
    EXPECT_EQ(settings->audioFileTypeID(), code("flac"));
  }
  // The next sheet of the run preselects the choice; closing it is Cancel.
  XExportAudioFilePrmsDLG next(nullptr);
  next.setExportAudioFileCustomViewController(panel);
  next.setShowCreateNewFolder(true);
  EXPECT_FALSE(next.createFolder()->isChecked());
  int64_t answered = 0;
  next.beginSheet([&](int64_t r) { answered = r; });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next.window()));
  QTest::keyClick(next.window(), Qt::Key_Escape);
  EXPECT_EQ(answered, XExportAudioFilePrmsDLG::kCancel);
  EXPECT_EQ(next.response(), XExportAudioFilePrmsDLG::kCancel);
  delete panel;
}

// A name typed into the save panel of a CAF copy (the panel opens on CAF and
// "small.caf"): a known extension chooses its type as it is typed, any other
// name takes the type's extension before Save; the file written under the
// name is of the type ffprobe reads from its content.
TEST_F(ExportFormatPanels, ATypedNamesExtensionAndTheChosenTypeAgree) {
  // sox picks the output format from the extension, so this is the stereo source again as a CAF
  // file.
  ASSERT_EQ(0, brevtest::RunCommand("sox '" + dir.file("stereo.wav") + "' '" + dir.file("small.caf") + "'"));
  Ref<XExtAFPhysicalFile> file = source("small.caf");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->audioFileType(), code("caff"));
  struct Row {
    const char* typed;
    const char* saved;
    // Expected twice: in the type menu while the name is being typed, and in the record after
    // Save.
    uint32_t type;
    const char* container;  // ffprobe's format_name
  };
  // An extension that isn't an audio one is part of the name: "take.2" keeps its ".2" and gains
  // ".caf", while "clip.w64" loses ".w64". A known one is matched whatever its case and stays as
  // typed, as in "LOUD.WAV".
  const Row rows[] = {
      {"clip.wav", "clip.wav", code("WAVE"), "wav"},
      {"clip.aif", "clip.aif", code("AIFF"), "aiff"},
      {"clip.aiff", "clip.aiff", code("AIFF"), "aiff"},
      {"clip.caf", "clip.caf", code("caff"), "caf"},
      {"clip.flac", "clip.flac", code("flac"), "flac"},
      {"clip.mp3", "clip.mp3", code("MPG3"), "mp3"},
      {"clip.m4a", "clip.m4a", code("m4af"), "mov,mp4,m4a,3gp,3g2,mj2"},
      // Not offered: the audio extension gives way to the type's.
      {"clip.w64", "clip.caf", code("caff"), "caf"},
      {"take.2", "take.2.caf", code("caff"), "caf"},
      {"clip", "clip.caf", code("caff"), "caf"},
      {"LOUD.WAV", "LOUD.WAV", code("WAVE"), "wav"},
      {"a.b.wav", "a.b.wav", code("WAVE"), "wav"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    // The row before has stored its type as the default, so it is cleared to give each row the
    // same start.
    XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(0);
    Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
    settings->setAudioFileTypeID(code("caff"));
    settings->setSourceAudioFile(file.get());
    XExportFileDialogPresenter presenter;
    brevtest::whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
      panel->setDirectory(QString::fromStdString(dir.path().string()));
      auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
      QComboBox* menu = XExportFileDialogPresenter::typePopup(panel);
      ASSERT_TRUE(name && menu);
      EXPECT_EQ(name->text(), "small.caf");
      EXPECT_EQ(menu->currentData().toUInt(), code("caff"));
      name->setFocus();
      name->selectAll();
      // The keys go in one by one, so the menu also has to cope with the unfinished names on the
      // way, such as "clip.w" before "clip.wav".
      QTest::keyClicks(name, row.typed);
      // What the person sees before Save: the menu on the name's type.
      EXPECT_EQ(menu->currentData().toUInt(), row.type);
      EXPECT_EQ(name->text(), row.typed) << "the typing stands while it goes on";
      QTest::keyClick(name, Qt::Key_Return);
    });
    Ref<CfURL> url;
    ASSERT_TRUE(presenter.runSavePanel("small.caf", settings.get(), &url));
    settings->setSourceAudioFile(nullptr);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), dir.file(row.saved));
    uint32_t type = 0;
    AudioStreamBasicDescription asbd{};
    Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(file.get(), url.get(), {}, &type, &asbd);
    ASSERT_TRUE(prms);
    EXPECT_EQ(type, row.type);
    Ref<XError> error;
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(file.get(), nullptr, url.get(), type, &asbd, prms.get(), &error))
        << (error ? error->localizedDescription() : std::string());
    EXPECT_EQ(probe(url->path(), "format=format_name"), std::string(row.container) + "\n");
    // Three rows save as "clip.caf". Removing the file keeps the next panel from finding one of
    // that name already there.
    fs::remove(url->path());
  }
}

// Checks the naming rule directly, with no panel and no files, so it needs no fixture.
TEST(ExportSavePanelNames, TheNameTakesTheTypesExtensionOnlyWhereItHasNone) {
  // An extension that fits the type stays as typed, including "aiff" beside "aif" and any case.
  // Another audio extension is replaced, so "clip.wav" as AIFF becomes "clip.aif". A final dot
  // isn't doubled, and the dot in the folder of "sub.d/clip" doesn't count as an extension. An
  // empty name or a type of 0 leaves the name unchanged.
  const struct {
    const char* name;
    uint32_t type;
    const char* named;
  } rows[] = {
      {"clip.wav", code("WAVE"), "clip.wav"},
      {"clip.WAVE", code("WAVE"), "clip.WAVE"},
      {"clip.wav", code("AIFF"), "clip.aif"},
      {"clip.aiff", code("AIFF"), "clip.aiff"},
      {"clip", code("flac"), "clip.flac"},
      {"clip.", code("flac"), "clip.flac"},
      {"take.2", code("MPG3"), "take.2.mp3"},
      {"x.ogg", code("m4af"), "x.m4a"},
      {"x.w64", code("WAVE"), "x.wav"},
      {"sub.d/clip", code("caff"), "sub.d/clip.caf"},
      {"", code("WAVE"), ""},
      {"clip.wav", 0, "clip.wav"},
  };
  // Rows are compared without stopping at a failure; the name and type in the message tell which
  // one it was.
  for (const auto& row : rows)
    EXPECT_EQ(XExportSavePanel::nameForType(row.name, row.type), row.named) << row.name << " " << row.type;
}
