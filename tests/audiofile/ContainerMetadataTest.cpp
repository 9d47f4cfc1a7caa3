// Markers, regions, the sampler loop, the instrument data and the gain
// saved into real containers and read back: by us, by libsndfile and
// sndfile-info, and from damaged chunks that must be skipped.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAIFFMetadataChunks.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XCAFMetadataChunks.h"
#include "audiofile/XChunkBytes.h"
#include "audiofile/XContainerMetadata.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XWAVEMetadataChunks.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
// One second at the 48000 Hz that makeFile() and writeWithMetadata() use. It must stay above the
// marker at 30000 and the region end at 45100.
constexpr uint64_t kFrames = 48000;

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

// Joins the captured lines so that a test can search them for part of a message wherever it was
// logged.
std::string logText(const SystemLogCapture& log) {
  std::string all;
  for (const std::string& l : log.lines()) all += l + "\n";
  return all;
}

// A negative bit count stands for floating point samples, as -32 does for AIFC.
struct Container {
  uint32_t type;
  const char* ext;
  int32_t bits;
};

// A file of kFrames frames of a quiet sine, closed and reopened for reading and writing.
Ref<XExtAFPhysicalFile> makeFile(const std::string& path, uint32_t type, uint32_t channels = 2, int32_t bits = 16) {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(type, channels, 48000, bits, &asbd);
  Ref<CfURL> url = CfURL::fromFilePath(path);
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::createPhysicalFileByURL(url.get(), type, &asbd, 3, true);
  // ASSERT macros need a function returning void, so a failure is only recorded here and the empty
  // reference goes back. Callers must check it before use.
  EXPECT_TRUE(f) << path;
  if (!f) return f;
  EXPECT_EQ(f->startWriting(), 0);
  std::vector<std::vector<float>> ch(channels, std::vector<float>(4096));
  std::vector<const float*> ptrs;
  for (auto& c : ch) ptrs.push_back(c.data());
  // 48000 is not a multiple of 4096: eleven full blocks are followed by one of 2944 frames. The
  // phase depends on done + i, so the sine runs on across block borders.
  for (uint64_t done = 0; done < kFrames;) {
    uint32_t n = uint32_t(std::min<uint64_t>(4096, kFrames - done));
    for (uint32_t i = 0; i < n; ++i)
      for (auto& c : ch) c[i] = 0.25f * float(std::sin(double(done + i) * 0.05));
    uint32_t written = 0;
    EXPECT_EQ(f->writeSync(ptrs.data(), channels, n, &written), 0);
    done += n;
  }
  EXPECT_EQ(f->endWriting(kFrames), 0);
  return f;
}

// Permission 1 suits reading; pass 3 when the test goes on to save or write.
Ref<XExtAFPhysicalFile> reopen(const std::string& path, int32_t perm = 1) {
  Ref<CfURL> url = CfURL::fromFilePath(path);
  return XExtAFPhysicalFile::physicalFileByURL(url.get(), perm);
}

// Takes its own reference to each marker, so the result stays usable after the record's list is
// replaced or the file is disposed.
std::vector<Ref<XAudioMarker>> markersOf(const XAudioFilePrms& p) {
  std::vector<Ref<XAudioMarker>> out;
  for (size_t i = 0; i < p.genericMarkersList()->count(); ++i)
    out.push_back(Ref<XAudioMarker>::retain(dynamic_cast<XAudioMarker*>(p.genericMarkersList()->objectAt(i))));
  return out;
}

// Works like markersOf(), in list order and with its own references.
std::vector<Ref<XAudioRegion>> regionsOf(const XAudioFilePrms& p) {
  std::vector<Ref<XAudioRegion>> out;
  for (size_t i = 0; i < p.regionsList()->count(); ++i)
    out.push_back(Ref<XAudioRegion>::retain(dynamic_cast<XAudioRegion*>(p.regionsList()->objectAt(i))));
  return out;
}

// Markers at 2000 ("one", playback type) and 30000 ("two"), a forward loop
// 1000..5000, keys 10..90, velocities 5..120, base key 64, gain 0.5.
void fillMetadata(XAudioFilePrms& p) {
  // Type and channel differ from the second marker on purpose: the containers tested do not keep
  // them, and the reloaded marker must come back as generic with channel -1.
  auto a = makeRef<XAudioMarker>(2000, S("one"), 0, kXAudioMarkerTypePlayback);
  auto b = makeRef<XAudioMarker>(30000, S("two"), -1, kXAudioMarkerTypeGeneric);
  // Markers are appended to those already in the record, so calling this twice on an unchanged
  // record would give four. The loop, keys and gain are replaced instead.
  p.addGenericMarker(a);
  p.addGenericMarker(b);
  // Start and length, so the loop ends at 1000 + 4000 = 5000.
  p.setLoop(makeRef<XAudioLoop>(1000, 4000, kXAudioLoopTypeForward));
  auto midi = makeRef<XAudioMIDIPrms>();
  midi->setOrgKeyNum(64);
  midi->setLowKey(10);
  midi->setHighKey(90);
  midi->setLowVel(5);
  midi->setHighVel(120);
  p.setAudioMIDIPrms(midi);
  p.setGain(0.5f);
}

// Gives each test a fresh default manager and temporary directory. Settings such as the WAVE loop
// offset live in the manager, and clearing the default in TearDown keeps them from reaching the
// next test.
class ContainerMetadata : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  Ref<XFrameworkManager> manager;
  brevtest::TempDir dir;
};

