// The source strips offscreen, driven as a person would: bus buttons, the
// output menu, gain and pan reach the source; toggles and a marker added
// from the menu undo and redo through the editor's keys; typed positions
// become exactly the frames sox keeps; the sine strip's tone by FFT.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyboardUtilities.h"
#include "dsp/CRealFFT.h"
#include "dsp/XSineWaveGenerator.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XSineWaveGeneratorGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/TestApplication.h"

namespace {

// Each test builds a fresh driver, five buses, project, document list and editor around one
// generated tone, then wraps a GUI object in a strip view and acts on its widgets. Input goes
// through clicks, control actions, typed text or the editor's key handler, and the result is read
// back from the player or generator as well as from the widgets. A helper that finds widgets by
// object name ties the tests to those names. Results are checked against independent references
// where possible: sox and libsndfile for frame ranges, an FFT for pitch.
QApplication& app() { return brevtest::testApplication("brev-editor-tests"); }

// Matches both the type T and the Qt object name. EXPECT does not leave the function, so a missing
// widget is reported by name here and null is still returned to the caller.
template <class T>
T* child(QWidget* view, const char* name) {
  T* w = view->findChild<T*>(name);
  EXPECT_TRUE(w) << name;
  return w;
}

// The frequency of the strongest FFT bin (Hann window), refined by the
// neighbours' log magnitudes. x holds a power of two of samples.
double peakFrequency(const std::vector<float>& x, double rate) {
  const size_t n = x.size();
  uint32_t log2n = 0;
  while ((size_t(1) << log2n) < n) ++log2n;
  // Create takes the base-2 logarithm of the size, which is why x must hold a power of two of
  // samples: 8192 gives 13.
  CRealFFT fft;
  EXPECT_TRUE(fft.Create(log2n));
  std::vector<float> w(n), re(n / 2), im(n / 2);
  for (size_t i = 0; i < n; ++i) w[i] = x[i] * float(0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
  fft.Forward(w.data(), re.data(), im.data());
  std::vector<double> mag(n / 2);
  // Bin 0 is skipped, so mag[0] stays 0 and a constant offset cannot win. The peak has to lie
  // above bin 1, since the logarithm of its left neighbour is taken below.
  for (size_t k = 1; k < n / 2; ++k) mag[k] = std::hypot(double(re[k]), double(im[k]));
  size_t best = 1;
  for (size_t k = 2; k + 1 < n / 2; ++k)
    if (mag[k] > mag[best]) best = k;
  const double a = std::log(mag[best - 1]), b = std::log(mag[best]), c = std::log(mag[best + 1]);
  // Vertex of the parabola through the three log magnitudes, as an offset in bins towards the
  // stronger neighbour. At 8192 samples and 48000 Hz a bin is 5.86 Hz wide, so 256.87 Hz lies at
  // bin 43.84: best is 44 and delta comes out near -0.16.
  const double delta = 0.5 * (a - c) / (a - 2 * b + c);
  return (double(best) + delta) * rate / double(n);
}

// Holds the whole engine for one test. The view is a member rather than a local so that TearDown
// can destroy it before the objects it shows.
class StripsTest : public ::testing::Test {
protected:
  // The order matters: manager and project are set as current before the list is made, and the
  // driver has its buffers before the buses sign in. A failed ASSERT here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // The list is made before the driver, so that the buses are the test's
    // own (a list made with a driver brings its own).
    project = makeRef<XAudioProjectDocument>();
    XAudioProjectDocument::setCurrentAudioProject(project);
    list = makeRef<XAudioDocsListController>();
    editor = list->audioFileEditor();
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    ASSERT_EQ(driver->allocateAudioBuffers(2, 2, 4096, 4096), 0);
    for (int i = 0; i < 5; ++i) {
      buses.push_back(makeRef<XAudioOutputManager>(2, 8, 0));
      ASSERT_EQ(buses.back()->signInAudioDriver(), 0);
    }
    file = dir.file("tone.wav");
    // Three seconds at 44100 Hz, so 132300 stereo frames. The positions the tests type as valid
    // input all lie inside that range.
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + file + " synth 3 sine 440 vol 0.5 2>/dev/null"), 0);
    player = editor->loadAudioFileByURL(CfURL::fromFilePath(file), true);
    ASSERT_TRUE(player && player->hasAudioFile());
  }
  // Takes things down roughly in reverse: the view first, then editor and list, and the buses
  // while the driver they signed in to still exists. The static driver and the default manager are
  // cleared last, so the next test starts with its own.
  void TearDown() override {
    view.reset();
    list->closeAudioFileEditor();
    player = {};
    editor = {};
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    for (auto& b : buses) b->dispose();
    buses.clear();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Ends the event, as the event loop does for the undo manager.
  void endEvent() {
    // Called after each undoable action, so that mute, mono and the marker become separate undo
    // steps instead of sharing one group.
    if (Ref<UndoManager> u = editor->undoManager()) u->endEventGroup();
  }
  bool key(const char* characters, uint64_t flags) { return editor->keyDown({}, {characters, flags}); }

  // Declared first and therefore destroyed last, so the directory outlives the members that may
  // still use the file in it.
  brevtest::TempDir dir;
  std::string file;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  std::vector<Ref<XAudioOutputManager>> buses;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioFileEditor> editor;
  Ref<XAudioFilePlayer> player;
  std::unique_ptr<XAudioGeneratorStripView> view;
};

}  // namespace

