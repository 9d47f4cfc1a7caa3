// The section list and the editable file, checked against sox on a 10 s
// stereo file: cut, insert, backward reads and undo must give exactly the
// frames sox produces for the same edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XAudioSectionItemWithExtAF.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XMultiAudioFileManager.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfBoolean.h"
#include "support/TempDir.h"

namespace {

using Frames = std::vector<std::vector<float>>;  // [channel][frame]

class EditableAudioFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new brevtest::TempDir();
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + path("a.wav") + " synth 10 sine 440 sine 663 vol 0.5"));
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + path("b.wav") + " synth 2 square 220 sawtooth 330 vol 0.4"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const std::string& n) { return dir_->file(n); }
  static int sox(const std::string& args) { return brevtest::RunCommand("sox " + args); }
  static Ref<CfURL> url(const std::string& n) { return CfURL::fromFilePath(path(n)); }

  // Every frame of a plain file, through the platform file.
  static Frames plainFrames(const std::string& n) {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(url(n).get(), 1);
    EXPECT_TRUE(f);
    if (!f) return {};
    const uint64_t len = f->numOfFrames();
    Frames out(f->numOfChannels(), std::vector<float>(len));
    std::vector<float*> at(out.size());
    for (size_t c = 0; c < at.size(); ++c) at[c] = out[c].data();
    uint32_t got = 0;
    f->readSync(at.data(), uint32_t(at.size()), uint32_t(len), 0, &got, false);
    EXPECT_EQ(len, got);
    return out;
  }

  // Every frame of a logical file, through its synchronous read path.
  static Frames logicalFrames(XAudioFile* a) {
    const uint64_t len = a->numOfFrames();
    Frames out(a->numOfChannels(), std::vector<float>(len));
    std::vector<float*> at(out.size());
    for (uint64_t p = 0; p < len;) {
      for (size_t c = 0; c < at.size(); ++c) at[c] = out[c].data() + p;
      uint32_t got = 0;
      const uint32_t want = uint32_t(std::min<uint64_t>(8192, len - p));
      EXPECT_EQ(0, a->read(at.data(), uint32_t(at.size()), want, &got, p, false, 1, true));
      EXPECT_EQ(want, got) << "at " << p;
      if (got == 0) break;
      p += got;
    }
    return out;
  }

  static Ref<XAudioMarker> marker(XAudioFile* a, uint64_t pos) {
    Ref<XAudioMarker> m = makeRef<XAudioMarker>(pos, Ref<CfString>(), -1, 0);
    a->addGenericMarker(m);
    return m;
  }

  static brevtest::TempDir* dir_;
};
brevtest::TempDir* EditableAudioFileTest::dir_ = nullptr;

Ref<CfDictionary> sampleUndoUserData() {
  Ref<CfDictionary> u = CfDictionary::make(true);
  u->setObject(kUndoMustSaveSampleDataKey, CfBoolean::from(true));
  return u;
}

TEST_F(EditableAudioFileTest, CutMatchesSoxAndUndoGivesBackTheOriginal) {
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("h.wav") + " trim 0 44100s"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("t.wav") + " trim 88200s"));
  ASSERT_EQ(0, sox(path("h.wav") + " " + path("t.wav") + " " + path("cut.wav")));
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  ASSERT_TRUE(a);
  const Frames original = logicalFrames(a.get());
  ASSERT_EQ(original, plainFrames("a.wav"));

  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(a->prepareUndoState(*state, nullptr, sampleUndoUserData().get()));
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 44100, 44100);
  ASSERT_EQ(0, a->cut(sel.get(), true));
  a->resetAudioBuffers();
  EXPECT_EQ(441000u - 44100u, a->numOfFrames());
  EXPECT_EQ(logicalFrames(a.get()), plainFrames("cut.wav"));
  // The clipboard holds what was cut.
  Ref<XAudioFileClipboard> clip = XAudioFileClipboard::commonAudioFileClipboard();
  ASSERT_EQ(44100u, clip->numOfFrames());
  EXPECT_TRUE(std::equal(original[1].begin() + 44100, original[1].begin() + 88200, clip->channel(1).begin()));

  ASSERT_TRUE(a->doUndoState(*state, nullptr, sampleUndoUserData().get()));
  EXPECT_EQ(441000u, a->numOfFrames());
  EXPECT_EQ(logicalFrames(a.get()), original);
}

