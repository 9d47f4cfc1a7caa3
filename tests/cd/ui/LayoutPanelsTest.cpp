// The CD layout's panels driven offscreen as a person would: the DDP command
// of a layout opens the options panel, a folder typed in and OK write the
// set through a recording writer; the export panel shows the layout's format
// view and its choices become the rendered file's format.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "../../export/gui/PanelDriving.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "export/gui/XExportAudioFileCustomView.h"
#include "export/gui/XExportAudioFilePrmsDLG.h"
#include "export/gui/XFileFormatViewController.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/gui/XAudioCD_DDPExportCustomSettings.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDExportAsAudioFileCustomGUI.h"
#include "cd/ui/XAudioCDLayoutPanelsHost.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfString.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

using brevtest::app;
using brevtest::whenPanelShows;

// Takes the place of the real DDP writer: it notes what it was given, writes no file and reports
// success.
class RecordingWriter : public XDDP_DDPFileManager {
public:
  bool exportDDPFiles(const CfURL* folder, const CfURL*, const XAudioCDTextRecord*,
                      const std::vector<Ref<XAudioCDTrack>>* tracks, bool, int64_t, Ref<XError>*) override {
    // The path is copied as text, so the test can read it after the export has finished. Both
    // folder and tracks are used without a null check and must be given.
    folders.push_back(folder->path());
    trackCount = tracks->size();
    return true;
  }
  std::vector<std::string> folders;
  size_t trackCount = 0;
};

// SetUp() replaces the default manager, the default progress and the panels host, all shared by
// the whole process. TearDown() has to undo each of them, or the next test would run with this
// one's objects.
class LayoutPanels : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // This progress has no window, so none can show up among the panels the tests wait for.
    previous = XProgress::setDefaultProgress(makeRef<XProgress>(Ref<XProgressWindow>(), 0, "", "", 1000000, false));
    previousHost = XAudioCDLayoutPanels::Install(&host);
    // The layout is created before the first assertion that can fail. GoogleTest still calls
    // TearDown() after a fatal failure in SetUp(), and dispose() needs an object there.
    layout = makeRef<XAudioCDLayout>(2, 0);
    const std::string tone = dir.file("tone.wav");
    ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + tone + "' synth 1 sine 440 2>/dev/null"));
    Ref<XError> error;
    ASSERT_TRUE(
        layout->appendAudioCDRegionByURL(CfURL::fromFilePath(tone).get(), -1, nullptr, {}, true, nullptr, &error));
  }
  void TearDown() override {
    // The factory a test sets refers to a local variable of that test. An empty function removes
    // it before a later test can call it.
    XAudioCDLayout::setDDPFileManagerFactory({});
    layout->dispose();
    XAudioCDLayoutPanels::Install(previousHost);
    XProgress::setDefaultProgress(previous);
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XProgress> previous;
  // Installed by address, so it must stay alive until TearDown() puts previousHost back.
  XAudioCDLayoutPanelsHost host;
  XAudioCDLayoutPanels* previousHost = nullptr;
  Ref<XAudioCDLayout> layout;
};

