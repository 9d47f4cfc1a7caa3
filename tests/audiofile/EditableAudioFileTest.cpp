// The section list and the editable file, checked against sox on a 10 s
// stereo file: cut, insert, backward reads and undo must give exactly the
// frames sox produces for the same edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <sndfile.h>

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
  ASSERT_EQ(44100u, clip->clipboardLength());
  Ref<XPhysicalAudioFile> held = clip->physicalAudioFile();
  ASSERT_TRUE(held);
  ASSERT_EQ(2u, held->numOfChannels());
  Frames clipFrames(2, std::vector<float>(44100));
  float* at[2] = {clipFrames[0].data(), clipFrames[1].data()};
  uint32_t got = 0;
  held->readSync(at, 2, 44100, 0, &got, false);
  ASSERT_EQ(44100u, got);
  EXPECT_TRUE(std::equal(original[1].begin() + 44100, original[1].begin() + 88200, clipFrames[1].begin()));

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

// A file opened with its read buffers on demand (a CD layout's region)
// starts idle, its synchronous reads make them and give the file's frames,
// and it lets them go again; the audio thread's read of an idle file gives
// no frames and never waits.
TEST_F(EditableAudioFileTest, AFileOnDemandStartsIdleAndItsReadsGiveTheFrames) {
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get(), true);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->readBuffersOnDemand());
  EXPECT_FALSE(a->holdsReadBuffers());
  EXPECT_EQ(a->numOfFrames(), 441000u);
  std::vector<float> l(64), r(64);
  float* at[2] = {l.data(), r.data()};
  uint32_t got = 0;
  a->read(at, 2, 64, &got, 5000, false, 1, false);
  EXPECT_EQ(0u, got) << "the audio thread's read of an idle file";
  EXPECT_FALSE(a->holdsReadBuffers());
  const Frames plain = plainFrames("a.wav");
  EXPECT_EQ(logicalFrames(a.get()), plain);
  a->releaseReadBuffers();
  EXPECT_FALSE(a->holdsReadBuffers());
  Ref<XEditableAudioFile> held = XEditableAudioFile::audioFile(url("a.wav").get());
  EXPECT_FALSE(held->readBuffersOnDemand());
  EXPECT_TRUE(held->holdsReadBuffers());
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
  EXPECT_EQ(50u, XAudioFileClipboard::commonAudioFileClipboard()->clipboardLength());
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
    EXPECT_EQ(first->extAFPhysicalFile().get(),
              dynamic_cast<XAudioSectionItemWithExtAF*>(x.get())->extAFPhysicalFile().get());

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