TEST_F(ContainerMetadata, MarkersLoopKeysAndGainSurviveSaveAndReload) {
  const Container containers[] = {{kXAudioFileTypeWAVE, "wav", 16},
                                  {kXAudioFileTypeAIFF, "aiff", 24},
                                  {kXAudioFileTypeAIFC, "aifc", -32},
                                  {kXAudioFileTypeCAF, "caf", 24}};
  for (const Container& c : containers) {
    SCOPED_TRACE(c.ext);
    std::string path = dir.file(std::string("meta.") + c.ext);
    Ref<XExtAFPhysicalFile> f = makeFile(path, c.type, 2, c.bits);
    ASSERT_TRUE(f);
    Ref<XAudioFilePrms> p = f->audioFilePrms();
    fillMetadata(*p);
    // The IDs are noted before the save, while the record still holds the markers that were added.
    const uint64_t idA = markersOf(*p)[0]->markerID(), idB = markersOf(*p)[1]->markerID();
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
    // The file is disposed before it is opened again, so the checks below see what reached the
    // disk and not the state of this object.
    f->dispose();

    Ref<XExtAFPhysicalFile> g = reopen(path);
    ASSERT_TRUE(g);
    Ref<XAudioFilePrms> q = g->audioFilePrms();
    EXPECT_EQ(q->numOfSampleFrames(), kFrames);
    auto markers = markersOf(*q);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->position(), 2000u);
    EXPECT_EQ(markers[0]->markerName()->toUTF8(), "one");
    // Saved as a playback marker, read back as a generic one.
    EXPECT_EQ(markers[0]->markerType(), kXAudioMarkerTypeGeneric);
    EXPECT_EQ(markers[0]->channelCode(), -1);
    EXPECT_EQ(markers[1]->position(), 30000u);
    EXPECT_EQ(markers[1]->markerName()->toUTF8(), "two");
    if (c.type == kXAudioFileTypeAIFF || c.type == kXAudioFileTypeAIFC) {
      EXPECT_EQ(markers[0]->markerID(), 3u);  // behind the two loop markers
      EXPECT_EQ(markers[1]->markerID(), 4u);
    } else {
      // The ID passes through a signed 32-bit field. The casts repeat that: the low 32 bits are
      // kept and their sign is extended, so 0x80000001 comes back as 0xFFFFFFFF80000001.
      EXPECT_EQ(markers[0]->markerID(), uint64_t(int64_t(int32_t(uint32_t(idA)))));
      EXPECT_EQ(markers[1]->markerID(), uint64_t(int64_t(int32_t(uint32_t(idB)))));
    }
    Ref<XAudioLoop> loop = q->loop();
    EXPECT_EQ(loop->loopType(), kXAudioLoopTypeForward);
    EXPECT_EQ(loop->loopStart(), 1000u);
    EXPECT_EQ(loop->loopEnd(), 5000u);
    Ref<XAudioMIDIPrms> midi = q->audioMIDIPrms();
    EXPECT_EQ(midi->orgKeyNum(), 64);
    EXPECT_EQ(midi->lowKey(), 10);
    EXPECT_EQ(midi->highKey(), 90);
    EXPECT_EQ(midi->lowVel(), 5);
    EXPECT_EQ(midi->highVel(), 120);
    if (c.type == kXAudioFileTypeWAVE) {
      EXPECT_FLOAT_EQ(q->gain(), 1.0f);  // WAVE keeps no gain
    } else if (c.type == kXAudioFileTypeCAF) {
      // The CAF instrument record holds the gain in decibels, so the conversion there and back
      // needs a tolerance.
      EXPECT_NEAR(q->gain(), 0.5f, 1e-6);
    } else {
      // A 16-bit integer carries the gain: 0.5 * 32767 = 16383.5 is cut to 16383, which reads back
      // slightly below one half.
      EXPECT_FLOAT_EQ(q->gain(), float(16383 / 32767.0));
    }
  }
}

// When the metadata is saved relative to the sample writes.
enum class MetadataOrder { before, between, after };

// One container with one way of writing; the test runs each of them with all three orders.
struct WritingCase {
  Container container;
  bool async;
  // Chunk names sndfile-info lists for the metadata we wrote.
  std::vector<const char*> chunks;
};

// The sample a written file holds at frame i.
float rampSample(uint64_t i) { return 0.4f * float(std::sin(double(i) * 0.013)); }

// Creates the file, writes kFrames frames of rampSample in 4096-frame calls
// and saves fillMetadata's parameters at the given moment, as an export
// (before), a save in the middle of a recording (between) or the closing of
// a recording (after) does.
void writeWithMetadata(const std::string& path, const WritingCase& w, MetadataOrder order) {
  const Container& c = w.container;
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(c.type, 1, 48000, c.bits, &asbd);
  Ref<CfURL> url = CfURL::fromFilePath(path);
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::createPhysicalFileByURL(url.get(), c.type, &asbd, 3, true);
  // A failed ASSERT leaves only this helper, not the test, so the caller has to look at
  // HasFatalFailure() afterwards.
  ASSERT_TRUE(f);
  fillMetadata(*f->audioFilePrms());
  if (order == MetadataOrder::before) {
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
  }
  ASSERT_EQ(f->startWriting(), 0);
  std::vector<float> block(4096);
  const float* ptr = block.data();
  for (uint64_t done = 0; done < kFrames;) {
    // 20480 is five blocks of 4096. The comparison is exact, so a value that is not a multiple of
    // the block size would never match and the save would silently be left out.
    if (order == MetadataOrder::between && done == 20480) {
      if (w.async) {
        ASSERT_EQ(f->endWritingASync(done), 0);
        fillMetadata(*f->audioFilePrms());  // the reopening read the file's own back
      }
      ASSERT_EQ(f->saveAudioFilePrms(), 0);
      // The next block has to land directly behind the fifth, so the position is set and checked
      // after the save before writing goes on.
      f->setSourceFileMarker(done);
      ASSERT_EQ(f->sourceFileMarker(), done);
    }
    const uint32_t n = uint32_t(std::min<uint64_t>(4096, kFrames - done));
    for (uint32_t i = 0; i < n; ++i) block[i] = rampSample(done + i);
    uint32_t written = 0;
    // Both ways take the same arguments and must accept the whole block; a short write would shift
    // the samples compared later.
    const OSStatus s = w.async ? f->writeASync(&ptr, 1, n, &written) : f->writeSync(&ptr, 1, n, &written);
    ASSERT_EQ(s, 0);
    ASSERT_EQ(written, n);
    done += n;
  }
  ASSERT_EQ(w.async ? f->endWritingASync(kFrames) : f->endWriting(kFrames), 0);
  if (order == MetadataOrder::after) {
    // Needed again because the record is expected to hold only the file's own data after the
    // close. As fillMetadata() appends, a record that still held the first pair would save four
    // markers where the test wants two.
    fillMetadata(*f->audioFilePrms());
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
  }
  f->dispose();
}

