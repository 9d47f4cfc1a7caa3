// A seeded run of random region and track edits, Easy and Advanced: after
// every step the layout keeps its rules (regions in order, at most two at a
// frame, none before the first-track pause, AUTO fades equal to the
// overlaps, track starts rising, pauses inside their tracks' markers).
// Meanwhile a second thread reads blocks as the audio thread does (the
// try-lock, nothing on contention); under the thread sanitizer the run
// shows that the edits and the reads never race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "support/TempDir.h"

namespace {

using layouttest::ScriptedAlerts;

// Collects every rule the layout breaks into one text, so an empty string means that all of them
// hold and a failing step names each breach at once. The copies of the region and track lists are
// taken one after the other and nothing is changed.
std::string brokenRule(const XAudioCDLayout& layout) {
  std::ostringstream out;
  const auto regions = layout.audioCDRegionsList();
  for (size_t i = 0; i < regions.size(); ++i) {
    const auto& r = regions[i];
    if (i == 0 && r->offset() < layout.firstCDTrackPauseFrameLength()) out << "region 0 before the first pause; ";
    if (i > 0 && r->offset() < regions[i - 1]->offset()) out << "region " << i << " out of order; ";
    // Comparing with the region two places back is enough: offsets rise along the list, so if
    // regions i, j and k share a frame, region i + 2 starts no later than k and lies before the
    // end of i as well.
    if (i > 1 && r->offset() < regions[i - 2]->endFrameValue()) out << "three regions at a frame at " << i << "; ";
    const uint64_t in = layout.prevRegionOverlappingLength(int64_t(i));
    const uint64_t outLap = layout.nextRegionOverlappingLength(int64_t(i));
    // Mode 1 is the AUTO fade, which has to equal the measured overlap and so must be 0 where
    // there is none. Fades in other modes may have a length of their own and are not compared.
    if (r->fadeInMode() == 1 && r->fadeInLength() != in)
      out << "region " << i << " AUTO fade-in " << r->fadeInLength() << " overlap " << in << "; ";
    if (r->fadeOutMode() == 1 && r->fadeOutLength() != outLap)
      out << "region " << i << " AUTO fade-out " << r->fadeOutLength() << " overlap " << outLap << "; ";
  }
  const auto tracks = layout.cdTracksList();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto& t = tracks[i];
    // Equal starts count as a breach too, since two tracks may not begin on the same frame.
    if (i > 0 && t->cdTrackStart() <= tracks[i - 1]->cdTrackStart())
      out << "track " << i << " not after its previous; ";
    // The pause is counted back from the start, so a longer one would make the unsigned
    // subtraction in the marker check below wrap round.
    if (t->cdTrackPause() > t->cdTrackStart()) out << "track " << i << " pause past its start; ";
    if (t->cdTrackStartMarker()->position() != t->cdTrackStart() ||
        t->cdTrackPauseMarker()->position() != t->cdTrackStart() - t->cdTrackPause())
      out << "track " << i << " markers astray; ";
  }
  return out.str();
}

// Regions as offset+length, tracks as first frame|start.
std::string described(const XAudioCDLayout& layout) {
  // Only positions and lengths go in, enough to replay a failing step by hand from its before and
  // after lines.
  std::ostringstream out;
  for (const auto& r : layout.audioCDRegionsList()) out << r->offset() << "+" << r->length() << " ";
  out << "/ ";
  for (const auto& t : layout.cdTracksList()) out << t->cdTrackFirstFrame() << "|" << t->cdTrackStart() << " ";
  return out.str();
}

// The parameter is true for Easy mode and false for Advanced, and it also picks the seed of the
// run.
class LayoutRandomEdits : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(GetParam());
    manager->setAudioCDPauseLength(2000);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (int i = 0; i < 5; ++i) {
      // The selection takes 88200 frames from 22050 on, out of the 132300 in the file. That leaves
      // 22050 hidden frames on either side, so region edges have room to be extended as well as
      // trimmed.
      auto sel = makeRef<XAudioSelection>(-1, 22050, 88200);
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), 500, sel.get(), {}, false,
                                                   nullptr, nullptr));
    }
    ASSERT_TRUE(layout->setupFirstCDTrack(nullptr, layout->firstCDTrackPauseFrameLength()));
    const auto regions = layout->audioCDRegionsList();
    // Starts at 1 because region 0 already carries the first track made above.
    for (size_t i = 1; i < regions.size(); ++i)
      ASSERT_TRUE(layout->splitCDTrack(nullptr, regions[i]->offset(), 22050, nullptr));
  }
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Declared first and so destroyed last, after the fixture has let go of the layout that plays
  // files from this directory.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  std::string source;
  ScriptedAlerts alerts;
};

