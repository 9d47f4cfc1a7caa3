// The processing sheets driven offscreen as a person would: the peak and RMS
// and normalize-to sheets against sox's statistics and a numpy argmax, the
// tempo sheets with typed counts and the loop read back through libsndfile,
// the render-effects sheet's parameters and destination, and the sheet
// base's preview on the null device. After Cancel the file is unchanged and
// no undo step exists; after OK the change is there under its undo name.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QScrollArea>
#include <QScrollBar>

#include "EditorPanesSupport.h"
#include "audiofile/XAudioFileStatistcs.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "effects/XAudioSendsManager.h"
#include "export/XAudioFileExportPrms.h"
#include "midi/XMIDIClockGenerator.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "players/PlayerEditTestSupport.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/controls/XTextField.h"
#include "editing/XAudioFileClipboard.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "effects/XBREVEffectDualEnvFilePlayer.h"
#include "players/PlayerTestSupport.h"
#include "ui/editor/XAudioFileEditFuncRepeatSheetDLG.h"
#include "ui/editor/XAudioFileProcessorResampleSheetDLG.h"
#include "ui/editor/XAudioFilePlayerEffectPreviewSheetsDLG.h"
#include "ui/editor/XAudioFilePlayerInsertSilenceSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorDetectBPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorMixSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorLoopByBPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorNormalizeToSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorRMSSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/editor/XAudioFileRenderFXSheetDLG.h"
#include "ui/editor/XAudioFileStatisticsPanel.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/controls/XScreenFit.h"

namespace fs = std::filesystem;

namespace {

// Fingerprint of the bytes on disk, with which the tests show that a cancelled sheet left the file
// alone. A file that cannot be opened gives an empty string.
std::string md5(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toStdString();
}

// The overall column of one line of `sox stats`.
double soxStat(const std::string& path, const std::string& line) {
  std::string out;
  // sox prints its statistics on the error stream, so that is joined to the output that is
  // captured.
  brevtest::RunCommand("sox '" + path + "' -n stats 2>&1", &out);
  std::istringstream in(out);
  // Takes the first line that begins with the given name. stod skips the blanks and stops after
  // one number, so "Pk lev dB  -6.02  -6.02  -12.04" gives -6.02, the overall column.
  for (std::string l; std::getline(in, l);)
    if (l.rfind(line, 0) == 0) return std::stod(l.substr(line.size()));
  // A line not found gives NAN, which fails every EXPECT_NEAR it is compared in, so a missing
  // statistic cannot pass unnoticed.
  return NAN;
}

// Empties the field and enters the text key by key, so that it passes through whatever checks the
// field makes on typing, which setText would go round.
void retype(QLineEdit* f, const QString& text) {
  f->selectAll();
  QTest::keyClick(f, Qt::Key_Backspace);
  QTest::keyClicks(f, text);
}

// Clicks the value field, types into its editor's first field (and second,
// when given) and presses Return.
void typeInto(XTextControl* field, const QString& text1, const QString& text2 = QString()) {
  // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling test
  // goes on with its next line.
  ASSERT_TRUE(field);
  QTest::mouseClick(field, Qt::LeftButton);
  XTextControlEditorWindowController* e = field->editor();
  ASSERT_TRUE(e) << "no editor opened";
  retype(e->text1(), text1);
  // Null, not empty, means that there is no second field to fill; an empty string that is not null
  // would clear the second field.
  if (!text2.isNull()) retype(e->text2(), text2);
  // Return in the first field is enough to take over the contents of all the fields and close the
  // editor, as the next line checks.
  QTest::keyClick(e->text1(), Qt::Key_Return);
  ASSERT_FALSE(field->isEditorOpen());
}

// A disabled button would swallow a simulated click without a word, so the state is checked first
// and the button's name is reported.
void click(QAbstractButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  // A window just opened takes clicks once it is shown on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(b->window(), 2000));
  // Check boxes and radio buttons take the click on their box, not on the
  // empty end of a wide row.
  const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
  // Six pixels from the left edge, at half the height, lies on the box itself; other buttons are
  // clicked in their centre.
  QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(6, b->height() / 2) : b->rect().center());
}

// Opens the real sheets through the player's commands, with alerts recorded and a project folder
// inside the test's directory. A test typically runs a command, fetches the sheet from the player,
// works its controls, clicks a button and closes the undo group before it looks at the undo
// manager.
class ProcessingSheets : public panestest::PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    // The presenter in use before is kept, since the recording one is a member of this fixture and
    // must be taken out before the fixture goes.
    previousAlerts = XAlertPresenter::Install(&alerts);
    // Has to come before any command runs: it makes the player's commands open the editor's
    // sheets. TearDown undoes it so that other tests in the run are not affected.
    XAudioFilePlayerSheetsMaker::install();
    // The folder rendered files go to. It has a name of its own inside the test's directory, so
    // that a file written one level too high can be told from one written inside.
    fs::create_directories(dir.path() / "Audio Files");
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("Audio Files"), true));
    list = makeRef<XAudioDocsListController>();
    list->setAudioProject(project);
  }
  void TearDown() override {
    XAudioFilePlayerSheetsMaker::uninstall();
    XAlertPresenter::Install(previousAlerts);
    PanesFixture::TearDown();
  }
  // A player on a sox file, in the project's documents list.
  Ref<XAudioFilePlayer> playerOn(const std::string& name, const std::string& synth, uint32_t sends = 0) {
    // The input's rate too, so that lengths in samples are the file's.
    path = dir.file(name);
    std::string out;
    // Without dither (-D) and with sox's repeatable random numbers (-R), the same arguments give
    // the same samples in each run.
    EXPECT_EQ(
        brevtest::RunCommand("sox -D -R -r 44100 -n -r 44100 -c 2 -b 16 '" + path + "' synth " + synth + " 2>&1", &out),
        0)
        << out;
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, sends);
    EXPECT_TRUE(p);
    p->setAudioProject(project);
    p->setDocsListController(list);
    return keep(p);
  }
  // Closes the open undo group by hand, since the test does not return to an event loop between a
  // command and its checks. The undo count and action name are read after this.
  static void endEvent(XAudioFilePlayer& p) { p.undoManager()->endEventGroup(); }
  static QLabel* label(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(name);
    EXPECT_TRUE(l) << name;
    return l;
  }

  playertest::RecordingPresenter alerts;
  XAlertPresenter* previousAlerts = nullptr;
  Ref<XAudioDocsListController> list;
  // The file of the latest playerOn call. A test that makes a second player and then reads this
  // path gets the second file, so a checksum of the first has to be taken before.
  std::string path;
};

}  // namespace

// ---------------------------------------------------------------------------
// Peak and RMS, normalize-to