// Every order of metadata and samples ends with both complete: the chunks
// as sndfile-info sees them, the samples as libsndfile decodes them and the
// metadata as we read it back.
TEST_F(ContainerMetadata, MetadataSavedBeforeTheSamplesSurvivesTheWriting) {
  // Each list ends with the chunk that carries the sound, so the output is checked for samples as
  // well as metadata.
  const std::vector<const char*> wave = {"cue ", "LIST", "smpl", "inst", "data"};
  const std::vector<const char*> aiff = {"MARK", "INST", "APPL", "SSND"};
  const std::vector<const char*> caf = {"mark", "regn", "strg", "inst", "data"};
  const WritingCase cases[] = {
      {{kXAudioFileTypeWAVE, "wav", 16}, false, wave},  {{kXAudioFileTypeWAVE, "wav", 16}, true, wave},
      {{kXAudioFileTypeAIFF, "aiff", 16}, false, aiff}, {{kXAudioFileTypeAIFF, "aiff", 16}, true, aiff},
      {{kXAudioFileTypeAIFC, "aifc", 24}, false, aiff}, {{kXAudioFileTypeCAF, "caf", 24}, false, caf},
      {{kXAudioFileTypeCAF, "caf", 24}, true, caf},
  };
  const std::pair<MetadataOrder, const char*> orders[] = {
      {MetadataOrder::before, "before"}, {MetadataOrder::between, "between"}, {MetadataOrder::after, "after"}};
  // Numbers the paths so that no run finds the file of an earlier one.
  int n = 0;
  for (const WritingCase& w : cases) {
    for (const auto& [order, orderName] : orders) {
      SCOPED_TRACE(std::string(w.container.ext) + (w.async ? " async " : " sync ") + orderName);
      const std::string path = dir.file("order" + std::to_string(n++) + "." + w.container.ext);
      writeWithMetadata(path, w, order);
      // A file that could not be written completely would only produce follow-up errors in the
      // checks below.
      if (HasFatalFailure()) return;

      std::string out;
      ASSERT_EQ(brevtest::RunCommand("sndfile-info '" + path + "' 2>&1", &out), 0) << out;
      for (const char* chunk : w.chunks) EXPECT_NE(out.find(chunk), std::string::npos) << chunk << "\n" << out;

      SF_INFO info{};
      SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_TRUE(sf) << sf_strerror(nullptr);
      ASSERT_EQ(info.frames, sf_count_t(kFrames));
      std::vector<float> got(kFrames);
      EXPECT_EQ(sf_readf_float(sf, got.data(), sf_count_t(kFrames)), sf_count_t(kFrames));
      sf_close(sf);
      // One quantization step: 1/32768 for 16 bits, 1/8388608 for 24. The shift needs a positive
      // bit count, so a floating point container with -32 cannot join these cases without another
      // tolerance.
      const double step = 1.0 / double(1 << (w.container.bits - 1));
      uint64_t bad = 0;
      // Mismatches are counted rather than reported one by one, so a broken file gives one failure
      // and not up to 48000.
      for (uint64_t i = 0; i < kFrames; ++i) bad += std::fabs(double(got[i]) - double(rampSample(i))) > step;
      EXPECT_EQ(bad, 0u);

      Ref<XExtAFPhysicalFile> g = reopen(path);
      ASSERT_TRUE(g);
      Ref<XAudioFilePrms> q = g->audioFilePrms();
      EXPECT_EQ(q->numOfSampleFrames(), kFrames);
      auto markers = markersOf(*q);
      ASSERT_EQ(markers.size(), 2u);
      EXPECT_EQ(markers[1]->position(), 30000u);
      EXPECT_EQ(markers[1]->markerName()->toUTF8(), "two");
      EXPECT_EQ(q->loop()->loopType(), kXAudioLoopTypeForward);
      EXPECT_EQ(q->loop()->loopEnd(), 5000u);
      EXPECT_EQ(q->audioMIDIPrms()->highKey(), 90);
    }
  }
}

