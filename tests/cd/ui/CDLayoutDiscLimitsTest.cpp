// A CD's limits in the layout's window: Ctrl+D on a disc of 99 tracks tells
// that a CD holds no more and makes none, and a disc past 79:59:74 says so
// beside its length.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "../layout/LayoutTestSupport.h"
#include "CDUITestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutBurning.h"
#include "cd/ui/XAudioCDLayoutViewController.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/controls/XElidedLabel.h"

namespace {

// Counts the burns it is handed and burns nothing.
class CountingBurner : public XAudioCDBurner {
public:
  // Returns true and leaves the error argument alone, so a burn that gets this far counts as a
  // success, and calls tells one handed over from one refused earlier.
  bool burn(const CfURL*, const XAudioCDTextRecord*, const std::vector<Ref<XAudioCDTrack>>*, QWidget*,
            Ref<XError>*) override {
    ++calls;
    return true;
  }
  int calls = 0;
};

class CDLayoutDiscLimits : public ::testing::Test {
protected:
  // Sample frames in a second at the 44100 Hz of the sox-made files. The track step kSecond / 20
  // is therefore 2205 frames.
  static constexpr uint64_t kSecond = 44100;
  // Builds a shown window over a project whose layout holds three files of two seconds, six
  // seconds of audio in all. An ASSERT that fails here skips the test body, but TearDown still
  // runs.
  void SetUp() override {
    cduitest::app();
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    layout = project->docsListController()->audioCDLayout();
    ASSERT_TRUE(layout);
    for (const char* name : {"one", "two", "three"}) {
      const std::string f = dir.file(std::string(name) + ".wav");
      ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + f + "' synth 2 sine 440 vol 0.5"));
      ASSERT_TRUE(
          layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 0, nullptr, {}, true, nullptr, nullptr));
    }
    window = std::make_unique<QWidget>();
    window->resize(1400, 900);
    vc = makeRef<XAudioCDLayoutViewController>();
    vc->view(window.get())->setGeometry(0, 0, 1400, 900);
    vc->setDocsListController(project->docsListController());
    window->show();
    QApplication::processEvents();
  }
  // The controller is released before the window that holds its view. The project is tested for
  // null because a failed SetUp can leave it unset, and the default manager is cleared because it
  // is static state that would outlast the fixture.
  void TearDown() override {
    vc = {};
    window.reset();
    if (project) project->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  QWidget* keyTarget() const { return window->findChild<QWidget*>(QStringLiteral("audioCDLayoutContainer")); }
  // A missing label gives an empty string instead of a null access. The label is found by its
  // object name, and text() is the whole text, even where the widget shows less of it.
  QString lengthText() const {
    auto* l = window->findChild<QLabel*>(QStringLiteral("audioCDInfo"));
    return l ? l->text() : QString();
  }
  // Pending events run first so that the picture shows the current state. No expectation depends
  // on the picture.
  void grab(const char* name) {
    QApplication::processEvents();
    window->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/") + QString::fromLatin1(name));
  }

  // Members are destroyed in reverse order, so the directory with the sound files goes after the
  // project and layout that were given them.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioCDLayout> layout;
  std::unique_ptr<QWidget> window;
  Ref<XAudioCDLayoutViewController> vc;
  // Records each alert as one string, the message and the further text joined by "|". Tests clear
  // shown just before an action, so that the count covers that action alone.
  layouttest::ScriptedAlerts alerts;
};