TEST_F(LayoutPanels, TheDDPCommandAsksForAFolderAndWritesTheSetIntoANewFolderOfTheDiscTitle) {
  auto writer = makeRef<RecordingWriter>();
  // The factory hands out the same writer the test holds, which lets the test read the recorded
  // folder and track count afterwards.
  XAudioCDLayout::setDDPFileManagerFactory([&] { return Ref<XDDP_DDPFileManager>(writer); });
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("My Disc"));
  // The steps are handed over before exportAsDDP() is called, because they have to run while its
  // panel is open.
  whenPanelShows<XAudioCDDDPExportPanel>([&](XAudioCDDDPExportPanel* panel) {
    QPushButton* ok = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // No folder yet: OK is off.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(panel->folderField(), QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(ok->isEnabled());
    // The folder title was not typed in: it comes from the disc title set on the layout's text
    // record.
    EXPECT_EQ(panel->settings()->folderTitleString(), "My Disc");
    panel->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/ddp-export-panel.png"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  layout->exportAsDDP();
  ASSERT_EQ(writer->folders.size(), 1u);
  // Both sides are normalized, so a doubled separator or a "." in the path does not count as a
  // difference.
  EXPECT_EQ(std::filesystem::path(writer->folders[0]).lexically_normal(), (dir.path() / "My Disc").lexically_normal());
  // The recording writer creates nothing on disk, so this folder must have been made by the export
  // before or after calling it.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "My Disc"));
  EXPECT_EQ(writer->trackCount, 1u);
}

TEST_F(LayoutPanels, TheExportPanelShowsTheFormatViewAndItsChoicesMakeTheFile) {
  whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
    XAudioCDExportAsAudioFileCustomGUI* view = XAudioCDLayoutPanelsHost::formatView(panel);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->destAudioFileTypeID(), uint32_t(FourCharCode("WAVE")));
    // 24 bits from the format view's depth menu.
    const int at = view->pcmBitDepth()->findText("24", Qt::MatchContains);
    // findText() gives -1 when no item matches, and setting that index would clear the selection
    // instead of choosing a depth.
    ASSERT_GE(at, 0);
    view->pcmBitDepth()->setCurrentIndex(at);
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    // "fileNameEdit" is the object name of the line edit inside Qt's own file dialog. A native
    // system dialog would not offer it.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    // The panel may already suggest a name. Selecting all of it makes the typed text replace it.
    name->selectAll();
    QTest::keyClicks(name, "Disc.wav");
    panel->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/cd-export-panel.png"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(layout->exportAsAudioFile(nullptr, 44100.0f, uint32_t(FourCharCode("WAVE")), "Disc", nullptr));
  const std::string out = dir.file("Disc.wav");
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(brevtest::soxInfo("-b", out), 24);
  // The file leaves out the pause before the first track, so that pause is subtracted from the
  // layout's length. Both counts are frames, not samples summed over the channels.
  EXPECT_EQ(brevtest::soxInfo("-s", out), long(layout->audioCDLength() - layout->firstCDTrackPauseFrameLength()));
}

// The name typed in the layout's save panel chooses the format by its
// extension; a name without one takes the format's.
TEST_F(LayoutPanels, TheExportPanelsTypedExtensionChoosesTheFormat) {
  // The type is what the format view must show after the name is typed, and saved is the name
  // expected on disk. "Disc" keeps the offered WAVE and becomes "Disc.wav".
  const struct {
    const char* typed;
    const char* saved;
    uint32_t type;
    const char* container;
  } rows[] = {{"Disc.flac", "Disc.flac", uint32_t(FourCharCode("flac")), "flac"},
              {"Disc", "Disc.wav", uint32_t(FourCharCode("WAVE")), "wav"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
      XAudioCDExportAsAudioFileCustomGUI* view = XAudioCDLayoutPanelsHost::formatView(panel);
      ASSERT_TRUE(view);
      panel->setDirectory(QString::fromStdString(dir.path().string()));
      auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, row.typed);
      // Checked before Return is pressed: the typed extension has to change the format at once,
      // both in the view's value and in its menu.
      EXPECT_EQ(view->destAudioFileTypeID(), row.type);
      EXPECT_EQ(view->audioFileFormatCntrl()->currentData().toUInt(), row.type);
      QTest::keyClick(name, Qt::Key_Return);
    });
    // WAVE is offered in both rows, so the flac result of the first can come only from the typed
    // extension.
    ASSERT_TRUE(layout->exportAsAudioFile(nullptr, 44100.0f, uint32_t(FourCharCode("WAVE")), "Disc", nullptr));
    const std::string out = dir.file(row.saved);
    ASSERT_TRUE(std::filesystem::exists(out));
    // The ffprobe options leave just the bare value and a line end, hence the added newline.
    EXPECT_EQ(
        brevtest::outputOf("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + out + "'"),
        std::string(row.container) + "\n");
  }
}