TEST_F(EditableAudioFileTest, InsertMatchesSoxSpliceAndUndoGivesBackTheOriginal) {
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("h1.wav") + " trim 0 44100s"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("t1.wav") + " trim 44100s"));
  ASSERT_EQ(0, sox(path("h1.wav") + " " + path("b.wav") + " " + path("t1.wav") + " " + path("ins.wav")));
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  Ref<XEditableAudioFile> b = XEditableAudioFile::audioFile(url("b.wav").get());
  ASSERT_TRUE(a && b);
  const Frames original = logicalFrames(a.get());
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(a->prepareUndoState(*state, nullptr, sampleUndoUserData().get()));

  ASSERT_EQ(0, a->insert(44100, b.get(), true));
  a->resetAudioBuffers();
  EXPECT_EQ(441000u + 88200u, a->numOfFrames());
  EXPECT_EQ(logicalFrames(a.get()), plainFrames("ins.wav"));

  ASSERT_TRUE(a->doUndoState(*state, nullptr, sampleUndoUserData().get()));
  EXPECT_EQ(logicalFrames(a.get()), original);
}

TEST_F(EditableAudioFileTest, InsertPutsInTheEditedContentOfTheOtherFile) {
  // b cut to its second half, then inserted: what goes in is what b plays.
  ASSERT_EQ(0, sox(path("b.wav") + " " + path("b2.wav") + " trim 44100s"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("h2.wav") + " trim 0 1000s"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("t2.wav") + " trim 1000s"));
  ASSERT_EQ(0, sox(path("h2.wav") + " " + path("b2.wav") + " " + path("t2.wav") + " " + path("ins2.wav")));
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  Ref<XEditableAudioFile> b = XEditableAudioFile::audioFile(url("b.wav").get());
  Ref<XAudioSelection> firstHalf = makeRef<XAudioSelection>(-1, 0, 44100);
  ASSERT_EQ(0, b->cut(firstHalf.get(), false));
  Ref<XAudioMarker> after = marker(a.get(), 5000);
  ASSERT_EQ(0, a->insert(1000, b.get(), true));
  a->resetAudioBuffers();
  EXPECT_EQ(logicalFrames(a.get()), plainFrames("ins2.wav"));
  EXPECT_EQ(5000u + 44100u, after->position());
}

TEST_F(EditableAudioFileTest, BackwardReadMatchesSoxReverse) {
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("rev.wav") + " reverse"));
  const Frames rev = plainFrames("rev.wav");
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  const uint64_t n = a->numOfFrames();
  std::vector<float> l(4096), r(4096);
  float* at[2] = {l.data(), r.data()};
  for (uint64_t p : {uint64_t(300000), uint64_t(40000), uint64_t(n)}) {
    uint32_t got = 0;
    ASSERT_EQ(0, a->read(at, 2, 4096, &got, p, false, -1, true));
    ASSERT_EQ(4096u, got);
    EXPECT_TRUE(std::equal(l.begin(), l.end(), rev[0].begin() + ptrdiff_t(n - p))) << p;
    EXPECT_TRUE(std::equal(r.begin(), r.end(), rev[1].begin() + ptrdiff_t(n - p))) << p;
  }
  // Near the start only the frames before the position come back.
  uint32_t got = 0;
  ASSERT_EQ(0, a->read(at, 2, 512, &got, 300, false, -1, true));
  EXPECT_EQ(300u, got);
  EXPECT_EQ(rev[0][n - 1], l[299]);
}

TEST_F(EditableAudioFileTest, ReadWindowErrorsAndFrameOffset) {
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  const Frames plain = plainFrames("a.wav");
  std::vector<float> l(9000), r(9000);
  float* at[2] = {l.data(), r.data()};
  uint32_t got = 7;
  EXPECT_EQ(kCXErrAsrt, a->read(at, 2, 8193, &got, 0, false, 1, true));
  EXPECT_EQ(0u, got);
  EXPECT_EQ(kCXErrEOF, a->read(at, 2, 10, &got, 441001, false, 1, true));
  EXPECT_EQ(0, a->read(at, 2, 512, &got, 441000 - 100, false, 1, true));
  EXPECT_EQ(100u, got);
  EXPECT_EQ(kCXErrParam, a->read(at, 2, 10, nullptr, 0, false, 1, true));
  a->setFrameOffset(1000);
  ASSERT_EQ(0, a->read(at, 2, 16, &got, 0, false, 1, true));
  EXPECT_EQ(plain[0][1000], l[0]);
  EXPECT_EQ(plain[1][1015], r[15]);
}

