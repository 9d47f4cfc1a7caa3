// The envelope-fade, loop cross-fade and turntable-speed sheets opened by
// their editor commands and driven offscreen as a person would: pads dragged
// on the sheet's waveform, values typed and stepped in the panels, the zoom
// buttons, then OK, Cancel or Other. After Cancel and Other the file's
// md5sum stays and nothing new is offered next time; after OK the file
// changed as the sheet showed and the values the sheet remembers come back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "EditorPanesSupport.h"
#include "ui/effects/PanelTestSupport.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "dsp/XSineWaveGenerator.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "effects/XBREVEffectXFadeLooper.h"
#include "platform/corefoundation/CfURL.h"
#include "players/PlayerEditTestSupport.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/controls/X_XYController.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorWaveformWAHDEnvView.h"
#include "ui/editor/XAudioFileEditorWaveformXFadeLoopView.h"
#include "ui/editor/XAudioFilePlayerProcessorAHDFadeSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorSetRPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorXFadeLoopSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"
#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XProcessingSheetWaveformArea.h"
#include "ui/editor/XSineWaveGeneratorGUI.h"
#include "ui/effects/XBREVEffectAHDEnvelopeGUI.h"
#include "ui/effects/XBREVEffectPitchChangerGUI.h"
#include "ui/effects/XBREVEffectXFadeLooperGUI.h"
#include "ui/waveform/XWaveformViewController.h"
#include "ui/waveform/XWaveformWAHDEnvViewController.h"
#include "ui/waveform/XWaveformXFadeLoopViewController.h"

namespace fs = std::filesystem;

namespace {

// Returns the hash as lower-case hex. A file that cannot be opened gives an empty string and no
// test failure.
std::string md5(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toStdString();
}

// A failed ASSERT leaves just this helper, so the calling test goes on after a missing button. The
// wait comes first because the click is synthesised at the button's centre and needs the window on
// screen.
void click(QAbstractButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(b->window(), 2000));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Presses the pad, moves the pointer to the point of the pad's parent and
// releases it there.
void drag(X_XYController* pad, QPoint to) {
  // The target is given in the parent's coordinates while QTest wants the pad's own, hence the
  // subtraction below: a pad at (40, 0) sent to (140, 20) gets the local point (100, 20), which
  // may lie outside the pad. The point is worked out once, after the press, and serves for both
  // the move and the release.
  ASSERT_TRUE(pad);
  ASSERT_TRUE(pad->isVisible());
  QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(10, 10));
  const QPoint local = to - pad->pos();
  QTest::mouseMove(pad, local);
  QTest::mouseRelease(pad, Qt::LeftButton, {}, local);
}

// Calls the spin box's own slot instead of clicking its arrows, so the value moves by the box's
// single step without depending on how the style draws the arrows.
void stepUp(QSpinBox* box, int times) {
  ASSERT_TRUE(box);
  for (int i = 0; i < times; ++i) box->stepUp();
}

// The strongest frequency of the first channel, by numpy's FFT.
double peakHz(const std::string& path) {
  // Reads the samples as 16-bit little-endian, so it suits the files playerOn makes. The Hann
  // window keeps the tone from leaking into distant bins, and the winning bin is turned into hertz
  // as bin * rate / length: a 2 s file at 44100 Hz resolves 0.5 Hz.
  std::string out;
  // The script is passed inside double quotes and therefore uses single quotes throughout; a
  // double quote added here would end the shell argument early.
  const std::string script =
      "import sys,numpy as n,wave;w=wave.open(sys.argv[1]);r=w.getframerate();c=w.getnchannels();"
      "x=n.frombuffer(w.readframes(w.getnframes()),dtype='<i2').reshape(-1,c)[:,0].astype(float);"
      "s=n.abs(n.fft.rfft(x*n.hanning(len(x))));print(n.argmax(s)*r/len(x))";
  // NAN lies near no number, so a failed run makes the caller's EXPECT_NEAR fail instead of
  // passing by chance.
  if (brevtest::RunCommand("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1", &out) != 0) return NAN;
  return std::stod(out);
}