TEST_F(CDLayoutDiscLimits, CtrlDOnANinetyNineTrackDiscTellsThatACDHoldsNoMore) {
  // Tracks a twentieth of a second apart, pauses 0, to 99.
  for (uint64_t f = layout->cdTrackStart(0) + kSecond / 20; layout->numOfCDTracks() < 99; f += kSecond / 20) {
    // The loop header still advances f here, so a frame that already starts a track is stepped
    // over.
    if (layout->isAFrameOnCDTrackStart(f)) continue;
    // The track count ends the loop and grows only by a split that succeeds, so the ASSERT also
    // keeps a refused split from looping on.
    ASSERT_TRUE(layout->splitCDTrack(nullptr, f, 0, nullptr));
  }
  QApplication::processEvents();
  ASSERT_NE(keyTarget(), nullptr);
  // The playback in the last track, a person's Ctrl+D.
  layout->setCurrentPosition(layout->audioCDLength() - kSecond);
  alerts.shown.clear();
  QTest::keyClick(keyTarget(), Qt::Key_D, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(alerts.shown.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(
      alerts.shown[0].rfind("Sorry, a CD holds at most 99 tracks.|This AudioCD Layout holds 99 CD-Tracks already.", 0),
      0u)
      << alerts.shown[0];
  EXPECT_EQ(layout->numOfCDTracks(), 99);
  grab("cd-layout-99-tracks.png");

  // With one track fewer, the same keys split.
  layout->doRemoveCDTrack(98);
  alerts.shown.clear();
  QTest::keyClick(keyTarget(), Qt::Key_D, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(layout->numOfCDTracks(), 99);
  for (const std::string& a : alerts.shown) EXPECT_EQ(a.find("at most 99"), std::string::npos) << a;
}

TEST_F(CDLayoutDiscLimits, ADiscPastEightyMinutesSaysSoBesideItsLength) {
  EXPECT_FALSE(lengthText().contains(QStringLiteral("Longer than a CD"))) << lengthText().toStdString();
  const std::string f = dir.file("late.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + f + "' synth 3 sine 660 vol 0.5"));
  // Three minutes of song after 80 minutes of pause.
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 80 * 60 * 1000, nullptr, {}, true, nullptr,
                                               nullptr));
  QApplication::processEvents();
  // The pause alone is 4,800,000 ms, which is 80:00:00. With 75 CD frames to a second, 79:59:74 is
  // the last address before it.
  EXPECT_TRUE(layout->isLongerThanACD());
  EXPECT_TRUE(lengthText().startsWith(QStringLiteral("Longer than a CD holds (79:59:74) - 44.1 kHz - Total Length: ")))
      << lengthText().toStdString();
  // Shown first, so that a narrow label still shows it.
  auto* label = window->findChild<XElidedLabel*>(QStringLiteral("audioCDInfo"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->shownText().startsWith(QStringLiteral("Longer than a CD"))) << label->shownText().toStdString();
  EXPECT_EQ(label->toolTip(), lengthText()) << "the whole text where it gives way";
  grab("cd-layout-longer-than-a-cd.png");
  // Back within a CD, the words go.
  layout->removeAudioCDRegion(layout->audioCDRegionAtIndex(3)->uniqueID(), true);
  QApplication::processEvents();
  EXPECT_FALSE(lengthText().contains(QStringLiteral("Longer than a CD"))) << lengthText().toStdString();
}

// Each case calls burnCDROM for its result and error, and a refused one then goes through
// burnCDROMCommand for the alert. The static burner is replaced for the length of the test.
TEST_F(CDLayoutDiscLimits, TheBurnRefusesWhatACDCannotHoldAndAsksBeforeADiscPastEightyMinutes) {
  auto burner = makeRef<CountingBurner>();
  XAudioCDLayoutBurning::setAudioCDBurner(burner);
  // Tracks a twentieth of a second apart, with a title and a performer each.
  auto tracksOf = [&](int n, size_t titleLength) {
    std::vector<Ref<XAudioCDTrack>> tracks;
    for (int k = 0; k < n; ++k) {
      auto r = makeRef<XAudioCDTextRecord>();
      r->setCdTextTitle(CfString::fromUTF8(std::string(titleLength, 't')));
      r->setCdTextPerformer(CfString::fromUTF8(std::string(20, 'p')));
      const uint64_t start = layout->cdTrackStart(0) + uint64_t(k) * kSecond / 20;
      // Only the first track keeps a pause. Even the 100th starts just 99 * 2205 = 218,295 frames
      // (4.95 s) after the first, inside the six seconds of audio.
      tracks.push_back(makeRef<XAudioCDTrack>(start, k == 0 ? layout->cdTrackPause(0) : 0, r.get()));
    }
    return tracks;
  };
  struct Case {
    const char* what;
    int tracks;
    size_t titleLength;
    bool writeCDTexts;
    OSStatus refused;  // 0: handed to the burner
    const char* told;
  };
  // The CD-Text cases differ in one thing at a time. 99 titles of 40 with performers of 20 make
  // 5,940 characters and are refused; the same tracks pass with CD-Text off, or with titles of 4,
  // which make 2,376.
  const Case cases[] = {
      {"100 tracks", 100, 4, true, kXAudioCDLayoutErrLocw, "Sorry, a CD holds at most 99 tracks."},
      {"a CD-Text too long", 99, 40, true, kXDDP_CDTextErrTooManyPacks, "Sorry, the CD-Text is too long for a CD"},
      {"the same without CD-Text", 99, 40, false, 0, nullptr},
      {"99 tracks of short titles", 99, 4, true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layout->setCdTracksList(tracksOf(c.tracks, c.titleLength));
    manager->setAudioCDWriteCDTexts(c.writeCDTexts);
    // The counter runs on over the cases, so each one compares against its own starting value.
    const int before = burner->calls;
    Ref<XError> error;
    EXPECT_EQ(XAudioCDLayoutBurning::burnCDROM(*layout, nullptr, &error), c.refused == 0);
    EXPECT_EQ(burner->calls - before, c.refused == 0 ? 1 : 0);
    // An accepted case has no error to look at and a null told, so the checks below must not be
    // reached.
    if (c.refused == 0) continue;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), c.refused);
    // The command tells it, with its reason.
    alerts.shown.clear();
    XAudioCDLayoutBurning::burnCDROMCommand(*layout, nullptr);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].rfind(c.told, 0), 0u) << alerts.shown[0];
    EXPECT_NE(alerts.shown[0].find(error->localizedFailureReason()), std::string::npos) << alerts.shown[0];
    // Still measured from before the direct call, so neither it nor the command reached the
    // burner.
    EXPECT_EQ(burner->calls - before, 0);
  }
  manager->setAudioCDWriteCDTexts(true);

  // Past 80 minutes the command asks first; Cancel burns nothing.
  layout->setCdTracksList(tracksOf(3, 4));
  const std::string f = dir.file("late.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + f + "' synth 3 sine 660 vol 0.5"));
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 80 * 60 * 1000, nullptr, {}, true, nullptr,
                                               nullptr));
  alerts.shown.clear();
  // The scripted answer must be in place before the command runs, as it stands for the click on
  // the second button, Cancel.
  alerts.answers = {kAlertSecondButtonReturn};
  const int before = burner->calls;
  XAudioCDLayoutBurning::burnCDROMCommand(*layout, nullptr);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("longer than a CD holds (79:59:74). Do you wish to continue?|The disc will be burned"),
            std::string::npos)
      << alerts.shown[0];
  EXPECT_EQ(burner->calls, before);
  XAudioCDLayoutBurning::setAudioCDBurner({});
}

}  // namespace