// The amplitudes of two tones over the file's middle (a least-squares fit
// of each sine), for every channel: "a500 a700" per line.
constexpr const char kTwoToneAmplitudes[] = R"(import subprocess, sys
import numpy as np
info = subprocess.run(['soxi', '-c', sys.argv[1]], check=True, capture_output=True, text=True).stdout
ch = int(info)
rate = float(subprocess.run(['soxi', '-r', sys.argv[1]], check=True, capture_output=True, text=True).stdout)
raw = subprocess.run(['sox', sys.argv[1], '-t', 'f32', '-'], check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype=np.float32).reshape(-1, ch).astype(np.float64)
x = x[len(x) // 4: 3 * len(x) // 4]
t = np.arange(len(x)) / rate
cols = []
for f in (500.0, 700.0):
    cols += [np.sin(2 * np.pi * f * t), np.cos(2 * np.pi * f * t)]
a = np.stack(cols, axis=1)
for c in range(ch):
    k = np.linalg.lstsq(a, x[:, c], rcond=None)[0]
    print('%.5f %.5f' % (np.hypot(k[0], k[1]), np.hypot(k[2], k[3])))
)";

// Every track into a folder: the folder chooser, then the parameter dialog
// with the export panel; its type, channels and their mix, bits and rate
// are the written files', in the new folder of the disc's title when asked.
TEST_F(LayoutPanels, TheParameterDialogsMixAndFormatReachEveryTracksFile) {
  // sox gives the two sines to the two channels in turn: 500 Hz in the first, 700 Hz in the
  // second, each with amplitude 0.3. The tones thus tell which channel ended up in a file.
  const std::string twoTones = dir.file("twotones.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + twoTones +
                                    "' synth 3 sine 500 sine 700 vol 0.3 2>/dev/null"));
  // The layout from SetUp() already holds a region. A fresh one gives exactly one track, and
  // TearDown() disposes of whichever layout is current.
  layout->dispose();
  layout = makeRef<XAudioCDLayout>(2, 0);
  Ref<XError> error;
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(twoTones).get(), -1, nullptr, {}, true, nullptr, &error));
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("My Disc"));
  const std::string script = dir.file("amplitudes.py");
  FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(kTwoToneAmplitudes, f);
  std::fclose(f);

  struct Case {
    const char* name;
    int monoStereoItem, bitsItem, rateItem;  // the PCM panel's items
    bool createFolder;
    long channels, bits, rate;
    // A negative a500 means the amplitudes are not measured for that case.
    double a500, a700;  // per channel; the mono sum takes half of each
  };
  // The mono mix halves each channel, so 0.3 becomes 0.15 for both tones. Taking the first channel
  // alone keeps 500 Hz at 0.3 and leaves nothing of 700 Hz.
  const Case cases[] = {
      {"mono mix, 24-bit, 48 kHz", 4, 4, 7, true, 1, 24, 48000, 0.15, 0.15},
      {"first channel, 16-bit, 48 kHz", 5, 3, 7, false, 1, 16, 48000, 0.3, 0.0},
      {"as the layout", 0, 3, 0, false, 2, 16, 44100, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes to a folder of its own, so the file count below is not disturbed by an
    // earlier case.
    const std::filesystem::path out = dir.path() / c.name;
    std::filesystem::create_directories(out);
    // An ASSERT inside the lambdas leaves just the lambda, so this flag lets the test body check
    // that the dialog really came up.
    bool dialogShown = false;
    whenPanelShows<QFileDialog>([&](QFileDialog* chooser) {
      whenPanelShows<QDialog>([&](QDialog* sheet) {
        // A QFileDialog is a QDialog too, so the object name is checked to be sure this is the
        // parameter dialog and not the chooser.
        ASSERT_EQ(sheet->objectName(), "XExportAudioFilePrmsDLG");
        dialogShown = true;
        auto* panel = sheet->findChild<XExportAudioFileCustomView*>("XExportAudioFileCustomView");
        ASSERT_TRUE(panel);
        QComboBox* types = panel->audioFileFormatCntrl();
        ASSERT_TRUE(brevtest::choose(types, types->findData(uint32_t(FourCharCode("WAVE")))));
        // Fetched after the type is chosen, since the controller in use belongs to the current
        // type.
        XFileFormatViewController* pcm = panel->currentFileFormatViewController();
        ASSERT_TRUE(pcm);
        ASSERT_TRUE(brevtest::choose(pcm->pcmMonoStereo(), c.monoStereoItem));
        ASSERT_TRUE(brevtest::choose(pcm->pcmBitDepth(), c.bitsItem));
        ASSERT_TRUE(brevtest::choose(pcm->pcmSRPresetValue(), c.rateItem));
        auto* box = sheet->findChild<QCheckBox*>("createFolder");
        ASSERT_TRUE(box && box->isVisible());
        // A click toggles the box, so it is clicked only when its state differs from the one
        // wanted.
        if (box->isChecked() != c.createFolder) QTest::mouseClick(box, Qt::LeftButton);
        if (c.createFolder) sheet->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/cd-export-prms-dialog.png"));
        QTest::mouseClick(sheet->findChild<QPushButton*>("okButton"), Qt::LeftButton);
      });
      chooser->setDirectory(QString::fromStdString(out.string()));
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setText(QString::fromStdString(out.string()));
      QTest::keyClick(name, Qt::Key_Return);
    });
    // AIFF is passed in while WAVE is picked in the dialog. Finding a .wav file below shows that
    // the dialog's choice wins.
    ASSERT_TRUE(layout->exportAllCDTracksAsAudioFiles(44100.0f, uint32_t(FourCharCode("AIFF"))));
    EXPECT_TRUE(dialogShown);
    const std::filesystem::path folder = c.createFolder ? out / "My Disc" : out;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == ".wav") files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u) << folder;
    const std::string& file = files[0];
    EXPECT_EQ(brevtest::soxInfo("-c", file), c.channels);
    EXPECT_EQ(brevtest::soxInfo("-b", file), c.bits);
    EXPECT_EQ(brevtest::soxInfo("-r", file), c.rate);
    // Frames divided by the rate give seconds: 144000 / 48000 and 132300 / 44100 are both 3. A
    // converted file may be off by 0.01 s, which is 480 frames at 48 kHz.
    EXPECT_NEAR(double(brevtest::soxInfo("-s", file)) / double(c.rate), 3.0, 0.01) << "the track's length";
    if (c.a500 < 0) continue;
    std::istringstream amplitudes(brevtest::outputOf("/usr/bin/python3 '" + script + "' '" + file + "'"));
    // The script prints one line per channel, and the cases measured are mono. If it prints
    // nothing the values stay at -1, which cannot pass for the expected 0.0.
    double a500 = -1, a700 = -1;
    amplitudes >> a500 >> a700;
    EXPECT_NEAR(a500, c.a500, 0.003);
    EXPECT_NEAR(a700, c.a700, 0.003);
  }
  // Cancelled in the dialog: no folder, no file.
  const std::filesystem::path out = dir.path() / "cancelled";
  std::filesystem::create_directories(out);
  whenPanelShows<QFileDialog>([&](QFileDialog* chooser) {
    whenPanelShows<QDialog>([&](QDialog* sheet) {
      auto* box = sheet->findChild<QCheckBox*>("createFolder");
      // The box is ticked so that a folder of the disc's title would be due if Cancel did not stop
      // the export.
      if (box && !box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
      QTest::mouseClick(sheet->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString(out.string()));
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_FALSE(layout->exportAllCDTracksAsAudioFiles(44100.0f, uint32_t(FourCharCode("AIFF"))));
  // An empty directory rules out both a leftover title folder and a written file.
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