// Gives the tests a project with an audio folder, a documents list and recorded alerts. A test
// makes its sound with playerOn, opens a sheet with performAction, ends it with answer and, after
// OK, calls save before it looks at the file on disk.
class WaveformSheets : public panestest::PanesFixture {
protected:
  // The base fixture goes first because the folder and the project used below come from it.
  void SetUp() override {
    PanesFixture::SetUp();
    // The presenter is installed by address and is a member of this fixture, so the former one is
    // kept and put back in TearDown; otherwise a pointer to a destroyed object would stay
    // installed.
    previousAlerts = XAlertPresenter::Install(&alerts);
    XAudioFilePlayerSheetsMaker::install();
    fs::create_directories(dir.path() / "Audio Files");
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("Audio Files"), true));
    list = makeRef<XAudioDocsListController>();
    list->setAudioProject(project);
  }
  // Undoes SetUp in reverse, with the base last, since the sheets and alerts were set up on top of
  // what it provides.
  void TearDown() override {
    XAudioFilePlayerSheetsMaker::uninstall();
    XAlertPresenter::Install(previousAlerts);
    PanesFixture::TearDown();
  }
  // Makes a 16-bit file at 44100 Hz from sox synth arguments and opens a player on it: "2 sine
  // 1000 vol 0.5" gives 88200 frames peaking at 0.5. It also points the shared path at the new
  // file, so a later call changes what md5(path) reads.
  Ref<XAudioFilePlayer> playerOn(const std::string& name, const std::string& synth, int channels = 2) {
    path = dir.file(name);
    std::string out;
    // Dither is off (-D) and sox's random numbers are repeatable (-R), so no noise is added to the
    // tone. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(brevtest::RunCommand("sox -D -R -r 44100 -n -r 44100 -c " + std::to_string(channels) + " -b 16 '" + path +
                                       "' synth " + synth + " 2>&1",
                                   &out),
              0)
        << out;
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), uint32_t(channels), 0);
    EXPECT_TRUE(p);
    p->setAudioProject(project);
    p->setDocsListController(list);
    return keep(p);
  }
  // Writes the player's edits to its file. After an OK that edits, the tests call this before
  // comparing checksums, because the checksum is taken from the disk.
  void save(XAudioFilePlayer& p) {
    Ref<XError> error;
    ASSERT_TRUE(p.audioFile()->saveChanges(&error));
  }
  // Ends the sheet by the button and lets its window go.
  static void answer(XProcessingSheetWindow* w, QAbstractButton* button) {
    // A QPointer turns null when its object is destroyed, which is how the end of the window is
    // seen. Deferred deletions normally wait for the event loop, so they are delivered by hand
    // here. Afterwards the window and its buttons must not be touched; a test that still needs an
    // object of the sheet holds it by a Ref.
    QPointer<XProcessingSheetWindow> kept = w;
    click(button);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept) << "the window goes with the sheet";
  }

  // Collects the messages over the whole test and is not emptied in between, so the counts checked
  // are running totals.
  playertest::RecordingPresenter alerts;
  XAlertPresenter* previousAlerts = nullptr;
  Ref<XAudioDocsListController> list;
  // The file made by the latest playerOn call.
  std::string path;
};

}  // namespace

// ---------------------------------------------------------------------------
// Envelope fade