TEST_F(ProcessingSheets, PeakAndRMSShowSoxsStatisticsAndTheMarkerGoesOnTheFirstPeakOnlyOnOK) {
  // The left channel peaks at 0.5 and the right at 0.25, at different frequencies, so the overall
  // figures differ from those of the quieter channel and the peak has to be sought across both.
  Ref<XAudioFilePlayer> p = playerOn("stats.wav", "1 sine 440 sine 660 remix 1v0.5 2v0.25");
  const std::string before = md5(path);

  p->findPeakAndRMS();
  // The player holds the sheet by a base type and lets go of it when it ends, so the pointer is
  // fetched again after each command. The cast gives null when no sheet, or one of another kind,
  // is there.
  auto* d = dynamic_cast<XAudioFilePlayerProcessorRMSSheetDLG*>(p->audioFilePlayerProcessorRMSDLG().get());
  ASSERT_TRUE(d) << "the editor's sheet opens";
  XProcessingSheetWindow* w = d->window();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowModality(), Qt::WindowModal);
  XAudioFileStatisticsPanel* s = d->statisticsPanel();
  EXPECT_NEAR(s->peakdBValue()->text().toDouble(), soxStat(path, "Pk lev dB"), 0.051) << "one decimal shown";
  // Two decimals are shown here, so the tolerance is half of the last one, 0.005, and a little
  // more.
  EXPECT_NEAR(s->rmsdBValue()->text().toDouble(), soxStat(path, "RMS lev dB"), 0.0051);
  // sox's level is turned back into a linear value: about -6.02 dB gives 10^(-6.02/20), or 0.5.
  // The tolerance covers the rounding of both the shown value and sox's two decimals.
  EXPECT_NEAR(s->peakValue()->text().toDouble(), std::pow(10.0, soxStat(path, "Pk lev dB") / 20.0), 0.0011);
  std::string argmax;
  // Widened to 32 bits first, because the absolute value of -32768 does not fit in 16. The larger
  // channel of each frame is taken, and argmax answers the first frame when several share the
  // peak, which is where the marker must go.
  ASSERT_EQ(
      brevtest::RunCommand("/usr/bin/python3 -c \"import numpy, scipy.io.wavfile as w; "
                           "r, d = w.read('" +
                               path + "'); print(int(numpy.argmax(numpy.abs(d.astype(numpy.int32)).max(axis=1))))\"",
                           &argmax),
      0);
  EXPECT_EQ(s->peakFramePosition()->text().toStdString(), QString::fromStdString(argmax).trimmed().toStdString());
  EXPECT_EQ(s->numOfClipsValue()->text(), "0");
  EXPECT_FALSE(s->addGenericMarkerCntrl()->isChecked()) << "first showing in the run";

  // Ticked, then cancelled: nothing is added, the choice is kept.
  click(s->addGenericMarkerCntrl());
  click(w->cancelButton());
  endEvent(*p);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(p->audioFilePlayerProcessorRMSDLG());
  EXPECT_EQ(p->numOfGenericMarkers(), 0);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(md5(path), before);

  p->findPeakAndRMS();
  d = dynamic_cast<XAudioFilePlayerProcessorRMSSheetDLG*>(p->audioFilePlayerProcessorRMSDLG().get());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->statisticsPanel()->addGenericMarkerCntrl()->isChecked()) << "remembered after the cancel";
  // Read before OK is clicked, because the player lets go of the sheet when it ends.
  const uint64_t peakAt = d->statisticsPanel()->peakFramePosition()->text().toULongLong();
  click(d->window()->okButton());
  endEvent(*p);
  ASSERT_EQ(p->numOfGenericMarkers(), 1);
  EXPECT_EQ(p->genericMarkerBySortedIndex(0)->position(), peakAt);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Add Generic Marker");

  // A silent file: the texts of no signal.
  Ref<XAudioFilePlayer> quiet = playerOn("silence.wav", "0.5 sine 440 vol 0");
  quiet->findPeakAndRMS();
  d = dynamic_cast<XAudioFilePlayerProcessorRMSSheetDLG*>(quiet->audioFilePlayerProcessorRMSDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->statisticsPanel()->peakValue()->text(), "-0.000");
  EXPECT_EQ(d->statisticsPanel()->peakdBValue()->text(), "-INF");
  EXPECT_EQ(d->statisticsPanel()->rmsdBValue()->text(), "-128.00");
  // Other answers as Cancel does.
  d->otherButton();
  endEvent(*quiet);
  EXPECT_EQ(quiet->numOfGenericMarkers(), 0);
  EXPECT_EQ(quiet->undoManager()->undoCount(), 0u);
  // Off again for the tests that follow.
  quiet->findPeakAndRMS();
  d = dynamic_cast<XAudioFilePlayerProcessorRMSSheetDLG*>(quiet->audioFilePlayerProcessorRMSDLG().get());
  click(d->statisticsPanel()->addGenericMarkerCntrl());
  click(d->window()->cancelButton());
}