// Reads at any position, forwards, backwards and across section ends, give
// what the same cuts give when made on the plain frames.
TEST_F(EditableAudioFileTest, ReadsThroughManySectionsMatchTheSameCutsOnThePlainFrames) {
  Ref<XMultiAudioFileManager> list = makeRef<XMultiAudioFileManager>(url("a.wav").get());
  Frames model = plainFrames("a.wav");
  for (uint64_t i = 1; i <= 300; ++i) {
    const uint64_t at = i * 1000, len = 1 + i % 7;
    ASSERT_EQ(0, list->cut(at, at + len));
    for (auto& ch : model) ch.erase(ch.begin() + ptrdiff_t(at), ch.begin() + ptrdiff_t(at + len));
  }
  ASSERT_EQ(301u, list->numOfAudioSectionItems());
  const uint64_t n = model[0].size();
  ASSERT_EQ(n, list->numOfFrames());

  struct Case {
    uint64_t pos;
    uint32_t count;
  };
  std::vector<Case> cases = {{0, 4096},      {999, 2},   {1000, 1}, {150'000, 8192}, {299'990, 30},    {100, 8192},
                             {n - 100, 512}, {n - 1, 1}, {n, 16},   {n + 50, 16},    {290'000, 20'000}};
  // Then a walk that jumps back and forth, as a scrubbing player does.
  uint64_t seed = 12345;
  for (int i = 0; i < 200; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    cases.push_back({(seed >> 20) % n, uint32_t(1 + (seed >> 8) % 6000)});
  }
  Ref<XAudioFileBuffers> req = makeRef<XAudioFileBuffers>(2u, 20'000u);
  std::vector<float> l(20'000), r(20'000);
  float* at[2] = {l.data(), r.data()};
  for (const Case& c : cases) {
    const uint64_t want = c.pos >= n ? 0 : std::min<uint64_t>(c.count, n - c.pos);
    req->setIoMarker(c.pos);
    req->setIoReqCount(c.count);
    ASSERT_EQ(0, list->readSync(req.get()));
    ASSERT_EQ(want, req->ioActCount()) << c.pos;
    uint32_t got = 0;
    ASSERT_EQ(0, list->readSync(at, 2, c.count, c.pos, &got, false));
    ASSERT_EQ(want, got) << c.pos;
    for (size_t ch = 0; ch < 2; ++ch) {
      const auto from = model[ch].begin() + ptrdiff_t(std::min(c.pos, n));
      EXPECT_TRUE(std::equal(from, from + ptrdiff_t(want), req->bufferArray()[ch])) << c.pos << " ch " << ch;
      EXPECT_TRUE(std::equal(from, from + ptrdiff_t(want), at[ch])) << c.pos << " ch " << ch;
    }
  }
}

// libsndfile's frames of a file, read without our file layer.
Frames sndfileFrames(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_TRUE(f) << path;
  if (!f) return {};
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  EXPECT_EQ(info.frames, sf_readf_float(f, inter.data(), info.frames));
  sf_close(f);
  Frames out(size_t(info.channels), std::vector<float>(size_t(info.frames)));
  for (size_t i = 0; i < size_t(info.frames); ++i)
    for (size_t c = 0; c < out.size(); ++c) out[c][i] = inter[i * out.size() + c];
  return out;
}

// Sections that lie close together in their file are fetched together; what
// the reads give must still be exactly sox's trim and splice of the same
// ranges: gaps just inside and outside that reach, a piece of another file
// and a piece from earlier in the same file, forwards, backwards, added in.
TEST_F(EditableAudioFileTest, ReadsAcrossManyBoundariesMatchSoxTrimOfTheSameRanges) {
  const uint64_t gaps[] = {1, 7, 255, 256, 257, 3000};
  std::vector<std::pair<uint64_t, uint64_t>> cuts;  // [from, to) of a.wav, ascending
  for (uint64_t k = 1; k <= 100; ++k) cuts.push_back({k * 4000, k * 4000 + gaps[k % 6]});
  std::string trim = " trim 0";
  for (const auto& c : cuts) trim += " =" + std::to_string(c.first) + "s =" + std::to_string(c.second) + "s";
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("many-cuts.wav") + trim));
  constexpr uint64_t kB = 100'000, kPiece = 250'000;  // where b and a piece of a go, in the cut file
  ASSERT_EQ(0, sox(path("many-cuts.wav") + " " + path("mc1.wav") + " trim 0 " + std::to_string(kB) + "s"));
  ASSERT_EQ(0, sox(path("many-cuts.wav") + " " + path("mc2.wav") + " trim " + std::to_string(kB) +
                   "s =" + std::to_string(kPiece) + "s"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("mc3.wav") + " trim 5000s 3000s"));
  ASSERT_EQ(0, sox(path("many-cuts.wav") + " " + path("mc4.wav") + " trim " + std::to_string(kPiece) + "s"));
  ASSERT_EQ(0, sox(path("mc1.wav") + " " + path("b.wav") + " " + path("mc2.wav") + " " + path("mc3.wav") + " " +
                   path("mc4.wav") + " " + path("many-edits.wav")));
  const Frames want = sndfileFrames(path("many-edits.wav"));
  ASSERT_EQ(2u, want.size());

  Ref<XMultiAudioFileManager> list = makeRef<XMultiAudioFileManager>(url("a.wav").get());
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) ASSERT_EQ(0, list->cut(it->first, it->second));
  ASSERT_EQ(0,
            list->insert(kPiece, XAudioSectionItem::audioSectionItemWithAudioFile(url("a.wav").get(), 5000, 3000, 0)));
  ASSERT_EQ(0, list->insert(kB, XAudioSectionItem::audioSectionItemWithAudioFile(url("b.wav").get())));
  const uint64_t n = want[0].size();
  ASSERT_EQ(n, list->numOfFrames());
  ASSERT_EQ(cuts.size() + 1 + 4, list->numOfAudioSectionItems());

  struct Case {
    uint64_t pos;
    uint32_t count;
  };
  std::vector<Case> cases;
  for (uint64_t p = 0; p < n; p += 8192) cases.push_back({p, 8192});                     // every boundary, in order
  for (uint64_t p = n; p >= 20'000; p -= 20'000) cases.push_back({p - 20'000, 20'000});  // backwards
  for (uint64_t p : {kB - 10, kB + 88'200 - 10, kPiece + 88'200 - 5, kPiece + 88'200 + 2995, n - 7})
    cases.push_back({p, 20});
  uint64_t seed = 99;
  for (int i = 0; i < 100; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    cases.push_back({(seed >> 20) % n, uint32_t(1 + (seed >> 8) % 20'000)});
  }
  Ref<XAudioFileBuffers> req = makeRef<XAudioFileBuffers>(2u, 20'000u);
  std::vector<float> l(20'000), r(20'000);
  float* at[2] = {l.data(), r.data()};
  for (const Case& c : cases) {
    const uint64_t count = std::min<uint64_t>(c.count, n - c.pos);
    req->setIoMarker(c.pos);
    req->setIoReqCount(c.count);
    ASSERT_EQ(0, list->readSync(req.get()));
    ASSERT_EQ(count, req->ioActCount()) << c.pos;
    // Added into what the buffers hold.
    std::fill(l.begin(), l.end(), 0.5f);
    std::fill(r.begin(), r.end(), 0.5f);
    uint32_t got = 0;
    ASSERT_EQ(0, list->readSync(at, 2, c.count, c.pos, &got, true));
    ASSERT_EQ(count, got) << c.pos;
    for (size_t ch = 0; ch < 2; ++ch) {
      const float* w = want[ch].data() + c.pos;
      ASSERT_TRUE(std::equal(w, w + count, req->bufferArray()[ch])) << c.pos << " + " << c.count << " ch " << ch;
      for (uint64_t i = 0; i < count; ++i) ASSERT_EQ(0.5f + w[i], at[ch][i]) << c.pos << " + " << i << " ch " << ch;
    }
  }
}

// The asynchronous read is queued even while the list is locked (an edit in
// progress), is over when its busy flag drops, and a synchronous read waits
// for the reads queued before it.
TEST_F(EditableAudioFileTest, AsyncSectionReadsQueueWithoutWaitingAndStayInOrder) {
  Ref<XMultiAudioFileManager> list = makeRef<XMultiAudioFileManager>(url("a.wav").get());
  ASSERT_EQ(0, list->cut(1000, 3000));
  const Frames plain = plainFrames("a.wav");
  Ref<XAudioFileBuffers> early = makeRef<XAudioFileBuffers>(2u, 4096u);
  Ref<XAudioFileBuffers> late = makeRef<XAudioFileBuffers>(2u, 4096u);
  Ref<XAudioFileBuffers> beyond = makeRef<XAudioFileBuffers>(2u, 64u);
  early->setIoMarker(500);
  early->setIoReqCount(4096);
  beyond->setIoMarker(list->numOfFrames() + 10);
  beyond->setIoReqCount(64);

  std::atomic<bool> held{false}, release{false};
  std::thread editor([&] {
    list->lock();
    held.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    list->unlock();
  });
  while (!held.load()) std::this_thread::yield();
  // Run the request on a helper so that a read that waited fails the test
  // instead of hanging it.
  auto queued = std::async(std::launch::async, [&] {
    list->readASync(early.get());
    list->readASync(beyond.get());
  });
  const bool answered = queued.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(answered) << "readASync waited for the list's lock";
  EXPECT_TRUE(early->ioBusy());
  EXPECT_TRUE(beyond->ioBusy());
  release.store(true);
  editor.join();
  queued.wait();

  late->setIoMarker(0);
  late->setIoReqCount(4096);
  ASSERT_EQ(0, list->readSync(late.get()));
  // The synchronous read came after both, so both are over.
  EXPECT_FALSE(early->ioBusy());
  EXPECT_EQ(4096u, early->ioActCount());
  EXPECT_FALSE(beyond->ioBusy()) << "a read that finds no section must still end";
  EXPECT_EQ(0u, beyond->ioActCount());
  // 500..999 come from the first section, the rest from 3000 on.
  EXPECT_TRUE(std::equal(plain[0].begin() + 500, plain[0].begin() + 1000, early->bufferArray()[0]));
  EXPECT_TRUE(std::equal(plain[1].begin() + 3000, plain[1].begin() + 3000 + 3596, early->bufferArray()[1] + 500));
  EXPECT_TRUE(std::equal(plain[1].begin(), plain[1].begin() + 1000, late->bufferArray()[1]));
}

// A 60 s stereo ramp: left holds frame % 32768, right 32767 minus that, so
// every delivered frame says where it came from.
constexpr uint64_t kRampFrames = 60 * 44100;
int rampLeft(uint64_t frame) { return int(frame % 32768); }

void writeRamp(const std::string& file) {
  const std::string script =
      "import array, wave\n"
      "n = " +
      std::to_string(kRampFrames) +
      "\n"
      "period = array.array('h', [v for k in range(32768) for v in (k, 32767 - k)])\n"
      "data = period * (n // 32768) + period[:2 * (n % 32768)]\n"
      "w = wave.open('" +
      file +
      "', 'wb')\n"
      "w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)\n"
      "w.writeframes(data.tobytes()); w.close()\n";
  ASSERT_EQ(0, brevtest::RunCommand("python3 -c \"" + script + "\""));
}

// What a call costs the calling thread: voluntary context switches (a call
// that waits on a lock, a condition or the disk sleeps, and the kernel counts
// it) and CPU time (a call that spins burns it). Wall time alone would also
// count the scheduler's and the hypervisor's stalls, which are nobody's fault.
struct ThreadCost {
  long switches = 0;
  int64_t cpuNs = 0;
  static ThreadCost now() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return {u.ru_nvcsw, int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec};
  }
};

// The audio thread's read: fixed-size pulls at a fixed rate through the
// non-blocking path, over the whole file, while another thread cuts a piece,
// puts the same frames back and saves the file. No pull may wait, and every
// pull delivers frames of a state the file was in (the original content, or
// the content with the piece cut out), possibly followed by silence.
TEST_F(EditableAudioFileTest, AsyncReadNeverBlocksWhileAnotherThreadEditsAndSaves) {
  ASSERT_NO_FATAL_FAILURE(writeRamp(path("ramp.wav")));
  constexpr uint64_t kCutAt = 1'000'000, kCutLength = 10'000;
  ASSERT_EQ(0, sox(path("ramp.wav") + " " + path("piece.wav") + " trim " + std::to_string(kCutAt) + "s " +
                   std::to_string(kCutLength) + "s"));
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("ramp.wav").get());
  Ref<XEditableAudioFile> piece = XEditableAudioFile::audioFile(url("piece.wav").get());
  ASSERT_TRUE(a && piece);
  ASSERT_EQ(kRampFrames, a->numOfFrames());

  std::atomic<bool> done{false};
  std::atomic<int> saves{0}, failedEdits{0};
  std::thread editor([&] {
    while (!done.load()) {
      Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, kCutAt, kCutLength);
      if (a->cut(sel.get(), false) != 0) ++failedEdits;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (a->insert(kCutAt, piece.get(), false) != 0) ++failedEdits;
      a->resetAudioBuffers();
      Ref<XError> error;
      ++(a->saveChanges(&error) ? saves : failedEdits);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  // Frame f of a pull at pos, in the original state and with the piece cut out.
  auto original = [](uint64_t f) { return rampLeft(f); };
  auto withCut = [](uint64_t f) { return rampLeft(f < kCutAt ? f : f + kCutLength); };

  constexpr uint32_t kFrames = 512;
  std::vector<float> l(kFrames), r(kFrames);
  float* at[2] = {l.data(), r.data()};
  a->XSampleGiverGive(nullptr, at, 2, kFrames, 0, true);  // first call binds symbols, touches pages
  int64_t longestNs = 0, longestCpuNs = 0;
  long waits = 0;
  int whole = 0, partial = 0, silent = 0, wrong = 0;
  uint64_t firstWrong = 0;
  const auto period = std::chrono::microseconds(1000);  // about 11 times real time
  auto next = std::chrono::steady_clock::now();
  for (uint64_t pos = 0; pos + kFrames <= kRampFrames; pos += kFrames) {
    const ThreadCost c0 = ThreadCost::now();
    const auto t0 = std::chrono::steady_clock::now();
    a->XSampleGiverGive(nullptr, at, 2, kFrames, pos, true);
    const int64_t ns = (std::chrono::steady_clock::now() - t0).count();
    const ThreadCost c1 = ThreadCost::now();
    waits += c1.switches - c0.switches;
    longestNs = std::max(longestNs, ns);
    longestCpuNs = std::max(longestCpuNs, c1.cpuNs - c0.cpuNs);

    // Delivered frames first, each from one of the two states, then silence.
    uint32_t k = 0;
    for (; k < kFrames; ++k) {
      const int left = int(std::lround(l[k] * 32768.0f)), right = int(std::lround(r[k] * 32768.0f));
      const bool fromOriginal = left == original(pos + k) && right == 32767 - original(pos + k);
      const bool fromCut = left == withCut(pos + k) && right == 32767 - withCut(pos + k);
      if (!fromOriginal && !fromCut) break;
    }
    const bool restSilent = std::all_of(l.begin() + k, l.end(), [](float x) { return x == 0.0f; }) &&
                            std::all_of(r.begin() + k, r.end(), [](float x) { return x == 0.0f; });
    if (!restSilent) {
      if (wrong++ == 0) firstWrong = pos + k;
    } else if (k == kFrames) {
      ++whole;
    } else if (k == 0) {  // (0, 0) is never content: right is 32767 - left
      ++silent;
    } else {
      ++partial;
    }
    next += period;
    std::this_thread::sleep_until(next);
  }
  done.store(true);
  editor.join();
  RecordProperty("longestGiveMicroseconds", int(longestNs / 1000));
  std::printf("longest non-blocking give: %.1f us (%.1f us of CPU); whole %d, partial %d, silent %d; saves %d\n",
              double(longestNs) / 1000.0, double(longestCpuNs) / 1000.0, whole, partial, silent, saves.load());
  EXPECT_EQ(0, wrong) << "first wrong frame at " << firstWrong;
  EXPECT_EQ(0, failedEdits.load());
  EXPECT_GE(saves.load(), 2);
  EXPECT_GT(whole, 1000);  // read-ahead delivers; silence under load is allowed
  // Never blocks: no give slept and none spun for long. Wall time is printed
  // only: a busy machine's preemptions are in it; the measured figure
  // belongs in bench/.
  EXPECT_EQ(0, waits);
  EXPECT_LT(longestCpuNs, 5'000'000);
  // What was saved, and what the file reads after the last save, is the original.
  Frames ramp(2, std::vector<float>(kRampFrames));
  for (uint64_t f = 0; f < kRampFrames; ++f) {
    ramp[0][f] = float(rampLeft(f)) / 32768.0f;
    ramp[1][f] = float(32767 - rampLeft(f)) / 32768.0f;
  }
  EXPECT_TRUE(plainFrames("ramp.wav") == ramp);
  EXPECT_TRUE(logicalFrames(a.get()) == ramp);
}

}  // namespace