TEST_F(WaveformSheets, FadeSheetShapesTheEnvelopeByPadsAndFieldsAndOnlyOKRendersAndRemembers) {
  Ref<XAudioFilePlayer> p = playerOn("fade.wav", "2 sine 1000 vol 0.5");
  const std::string before = md5(path);
  const uint64_t frames = p->numOfFrames();
  ASSERT_EQ(frames, 88200u);
  // Kept beside the checksum because an edit may sit in the player without having reached the
  // disk; the two comparisons cover both places.
  const playertest::Channels original = playertest::playerSamples(*p);

  // Cancel and Other: what was drawn and typed is neither applied nor offered again.
  for (const char* button : {"cancelButton", "otherButton"}) {
    SCOPED_TRACE(button);
    // A new sheet is opened in each round, so the zero fade-in expected below also proves, in the
    // second round, that the 250 ms typed before Cancel was not remembered.
    p->performAction("fadeInOutEditor:", {});
    auto* d = dynamic_cast<XAudioFilePlayerProcessorAHDFadeSheetDLG*>(p->audioFilePlayerProcessorAHDFadeDLG().get());
    ASSERT_TRUE(d) << "the editor command opens the fade sheet";
    XProcessingSheetWindow* w = d->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
    Ref<XBREVEffectAHDEnvelope> fx = d->envelopeEffect();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->fadeInLength(), 0u) << "nothing confirmed yet";
    EXPECT_EQ(d->dspEffectAHDEnvelopeGUI()->dspEffect().get(), fx.get()) << "the panel edits the preview's envelope";
    EXPECT_TRUE(d->audioFileEditorWaveformWAHDEnvView()->waveformWAHDEnvViewController()->mouseDownDisabled());
    // 250 ms at 44100 Hz are 11025 frames; the tolerance of one frame allows for rounding.
    paneltest::typeInto(d->dspEffectAHDEnvelopeGUI()->fade(0).valueCntrl, "250");
    EXPECT_NEAR(double(fx->fadeInLength()), 0.25 * 44100, 1.0);
    QAbstractButton* b = w->findChild<QPushButton*>(button);
    if (!b) {
      // The sheet has no third button: Other is the window's close box here.
      EXPECT_STREQ(button, "otherButton");
      // Called directly because answer needs a button to click, so the deferred deletion has to be
      // delivered here as well.
      d->otherButton();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
      answer(w, b);
    }
    EXPECT_FALSE(p->audioFilePlayerProcessorAHDFadeDLG());
    EXPECT_EQ(md5(path), before);
    EXPECT_EQ(playertest::playerSamples(*p), original);
    // An empty undo stack shows that the preview's edits never became an edit of the player.
    EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  }

  p->performAction("fadeInOutEditor:", {});
  auto* d = dynamic_cast<XAudioFilePlayerProcessorAHDFadeSheetDLG*>(p->audioFilePlayerProcessorAHDFadeDLG().get());
  ASSERT_TRUE(d);
  XProcessingSheetWindow* w = d->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
  Ref<XBREVEffectAHDEnvelope> fx = d->envelopeEffect();
  EXPECT_EQ(fx->fadeInLength(), 0u) << "Cancel and Other left the remembered values";
  EXPECT_EQ(fx->channelToProcessID(), -1) << "a fresh sheet starts on all channels";

  // The zoom buttons act on the sheet's waveform and the ratio text follows.
  XAudioFIleEditorWaveformView* pane = d->audioFileEditorWaveformWAHDEnvView();
  auto* ratio = w->findChild<QLabel*>("zoomRatioText");
  ASSERT_TRUE(ratio);
  // Zooming fully out first gives a known starting point, whatever zoom the sheet opened with.
  // Zooming in then has to lower the number of frames per pixel.
  d->waveformArea()->doHFullZoomOut(nullptr);
  const int32_t fullOut = pane->numOfFramesPerPixelID();
  const QString fullText = ratio->text();
  EXPECT_FALSE(fullText.isEmpty());
  click(w->findChild<XButton*>("hZoomInButton"));
  EXPECT_LT(pane->numOfFramesPerPixelID(), fullOut);
  EXPECT_NE(ratio->text(), fullText);
  d->waveformArea()->doHFullZoomOut(nullptr);
  EXPECT_EQ(pane->numOfFramesPerPixelID(), fullOut) << "full zoom-out shows the whole preview again";

  // The attack's end dragged a quarter of the way in on the waveform.
  XAudioGeneratorWithAHDEnvGUI* strip =
      d->audioFileEditorWaveformWAHDEnvView()->waveformWAHDEnvViewController()->audioGeneratorWithAHDEnvGUI();
  ASSERT_TRUE(strip);
  // The pad's parent sets the scale for the drag, as drag takes its target in the parent's
  // coordinates.
  const QWidget* area = strip->envCntrl(3)->parentWidget();
  drag(strip->envCntrl(3), QPoint(area->width() / 4, area->height() / 2));
  // A quarter of 88200 frames is 22050. The bounds of 11025 and 44100 are wide on purpose, because
  // the grip point inside the pad and the margins of the area shift the exact result.
  const uint64_t dragged = fx->fadeInLength();
  EXPECT_GT(dragged, frames / 8);
  EXPECT_LT(dragged, frames / 2);
  // The fade-out typed in milliseconds and stepped up by one.
  paneltest::typeInto(d->dspEffectAHDEnvelopeGUI()->fade(1).valueCntrl, "500");
  // 500 ms are 22050 frames. One step must add something but less than 100 ms, which puts the
  // result between 22050 and 26460 frames.
  stepUp(d->dspEffectAHDEnvelopeGUI()->fade(1).stepper, 1);
  const uint64_t fadeOut = fx->fadeOutLength();
  EXPECT_GT(fadeOut, uint64_t(0.5 * 44100));
  EXPECT_LT(fadeOut, uint64_t(0.6 * 44100));
  panestest::PanesFixture::savePNG(w, "fade-sheet");
  answer(w, w->okButton());
  save(*p);
  EXPECT_NE(md5(path), before);

  // The fade in and the fade out are in the file: silent ends, the middle untouched.
  const std::vector<float> x = playertest::playerSamples(*p)[0];
  // Largest absolute sample among n from the given position. The range is not checked, so from + n
  // must not pass the end of x.
  auto peak = [&](size_t from, size_t n) {
    float m = 0;
    for (size_t i = from; i < from + n; ++i) m = std::max(m, std::fabs(x[i]));
    return m;
  };
  // 100 samples are about 2.3 ms. Even the shortest fade-in accepted above, 11025 frames, would
  // reach just 0.0045 there if it rose in a straight line.
  EXPECT_LT(peak(0, 100), 0.01f);
  EXPECT_LT(peak(x.size() - 100, 100), 0.01f);
  // Frame 44100 lies past the fade-in, which ends before it, and ahead of the fade-out, which
  // starts after frame 61740. The 441 samples hold ten periods of 1 kHz, so the crest of 0.5 is
  // sure to be met.
  EXPECT_NEAR(peak(frames / 2, 441), 0.5f, 0.01f);
  // The window of 441 samples is centred on the middle of the fade. The start cannot fall below
  // zero, because dragged is over 11025. An unfaded tone would show 0.5 here.
  EXPECT_LT(peak(dragged / 2 - 220, 441), 0.4f) << "half way into the fade in";

  // OK remembered the drawn and typed values for the next sheet.
  p->performAction("fadeInOutEditor:", {});
  d = dynamic_cast<XAudioFilePlayerProcessorAHDFadeSheetDLG*>(p->audioFilePlayerProcessorAHDFadeDLG().get());
  ASSERT_TRUE(d);
  // The comparison is exact: the remembered lengths are frame counts and must come back without a
  // detour through rounded milliseconds.
  EXPECT_EQ(d->envelopeEffect()->fadeInLength(), dragged);
  EXPECT_EQ(d->envelopeEffect()->fadeOutLength(), fadeOut);
  answer(d->window(), d->window()->cancelButton());
}

