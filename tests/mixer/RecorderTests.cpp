// The audio-file recorders without a device: blocks handed in from a thread
// of our own, as the driver hands them on the audio I/O thread; the takes
// read back with libsndfile and our own file layer.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "DocsListTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "engine/XAudioDriver.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioOutputRecorder.h"
#include "platform/audiotoolbox/AsyncFileWriter.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListInterfaces.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

// Allocations made on a thread that plays the audio thread.
namespace {
// Marks the threads that play the audio thread. operator new below counts an allocation only while
// this flag is set on the calling thread, so what the test's own thread allocates does not add to
// the count.
thread_local bool tAudioThread = false;
std::atomic<uint64_t> gAudioThreadAllocations{0};
}  // namespace

// The address sanitizer brings its own allocator; the count is kept without it.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(size_t n) {
  if (tAudioThread) gAudioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace fs = std::filesystem;

namespace {

// The test signal is a pure function of the frame number, so any frame of a take can be checked
// without keeping what was fed. Left and right differ in level, frequency and phase, so swapped
// channels or a lost block show up as wrong samples.
float leftAt(uint64_t i) { return float(0.45 * std::sin(double(i) * 0.071)); }
float rightAt(uint64_t i) { return float(-0.3 * std::sin(double(i) * 0.113 + 0.4)); }

// Hands `frames` frames from `from` on to the recorder in blocks of 256, the
// way the driver does after the output mix.
void feed(XAudioOutputRecorder& r, uint64_t from, uint64_t frames, int pauseMicros = 0) {
  std::thread t([&] {
    std::vector<float> l(256), rr(256);
    // Set after the buffers are allocated and cleared before they are released, so that the count
    // holds what the recorder does with a block and not the set-up of this thread.
    tAudioThread = true;
    for (uint64_t done = 0; done < frames;) {
      const uint32_t n = uint32_t(std::min<uint64_t>(256, frames - done));
      for (uint32_t i = 0; i < n; ++i) {
        l[i] = leftAt(from + done + i);
        rr[i] = rightAt(from + done + i);
      }
      const float* d[2] = {l.data(), rr.data()};
      r.fillInAudioBuffers(0, d, 2, n);
      done += n;
      if (pauseMicros) std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros));
    }
    tAudioThread = false;
  });
  t.join();
}

// A file read back, split by channel: ch[channel][frame]. ch is empty when the file could not be
// opened, so check info.frames before indexing.
struct Take {
  SF_INFO info{};
  std::vector<std::vector<float>> ch;
};

Take readTake(const std::string& path) {
  Take t;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &t.info);
  if (!f) return t;
  std::vector<float> inter(size_t(t.info.frames) * size_t(t.info.channels));
  sf_readf_float(f, inter.data(), t.info.frames);
  sf_close(f);
  t.ch.assign(size_t(t.info.channels), std::vector<float>(size_t(t.info.frames)));
  for (sf_count_t i = 0; i < t.info.frames; ++i)
    for (int c = 0; c < t.info.channels; ++c)
      t.ch[size_t(c)][size_t(i)] = inter[size_t(i) * size_t(t.info.channels) + size_t(c)];
  return t;
}

// The format flags of a CAF file's description chunk.
uint32_t cafFormatFlags(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // File header of 8 bytes, chunk header of 12, then the 32 bytes of the description chunk, which
  // comes first in a CAF file.
  unsigned char b[8 + 12 + 32] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  if (std::string(reinterpret_cast<char*>(b + 8), 4) != "desc") return ~0u;
  // Inside the chunk the flags follow the 8-byte sample rate and the 4-byte format ID. CAF stores
  // its header fields big-endian whatever the byte order of the samples, hence the assembly by
  // shifts.
  const unsigned char* f = b + 20 + 12;
  return uint32_t(f[0]) << 24 | uint32_t(f[1]) << 16 | uint32_t(f[2]) << 8 | f[3];
}

struct RevealLog : XAudioDocsListWorkspace {
  std::vector<std::string> shown;
  void activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) override {
    for (const auto& u : urls) shown.push_back(u ? u->path() : "");
  }
};

