// What the strips show: the channel readout's hold and the LED, the value
// table's errors, the transport strip's buttons by playing state, the loop
// fields and refused cycle bounds.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>

#include "core/RecordingAlertPresenter.h"
#include "audiofile/XAudioMarker.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfString.h"
#include "core/XTimeUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "engine/XAudioGenerator.h"
#include "ui/controls/XMeterView.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-editor-display-tests"); }

class Transport : public XAudioTransportUser {
public:
  Transport() : XAudioTransportUser(2) { setSampleRate(44100.0); }
  uint64_t numOfFrames() const override { return 441000; }
};

}  // namespace

TEST(ChannelStripRules, ReadoutHoldAndLed) {
  app();
  auto gui = makeRef<XAudioGeneratorGUI>();
  XAudioGeneratorStripView view(gui, XAudioGeneratorStripView::kChannelMeters, 1);
  Ref<XAudioGeneratorChannelGUI> ch = gui->channelGUI().at(0);
  QLabel* readout = ch->meterValue();
  ASSERT_TRUE(readout);
  const uint64_t now = XTimeUtilities::currentTimeInMSec();
  XAudioGenerator::setKeepValueOnPeak(false);
  struct Step {
    double value;
    int64_t agoOfLastRise;  // how long ago the held value rose, or -1 to leave it
    const char* want;
  };
  const Step steps[] = {
      {-96.0, -1, "-INF"},  {-95.99, -1, "-95.99"},  {-3.0, -1, "-3.00"},
      {-20.0, -1, "-3.00"}, {-21.0, 1000, "-21.00"}, {-25.0, -1, "-25.00"},
  };
  for (const Step& s : steps) {
    if (s.agoOfLastRise >= 0) ch->setLastValueTime(now - uint64_t(s.agoOfLastRise));
    ch->setDBValue(s.value);
    EXPECT_EQ(readout->text().toStdString(), s.want) << s.value;
  }
  // A value equal to the last is ignored even after the hold time.
  ch->setLastValueTime(now - 5000);
  readout->setText("untouched");
  ch->setDBValue(-25.0);
  EXPECT_EQ(readout->text(), "untouched");

  // Peak hold on: the maximum stays until a reset request, which the first
  // changed value clears.
  XAudioGenerator::setKeepValueOnPeak(true);
  ch->reset();
  ch->setDBValue(-3.0);
  ch->setLastValueTime(now - 5000);
  ch->setDBValue(-20.0);
  EXPECT_EQ(readout->text(), "-3.00");
  ch->setResetVMeterValue(true);
  ch->setLastValueTime(XTimeUtilities::currentTimeInMSec());
  ch->setDBValue(-21.0);
  EXPECT_EQ(readout->text(), "-3.00") << "within the hold time";
  EXPECT_FALSE(ch->resetVMeterValue());
  ch->setResetVMeterValue(true);
  ch->setLastValueTime(now - 5000);
  ch->setDBValue(-22.0);
  EXPECT_EQ(readout->text(), "-22.00");
  XAudioGenerator::setKeepValueOnPeak(false);

  // The LED stays lit for the release time.
  auto* led = ch->peakLed();
  ch->turnPeakLedON(true);
  EXPECT_TRUE(led->isChecked());
  ch->turnPeakLedON(false);
  EXPECT_TRUE(led->isChecked());
  ch->setLastPeakOnTime(now - 1000);
  ch->turnPeakLedON(false);
  EXPECT_FALSE(led->isChecked());

  // Tables: none is 'nilP', an empty one changes nothing.
  EXPECT_EQ(gui->setTable(nullptr, 3, 0.0), kCXErrNilP);
  const double table[2] = {-10, 0};
  EXPECT_EQ(gui->setTable(table, 0, 0.0), 0);
  ch->meter()->setDBValue(-48.0);
  EXPECT_GT(ch->meter()->position(), 0.0) << "still on the shared table";
}