// Covers two variants of one dialog class, which the player hands out through the same accessor;
// the fade sheet is therefore ended before the silence sheet is asked for.
TEST_F(WaveformSheets, AMonoFileHidesTheStereoControlsAndTheSilenceSheetKeepsItsSize) {
  Ref<XAudioFilePlayer> p = playerOn("mono.wav", "1 sine 440", 1);
  p->performAction("fadeInOutEditor:", {});
  auto* d = dynamic_cast<XAudioFilePlayerProcessorAHDFadeSheetDLG*>(p->audioFilePlayerProcessorAHDFadeDLG().get());
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->stereoProcessing());
  EXPECT_TRUE(d->dspEffectAHDEnvelopeGUI()->hideStereoProcessing());
  answer(d->window(), d->window()->cancelButton());

  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 1000, 2000);
  // Zero means the request was taken. The sheet that opens has the same type as the fade sheet and
  // is told apart by its window's object name.
  ASSERT_EQ(p->silence(all.get()), 0);
  d = dynamic_cast<XAudioFilePlayerProcessorAHDFadeSheetDLG*>(p->audioFilePlayerProcessorAHDFadeDLG().get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->window()->objectName(), "XAudioFilePlayerProcessorSilenceDLG");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
  // Equal minimum and maximum sizes are how a Qt window is fixed in size.
  EXPECT_EQ(d->window()->minimumSize(), d->window()->maximumSize()) << "the silence sheet does not resize";
  answer(d->window(), d->window()->cancelButton());
}

