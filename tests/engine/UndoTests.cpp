/*
 * Checks that an audio generator can be returned to a stored state, through its undo manager,
 * through state dictionaries handed to it directly, and through project restore. A snapshot has to
 * be taken before the change it is meant to reverse, which is why setupUndo runs ahead of the
 * setters. The last test covers alerts and the question asked on closing. The undo switch and the
 * installed alert presenter are shared by the whole process, so the tests that change them put
 * them back.
 */
#include <gtest/gtest.h>

#include "SourceTestSupport.h"
#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/UndoManager.h"
#include "project/XAudioProjectDocument.h"

using enginetest::MessageLog;

namespace {
// Moves the settings away from the values the undo test expects back, so a setting that the
// restore leaves out shows up as a failed check.
void changeEverything(XAudioGenerator& s) {
  s.setIsON(true);
  s.setMuted(true);
  s.setSoloMode(true);
  s.setMonoMode(true);
  s.setPanpot(0.5f);
  s.setChannelGain(0, 0.1f);
  s.setChannelGain(1, 0.2f);
  s.setChannelPhaseInverted(0, true);
  s.doSetExclusivePlayOnAudioBusID(3);
  s.setPlaybackPosition(999);
}
}  // namespace

TEST(SourceUndo, UndoRestoresEverySwitchAndGain) {
  auto s = makeRef<XAudioGenerator>(2);
  s->setChannelGain(0, 0.7f);
  s->setChannelGain(1, 0.9f);
  s->setPlaybackPosition(100);
  // Grouping by event is switched off, so the test opens and closes the undo group itself and
  // setupUndo registers inside it.
  s->undoManager()->setGroupsByEvent(false);
  s->undoManager()->beginUndoGrouping();
  // Stores the state as it is now, with gains 0.7 and 0.9 and position 100, and marks the
  // generator as edited. Called after changeEverything it would store the changed values instead.
  s->setupUndo("Change", nullptr);
  s->undoManager()->endUndoGrouping();
  EXPECT_TRUE(s->edited());
  changeEverything(*s);
  // The log joins after the changes, so it holds just what the undo itself sends.
  auto log = makeRef<MessageLog>();
  s->addReceiver(log);
  ASSERT_TRUE(s->undoManager()->undo());
  EXPECT_FALSE(s->isON());
  EXPECT_FALSE(s->muted());
  EXPECT_FALSE(s->soloMode());
  EXPECT_FALSE(s->monoMode());
  EXPECT_FLOAT_EQ(s->panpot(), 0.0f);
  EXPECT_FLOAT_EQ(s->channelGain(0), 0.7f);
  EXPECT_FLOAT_EQ(s->channelGain(1), 0.9f);
  EXPECT_FALSE(s->channelPhaseInverted(0));
  // Bus 0 alone is on for a new generator. The exclusive choice of bus 3 had moved it, so both
  // buses must flip back.
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(s->mustPlayOnAudioBusID(b), b == 0);
  EXPECT_EQ(s->playbackPosition(), 100u);
  EXPECT_EQ(log->count(kXAudioGeneratorUpdateAfterUndoCmd), 1);
  EXPECT_EQ(log->messages.size(), 1u);  // broadcasting was suspended meanwhile
  EXPECT_FALSE(s->isUndoing());
  // No second setupUndo is needed: the undo itself recorded the changed state, and redo brings it
  // back.
  ASSERT_TRUE(s->undoManager()->redo());
  EXPECT_TRUE(s->muted());
  EXPECT_FLOAT_EQ(s->channelGain(0), 0.1f);
  EXPECT_TRUE(s->mustPlayOnAudioBusID(3));
}

TEST(SourceUndo, StateWithoutEntryOrWithDamageChangesNothing) {
  auto s = makeRef<XAudioGenerator>(2);
  s->setMuted(true);
  auto empty = CfDictionary::make();
  EXPECT_FALSE(s->doUndoState(*empty, nullptr, nullptr));
  auto state = CfDictionary::make();
  ASSERT_TRUE(s->prepareUndoState(*state, nullptr, nullptr));
  // The generator keeps its values in a nested dictionary under its own key, which is what the
  // test has to reach to damage one of them.
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioGenerator"));
  ASSERT_TRUE(mine);
  mine->setObject("muted", CfBoolean::from(false));
  // A string stands where a gain number belongs. The restore is all or nothing: "muted" was
  // readable as false, yet the generator stays muted because the gain is not usable.
  mine->setObject("ChannelGain0", CfString::fromUTF8("loud"));
  EXPECT_FALSE(s->doUndoState(*state, nullptr, nullptr));
  EXPECT_TRUE(s->muted());
}