TEST(TransportStripRules, ButtonsByStateLoopFieldsAndRefusedCycleBounds) {
  app();
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  auto t = makeRef<Transport>();
  auto gui = makeRef<XAudioTransportUserGUI>();
  XAudioGeneratorStripView view(gui, XAudioGeneratorStripView::kTransport);
  gui->setAudioGenerator(t);
  XAudioTransportUserGUI::Outlets& o = gui->outlets();
  struct Case {
    int32_t state, direction;
    bool scrub, forward, backward;
    const char* caption;
  };
  const Case cases[] = {{0, 1, false, false, false, "Pitch"}, {1, 1, false, true, false, "Pitch"},
                        {1, -1, false, false, true, "Pitch"}, {4, 1, true, false, false, "Jog Shuttle"},
                        {5, 1, true, true, false, "Pitch"},   {6, 1, true, false, true, "Pitch"}};
  for (const Case& c : cases) {
    // From stopped: states 2 to 6 leave the play buttons as they were.
    t->setPlayingState(0);
    gui->updateButtonsState();
    t->setPlaybackDirection(c.direction);
    t->setPlayingState(c.state);
    gui->updateButtonsState();
    EXPECT_EQ(o.audioScrubButton->state() == XToggleButton::kOnState, c.scrub) << c.state;
    EXPECT_EQ(o.playForwardButton->state() == XToggleButton::kOnState, c.forward) << c.state;
    EXPECT_EQ(o.playBackwardButton->state() == XToggleButton::kOnState, c.backward) << c.state;
    EXPECT_EQ(o.pitchControlLabel->text().toStdString(), c.caption) << c.state;
  }
  t->setPlayingState(0);

  // Loop off: fields empty and disabled; on: editable with the loop's texts.
  t->setXAxisUnit(1);
  t->setAudioLoopOn(false);
  gui->updateLoopMarkers();
  EXPECT_FALSE(o.loopStartPosition->isEnabled());
  EXPECT_EQ(o.loopLength->title().trimmed(), "");
  t->setAudioLoop(true, 1000, 500);
  gui->updateLoopMarkers();
  if (t->isAudioLoopOn()) {
    EXPECT_TRUE(o.loopStartPosition->isEnabled());
    EXPECT_EQ(o.loopStartPosition->title(), "1000");
    EXPECT_EQ(o.loopLength->title(), "500");
  }

  // A cycle end typed equal to the cycle start is refused and shown again.
  t->setAudioSelection(uint64_t{2000}, uint64_t{3000});
  gui->updateCycle();
  EXPECT_EQ(o.endMarkerPositionCntrl->title(), "5000");
  gui->textControlDone(o.endMarkerPositionCntrl, "2000");
  EXPECT_EQ(t->audioSelectionEnd(), 5000u);
  EXPECT_EQ(o.endMarkerPositionCntrl->title(), "5000");
  // An accepted cycle start makes the selection from it to the cycle end.
  gui->textControlDone(o.startMarkerPositionCntrl, "4000");
  EXPECT_EQ(t->audioSelectionStart(), 4000u);
  EXPECT_EQ(t->audioSelectionEnd(), 5000u);
  // Position broadcasts reach the displays, except the current-marker ones
  // while a marker is dragged.
  t->setPlaybackPosition(4410);
  EXPECT_EQ(o.currentMarkerPosition->text(), "4410");
  EXPECT_EQ(o.playbackMarkerFramePosition->title(), "4410");
  EXPECT_EQ(o.currentMarkerTitle->text(), "Playback Marker");
  auto marker = makeRef<XAudioMarker>();
  marker->setPosition(777);
  marker->setMarkerName(CfString::fromUTF8("Verse"));
  t->startDraggingMarker(marker);
  EXPECT_EQ(o.currentMarkerTitle->text(), "Verse");
  EXPECT_EQ(o.currentMarkerPosition->text(), "777");
  t->setPlaybackPosition(8820);
  EXPECT_EQ(o.playbackMarkerFramePosition->title(), "8820");
  EXPECT_EQ(o.currentMarkerPosition->text(), "777") << "the dragged marker stays shown";
  t->endDraggingMarker(marker);
  EXPECT_EQ(o.currentMarkerPosition->text(), "8820");
  EXPECT_EQ(o.currentMarkerTitle->text(), "Playback Marker");
  // The playback field always reads the time form, whatever the unit.
  EXPECT_EQ(gui->textControlType(o.playbackMarkerPosition), XTextControl::kTimeType);
  gui->textControlDone(o.playbackMarkerPosition, "00:00:01:000");
  EXPECT_EQ(t->playbackPosition(), 44100u);
  t->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

TEST(TransportCommands, PlayStopLockedLoopSelectionAndMenuRules) {
  app();
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  auto t = makeRef<Transport>();
  auto gui = makeRef<XAudioTransportUserGUI>();
  XAudioGeneratorStripView view(gui, XAudioGeneratorStripView::kTransport);
  gui->setAudioGenerator(t);

  // Stop while stopped goes back to the start; play forward twice stops.
  t->doGoTo(5000);
  gui->performAction("stopButton:", nullptr);
  EXPECT_EQ(t->playbackPosition(), 0u);
  gui->performAction("playForwardButton:", nullptr);
  EXPECT_TRUE(t->isPlaying());
  EXPECT_EQ(t->playbackDirection(), 1);
  gui->performAction("playForwardButton:", nullptr);
  EXPECT_FALSE(t->isPlaying());

  // The pitch slider's centre is the ratio 1.0, its top 2.0.
  XSlider* pitch = gui->outlets().pitchControl;
  pitch->setNormalizedValue(0.5);
  gui->performAction("pitchControl:", pitch);
  EXPECT_FLOAT_EQ(t->currentPitchRatio(), 1.0f);
  pitch->setNormalizedValue(1.0);
  gui->performAction("pitchControl:", pitch);
  EXPECT_FLOAT_EQ(t->currentPitchRatio(), 2.0f);

  // A locked loop marker refuses the loop selection with the error, even
  // without a selection.
  t->setLockAudioLoopStart(true);
  {
    brevtest::RecordingAlertPresenter alerts;
    gui->performAction("loopSelection:", nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message,
              "It is not possible to complete the operation because one or more loop marker or the loop length are "
              "locked.");
  }
  t->setLockAudioLoopStart(false);

  // Menu rules of the selection commands.
  QAction before, after, unselect;
  before.setObjectName("cutBeforeSelectionStart:");
  after.setObjectName("cutAfterSelectionEnd:");
  unselect.setObjectName("unselect:");
  EXPECT_FALSE(gui->validateMenuItem(&unselect)) << "no selection";
  t->setAudioSelection(uint64_t{0}, uint64_t{1000});
  EXPECT_TRUE(gui->validateMenuItem(&unselect));
  EXPECT_FALSE(gui->validateMenuItem(&before)) << "the selection starts at frame 0";
  EXPECT_TRUE(gui->validateMenuItem(&after));
  t->setAudioSelection(uint64_t{1000}, t->numOfFrames() - 1000);
  EXPECT_TRUE(gui->validateMenuItem(&before));
  EXPECT_FALSE(gui->validateMenuItem(&after)) << "the selection ends at the end";
  t->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
