// The burn track producers against a sox-made disc data file: the block
// ranges the tracks cut, the bytes they serve, short reads, verification
// and the properties of the platform tracks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/ScriptedDiscRecording.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XAudioCDBurnerTrack.h"
#include "cd/layout/XAudioCDTrack.h"
#include "support/TempDir.h"

using brevtest::TempDir;

namespace {

constexpr uint64_t kBlock = 2352;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// White noise, so any misplaced frame shows.
std::string makeDisc(const TempDir& dir, uint64_t frames) {
  const std::string path = dir.file("disc.raw");
  const std::string cmd = "sox -r 44100 -c 2 -n -r 44100 -c 2 -b 16 -e signed -L -t raw " + path + " synth " +
                          std::to_string(frames) + "s whitenoise 2>/dev/null";
  EXPECT_EQ(brevtest::RunCommand(cmd), 0);
  EXPECT_EQ(std::filesystem::file_size(path), frames * 4);
  return path;
}

Ref<XAudioCDTrack> track(uint64_t start, uint64_t pause, const char* isrc = "", bool preEmphasis = false,
                         bool copyProtection = true) {
  auto record = makeRef<XAudioCDTextRecord>();
  record->setCdTextISRCCode(CfString::fromUTF8(isrc));
  auto t = makeRef<XAudioCDTrack>(start, pause, record.get());
  t->setPreEmphasis(preEmphasis);
  t->setCopyProtection(copyProtection);
  return t;
}

struct Fixture {
  brevtest::ScriptedDiscRecording service;
  Ref<XAudioCDBurner> burner = makeRef<XAudioCDBurner>();
};

}  // namespace

// Starts and pauses off block boundaries: each track's range starts at the
// block of its pause's first frame and ends where the next one starts, its
// data (index 1) at the block of its first frame; the last is padded to a
// whole block; together they serve every byte of the file once.
TEST(BurnTrackProducer, TracksTileTheFileAtBlockBoundaries) {
  struct Row {
    std::vector<std::pair<uint64_t, uint64_t>> startPause;
    uint64_t fileFrames;
  };
  const Row rows[] = {
      {{{88200, 88200}, {400000, 44100}, {700123, 0}}, 1000001},
      {{{1000, 1000}, {200301, 300}, {400000, 587}, {600001, 1}}, 800000},
      {{{0, 0}, {190000, 0}}, 390000},  // all on whole frames of blocks at 0
  };
  for (const Row& row : rows) {
    TempDir dir;
    const std::string path = makeDisc(dir, row.fileFrames);
    const std::string file = readFile(path);
    Fixture f;
    std::vector<Ref<XAudioCDTrack>> tracks;
    for (auto [s, p] : row.startPause) tracks.push_back(track(s, p));
    auto url = CfURL::fromFilePath(path);
    auto list = f.burner->createTracks(url.get(), &tracks);
    ASSERT_TRUE(list);
    std::string all;
    uint64_t expectedStart = (row.startPause[0].first - row.startPause[0].second) / 588 * kBlock;
    for (size_t i = 0; i < list->size(); ++i) {
      auto* p = static_cast<XAudioCDBurnerTrackProducer*>((*list)[i]->producer().get());
      const auto [s, pause] = row.startPause[i];
      SCOPED_TRACE("track " + std::to_string(i + 1));
      EXPECT_EQ(p->rangeStart(), expectedStart);
      EXPECT_EQ(p->preGapEnd(), s / 588 * kBlock);
      EXPECT_EQ((*list)[i]->properties().preGapLength.blocks, s / 588 - (s - pause) / 588);
      const uint64_t end = i + 1 < list->size()
                               ? (row.startPause[i + 1].first - row.startPause[i + 1].second) / 588 * kBlock
                               : (row.fileFrames + 587) / 588 * kBlock;
      EXPECT_EQ(p->dataEnd(), end);
      EXPECT_EQ(uint64_t((*list)[i]->properties().trackLength.blocks) * kBlock, end - s / 588 * kBlock);
      expectedStart = end;
    }
    std::vector<Ref<DRTrack>> tr(list->begin(), list->end());
    auto dev = f.service.attach("W");
    auto burn = DRBurn::burnForDevice(dev);
    f.service.writeLayout(*burn, tr);
    for (const auto& t : f.service.plans.back().tracks) {
      EXPECT_TRUE(t.served);
      all += t.bytes;
    }
    const uint64_t first = (row.startPause[0].first - row.startPause[0].second) / 588 * kBlock;
    std::string expected = file.substr(size_t(first));
    expected.resize((row.fileFrames + 587) / 588 * kBlock - first, '\0');
    EXPECT_TRUE(all == expected) << "served bytes differ from the file";
  }
}

