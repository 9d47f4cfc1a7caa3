// The recorders operated from their views on a JACK dummy server, our
// outputs wired to our inputs, as a person clicks them: arming, playing,
// the labels and their ticks, the keep-or-discard question, next and new
// files through the panel (read back with sndfile-info and libsndfile), the
// input-output view's channel menus against jack_lsp and its routing, and
// the project's two recorder windows with their close box and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "DocsListTestSupport.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyEvent.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioMixer.h"
#include "mixer/gui/XAudioInputOutputRecorderGUI.h"
#include "mixer/gui/XAudioRecorderViewControllers.h"
#include "mixer/gui/XAudioRecorderWindowControllers.h"
#include "mixer/gui/XNewRecordingSettingsPanel.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "project/XAudioProjectDocument.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"
#include "ui/effects/PanelTestSupport.h"

using namespace playertest;
using paneltest::app;
using paneltest::child;
using paneltest::keepScreenshot;

namespace {

void spin(int ms) { brevtest::spinEvents(ms); }

// A project document that notes the keys its windows hand it.
class KeyNotingDocument : public XAudioProjectDocument {
public:
  // In order of arrival; a window that handles a key itself leaves no entry here.
  std::vector<std::string> keys;
  // Returns true, so the key counts as handled. Noting the characters without modifiers makes a
  // plain space arrive as " ".
  bool doKeyDown(const CfRef&, const XKeyEvent& e) override {
    keys.push_back(e.charactersIgnoringModifiers);
    return true;
  }
};

// All zeros also stands for a file that could not be opened, so a missing take fails the channel
// and frame checks instead of crashing.
struct SfInfo {
  int channels = 0, subtype = 0;
  sf_count_t frames = 0;
};
SfInfo sfInfo(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  sf_close(f);
  // The mask drops the container bits of the format, leaving a value that compares directly with
  // subtypeOf().
  return {info.channels, info.format & SF_FORMAT_SUBMASK, info.frames};
}

// Maps a recorder depth to the libsndfile sample format expected in the file. The float depth,
// -32, has no case of its own and takes the default.
int subtypeOf(int32_t depth) {
  switch (depth) {
    case 8: return SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_PCM_32;
    default: return SF_FORMAT_FLOAT;
  }
}

// Root mean square from index `from` to the end: {0.3, -0.4} gives sqrt(0.25 / 2), about 0.35.
// With no samples left it returns 0 rather than dividing by zero, so an empty channel reads as
// silence; check the take's length separately where that matters.
double rms(const std::vector<float>& v, size_t from) {
  double s = 0;
  size_t n = 0;
  for (size_t i = from; i < v.size(); ++i, ++n) s += double(v[i]) * v[i];
  return n ? std::sqrt(s / double(n)) : 0.0;
}

class RecorderViewsOnJack : public ::testing::Test {
protected:
  // Each test gets its own manager and driver. The driver is created before any server exists and
  // is opened on one in start(). The recorder windows are installed here, ahead of start(), so
  // they are available when the project document is made.
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
    XAudioRecorderWindows::install();
  }
  void TearDown() override {
    // The driver stops while the server runs; the server goes before the
    // driver is released, as the audio layer's JACK client expects.
    if (driver) driver->doStop();
    // From here on no audio runs, so the player, the document and the project can be taken down
    // without the driver calling into them.
    server.reset();
    if (player) player->dispose();
    player = {};
    if (project) {
      if (project->document) project->document->dispose();
      project.reset();
    }
    // The empty factory undoes the install() in SetUp, which is process-wide state that would
    // otherwise leak into the next test.
    XAudioRecorderWindowControllerInterface::installFactory({});
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The server with its capture ports; the driver on it, started; the
  // project (with its recorder windows); a noise player on bus 0.
  // Every test's server has four capture ports: the audio layer's JACK
  // client does not survive a change of the port count between servers.
  bool start(int capturePorts = 4) {
    // The block size of 256 is the one the driver was created with in SetUp.
    server = std::make_unique<JackTestServer>(48000, 256, capturePorts, 2);
    // A server that does not come up returns false without a failure, so the caller skips. The
    // later steps go through note(), which records a failure first, so a broken setup is not
    // hidden behind the caller's GTEST_SKIP.
    if (!server->up()) return false;
    if (!brevtest::openDriverOnJack(driver)) return note("the driver did not open on the server");
    // These switches are static and survive from test to test, so they are reset first. The two
    // common recorders are then switched on before the list controller is made.
    XAudioDocsListController::resetAppSwitches();
    XAudioDocsListController::setAppUseCommonInputRecorder(true);
    XAudioDocsListController::setAppUseCommonOutputRecorder(true);
    project = std::make_unique<brevtest::DocsListProject>(dir.path(), false);
    // The document and its list are put together by hand so that a KeyNotingDocument takes the
    // document's place; the window test casts to that type.
    project->document = makeRef<KeyNotingDocument>();
    project->movePackageTo(dir.path().string() + "/Song.brevproject");
    XAudioProjectDocument::setCurrentAudioProject(project->document);
    project->list = makeRef<XAudioDocsListController>();
    project->document->setDocsListController(project->list);
    // A plain pointer into the project, valid until TearDown resets it.
    list = project->list.get();
    bus = list->audioOutputManagerByIndex(0);
    if (!bus || driver->doStart() != 0) return note("the driver did not start");
    noise = dir.file("noise.wav");
    // "remix 1 0" keeps the noise on the left channel and makes the right one silent, so only
    // out_0 carries a signal and the tests wire that port to the inputs.
    if (sox("-n -r 48000 -c 2 -e float -b 32 " + noise + " synth 60 whitenoise vol 0.4 remix 1 0") != 0)
      return note("sox failed");
    player = XAudioFilePlayer::initByAudioFile(openFile(noise), 2, 0);
    // Without cycling the noise plays once, for 60 seconds. A test that checks the level of a take
    // must have recorded it within that time.
    player->setCycleON(false);
    player->addAudioOutputManager(bus);
    player->setIsON(true);
    player->doPlay(1);
    return true;
  }
  static bool note(const char* why) {
    ADD_FAILURE() << why;
    return false;
  }
  static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  size_t keptTakes() const { return list->audioFileItems().size(); }
  std::set<std::string> keptPaths() const {
    std::set<std::string> paths;
    for (const auto& item : list->audioFileItems()) paths.insert(item->currentURL()->path());
    return paths;
  }
  // The one take kept since `before`, or "".
  std::string newlyKept(const std::set<std::string>& before) const {
    // Expects at most one new path; with several it would return the first in sorted order. The
    // caller must therefore renew `before` after each kept take.
    for (const std::string& p : keptPaths())
      if (!before.count(p)) return p;
    return {};
  }
  // The recorder must have an audio file, as there is no null check here.
  std::string takePath(XAudioFileRecorder& r) const { return r.audioFile()->sourceFileURL()->path(); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  std::unique_ptr<JackTestServer> server;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioFilePlayer> player;
  std::string noise;
  // Holds the answers for coming questions and the list of alerts raised so far. That list grows
  // through the whole test, so later checks count from an earlier size.
  brevtest::AlertScript alerts;
};

TEST_F(RecorderViewsOnJack, AnInputRecorderViewArmsRecordsShowsItsTimesAndKeepsTheTakeWhenAsked) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  Ref<XAudioDocsListItem> item = list->addDocItem(3);
  auto recorder = refCast<XAudioInputRecorder>(item->audioGenerator());
  ASSERT_TRUE(recorder);
  auto vc = makeRef<XAudioInputRecorderViewController>();
  QWidget* view = vc->view();
  vc->setAudioInputRecorder(recorder);
  view->show();
  XAudioRecorderGUI* gui = vc->audioGeneratorGUI();
  EXPECT_EQ(gui->recFileName()->text().toStdString(), recorder->recFileName());
  EXPECT_EQ(gui->recFileFormat()->text().toStdString(), recorder->recFileFormat());
  EXPECT_EQ(gui->recTimeOnHD()->text().toStdString(), recorder->freeTimeOnHD());
  // The comparison above would also pass if both texts were dashes; this rules that out.
  EXPECT_NE(gui->recTimeOnHD()->text(), "--:--:--:---");

  click(gui->recButton());
  EXPECT_TRUE(recorder->onRecording());
  EXPECT_EQ(gui->recButton()->state(), 1);
  click(child<QWidget>(view, "playForwardButton"));
  EXPECT_TRUE(recorder->isPlaying());
  const QString early = gui->recPartialTime()->text();
  // Half a second in, and the label has moved on.
  EXPECT_TRUE(brevtest::spinUntil([&] {
    // At 48000 Hz, 24000 frames are half a second. Both conditions are needed: the recorder's
    // position has advanced and the label has followed it.
    return recorder->positionSinceLastMarker() >= 24000 && gui->recPartialTime()->text() != early;
  })) << "the poller's ticks move the time since the marker";
  const QString later = gui->recPartialTime()->text();
  // Read before the click, so a smaller position afterwards can only come from a restart at the
  // marker.
  const uint64_t beforeMarker = recorder->positionSinceLastMarker();
  click(child<QWidget>(view, "addMarkerButton"));
  // The result of the wait is not checked here; the two expectations below tell whether the
  // recorder or the label failed to restart.
  brevtest::spinUntil(
      [&] { return recorder->positionSinceLastMarker() < beforeMarker && gui->recPartialTime()->text() < later; });
  EXPECT_LT(recorder->positionSinceLastMarker(), beforeMarker) << "a marker restarts the partial time";
  // The same fixed-width time text: a restarted time reads smaller.
  EXPECT_LT(gui->recPartialTime()->text(), later) << "the label restarts with it";
  keepScreenshot(view, "input-recorder-view");

  // Stopping ends the playing but leaves the recorder armed. It is the click on the record button
  // below that disarms it and brings up the question.
  click(child<QWidget>(view, "stopButton"));
  const size_t before = keptTakes();
  const std::string path = takePath(*recorder);
  // Set before the click, because the question is raised and answered while the click is handled.
  // The first button keeps the take.
  alerts.answers = {kAlertFirstButtonReturn};
  click(gui->recButton());
  EXPECT_FALSE(recorder->onRecording());
  EXPECT_EQ(gui->recButton()->state(), 0);
  ASSERT_EQ(alerts.alerts.size(), 1u) << "the keep-or-discard question";
  EXPECT_EQ(keptTakes(), before + 1) << "the kept take is a file of the project";
  // More than 24000 frames: the recorder had already passed half a second before the marker was
  // added, and a marker must not shorten the take.
  EXPECT_GT(sfInfo(list->audioFileItems().back()->currentURL()->path()).frames, 48000 / 2);
  (void)path;

  // Armed and disarmed with nothing recorded: no question.
  click(gui->recButton());
  // The recorder never played between these two clicks, so the take is empty and both the alert
  // count and the kept files stay as they were.
  click(gui->recButton());
  EXPECT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(keptTakes(), before + 1);
  // Detaches the view from the recorder before the view controller goes out of scope.
  vc->setAudioInputRecorder({});
}

TEST_F(RecorderViewsOnJack, NextAndNewFilesKeepThePreviousTakeAndRecordInTheChosenFormat) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  // The same noise feeds both inputs, so stereo and single-channel layouts alike have a signal to
  // record.
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_1"), 0);
  Ref<XAudioDocsListItem> item = list->addDocItem(3);
  auto recorder = refCast<XAudioInputRecorder>(item->audioGenerator());
  ASSERT_TRUE(recorder);
  auto vc = makeRef<XAudioInputRecorderViewController>();
  QWidget* view = vc->view();
  vc->setAudioInputRecorder(recorder);
  QWidget owner;
  owner.show();
  XAudioRecorderGUI* gui = vc->audioGeneratorGUI();
  click(gui->recButton());
  click(child<QWidget>(view, "playForwardButton"));
  spin(250);

