// Saving a file that holds markers, a loop and the application chunk while
// one write, flush or rename of the file layer fails with a full disk or an
// I/O error: the save either answers success over a whole new file that
// keeps its metadata, or fails with the old file byte-identical and an error
// that names the file and the cause. Nothing hidden stays behind.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "audiofile/XAudioFileAppChunk.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XWAVEMetadataChunks.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfString.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using brevtest::FaultAction;
using brevtest::FileStep;
using brevtest::FileStepFaults;

namespace {

constexpr uint32_t kAppChunkID = XAudioFileAppChunk::kWAVEChunkID;

// Reads the file whole and in binary, so equality means byte-identical. A file that cannot be
// opened gives an empty vector, which differs from the saved base bytes.
std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists bare names, dot files included: directory_iterator skips only "." and "..", so a hidden
// temporary file left by a save shows up here.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Takes the length from libsndfile's view of the header, independently of our reader. An
// unreadable file gives -1, which no expected length equals.
sf_count_t framesOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.frames;
}

// What our reader and libsndfile see of the metadata.
struct Metadata {
  size_t markers = 0;
  uint64_t loopStart = 0;
  uint64_t loopEnd = 0;
  uint32_t appChunks = 0;
  bool sndfileSeesCueAndSampler = false;
  bool operator==(const Metadata&) const = default;
};

// Gathers the metadata by three separate routes: our reader for markers and loop, the chunk list
// for the application chunk, and sndfile-info for an outside opinion. A file our reader cannot
// open returns the defaults, so a damaged file compares unequal to a filled Metadata instead of
// stopping the test.
Metadata metadataOf(const std::string& path) {
  Metadata m;
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  if (!f) return m;
  m.markers = f->audioFilePrms()->genericMarkersList()->count();
  if (Ref<XAudioLoop> loop = f->audioFilePrms()->loop()) {
    m.loopStart = loop->loopStart();
    m.loopEnd = loop->loopEnd();
  }
  f->dispose();
  ContainerChunks c;
  if (c.load(path) == 0) m.appChunks = c.count(kAppChunkID);
  std::string out;
  // The exit status is not looked at; only the printed text counts. If the tool cannot run, the
  // flag stays false and the assertion in SetUp stops the test.
  brevtest::RunCommand("sndfile-info '" + path + "' 2>&1", &out);
  m.sndfileSeesCueAndSampler = out.find("cue ") != std::string::npos && out.find("smpl") != std::string::npos;
  return m;
}

using StepCounts = std::array<int, brevtest::kFileSteps.size()>;

class DiskFaultSave : public ::testing::Test {
protected:
  void SetUp() override {
    manager_ = makeRef<XFrameworkManager>();
    // Set before the first audio file is opened and cleared again in TearDown, so the default does
    // not carry over into the next test.
    XFrameworkManager::setDefaultXFrameworkManager(manager_);
    base_ = dir_.file("base.wav");
    // One second at 44100 Hz gives the 44100 frames that the expected lengths in the test are
    // reckoned from.
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + base_ + " synth 1 sine 440 sine 660 vol 0.5"));
    // The metadata goes in through a save of our own, as a person's file gets it.
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(base_).get(), 3);
    ASSERT_TRUE(f);
    f->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(2000, CfString::fromUTF8("one"), -1, 0));
    f->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(30000, CfString::fromUTF8("two"), -1, 0));
    f->setAudioLoop(makeRef<XAudioLoop>(1000, 4000, 0));
    Ref<XError> error;
    ASSERT_TRUE(f->saveChanges(&error));
    f->dispose();
    baseBytes_ = bytesOf(base_);
    baseMeta_ = metadataOf(base_);
    // These checks keep the later comparisons meaningful: if the fixture had no metadata, a save
    // that lost it all would still compare equal.
    ASSERT_EQ(2u, baseMeta_.markers);
    ASSERT_EQ(1000u, baseMeta_.loopStart);
    ASSERT_EQ(1u, baseMeta_.appChunks) << "the fixture holds the application chunk";
    ASSERT_TRUE(baseMeta_.sndfileSeesCueAndSampler);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }

  // Every run gets its own folder but the same file name. The folder listing then shows only what
  // that one save left, and the error text can be checked against a fixed "a.wav".
  std::string freshCopy(const std::string& folder) {
    const fs::path f = dir_.path() / folder;
    fs::create_directories(f);
    fs::copy_file(base_, f / "a.wav", fs::copy_options::overwrite_existing);
    return (f / "a.wav").string();
  }

  brevtest::TempDir dir_;
  Ref<XFrameworkManager> manager_;
  std::string base_;
  std::vector<char> baseBytes_;
  Metadata baseMeta_;
};

// A marker more, samples as they are: the save that copies the sample bytes.
bool addMarkerAndSave(const std::string& path, Ref<XError>* error, const std::function<void()>& beforeSave) {
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 3);
  if (!f) return false;
  f->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(40000, CfString::fromUTF8("three"), -1, 0));
  // Called after opening and editing, right before the save, so the caller's step counter or fault
  // sees the steps of the save and not those of the preparation.
  beforeSave();
  const bool saved = f->saveChanges(error);
  f->dispose();
  return saved;
}