TEST_F(ProcessingSheets, NormalizeToReachesTheTypedLevelAndNeverSilences) {
  Ref<XAudioFilePlayer> p = playerOn("minus6.wav", "1 sine 440 gain -n -6");
  // Makes sure of the starting level first, so that a wrong result later cannot be put down to the
  // test file.
  ASSERT_NEAR(soxStat(path, "Pk lev dB"), -6.0, 0.01);
  const std::string before = md5(path);

  p->normalizeTo();
  auto* d =
      dynamic_cast<XAudioFilePlayerProcessorNormalizeToSheetDLG*>(p->audioFilePlayerProcessorNormalizeToDLG().get());
  ASSERT_TRUE(d);
  XProcessingSheetWindow* w = d->window();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(d->gainValueText()->text(), "0.0") << "first showing in the run";
  EXPECT_NEAR(d->gainSlider()->tableValue(), 0.0, 1e-9);
  EXPECT_NEAR(d->statisticsPanel()->peakdBValue()->text().toDouble(), -6.0, 0.051);

  // -200 typed: shown as -INF, OK off; "nan" is refused and -200 kept.
  typeInto(d->gainValueCntrl(), "-200");
  EXPECT_EQ(d->gainValueText()->text(), "-INF");
  EXPECT_FALSE(w->okButton()->isEnabled());
  // Handed straight to the sheet's handler without the editor in between, so the refusal being
  // tested is the sheet's own.
  d->textControlDone(d->gainValueCntrl(), "nan");
  // The text shows -INF, yet the value behind it is still the -200 that was typed: the display and
  // the stored level are not the same thing.
  EXPECT_FLOAT_EQ(d->gainDbValue(), -200.0f);
  EXPECT_FALSE(w->okButton()->isEnabled());
  // Even answered OK past the disabled button, the file is not silenced.
  d->okButton();
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_FALSE(p->edited());

  // The slider's field typed below its range: the slider's bottom, -INF.
  p->normalizeTo();
  d = dynamic_cast<XAudioFilePlayerProcessorNormalizeToSheetDLG*>(p->audioFilePlayerProcessorNormalizeToDLG().get());
  ASSERT_TRUE(d);
  w = d->window();
  EXPECT_EQ(d->gainValueText()->text(), "-INF") << "the level is remembered at every change";
  typeInto(d->gainValueCntrl(), "-3");
  EXPECT_EQ(d->gainValueText()->text(), "-3.0");
  EXPECT_TRUE(w->okButton()->isEnabled());
  // This is the slider's own field, not the gain field used above: it holds the level within the
  // slider's range, where the gain field kept -200 as typed.
  typeInto(d->gainSliderValue(), "-120");
  EXPECT_EQ(d->gainValueText()->text(), "-INF");
  EXPECT_EQ(d->gainSliderValue()->title(), "-INF");
  EXPECT_FALSE(w->okButton()->isEnabled());
  // Stepped up, then typed: -1.5.
  d->gainValueStepper()->stepUp();
  // One step up lands on -95.5, which shows that the level stood at the slider's bottom and not at
  // the typed -120.
  EXPECT_EQ(d->gainValueText()->text(), "-95.5");
  // The editor has one field for the whole part and one for the decimals, and the sign covers
  // both: "-1" and "5" make -1.5, not -0.5.
  typeInto(d->gainValueCntrl(), "-1", "5");
  EXPECT_EQ(d->gainValueText()->text(), "-1.5");
  EXPECT_NEAR(d->gainSlider()->tableValue(), -1.5, 1e-6);
  click(w->cancelButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(md5(path), before);

  p->normalizeTo();
  d = dynamic_cast<XAudioFilePlayerProcessorNormalizeToSheetDLG*>(p->audioFilePlayerProcessorNormalizeToDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->gainValueText()->text(), "-1.5");
  click(d->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Normalize");
  Ref<XError> error;
  // sox reads the file on disk, which holds the normalized samples only once the changes are
  // saved.
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  EXPECT_NEAR(soxStat(path, "Pk lev dB"), -1.5, 0.01);
  // +12 typed is taken as it is.
  p->normalizeTo();
  d = dynamic_cast<XAudioFilePlayerProcessorNormalizeToSheetDLG*>(p->audioFilePlayerProcessorNormalizeToDLG().get());
  typeInto(d->gainValueCntrl(), "12", "0");
  EXPECT_EQ(d->gainValueText()->text(), "12.0");
  // Each change of the level is remembered, even if the sheet is then cancelled, so it is put back
  // to 0.0, the value a first showing in the run is expected to have.
  typeInto(d->gainValueCntrl(), "0", "0");
  click(d->window()->cancelButton());
}

// ---------------------------------------------------------------------------
// Tempo

TEST_F(ProcessingSheets, TheTempoFromTypedCountsFollowsTheFormulaOrKeepsOKOff) {
  // The trailing s makes the length a count of samples: 88200 of them are exactly two seconds at
  // 44100 Hz, so each beat in the file is worth 30 BPM.
  Ref<XAudioFilePlayer> p = playerOn("two seconds.wav", "88200s sine 440 vol 0.3");
  // A tempo that none of the counts below produces, so a change made by the cancelled sheet would
  // show.
  p->setBpmTempo(90.0f);
  const std::string before = md5(path);
  XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
  Ref<XMIDIClockGenerator> clock = XMIDIClockGenerator::sharedXMIDIClockGenerator();
  ASSERT_TRUE(clock);
  std::vector<double> posted;
  // Collects each tempo the clock announces. The callback refers to local variables, so it has to
  // be removed before the test returns.
  const uint64_t observer = NotificationCenter::defaultCenter().addObserver(
      this, kXMIDIClockGeneratorCurrentBPM, clock.get(),
      [&](const Notification&) { posted.push_back(clock->currentBPM()); });

  p->detectBPM(nullptr);
  auto* d = dynamic_cast<XAudioFilePlayerProcessorDetectBPMSheetDLG*>(p->audioFilePlayerProcessorDetectBPMDLG().get());
  ASSERT_TRUE(d);
  QPushButton* ok = d->window()->okButton();
  EXPECT_EQ(d->bpmValueText()->text(), "120.00") << "4 beats in 2 seconds, the first showing's counts";
  struct Case {
    const char *beats, *measures, *added;
    bool valid;
    double tempo;  // beats x 44100 x 60 / 88200
  };
  // The beats are measures times beats, plus the added ones: 3 x 2 + 2 = 8, and 8 x 30 = 240 BPM.
  // No beats at all is invalid. A count too long for 64 bits is held at 9223372036854775807, which
  // still works times 1 but overflows times 4 and turns OK off.
  const Case cases[] = {
      {"4", "2", "0", true, 240.0},
      {"3", "2", "2", true, 240.0},
      {"-4", "1", "0", false, 0.0},  // a negative count reads as 0
      {"4", "0", "-7", false, 0.0},
      {"0", "0", "1", true, 30.0},
      {"65536", "65536", "0", true, 4294967296.0 * 30.0},  // past 32 bits
      {"1", "99999999999999999999", "0", true, 9223372036854775807.0 * 30.0},
      {"4", "99999999999999999999", "0", false, 0.0},  // past 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.beats) + " x " + c.measures + " + " + c.added);
    // All three counts are typed in each case, so none depends on what the case before it left. OK
    // and the tempo are looked at after the last of them, when the counts belong together.
    typeInto(d->beatsMeasuresCntrl(), c.beats);
    typeInto(d->numOfMeasuresCntrl(), c.measures);
    typeInto(d->addBeatsCntrl(), c.added);
    EXPECT_EQ(ok->isEnabled(), c.valid);
    EXPECT_FLOAT_EQ(d->bpmValue(), float(c.tempo));
    // The expected number goes through float as well, since the sheet keeps the tempo as one; for
    // the huge values the digits printed from a double would differ.
    EXPECT_EQ(d->bpmValueText()->text(), QString::asprintf("%02.2f", double(float(c.tempo))));
  }
  // Cancelled after the changes: nothing happens, the counts are not kept.
  click(d->window()->cancelButton());
  endEvent(*p);
  EXPECT_FLOAT_EQ(p->bpmTempo(), 90.0f);
  EXPECT_TRUE(posted.empty());

  // The loop's 44100 frames: 4 beats, stepped to 2 measures and 1 added beat.
  p->detectBPM(makeRef<XAudioSelection>(-1, 1000, 44100).get());
  d = dynamic_cast<XAudioFilePlayerProcessorDetectBPMSheetDLG*>(p->audioFilePlayerProcessorDetectBPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->beatsMeasuresText()->text(), "4");
  EXPECT_EQ(d->numOfMeasuresText()->text(), "1");
  // 44100 frames are one second, so the 4 beats give 240 BPM, twice what the same counts give for
  // the whole file.
  EXPECT_EQ(d->bpmValueText()->text(), "240.00");
  d->numOfMeasuresStepper()->stepUp();
  d->addBeatsStepper()->stepUp();
  // 4 x 2 + 1 = 9 beats in one second, times 60, are 540 BPM.
  EXPECT_EQ(d->bpmValueText()->text(), "540.00");
  click(d->setMasterBPM());
  click(d->window()->okButton());
  endEvent(*p);
  // The file takes the full 540, though the clock, told through the ticked box, stops at 300: the
  // limit belongs to the clock and not to the sheet.
  EXPECT_FLOAT_EQ(p->bpmTempo(), 540.0f);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u) << "a tempo is no undo step";
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_DOUBLE_EQ(posted[0], 300.0) << "the clock limits the tempo it takes";
  EXPECT_EQ(md5(path), before);

  // The counts and the box of the last OK come back.
  p->detectBPM(nullptr);
  d = dynamic_cast<XAudioFilePlayerProcessorDetectBPMSheetDLG*>(p->audioFilePlayerProcessorDetectBPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->numOfMeasuresText()->text(), "2");
  EXPECT_EQ(d->addBeatsText()->text(), "1");
  EXPECT_TRUE(d->setMasterBPM()->isChecked());
  // Unticks the box that came back ticked, so that the next OK sets the file's tempo and leaves
  // the clock alone.
  click(d->setMasterBPM());
  typeInto(d->numOfMeasuresCntrl(), "1");
  typeInto(d->addBeatsCntrl(), "0");
  click(d->window()->okButton());
  // Four beats over the two seconds of the whole file: 4 x 30.
  EXPECT_FLOAT_EQ(p->bpmTempo(), 120.0f);
  EXPECT_EQ(posted.size(), 1u) << "the box was off";
  // Removed before the clock is released and before the list it writes to goes out of scope.
  NotificationCenter::defaultCenter().removeObserver(observer);
  XMIDIClockGenerator::deallocSharedXMIDIClockGenerator();
}

TEST_F(ProcessingSheets, LoopByTempoLimitsWhatIsTypedAndWritesTheLoopLibsndfileReads) {
  Ref<XAudioFilePlayer> p = playerOn("loop.wav", "200000s sine 440 vol 0.3");
  const std::string before = md5(path);
  // Below the sheet's lowest tempo, to see the limit applied to the file's own value as the sheet
  // opens and not just to typed ones.
  p->setBpmTempo(20.0f);
  p->loopByBPM();
  auto* d = dynamic_cast<XAudioFilePlayerProcessorLoopByBPMSheetDLG*>(p->audioFilePlayerProcessorLoopByBPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bpmValueText()->text(), "30.00") << "the file's tempo, limited";
  EXPECT_TRUE(d->loopAtPlayback()->isChecked());
  click(d->window()->cancelButton());

  p->setBpmTempo(128.0f);
  p->loopByBPM();
  d = dynamic_cast<XAudioFilePlayerProcessorLoopByBPMSheetDLG*>(p->audioFilePlayerProcessorLoopByBPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bpmValueText()->text(), "128.00");
  // One row per entry: the field typed into, its whole part and decimals, and the label that must
  // show the result. A null fraction stands for a field whose editor gets one number.
  struct Case {
    XTextControl* field;
    const char* typed;
    const char* fraction;
    QLabel* shown;
    const char* text;
  };
  // The limits, each tried from outside: tempo 30 to 300, beats per measure 1 to 99, measures up
  // to 999, added beats from 0. The last row is within range and must come through with its
  // decimals, 99.50.
  const Case cases[] = {
      {d->bpmValueCntrl(), "10", "0", d->bpmValueText(), "30.00"},
      {d->bpmValueCntrl(), "500", "0", d->bpmValueText(), "300.00"},
      {d->beatsMeasureValueCntrl(), "0", nullptr, d->beatsMeasureValueText(), "1"},
      {d->beatsMeasureValueCntrl(), "150", nullptr, d->beatsMeasureValueText(), "99"},
      {d->measuresValueCntrl(), "1000", nullptr, d->measuresValueText(), "999"},
      {d->addBeatsValueCntrl(), "-3", nullptr, d->addBeatsValueText(), "0"},
      {d->bpmValueCntrl(), "99", "5", d->bpmValueText(), "99.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The null fraction is turned into a null QString, which typeInto takes as no second field.
    typeInto(c.field, c.typed, c.fraction ? QString::fromLatin1(c.fraction) : QString());
    EXPECT_EQ(c.shown->text(), c.text);
  }
  d->textControlDone(d->bpmValueCntrl(), "nan");
  d->textControlDone(d->bpmValueCntrl(), "inf");
  EXPECT_EQ(d->bpmValueText()->text(), "99.50") << "no number: the tempo is kept";
  d->bmpStepper()->setValue(20.0);
  EXPECT_EQ(d->bpmValueText()->text(), "30.00") << "the stepper below 30 is raised";
  click(d->loopBeforeEnd());
  // The two positions exclude each other: choosing one must clear the one that was on when the
  // sheet opened.
  EXPECT_TRUE(d->loopBeforeEnd()->isChecked());
  EXPECT_FALSE(d->loopAtPlayback()->isChecked());
  click(d->window()->cancelButton());
  endEvent(*p);
  EXPECT_FALSE(p->isAudioLoopOn());
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  // The sheet stood at 30 when it was cancelled; the file keeps its 128.
  EXPECT_FLOAT_EQ(p->bpmTempo(), 128.0f);

  // Counts and position come back; the tempo is the file's again.
  p->loopByBPM();
  d = dynamic_cast<XAudioFilePlayerProcessorLoopByBPMSheetDLG*>(p->audioFilePlayerProcessorLoopByBPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bpmValueText()->text(), "128.00");
  EXPECT_EQ(d->beatsMeasureValueText()->text(), "99");
  EXPECT_EQ(d->measuresValueText()->text(), "999");
  EXPECT_TRUE(d->loopBeforeEnd()->isChecked());
  // 120 BPM, 3 x 1 + 1 beats at the file's start: 44100 x 60 x 4 / 120.
  typeInto(d->bpmValueCntrl(), "120", "0");
  typeInto(d->beatsMeasureValueCntrl(), "3");
  typeInto(d->measuresValueCntrl(), "1");
  // The added beats came back as 0, left there by the typed -3, so one step makes 1 and the loop
  // has 3 x 1 + 1 = 4 beats.
  d->addBeatsStepper()->stepUp();
  click(d->loopAtStart());
  click(d->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Set Loop");
  EXPECT_FLOAT_EQ(p->bpmTempo(), 120.0f);
  ASSERT_TRUE(p->isAudioLoopOn());
  EXPECT_EQ(p->audioLoopStart(), 0u);
  // Four beats of half a second each at 120 BPM: two seconds, or 88200 frames, well inside the
  // file's 200000.
  EXPECT_EQ(p->audioLoopLength(), 88200u);
  Ref<XError> error;
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  EXPECT_NE(md5(path), before);
  // Zeroed because libsndfile expects an empty format field when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  SF_INSTRUMENT inst{};
  // Answers SF_TRUE only if the file carries instrument data, so this also shows that saving wrote
  // the loop into the file and not just into the player.
  ASSERT_EQ(sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof inst), SF_TRUE);
  sf_close(f);
  ASSERT_GE(inst.loop_count, 1);
  EXPECT_EQ(inst.loops[0].start, 0u);
  // The sampler chunk holds the loop's end as start + length; libsndfile
  // takes that field as the last frame of the loop and answers one more.
  EXPECT_EQ(inst.loops[0].end - 1 - inst.loops[0].start, uint32_t(44100.0 * 60.0 * 4 / 120.0));
}

// ---------------------------------------------------------------------------
// Render effects

TEST_F(ProcessingSheets, RenderEffectsHandsOverTheTailAndAPlainNameAndAddsTheRenderedFile) {
  // The last argument gives the player its sends, and with them the manager that the render uses
  // as its processor.
  Ref<XAudioFilePlayer> p = playerOn("take.wav", "0.5 sine 440 vol 0.3", 2);
  ASSERT_TRUE(p->audioSendsManager()) << "the insert chain the render runs through";
  // Counted before the render, so that the check afterwards is for exactly one more file.
  const size_t items = list->audioFileItems().size();

  ASSERT_EQ(p->renderInsertFx(nullptr), 0);
  auto* d = dynamic_cast<XAudioFileRenderFXSheetDLG*>(p->audioFileRenderFXDLG().get());
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->window()->isVisible());
  EXPECT_EQ(d->fileNameCntrl()->title().toStdString(), p->title()->toUTF8() + " - Fx");

  // The tail in frames at the file's rate (44100 Hz) for typed lengths.
  struct Case {
    const char* typed;
    const char* shown;
    uint64_t frames;
  };
  // Lengths are whole milliseconds from 0 up to the largest 32-bit integer, and the frames are cut
  // to a whole number: 250 x 44.1 = 11025, while 12.7 is read as 12 and gives 529.2, so 529.
  const Case cases[] = {
      {"-20", "0", 0}, {"250", "250", 11025}, {"12.7", "12", 529},
      {"0", "0", 0},   {"1", "1", 44},        {"99999999999", "2147483647", uint64_t(2147483647.0 * 44.1)},
  };
  click(d->addTailCntrl());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typeInto(d->fadeOutLength(), c.typed);
    EXPECT_EQ(d->fadeOutLength()->title(), c.shown);
    // Asked for again in each case, after the typing, so that it reflects the length just entered.
    Ref<XAudioFileExportPrms> prms = d->outputPrms();
    EXPECT_EQ(prms->processPluginsTailLength(), c.frames);
    EXPECT_TRUE(prms->processPluginsAddTail());
    EXPECT_TRUE(prms->processPluginsFadeOutOnTail());
    // Both sides are compared as pointers to the common base; pointers to different bases of one
    // object need not be equal.
    EXPECT_EQ(prms->ioProcessor().get(), static_cast<CfObject*>(p->audioSendsManager().get()));
  }
  click(d->applyFadeOutCntrl());
  click(d->addTailCntrl());
  typeInto(d->fadeOutLength(), "250");
  Ref<XAudioFileExportPrms> prms = d->outputPrms();
  EXPECT_FALSE(prms->processPluginsAddTail());
  EXPECT_FALSE(prms->processPluginsFadeOutOnTail());
  // Turning the tail off clears its flag but not its length, so a reader of these parameters must
  // look at the flag first.
  EXPECT_EQ(prms->processPluginsTailLength(), 11025u) << "handed over even without a tail";
  EXPECT_TRUE(d->mustLoadOnAudioFileEditor());

  // Names that would reach out of the folder give a plain one inside it.
  const fs::path folder = fs::path(dir.file("Audio Files")).lexically_normal();
  for (const char* name : {"../x", "a/b", "", "..", "/etc/passwd", "...hidden", "c\\d"}) {
    SCOPED_TRACE(name);
    Ref<CfURL> url = p->renderInsertFxURL(name);
    ASSERT_TRUE(url);
    // Resolves ".." and doubled separators in the text alone, without the file having to exist, so
    // a name that climbs out of the folder would show up as a different parent.
    const fs::path at = fs::path(url->path()).lexically_normal();
    EXPECT_EQ(at.parent_path(), folder);
    // A leading dot would make the file hidden, which is why "...hidden" is among the names.
    EXPECT_NE(at.filename().string().front(), '.');
    EXPECT_EQ(at.extension(), ".caf");
  }
  EXPECT_EQ(fs::path(p->renderInsertFxURL("")->path()).filename().string(), p->title()->toUTF8() + " - Fx.caf");
  // The length is given because a plain literal would end at the zero byte. The zero becomes a
  // space, so "b" is not cut off.
  EXPECT_EQ(fs::path(p->renderInsertFxURL(std::string("a\0b", 3))->path()).filename(), "a b.caf");

  // OK: the file rendered through the chain joins the project under the
  // plain name, inside the folder.
  typeInto(d->fileNameCntrl(), "../x");
  // Emptied here so that the check after the render speaks of this render alone.
  alerts.messages.clear();
  // Becomes null by itself when the window is destroyed, so the test can watch it go without
  // touching a dead object.
  QPointer<XProcessingSheetWindow> window = d->window();
  click(window->okButton());
  // The sheet goes with the render's end; its window once back in the loop.
  EXPECT_TRUE(!window || !window->isVisible());
  // Objects passed to deleteLater wait for control to return to the event loop, which does not
  // happen inside a test, so their deletion is carried out explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window);
  EXPECT_TRUE(alerts.messages.empty());
  EXPECT_EQ(list->audioFileItems().size(), items + 1);
  EXPECT_TRUE(fs::exists(dir.file("Audio Files/x.caf")));
  // This is where "../x" would have landed had the name been used as typed.
  EXPECT_FALSE(fs::exists(dir.file("x.caf")));
  EXPECT_FALSE(p->audioFileRenderFXDLG()) << "a new sheet every time";
  // Cleared away so that the folder being empty at the end proves that Cancel rendered nothing.
  fs::remove(dir.file("Audio Files/x.caf"));

  // Cancel renders nothing.
  ASSERT_EQ(p->renderInsertFx(nullptr), 0);
  d = dynamic_cast<XAudioFileRenderFXSheetDLG*>(p->audioFileRenderFXDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->fadeOutLength()->title(), "2000") << "the sheet starts afresh";
  window = d->window();
  click(window->cancelButton());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window);
  EXPECT_TRUE(alerts.messages.empty());
  EXPECT_TRUE(fs::is_empty(dir.file("Audio Files")));
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