struct Recorders : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  brevtest::AlertScript alerts;
  RevealLog reveal;
  Ref<XAudioOutputRecorder> recorder;
  Ref<XAudioDriver> driver;

  static void SetUpTestSuite() {
    // A driver of two output channels that sees no JACK server of this machine.
    const std::string name = "brev-none-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  }
  void SetUp() override {
    driver = makeRef<XAudioDriver>();
    XAudioDriver::setCurrentAudioDriver(driver);
    XAudioDocsListController::resetAppSwitches();
    XAudioDocsListController::setWorkspace(&reveal);
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    list = project->list.get();
    recorder = makeRef<XAudioOutputRecorder>(2);
    recorder->setDocsListController(project->list);
    recorder->setIsON(true);
  }
  // The recorder is disposed before the project goes, because dispose() still tries to import a
  // recorded take into it. A test that has disposed of the recorder leaves it empty, hence the
  // check. The writer stall is lifted first, in case a failed assertion left it on.
  void TearDown() override {
    AsyncFileWriter::setStallBeforeEachStoreForTesting(0);
    if (recorder) recorder->dispose();
    recorder = {};
    project.reset();
    XAudioDocsListController::setWorkspace(nullptr);
    XAudioDocsListController::resetAppSwitches();
    XAudioDriver::setCurrentAudioDriver(nullptr);
  }
  // Ask again after doNewFile(), doNextFile() or doEndRecording(): they go on to a new take, and a
  // path fetched earlier names the old one.
  std::string takePath() const {
    Ref<XExtAFPhysicalFile> f = recorder->audioFile();
    return f ? f->sourceFileURL()->path() : "";
  }
  fs::path recFolder() const { return XAudioFileFactory::recFolderURL()->path(); }
  // Arms first and then starts, the order the input/output recorder depends on: it stays stopped
  // when told to play while disarmed. The assertion ends only arm(), not the calling test.
  void arm() {
    recorder->setOnRecording(true);
    recorder->doPlay(1);
    ASSERT_TRUE(recorder->onRecording());
  }
};

// What a take of the mix mode holds of the two source channels.
float expected(int32_t mode, int channel, uint64_t i) {
  switch (mode) {
    case 1: return channel == 0 ? leftAt(i) : rightAt(i);
    // Half the sum, so that two full-scale channels cannot overflow the mono take.
    case 2: return (leftAt(i) + rightAt(i)) * 0.5f;
    case 3: return leftAt(i);
    default: return rightAt(i);
  }
}

// The error allowed for a sample: one quantisation step of the depth, 1/32768 for 16 bits. A
// negative depth stands for floating-point samples, which get a small fixed tolerance.
double lsb(int32_t depth) { return depth < 0 ? 1e-7 : 1.0 / double(1u << (depth - 1)); }