  // Next file: same format, the take kept.
  size_t kept = keptTakes();
  std::string previous = takePath(*recorder);
  click(gui->fileNextButton());
  EXPECT_EQ(keptTakes(), kept + 1);
  EXPECT_TRUE(recorder->onRecording()) << "the next file goes on recording";

  struct Case {
    // The layout and depthIndex fields are menu positions to pick; depth is the value the recorder
    // must report afterwards.
    int layout;
    int depthIndex;
    int32_t depth;
    const char* name;
  };
  // The five depths are each taken once and -32 a second time. The names cover an empty one, dots
  // inside, a path to the parent folder, a tab and letters beyond ASCII.
  const Case cases[] = {{0, 0, 8, "Take"},   {1, 1, 16, ""},           {2, 2, 24, "a.b..c"},
                        {3, 3, 32, "../up"}, {0, 4, -32, "tab\there"}, {2, 4, -32, "Ünïcode take"}};
  // A kept take as sndfile-info and libsndfile read it.
  std::set<std::string> keptBefore = keptPaths();
  // Finds the newest take by comparing with keptBefore and then renews that set, so it must be
  // called exactly once for each kept take, with the case that take was recorded under.
  auto checkKept = [&](const Case& c) {
    SCOPED_TRACE(std::string("take of layout ") + std::to_string(c.layout) + " depth " + std::to_string(c.depth) +
                 " '" + c.name + "'");
    const std::string path = newlyKept(keptBefore);
    keptBefore = keptPaths();
    ASSERT_FALSE(path.empty());
    const SfInfo info = sfInfo(path);
    // Only layout 0 records two channels; the others give one.
    EXPECT_EQ(info.channels, c.layout == 0 ? 2 : 1);
    // The sample format of a kept 8-bit take is left open; that depth is checked on the live file
    // further down.
    if (c.depth != 8) {
      EXPECT_EQ(info.subtype, subtypeOf(c.depth));
    }
    EXPECT_GT(info.frames, 48000 / 10);
    std::string out;
    ASSERT_EQ(brevtest::RunCommand("sndfile-info '" + path + "'", &out), 0);
    EXPECT_NE(out.find(std::string("Channels    : ") + (c.layout == 0 ? "2" : "1")), std::string::npos) << out;
    // Whatever was typed, the take stays a plain file name in the project.
    const std::string file = std::filesystem::path(path).filename().string();
    EXPECT_EQ(file.find('\t'), std::string::npos) << file;
    // rfind with position 0 matches only at the start of the name. "../up" must not survive as a
    // leading "..", while the dots inside "a.b..c" are allowed.
    EXPECT_EQ(file.rfind("..", 0), std::string::npos) << file;
  };
  // The case whose take is being written now, one step behind the loop. It is null in the first
  // pass, where the running take was made before any case was chosen.
  const Case* recording = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("layout ") + std::to_string(c.layout) + " depth " + std::to_string(c.depth) + " '" +
                 c.name + "'");
    // A fifth of a second in the take being written: it is kept with its frames.
    ASSERT_TRUE(brevtest::spinUntil([&] { return recorder->recordedFrames() > 48000 / 5; }));
    kept = keptTakes();
    previous = takePath(*recorder);
    XNewRecordingSettingsPanel* panel =
        XNewRecordingSettingsPanel::runXNewRecordingSettingsPanel(&owner, Ref<XAudioFileRecorder>(recorder));
    // With an owner the panel is a window-modal sheet and the call returns while it is still open,
    // so the test can fill it in directly. Without an owner the same call blocks until a button is
    // pressed.
    ASSERT_TRUE(panel) << "the sheet returns at once";
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->fileName()->text().toStdString(), recorder->recFileName());
    panel->fileName()->setText(QString::fromUtf8(c.name));
    panel->stereoMono()->setCurrentIndex(c.layout);
    panel->bitDepth()->setCurrentIndex(c.depthIndex);
    click(panel->findChild<QPushButton*>("okButton"));
    EXPECT_TRUE(brevtest::spinUntil([&] { return keptTakes() == kept + 1; }))
        << "the previous take stays in the project";
    // OK closes the previous case's take, not this one's. In the second pass, for example, the
    // file just kept is the 8-bit stereo "Take" of the first case. The first pass has no case to
    // check and only sets the baseline.
    if (recording)
      checkKept(*recording);
    else
      keptBefore = keptPaths();
    recording = &c;
    EXPECT_EQ(recorder->recordedFrames(), 0u) << "a new, empty take";
    // Menu index to mix mode: index 0 is mode 1, index 3 is mode 4.
    EXPECT_EQ(recorder->mixMode(), c.layout + 1);
    EXPECT_EQ(recorder->bitDepth(), c.depth);
    if (!*c.name) {
      EXPECT_NE(recorder->recFileName().find("Untitled"), std::string::npos);
    }
    // The new file starts disarmed; the person arms it again.
    EXPECT_EQ(gui->recButton()->state(), recorder->onRecording() ? 1 : 0);
    if (!recorder->onRecording()) click(gui->recButton());
    EXPECT_TRUE(recorder->onRecording());
    // Waits for the first frames before libsndfile opens the file that is still being written.
    EXPECT_TRUE(brevtest::spinUntil([&] { return recorder->recordedFrames() > 0; }));
    // The take being written, in the chosen layout and depth.
    const SfInfo live = sfInfo(takePath(*recorder));
    EXPECT_EQ(live.channels, c.layout == 0 ? 2 : 1);
    EXPECT_EQ(live.subtype, subtypeOf(c.depth));
  }

  // Cancel: the recorder and its take as they were.
  previous = takePath(*recorder);
  kept = keptTakes();
  XNewRecordingSettingsPanel* panel =
      XNewRecordingSettingsPanel::runXNewRecordingSettingsPanel(&owner, Ref<XAudioFileRecorder>(recorder));
  ASSERT_TRUE(panel);
  // The last case recorded at -32, so a choice of 8 bits that got past Cancel would show in the
  // depth check below.
  panel->bitDepth()->setCurrentIndex(0);
  click(panel->findChild<QPushButton*>("cancelButton"));
  spin(100);
  EXPECT_EQ(takePath(*recorder), previous);
  EXPECT_EQ(recorder->bitDepth(), -32);
  EXPECT_EQ(keptTakes(), kept);
  EXPECT_TRUE(recorder->onRecording());
  click(child<QWidget>(view, "stopButton"));
  alerts.answers = {kAlertFirstButtonReturn};
  click(gui->recButton());
  EXPECT_EQ(keptTakes(), kept + 1);
  // The last case's take is only kept by this final disarm, after the loop, so it is checked here.
  checkKept(*recording);
  vc->setAudioInputRecorder({});
}