// ---------------------------------------------------------------------------
// Effect previews: speed and pitch, pitch shift, time stretch, mix

namespace {

// Sign changes of channel 0 over [from, from + n).
size_t zeroCrossings(XAudioFilePlayer& p, size_t from, size_t n) {
  // A tone crosses zero twice per cycle, so 1000 Hz over one second gives about 2000. A sample of
  // exactly 0 counts as positive, which keeps a wave touching zero from being counted twice.
  const std::vector<float> x = playertest::playerSamples(p)[0];
  size_t count = 0;
  // Starts one past the first sample, since each is compared with the one before it, and stops at
  // the end of the file if the range reaches beyond it.
  for (size_t i = from + 1; i < std::min(x.size(), from + n); ++i) count += (x[i - 1] < 0) != (x[i] < 0);
  return count;
}

// Does nothing unless the environment names a folder, so ordinary runs write no pictures.
void keepScreenshot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("BREV_SCREENSHOT_DIR"))
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name) + ".png");
}

}  // namespace

TEST_F(ProcessingSheets, EffectPreviewSheetsShowTheirPanelOnThePreviewAndOKRendersWhatItSet) {
  Ref<XAudioFilePlayer> p = playerOn("tone.wav", "2 sine 1000");
  const std::string before = md5(path);
  ASSERT_EQ(playertest::playerSamples(*p)[0].size(), 88200u);

  // Time stretch to a typed length: Cancel leaves the file, OK gives the length.
  for (bool ok : {false, true}) {
    // Cancel comes first, while the file is still untouched and its checksum can be compared; the
    // second turn answers OK.
    p->timeStretching();
    auto* t = dynamic_cast<XAudioFilePlayerProcessorTimeStretcherSheetDLG*>(
        p->audioFilePlayerProcessorTimeStretcherDLG().get());
    ASSERT_TRUE(t);
    XProcessingSheetWindow* w = t->window();
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(w->sourceAudioFilePlayerTransportGUI()) << "the preview's transport strip";
    EXPECT_EQ(t->dspEffect()->dspEffect(), t->timeStretcher()) << "the panel edits the preview's stretcher";
    typeInto(t->dspEffect()->destFrameLength(), "132300");
    // The rate is source length over wanted length: 88200 / 132300, about 0.667, for a file that
    // becomes half as long again.
    EXPECT_NEAR(t->rate(), 88200.0 / 132300.0, 1e-6);
    if (ok) keepScreenshot(w, "time-stretch-sheet");
    click(ok ? w->okButton() : w->cancelButton());
    endEvent(*p);
    EXPECT_FALSE(p->audioFilePlayerProcessorTimeStretcherDLG());
    if (!ok) {
      EXPECT_EQ(md5(path), before);
      EXPECT_EQ(p->undoManager()->undoCount(), 0u);
    }
  }
  // The stretcher is allowed to miss the typed length by up to 512 frames; an exact count is not
  // promised.
  EXPECT_NEAR(double(playertest::playerSamples(*p)[0].size()), 132300.0, 512.0);
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  // One second taken from half a second in, away from the file's start. Had the tone merely been
  // slowed down, about 1333 crossings would be found in place of 2000.
  const size_t stretched = zeroCrossings(*p, 22050, 44100);
  EXPECT_NEAR(double(stretched), 2000.0, 40.0) << "the pitch stays";

  // Pitch shift by typed semitones: twelve up doubles the frequency, the length stays.
  p->pitchShifting();
  auto* f =
      dynamic_cast<XAudioFilePlayerProcessorFreqShifterSheetDLG*>(p->audioFilePlayerProcessorFreqShifterDLG().get());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->dspEffect()->dspEffect(), f->pitchShifter());
  typeInto(f->dspEffect()->semitonesValueCntrl(), "12", "0");
  // The effect counts in cents, a hundred to the semitone, so 12 semitones are 1200.
  EXPECT_FLOAT_EQ(f->pitch(), 1200.0f);
  keepScreenshot(f->window(), "pitch-shift-sheet");
  // Measured on the stretched file, since the edits build on each other; the speed change below is
  // held against this length too.
  const size_t length = playertest::playerSamples(*p)[0].size();
  click(f->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(playertest::playerSamples(*p)[0].size(), length);
  // Twelve semitones are an octave, so the crossings double to about 4000, and the tolerance
  // doubles with them.
  EXPECT_NEAR(double(zeroCrossings(*p, 22050, 44100)), 2.0 * double(stretched), 80.0);

  // Speed and pitch by a typed ratio of 2: half the length.
  p->speedPitchChange();
  auto* s = dynamic_cast<XAudioFilePlayerProcessorSpeedPitchChangeSheetDLG*>(
      p->audioFilePlayerProcessorSpeedPitchChangeDLG().get());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dspEffect()->dspEffect(), s->pitchChanger());
  typeInto(s->dspEffect()->ratioSliderValueCntrl(), "2", "00");
  EXPECT_DOUBLE_EQ(s->ratio(), 2.0);
  click(s->window()->okButton());
  endEvent(*p);
  EXPECT_NEAR(double(playertest::playerSamples(*p)[0].size()), double(length) / 2.0, 512.0);
  // One step each for the stretch, the pitch shift and the speed change; the cancelled stretch
  // added none.
  EXPECT_EQ(p->undoManager()->undoCount(), 3u);
}