// Each of the 20 combinations of mode and depth goes through a whole life: new file, recording in
// two parts with a marker between them, reading back, import into the project, and an empty
// follow-up take in the recordings folder.
TEST_F(Recorders, TakesOfEveryDepthAndMixModeHoldTheMixWithTheMarkerAndBecomeProjectFiles) {
  struct Depth {
    int32_t depth;
    int subtype;
  };
  const Depth depths[] = {{8, SF_FORMAT_PCM_S8},
                          {16, SF_FORMAT_PCM_16},
                          {24, SF_FORMAT_PCM_24},
                          {32, SF_FORMAT_PCM_32},
                          {-32, SF_FORMAT_FLOAT}};
  for (int32_t mode = 1; mode <= 4; ++mode)
    for (const Depth& d : depths) {
      SCOPED_TRACE("mix mode " + std::to_string(mode) + ", depth " + std::to_string(d.depth));
      recorder->doNewFile("Take", d.depth, mode);
      const std::string path = takePath();
      ASSERT_EQ(fs::path(path).parent_path(), recFolder()) << "takes live in the recordings folder";
      arm();
      feed(*recorder, 0, 1500);
      ASSERT_TRUE(recorder->addGenericMarkerAt(1500));
      feed(*recorder, 1500, 2500);
      EXPECT_EQ(recorder->positionSinceLastMarker(), 2500u);
      // The file is read directly after this call, so disarming has to wait until the queued
      // samples and the header are in the file.
      recorder->setOnRecording(false);
      EXPECT_EQ(recorder->currentPosition(), 4000u);

      Take take = readTake(path);
      ASSERT_EQ(take.info.frames, 4000);
      EXPECT_EQ(take.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
      EXPECT_EQ(take.info.format & SF_FORMAT_SUBMASK, d.subtype);
      EXPECT_EQ(take.info.channels, mode == 1 ? 2 : 1);
      EXPECT_EQ(take.info.samplerate, int(recorder->currentASBD().mSampleRate));
      if (d.depth != 8) {
        EXPECT_TRUE(cafFormatFlags(path) & 2u) << "little-endian samples";
      }
      double worst = 0;
      uint64_t worstAt = 0;
      for (int c = 0; c < take.info.channels; ++c)
        for (uint64_t i = 0; i < 4000; ++i) {
          const double e = std::fabs(double(take.ch[size_t(c)][i]) - expected(mode, c, i));
          if (e > worst) worst = e, worstAt = i;
        }
      EXPECT_LE(worst, lsb(d.depth)) << "at frame " << worstAt;
      // The marker is stored in the take.
      Ref<XExtAFPhysicalFile> reopened = XExtAFPhysicalFile::physicalFileByURL(brevtest::fileURL(path).get(), 1);
      ASSERT_TRUE(reopened);
      Ref<CfArray> markers = reopened->audioFilePrms()->genericMarkersList();
      ASSERT_TRUE(markers && markers->count() == 1);
      auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(0));
      ASSERT_TRUE(m);
      EXPECT_EQ(m->position(), 1500u);
      reopened->dispose();

      // Kept: the project's copy holds the same samples; the take leaves the recordings folder.
      const size_t filesBefore = list->audioFileItemsList().size();
      // The answer is queued before the call because doEndRecording() asks its question and
      // returns with the choice carried out; the first button keeps the take.
      alerts.answers.push_back(kAlertFirstButtonReturn);
      recorder->doEndRecording();
      ASSERT_EQ(list->audioFileItemsList().size(), filesBefore + 1);
      Ref<CfURL> copy = list->audioFileItemsList().back()->currentURL();
      ASSERT_TRUE(copy);
      EXPECT_EQ(fs::path(copy->path()).parent_path(), fs::path(project->audioFiles));
      Take copied = readTake(copy->path());
      ASSERT_EQ(copied.info.frames, 4000);
      ASSERT_EQ(copied.info.channels, take.info.channels);
      // Compared exactly, not within lsb(): the import must not convert or dither the samples
      // again.
      for (int c = 0; c < take.info.channels; ++c) EXPECT_EQ(copied.ch[size_t(c)], take.ch[size_t(c)]);
      // Only the next, empty take is left in the recordings folder.
      size_t inFolder = 0;
      for (const auto& e : fs::directory_iterator(recFolder())) inFolder += e.path().extension() == ".caf";
      EXPECT_EQ(inFolder, 1u);
      EXPECT_EQ(readTake(takePath()).info.frames, 0);
    }
}

TEST_F(Recorders, LabelsFreeTimeAndNamesOfTakes) {
  struct Case {
    int32_t mode, depth;
    const char* label;
  };
  const int rate = int(recorder->currentASBD().mSampleRate);
  const Case cases[] = {{1, 24, "Stereo - 24 bits - %d Hz"},
                        {2, 16, "Mono - 16 bits - %d Hz"},
                        {3, -32, "Mono Left - 32f bits - %d Hz"},
                        {4, 8, "Mono Right - 8 bits - %d Hz"}};
  for (const Case& c : cases) {
    recorder->doNewFile("", c.depth, c.mode);
    char want[64];
    std::snprintf(want, sizeof want, c.label, rate);
    EXPECT_EQ(recorder->recFileFormat(), want);
    EXPECT_EQ(recorder->bitDepth(), c.depth);
  }
  struct Free {
    int32_t mode, depth;
    int64_t frames;
  };
  // Frames are the free bytes divided by the bytes per frame. With 1,000,000,000 bytes, 16-bit
  // stereo takes 4 per frame and float mono also 4, giving 250,000,000; 24-bit stereo takes 6,
  // giving 166,666,666 with the fraction dropped.
  for (const Free& f : {Free{1, 16, 250000000}, Free{2, -32, 250000000}, Free{1, 24, 166666666}}) {
    recorder->doNewFile("", f.depth, f.mode);
    recorder->setFreeBytesOnHD(1000000000);
    EXPECT_EQ(recorder->freeTimeOnHD(), XUtilities::framesToTime(f.frames, double(rate)));
  }
  // A new recorder knows the free space of the recordings folder's volume.
  Ref<XAudioOutputRecorder> fresh = makeRef<XAudioOutputRecorder>(2);
  const double folderFree = double(XFileUtilities::freeSpaceOnHD(recFolder().string().c_str()));
  // Other programs may write to the volume between the two readings, hence the one percent.
  EXPECT_NEAR(double(fresh->freeBytesOnHD()), folderFree, folderFree * 0.01);
  fresh->dispose();
  // A typed name stays one file name in the recordings folder.
  recorder->doNewFile("../../outside/Take: one", 16, 1);
  EXPECT_EQ(fs::path(takePath()).parent_path(), recFolder());
  recorder->doNewFile("Twice", 16, 1);
  arm();
  feed(*recorder, 0, 100);
  recorder->setOnRecording(false);
  // Not armed now: the next file keeps the take without a question and names the new one after it.
  const size_t files = list->audioFileItemsList().size();
  const size_t questions = alerts.alerts.size();
  recorder->doNextFile();
  EXPECT_EQ(list->audioFileItemsList().size(), files + 1);
  EXPECT_EQ(alerts.alerts.size(), questions);
  EXPECT_EQ(fs::path(takePath()).filename().string().rfind("Twice", 0), 0u);
  EXPECT_FALSE(recorder->onRecording());
}