TEST_F(EditableAudioFileTest, MarkersRegionsAndLoopFollowCutAndInsert) {
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  Ref<XAudioMarker> m1000 = marker(a.get(), 1000), m1500 = marker(a.get(), 1500);
  Ref<XAudioMarker> m2000 = marker(a.get(), 2000), m3000 = marker(a.get(), 3000);
  Ref<XAudioRegion> inside = makeRef<XAudioRegion>(-1, 1200, 300, Ref<CfString>());
  Ref<XAudioRegion> spanning = makeRef<XAudioRegion>(-1, 500, 3000, Ref<CfString>());
  a->regionsList()->appendObject(inside);
  a->regionsList()->appendObject(spanning);
  a->setAudioLoop(true, 1200, 600);  // collapses: both ends inside the cut

  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 1000, 1000);
  ASSERT_EQ(0, a->cut(sel.get(), true));
  EXPECT_EQ(1000u, m1000->position());
  EXPECT_FALSE(a->markersList()->contains(m1500.get()));
  EXPECT_EQ(1000u, m2000->position());
  EXPECT_EQ(2000u, m3000->position());
  EXPECT_FALSE(a->regionsList()->contains(inside.get()));
  EXPECT_EQ(500u, spanning->start());
  EXPECT_EQ(2000u, spanning->length());
  EXPECT_FALSE(a->isAudioLoopOn());

  // Insert 500 frames (a trimmed b) at 1000.
  ASSERT_EQ(0, sox(path("b.wav") + " " + path("b500.wav") + " trim 0 500s"));
  Ref<XEditableAudioFile> b = XEditableAudioFile::audioFile(url("b500.wav").get());
  Ref<XAudioMarker> m1200 = marker(a.get(), 1200);
  Ref<XAudioRegion> at1000 = makeRef<XAudioRegion>(-1, 1000, 100, Ref<CfString>());
  a->regionsList()->appendObject(at1000);
  a->setAudioLoop(true, 1100, 400);
  ASSERT_EQ(0, a->insert(1000, b.get(), true));
  EXPECT_EQ(1000u, m1000->position());
  EXPECT_EQ(1700u, m1200->position());
  EXPECT_EQ(1500u, at1000->start());
  EXPECT_EQ(2500u, spanning->length());
  EXPECT_TRUE(a->isAudioLoopOn());
  EXPECT_EQ(1600u, a->audioLoop()->loopStart());
  EXPECT_EQ(400u, a->audioLoop()->loopLength());
}

TEST_F(EditableAudioFileTest, FailedEditsChangeNothing) {
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  Ref<XAudioMarker> m = marker(a.get(), 300000);
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -b 16 " + path("mono.wav") + " synth 1 sine 100"));
  Ref<XEditableAudioFile> mono = XEditableAudioFile::audioFile(url("mono.wav").get());
  EXPECT_EQ(kCXErrParam, a->insert(1000, mono.get(), true));
  EXPECT_EQ(300000u, m->position());
  EXPECT_EQ(441000u, a->numOfFrames());

  // One channel of a stereo file cannot be cut; the clipboard is still filled.
  Ref<XAudioSelection> ch0 = makeRef<XAudioSelection>(0, 100, 50);
  EXPECT_EQ(kCXErrUnimplemented, a->cut(ch0.get(), true));
  EXPECT_EQ(50u, XAudioFileClipboard::commonAudioFileClipboard()->numOfFrames());
  EXPECT_EQ(441000u, a->numOfFrames());

  Ref<XMultiAudioFileManager> list = a->editablePhysicalAudioFile()->multiAudioFileManager();
  EXPECT_EQ(kCXErrParam, list->replaceWith(2000, 1000, Ref<XAudioSectionItem>()));
  EXPECT_EQ(kCXErrParam, list->cut(0, 441001));
  Ref<XAudioSectionItem> missing = XAudioSectionItem::audioSectionItemWithAudioFile(url("nothing.wav").get());
  EXPECT_FALSE(missing->audioSectionPhysicalAudioFile());
  EXPECT_EQ(0u, missing->length());
  EXPECT_NE(0, list->insert(1000, missing));
  EXPECT_EQ(1u, list->numOfAudioSectionItems());
  EXPECT_EQ(441000u, list->numOfFrames());
}