TEST_F(ProcessingSheets, MixSheetBindsEachEnvelopePanelToItsSideAndAnUnboundSheetShowsNothing) {
  Ref<XAudioFilePlayer> clip = playerOn("clip.wav", "0.5 sine 700");
  // The mix takes its second signal from the common clipboard, so something has to be copied
  // before the sheet can be opened.
  clip->copy(nullptr);
  ASSERT_FALSE(XAudioFileClipboard::commonAudioFileClipboard()->isClipboardEmpty());
  Ref<XAudioFilePlayer> p = playerOn("main.wav", "1 sine 300");
  // The second playerOn call moved the path to main.wav, so this is the checksum of the file being
  // mixed into, not of the copied clip.
  const std::string before = md5(path);
  ASSERT_EQ(p->mixClipboard({}), 0);
  auto* d = dynamic_cast<XAudioFilePlayerProcessorMixSheetDLG*>(p->audioFilePlayerProcessorMixDLG().get());
  ASSERT_TRUE(d);
  Ref<XBREVEffectDualEnvFilePlayer> fx = d->dualEnvelopeEffect();
  ASSERT_TRUE(fx);
  // Each panel must edit its own envelope object in the effect; swapped, the sheet would look
  // right but change the other signal.
  EXPECT_EQ(d->sourceAHDEnvelopeGUI()->dspEffect(), fx->mainAudioFilePlayerAHDEnvelope());
  EXPECT_EQ(d->clipboardAHDEnvelopeGUI()->dspEffect(), fx->auxAudioFilePlayerAHDEnvelope());
  // A gain typed into the clipboard's panel reaches the clipboard's envelope alone.
  const float mainGain = fx->mainAudioFilePlayerAHDEnvelope()->envGain();
  typeInto(d->clipboardAHDEnvelopeGUI()->gainValueCntrl(), "-6", "0");
  // The panel takes decibels while the envelope holds a linear factor: -6 dB is 10^(-6/20), about
  // 0.501.
  EXPECT_NEAR(fx->auxAudioFilePlayerAHDEnvelope()->envGain(), std::pow(10.0, -6.0 / 20.0), 1e-3);
  EXPECT_FLOAT_EQ(fx->mainAudioFilePlayerAHDEnvelope()->envGain(), mainGain);
  keepScreenshot(d->window(), "mix-sheet");
  click(d->window()->cancelButton());
  endEvent(*p);
  EXPECT_EQ(md5(path), before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);

  // Without a preview the panels stay unbound and nothing fails.
  Ref<XAudioFilePlayerProcessorTimeStretcherSheetDLG> lone = makeRef<XAudioFilePlayerProcessorTimeStretcherSheetDLG>();
  ASSERT_TRUE(lone->dspEffect());
  EXPECT_FALSE(lone->dspEffect()->dspEffect());
  Ref<XAudioFilePlayerProcessorMixSheetDLG> loneMix = makeRef<XAudioFilePlayerProcessorMixSheetDLG>();
  EXPECT_FALSE(loneMix->sourceAHDEnvelopeGUI()->dspEffect());
}