// Saves an input recorder, edits its property list from outside and loads it again. Values out of
// range or of the wrong type must fall back to a usable setting instead of failing the load.
TEST_F(Recorders, ArchivesHoldTheirKeysAndDamagedOnesGiveTheFallbacks) {
  Ref<XAudioInputRecorder> input = makeRef<XAudioInputRecorder>(2, 0);
  input->doNewFile("", 16, 3);
  std::string error;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(input, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  const std::string plist = dir.file("rec.plist");
  std::ofstream(plist, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string script = dir.file("edit.py");
  // The script's own assertions check the stored keys first; if one fails, Python exits with a
  // non-zero status, which the check of std::system() catches. As an edit's value, DEL removes the
  // key, s: stores a string and anything else is stored as an integer.
  std::ofstream(script) << R"(import plistlib, sys
p = plistlib.load(open(sys.argv[1], 'rb'))
top = [o for o in p['$objects'] if isinstance(o, dict) and 'bitDepth' in o][0]
assert top['mixMode51'] == 3 and top['mixMode'] == 1 and top['bitDepth'] == 16, top
assert 'audioInput' in top
for edit in sys.argv[3:]:
    k, v = edit.split('=')
    if v == 'DEL': top.pop(k, None)
    elif v.startswith('s:'): top[k] = v[2:]
    else: top[k] = int(v)
plistlib.dump(p, open(sys.argv[2], 'wb'), fmt=plistlib.FMT_BINARY)
)";
  struct Case {
    const char* edits;
    int32_t mode, depth;
  };
  // An unusable depth becomes 24: 7 is not a depth, s:24 arrives as a string, and -16 is not an
  // accepted float size. Where mixMode51 is absent, mixMode is translated instead: 5 to 4, 4 to 3
  // and 2 to 1. A mixMode51 of 9 gives mode 1.
  const Case cases[] = {{"", 3, 16},
                        {"bitDepth=7", 3, 24},
                        {"bitDepth=s:24", 3, 24},
                        {"bitDepth=-16", 3, 24},
                        {"mixMode51=DEL mixMode=5", 4, 16},
                        {"mixMode51=DEL mixMode=4", 3, 16},
                        {"mixMode51=DEL mixMode=2", 1, 16},
                        {"mixMode51=9", 1, 16}};
  XAudioInputRecorder::registerArchiveClass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edits);
    const std::string out = dir.file("edited.plist");
    // The edits are left unquoted so that the shell splits them into separate arguments; with no
    // edits the values pass through unchanged, which makes the first case a plain round trip.
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + plist + "' '" + out + "' " + c.edits).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> edited((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CfRef obj = KeyedUnarchiver::unarchive(
        edited,
        {XAudioInputRecorder::kClassName, XAudioInput::kClassName, "XAudioMarker", "XAudioSelection", "XAudioRegion"},
        &error);
    auto* restored = dynamic_cast<XAudioInputRecorder*>(obj.get());
    ASSERT_TRUE(restored) << error;
    EXPECT_EQ(restored->mixMode(), c.mode);
    EXPECT_EQ(restored->bitDepth(), c.depth);
    EXPECT_TRUE(restored->audioFile()) << "a restored recorder has a fresh take";
    EXPECT_TRUE(restored->muted()) << "input recorders come back muted";
    restored->dispose();
  }
  input->dispose();
}