// While samples are rewritten the file lacks its metadata chunks (they come
// back at the close), yet the open file still reads them, and a save in the
// middle replaces them instead of adding copies.
TEST_F(ContainerMetadata, ChunksStayReadableWhileSamplesAreRewritten) {
  std::string path = dir.file("rewrite.wav");
  Ref<XExtAFPhysicalFile> f = makeFile(path, kXAudioFileTypeWAVE, 1);
  ASSERT_TRUE(f);
  fillMetadata(*f->audioFilePrms());
  ASSERT_EQ(f->saveAudioFilePrms(), 0);
  f->dispose();
  // Snapshot of the chunks as saved, read straight from the file; the bytes are compared both
  // during and after the rewriting.
  ContainerChunks before;
  ASSERT_EQ(before.load(path), 0);
  Bytes cue, smpl;
  ASSERT_EQ(before.read(XWAVEMetadataChunks::kCueID, 0, &cue), 0);
  ASSERT_EQ(before.read(XWAVEMetadataChunks::kSmplID, 0, &smpl), 0);
  const uint32_t lists = before.count(XWAVEMetadataChunks::kListID);

  Ref<XExtAFPhysicalFile> g = reopen(path, 3);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->startWriting(), 0);
  std::vector<float> zeros(4096, 0.0f);
  const float* ptr = zeros.data();
  uint32_t written = 0;
  ASSERT_EQ(g->writeSync(&ptr, 1, 4096, &written), 0);
  // The buffer is 16 bytes larger than needed, so the resize below proves that the call returns
  // the real size and not the capacity it was given.
  Bytes got(cue.size() + 16);
  uint32_t size = uint32_t(got.size());
  ASSERT_EQ(g->getAudioFileChunk(XWAVEMetadataChunks::kCueID, 0, &size, got.data()), 0);
  got.resize(size);
  EXPECT_EQ(got, cue);
  // The count has to include chunks that are not in the file at this moment.
  EXPECT_EQ(g->countAudioFileChunksByID(XWAVEMetadataChunks::kListID), lists);

  ASSERT_EQ(g->saveAudioFilePrms(), 0);
  // Writing resumes at frame 4096, behind the block written before the save.
  g->setSourceFileMarker(4096);
  ASSERT_EQ(g->writeSync(&ptr, 1, 4096, &written), 0);
  // Only 8192 frames were rewritten, but the length passed is that of the whole file, so the rest
  // of the old sound stays.
  ASSERT_EQ(g->endWriting(kFrames), 0);
  g->dispose();

  ContainerChunks after;
  ASSERT_EQ(after.load(path), 0);
  // An equal count shows that the save during writing added no second list.
  EXPECT_EQ(after.count(XWAVEMetadataChunks::kListID), lists);
  EXPECT_EQ(after.count(XWAVEMetadataChunks::kCueID), 1u);
  Bytes cue2, smpl2;
  ASSERT_EQ(after.read(XWAVEMetadataChunks::kCueID, 0, &cue2), 0);
  ASSERT_EQ(after.read(XWAVEMetadataChunks::kSmplID, 0, &smpl2), 0);
  EXPECT_EQ(cue2, cue);
  EXPECT_EQ(smpl2, smpl);
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(sf) << sf_strerror(nullptr);
  std::vector<float> samples(kFrames);
  EXPECT_EQ(sf_readf_float(sf, samples.data(), sf_count_t(kFrames)), sf_count_t(kFrames));
  sf_close(sf);
  // Frames 100 and 8000 lie in the first and second zero block, which cover 0 to 8191. Frame 9000
  // lies behind them and must still hold the sine, within two 16-bit steps.
  EXPECT_EQ(samples[100], 0.0f);
  EXPECT_EQ(samples[8000], 0.0f);
  EXPECT_NEAR(samples[9000], 0.25f * float(std::sin(9000 * 0.05)), 1.0 / 16384);
}

TEST_F(ContainerMetadata, WAVERegionsTravelAsCuePointsWithLabelledText) {
  std::string path = dir.file("regions.wav");
  Ref<XExtAFPhysicalFile> f = makeFile(path, kXAudioFileTypeWAVE, 1);
  ASSERT_TRUE(f);
  Ref<XAudioFilePrms> p = f->audioFilePrms();
  p->addGenericMarker(makeRef<XAudioMarker>(400, S("m"), -1, 0));
  auto regions = CfArray::make();
  regions->appendObject(makeRef<XAudioRegion>(-1, 1000, 44100, S("R")));
  // This region starts before the first one and has no name: the order of the list has to survive,
  // and an empty name must not lose the region.
  regions->appendObject(makeRef<XAudioRegion>(-1, 20, 30, S("")));
  p->setRegionsList(regions.get());
  ASSERT_EQ(f->saveAudioFilePrms(), 0);
  f->dispose();

  Ref<XExtAFPhysicalFile> g = reopen(path);
  ASSERT_TRUE(g);
  auto back = regionsOf(*g->audioFilePrms());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->regionName()->toUTF8(), "R");
  EXPECT_EQ(back[0]->start(), 1000u);
  EXPECT_EQ(back[0]->length(), 44100u);
  EXPECT_EQ(back[1]->start(), 20u);
  EXPECT_EQ(back[1]->length(), 30u);
  auto markers = markersOf(*g->audioFilePrms());
  // The file holds three cue points, one for the marker and two for region starts, and only the
  // first may come back as a marker.
  ASSERT_EQ(markers.size(), 1u);  // region starts leave the marker list
  EXPECT_EQ(markers[0]->position(), 400u);
  EXPECT_EQ(markers[0]->markerName()->toUTF8(), "m");
}