// ---------------------------------------------------------------------------
// Insert silence, repeat

namespace {

// The largest difference between the player's samples and a sox-made file's.
double largestDifference(XAudioFilePlayer& p, const std::string& reference) {
  const playertest::Channels want = playertest::readChannels(reference), got = playertest::playerSamples(p);
  // Different channel counts or lengths give infinity, which fails any limit it is compared with,
  // and keep the loops below from reading past the shorter signal.
  if (want.size() != got.size() || want[0].size() != got[0].size()) return INFINITY;
  double most = 0;
  for (size_t c = 0; c < want.size(); ++c)
    for (size_t i = 0; i < want[c].size(); ++i) most = std::max(most, double(std::abs(want[c][i] - got[c][i])));
  return most;
}

}  // namespace

TEST_F(ProcessingSheets, InsertSilenceOfATypedLengthEqualsSoxPadAndANegativeLengthInsertsNothing) {
  Ref<XAudioFilePlayer> p = playerOn("tone.wav", "1 sine 440");
  const std::string before = md5(path);
  // Opens a fresh sheet for the playback position 22050 and returns it, or null. It uses EXPECT
  // because the ASSERT macros cannot be used in a function that returns a value; the caller
  // asserts on the pointer.
  auto open = [&] {
    EXPECT_EQ(p->insertSilence(22050), 0);
    auto* d = dynamic_cast<XAudioFilePlayerInsertSilenceSheetDLG*>(p->audioFilePlayerInsertSilenceDLG().get());
    EXPECT_TRUE(d && d->window()->isVisible());
    return d;
  };
  auto* d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->destFrameLengthText()->text(), "0") << "first showing in the run";
  EXPECT_EQ(d->destTimeLengthText()->text(), "00:00:00:000");
  // Negative and no frames leave the length; 1.5 frames is one; a second is 44100.
  for (auto [typed, want] :
       {std::pair{"-5", 0ull}, std::pair{"0", 0ull}, std::pair{"1.5", 1ull}, std::pair{"-5", 1ull}}) {
    // The cases lean on each other: the second "-5" comes after the length became 1 and must leave
    // it at 1, not set it back to 0.
    typeInto(d->destFrameLength(), typed);
    EXPECT_EQ(d->numOfFrames(), want) << typed;
    EXPECT_EQ(d->destFrameLengthText()->text(), QString::number(want)) << typed;
  }
  // The time editor has four fields, for hours, minutes, seconds and milliseconds, more than
  // typeInto fills, so they are typed here one by one.
  QTest::mouseClick(d->destTimeLength(), Qt::LeftButton);
  XTextControlEditorWindowController* e = d->destTimeLength()->editor();
  ASSERT_TRUE(e);
  for (auto [f, v] : {std::pair{e->text1(), "00"}, std::pair{e->text2(), "00"}, std::pair{e->text3(), "01"},
                      std::pair{e->text4(), "000"}})
    retype(f, QString::fromLatin1(v));
  QTest::keyClick(e->text1(), Qt::Key_Return);
  // The time and the frame count are two views of one length: one second typed gives 44100 frames
  // at the file's rate.
  EXPECT_EQ(d->numOfFrames(), 44100u);
  EXPECT_EQ(d->destTimeLengthText()->text(), "00:00:01:000");
  // Cancel: nothing inserted, nothing remembered.
  click(d->window()->cancelButton());
  endEvent(*p);
  EXPECT_EQ(md5(path), before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->numOfFrames(), 0u);
  // "-5" typed on a first length of 0: OK inserts nothing.
  typeInto(d->destFrameLength(), "-5");
  // OK stays usable at a length of 0, and answering it must not leave an empty undo step behind.
  click(d->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(playertest::playerSamples(*p)[0].size(), 44100u);
  // A second at the playback position, as sox pads it; remembered for the next showing.
  d = open();
  ASSERT_TRUE(d);
  typeInto(d->destFrameLength(), "44100");
  click(d->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Insert Silence");
  const std::string padded = dir.file("padded.wav");
  // Puts 44100 samples of silence in at sample 22050. The player's insertion has not been saved,
  // so the file on disk is still the plain tone and can serve as sox's input.
  ASSERT_EQ(brevtest::RunCommand("sox '" + path + "' '" + padded + "' pad 44100s@22050s"), 0);
  // One step of a 16-bit sample: the two may differ by rounding and no more.
  EXPECT_LE(largestDifference(*p, padded), 1.0 / 32768.0);
  d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->numOfFrames(), 44100u);
  click(d->window()->cancelButton());
  endEvent(*p);
}