// Two ways a writer can fall behind. A slow one must not cost a frame or end the take; a failing
// one must end it but leave the frames already stored usable.
TEST_F(Recorders, AStalledWriterLosesNoFrameAndAFailingWriteEndsTheTakeKeepingWhatWasWritten) {
  recorder->doNewFile("Stall", 24, 1);
  std::string path = takePath();
  arm();
  AsyncFileWriter::setStallBeforeEachStoreForTesting(1000);
  feed(*recorder, 0, 48000, 5000 * 256 / 48000);  // about real time
  AsyncFileWriter::setStallBeforeEachStoreForTesting(0);
  recorder->doTimePoll(0);
  EXPECT_TRUE(recorder->onRecording()) << "nothing failed";
  recorder->setOnRecording(false);
  Take take = readTake(path);
  ASSERT_EQ(take.info.frames, 48000);
  double worst = 0;
  for (uint64_t i = 0; i < 48000; ++i) worst = std::max(worst, std::fabs(double(take.ch[0][i]) - leftAt(i)));
  EXPECT_LE(worst, lsb(24));

  // A disk that fills up: the take ends at the first failed write.
  recorder->doNewFile("Full", 24, 1);
  path = takePath();
  arm();
  {
    // The limit covers only the feeding. It is lifted before doTimePoll(), whose import has to
    // write a copy. At 6 bytes a frame, 64 KiB hold at most 10922 frames, which lies between the
    // bounds 4800 and 192000 checked below.
    brevtest::FileSizeLimit limit(64 * 1024);
    for (int i = 0; i < 40 && recorder->onRecording(); ++i) feed(*recorder, uint64_t(i) * 4800, 4800, 200);
  }
  EXPECT_FALSE(recorder->onRecording()) << "the audio thread disarmed";
  const size_t filesBefore = list->audioFileItemsList().size();
  // The failure is handled in two places: the audio thread merely disarms, and the poll on the
  // test's thread raises the alert and imports what was stored.
  recorder->doTimePoll(0);
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message, "The recording has been stopped: it was not possible to write to the disk.");
  ASSERT_EQ(list->audioFileItemsList().size(), filesBefore + 1) << "what was written is kept";
  Take kept = readTake(list->audioFileItemsList().back()->currentURL()->path());
  EXPECT_GT(kept.info.frames, 4800);
  EXPECT_LT(kept.info.frames, 40 * 4800);
  for (sf_count_t i = 0; i < kept.info.frames; ++i)
    ASSERT_NEAR(kept.ch[0][size_t(i)], leftAt(uint64_t(i)), lsb(24)) << "frame " << i;
}

TEST_F(Recorders, NoTakeIsDeletedWhenItsImportFails) {
  // The dispose pass has to come second: it empties recorder, which the other pass still uses.
  for (bool atDispose : {false, true}) {
    SCOPED_TRACE(atDispose ? "dispose" : "end of recording");
    recorder->doNewFile("Lost", 16, 1);
    const std::string path = takePath();
    arm();
    feed(*recorder, 0, 2000);
    // The project's folder of audio files is no folder: every copy into it fails.
    const std::string away = project->audioFiles + ".away";
    fs::rename(project->audioFiles, away);
    // A plain file under the folder's name, rather than just no folder, also keeps the folder from
    // being created again.
    std::ofstream(project->audioFiles) << "not a folder";
    alerts.alerts.clear();
    reveal.shown.clear();
    if (atDispose) {
      recorder->dispose();
      recorder = {};
    } else {
      alerts.answers.push_back(kAlertFirstButtonReturn);
      recorder->doEndRecording();
    }
    fs::remove(project->audioFiles);
    fs::rename(away, project->audioFiles);
    EXPECT_TRUE(fs::exists(path)) << "the take stays in the recordings folder";
    EXPECT_EQ(readTake(path).info.frames, 2000);
    bool warned = false;
    for (const auto& a : alerts.alerts)
      warned |= a.message.rfind("WARNING:it was not possible to import the new recording", 0) == 0;
    EXPECT_TRUE(warned);
    EXPECT_EQ(reveal.shown, std::vector<std::string>{path});
    fs::remove(path);
  }
}

