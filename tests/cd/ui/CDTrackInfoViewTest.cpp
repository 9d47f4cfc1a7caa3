// The CD-track panel used as a person would, in a window beside the layout's
// tables: values typed in the text controls' editors, toggles, check boxes
// and buttons clicked. Each edit must reach the layout with its undo step
// and go back with the layout's undo; times typed in each x-axis unit reach
// the model in frames; warnings and refusals show as alerts; the panel
// follows the current track, also while the layout plays on the null device;
// the editor sheet opened twice keeps a single track view bound.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

#include "CDLayoutGUITestSupport.h"
#include "CDNullDevicePlayback.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ui/XAudioCDTrackID3TagsGUI.h"
#include "cd/ui/XAudioCDTrackInfoEditor.h"
#include "cd/ui/XAudioCDTrackInfoGUI.h"
#include "cd/ui/XAudioCDTrackInfoView.h"
#include "platform/corefoundation/CfString.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/controls/XTextField.h"
#include "ui/controls/XToggleButton.h"

namespace {

using cduitest::CDLayoutGUIFixture;

// A null record string reads as empty, so the tests compare texts without telling an unset field
// from an empty one.
std::string recordText(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// Puts the track panel in a window of its own, bound to the base fixture's layout. The tests work
// through type, undo and the outlets, and compare what the panel shows with what the layout holds.
class CDTrackInfoView : public CDLayoutGUIFixture {
protected:
  // The base fixture comes first because the panel is bound to its layout. The second track (index
  // 1) is then made current, which is why the tests below speak of track 1 and expect the number
  // "2" in the panel.
  void SetUp() override {
    CDLayoutGUIFixture::SetUp();
    infoWindow = std::make_unique<QWidget>();
    infoWindow->setObjectName(QStringLiteral("infoWindow"));
    infoWindow->resize(300, 720);
    auto* column = new QVBoxLayout(infoWindow.get());
    column->setContentsMargins(0, 0, 0, 0);
    info = makeRef<XAudioCDTrackInfoView>();
    column->addWidget(info->view(infoWindow.get()));
    info->setAudioCDLayout(layout);
    infoWindow->show();
    layout->setCurrentCDTrackIndex(1, true, true);
    QApplication::processEvents();
    // Closes whatever group the setup opened, so that a test's first edit does not share an undo
    // step with it.
    layout->undoManager()->endEventGroup();
  }
  // The panel is unbound while the layout still exists, then released, then its window goes; the
  // base fixture is torn down last.
  void TearDown() override {
    info->setAudioCDLayout({});
    info = {};
    infoWindow.reset();
    CDLayoutGUIFixture::TearDown();
  }
  XAudioCDTrackInfoGUI::Outlets& o() { return info->audioCDTrackInfoGUI()->outlets(); }

  // Clicks the control and types the parts into its editor's fields as the
  // type lays them out (time: hours, minutes, seconds, ms; CD time: minutes,
  // seconds, CD frames; others one field), then Return.
  void type(XTextControl* control, const std::vector<std::string>& parts) {
    // A failed ASSERT here returns from type only and the calling test runs on, so the checks
    // after the call still report.
    ASSERT_TRUE(control && control->isEnabled());
    // Ends the group of the previous edit, so each typed value gets an undo step of its own.
    layout->undoManager()->endEventGroup();
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(control->editor()) << "a click opens the editor";
    XTextControlEditorWindowController* e = control->editor();
    XTextField* fields[4] = {e->text1(), e->text2(), e->text3(), e->text4()};
    // CD time leaves the first field unused: its three parts go to text2, text3 and text4, so
    // {"00", "00", "30"} puts the 30 into text4. Other types start at text1.
    const size_t first = control->textControlType() == XTextControl::kCDTimeType ? 1 : 0;
    XTextField* last = nullptr;
    for (size_t i = 0; i < parts.size(); ++i) {
      last = fields[first + i];
      // Selecting first makes the typed keys replace the old value instead of adding to it.
      last->selectAll();
      QTest::keyClicks(last, QString::fromStdString(parts[i]));
    }
    // Return goes to the last field typed in, so parts must hold at least one entry; with none,
    // last would still be null.
    QTest::keyClick(last, Qt::Key_Return);
    QApplication::processEvents();
  }
  void type(XTextControl* control, const std::string& text) { type(control, std::vector<std::string>{text}); }
  // The open group is closed first, so that the undo takes back the finished edit as one step;
  // having nothing to undo is a failure.
  void undo() {
    layout->undoManager()->endEventGroup();
    ASSERT_TRUE(layout->undoManager()->undo());
    QApplication::processEvents();
  }
  std::string lastAlert() const { return alerts.shown.empty() ? std::string() : alerts.shown.back(); }
  // The layout's receivers of one kind.
  template <class T>
  size_t bound() {
    // Counts by dynamic_cast over the layout's receivers, each match adding 1. A view that stays
    // registered after it was replaced shows up here as a count one too high.
    size_t n = 0;
    for (const CfRef& r : layout->allReceivers()) n += dynamic_cast<T*>(r.get()) != nullptr;
    return n;
  }
  // Pending events are run first so the picture has the latest state. The result of save is not
  // checked, so a picture that cannot be written does not fail the test.
  void shoot(QWidget* w, const char* name) {
    QApplication::processEvents();
    w->grab().save(QString::fromLatin1(BREV_TEST_OUTPUT_DIR) + "/" + QString::fromLatin1(name));
  }

  std::unique_ptr<QWidget> infoWindow;
  Ref<XAudioCDTrackInfoView> info;
};

TEST_F(CDTrackInfoView, ShowsTheCurrentTrackInTheXAxisUnit) {
  layout->setCdTrackIsrcCode(1, "USS1Z9900001");
  layout->setCdTrackComment(1, "take two");
  QApplication::processEvents();
  // The expected texts come from the layout's own framesToTime, so this checks that panel and
  // layout agree in each unit, not how a unit is spelled.
  for (int32_t unit : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(unit);
    layout->setXAxisUnit(unit);
    // The notification follows the setter here and in the tests below, before the panel's texts
    // are read in the new unit.
    layout->xAxisUnitNotification();
    EXPECT_EQ(o().cdTrackStart->title().toStdString(), layout->framesToTime(int64_t(layout->cdTrackStart(1))));
    EXPECT_EQ(o().cdTrackLength->title().toStdString(), layout->framesToTime(int64_t(layout->cdTrackLength(1))));
    EXPECT_EQ(o().cdTrackPause->title().toStdString(), layout->framesToTime(int64_t(layout->cdTrackPause(1))));
  }
  // The panel counts tracks from 1, the layout from 0.
  EXPECT_EQ(o().cdTrackIndex->title(), "2");
  EXPECT_EQ(o().cdTrackIsrcCode->title(), "USS1Z9900001");
  EXPECT_EQ(o().cdTrackComment->title(), "take two");
  EXPECT_EQ(o().cdTrackPreGapMode->title().toStdString(), layout->cdTrackPreGapModeText(1));
  EXPECT_FALSE(o().cdTrackIsrcWarning->isVisible());
  shoot(infoWindow.get(), "cd-track-info-view.png");
}

TEST_F(CDTrackInfoView, TimesTypedInEachUnitReachTheModelInFrames) {
  struct Case {
    const char* what;
    int32_t unit;
    std::vector<std::string> parts;
    uint64_t frames;
  };
  // All at 44100 frames a second: 250 ms is 11025 frames, 300 ms is 13230 and 0.4 s is 17640. A CD
  // frame is 1/75 s, or 588 sample frames, so 30 of them are 17640 too.
  const Case cases[] = {
      {"time", 0, {"00", "00", "00", "250"}, 11025}, {"frames", 1, {"12345"}, 12345},
      {"milliseconds", 2, {"300"}, 13230},           {"seconds", 3, {"0.4"}, 17640},
      {"CD time", 4, {"00", "00", "30"}, 17640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layout->setXAxisUnit(c.unit);
    layout->xAxisUnitNotification();
    // Each case starts from the same pause, since the undo at the end of the loop puts this value
    // back.
    const uint64_t before = layout->cdTrackPause(1);
    type(o().cdTrackPause, c.parts);
    EXPECT_EQ(layout->cdTrackPause(1), c.frames);
    EXPECT_EQ(layout->undoManager()->undoActionName(), "Set CD-Track Pause");
    // The title is compared with the text made from the frames, not with the keys typed, so the
    // field must have been written again from the model.
    EXPECT_EQ(o().cdTrackPause->title().toStdString(), layout->framesToTime(int64_t(c.frames)));
    undo();
    EXPECT_EQ(layout->cdTrackPause(1), before);
    EXPECT_EQ(o().cdTrackPause->title().toStdString(), layout->framesToTime(int64_t(before)));
  }

  // The start in frames, the length of the first track in CD time.
  layout->setXAxisUnit(1);
  layout->xAxisUnitNotification();
  // A start 0.1 s earlier than the present one, a change small enough to be taken as typed,
  // without clipping or an alert.
  const uint64_t start = layout->cdTrackStart(1) - 4410;
  type(o().cdTrackStart, std::to_string(start));
  EXPECT_EQ(layout->cdTrackStart(1), start);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Set CD-Track Start");
  undo();
  EXPECT_EQ(layout->cdTrackStart(1), start + 4410);

  layout->setXAxisUnit(4);
  // The first track is used for the length because the last track's length cannot be set, as the
  // next test shows.
  layout->setCurrentCDTrackIndex(0, true, true);
  const uint64_t length0 = layout->cdTrackLength(0);
  type(o().cdTrackLength, {"00", "00", "45"});
  // 45 CD frames of 588 sample frames each make 26460.
  EXPECT_EQ(layout->cdTrackLength(0), 26460u) << "45 CD frames";
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Set CD-Track Length");
  undo();
  EXPECT_EQ(layout->cdTrackLength(0), length0);
  // No alert in the whole test means that no value above was refused or clipped.
  EXPECT_TRUE(alerts.shown.empty()) << lastAlert();
}

TEST_F(CDTrackInfoView, RefusedAndClippedTimesAreToldAndChangeNothingBeyondWhatFits) {
  // Milliseconds, so "100" below is 0.1 s and "30000" is half a minute.
  layout->setXAxisUnit(2);
  layout->xAxisUnitNotification();
  // The count from before both refusals; it is compared after the second, so a step recorded by
  // either one would show.
  const size_t steps = layout->undoManager()->undoCount();
  // The first track's pause, even unlocked.
  layout->setCurrentCDTrackIndex(0, true, true);
  const uint64_t pause0 = layout->cdTrackPause(0);
  type(o().cdTrackPause, "100");
  EXPECT_NE(lastAlert().find("Sorry, it is not possible to set the PreGap of the first CDTrack."), std::string::npos)
      << lastAlert();
  EXPECT_NE(lastAlert().find("According to the RedBook Standard"), std::string::npos);
  EXPECT_EQ(layout->cdTrackPause(0), pause0);
  // The refused "100" must not stay in the field: it goes back to the pause the layout still has.
  EXPECT_EQ(o().cdTrackPause->title().toStdString(), layout->framesToTime(int64_t(pause0)));
  // The last track's length: the layout's own refusal.
  layout->setCurrentCDTrackIndex(2, true, true);
  const uint64_t length2 = layout->cdTrackLength(2);
  type(o().cdTrackLength, "100");
  EXPECT_NE(lastAlert().find("Sorry, it is not possible to set the length of the last CD-Track"), std::string::npos);
  EXPECT_EQ(layout->cdTrackLength(2), length2);
  EXPECT_EQ(layout->undoManager()->undoCount(), steps) << "a refusal records no step";

  // A pause longer than the room before the track: what fits, and the tip.
  layout->setCurrentCDTrackIndex(1, true, true);
  type(o().cdTrackPause, "30000");
  EXPECT_NE(lastAlert().find("Warning: it was not possible to set the CD-Track pause to the wanted value"),
            std::string::npos)
      << lastAlert();
  EXPECT_NE(lastAlert().find("Tip: check if the other CD-Tracks"), std::string::npos);
  // The pause can reach back to the start of the track before and no further, so the largest one
  // is the distance between the two starts.
  EXPECT_EQ(layout->cdTrackPause(1), layout->cdTrackStart(1) - layout->cdTrackStart(0));
  EXPECT_EQ(o().cdTrackPause->title().toStdString(), layout->framesToTime(int64_t(layout->cdTrackPause(1))))
      << "the field shows the real value";
  // Unlike a refusal, a clipped value is a real edit with a step to undo.
  undo();

  // A locked pause.
  alerts.shown.clear();
  // The click toggles the lock, so the pause has to be unlocked up to here; the ASSERT confirms
  // that it is now locked.
  QTest::mouseClick(o().cdTrackPauseLocked, Qt::LeftButton);
  ASSERT_TRUE(layout->cdTrackPauseLocked(1));
  const uint64_t pause1 = layout->cdTrackPause(1);
  type(o().cdTrackPause, "100");
  EXPECT_NE(lastAlert().find("Sorry, the PreGap of the this CDTrack is locked."), std::string::npos) << lastAlert();
  EXPECT_EQ(layout->cdTrackPause(1), pause1);

  // Track numbers that are no track change nothing.
  for (const char* n : {"0", "-2"}) {
    // Numbers count from 1, so "0" lies just before the first track and "-2" further out. The
    // current track stays, and the field goes back to "2".
    type(o().cdTrackIndex, n);
    EXPECT_EQ(layout->currentCDTrackIndex(), 1);
    EXPECT_EQ(o().cdTrackIndex->title(), "2");
  }
}

TEST_F(CDTrackInfoView, EachEditLandsWithItsUndoStepAndTheLayoutsUndoRevertsIt) {
  using Record = XAudioCDTextRecord;
  // Takes a getter of the record as a member pointer and fetches the record anew at each call, so
  // values read before the edit, after it and after the undo all come from the layout's present
  // state.
  auto field = [this](const Ref<CfString>& (Record::*get)() const) {
    return recordText(((*layout->cdTrackCDTextRecord(1)).*get)());
  };
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<std::string()> value;
    const char* undoName;
  };
  // Read before any edit: the wanted value of the last case is its opposite, and the end of the
  // test expects it back.
  const bool mode = layout->cdTrackPreGapMode(1) != 0;
  // The lambdas run later, in the loop, and capture by reference; a case pairs an edit with the
  // way to read its value from the layout.
  const Case cases[] = {
      {"title", [&] { type(o().cdTrackTitle, "Second Song"); }, [&] { return field(&Record::cdTextTitle); },
       "Set CD-Track Title"},
      {"performer", [&] { type(o().cdTextPerformer, "The Band"); }, [&] { return field(&Record::cdTextPerformer); },
       "Set CD-Track CDText Performer"},
      {"songwriter", [&] { type(o().cdTextSongwriter, "A. Writer"); }, [&] { return field(&Record::cdTextSongWriter); },
       "Set CD-Track CDText SongWriter"},
      {"composer", [&] { type(o().cdTextComposer, "C. Omposer"); }, [&] { return field(&Record::cdTextComposer); },
       "Set CD-Track CDText Composer"},
      {"arranger", [&] { type(o().cdTextArranger, "R. Ranger"); }, [&] { return field(&Record::cdTextArranger); },
       "Set CD-Track CDText Arranger"},
      {"message", [&] { type(o().cdTextMessage, "Hello"); }, [&] { return field(&Record::cdTextMessage); },
       "Set CD-Track CDText Message"},
      {"comment", [&] { type(o().cdTrackComment, "needs a fade"); }, [&] { return layout->cdTrackComment(1); },
       "Set CD-Track CDText Comment"},
      {"ISRC typed with blanks", [&] { type(o().cdTrackIsrcCode, "US S1Z 99 00001"); },
       [&] { return layout->cdTrackIsrcCode(1); }, "Set CD-Track CDText ISRC Code"},
      {"copy protection", [&] { QTest::mouseClick(o().cdTrackCopyProtection, Qt::LeftButton); },
       [&] { return std::to_string(layout->cdTrackCopyProtection(1)); }, "Set CD-Track CP"},
      {"pre-emphasis", [&] { QTest::mouseClick(o().cdTrackPreEmphasis, Qt::LeftButton); },
       [&] { return std::to_string(layout->cdTrackPreEmphasis(1)); }, "Set CD-Track PE"},
      {"pause lock", [&] { QTest::mouseClick(o().cdTrackPauseLocked, Qt::LeftButton); },
       [&] { return std::to_string(layout->cdTrackPauseLocked(1)); }, "Lock/Unlock CD-Track PreGap"},
      {"pregap mode", [&] { QTest::mouseClick(o().cdTrackPreGapMode, Qt::LeftButton); },
       [&] { return std::to_string(layout->cdTrackPreGapMode(1)); }, "Set CD-Track PreGap Mode"},
  };
  // Matched to cases by position, so a case added or moved there needs the same change here. The
  // two "1" entries expect copy protection and pre-emphasis to start switched off; the last two
  // are worked out from the present state. The ISRC has lost the blanks it was typed with.
  const std::string wanted[] = {"Second Song",
                                "The Band",
                                "A. Writer",
                                "C. Omposer",
                                "R. Ranger",
                                "Hello",
                                "needs a fade",
                                "USS1Z9900001",
                                "1",
                                "1",
                                std::to_string(!layout->cdTrackPauseLocked(1)),
                                std::to_string(!mode)};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Groups are closed before both counts, so the difference is exactly what this edit recorded:
    // one step, not two and not a part of the step before.
    layout->undoManager()->endEventGroup();
    const std::string before = c.value();
    const size_t steps = layout->undoManager()->undoCount();
    c.edit();
    EXPECT_EQ(c.value(), wanted[i]);
    layout->undoManager()->endEventGroup();
    EXPECT_EQ(layout->undoManager()->undoCount(), steps + 1) << "one step";
    EXPECT_EQ(layout->undoManager()->undoActionName(), c.undoName);
    // Since each case is undone before the next begins, the order of the cases does not affect
    // their values.
    undo();
    EXPECT_EQ(c.value(), before);
  }
  // The panel shows what the undo restored.
  EXPECT_EQ(o().cdTrackTitle->title().toStdString(),
            field(&Record::cdTextTitle).empty() ? " " : field(&Record::cdTextTitle));
  EXPECT_FALSE(o().cdTrackCopyProtection->isChecked());
  EXPECT_EQ(o().cdTrackPreGapMode->state() == XToggleButton::kOnState, mode);
  EXPECT_TRUE(alerts.shown.empty()) << lastAlert();
}

TEST_F(CDTrackInfoView, TooLongTextsAndBadISRCsAreStoredAndFlagged) {
  // 32 characters is the longest text that passes without a mark; one more, as in the composer
  // below, sets it.
  const std::string thirtyTwo(32, 'a');
  type(o().cdTrackTitle, thirtyTwo);
  EXPECT_FALSE(o().cdTextTitleWarning->isVisible());
  EXPECT_FALSE(o().cdTextLengthWarningMessage->isVisible());
  type(o().cdTextComposer, thirtyTwo + "b");
  EXPECT_EQ(recordText(layout->cdTrackCDTextRecord(1)->cdTextComposer()), thirtyTwo + "b") << "stored";
  EXPECT_TRUE(o().cdTextComposerWarning->isVisible());
  EXPECT_TRUE(o().cdTextLengthWarningMessage->isVisible());
  // The mark belongs to the one field that is too long, while the length message is shared by all
  // of them.
  EXPECT_FALSE(o().cdTextTitleWarning->isVisible());
  // With two texts too long, shortening the composer clears its own mark only. The shared message
  // goes when the last long text is gone.
  type(o().cdTextMessage, thirtyTwo + "c");
  type(o().cdTextComposer, "short");
  EXPECT_FALSE(o().cdTextComposerWarning->isVisible());
  EXPECT_TRUE(o().cdTextLengthWarningMessage->isVisible()) << "the message is still too long";
  type(o().cdTextMessage, "short");
  EXPECT_FALSE(o().cdTextLengthWarningMessage->isVisible());

  // Too long a text is marked in the panel without an alert, so the first alert seen below is the
  // one for the ISRC.
  ASSERT_TRUE(alerts.shown.empty());
  type(o().cdTrackIsrcCode, "ABC 123");
  EXPECT_NE(lastAlert().find("WARNING: invalid ISRC code format."), std::string::npos) << lastAlert();
  EXPECT_NE(lastAlert().find("CCXXXYYNNNNN"), std::string::npos);
  // The alert warns but does not refuse: the code is stored, without its blank, and stays marked
  // until a well-formed one replaces it.
  EXPECT_EQ(layout->cdTrackIsrcCode(1), "ABC123") << "stored after the alert";
  EXPECT_TRUE(o().cdTrackIsrcWarning->isVisible());
  alerts.shown.clear();
  type(o().cdTrackIsrcCode, "USS1Z9900001");
  EXPECT_FALSE(o().cdTrackIsrcWarning->isVisible());
  EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(CDTrackInfoView, CopiesTheCDTextToTheNextAndToAllTracks) {
  // The track being copied from is index 1, so there is one track after it and one before it to
  // tell the two buttons apart.
  type(o().cdTrackTitle, "Middle");
  type(o().cdTextPerformer, "Singer");
  type(o().cdTrackIsrcCode, "USS1Z9900007");
  layout->undoManager()->endEventGroup();
  QTest::mouseClick(o().cdTextCopyToNext, Qt::LeftButton);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Copy CDText");
  EXPECT_EQ(recordText(layout->cdTrackCDTextRecord(2)->cdTextPerformer()), "Singer");
  // A copied ISRC is not repeated but counted on: 00007 on this track gives 00008 on the next.
  EXPECT_EQ(layout->cdTrackIsrcCode(2), "USS1Z9900008") << "the next designation code";
  EXPECT_NE(layout->cdTrackTitle(2), "Middle") << "each track keeps its title";
  // Copying to the next track leaves the one before untouched; only the copy to all, below,
  // reaches it.
  EXPECT_NE(recordText(layout->cdTrackCDTextRecord(0)->cdTextPerformer()), "Singer");
  // Ends the first copy's group, so the second copy does not fall into the same undo step.
  layout->undoManager()->endEventGroup();
  QTest::mouseClick(o().cdTextCopyToAll, Qt::LeftButton);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Copy CDTexts");
  EXPECT_EQ(recordText(layout->cdTrackCDTextRecord(0)->cdTextPerformer()), "Singer");
  EXPECT_NE(layout->cdTrackTitle(0), "Middle");
  EXPECT_EQ(o().cdTrackTitle->title(), "Middle");
}

TEST_F(CDTrackInfoView, FollowsTheCurrentTrackFromTablesArrowsAndNumberAlsoWhilePlaying) {
  // Checks the number, the start time and the track ID together, so a panel that only partly
  // follows the current track fails.
  auto shows = [this](int64_t i) {
    EXPECT_EQ(o().cdTrackIndex->title().toStdString(), std::to_string(i + 1));
    EXPECT_EQ(o().cdTrackStart->title().toStdString(), layout->framesToTime(int64_t(layout->cdTrackStart(i))));
    EXPECT_EQ(info->audioCDTrackInfoGUI()->cdTrackID(), uint64_t(i));
  };
  layout->setXAxisUnit(1);
  layout->xAxisUnitNotification();
  clickRow(tracks(), 2);
  shows(2);
  QTest::mouseClick(o().cdTrackIndexDown, Qt::LeftButton);
  shows(1);
  QTest::mouseClick(o().cdTrackIndexDown, Qt::LeftButton);
  shows(0);
  // Pressed on the first track, the down arrow stays there and does not wrap round to the last.
  QTest::mouseClick(o().cdTrackIndexDown, Qt::LeftButton);
  shows(0);
  QTest::mouseClick(o().cdTrackIndexUp, Qt::LeftButton);
  shows(1);
  // The typed number counts from 1, so "3" makes index 2 current.
  type(o().cdTrackIndex, "3");
  shows(2);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 2) << "the track's region becomes current";

  // While the layout plays on the null device.
  cduitest::NullDevicePlayback device(*layout);
  // Skipped only at this point, so the checks without playback have already run on a machine that
  // has no null device.
  if (device.noDevice()) GTEST_SKIP() << "no null device";
  ASSERT_TRUE(device.ready());
  // The first track's play button in the table: current, and playing.
  auto* speaker = cellWidget<XButton>(tracks(), 0, "speaker");
  ASSERT_TRUE(speaker);
  QTest::mouseClick(speaker, Qt::LeftButton);
  ASSERT_TRUE(layout->isPlaying());
  shows(0);
  const uint64_t from = layout->currentPosition();
  // Waits for 2000 frames, about 45 ms of sound, but for 3 seconds at most, so a device that
  // stands still fails the test instead of hanging it. Events are run meanwhile to keep the window
  // alive.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (layout->currentPosition() < from + 2000 && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(layout->currentPosition(), from + 2000) << "playback moves on the null device";
  // Choosing another row while playing changes the current track and the panel, but does not stop
  // the playback.
  clickRow(tracks(), 2);
  EXPECT_TRUE(layout->isPlaying());
  shows(2);
  QTest::mouseClick(o().cdTrackIndexDown, Qt::LeftButton);
  shows(1);
  // Another track's play button while playing.
  QTest::mouseClick(cellWidget<XButton>(tracks(), 2, "speaker"), Qt::LeftButton);
  EXPECT_TRUE(layout->isPlaying());
  shows(2);
  // An edit while playing reaches the model and the panel.
  type(o().cdTrackTitle, "Live");
  // The index is asked from the layout and not written as 2, so the check holds for whichever
  // track is current by then.
  EXPECT_EQ(layout->cdTrackTitle(layout->currentCDTrackIndex()), "Live");
}

TEST_F(CDTrackInfoView, TrackID3TagsEditTheCurrentTracksRecordAndTheAlbumStaysWithTheDisc) {
  XAudioCDTrackID3TagsGUI* id3 = info->audioCDTrackID3TagsGUI();
  QLineEdit* title = id3->fields().title;
  ASSERT_TRUE(title && title->isEnabled());
  // These tags are plain line edits without a pop-up editor, so the test focuses, selects and
  // types in the field itself instead of calling type.
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "From ID3");
  QTest::keyClick(title, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(layout->cdTrackTitle(1), "From ID3");
  EXPECT_EQ(o().cdTrackTitle->title(), "From ID3") << "the CD-Text title is the same text";
  // The other direction: a performer typed in the CD-Text control must show up as the artist tag.
  type(o().cdTextPerformer, "Shared Artist");
  EXPECT_EQ(id3->fields().artist->text(), "Shared Artist");
  clickRow(tracks(), 0);
  EXPECT_NE(id3->fields().title->text(), "From ID3") << "the tags follow the current track";

  // Kept to show that the click on the album button brings only the alert and leaves the record as
  // it was.
  const std::string album = recordText(layout->cdTrackCDTextRecord(0)->id3Album());
  QTest::mouseClick(id3->fields().albumButton, Qt::LeftButton);
  EXPECT_NE(lastAlert().find("Sorry, you cannot enter the Album ID3-Tag individually for each CD-Track"),
            std::string::npos)
      << lastAlert();
  EXPECT_NE(lastAlert().find("Enter the Album ID3-Tag for the AudioCD Info, instead."), std::string::npos);
  EXPECT_EQ(recordText(layout->cdTrackCDTextRecord(0)->id3Album()), album);
}

// The track's tags show what its files get: without a performer of its own
// the disc's, the album from the disc's title; shown, never stored.
TEST_F(CDTrackInfoView, TrackID3ArtistAndAlbumShowWhatTheTracksFilesCarry) {
  XAudioCDTrackID3TagsGUI* id3 = info->audioCDTrackID3TagsGUI();
  QLineEdit* artist = id3->fields().artist;
  ASSERT_TRUE(artist && id3->fields().albumButton);
  const Ref<CfString> none = CfString::fromUTF8("");
  // Both tracks looked at below lose their own performer and album, so whatever the tags show must
  // come from the disc.
  for (int64_t i : {0, 1}) {
    layout->cdTrackCDTextRecord(i)->setCdTextPerformer(none);
    layout->cdTrackCDTextRecord(i)->setId3Album(none);
  }
  Ref<XAudioCDTextRecord> disc = layout->audioCDTextRecord();
  ASSERT_TRUE(disc);
  // The disc's own album tag is emptied as well, which leaves its title as the only source for the
  // album shown.
  disc->setId3Album(none);
  disc->setCdTextTitle(CfString::fromUTF8("Disc Title"));
  disc->setCdTextPerformer(CfString::fromUTF8("Disc Band"));
  QApplication::processEvents();
  EXPECT_EQ(artist->text(), "Disc Band");
  EXPECT_EQ(id3->fields().albumButton->text(), "Disc Title");
  // The file tags say the same.
  Ref<XAudioCDTextRecord> tags = layout->fileTagRecord(layout->cdTrackCDTextRecord(1).get());
  EXPECT_EQ(recordText(tags->cdTextPerformer()), artist->text().toStdString());

  // Leaving the field untouched stores nothing on the track.
  artist->setFocus();
  // Return on the untouched field confirms the text "Disc Band", which is only borrowed from the
  // disc. Were it stored, the track would no longer follow the disc's performer.
  QTest::keyClick(artist, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(recordText(layout->cdTrackCDTextRecord(1)->cdTextPerformer()), "");

  // The track's own performer wins; another track still shows the disc's,
  // and follows a change of it.
  type(o().cdTextPerformer, "Guest");
  EXPECT_EQ(artist->text(), "Guest");
  clickRow(tracks(), 0);
  EXPECT_EQ(artist->text(), "Disc Band");
  // The first track still has no performer of its own, so a change on the disc must reach the tag
  // shown for it.
  disc->setCdTextPerformer(CfString::fromUTF8("Renamed Band"));
  QApplication::processEvents();
  EXPECT_EQ(artist->text(), "Renamed Band");
  // Typed in the tag, the artist becomes the track's performer.
  artist->setFocus();
  artist->selectAll();
  QTest::keyClicks(artist, "Solo");
  QTest::keyClick(artist, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(recordText(layout->cdTrackCDTextRecord(0)->cdTextPerformer()), "Solo");
}

TEST_F(CDTrackInfoView, TheSheetEditsTheSameTrackAndOpenedTwiceKeepsOneTrackViewBound) {
  // The count of bound track views is the thread of this test: 1 for the panel alone, 2 with the
  // sheet, and still 2 after the sheet is opened again.
  EXPECT_EQ(bound<XAudioCDTrackInfoGUI>(), 1u);
  XAudioCDTrackInfoGUI* gui = info->audioCDTrackInfoGUI();
  QTest::mouseClick(o().editAudioCDTrackInfoButton, Qt::LeftButton);
  XAudioCDTrackInfoEditor* editor = gui->audioCDTrackInfoEditor();
  ASSERT_TRUE(editor);
  QDialog* sheet = editor->window();
  ASSERT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet->parentWidget(), infoWindow.get());
  XAudioCDTrackInfoView* inner = gui->audioCDTrackInfoEditorView();
  ASSERT_TRUE(inner);
  XAudioCDTrackInfoGUI::Outlets& s = inner->audioCDTrackInfoGUI()->outlets();
  // The view inside the sheet hides the button that opens the sheet, so a sheet cannot be opened
  // from within itself.
  EXPECT_FALSE(s.editAudioCDTrackInfoButton->isVisible());
  EXPECT_EQ(s.cdTrackIndex->title(), "2");
  EXPECT_EQ(bound<XAudioCDTrackInfoGUI>(), 2u);
  // An edit in the sheet reaches the panel through the layout.
  type(s.cdTrackTitle, "Typed In The Sheet");
  EXPECT_EQ(layout->cdTrackTitle(1), "Typed In The Sheet");
  EXPECT_EQ(o().cdTrackTitle->title(), "Typed In The Sheet");
  shoot(sheet, "cd-track-info-sheet.png");
  QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());

  QTest::mouseClick(o().editAudioCDTrackInfoButton, Qt::LeftButton);
  // Widgets given to deleteLater go only when their deferred delete is handled; this forces it, so
  // the counts below do not include a view that is already on its way out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(gui->audioCDTrackInfoEditor(), editor) << "the window controller is kept";
  EXPECT_TRUE(sheet->isVisible());
  // The second opening makes a new view. The old pointer is only compared here, and s, which
  // refers to the old view's outlets, is not used from here on.
  EXPECT_NE(gui->audioCDTrackInfoEditorView(), inner);
  EXPECT_EQ(bound<XAudioCDTrackInfoGUI>(), 2u) << "the previous sheet view left the layout";
  EXPECT_EQ(bound<XAudioCDTrackID3TagsGUI>(), 2u);
  // One widget of this name in the container shows that the new view took the old one's place and
  // was not added beside it.
  EXPECT_EQ(editor->cdTrackInfoViewContainer()->findChildren<QWidget*>(QStringLiteral("XAudioCDTrackInfoView")).size(),
            1);
  QTest::mouseClick(editor->doneButton(), Qt::LeftButton);

  // Without CD tracks there is nothing to edit: told, no sheet.
  auto empty = makeRef<XAudioCDLayout>(2, 0);
  auto other = makeRef<XAudioCDTrackInfoView>();
  QWidget* view = other->view(infoWindow.get());
  other->setAudioCDLayout(empty);
  XAudioCDTrackInfoGUI::Outlets& e = other->audioCDTrackInfoGUI()->outlets();
  // With no current track the number is a dash and the controls are switched off.
  EXPECT_EQ(e.cdTrackIndex->title(), "-");
  EXPECT_FALSE(e.cdTrackTitle->isEnabled());
  EXPECT_FALSE(e.cdTrackPreGapMode->isEnabled());
  EXPECT_FALSE(e.editAudioCDTrackInfoButton->isEnabled());
  // Called directly because the button is disabled and a click on it would do nothing; the method
  // must refuse by itself.
  other->audioCDTrackInfoGUI()->showAudioCDTrackInfoEditor(view);
  EXPECT_NE(lastAlert().find("Sorry, there is not any selected CD-Track"), std::string::npos) << lastAlert();
  EXPECT_FALSE(other->audioCDTrackInfoGUI()->audioCDTrackInfoEditor());
  // The same order as in TearDown: unbind the panel, release it, then dispose of its layout.
  other->setAudioCDLayout({});
  other = {};
  empty->dispose();
}

}  // namespace