TEST_F(EditableAudioFileTest, SectionListSplitsAndSharesOneHandlePerSource) {
  Ref<XMultiAudioFileManager> list = makeRef<XMultiAudioFileManager>(url("a.wav").get());
  ASSERT_EQ(441000u, list->numOfFrames());
  ASSERT_EQ(0, list->cut(1000, 3000));
  auto s = list->audioSectionItemsList();
  ASSERT_EQ(2u, s.size());
  EXPECT_EQ(0u, s[0]->offset());
  EXPECT_EQ(1000u, s[0]->length());
  EXPECT_EQ(3000u, s[1]->offset());
  EXPECT_EQ(1000u, s[1]->from());
  EXPECT_EQ(441000u - 2000u, list->numOfFrames());
  for (int i = 0; i < 200; ++i) ASSERT_EQ(0, list->cut(uint64_t(100 + i), uint64_t(101 + i)));
  // Every section of the source reads through the same open file.
  s = list->audioSectionItemsList();
  auto* first = dynamic_cast<XAudioSectionItemWithExtAF*>(s.front().get());
  for (const auto& x : s)
    EXPECT_EQ(first->extAFPhysicalFile().get(), dynamic_cast<XAudioSectionItemWithExtAF*>(x.get())->extAFPhysicalFile().get());

  // A read across sections delivers every frame; an asynchronous one is busy until done.
  Ref<XAudioFileBuffers> r = makeRef<XAudioFileBuffers>(2u, 4096u);
  r->setIoMarker(50);
  r->setIoReqCount(4096);
  ASSERT_EQ(0, list->readASync(r.get()));
  list->waitForReading();
  EXPECT_FALSE(r->ioBusy());
  EXPECT_EQ(4096u, r->ioActCount());
  ASSERT_EQ(0, list->cut(0, list->numOfFrames()));
  EXPECT_EQ(0u, list->numOfFrames());
}

// The audio thread's read: fixed-size pulls at a fixed rate through the
// non-blocking path while another thread edits. No pull may wait, and each
// one is either the right frames or silence.
TEST_F(EditableAudioFileTest, AsyncReadNeverBlocksWhileAnotherThreadEdits) {
  // A 60 s ramp: each sample encodes its own frame index.
  ASSERT_EQ(0, brevtest::RunCommand("python3 -c \"import struct,wave\nw=wave.open('" + path("ramp.wav") +
                                    "','wb');w.setnchannels(1);w.setsampwidth(2);w.setframerate(44100)\n"
                                    "w.writeframes(b''.join(struct.pack('<h',i%32768) for i in range(2646000)))\""));
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("ramp.wav").get());
  ASSERT_TRUE(a);
  ASSERT_EQ(0, sox(path("ramp.wav") + " " + path("piece.wav") + " trim 1000000s 10000s"));
  Ref<XEditableAudioFile> piece = XEditableAudioFile::audioFile(url("piece.wav").get());

  std::atomic<bool> done{false};
  std::thread editor([&] {
    while (!done.load()) {
      // Cut a piece and put the same frames back: the content is unchanged.
      Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 1000000, 10000);
      a->cut(sel.get(), false);
      a->insert(1000000, piece.get(), false);
      a->resetAudioBuffers();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  constexpr uint32_t kFrames = 512;
  std::vector<float> buf(kFrames);
  float* at[1] = {buf.data()};
  int64_t longestNs = 0;
  int right = 0, silent = 0, wrong = 0;
  const auto period = std::chrono::microseconds(1000);  // faster than real time
  auto next = std::chrono::steady_clock::now();
  uint64_t pos = 0;
  for (int i = 0; i < 4000; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    a->XSampleGiverGive(nullptr, at, 1, kFrames, pos, true);
    longestNs = std::max<int64_t>(longestNs, (std::chrono::steady_clock::now() - t0).count());
    if (std::all_of(buf.begin(), buf.end(), [](float v) { return v == 0.0f; })) {
      ++silent;
    } else {
      bool ok = true;
      for (uint32_t k = 0; k < kFrames && ok; ++k)
        ok = int(std::lround(buf[k] * 32768.0f)) == int((pos + k) % 32768);
      ok ? ++right : ++wrong;
    }
    pos += kFrames;
    next += period;
    std::this_thread::sleep_until(next);
  }
  done.store(true);
  editor.join();
  RecordProperty("longestGiveMicroseconds", int(longestNs / 1000));
  std::printf("longest non-blocking give: %.1f us; right %d, silent %d\n", double(longestNs) / 1000.0, right, silent);
  EXPECT_EQ(0, wrong);
  EXPECT_GT(right, 400);  // read-ahead delivers; silence under load is allowed
  // Generous: on a loaded two-core machine the scheduler alone can stall a
  // thread for milliseconds; a disk read under contention takes far longer.
  EXPECT_LT(longestNs, 50'000'000);
}

}  // namespace