// One thread keeps delivering blocks while the test's thread cycles through arming, next file, new
// file and disarming. Data races show under a thread sanitizer; the plain run checks that a take
// exists after every step and that the audio thread allocated nothing.
TEST_F(Recorders, ArmDisarmNextAndNewFileWhileBlocksArriveNeitherRaceNorAllocateOnTheAudioThread) {
  std::atomic<bool> stop{false};
  gAudioThreadAllocations = 0;
  std::thread audio([&] {
    std::vector<float> l(256, 0.25f), r(256, -0.25f);
    tAudioThread = true;
    const float* d[2] = {l.data(), r.data()};
    while (!stop.load()) {
      recorder->fillInAudioBuffers(0, d, 2, 256);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    tAudioThread = false;
  });
  recorder->doPlay(1);
  for (int i = 0; i < 200; ++i) {
    switch (i % 4) {
      case 0: recorder->setOnRecording(true); break;
      case 1: recorder->doNextFile(); break;
      // Depth and mode change together: i = 2 gives 16 bits in mode 1, i = 6 float in mode 2, i =
      // 10 16 bits in mode 3 and i = 14 float in mode 4, then over again.
      case 2: recorder->doNewFile("", i % 8 == 2 ? 16 : -32, 1 + (i / 4) % 4); break;
      default: recorder->setOnRecording(false); break;
    }
    ASSERT_TRUE(recorder->audioFile());
  }
  // Disarmed: no block reaches the take any more.
  recorder->setOnRecording(false);
  const std::string path = takePath();
  // Blocks keep arriving for another 50 ms; the same size afterwards shows that a disarmed
  // recorder writes nothing.
  const auto size = fs::file_size(path);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  audio.join();
  EXPECT_EQ(fs::file_size(path), size);
  EXPECT_EQ(gAudioThreadAllocations.load(), 0u);
}

// A take stays at one sample rate: the change closes it, imports it and opens a new one with
// recording still on. The second feed therefore counts from zero, giving 1000 frames and not 4000.
TEST_F(Recorders, ASampleRateChangeKeepsTheTakeAndGoesOnInANewOneWithAWarning) {
  recorder->doNewFile("Rate", 16, 1);
  const std::string first = takePath();
  arm();
  feed(*recorder, 0, 3000);
  const size_t files = list->audioFileItemsList().size();
  recorder->outSampleRateDidChange({});
  EXPECT_EQ(list->audioFileItemsList().size(), files + 1) << "the take is in the project";
  EXPECT_TRUE(recorder->onRecording()) << "recording goes on";
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message.rfind("WARNING: the sample rate changed", 0), 0u);
  feed(*recorder, 3000, 1000);
  recorder->setOnRecording(false);
  EXPECT_EQ(readTake(takePath()).info.frames, 1000);
}

// A recorder that takes the outputs and also plays into them would feed back on itself; on that
// source muting is therefore forced, and setMuted(false) is answered with an alert.
TEST_F(Recorders, TheInputOutputRecorderStaysMutedOnTheOutputsAndPlaysOnlyArmed) {
  Ref<XAudioInputOutputRecorder> io = makeRef<XAudioInputOutputRecorder>(2, 0, 0);
  io->setDocsListController(project->list);
  io->setIsON(true);
  io->setMuted(false);
  io->doPlay(1);
  EXPECT_FALSE(io->isPlaying()) << "not armed: play leaves it stopped";

  io->setRecordFromInputs(false);
  EXPECT_TRUE(io->muted());
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message, "The recorder will be muted automatically.");
  io->setMuted(false);
  EXPECT_TRUE(io->muted());
  EXPECT_EQ(alerts.alerts.back().message,
            "Sorry, the recorder must always be muted when recording the application outputs.");

  // On the outputs it takes bus 0's device channels from the driver's output.
  io->doNewFile("IO", 24, 1);
  io->setOnRecording(true);
  io->doPlay(1);
  EXPECT_TRUE(io->isPlaying());
  // 0.5 and -0.25 are exact in 24 bits, so the samples can be compared without a tolerance; frame
  // 500 lies in the second of the four blocks.
  std::vector<float> l(256, 0.5f), r(256, -0.25f);
  const float* d[2] = {l.data(), r.data()};
  std::thread([&] {
    for (int i = 0; i < 4; ++i) io->fillInAudioBuffers(0, d, 2, 256);
    EXPECT_EQ(io->fillOutputAudioBuffers(0, 256, 48000.0f), 0u) << "no monitor signal from the outputs";
  }).join();
  // Back on the inputs, the driver's output no longer reaches the take.
  const std::string path = io->audioFile()->sourceFileURL()->path();
  io->setOnRecording(false);
  Take take = readTake(path);
  ASSERT_EQ(take.info.frames, 1024);
  EXPECT_EQ(take.ch[0][500], 0.5f);
  EXPECT_EQ(take.ch[1][500], -0.25f);
  io->setRecordFromInputs(true);
  io->doNewFile("IO", 24, 1);
  io->setOnRecording(true);
  io->doPlay(1);
  // Armed and playing, yet handed a block of the driver's output: with the inputs as source such a
  // block must be ignored, so the frame count stays 0.
  std::thread([&] { io->fillInAudioBuffers(0, d, 2, 256); }).join();
  EXPECT_EQ(io->recordedFrames(), 0u);
  io->setOnRecording(false);
  io->dispose();
}