TEST_F(ContainerMetadata, LibsndfileReadsTheCuePointsAndInstrumentWeWrite) {
  std::string path = dir.file("peer.wav");
  Ref<XExtAFPhysicalFile> f = makeFile(path, kXAudioFileTypeWAVE, 2, 24);
  ASSERT_TRUE(f);
  Ref<XAudioFilePrms> p = f->audioFilePrms();
  fillMetadata(*p);
  auto regions = CfArray::make();
  regions->appendObject(makeRef<XAudioRegion>(-1, 10000, 5000, S("Reg")));
  p->setRegionsList(regions.get());
  // Replaces the forward loop set by fillMetadata(), so the mode read by libsndfile is not simply
  // the usual one.
  p->setLoop(makeRef<XAudioLoop>(1000, 4000, kXAudioLoopTypeAlternating));
  ASSERT_EQ(f->saveAudioFilePrms(), 0);
  f->dispose();

  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(sf) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, sf_count_t(kFrames));
  SF_CUES cues{};
  ASSERT_EQ(sf_command(sf, SFC_GET_CUE, &cues, sizeof cues), SF_TRUE);
  ASSERT_EQ(cues.cue_count, 3u);  // region start first, then the markers
  EXPECT_EQ(cues.cue_points[0].sample_offset, 10000u);
  EXPECT_EQ(cues.cue_points[1].sample_offset, 2000u);
  EXPECT_EQ(cues.cue_points[2].sample_offset, 30000u);
  // libsndfile takes the instrument data from the sampler chunk and only
  // lists 'inst'; its bytes are checked below.
  SF_INSTRUMENT inst{};
  ASSERT_EQ(sf_command(sf, SFC_GET_INSTRUMENT, &inst, sizeof inst), SF_TRUE);
  EXPECT_EQ(inst.basenote, 64);
  ASSERT_EQ(inst.loop_count, 1);
  EXPECT_EQ(inst.loops[0].mode, SF_LOOP_ALTERNATING);
  EXPECT_EQ(inst.loops[0].start, 1000u);
  // libsndfile's end is one past the stored end point.
  EXPECT_TRUE(inst.loops[0].end == 5000u || inst.loops[0].end == 5001u) << inst.loops[0].end;
  sf_close(sf);

  std::string out;
  ASSERT_EQ(brevtest::RunCommand("sndfile-info " + path + " 2>&1", &out), 0) << out;
  for (const char* chunk : {"cue ", "LIST", "smpl", "inst : 8", "data"})
    EXPECT_NE(out.find(chunk), std::string::npos) << chunk << "\n" << out;
  ContainerChunks c;
  ASSERT_EQ(c.load(path), 0);
  Bytes instBytes;
  ASSERT_EQ(c.read(XWAVEMetadataChunks::kInstID, 0, &instBytes), 0);
  // Base key 64, two zero bytes, keys 10 to 90, velocities 5 to 120 and a closing zero, which
  // makes the 8 bytes listed by sndfile-info.
  EXPECT_EQ(instBytes, (Bytes{64, 0, 0, 10, 90, 5, 120, 0}));
}

TEST_F(ContainerMetadata, ForeignInfoListIsKeptAndOurListIsReplaced) {
  std::string path = dir.file("info.wav");
  Ref<XExtAFPhysicalFile> f = makeFile(path, kXAudioFileTypeWAVE, 1);
  ASSERT_TRUE(f);
  f->dispose();
  // Another program's LIST/INFO in front of everything we write.
  Bytes info = {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 6, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0};
  {
    // The block ends the life of this chunk editor before the file is opened through the normal
    // path.
    ContainerChunks c;
    ASSERT_EQ(c.load(path), 0);
    ASSERT_EQ(c.set(XWAVEMetadataChunks::kListID, 0, info), 0);
    ASSERT_EQ(c.save(), 0);
  }
  // The first round adds our list next to the foreign one; the second has to replace ours. One
  // round alone could not tell replacing from appending.
  for (const char* name : {"first", "second"}) {
    Ref<XExtAFPhysicalFile> g = reopen(path, 3);
    ASSERT_TRUE(g);
    // Reopening in the second round loads the marker "first", so the list is emptied before the
    // new marker goes in.
    g->audioFilePrms()->setGenericMarkersList(CfArray::make().get());
    g->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(100, S(name), -1, 0));
    ASSERT_EQ(g->saveAudioFilePrms(), 0);
    g->dispose();
  }
  ContainerChunks c;
  ASSERT_EQ(c.load(path), 0);
  // One foreign list and one of ours. A third would be a copy left from the first round.
  ASSERT_EQ(c.count(XWAVEMetadataChunks::kListID), 2u);
  Bytes first;
  ASSERT_EQ(c.read(XWAVEMetadataChunks::kListID, 0, &first), 0);
  EXPECT_EQ(first, info);
  Ref<XExtAFPhysicalFile> h = reopen(path);
  ASSERT_TRUE(h);
  auto markers = markersOf(*h->audioFilePrms());
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->markerName()->toUTF8(), "second");
}

TEST_F(ContainerMetadata, AIFFMarkerIDsStayWithinSixteenBits) {
  // Both loop types are needed because the two loop markers take IDs 1 and 2 only when a loop is
  // saved.
  for (int32_t loopType : {kXAudioLoopTypeForward, kXAudioLoopTypeOff}) {
    SCOPED_TRACE(loopType);
    std::string path = dir.file("ids" + std::to_string(loopType) + ".aiff");
    Ref<XExtAFPhysicalFile> f = makeFile(path, kXAudioFileTypeAIFF, 1);
    ASSERT_TRUE(f);
    Ref<XAudioFilePrms> p = f->audioFilePrms();
    // IDs past 32767 would wrap onto the loop markers' 1 and 2.
    for (uint64_t id : {65537u, 65538u, 40000u}) {
      // The positions become 35537, 35538 and 10000, so the list is not sorted by position.
      auto m = makeRef<XAudioMarker>(id - 30000, S("m"), -1, 0);
      m->setMarkerID(id);
      p->addGenericMarker(m);
    }
    p->setLoop(makeRef<XAudioLoop>(100, 200, loopType));
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
    f->dispose();

    Ref<XExtAFPhysicalFile> g = reopen(path);
    ASSERT_TRUE(g);
    Ref<XAudioFilePrms> q = g->audioFilePrms();
    auto markers = markersOf(*q);
    ASSERT_EQ(markers.size(), 3u);
    // With a loop the generic markers are numbered 3, 4, 5; without one they start at 1. The large
    // IDs are given up, not truncated: the low 16 bits of 65537 would be 1.
    const uint64_t first = loopType == kXAudioLoopTypeOff ? 1 : 3;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(markers[i]->markerID(), first + i);
    // The marker at 35537 is still first although 10000 is smaller, so list order is kept.
    EXPECT_EQ(markers[0]->position(), 35537u);
    EXPECT_EQ(q->loop()->loopType(), loopType);
    if (loopType != kXAudioLoopTypeOff) {
      EXPECT_EQ(q->loop()->loopStart(), 100u);
      EXPECT_EQ(q->loop()->loopEnd(), 300u);
    }
  }
}