// Reads 512-frame blocks through the layout with the try-lock until
// stopped, across the first 700,000 frames.
class BlockReader {
public:
  // The thread starts inside the initialiser and uses both atomics at once, so thread_ has to stay
  // the last member: members are initialised in the order they are declared. The layout is held by
  // reference and must outlive the reader.
  explicit BlockReader(XAudioCDLayout& layout) : thread_([this, &layout] { run(layout); }) {}
  // Joins on an early return from a failed ASSERT too; destroying a std::thread that is still
  // joinable would end the program.
  ~BlockReader() { stop(); }
  // May be called more than once: after the first join the thread is no longer joinable, so the
  // destructor's call does nothing more.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint64_t blocksRead() const { return read_; }

private:
  void run(XAudioCDLayout& layout) {
    std::vector<float> l(512), r(512);
    float* buffers[2] = {l.data(), r.data()};
    // 700000 is no multiple of 512, so each pass is cut differently: after the block at 699904
    // comes 700416 % 700000 = 416, and the second pass reads from 416 instead of 0.
    for (uint64_t p = 0; !stop_; p = (p + 512) % 700000) {
      // Cleared on each pass, so that a read which delivers nothing is not counted with the number
      // of the one before.
      uint32_t got = 0;
      layout.read(buffers, 2, 512, &got, p, false, 1, false);
      if (got > 0) ++read_;
      // About as often as an audio thread comes back.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> read_{0};
  std::thread thread_;
};

TEST_P(LayoutRandomEdits, FiveThousandStepsKeepTheRules) {
  // Local to the test body, so its thread is joined before TearDown disposes of the layout.
  BlockReader reader(*layout);
  // Fixed seeds, one for each mode, let a failing step be met again.
  std::mt19937_64 random(GetParam() ? 11 : 12);
  // Gives 0 to n - 1, and 0 for an empty range, which keeps the modulo from dividing by zero.
  const auto pick = [&](int64_t n) { return n > 0 ? int64_t(random() % uint64_t(n)) : int64_t(0); };
  // Symmetric about zero with both ends included: a span of 20000 picks from 40001 values and
  // gives -20000 to 20000.
  const auto delta = [&](int64_t span) { return pick(2 * span + 1) - span; };
  ASSERT_EQ(brokenRule(*layout), "");
  for (int step = 0; step < 5000; ++step) {
    const auto regions = layout->audioCDRegionsList();
    const uint64_t id = regions[size_t(pick(int64_t(regions.size())))]->uniqueID();
    const int64_t track = pick(layout->numOfCDTracks());
    // Set before the edit, so that an alert raised inside it is answered at random with the first
    // or the second button.
    alerts.answers = {pick(2) ? kAlertFirstButtonReturn : kAlertSecondButtonReturn};
    std::string what;
    // Has to be taken before the switch, as the edits change the layout in place.
    const std::string before = described(*layout);
    // Two of the ten values lead to a drag, so drags come up about twice as often as any other
    // edit.
    switch (pick(10)) {
      case 0:
      case 1: {
        // 0 moves the region, 1 and 2 trim its left and right edge, 3 and 4 extend them.
        const int32_t drag = int32_t(pick(5));
        what = "drag " + std::to_string(drag);
        layout->startDragAudioCDRegion(id, regions[0]->offset(), 0, drag);
        int64_t d = 0;
        for (int k = 0; k < 3; ++k) {
          // The deltas add up in d: picks of 5000, -8000 and 1000 send 5000, -3000 and -2000, like
          // a pointer that turns back during one drag.
          layout->dragAudioCDRegion(id, d += delta(20000), 0, drag);
          what += " " + std::to_string(d);
        }
        layout->endDragAudioCDRegion(id, 0, 0, drag);
        break;
      }
      case 2:
        what = "shift";
        layout->shiftAudioCDRegion(id, delta(60000));
        break;
      case 3:
        what = "start";
        // Adding 30000 keeps the value non-negative for the cast and the last term takes it off
        // again: a start of 88200 with a delta of -30000 asks for 88200 + 0 - 30000 = 58200.
        layout->setCdTrackStart(track, layout->cdTrackStart(track) + uint64_t(delta(30000) + 30000) - 30000);
        break;
      case 4:
        what = "pause";
        // Up to 99999 frames, which can be more than the track's start, so the layout has to cut
        // it for the pause rule to hold.
        layout->setCdTrackPause(track, uint64_t(pick(100000)));
        break;
      case 5:
        what = "pause at";
        // The distance is capped at the start itself, so the position asked for never falls below
        // frame 0.
        layout->setCdTrackPauseAt(track, layout->cdTrackStart(track) -
                                             std::min<uint64_t>(layout->cdTrackStart(track), uint64_t(pick(60000))));
        break;
      case 6:
        what = "length";
        layout->setCdTrackLength(track, uint64_t(pick(200000)));
        break;
      case 7:
        what = "lock";
        layout->setCdTrackPauseLocked(track, pick(2) == 0);
        break;
      case 8:
        what = "mode";
        layout->setCdTrackPreGapMode(track, pick(2), pick(2) == 0);
        break;
      case 9:
        what = "split";
        layout->splitCDTrackAt(uint64_t(pick(int64_t(layout->audioCDLength()))));
        break;
    }
    const std::string broken = brokenRule(*layout);
    ASSERT_EQ(broken, "") << "step " << step << ": " << what << " of region " << layout->audioCDRegionIndexByID(id)
                          << ", track " << track << "\nbefore: " << before << "\nafter:  " << described(*layout);
  }
  // Joined before the count is looked at, so the number is final.
  reader.stop();
  EXPECT_GT(reader.blocksRead(), 0u) << "the reader got the lock at times";
}

INSTANTIATE_TEST_SUITE_P(EasyAndAdvanced, LayoutRandomEdits, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Easy" : "Advanced"; });

}  // namespace