// ---------------------------------------------------------------------------
// Loop cross-fade

TEST_F(WaveformSheets, CrossFadeLoopSheetTakesTheDraggedAndTypedLengthAndOnlyOKRenders) {
  Ref<XAudioFilePlayer> p = playerOn("loop.wav", "2 sine 300 vol 0.5");
  const std::string before = md5(path);
  // The command refuses a player without a usable loop, as the next test shows, so one is set
  // before the sheet is opened.
  p->setAudioLoop(true, 22050, 44100);
  ASSERT_TRUE(p->isAudioLoopOn());
  const playertest::Channels original = playertest::playerSamples(*p);

  // Cancel has to come first: its comparisons need the untouched file and samples, which OK
  // changes for good.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    p->performAction("xFadeLoop:", {});
    auto* d =
        dynamic_cast<XAudioFilePlayerProcessorXFadeLoopSheetDLG*>(p->audioFilePlayerProcessorXFadeLoopDLG().get());
    ASSERT_TRUE(d) << "the editor command opens the cross-fade sheet";
    XProcessingSheetWindow* w = d->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
    Ref<XBREVEffectXFadeLooper> looper = d->xFadeLooper();
    ASSERT_TRUE(looper);
    EXPECT_EQ(d->dspEffectXFadeLooperGUI()->dspEffect().get(), looper.get());
    // The cast brings both pointers to the same base type, so that what is compared is the
    // identity of the generator.
    EXPECT_EQ(d->mainAudioFilePlayerGUI()->audioGenerator().get(),
              static_cast<XAudioGenerator*>(looper->mainAudioFilePlayer().get()));
    XWaveformXFadeLoopViewController* inner =
        d->audioFileEditorWaveformXFadeLoopView()->waveformXFadeLoopViewController();
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->mouseDownDisabled()) << "the mouse acts on this waveform";

    paneltest::typeInto(d->dspEffectXFadeLooperGUI()->xFadeLengthValueCntrl(), "100");
    // 100 ms at 44100 Hz are 4410 frames.
    EXPECT_NEAR(double(looper->xFadeLength()), 4410.0, 1.0);
    stepUp(d->dspEffectXFadeLooperGUI()->xFadeLengthValueStepper(), 1);
    const uint64_t typed = looper->xFadeLength();
    EXPECT_GT(typed, 4410u);
    // The fade's start pad dragged left lengthens the cross-fade.
    XAudioGeneratorWithFadeEnvGUI* strip = inner->audioGeneratorWithFadeEnvGUI();
    X_XYController* start = strip->envCntrl(1);
    ASSERT_TRUE(start);
    // The point where drag presses the pad, in the parent's coordinates. Keeping its height and
    // taking 30 pixels off makes a purely horizontal move, and the max keeps the target inside the
    // parent when the pad sits near the left edge.
    const QPoint from = start->pos() + QPoint(10, 10);
    drag(start, QPoint(std::max(0, from.x() - 30), from.y()));
    const uint64_t dragged = looper->xFadeLength();
    EXPECT_GT(dragged, typed);
    if (ok) panestest::PanesFixture::savePNG(w, "cross-fade-loop-sheet");
    answer(w, ok ? w->okButton() : w->cancelButton());
    EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());
    if (!ok) {
      EXPECT_EQ(md5(path), before);
      EXPECT_EQ(playertest::playerSamples(*p), original);
    } else {
      // The checksum would not show the rendered cross-fade until it is written out.
      save(*p);
      EXPECT_NE(md5(path), before);
      EXPECT_NE(playertest::playerSamples(*p), original);
    }
  }
  EXPECT_TRUE(alerts.messages.empty());
}