TEST_F(RecorderViewsOnJack, TheInputOutputViewListsTheCapturePortsRoutesThemAndSwitchesToTheOutputs) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  std::string lsp;
  ASSERT_EQ(brevtest::RunCommand("jack_lsp", &lsp), 0);
  // jack_lsp prints one port per line, so counting the lines with ":capture_" gives a number that
  // does not come from the driver under test.
  size_t capture = 0;
  {
    std::istringstream lines(lsp);
    for (std::string line; std::getline(lines, line);)
      if (line.find(":capture_") != std::string::npos) ++capture;
  }
  ASSERT_EQ(capture, 4u);
  Ref<XAudioInputOutputRecorder> recorder = list->audioInputOutputRecorder();
  ASSERT_TRUE(recorder);
  auto vc = makeRef<XAudioInputOutputRecorderViewController>();
  QWidget* view = vc->view();
  vc->setAudioInputOutputRecorder(recorder);
  view->show();
  XAudioInputOutputRecorderGUI* gui = vc->inputOutputRecorderGUI();
  const std::vector<std::string> names = driver->inputChannelsList();
  ASSERT_EQ(names.size(), capture);
  for (QComboBox* menu : {gui->leftInMenu(), gui->rightInMenu()}) {
    // Channel i sits at menu index i + 2, after "None" at index 0 and one more entry. Four
    // channels make six entries.
    ASSERT_EQ(menu->count(), 2 + int(names.size()));
    EXPECT_EQ(menu->itemText(0), "None");
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(menu->itemText(int(i) + 2).toStdString(), names[i]);
  }
  // Chooses by keyboard as a person would, since setting the index from code does not send the
  // combo box's user-activation signals. Home goes to the top and Down is repeated until the index
  // is reached, so the index must exist in the menu or the loop never ends.
  auto choose = [](QComboBox* menu, int index) {
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Home);
    while (menu->currentIndex() < index) QTest::keyClick(menu, Qt::Key_Down);
  };
  Ref<XAudioInputManager> inputs = recorder->audioInput()->audioInputManager();
  choose(gui->leftInMenu(), 0);
  // Index 5 less the two leading entries is channel 3, counted from zero.
  choose(gui->rightInMenu(), 5);
  // -1 stands for no input on that side.
  EXPECT_EQ(inputs->inputRedirection(0), -1);
  EXPECT_EQ(inputs->inputRedirection(1), 3) << "the fourth channel";
  EXPECT_EQ(gui->rightInName()->text().toStdString(), names[3]);
  EXPECT_EQ(gui->leftInName()->text(), "None");
  keepScreenshot(view, "input-output-recorder-view");

  // Play while not armed: the alert, and the recorder stays stopped.
  click(child<QWidget>(view, "playForwardButton"));
  // Nothing has armed the recorder yet, so the click on play must be refused with the standby
  // alert.
  EXPECT_FALSE(recorder->isPlaying());
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message, kXAudioInputOutputRecorderStandbyAlert);

  // The noise on our left output wired into the fourth input reaches the take's right channel only.
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_3"), 0);
  click(gui->recButton());
  click(child<QWidget>(view, "playForwardButton"));
  EXPECT_TRUE(recorder->isPlaying());
  spin(600);
  click(child<QWidget>(view, "stopButton"));
  const std::string path = takePath(*recorder);
  alerts.answers = {kAlertFirstButtonReturn};
  click(gui->recButton());
  // One vector per channel, left first, read from the file the project kept last.
  Channels take = readChannels(list->audioFileItems().back()->currentURL()->path());
  ASSERT_EQ(take.size(), 2u);
  // The noise is wired only to the fourth input, which feeds the right side. Signal on the left
  // would mean that "None" was not respected.
  EXPECT_LT(rms(take[0], 0), 1e-4) << "nothing routed to the left";
  EXPECT_GT(rms(take[1], 0), 0.05) << "the wired noise on the right";
  (void)path;

  // Outputs: fixed menus, buttons swapped, muted with its alert and no unmuting.
  recorder->setMuted(false);
  // Unmuted beforehand, so that the muting found after the switch is known to come from the switch
  // itself.
  ASSERT_FALSE(recorder->muted()) << "on the inputs it may be heard";
  const size_t alertsBefore = alerts.alerts.size();
  click(gui->useOutputButton());
  EXPECT_FALSE(recorder->recordFromInputs());
  EXPECT_EQ(gui->useOutputButton()->state(), 1);
  EXPECT_EQ(gui->useInputButton()->state(), 0);
  // Both device channels and "None" are gone: on the outputs each menu has a single fixed entry.
  ASSERT_EQ(gui->leftInMenu()->count(), 1);
  EXPECT_EQ(gui->leftInMenu()->itemText(0), "Out - L");
  EXPECT_EQ(gui->rightInMenu()->itemText(0), "Out - R");
  EXPECT_EQ(gui->rightInName()->text(), "Out - R");
  EXPECT_TRUE(recorder->muted());
  ASSERT_EQ(alerts.alerts.size(), alertsBefore + 1);
  EXPECT_EQ(alerts.alerts.back().message, "The recorder will be muted automatically.");
  // The refused attempt raises an alert of its own, hence two more than before the switch.
  recorder->setMuted(false);
  EXPECT_TRUE(recorder->muted()) << "unmuting is refused on the outputs";
  EXPECT_EQ(alerts.alerts.size(), alertsBefore + 2);
  click(gui->useInputButton());
  EXPECT_TRUE(recorder->recordFromInputs());
  // Going back to the inputs fills the menu again with its two leading entries and the channels.
  EXPECT_EQ(gui->leftInMenu()->count(), 2 + int(names.size()));
  vc->setAudioInputOutputRecorder({});
}