TEST_F(ContainerMetadata, LoopTypesPerContainer) {
  // Written and read differ where the container cannot express the type: a backward loop in AIFF
  // comes back as off, an alternating one in CAF as forward.
  struct Case {
    uint32_t type;
    const char* ext;
    int32_t written, read;
  } cases[] = {
      {kXAudioFileTypeWAVE, "wav", kXAudioLoopTypeBackward, kXAudioLoopTypeBackward},
      {kXAudioFileTypeWAVE, "wav", kXAudioLoopTypeOff, kXAudioLoopTypeOff},
      {kXAudioFileTypeAIFF, "aiff", kXAudioLoopTypeAlternating, kXAudioLoopTypeAlternating},
      {kXAudioFileTypeAIFF, "aiff", kXAudioLoopTypeBackward, kXAudioLoopTypeOff},
      {kXAudioFileTypeCAF, "caf", kXAudioLoopTypeAlternating, kXAudioLoopTypeForward},
      {kXAudioFileTypeCAF, "caf", kXAudioLoopTypeOff, kXAudioLoopTypeOff},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.written));
    std::string path = dir.file("loop" + std::to_string(n++) + "." + c.ext);
    Ref<XExtAFPhysicalFile> f = makeFile(path, c.type, 1);
    ASSERT_TRUE(f);
    f->audioFilePrms()->setLoop(makeRef<XAudioLoop>(1000, 4000, c.written));
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
    f->dispose();
    Ref<XExtAFPhysicalFile> g = reopen(path);
    ASSERT_TRUE(g);
    Ref<XAudioLoop> loop = g->audioFilePrms()->loop();
    EXPECT_EQ(loop->loopType(), c.read);
    // A loop that is off spans the whole file after loading, whatever start and length were set
    // before the save.
    if (c.read == kXAudioLoopTypeOff) {
      EXPECT_EQ(loop->loopStart(), 0u);
      EXPECT_EQ(loop->loopEnd(), kFrames);
    } else {
      EXPECT_EQ(loop->loopStart(), 1000u);
      EXPECT_EQ(loop->loopEnd(), 5000u);
    }
    // AIFF stores its loop through markers of its own; these must not show up among the user's
    // markers.
    EXPECT_TRUE(markersOf(*g->audioFilePrms()).empty());
  }
}

TEST_F(ContainerMetadata, WAVELoopOffsetIsAppliedOnSaveAndUndoneOnLoad) {
  // Must be set before the save and still hold at the reopening, since both directions use it.
  manager->setAudioFileWAVLoopOffset(10);
  std::string path = dir.file("offset.wav");
  Ref<XExtAFPhysicalFile> f = makeFile(path, kXAudioFileTypeWAVE, 1);
  ASSERT_TRUE(f);
  f->audioFilePrms()->setLoop(makeRef<XAudioLoop>(1000, 4000, kXAudioLoopTypeForward));
  ASSERT_EQ(f->saveAudioFilePrms(), 0);
  // The offset belongs to the stored bytes only; saving must not shift the loop in the record.
  EXPECT_EQ(f->audioFilePrms()->loop()->loopStart(), 1000u);
  f->dispose();
  ContainerChunks c;
  ASSERT_EQ(c.load(path), 0);
  Bytes smpl;
  ASSERT_EQ(c.read(XWAVEMetadataChunks::kSmplID, 0, &smpl), 0);
  XWAVESamplerLoop rec;
  ASSERT_TRUE(XWAVEMetadataChunks::readSmplChunk(smpl, rec));
  // 1000 + 10 is stored, and loading takes the 10 away again. The end is stored without the
  // offset.
  EXPECT_EQ(rec.start, 1010u);
  EXPECT_EQ(rec.end, 5000u);
  Ref<XExtAFPhysicalFile> g = reopen(path);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->audioFilePrms()->loop()->loopStart(), 1000u);
  EXPECT_EQ(g->audioFilePrms()->loop()->loopEnd(), 5000u);
}

TEST_F(ContainerMetadata, CAFWithoutInstrumentLogsAndLoadsDefaults) {
  std::string path = dir.file("plain.caf");
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 1 -b 24 " + path + " synth 0.5 sine 440 2>&1", &out), 0) << out;
  // Started before the reopening, because the message is logged while the file loads.
  SystemLogCapture log;
  Ref<XExtAFPhysicalFile> g = reopen(path);
  ASSERT_TRUE(g);
  Ref<XAudioFilePrms> q = g->audioFilePrms();
  EXPECT_EQ(q->loop()->loopType(), kXAudioLoopTypeOff);
  // Half a second at 48000 Hz, the whole file.
  EXPECT_EQ(q->loop()->loopEnd(), 24000u);
  // With no instrument chunk in the file, the base key has its default of 60.
  EXPECT_EQ(q->audioMIDIPrms()->orgKeyNum(), 60);
  EXPECT_NE(logText(log).find("loadCAFAudioLoop failed"), std::string::npos) << logText(log);
}

TEST_F(ContainerMetadata, OtherContainersRefuseMarkersAndTheSaveGoesOn) {
  std::string path = dir.file("x.au");
  Ref<XExtAFPhysicalFile> f = makeFile(path, 0x4E655854u /* 'NeXT' */, 1);
  ASSERT_TRUE(f);
  f->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(10, S("m"), -1, 0));
  auto regions = CfArray::make();
  regions->appendObject(makeRef<XAudioRegion>(-1, 1, 2, S("r")));
  f->audioFilePrms()->setRegionsList(regions.get());
  // Started only now, so it holds the messages of the save and not those of creating the file.
  SystemLogCapture log;
  // Markers and regions are refused with a log message each, yet the save as a whole returns
  // success. A caller can't tell from the status that they were lost.
  EXPECT_EQ(f->saveAudioFilePrms(), 0);
  EXPECT_NE(logText(log).find("XExtAFPhysicalFile saveMarkersList"), std::string::npos) << logText(log);
  EXPECT_NE(logText(log).find("XExtAFPhysicalFile::saveRegionsList()"), std::string::npos) << logText(log);
  Ref<XAudioFilePrms> q = f->audioFilePrms();
  // The refused marker and region are gone from the record as well once the save is done.
  EXPECT_TRUE(markersOf(*q).empty());
  EXPECT_TRUE(regionsOf(*q).empty());
  EXPECT_EQ(q->loop()->loopType(), kXAudioLoopTypeOff);
}