// Recording in a second process that is killed mid-take.
TEST(RecorderCrash, ATakeCutByAKillReadsBackFromTheRecordingsFolder) {
  // The test runs its own program a second time with this variable set. The child enters this
  // branch and leaves it by SIGKILL, so it does not reach the parent's part below, and no
  // destructor gets to close the file.
  if (std::getenv("BREV_RECORD_THEN_DIE")) {
    setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
    Ref<XAudioDriver> driver = makeRef<XAudioDriver>();
    XAudioDriver::setCurrentAudioDriver(driver);
    brevtest::TempDir d;
    brevtest::DocsListProject project(d.path());
    Ref<XAudioOutputRecorder> r = makeRef<XAudioOutputRecorder>(2);
    r->setIsON(true);
    r->doNewFile("Crash", 16, 1);
    r->setOnRecording(true);
    r->doPlay(1);
    // The parent learns the path from this line. Output redirected to a file is buffered and a
    // kill discards the buffer, hence the flush.
    std::printf("TAKE %s\n", r->audioFile()->sourceFileURL()->path().c_str());
    std::fflush(stdout);
    feed(*r, 0, 48000 * 2, 5000);
    // The writer refreshes the header about once a second, on a thread a
    // busy machine may hold back: the kill waits (bounded) until it did.
    const std::string take = r->audioFile()->sourceFileURL()->path();
    // At most 200 tries with 50 ms between them, about ten seconds in all, until the header on
    // disk gives at least 48000 of the 96000 frames fed.
    for (int i = 0; i < 200; ++i) {
      SF_INFO info{};
      if (SNDFILE* f = sf_open(take.c_str(), SFM_READ, &info)) {
        sf_close(f);
        if (info.frames >= 48000) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::raise(SIGKILL);
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string out = (fs::temp_directory_path() / ("brev-crash-" + std::to_string(getpid()))).string();
  const std::string cmd =
      "BREV_RECORD_THEN_DIE=1 '" + self + "' --gtest_filter=RecorderCrash.* > '" + out + "' 2>/dev/null";
  // The status is of no use, since the child is meant to die by a signal; what counts is the path
  // it printed.
  std::system(cmd.c_str());
  std::ifstream in(out);
  std::string line, path;
  while (std::getline(in, line))
    if (line.rfind("TAKE ", 0) == 0) path = line.substr(5);
  fs::remove(out);
  ASSERT_FALSE(path.empty());
  Take take = readTake(path);
  EXPECT_GE(take.info.frames, 48000) << "the header was refreshed while recording";
  for (sf_count_t i = 0; i < take.info.frames; ++i) ASSERT_NEAR(take.ch[0][size_t(i)], leftAt(uint64_t(i)), lsb(16));
  // The child's home folder.
  fs::path home = fs::path(path);
  while (!home.empty() && home.filename().string().rfind("brevhome-", 0) != 0) home = home.parent_path();
  // The child was killed before its own clean-up, so the parent removes the folder it left.
  if (!home.empty()) fs::remove_all(home);
}

}  // namespace