TEST_F(RecorderViewsOnJack, TheProjectsRecorderWindowsShowHideByCloseBoxWhileRecordingAndPassKeys) {
  if (!start()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  Ref<XAudioProjectDocument> document = project->document;
  ASSERT_TRUE(document->inputOutputRecorderWindowController());
  ASSERT_TRUE(document->outputRecorderWindowController());
  EXPECT_FALSE(document->isInputRecorderVisible());
  EXPECT_FALSE(document->isOutputRecorderVisible());
  int shownHidden = 0;
  // The callback holds a reference to the local counter, so the observer must be removed before
  // the test returns. The test object is the key for that removal.
  NotificationCenter::defaultCenter().addObserver(this, kXAudioProjectDocumentShowHideInputRecorder, nullptr,
                                                  [&](const Notification&) { ++shownHidden; });

  ASSERT_EQ(document->showOutputRecorder(true), 0);
  ASSERT_EQ(document->showInputRecorder(true), 0);
  EXPECT_TRUE(document->isOutputRecorderVisible());
  EXPECT_TRUE(document->isInputRecorderVisible());
  // Two windows were shown but one notification is counted, as showing the output recorder does
  // not post this one.
  EXPECT_EQ(shownHidden, 1);
  auto io = refCast<XAudioInputOutputRecorderWindowController>(document->inputOutputRecorderWindowController());
  ASSERT_TRUE(io);
  QWidget* window = io->window();
  EXPECT_TRUE(window->windowFlags() & Qt::Tool);
  spin(100);
  keepScreenshot(window, "input-output-recorder-window");

  // Recording, then the close box: hidden through the project, still growing.
  Ref<XAudioInputOutputRecorder> recorder = list->audioInputOutputRecorder();
  click(io->recorderViewController()->audioGeneratorGUI()->recButton());
  click(child<QWidget>(window, "playForwardButton"));
  spin(200);
  // Closing only hides the window. Its widgets remain usable, and the stop button in it is clicked
  // again at the end.
  window->close();
  EXPECT_FALSE(document->isInputRecorderVisible());
  EXPECT_EQ(shownHidden, 2);
  // Taken after the window is hidden, so any growth beyond it was recorded without a visible view.
  const uint64_t atClose = recorder->recordedFrames();
  EXPECT_TRUE(brevtest::spinUntil([&] { return recorder->recordedFrames() > atClose; })) << "the take keeps growing";
  // Sent to the input window. The document must not see it: only the later space may be in its
  // list of keys.
  QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);

  // Ctrl+W hides the output window; the space bar reaches the project.
  auto out = refCast<XAudioOutputRecorderWindowController>(document->outputRecorderWindowController());
  ASSERT_TRUE(out);
  // The cast holds because start() put a KeyNotingDocument into the project.
  auto* doc = static_cast<KeyNotingDocument*>(document.get());
  QTest::keyClick(out->window(), Qt::Key_Space);
  ASSERT_EQ(doc->keys.size(), 1u);
  EXPECT_EQ(doc->keys[0], " ");
  QTest::keyClick(out->window(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(document->isOutputRecorderVisible());
  EXPECT_EQ(doc->keys.size(), 1u) << "Ctrl+W is the window's own";
  NotificationCenter::defaultCenter().removeObserversOf(this);

  click(child<QWidget>(window, "stopButton"));
  // The second button is the other answer to the keep-or-discard question. It is set before the
  // recording is ended by a direct call, so the test does not leave a take open for TearDown.
  alerts.answers = {kAlertSecondButtonReturn};
  recorder->doStopRecording();
}

}  // namespace