// A sox file with chunks of another program added by hand.
std::string foreignFile(const brevtest::TempDir& dir, const std::string& name,
                        const std::vector<std::pair<uint32_t, Bytes>>& chunks) {
  std::string path = dir.file(name);
  std::string out;
  // The function returns a string, so only EXPECT can be used; after a failure here the later
  // checks of the test fail too. Half a second gives 24000 frames.
  EXPECT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 1 -b 16 " + path + " synth 0.5 sine 440 2>&1", &out), 0) << out;
  ContainerChunks cc;
  EXPECT_EQ(cc.load(path), 0);
  // An index equal to the present count adds a chunk behind those with the same ID, so a list may
  // name an ID more than once.
  for (const auto& [id, payload] : chunks) EXPECT_EQ(cc.set(id, cc.count(id), payload), 0);
  EXPECT_EQ(cc.save(), 0);
  return path;
}

TEST_F(ContainerMetadata, ForeignAIFFLoopFoundByMarkerIDsInAnyOrder) {
  auto midi = makeRef<XAudioMIDIPrms>();
  Bytes inst = XAIFFMetadataChunks::instChunk(*midi, 1.0f, kXAudioLoopTypeForward);
  // The marker IDs are big-endian 16-bit values at bytes 10 and 12, so small IDs go into the low
  // bytes 11 and 13.
  inst[11] = 7;  // sustain begin marker 7
  inst[13] = 9;  // sustain end marker 9
  // The end marker comes first and the begin marker last, with an unrelated one between. Taking
  // markers by position in the list, or by IDs 1 and 2, would give a wrong loop or none.
  Bytes mark = XAIFFMetadataChunks::markChunk({{9, 5000, S("B")}, {4, 300, S("x")}, {7, 1000, S("A")}});
  std::string path =
      foreignFile(dir, "foreign.aiff", {{XAIFFMetadataChunks::kInstID, inst}, {XAIFFMetadataChunks::kMarkID, mark}});
  Ref<XExtAFPhysicalFile> g = reopen(path);
  ASSERT_TRUE(g);
  Ref<XAudioFilePrms> q = g->audioFilePrms();
  EXPECT_EQ(q->loop()->loopType(), kXAudioLoopTypeForward);
  EXPECT_EQ(q->loop()->loopStart(), 1000u);
  EXPECT_EQ(q->loop()->loopEnd(), 5000u);
  EXPECT_FLOAT_EQ(q->gain(), 1.0f);
  auto markers = markersOf(*q);
  ASSERT_EQ(markers.size(), 3u);  // loop markers with other names stay generic markers
  // The markers stay in the order of the chunk, and their foreign IDs are kept.
  EXPECT_EQ(markers[0]->markerName()->toUTF8(), "B");
  EXPECT_EQ(markers[2]->markerID(), 7u);
}