TEST_F(ProcessingSheets, RepeatTakesOneToNinetyNineRepetitionsAndWithoutCrossFadeEqualsSoxRepeat) {
  Ref<XAudioFilePlayer> p = playerOn("tone.wav", "0.5 sine 440");
  const std::string original = dir.file("original.wav");
  // sox later works from this copy, which stays as it is whatever the player does to its own file.
  ASSERT_EQ(brevtest::RunCommand("cp '" + path + "' '" + original + "'"), 0);
  // Half a second at 44100 Hz is 22050 frames, so the selection covers the whole file and the
  // result can be compared with sox repeating a whole file.
  p->setAudioSelection(makeRef<XAudioSelection>(-1, 0, 22050).get());
  ASSERT_EQ(p->repeat(p->audioSelectionToProcess().get()), 0);
  auto* d = dynamic_cast<XAudioFileEditFuncRepeatSheetDLG*>(p->audioFileEditFuncRepeatDLG().get());
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->window()->isVisible());
  EXPECT_EQ(d->numOfCyclesValueText()->text(), "1") << "first showing in the run";
  EXPECT_TRUE(d->applyXFadeButton()->isChecked());
  EXPECT_FALSE(d->applyXFadeButton()->isEnabled()) << "a selection from frame 0 leaves no room for a cross-fade";
  EXPECT_EQ(d->xFadeLooperGUI()->dspEffect(), d->xFadeLooper());
  // Counts are held between 1 and 99, and the value, the label and the stepper must agree after
  // each entry.
  for (auto [typed, want] : {std::pair{"0", 1u}, std::pair{"1", 1u}, std::pair{"250", 99u}, std::pair{"7", 7u}}) {
    typeInto(d->numOfCyclesCntrl(), typed);
    EXPECT_EQ(d->repetitions(), want) << typed;
    EXPECT_EQ(d->numOfCyclesValueText()->text(), QString::number(want)) << typed;
    EXPECT_EQ(d->numOfCyclesValueStepper()->value(), int(want)) << typed;
  }
  // One key press takes the stepper from 7 to 6, which shows that it changes the sheet's count and
  // not just its own number.
  QTest::keyClick(d->numOfCyclesValueStepper(), Qt::Key_Down);
  EXPECT_EQ(d->repetitions(), 6u);
  typeInto(d->numOfCyclesCntrl(), "2");
  // Set through the sheet because the box is disabled for this selection, and the click helper
  // refuses disabled buttons.
  d->setApplyXFade(false);
  click(d->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Repeat");
  const std::string repeated = dir.file("repeated.wav");
  // sox adds the given number of copies after the original, so 2 means three passes, 66150 frames
  // in all. The sheet's repetitions count the same way.
  ASSERT_EQ(brevtest::RunCommand("sox '" + original + "' '" + repeated + "' repeat 2"), 0);
  EXPECT_LE(largestDifference(*p, repeated), 1.0 / 32768.0);
  // Remembered after OK.
  ASSERT_EQ(p->repeat(p->audioSelectionToProcess().get()), 0);
  d = dynamic_cast<XAudioFileEditFuncRepeatSheetDLG*>(p->audioFileEditFuncRepeatDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->repetitions(), 2u);
  EXPECT_FALSE(d->applyXFadeButton()->isChecked());
  keepScreenshot(d->window(), "repeat-sheet");
  click(d->window()->cancelButton());
  endEvent(*p);
}

// ---------------------------------------------------------------------------
// Resample