TEST_F(StripsTest, BusButtonsMenuGainAndPanReachTheSourcesRoutingAndGains) {
  auto gui = makeRef<XAudioGeneratorGUI>();
  view = std::make_unique<XAudioGeneratorStripView>(
      gui, XAudioGeneratorStripView::kSourceControls | XAudioGeneratorStripView::kChannelMeters);
  gui->setAudioGenerator(player);
  view->show();
  auto* main = child<XToggleButton>(view.get(), "mainLRButton");
  auto* aux1 = child<XToggleButton>(view.get(), "aux1Button");
  auto* aux2 = child<XToggleButton>(view.get(), "aux2Button");
  auto* menu = child<QComboBox>(view.get(), "outputMenu");
  ASSERT_TRUE(player->mustPlayOnAudioBusID(0));
  EXPECT_EQ(main->state(), XToggleButton::kOnState);
  // The separator takes index 1, so only bus 0 has the same index as its number: bus 1 is entry 2
  // and bus 2 is entry 3.
  ASSERT_EQ(menu->count(), 6) << "five buses and one separator";
  EXPECT_EQ(menu->currentIndex(), 0);

  // A plain click adds the bus to those already playing, so bus 0 stays on.
  QTest::mouseClick(aux1, Qt::LeftButton);
  EXPECT_TRUE(player->mustPlayOnAudioBusID(0));
  EXPECT_TRUE(player->mustPlayOnAudioBusID(1));
  EXPECT_EQ(aux1->state(), XToggleButton::kOnState);
  // Ctrl-click plays on that bus only; the menu shows its entry.
  QTest::mouseClick(aux2, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_FALSE(player->mustPlayOnAudioBusID(0));
  EXPECT_FALSE(player->mustPlayOnAudioBusID(1));
  EXPECT_TRUE(player->mustPlayOnAudioBusID(2));
  EXPECT_EQ(main->state(), XToggleButton::kOffState);
  EXPECT_EQ(menu->currentIndex(), 3);
  // Turning off the last bus is refused and the button shows on again.
  QTest::mouseClick(aux2, Qt::LeftButton);
  EXPECT_TRUE(player->mustPlayOnAudioBusID(2));
  EXPECT_EQ(aux2->state(), XToggleButton::kOnState);
  // The menu's entry 2 is bus 1 alone.
  menu->setCurrentIndex(2);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test sends
  // the signal itself.
  emit menu->activated(2);
  EXPECT_TRUE(player->mustPlayOnAudioBusID(1));
  EXPECT_FALSE(player->mustPlayOnAudioBusID(2));
  EXPECT_EQ(aux1->state(), XToggleButton::kOnState);

  // Gain through the dB table; the value field follows the source.
  auto* gain = child<XSlider>(view.get(), "gainSlider");
  // Setting the value alone stands for moving the knob; sendAction then delivers it to the source.
  // -6 dB is a factor of 10^(-0.3), about 0.501.
  gain->setTableValue(-6.0);
  gain->sendAction();
  EXPECT_NEAR(player->channelGain(0), std::pow(10.0, -6.0 / 20.0), 1e-5);
  EXPECT_NEAR(gain->tableValue(), -6.0, 1e-6);
  EXPECT_EQ(child<XSliderTextField>(view.get(), "gainSliderValue")->title(), gain->getSliderTextValue());
  // Pan: the right channel stays, the left is lowered by the pan law.
  auto* pan = child<XImageCircularSlider>(view.get(), "panpotKnob");
  pan->setTableValue(0.25);
  pan->sendAction();
  EXPECT_FLOAT_EQ(player->panpot(), 0.25f);
  EXPECT_NEAR(player->channelGain(1), std::pow(10.0, -6.0 / 20.0), 1e-5);
  // At pan 0.25 the left gain is multiplied by 1 - 0.25: 0.501 * 0.75 is about 0.376. The pan
  // comes on top of the slider's gain and does not replace it.
  EXPECT_NEAR(player->channelGain(0), std::pow(10.0, -6.0 / 20.0) * 0.75, 1e-5);
  EXPECT_EQ(child<XSliderTextField>(view.get(), "panpotKnobValue")->title(), "0.25");
  EXPECT_EQ(pan->knobsArray().size(), 129);

  // Detached: every button off, the gain at its minimum.
  gui->setAudioGenerator({});
  EXPECT_EQ(aux1->state(), XToggleButton::kOffState);
  EXPECT_EQ(child<XToggleButton>(view.get(), "onOffButton")->state(), XToggleButton::kOffState);
  EXPECT_NEAR(gain->normalizedValue(), 0.0, 1e-9);
}

TEST_F(StripsTest, TogglesAndAMenuMarkerUndoAndRedoWithCtrlZThroughTheEditor) {
  auto gui = makeRef<XAudioTransportUserGUI>();
  view = std::make_unique<XAudioGeneratorStripView>(
      gui, XAudioGeneratorStripView::kTransport | XAudioGeneratorStripView::kSourceControls);
  gui->setAudioGenerator(editor->currentAudioFilePlayer());
  view->show();
  const uint64_t ctrl = XKeyboardUtilities::kCommandKeyFlag, shift = XKeyboardUtilities::kShiftKeyFlag;
  auto* mute = child<XToggleButton>(view.get(), "muteButton");
  QTest::mouseClick(mute, Qt::LeftButton);
  endEvent();
  EXPECT_TRUE(player->muted());
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Mute");
  auto* mono = child<XToggleButton>(view.get(), "monoButton");
  QTest::mouseClick(mono, Qt::LeftButton);
  endEvent();
  EXPECT_TRUE(player->monoMode());

  // A marker from the menu, at the playback position.
  player->setPlaybackPosition(22050);
  QMenu menu;
  QAction* add = menu.addAction("Add Marker");
  add->setObjectName("genericMarkerAtPlayback:");
  // The selector text is both the action's object name and the command passed to performAction;
  // validateMenuItem receives only the action, so the name must be set for it to know the item.
  QObject::connect(add, &QAction::triggered, add, [&] { gui->performAction("genericMarkerAtPlayback:", add); });
  QAction* remove = menu.addAction("Remove All");
  remove->setObjectName("genericMarkerRemoveAll:");
  EXPECT_FALSE(gui->validateMenuItem(remove)) << "no markers yet";
  add->trigger();
  endEvent();
  ASSERT_EQ(player->numOfGenericMarkers(), 1);
  EXPECT_EQ(player->genericMarkerBySortedIndex(0)->position(), 22050u);
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Add Generic Marker");
  EXPECT_TRUE(gui->validateMenuItem(remove));

  // Undo runs backwards through the three steps: marker, then mono, then mute.
  EXPECT_TRUE(key("z", ctrl));
  EXPECT_EQ(player->numOfGenericMarkers(), 0);
  EXPECT_TRUE(key("z", ctrl));
  EXPECT_FALSE(player->monoMode());
  EXPECT_EQ(mono->state(), XToggleButton::kOffState) << "the strip follows the undo";
  EXPECT_TRUE(key("z", ctrl));
  EXPECT_FALSE(player->muted());
  EXPECT_EQ(mute->state(), XToggleButton::kOffState);
  // Redo is the shifted key, sent as a capital Z, and replays in the original order: mute here,
  // then mono and the marker below.
  EXPECT_TRUE(key("Z", ctrl | shift));
  EXPECT_TRUE(player->muted());
  EXPECT_EQ(mute->state(), XToggleButton::kOnState);
  EXPECT_TRUE(key("Z", ctrl | shift));
  EXPECT_TRUE(key("Z", ctrl | shift));
  ASSERT_EQ(player->numOfGenericMarkers(), 1);
  EXPECT_EQ(player->genericMarkerBySortedIndex(0)->position(), 22050u);
  // keyDown returns false when the key had no effect, which shows that the redo stack is empty
  // after three steps.
  EXPECT_FALSE(key("Z", ctrl | shift)) << "nothing left to redo";

  // The loop-window item is disabled and retitled with the loop off.
  QAction* loopWindow = menu.addAction("x");
  loopWindow->setObjectName("toogleLoopWindowTool:");
  player->setAudioLoopOn(false);
  // Validation also rewrites the item's text, so the placeholder "x" is gone afterwards.
  EXPECT_FALSE(gui->validateMenuItem(loopWindow));
  EXPECT_EQ(loopWindow->text(), "    Show Loop Window");
}

TEST_F(StripsTest, TypedSelectionsCoverExactlyWhatSoxTrimKeeps) {
  auto gui = makeRef<XAudioTransportUserGUI>();
  view = std::make_unique<XAudioGeneratorStripView>(gui, XAudioGeneratorStripView::kTransport);
  gui->setAudioGenerator(player);
  XAudioTransportUserGUI::Outlets& o = gui->outlets();
  struct Case {
    int32_t unit;
    const char* start;
    const char* length;
    uint64_t startFrames, lengthFrames;  // what the texts stand for at 44100 Hz
  };
  // Worked at 44100 Hz: unit 0 ends in milliseconds, so 1.250 s is 55125 frames; unit 1 is plain
  // frames; unit 2 is milliseconds, 750 giving 33075; unit 3 is decimal seconds. The last field of
  // unit 4 counts 75ths of a second, 588 frames each, so 00:01:30 is 44100 + 17640 = 61740.
  const Case cases[] = {
      {0, "00:00:01:250", "00:00:00:500", 55125, 22050},
      {1, "12345", "6789", 12345, 6789},
      {2, "750", "20", 33075, 882},
      {3, "0.5", "1.25", 22050, 55125},
      {4, "00:01:30", "00:00:15", 44100 + 30 * 588, 15 * 588},
  };
  int n = 0;
  for (const Case& c : cases) {
    player->setXAxisUnit(c.unit);
    // Frames and milliseconds, both typed as whole numbers, share control type 1; the other three
    // formats each have their own.
    EXPECT_EQ(gui->textControlType(o.selectionStartPosition), c.unit == 0 ? 3 : c.unit == 3 ? 2 : c.unit == 4 ? 4 : 1);
    player->setAudioSelection(uint64_t{0}, uint64_t{0});
    // The length is typed first, from a selection reset to zero, and the start second. The checks
    // below therefore also prove that moving the start keeps the length.
    gui->textControlDone(o.selectionLength, c.length);
    gui->textControlDone(o.selectionStartPosition, c.start);
    ASSERT_EQ(player->audioSelectionStart(), c.startFrames) << c.unit;
    ASSERT_EQ(player->audioSelectionLength(), c.lengthFrames) << c.unit;
    EXPECT_EQ(o.selectionStartPosition->title().toStdString(), player->framesToTime(int64_t(c.startFrames)));

    // The frames sox keeps for the same range are the ones the selection covers.
    const std::string out = dir.file("trim" + std::to_string(n++) + ".wav");
    // The suffix s makes sox count samples per channel instead of seconds, so no time rounding
    // enters the comparison.
    ASSERT_EQ(brevtest::RunCommand("sox " + file + " " + out + " trim " + std::to_string(c.startFrames) + "s " +
                                   std::to_string(c.lengthFrames) + "s 2>/dev/null"),
              0);
    std::string soxi;
    ASSERT_EQ(brevtest::RunCommand("soxi -s " + out, &soxi), 0);
    EXPECT_EQ(std::stoull(soxi), player->audioSelectionLength());
    SF_INFO info{};
    SNDFILE* trimmed = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_TRUE(trimmed);
    // Eight frames of two interleaved channels. sf_readf_float and sf_seek count frames, not
    // single values. Both files are read the same way, so the floats can be compared exactly.
    std::vector<float> want(8 * 2), got(8 * 2);
    sf_readf_float(trimmed, want.data(), 8);
    sf_close(trimmed);
    SNDFILE* whole = sf_open(file.c_str(), SFM_READ, &info);
    sf_seek(whole, sf_count_t(player->audioSelectionStart()), SEEK_SET);
    sf_readf_float(whole, got.data(), 8);
    sf_close(whole);
    EXPECT_EQ(want, got) << "the first samples of the selection";
  }

  // Negative, non-finite and huge entries never reach outside the file.
  player->setXAxisUnit(1);
  const uint64_t frames = player->numOfFrames();
  // The last text is 2^64, one more than a uint64_t can hold.
  for (const char* text : {"-3", "nan", "inf", "-inf", "1e30", "18446744073709551616"}) {
    for (XTextControl* f : {o.selectionStartPosition.data(), o.selectionLength.data(), o.selectionEndPosition.data(),
                            o.playbackMarkerFramePosition.data(), o.currentMarkerPositionCntrl.data()}) {
      gui->textControlDone(f, text);
      EXPECT_LE(player->audioSelectionEnd(), frames) << text;
      EXPECT_LE(player->playbackPosition(), frames) << text;
    }
    // The two texts starting with 1 are finite but too large, and saturate at UINT64_MAX. Negative
    // and non-finite texts, "inf" included, become 0.
    EXPECT_EQ(gui->framesFromText(o.selectionStartPosition, text), text[0] == '1' ? UINT64_MAX : 0u) << text;
  }
  // Unit 1 was covered above; these units convert from time to frames, where a huge or negative
  // number could also leave the range.
  for (int32_t unit : {0, 2, 3, 4}) {
    player->setXAxisUnit(unit);
    for (const char* text : {"-3", "nan", "1e30", "-1e30"}) {
      gui->textControlDone(o.selectionStartPosition, text);
      EXPECT_LE(player->audioSelectionEnd(), frames) << unit << " " << text;
    }
  }
}

TEST_F(StripsTest, SineStripToneHasTheKeysFrequencyAtTheChosenA4) {
  auto sine = makeRef<XSineWaveGenerator>(2);
  sine->setSampleRate(48000);
  auto gui = makeRef<XSineWaveGeneratorGUI>();
  view = std::make_unique<XAudioGeneratorStripView>(gui, XAudioGeneratorStripView::kSine);
  gui->setAudioGenerator(sine);
  auto* keys = child<QComboBox>(view.get(), "midiKeyButton");
  // The item index is the MIDI key number, 0 to 126, so index 60 below selects C4.
  ASSERT_EQ(keys->count(), 127) << "no item for key 127";
  EXPECT_EQ(keys->currentText(), "A4");
  gui->textControlDone(gui->a4FrequencyControl(), "432");
  keys->setCurrentIndex(60);
  emit keys->activated(60);
  EXPECT_EQ(child<QLabel>(view.get(), "midiKeyNumber")->text(), "C4");
  const double want = XAudioMIDIPrms::noteNumToFreq(60, 432.0);
  EXPECT_EQ(child<QLabel>(view.get(), "oscFrequencyText")->text(), QString::asprintf("%02.2f", want));

  // "nan" keeps the reference and the tone.
  gui->textControlDone(gui->a4FrequencyControl(), "nan");
  EXPECT_DOUBLE_EQ(gui->a4FrequencyValue(), 432.0);
  EXPECT_DOUBLE_EQ(sine->frequency(), want);
  EXPECT_EQ(child<QLabel>(view.get(), "a4FrequencyText")->text(), "432.00");

  // Pulled as a bus pulls it: two passes per buffer.
  sine->setIsON(true);
  sine->setGain(0.5f);
  std::vector<float> left, l(512), r(512);
  float* buffers[2] = {l.data(), r.data()};
  // Sixteen blocks of 512 give exactly 8192 samples, the power of two peakFrequency needs. The
  // position advances by one block each time, so the tone runs on without a break.
  for (uint64_t at = 0; left.size() < 8192; at += 512) {
    std::fill(l.begin(), l.end(), 0.0f);
    ASSERT_EQ(sine->fillAudioBuffers(at, buffers, 2, 512, 48000.0f, false), 512u);
    left.insert(left.end(), l.begin(), l.end());
  }
  // A NaN would make the comparisons in peakFrequency false and leave a meaningless peak, so it is
  // caught here first.
  for (float v : left) ASSERT_TRUE(std::isfinite(v));
  // Half a hertz is far less than a bin, hence the interpolation. It also tells the references
  // apart: C4 is about 256.87 Hz at A4 = 432 but 261.63 Hz at 440.
  EXPECT_NEAR(peakFrequency(left, 48000.0), want, 0.5);

  // A new strip starts from the last reference.
  auto next = makeRef<XSineWaveGeneratorGUI>();
  // No generator is attached to this second strip, so the 432 it shows can only come from a value
  // kept outside the first GUI object.
  XAudioGeneratorStripView other(next, XAudioGeneratorStripView::kSine);
  EXPECT_DOUBLE_EQ(next->a4FrequencyValue(), 432.0);
  EXPECT_EQ(next->a4FrequencyText()->text(), "432.00");
  sine->dispose();
}