TEST_F(ContainerMetadata, ForeignCAFSustainRegions) {
  struct Case {
    const char* what;
    // In flags, 1 enables the loop, 2 plays it forward and 4 backward, so 1 | 2 | 4 alternates and
    // 2 alone is no loop.
    uint32_t regionID, flags;
    double start, end;
    int32_t type;
    bool logsFailure;
  } cases[] = {
      {"play backward alone", 42, 1 | 4, 1000, 5000, kXAudioLoopTypeBackward, false},
      {"both directions", 42, 1 | 2 | 4, 1000, 5000, kXAudioLoopTypeAlternating, false},
      {"end beyond the file", 42, 1 | 2, 1000, 1e9, kXAudioLoopTypeOff, false},
      {"loop enable clear", 42, 2, 1000, 5000, kXAudioLoopTypeOff, false},
      {"no region of that ID", 41, 1 | 2, 1000, 5000, kXAudioLoopTypeOff, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XCAFInstrument inst;
    inst.baseNote = 72;
    inst.highNote = 100;
    // 10 to the power of -6.0206 / 20 is about 0.5, the gain expected below.
    inst.gainDB = -6.0206f;
    // The instrument names its loop region by ID. The row with region 41 breaks this link and must
    // load without a loop.
    inst.sustainRegionID = 42;
    XAudioFileRegionEntry region;
    region.regionID = c.regionID;
    region.flags = c.flags;
    // A region is described by two markers, its start and its end.
    region.markers.resize(2);
    region.markers[0].framePosition = c.start;
    region.markers[1].framePosition = c.end;
    std::string path = foreignFile(dir, "foreign" + std::to_string(n++) + ".caf",
                                   {{XCAFMetadataChunks::kInstID, XCAFMetadataChunks::instChunk(inst)},
                                    {XCAFMetadataChunks::kRegnID, XCAFMetadataChunks::regnChunk({region})}});
    SystemLogCapture log;
    Ref<XExtAFPhysicalFile> g = reopen(path);
    ASSERT_TRUE(g);
    Ref<XAudioFilePrms> q = g->audioFilePrms();
    EXPECT_EQ(q->loop()->loopType(), c.type);
    if (c.type != kXAudioLoopTypeOff) {
      EXPECT_EQ(q->loop()->loopStart(), 1000u);
      EXPECT_EQ(q->loop()->loopEnd(), 5000u);
    } else {
      // A region that can't be used gives the whole file with the loop off; the end at 1e9 is not
      // cut back to the file.
      EXPECT_EQ(q->loop()->loopEnd(), 24000u);
    }
    EXPECT_EQ(q->audioMIDIPrms()->orgKeyNum(), 72);
    EXPECT_EQ(q->audioMIDIPrms()->highKey(), 100);
    EXPECT_NEAR(q->gain(), 0.5f, 1e-4);
    // No row expects the message: an unusable region counts as having no loop, whereas the plain
    // sox file above, without an instrument chunk, does log it.
    EXPECT_EQ(logText(log).find("loadCAFAudioLoop failed") != std::string::npos, c.logsFailure) << logText(log);
    EXPECT_TRUE(regionsOf(*q).empty());  // the loop region is not a region of the record
  }
}

// Damaged metadata chunks put into a sound file by hand.
TEST_F(ContainerMetadata, DamagedChunksAreSkippedNeverACrash) {
  // Builds a little-endian sub-chunk whose size is passed separately from the body, so it can
  // claim more than is there.
  auto sub = [](const char id[5], uint32_t size, const Bytes& body) {
    Bytes b(id, id + 4);
    XChunkBytes::putU32LE(b, size);
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  // Two well-formed cue points with IDs 1 and 2 at frames 100 and 200. Each takes 24 bytes, so the
  // chunk has 4 + 2 * 24 = 52.
  Bytes goodCue;
  XChunkBytes::putU32LE(goodCue, 2);
  for (uint32_t id : {1u, 2u}) {
    XChunkBytes::putU32LE(goodCue, id);
    XChunkBytes::putU32LE(goodCue, id * 100);
    goodCue.insert(goodCue.end(), {'d', 'a', 't', 'a'});
    for (int k = 0; k < 2; ++k) XChunkBytes::putU32LE(goodCue, 0);
    XChunkBytes::putU32LE(goodCue, id * 100);
  }
  Bytes hugeCue = goodCue;
  // Turns the little-endian count into 0x7FFFFFFF while only two points follow. The reader has to
  // stop at the end of the chunk and keep those two.
  hugeCue[0] = 0xFF, hugeCue[1] = 0xFF, hugeCue[2] = 0xFF, hugeCue[3] = 0x7F;
  // Names cue point 1 "a": four bytes of ID, the letter and its terminator.
  Bytes label = sub("labl", 6, {1, 0, 0, 0, 'a', 0});
  Bytes pastParent = {'a', 'd', 't', 'l'};
  pastParent.insert(pastParent.end(), label.begin(), label.end());
  // Follows the good label and claims nearly 2 GB with a body of four bytes. The label in front of
  // it must still be used.
  Bytes bad = sub("ltxt", 0x7FFFFFF0u, {2, 0, 0, 0});
  pastParent.insert(pastParent.end(), bad.begin(), bad.end());
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, Bytes>> chunks;
    size_t markers;
    // Compared only when markers are expected, so it is just a filler in rows with none.
    const char* firstName;
    int32_t loopType;
  } cases[] = {
      {"zero-length chunks",
       {{XWAVEMetadataChunks::kCueID, {}}, {XWAVEMetadataChunks::kInstID, {}}, {XWAVEMetadataChunks::kListID, {}}},
       0,
       "",
       3},
      {"odd-sized short instrument chunk", {{XWAVEMetadataChunks::kInstID, Bytes(3, 1)}}, 0, "", 3},
      {"cue count past the chunk", {{XWAVEMetadataChunks::kCueID, hugeCue}}, 2, "", 3},
      {"sub-chunk past its list",
       {{XWAVEMetadataChunks::kCueID, goodCue}, {XWAVEMetadataChunks::kListID, pastParent}},
       2,
       "a",
       3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("damaged" + std::to_string(n++) + ".wav");
    std::string out;
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 1 -b 16 " + path + " synth 0.1 sine 440 2>&1", &out), 0) << out;
    {
      ContainerChunks cc;
      ASSERT_EQ(cc.load(path), 0);
      // Added behind what sox wrote, so the damaged chunks sit in an otherwise good file.
      for (const auto& [id, payload] : c.chunks) ASSERT_EQ(cc.set(id, cc.count(id), payload), 0);
      ASSERT_EQ(cc.save(), 0);
    }
    Ref<XExtAFPhysicalFile> g = reopen(path);
    // Damage in the metadata may cost the metadata, but the sound file itself has to open.
    ASSERT_TRUE(g);
    auto markers = markersOf(*g->audioFilePrms());
    EXPECT_EQ(markers.size(), c.markers);
    if (!markers.empty()) {
      EXPECT_EQ(markers[0]->markerName()->toUTF8(), c.firstName);
    }
    EXPECT_EQ(g->audioFilePrms()->loop()->loopType(), c.loopType);
    EXPECT_TRUE(regionsOf(*g->audioFilePrms()).empty());
  }
  // libsndfile on its own refuses an empty sampler chunk; it never sees one
  // now, so the file opens without a loop.
  std::string path = dir.file("emptysmpl.wav");
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 1 -b 16 " + path + " synth 0.1 sine 440 2>&1", &out), 0) << out;
  {
    ContainerChunks cc;
    ASSERT_EQ(cc.load(path), 0);
    // Index 0 with an empty payload gives a sampler chunk of zero length.
    ASSERT_EQ(cc.set(XWAVEMetadataChunks::kSmplID, 0, {}), 0);
    ASSERT_EQ(cc.save(), 0);
  }
  SystemLogCapture log;
  Ref<XExtAFPhysicalFile> g = reopen(path);
  ASSERT_TRUE(g);
  // 0.1 seconds at 48000 Hz: the sound is found at its full length in spite of the empty chunk.
  EXPECT_EQ(g->audioFileLength(), 4800u);
  EXPECT_EQ(g->audioFilePrms()->loop()->loopType(), 3);
}

}  // namespace