// Two ways to be refused: the loop is switched off, or it is on but set with a zero as its last
// value. In both the command leaves no sheet behind, and the two alerts are counted together at
// the end.
TEST_F(WaveformSheets, CrossFadeLoopNeedsALoopThatIsOnAndLong) {
  Ref<XAudioFilePlayer> p = playerOn("noloop.wav", "1 sine 300");
  p->setAudioLoopOn(false);
  p->performAction("xFadeLoop:", {});
  EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());
  p->setAudioLoop(true, 1000, 0);
  p->performAction("xFadeLoop:", {});
  EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());
  EXPECT_EQ(alerts.messages.size(), 2u) << "one alert each";
}

// ---------------------------------------------------------------------------
// Turntable speed

TEST_F(WaveformSheets, SetRPMChangesLengthAndToneByTheRatioWithEitherEngine) {
  // One conversion to 45 RPM. The source speed is held as the two texts typed into the whole and
  // fraction fields, and again as the number they should add up to; 33 1/3 is typed as 33.33, so
  // the expected ratio uses that.
  struct Case {
    const char* name;
    bool resampling;
    const char *source, *sourceFraction;
    double sourceRPM;
  };
  const Case cases[] = {
      {"33 1/3 to 45 by the speed changer", false, "33", "33", 33.33},
      {"78 to 45 by resampling", true, "78", "00", 78.0},
      // Through 32663 Hz, which shares no divisor with 44100.
      {"33 1/3 to 45 by resampling", true, "33", "33", 33.33},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own file and player, because OK changes the length and the tone that the
    // next case would start from.
    Ref<XAudioFilePlayer> p = playerOn("rpm" + std::to_string(n++) + ".wav", "2 sine 1000 vol 0.5");
    const std::string before = md5(path);
    const double frames = double(p->numOfFrames());
    p->performAction("adjustSpeedByRPM:", {});
    auto* d =
        dynamic_cast<XAudioFilePlayerProcessorSetRPMSheetDLG*>(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG().get());
    ASSERT_TRUE(d) << "the editor command opens the speed sheet";
    XProcessingSheetWindow* w = d->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
    Ref<XBREVEffectPitchChangerByRPM> changer = d->pitchChangerByRPM();
    ASSERT_TRUE(changer);
    EXPECT_EQ(changer->channelToProcessID(), -1);
    XBREVEffectPitchChangerByRPMGUI* panel = d->dspEffectPitchChangerByRPMGUI();
    paneltest::typeInto(panel->sourceRPMValueCntrl(), c.source, c.sourceFraction);
    // Typed one short of the target and then stepped, so that 45 is reached only if the field and
    // the stepper work on the same value.
    paneltest::typeInto(panel->destRPMValueCntrl(), "44", "00");
    stepUp(panel->destRPMIntValueStepper(), 1);
    EXPECT_NEAR(changer->sourceRPM(), c.sourceRPM, 1e-4);
    EXPECT_NEAR(changer->destTotRPM(), 45.0, 1e-4);
    // Destination over source: 45 / 33.33 is about 1.350 and 45 / 78 about 0.577. Above 1 the
    // sound gets shorter and higher, below 1 longer and lower.
    const double ratio = d->ratio();
    EXPECT_NEAR(ratio, 45.0 / c.sourceRPM, 1e-5);
    QCheckBox* engine = d->useHDEngineSwitch();
    ASSERT_TRUE(engine);
    // The switch comes up as it was last left, so it is clicked only when it differs from the
    // case. The click goes near the left edge, on the box itself, since the centre of a wide check
    // box can miss its clickable part.
    if (engine->isChecked() != c.resampling)
      QTest::mouseClick(engine, Qt::LeftButton, {}, QPoint(6, engine->height() / 2));
    EXPECT_EQ(d->useHDEngineForRendering(), c.resampling);
    answer(w, w->okButton());
    save(*p);
    EXPECT_NE(md5(path), before);
    EXPECT_EQ(p->sampleRate(), 44100.0);
    // The sample rate stays, so the speed shows in the frame count: 88200 frames become about
    // 65327 at a ratio of 1.350 and 152880 at 0.577.
    EXPECT_NEAR(double(p->numOfFrames()), frames / ratio, 1.0);
    // The tone should move to about 1350 Hz or 577 Hz. The spectrum's bins are less than 1 Hz
    // apart at these lengths, well within the 2 Hz allowed.
    EXPECT_NEAR(peakHz(path), 1000.0 * ratio, 2.0);
  }
  // The engine chosen last is offered again.
  Ref<XAudioFilePlayer> p = playerOn("rpm-again.wav", "1 sine 1000");
  // This is a new player on a new file, so the choice is remembered outside the player. The last
  // case in the table used resampling, hence the checked switch.
  p->performAction("adjustSpeedByRPM:", {});
  auto* d =
      dynamic_cast<XAudioFilePlayerProcessorSetRPMSheetDLG*>(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->useHDEngineSwitch()->isChecked());
  answer(d->window(), d->window()->cancelButton());
}