// 0.1 s cut out: the save that exports the edited samples.
bool cutAndSave(const std::string& path, Ref<XError>* error, const std::function<void()>& beforeSave) {
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  if (!a) return false;
  // Frames 10000 to 14409 go, 4410 in all. The fixture's markers at 2000 and 30000 both lie
  // outside, so the two of them survive the cut.
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 10000, 4410);
  if (a->cut(sel.get(), true) != 0) return false;
  a->resetAudioBuffers();
  beforeSave();
  return a->saveChanges(error);
}

}  // namespace

TEST_F(DiskFaultSave, EachFailingWriteFlushOrRenameLeavesTheOldFileOrAWholeNewOne) {
  using Save = bool (*)(const std::string&, Ref<XError>*, const std::function<void()>&);
  struct Road {
    const char* name;
    Save save;
    size_t markers;     // in the new file
    sf_count_t frames;  // in the new file
  };
  // The marker road adds one marker to the fixture's two and keeps the length, giving 3 and 44100.
  // The cut road keeps both markers and leaves 44100 - 4410 = 39690 frames.
  const Road roads[] = {{"marker", addMarkerAndSave, 3, 44100}, {"cut", cutAndSave, 2, 44100 - 4410}};
  const FileStep failing[] = {FileStep::write, FileStep::fsync, FileStep::rename};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const std::string counted = freshCopy(std::string(road.name) + "-count");
    StepCounts counts{};
    {
      // Made inside the callback but owned out here, so the counts can still be read once the save
      // has returned. The end of the block removes it before the checks and the fault runs.
      std::unique_ptr<FileStepFaults> counting;
      Ref<XError> error;
      ASSERT_TRUE(road.save(counted, &error, [&] { counting = std::make_unique<FileStepFaults>(); }));
      for (FileStep s : failing) counts[size_t(s)] = counting->count(s);
    }
    // The result of the undisturbed save is the yardstick: a later save that reports success must
    // show the same metadata.
    const Metadata fresh = metadataOf(counted);
    ASSERT_EQ(road.markers, fresh.markers);
    ASSERT_EQ(road.frames, framesOf(counted));
    // The counts set how many fault runs follow, and a step counted zero times gives none. This
    // check keeps the write loop from passing by doing nothing.
    EXPECT_GE(counts[size_t(FileStep::write)], 2) << "the chunk writer's writes pass the file layer";
    int n = 0;
    for (int error : {ENOSPC, EIO}) {
      for (FileStep s : failing) {
        // Positions start at 1 and run through the last counted step. With 2 writes, 1 flush and 1
        // rename, for example, a road would be saved 4 times per error code, 8 times in all.
        for (int at = 1; at <= counts[size_t(s)]; ++at) {
          SCOPED_TRACE(std::string(brevtest::fileStepName(s)) + " #" + std::to_string(at) +
                       (error == ENOSPC ? " ENOSPC" : " EIO"));
          const std::string file = freshCopy(std::string(road.name) + "-" + std::to_string(++n));
          std::unique_ptr<FileStepFaults> faults;
          Ref<XError> failure;
          const bool saved = road.save(
              file, &failure, [&] { faults = std::make_unique<FileStepFaults>(s, at, FaultAction::fail, error); });
          // Proves that the save reached the chosen step; otherwise the run would check an
          // undisturbed save. The pointer is null when the road gave up before its callback, for
          // instance because the file did not open.
          ASSERT_TRUE(faults && faults->fired());
          // The fault is lifted before anything is checked, so reading the file back and making
          // the next copy run undisturbed.
          faults.reset();
          // Either answer is accepted after a fault, but each has to be wholly true: success must
          // match the undisturbed save, failure must match the fixture.
          if (saved) {
            EXPECT_EQ(road.frames, framesOf(file)) << "never a success over a short file";
            EXPECT_EQ(fresh, metadataOf(file));
          } else {
            EXPECT_EQ(baseBytes_, bytesOf(file)) << "a failed save leaves the old file byte-identical";
            EXPECT_EQ(baseMeta_, metadataOf(file));
            ASSERT_TRUE(failure);
            const std::string text = failure->localizedDescription();
            // The name is searched with its typographic quotes, so the wording of the message is
            // part of what is tested.
            EXPECT_NE(text.find("“a.wav”"), std::string::npos) << text;
            EXPECT_NE(text.find(error == ENOSPC ? ": The disk is full."
                                                : ": The file could not be written: Input/output error."),
                      std::string::npos)
                << text;
          }
          // Holds for both outcomes. Comparing the whole set catches a leftover temporary file as
          // well as a missing a.wav.
          EXPECT_EQ(std::set<std::string>{"a.wav"}, namesIn(fs::path(file).parent_path()));
        }
      }
    }
  }
}