TEST_F(ProcessingSheets, ResampleSheetTakesAPresetOrAFreeRateAndConvertsAsSoxDoes) {
  // The sweep spreads its energy from 20 Hz to 20 kHz, so the comparison of spectra further down
  // has signal over the whole band it looks at.
  Ref<XAudioFilePlayer> p = playerOn("sweep.wav", "2 sine 20:20000 vol 0.5");
  const std::string original = dir.file("original.wav");
  ASSERT_EQ(brevtest::RunCommand("cp '" + path + "' '" + original + "'"), 0);
  const std::string before = md5(path);
  auto open = [&] {
    EXPECT_EQ(p->resample(), 0);
    auto* d = dynamic_cast<XAudioFileProcessorResampleSheetDLG*>(p->audioFileProcessorResampleDLG().get());
    EXPECT_TRUE(d && d->window()->isVisible());
    return d;
  };
  auto* d = open();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->usePresetList()->isChecked()) << "first showing in the run";
  EXPECT_EQ(d->presetSampleRateValue()->currentIndex(), 4);
  EXPECT_EQ(d->quality()->currentIndex(), 3);
  EXPECT_EQ(d->sampleRateValueText()->text(), "44100");
  // Typed free rates: raised to 8000, kept up to the highest rate, refused past it.
  for (auto [typed, want] : {std::pair{"0", "8000"}, std::pair{"8000", "8000"}, std::pair{"8001", "8001"},
                             std::pair{"400000", "400000"}, std::pair{"800000", "400000"}}) {
    // Too low a rate is raised to 8000, while one that is too high is refused: 800000 leaves the
    // 400000 of the entry before, so the order of the cases matters.
    typeInto(d->sampleRateValueCntrl(), typed);
    EXPECT_EQ(d->sampleRateValueText()->text(), want) << typed;
  }
  click(d->useFreeList());
  // The free rates typed above take effect only now; until this button is chosen the preset
  // decides the new rate.
  EXPECT_EQ(d->newSampleRate(), 400000);
  d->presetSampleRateValue()->setCurrentIndex(5);
  click(d->usePresetList());
  EXPECT_EQ(d->newSampleRate(), 48000);
  // An index of -1 clears the combo box, and the sheet then needs a rate to fall back on.
  d->presetSampleRateValue()->setCurrentIndex(-1);
  EXPECT_EQ(d->newSampleRate(), 44100) << "no preset chosen";
  // Cancel: nothing converted, nothing remembered.
  click(d->window()->cancelButton());
  endEvent(*p);
  EXPECT_EQ(md5(path), before);
  d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->presetSampleRateValue()->currentIndex(), 4);
  EXPECT_EQ(d->sampleRateValueText()->text(), "44100");

  // 48 kHz at the best quality: the rate, the length, and the spectrum of
  // sox's very-high-quality conversion.
  d->presetSampleRateValue()->setCurrentIndex(5);
  keepScreenshot(d->window(), "resample-sheet");
  click(d->window()->okButton());
  endEvent(*p);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Resample");
  EXPECT_EQ(p->sampleRate(), 48000.0);
  // 88200 frames x 48000 / 44100 = 96000, give or take one for rounding.
  EXPECT_NEAR(double(p->numOfFrames()), 96000.0, 1.0);
  const std::string reference = dir.file("reference.wav");
  // Written as 32-bit float so that the reference is not rounded to 16 bits, which would add noise
  // of its own to the spectrum.
  ASSERT_EQ(brevtest::RunCommand("sox '" + original + "' -e float -b 32 '" + reference + "' rate -v 48000"), 0);
  const playertest::Channels ours = playertest::playerSamples(*p);
  const std::string raw = dir.file("ours.f32");
  // The unnamed stream is closed at the end of this statement, so the samples are fully written
  // before Python opens the file.
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(ours[0].data()), std::streamsize(ours[0].size() * sizeof(float)));
  std::string worst;
  // Averages the power spectrum of each signal over windows of 4096 samples and prints the largest
  // difference in dB between 50 Hz and 20 kHz. Comparing spectra and not samples lets the two
  // converters differ in delay or phase.
  ASSERT_EQ(brevtest::RunCommand("/usr/bin/python3 -c \"import numpy as np, scipy.signal as s, scipy.io.wavfile as w\n"
                                 "ours = np.fromfile('" +
                                     raw +
                                     "', dtype=np.float32)\n"
                                     "ref = w.read('" +
                                     reference +
                                     "')[1][:, 0].astype(np.float64)\n"
                                     "f, a = s.welch(ours, 48000, nperseg=4096)\n"
                                     "f, b = s.welch(ref, 48000, nperseg=4096)\n"
                                     "band = (f >= 50) & (f <= 20000)\n"
                                     "print(np.max(np.abs(10 * np.log10(a[band] / b[band]))))\"",
                                 &worst),
            0)
      << worst;
  EXPECT_LE(std::stod(worst), 0.1) << "dB from sox's spectrum up to 20 kHz";
  // Remembered after OK.
  d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->presetSampleRateValue()->currentIndex(), 5);
  // The rates typed before the cancel are forgotten: just the choices standing at the last OK come
  // back.
  EXPECT_EQ(d->sampleRateValueText()->text(), "44100");
  click(d->window()->cancelButton());
  endEvent(*p);
}

// ---------------------------------------------------------------------------
// Every sheet of the Processing menu opens titled with its command and, where
// the screen has room for it, with its controls whole and no scroll bar.

TEST_F(ProcessingSheets, EachSheetOfTheProcessingMenuHasItsTitleAndItsControlsWhole) {
  Ref<XAudioFilePlayer> p = playerOn("tone.wav", "2 sine 440 vol 0.5");
  // Each command by its action name with the window title it must produce. A sheet added to the
  // menu is covered once it has a row here.
  const struct {
    const char* action;
    const char* title;
  } rows[] = {
      {"normalizeTo:", "Normalize To"},
      {"findPeakAndRMS:", "Find Peak And RMS"},
      {"applyGain:", "Apply Gain"},
      {"fadeInOutEditor:", "Fade In Out"},
      {"fadeOutInEditor:", "Fade Out In"},
      {"speedPitchChange:", "Speed And Pitch"},
      {"pitchShifting:", "Pitch Shifting"},
      {"timeStretching:", "Time Stretching"},
      {"resample:", "Resample"},
      {"adjustSpeedByRPM:", "Adjust Speed By RPM"},
      {"loopByBPM:", "Loop By BPM"},
      {"parametricEQ:", "Parametric EQ"},
      {"chorus:", "Chorus"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.action);
    p->performAction(row.action, {});
    XProcessingSheetWindow* w = nullptr;
    // The sheets belong to different classes, so the window is found by its type among the
    // application's windows. Closed ones may still be listed, hence the test for visibility.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* sheet = dynamic_cast<XProcessingSheetWindow*>(top); sheet && sheet->isVisible()) w = sheet;
    ASSERT_TRUE(w) << "no sheet opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
    EXPECT_EQ(w->windowTitle(), row.title);
    auto* area = w->findChild<QScrollArea*>("fittingScrollArea");
    ASSERT_TRUE(area);
    // What is left of the screen for the contents once the window's own frame is taken off.
    const QRect room = XScreenFit::availableArea(w).marginsRemoved(XScreenFit::frameMargins(w, nullptr));
    // On a screen too small for the sheet scroll bars are expected, so the checks below apply just
    // where the preferred size fits in both directions.
    if (w->sizeHint().width() <= room.width() && w->sizeHint().height() <= room.height()) {
      EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
      EXPECT_FALSE(area->verticalScrollBar()->isVisible());
      // Having no scroll bar is not enough, as controls could still be cut off: the visible part
      // must be at least as large as the contents need.
      EXPECT_GE(area->viewport()->width(), area->widget()->minimumSizeHint().width());
      EXPECT_GE(area->viewport()->height(), area->widget()->minimumSizeHint().height());
    }
    w->grab().save(QString::fromStdString(dir.file(std::string("sheet-") + row.title + ".png")));
    // Closed before the next row, so that the search above finds one visible sheet and not one
    // left over from the row before.
    w->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
  }
}