TEST(SourceUndo, UndoTakesStoredIdentityProjectRestoreKeepsOwnAndDropsSolo) {
  auto a = makeRef<XAudioGenerator>(2);
  a->setSoloMode(true);
  a->setMuted(true);
  auto undo = CfDictionary::make();
  ASSERT_TRUE(a->prepareUndoState(*undo, nullptr, nullptr));
  auto project = CfDictionary::make();
  ASSERT_TRUE(a->prepareProjectRestore(*project, nullptr));

  auto b = makeRef<XAudioGenerator>(2);
  // Project restore brings in the settings but keeps this object's own ID. An undo state carries
  // the ID with it, so afterwards b answers with a's.
  uint64_t own = b->uniqueID();
  ASSERT_TRUE(b->projectRestore(*project, nullptr));
  EXPECT_EQ(b->uniqueID(), own);
  EXPECT_TRUE(b->muted());
  EXPECT_FALSE(b->soloMode());  // restoreSoloOnOff is off
  ASSERT_TRUE(b->doUndoState(*undo, nullptr, nullptr));
  EXPECT_EQ(b->uniqueID(), a->uniqueID());
  // A dictionary without the generator's entry is refused by project restore, just as by undo.
  EXPECT_FALSE(b->projectRestore(*CfDictionary::make(), nullptr));
}

TEST(SourceUndo, GlobalUndoSwitchOffRegistersNothing) {
  auto s = makeRef<XAudioGenerator>(2);
  // The switch is static and affects other generators too, so it is turned on again right after
  // the one call under test.
  XAudioProjectDocument::setUndoRedoEnabled(false);
  s->setupUndo("Change", nullptr);
  XAudioProjectDocument::setUndoRedoEnabled(true);
  EXPECT_EQ(s->undoManager()->undoCount(), 0u);
  EXPECT_FALSE(s->undoManager()->canUndo());
}

namespace {
// Stands in for the real alert window: counts the alerts, keeps the last message and answers with
// a number the test chooses.
class RecordingPresenter : public XAlertPresenter {
public:
  void runAlert(std::string_view, std::string_view, OSStatus, std::string_view) override { ++shown; }
  int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&) override {
    ++shown;
    lastMessage = m;
    return answer;
  }
  // Records whether a checkbox was asked for, then hands over to the overload above, which does
  // the counting, so one alert counts once. A tick is reported only if the box was shown, and
  // `ticked` may be null.
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>& b, bool box,
               bool* ticked) override {
    sawBox = box;
    if (ticked) *ticked = box && tick;
    return runAlert(m, i, b);
  }
  int shown = 0, answer = 1000;
  bool tick = false, sawBox = false;
  std::string lastMessage;
};
}  // namespace

TEST(SourceAlerts, SuppressionFlagAndActions) {
  RecordingPresenter p;
  // The presenter lives on the stack and is installed by pointer, so the old one must be put back
  // before the test returns.
  XAlertPresenter* old = XAlertPresenter::Install(&p);
  auto s = makeRef<XAudioGenerator>(2);
  int ok = 0;
  auto action = [&](const CfRef&) { ++ok; };
  // A flag that is already true suppresses the alert: nothing is shown, but the caller still gets
  // 1000 and the action runs.
  bool flag = true;
  EXPECT_EQ(s->showAlert("Careful", 0, "", &flag, "", "", action, {}), 1000);
  EXPECT_EQ(p.shown, 0);
  EXPECT_EQ(ok, 1);

  flag = false;
  // With the flag false the alert appears with its checkbox, and ticking the box sets the caller's
  // flag for next time.
  p.tick = true;
  s->showAlert("Careful", 0, "", &flag, "", "", action, {});
  EXPECT_EQ(p.shown, 1);
  EXPECT_TRUE(p.sawBox);
  EXPECT_TRUE(flag);
  EXPECT_EQ(ok, 2);
  // With no flag to store the choice in, no checkbox is offered.
  s->showAlert("Careful", 0, "", nullptr, "", "", action, {});
  EXPECT_EQ(p.shown, 2);
  EXPECT_FALSE(p.sawBox);

  // Nothing is edited yet, so the answer is 1002 without an alert, and the count stays at 2.
  EXPECT_EQ(s->askSaveChanges(), 1002);
  EXPECT_EQ(p.shown, 2);
  EXPECT_TRUE(s->canClose(nullptr));
  s->setEdited(true);
  // Once edited, the question is really asked, and an answer of 1001 keeps the document open.
  p.answer = 1001;
  EXPECT_FALSE(s->canClose(nullptr));
  EXPECT_EQ(p.lastMessage, "Save changes to AudioGenerator ?");
  XAlertPresenter::Install(old);
}
