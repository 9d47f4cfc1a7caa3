// The editor-side receiver's undo registration against a real source.

#include <gtest/gtest.h>

#include "engine/XAudioGenerator.h"
#include "platform/foundation/UndoManager.h"
#include "ui/editor/XAudioGeneratorGUI.h"

TEST(GeneratorGUI, SetupUndoRegistersOneStepThatRestoresTheSource) {
  auto s = makeRef<XAudioGenerator>(2);
  s->setChannelGain(0, 0.7f);
  s->setMuted(false);
  auto gui = makeRef<XAudioGeneratorGUI>();
  gui->setAudioGenerator(s);
  Ref<UndoManager> u = s->undoManager();
  ASSERT_NE(u, nullptr);
  // Must come before the group is opened: the test runs no event loop, so it opens and closes the
  // group by hand.
  u->setGroupsByEvent(false);
  u->beginUndoGrouping();
  // Captures gain 0.7 and unmuted as they are now, so it has to run before the changes below. Undo
  // brings both back in one step, and redo returns to 0.2 and muted.
  gui->setupUndo("Change Gain", nullptr);
  u->endUndoGrouping();
  EXPECT_EQ(u->undoCount(), 1u);
  EXPECT_EQ(u->undoActionName(), "Change Gain");
  s->setChannelGain(0, 0.2f);
  s->setMuted(true);
  ASSERT_TRUE(u->undo());
  EXPECT_FLOAT_EQ(s->channelGain(0), 0.7f);
  EXPECT_FALSE(s->muted());
  ASSERT_TRUE(u->redo());
  EXPECT_FLOAT_EQ(s->channelGain(0), 0.2f);
  EXPECT_TRUE(s->muted());
}

TEST(GeneratorGUI, SetupUndoWithoutASourceOrAfterItIsGoneDoesNothing) {
  auto gui = makeRef<XAudioGeneratorGUI>();
  gui->setupUndo("Change", nullptr);
  auto s = makeRef<XAudioGenerator>(2);
  gui->setAudioGenerator(s);
  // Detaches the source, which stays alive here, so its own undo manager can show that nothing was
  // registered.
  gui->setAudioGenerator({});
  s->undoManager()->setGroupsByEvent(false);
  s->undoManager()->beginUndoGrouping();
  gui->setupUndo("Change", nullptr);
  s->undoManager()->endUndoGrouping();
  EXPECT_EQ(s->undoManager()->undoCount(), 0u);
}