TEST(BurnTrackProducer, ThreeMinuteTrackAfterTwoSecondPause) {
  TempDir dir;
  const std::string path = dir.file("disc.raw");
  { std::ofstream create(path); }
  std::filesystem::resize_file(path, (88200 + 7938000) * 4);
  auto t = track(88200, 88200);
  auto url = CfURL::fromFilePath(path);
  auto p = makeRef<XAudioCDBurnerTrackProducer>(url.get(), t.get(), 7938000);
  EXPECT_EQ(p->rangeStart(), 0u);
  EXPECT_EQ(p->dataEnd(), 32104800u);
  EXPECT_EQ(p->preGapDRMSF().blocks, 150u);
  EXPECT_EQ(p->lengthDRMSF().blocks, 13500u);
}

// A read that falls short of the range fails the request instead of
// answering the full length; a request past the end of the range moves the
// cursor only to the end and fills the rest with silence.
TEST(BurnTrackProducer, ShortReadsFailAndTheRangeEndIsKept) {
  TempDir dir;
  const std::string path = makeDisc(dir, 588 * 400);
  auto url = CfURL::fromFilePath(path);
  auto t = track(0, 0);
  auto p = makeRef<XAudioCDBurnerTrackProducer>(url.get(), t.get(), 588 * 400);
  ASSERT_TRUE(p->prepareTrack(nullptr, nullptr, nullptr));
  std::vector<char> buf(kBlock * 500, 'x');
  uint32_t flags = 0;
  EXPECT_EQ(p->produceDataForTrack(nullptr, buf.data(), uint32_t(buf.size()), 0, kBlock, &flags), buf.size());
  EXPECT_EQ(p->cursor(), p->dataEnd());
  EXPECT_TRUE(std::all_of(buf.begin() + kBlock * 400, buf.end(), [](char c) { return c == 0; }));
  EXPECT_TRUE(std::string(buf.data(), kBlock * 400) == readFile(path));
  // Verification compares with the file.
  EXPECT_TRUE(p->verifyDataForTrack(nullptr, buf.data(), kBlock * 2, 0, kBlock, &flags));
  buf[5] ^= 1;
  EXPECT_FALSE(p->verifyDataForTrack(nullptr, buf.data(), kBlock * 2, 0, kBlock, &flags));
  p->cleanupTrackAfterBurn(nullptr);
  EXPECT_FALSE(p->isOpen());

  // The file loses its second half after the tracks were cut.
  ASSERT_TRUE(p->prepareTrack(nullptr, nullptr, nullptr));
  std::filesystem::resize_file(path, kBlock * 200);
  EXPECT_EQ(p->produceDataForTrack(nullptr, buf.data(), kBlock * 150, 0, kBlock, &flags), kBlock * 150);
  EXPECT_EQ(p->produceDataForTrack(nullptr, buf.data(), kBlock * 150, 150, kBlock, &flags), 0u);
  p->cleanupTrackAfterBurn(nullptr);

  std::filesystem::remove(path);
  EXPECT_FALSE(p->prepareTrack(nullptr, nullptr, nullptr));
}

TEST(BurnTrackProducer, PlatformTrackProperties) {
  struct Row {
    const char* isrc;
    bool preEmphasis, copyProtection;
    std::optional<std::string> isrcKey;
    bool copyFree;
  };
  const Row rows[] = {
      {"GBAYE0601498", false, true, "GBAYE0601498", false},
      {"GBAYE060149", true, false, std::nullopt, true},
      {"GBAYE06014980", false, false, std::nullopt, true},
      {"GBAYE06014\xC3\xA9", false, true, std::nullopt, false},  // 12 characters, not ASCII
  };
  TempDir dir;
  auto url = CfURL::fromFilePath(makeDisc(dir, 588 * 10));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.isrc);
    auto t = track(588, 588, r.isrc, r.preEmphasis, r.copyProtection);
    auto p = makeRef<XAudioCDBurnerTrackProducer>(url.get(), t.get(), 588 * 9);
    auto tr = makeRef<XAudioCDBurnerTrack>(p.get());
    const DRTrackProperties& props = tr->properties();
    EXPECT_EQ(props.isrc, r.isrcKey);
    EXPECT_EQ(props.audioPreEmphasis, r.preEmphasis);
    EXPECT_EQ(props.serialCopyManagementState.has_value(), r.copyFree);
    EXPECT_EQ(props.blockSize, 2352);
    EXPECT_EQ(props.preGapLength.blocks, 1u);
    EXPECT_EQ(props.trackLength.blocks, 9u);
  }
}
