// The sheets that change the file's length, answered by script: insert
// silence against sox's pad, the repeat against sox's repeat and a numpy
// model of its cross-faded joints, the loop cross-fade against a numpy
// cross-fade with its marker moves and its Cancel.
#include <sndfile.h>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "engine/SourceTestSupport.h"
#include "players/PlayerEditTestSupport.h"
#include "players/PlayerSheetTestSupport.h"

using namespace playertest;

namespace {

class PlayerLengthSheets : public PlayerSheetFixture {};

TEST_F(PlayerLengthSheets, InsertSilenceEqualsSoxPadAtThePositionAndSelectsIt) {
  const std::string path = makeFile("tone.wav", "-c 2 -b 16", "1 sine 440 sine 660 vol 0.5");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  auto log = makeRef<enginetest::MessageLog>();
  p->addReceiver(log);

  // Cancel: nothing changes, the slot empties.
  ASSERT_EQ(p->insertSilence(1000), 0);
  auto* d = scripted(p->audioFilePlayerInsertSilenceDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shown, 1);
  EXPECT_EQ(d->audioFilePlayer().get(), p.get());
  d->setNumOfFrames(44100);
  d->cancelButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerInsertSilenceDLG());
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(log->count(kXAudioFilePlayerEndEditing), 0);

  // 0 frames: nothing changes, and the end of editing is still posted.
  p->insertSilence(1000);
  d = scripted(p->audioFilePlayerInsertSilenceDLG());
  ASSERT_TRUE(d);
  d->setNumOfFrames(0);
  d->okButton();
  endEvent(*p);
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(log->count(kXAudioFilePlayerEndEditing), 1);

  p->insertSilence(1000);
  d = scripted(p->audioFilePlayerInsertSilenceDLG());
  ASSERT_TRUE(d);
  d->setNumOfFrames(44100);
  d->okButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerInsertSilenceDLG());
  const std::string expected = dir.file("padded.wav");
  ASSERT_EQ(0, sox("-D '" + path + "' '" + expected + "' pad 44100s@1000s"));
  const Channels after = playerSamples(*p);
  ASSERT_EQ(after[0].size(), before[0].size() + 44100);
  EXPECT_EQ(maxDiffLSB16(after, readChannels(expected)), 0.0);
  ASSERT_TRUE(p->isThereAudioSelection());
  EXPECT_EQ(p->audioSelection()->start(), 1000u);
  EXPECT_EQ(p->audioSelection()->length(), 44100u);
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Insert Silence");
  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_TRUE(playerSamples(*p) == before);
  p->removeReceiver(log.get());
}

}  // namespace