TEST_F(WaveformSheets, TheReferenceToneFollowsTheFineTuneBothWaysAndItsGainIsRemembered) {
  Ref<XAudioFilePlayer> p = playerOn("tune.wav", "1 sine 1000");
  const std::string before = md5(path);
  EXPECT_FLOAT_EQ(XAudioFilePlayerProcessorSetRPMSheetDLG::rememberedSineGain(), 0.5f);
  p->performAction("adjustSpeedByRPM:", {});
  auto* d =
      dynamic_cast<XAudioFilePlayerProcessorSetRPMSheetDLG*>(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG().get());
  ASSERT_TRUE(d);
  // Held by a Ref because the tone is examined again after the sheet has gone.
  Ref<XSineWaveGenerator> tone = d->sineWaveGenerator();
  Ref<XBREVEffectPitchChangerByRPM> changer = d->pitchChangerByRPM();
  ASSERT_TRUE(tone && changer);
  EXPECT_FLOAT_EQ(tone->gain(), 0.5f);
  EXPECT_EQ(d->sineWaveGeneratorGUI()->audioGenerator().get(), static_cast<XAudioGenerator*>(tone.get()));
  // The tone's fine tune sets the speed's; the speed's reset brings the tone back.
  tone->setFineTune(0.4);
  EXPECT_DOUBLE_EQ(changer->destRPMFineTune(), 0.4);
  // The reset is made on the speed's side alone; the tone must follow it, and with the next check
  // both stand at zero.
  changer->resetDestRPMFineTune();
  EXPECT_DOUBLE_EQ(tone->fineTune(), changer->destRPMFineTune());
  EXPECT_DOUBLE_EQ(changer->destRPMFineTune(), 0.0);
  // Set on the generator itself; the sheet has to pick it up when it closes, even by Cancel.
  tone->setGain(0.25f);
  answer(d->window(), d->window()->cancelButton());
  EXPECT_FALSE(tone->isON()) << "the tone is switched off with the sheet";
  EXPECT_EQ(md5(path), before);

  // Remembered on Cancel too.
  EXPECT_FLOAT_EQ(XAudioFilePlayerProcessorSetRPMSheetDLG::rememberedSineGain(), 0.25f);
  p->performAction("adjustSpeedByRPM:", {});
  d = dynamic_cast<XAudioFilePlayerProcessorSetRPMSheetDLG*>(p->audioFilePlayerProcessorAdjustSpeedByRPMDLG().get());
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->sineWaveGenerator()->gain(), 0.25f);
  // A ratio of exactly 1 processes nothing.
  paneltest::typeInto(d->dspEffectPitchChangerByRPMGUI()->sourceRPMValueCntrl(), "45", "00");
  paneltest::typeInto(d->dspEffectPitchChangerByRPMGUI()->destRPMValueCntrl(), "45", "00");
  EXPECT_DOUBLE_EQ(d->ratio(), 1.0);
  panestest::PanesFixture::savePNG(d->window(), "set-rpm-sheet");
  answer(d->window(), d->window()->okButton());
  EXPECT_EQ(md5(path), before);
  // Nothing was saved after this OK, so it is the undo count that shows the samples in memory were
  // left alone.
  EXPECT_EQ(p->undoManager()->undoCount(), 0u) << "nothing was processed";
}
