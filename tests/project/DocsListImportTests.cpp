// The project's copies of its audio files and the loads into the modules,
// against sox files: the factory's CAF import at the file's own and another
// rate (read back with sndfile-info and libsndfile, compared with sox's own
// conversion), imports and replacements with their alerts and deferred
// lists, loads into the editor, the editor's closing questions, dual mono,
// and CD-layout loads against a recording layout.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "DocsListTestSupport.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XLegacyAppChunk.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/layout/XAudioCDImportCustomDLG.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "platform/coreaudio/AudioHardwareTypes.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "players/XNewAudioFileSettingsDLG.h"
#include "support/EncodedFixtures.h"
#include "support/FileStepFaults.h"
#include "support/LegacyAppChunkBuilder.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListOpenPanel.h"
#include "project/XAudioProjectDocument.h"
#include "support/PcmSlices.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "ui/controls/model/XOutlineViewListOutline.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

using brevtest::DocsListProject;
using brevtest::fileURL;
using brevtest::outputOf;
using brevtest::RunCommand;

using brevtest::AlertScript;

// Interleaved floats and the format of a file, through libsndfile.
struct Sound {
  // Zeroed because libsndfile asks for a zero format field before it opens a file to read, and
  // because a file that fails to open then reports 0 frames and 0 channels, where leftover memory
  // could pass for a real size.
  SF_INFO info{};
  std::vector<float> samples;
};

// Opens, reads the whole file in one call and closes it before returning. A file that does not
// open gives an empty sample vector and no error, so a test that expects audio should also check a
// size, a frame count or a channel count.
Sound readSound(const std::string& path) {
  Sound s;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
  if (!f) return s;
  // The read below counts frames, not samples, and writes one float per channel for each frame.
  // The buffer must therefore have room for frames times channels: 0.3 s of stereo at 44100 Hz is
  // 13230 frames and 26460 floats.
  s.samples.resize(size_t(s.info.frames) * size_t(s.info.channels));
  sf_readf_float(f, s.samples.data(), s.info.frames);
  sf_close(f);
  return s;
}

// Every sample as a double, which holds 32-bit integers and floats exactly.
std::vector<double> readDoubles(const std::string& path) {
  // Same steps and same empty result on failure as readSound, but with no format returned. Float
  // has a 24-bit significand, so a comparison through it could miss a change in the low bits of a
  // wider sample; this reader is for the bit-exact check.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<double> samples(size_t(info.frames) * size_t(info.channels));
  sf_readf_double(f, samples.data(), info.frames);
  sf_close(f);
  return samples;
}

// "Sample Rate" and "Format" as sndfile-info prints them; the container and
// encoding of "Format", and the flags of a CAF description chunk.
struct SndfileInfo {
  long rate = 0;
  long channels = 0;
  unsigned format = 0;
  // Starts at -1 because 0 is a value the chunk can really hold: neither float nor little-endian.
  // A file for which the tool prints no flags line can so be told from one whose flags are 0.
  long cafFormatFlags = -1;  // the CAF description chunk's own
};

// Runs the command line tool and picks fields out of its text, so the file is judged by a program
// outside the project. A line that is not found leaves its field at the default, and an
// expectation on a real rate or channel count then fails. The path is put in single quotes: spaces
// are fine, an apostrophe in it would end the quoting.
SndfileInfo sndfileInfo(const std::string& path) {
  const std::string out = outputOf("sndfile-info '" + path + "'");
  SndfileInfo i;
  std::smatch m;
  // The match results point into the output string, not into copies of it, so that string has to
  // stay alive and unchanged while they are read. The same result object serves each search in
  // turn, and every value is converted before the next search overwrites it.
  if (std::regex_search(out, m, std::regex("Sample Rate : (\\d+)"))) i.rate = std::stol(m[1]);
  if (std::regex_search(out, m, std::regex("Channels +: (\\d+)"))) i.channels = std::stol(m[1]);
  // Only the container and encoding bits are kept. The byte order is a separate group of bits in
  // the same number and would upset a plain comparison: 0x10180002 becomes 0x180002, CAF with
  // 16-bit PCM. Byte order is checked through the CAF flags instead.
  if (std::regex_search(out, m, std::regex("Format +: 0x([0-9A-Fa-f]+)")))
    i.format = unsigned(std::stoul(m[1], nullptr, 16)) & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK);
  if (std::regex_search(out, m, std::regex("Format flags +: (\\d+)"))) i.cafFormatFlags = std::stol(m[1]);
  return i;
}

// Answers the largest absolute difference over the part both vectors have. It does not report
// unequal lengths, so callers check those on their own. The skip is counted in interleaved samples
// and not in frames: 200 frames of stereo need a skip of 400.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t skip) {
  double worst = 0;
  const size_t n = std::min(a.size(), b.size());
  // The skip is left out at both ends: with n = 1000 and skip = 200, i runs from 200 to 799.
  // Written as a sum because n - skip is unsigned and would wrap to a huge number for a vector
  // shorter than the skip. When no index qualifies the answer is 0.
  for (size_t i = skip; i + skip < n; ++i) worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
  return worst;
}

using brevtest::RecordingLayout;

// Every test gets its own project in its own temporary folder. Members are destroyed in reverse
// order, so the folder declared first is removed last, after the project and the factory reference
// have gone. The list pointer is only borrowed from the project and is valid as long as the
// project is.
struct DocsListImport : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioFileFactory> factory;

  // The two resets are static calls: what they clear belongs to the class and not to one
  // controller, so it would carry over from the test that ran before. They come first so that the
  // project is built with the switches already back.
  void SetUp() override {
    XAudioDocsListController::resetAppSwitches();
    XAudioDocsListController::resetLengthChangeWarnings();
    project = std::make_unique<DocsListProject>(dir.path());
    list = project->list.get();
    factory = project->document->audioFileFactory();
  }
  // The editor is closed through the list while the project that owns the list still exists. After
  // the project is reset the list pointer dangles, so no call through it may follow. The switches
  // are reset last for whichever test comes next.
  void TearDown() override {
    list->closeAudioFileEditor();
    project.reset();
    XAudioDocsListController::resetAppSwitches();
  }
  // Makes a tone in the test's folder and returns its path. In sox's argument order the format
  // options stand before the output file and the effects after it, which is why the two strings
  // are kept apart. The default is 0.3 s of 440 Hz at half scale.
  std::string sox(const std::string& name, const std::string& format,
                  const std::string& synth = "synth 0.3 sine 440 vol 0.5") {
    const std::string path = dir.file(name);
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be used in
    // a function that returns a string. When sox fails the path is returned all the same and the
    // test goes on with a file that may not be there.
    EXPECT_EQ(RunCommand("sox -n " + format + " '" + path + "' " + synth + " 2>/dev/null"), 0) << path;
    return path;
  }
  std::vector<std::string> audioFilesFolder() const {
    std::vector<std::string> names;
    // A directory iterator gives entries in no specified order, so the names are sorted before
    // they are compared with a written list. The sort is by bytes: "Song - 1.caf" comes before
    // "Song.caf", since a space is smaller than a dot.
    for (const auto& e : std::filesystem::directory_iterator(project->audioFiles))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  RecordingLayout* installLayout() { return brevtest::installRecordingLayout(*list); }
};

// The same value as libsndfile's SF_FORMAT_CAF. Combined with a subtype it gives the whole masked
// format that sndfileInfo returns, so one comparison checks container and encoding together.
constexpr unsigned kCAF = 0x180000;

// ---- The factory's import ----

TEST_F(DocsListImport, TheFactoryImportsWavAiffAndFlacAsLinearPCMCafAtTheirOwnOrAnotherRate) {
  // A requested rate of 0 asks for the source's own rate, and the loop below uses it to choose
  // between a bit-exact comparison and a comparison with sox's conversion. The expected subtype
  // shows the depth rule: 24-bit stays 24-bit, float stays float, and 8-bit sources become 16-bit.
  struct Case {
    const char* name;
    const char* format;
    float rate;
    long expectRate;
    unsigned expectSubtype;  // libsndfile's
  } cases[] = {
      {"tone.wav", "-r 44100 -c 2 -b 16", 0, 44100, SF_FORMAT_PCM_16},
      {"tone.aiff", "-r 48000 -c 1 -b 24", 0, 48000, SF_FORMAT_PCM_24},
      // FLAC comes in at its stream's own depth.
      {"tone.flac", "-r 44100 -c 2 -b 16", 0, 44100, SF_FORMAT_PCM_16},
      {"byte.wav", "-r 22050 -c 1 -b 8 -e unsigned", 0, 22050, SF_FORMAT_PCM_16},
      {"float.wav", "-r 44100 -c 2 -e float -b 32", 0, 44100, SF_FORMAT_FLOAT},
      // sox writes float AIFF as AIFF-C, its encoding 'fl32'.
      {"float.aifc", "-t aifc -r 48000 -c 2 -e float -b 32", 0, 48000, SF_FORMAT_FLOAT},
      {"up.wav", "-r 44100 -c 2 -b 16", 48000, 48000, SF_FORMAT_PCM_16},
      {"down.aiff", "-r 48000 -c 1 -b 24", 44100, 44100, SF_FORMAT_PCM_24},
      {"other.flac", "-r 44100 -c 2 -b 24", 96000, 96000, SF_FORMAT_PCM_24},
  };
  // The description chunk's flags: bit 0 float, bit 1 little-endian.
  constexpr long kCAFFloat = 1, kCAFLittleEndian = 2;
  // A project that keeps overviews: each copy's is made beside it.
  const std::string overviews = project->package + "/Overviews";
  std::filesystem::create_directories(overviews);
  project->document->setAudioFileOverviewsFolderURL(CfURL::fromFilePath(overviews, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = sox(c.name, c.format);
    // Taken before the import, so the comparison further down shows whether the import wrote to
    // the source file.
    const auto before = brevtest::bytesOf(source);
    Ref<XError> error;
    Ref<CfURL> copy = factory->importAudioFile(
        fileURL(source).get(), CfURL::fromFilePath(project->audioFiles, true).get(), "", c.rate, &error);
    ASSERT_TRUE(copy) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(std::filesystem::path(copy->path()).parent_path(), std::filesystem::path(project->audioFiles));
    EXPECT_EQ(std::filesystem::path(copy->path()).extension(), ".caf");
    const SndfileInfo info = sndfileInfo(copy->path());
    EXPECT_EQ(info.rate, c.expectRate);
    EXPECT_EQ(info.format, kCAF | c.expectSubtype);
    const bool isFloat = c.expectSubtype == SF_FORMAT_FLOAT;
    // A 16-bit or 24-bit copy has to show 0 | 2 = 2 and a float copy 1 | 2 = 3. Comparing the
    // whole number rather than testing single bits also catches any further bit that should not be
    // set.
    EXPECT_EQ(info.cafFormatFlags, (isFloat ? kCAFFloat : 0) | kCAFLittleEndian) << "native byte order";
    EXPECT_EQ(info.channels, brevtest::soxInfo("-c", source));
    // The numbers below are Core Audio's stream flags, not the file's: 1 float, 2 big-endian, 4
    // signed integer, 8 packed. So 9 is packed float and 12 packed signed integer. Bit 1 has
    // opposite meanings in the two places, little-endian in the CAF chunk and big-endian here,
    // which is why it is set there and absent here.
    Ref<XPhysicalAudioFile> registered = factory->searchForPhysicalFile(copy.get());
    ASSERT_TRUE(registered) << "the copy is registered";
    // Float or signed integer, packed, in the machine's own byte order.
    EXPECT_EQ(registered->audioFileAudioStreamBasicDescription()->mFormatFlags, isFloat ? 9u : 12u);
    EXPECT_EQ(brevtest::bytesOf(source), before) << "the source is untouched";

    const Sound got = readSound(copy->path());
    if (c.rate == 0) {
      // Same rate: the very samples (8-bit sources widen exactly).
      const Sound want = readSound(source);
      // Asserted first because maxDifference looks only at the common length: a copy that lost its
      // last frames would still show a difference of 0.
      ASSERT_EQ(got.samples.size(), want.samples.size());
      EXPECT_EQ(maxDifference(got.samples, want.samples, 0), 0.0);
      EXPECT_TRUE(readDoubles(copy->path()) == readDoubles(source)) << "bit-exact";
      // The overview made as the samples were copied is the copy's own.
      EXPECT_EQ(brevtest::overviewDiffersFromRebuild(*factory, copy.get()), "");
    } else {
      // Against sox's own very-high-quality conversion, away from the edges
      // (200 frames): measured within 2.5e-5 of full scale on a 440 Hz tone
      // at -6 dB, under one LSB of 16 bits (3.05e-5; the 16-bit copy's own
      // rounding is in it); the tolerance is 4e-5. Lengths within 2 frames.
      const std::string ref = dir.file(std::string("sox-") + c.name + ".wav");
      // The reference is written as 32-bit float so that it adds no rounding of its own to a small
      // sample. The rate goes through int because std::to_string of a float prints "48000.000000".
      ASSERT_EQ(RunCommand("sox '" + source + "' -e float -b 32 '" + ref + "' rate -v " + std::to_string(int(c.rate))),
                0);
      const Sound want = readSound(ref);
      // Two resamplers may round the last frames differently: 0.3 s is 13230 frames at 44100 Hz
      // and about 14400 at 48000. The comparison that follows runs over the shorter of the two,
      // less 200 frames at each end, where filters see the silence around the tone.
      EXPECT_LE(std::llabs(long(got.info.frames) - long(want.info.frames)), 2);
      EXPECT_LT(maxDifference(got.samples, want.samples, 200 * size_t(got.info.channels)), 4e-5);
    }
  }
}

// The same file is imported twice into one folder, and both copies must exist side by side
// afterwards. The second gets a number in its name and does not overwrite the first or get
// refused.
TEST_F(DocsListImport, ImportsOfOneNameAreNumberedAndAMissingSourceRegistersNothing) {
  const std::string source = sox("Song.wav", "-r 44100 -c 1 -b 16");
  Ref<CfURL> folder = CfURL::fromFilePath(project->audioFiles, true);
  Ref<CfURL> a = factory->importAudioFile(fileURL(source).get(), folder.get(), "", 0, nullptr);
  Ref<CfURL> b = factory->importAudioFile(fileURL(source).get(), folder.get(), "", 0, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(audioFilesFolder(), (std::vector<std::string>{"Song - 1.caf", "Song.caf"}));
  // Counted after the two good imports, so the failing one that follows is measured against a
  // registry that already has entries. A file registered before its copy was complete would show
  // here as one more.
  const size_t registered = factory->physicalFilesArray()->count();
  Ref<XError> error;
  EXPECT_FALSE(factory->importAudioFile(fileURL(dir.file("gone.wav")).get(), folder.get(), "", 0, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), "Sorry, an error happened importing this audio file into the project");
  EXPECT_EQ(factory->physicalFilesArray()->count(), registered);
}

// An import whose chunk writes, flushes or renames fail once (a full disk,
// an I/O error) answers no copy and leaves none in the project's folder;
// one that answers a copy has every frame of the source.
TEST_F(DocsListImport, AnImportFailingAtAnyStepAnswersNoCopyAndLeavesNone) {
  // The import is first run once without a fault to learn how many writes, flushes and renames it
  // makes. It is then repeated with each of those steps failing in turn, once with a full disk and
  // once with an I/O error. With 3 writes, 1 flush and 1 rename that makes 2 x 5 = 10 imports.
  const std::string source = sox("Song.wav", "-r 44100 -c 2 -b 16");
  Ref<CfURL> folder = CfURL::fromFilePath(project->audioFiles, true);
  using brevtest::FileStep;
  const FileStep failing[] = {FileStep::write, FileStep::fsync, FileStep::rename};
  // Indexed by the step's own number and sized for all kinds of step, though only the three under
  // test are filled in. The others stay 0.
  std::array<int, brevtest::kFileSteps.size()> counts{};
  {
    // Made without a step to fail, this object only counts. The counts are read inside the block
    // because they belong to it, and the block ends before any fault is set up.
    brevtest::FileStepFaults counting;
    Ref<CfURL> copy = factory->importAudioFile(fileURL(source).get(), folder.get(), "", 0, nullptr);
    ASSERT_TRUE(copy);
    for (FileStep s : failing) counts[size_t(s)] = counting.count(s);
    // Clears the folder so that the next import can have the name "Song.caf" again. The checks in
    // the loop rely on it twice: they expect an empty folder after a failure and exactly that one
    // name after a success.
    std::filesystem::remove(copy->path());
  }
  // Without at least one write counted the loop below would have nothing to break and the test
  // would pass without testing. Flushes and renames have no such minimum, and a count of 0 just
  // skips their inner loop.
  EXPECT_GE(counts[size_t(FileStep::write)], 1);
  SF_INFO want{};
  // Opening is enough to fill in the frame count from the header, so no samples are read and the
  // handle is closed at once.
  sf_close(sf_open(source.c_str(), SFM_READ, &want));
  for (int error : {ENOSPC, EIO}) {
    for (FileStep s : failing) {
      for (int at = 1; at <= counts[size_t(s)]; ++at) {
        SCOPED_TRACE(std::string(brevtest::fileStepName(s)) + " #" + std::to_string(at) + " " + std::to_string(error));
        Ref<CfURL> copy;
        {
          // The fault lives only as long as this block. It must be gone before the folder is
          // listed and the copy is opened, so that those checks run on undisturbed file calls.
          brevtest::FileStepFaults faults(s, at, brevtest::FaultAction::fail, error);
          copy = factory->importAudioFile(fileURL(source).get(), folder.get(), "", 0, nullptr);
          // Shows that the chosen step was really reached. If an import made fewer steps than the
          // counting run, the fault would never strike and the round would say nothing about
          // failure.
          ASSERT_TRUE(faults.fired());
        }
        // Both outcomes are allowed, since an import may survive a single failed step, for example
        // by trying again. What is ruled out is a mixture: no copy answered but a file left
        // behind, or a copy answered that is shorter than the source.
        if (!copy) {
          EXPECT_TRUE(audioFilesFolder().empty());
          continue;
        }
        SF_INFO got{};
        sf_close(sf_open(copy->path().c_str(), SFM_READ, &got));
        EXPECT_EQ(got.frames, want.frames);
        EXPECT_EQ(audioFilesFolder(), std::vector<std::string>{"Song.caf"});
        std::filesystem::remove(copy->path());
      }
    }
  }
}

// ---- Loading into the editor ----

TEST_F(DocsListImport, LoadingAWavByURLOpensTheProjectsCafCopyAndLeavesTheSourceAlone) {
  AlertScript alerts;
  const std::string source = sox("voice.wav", "-r 44100 -c 2 -b 16");
  // The bytes are compared at the very end, after the import, the player's read and the second
  // load, so a write to the source by any of them is caught.
  const auto before = brevtest::bytesOf(source);
  Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(source).get());
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->importedIntoProject());
  EXPECT_EQ(item->sourceFileURL()->path(), source);
  const std::string copy = item->importedFileURL()->path();
  EXPECT_EQ(copy, project->audioFiles + "/voice.caf");
  EXPECT_EQ(sndfileInfo(copy).format, kCAF | SF_FORMAT_PCM_16);
  EXPECT_EQ(readSound(copy).samples, readSound(source).samples);
  EXPECT_EQ(list->projectUrlsToConfirm().size(), 1u);

  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  Ref<XAudioFilePlayer> player = editor->currentAudioFilePlayer();
  ASSERT_TRUE(player && player->hasAudioFile());
  EXPECT_EQ(player->audioFileURL()->path(), copy);
  // The player reads the copy's samples.
  std::vector<float> left(1000), right(1000);
  // The player's file delivers one buffer per channel, while readSound gives both channels
  // interleaved. Frame i of the left channel is therefore sample 2 * i of the other: frame 3 is
  // compared with sample 6.
  float* bufs[2] = {left.data(), right.data()};
  uint32_t got = 0;
  ASSERT_EQ(player->audioFile()->physicalFile()->readSync(bufs, 2, 1000, 0, &got, false), 0);
  ASSERT_EQ(got, 1000u);
  // Compared for exact equality. Source and copy are both 16-bit at one rate, so no rounding is
  // allowed for on the way from the source through the copy to the player.
  const Sound want = readSound(source);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(left[i], want.samples[2 * i]) << i;

  // Loading it again opens nothing new and copies nothing.
  EXPECT_EQ(list->loadAudioFileIntoAudioEditorByURL(fileURL(source).get()), item);
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 1u);
  EXPECT_EQ(audioFilesFolder(), (std::vector<std::string>{"voice.caf"}));
  EXPECT_EQ(brevtest::bytesOf(source), before);
  EXPECT_TRUE(alerts.alerts.empty());
}

// Each fixture is encoded, loaded by URL and compared with ffmpeg's decoding of the same file. The
// sample counts have to agree exactly, so a copy that keeps extra frames at the start or the end,
// or loses some, fails before any value is compared.
TEST_F(DocsListImport, CompressedFilesOpenAsCafCopiesWithFfmpegsSamples) {
  for (const brevtest::EncodedFixture& f : brevtest::encodedFixtures()) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(brevtest::makeEncodedFixture(dir, f));
    const std::string source = dir.file(f.name);
    AlertScript alerts;
    Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(source).get());
    ASSERT_TRUE(item);
    EXPECT_TRUE(alerts.alerts.empty());
    ASSERT_TRUE(item->importedIntoProject());
    const std::string copy = item->importedFileURL()->path();
    EXPECT_EQ(sndfileInfo(copy).format & SF_FORMAT_TYPEMASK, unsigned(SF_FORMAT_CAF)) << copy;
    const Sound ours = readSound(copy);
    const std::vector<float> theirs = brevtest::ffmpegDecoding(source);
    ASSERT_EQ(ours.samples.size(), theirs.size());
    // Differences are fractions of full scale, and the factor turns them into steps of 16 bits:
    // 1/32768, about 3.05e-5, becomes 1. The tolerance is kept per fixture.
    EXPECT_LE(maxDifference(ours.samples, theirs, 0) * 32768.0, f.toleranceLSB);
  }
}

TEST_F(DocsListImport, CompressedFilesTagsReachTheImportedCopysCDTextRecord) {
  // Tags are read and written, as the program's settings have it by default.
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  // The default manager is global and would stay in place for later tests. The small local object
  // clears it in its destructor, so it is also cleared when an ASSERT leaves the test early.
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  manager->setID3TagsON(true);
  struct NoManager {
    ~NoManager() { XFrameworkManager::setDefaultXFrameworkManager({}); }
  } restore;
  // A lambda that contains an ASSERT must return void, and a failing ASSERT leaves only the lambda
  // and not the test. The title may be null for a fixture without one; it is then not checked,
  // while performer and album are required in every case.
  auto expectTags = [](const XAudioCDTextRecord* record, const char* title) {
    ASSERT_TRUE(record && record->cdTextPerformer() && record->id3Album());
    if (title) {
      ASSERT_TRUE(record->cdTextTitle());
      EXPECT_EQ(record->cdTextTitle()->toUTF8(), title);
    }
    EXPECT_EQ(record->cdTextPerformer()->toUTF8(), brevtest::kEncodedArtist);
    EXPECT_EQ(record->id3Album()->toUTF8(), brevtest::kEncodedAlbum);
  };
  for (const brevtest::EncodedFixture& f : brevtest::encodedFixtures()) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(brevtest::makeEncodedFixture(dir, f));
    AlertScript alerts;
    Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(dir.file(f.name)).get());
    ASSERT_TRUE(item && item->importedIntoProject());
    EXPECT_TRUE(alerts.alerts.empty());
    // The copy as a later session reads it from its chunks.
    Ref<XExtAFPhysicalFile> reread = XExtAFPhysicalFile::physicalFileByURL(item->importedFileURL().get(), 1);
    ASSERT_TRUE(reread);
    expectTags(reread->audioCDTextRecord().get(), f.title);
    reread->dispose();
    // The editor's player is named after the item; its record keeps the tag's title.
    Ref<XAudioFilePlayer> player = list->audioFileEditor()->currentAudioFilePlayer();
    ASSERT_TRUE(player && player->audioCDTextRecord());
    expectTags(player->audioCDTextRecord().get(), f.title);
    EXPECT_EQ(player->title()->toUTF8(), item->name());
  }
}

// Three cases run on two files. For each, a title is typed or not, the item is renamed and the
// record's title is read again. A title that came from the file name moves with the rename; one
// typed in or read from a tag stays.
TEST_F(DocsListImport, TheRecordsTitleFollowsTheItemsNameOnlyWhileItHasNoneOfItsOwn) {
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  manager->setID3TagsON(true);
  struct NoManager {
    ~NoManager() { XFrameworkManager::setDefaultXFrameworkManager({}); }
  } restore;
  AlertScript alerts;
  const std::string wav = sox("voice.wav", "-r 44100 -c 1 -b 16");
  // lame writes the title and artist as tags into the MP3, so this record starts with a title of
  // its own that differs from the file name.
  ASSERT_EQ(RunCommand("lame --quiet --tt 'Morning Interview' --ta 'Jo Reporter' '" + wav + "' '" +
                       dir.file("interview.mp3") + "'"),
            0);
  // The order of the rows matters. The first two use the same file in the same list, and the first
  // ends by renaming its item. The row that expects the plain "voice" must therefore run before
  // the typed one.
  struct Case {
    const char* file;
    const char* typed;  // a title the person typed into the record, or none
    const char* opened;
    bool followsRename;
  } cases[] = {
      {"voice.wav", nullptr, "voice", true},
      {"voice.wav", "Typed", "Typed", false},
      {"interview.mp3", nullptr, "Morning Interview", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.typed ? " typed" : ""));
    Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(dir.file(c.file)).get());
    ASSERT_TRUE(item);
    Ref<XAudioFilePlayer> player = list->audioFileEditor()->currentAudioFilePlayer();
    ASSERT_TRUE(player && player->audioCDTextRecord());
    // Typed after the load and before the check, so it replaces whatever title the record had by
    // then. In this case that is the name left by the rename of the row before.
    if (c.typed) player->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8(c.typed));
    EXPECT_EQ(player->audioCDTextRecord()->cdTextTitle()->toUTF8(), c.opened);
    // Each row makes a different name, such as "Take of voice.wav" and "Typed take of voice.wav".
    // A title that follows cannot be confused with one left from an earlier row.
    const std::string name = std::string(c.typed ? "Typed take of " : "Take of ") + c.file;
    ASSERT_TRUE(list->renameItem(item, name));
    EXPECT_EQ(player->title()->toUTF8(), name);
    EXPECT_EQ(player->audioCDTextRecord()->cdTextTitle()->toUTF8(), c.followsRename ? name : c.opened);
  }
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(DocsListImport, AFailedCopyStopsTheLoadInsteadOfHandingOverTheUsersOwnFile) {
  AlertScript alerts;
  // Listed while it was audio, then overwritten: the copy fails.
  const std::string bogus = sox("not audio.wav", "-r 44100 -c 1 -b 16");
  // Added while the file is still a valid sound, because a file that cannot be opened gets no row
  // at all, and without a row there would be no item whose import could fail.
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(fileURL(bogus).get());
  ASSERT_TRUE(item);
  { std::ofstream(bogus) << "this is no audio file"; }
  // Passing no error object is what makes the controller show an alert. The same failure is asked
  // for again further down with an error object, and then it must be reported there and no alert
  // may appear.
  EXPECT_EQ(list->importAudioFileItemIntoProject(item, 0, nullptr), kCXErrIErr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to import the audio file into the project.");
  EXPECT_EQ(alerts.alerts[0].code, kCXErrIErr);
  EXPECT_FALSE(item->importedIntoProject());

  // The load has to pass on the import's error code and leave the editor without a player. Falling
  // back on the source URL would let the editor work on the user's own file.
  EXPECT_EQ(list->loadItemIntoAudioFileEditor(item), kCXErrIErr);
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 0u);
  // With an error object the failure is told there, never by an alert too.
  Ref<XError> error;
  // The failures above have already left alerts in the script. They are cleared so that the check
  // for none applies to the next call alone.
  alerts.alerts.clear();
  EXPECT_FALSE(list->importAudioFileIntoProject(fileURL(bogus).get(), 0, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_TRUE(list->projectUrlsToConfirm().empty());
}

TEST_F(DocsListImport, AnImportedFileAskedForAtAnotherRateIsRefusedWith2407) {
  AlertScript alerts;
  const std::string source = sox("a.wav", "-r 44100 -c 1 -b 16");
  Ref<CfURL> copy = list->importAudioFileIntoProject(fileURL(source).get(), 0);
  ASSERT_TRUE(copy);
  // Asking for the rate the copy already has is no conflict and gives back the existing copy. Only
  // 48000, which would need a second copy at another rate, is refused.
  EXPECT_EQ(list->importAudioFileIntoProject(fileURL(source).get(), 44100), copy);
  EXPECT_FALSE(list->importAudioFileIntoProject(fileURL(source).get(), 48000));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].code, 2407);
  Ref<XError> error;
  // The item is looked up by its copy's URL here and not by its source. The refusal comes both
  // ways, as the returned code and in the error object.
  EXPECT_EQ(list->importAudioFileItemIntoProject(list->audioFileItemByURL(copy.get()), 48000, &error), 2407);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(),
            "Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones already "
            "loaded.");
  EXPECT_EQ(audioFilesFolder(), (std::vector<std::string>{"a.caf"}));
}

// ---- Replacing and reloading ----

TEST_F(DocsListImport, ReplacingAskesFirstRepointsThePlayerAndFillsTheDeferredLists) {
  AlertScript alerts;
  // The two tones differ in length as well as pitch, 13230 and 8820 frames, so the frame count
  // read from the player later on tells which file it has open.
  const std::string first = sox("first.wav", "-r 44100 -c 1 -b 16", "synth 0.3 sine 300");
  const std::string second = sox("second take.wav", "-r 44100 -c 1 -b 16", "synth 0.2 sine 900");
  Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(first).get());
  ASSERT_TRUE(item);
  Ref<CfURL> oldCopy = item->importedFileURL();

  // Cancel changes nothing.
  alerts.answers = {kAlertSecondButtonReturn};
  // Cancelling must leave the item with the copy it had, which is checked below through the URL
  // kept before the call.
  EXPECT_EQ(list->replaceProjectAudioFile(item, fileURL(second).get(), true, true), kCXErrUserCanceled);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message,
            "Warning: any changes made on the audio file into the Project will be discarded. Do you want to proceed?");
  EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"YES", "Cancel"}));
  EXPECT_EQ(item->importedFileURL(), oldCopy);

  size_t notes = 0;
  // The observer captures a local counter by reference and is removed right after the call, since
  // a later notification would otherwise write to a variable that is gone. It counts only when the
  // dictionary names the first source as the previous one, so a notification with other contents
  // leaves the count at 0.
  NotificationCenter::defaultCenter().addObserver(
      this, kXAudioDocsListControllerReplaceProjectAudioFile, nullptr, [&](const Notification& n) {
        auto* d = dynamic_cast<CfDictionary*>(n.object.get());
        auto* prev =
            d ? dynamic_cast<CfURL*>(d->objectForKey("kXAudioDocsListControllerPrevSourceFileURLKey")) : nullptr;
        if (prev && prev->path() == first) ++notes;
      });
  EXPECT_EQ(list->replaceProjectAudioFile(item, fileURL(second).get(), true, true), 0);
  NotificationCenter::defaultCenter().removeObserversOf(this);
  EXPECT_EQ(notes, 1u);
  EXPECT_EQ(item->sourceFileURL()->path(), second);
  EXPECT_EQ(item->name(), "second take");
  // The new copy is named after the old one and gets a number because "first.caf" is still in the
  // folder: the old copy is only put on the list of files to delete. The later reload takes its
  // name from the source, "second take.caf".
  EXPECT_EQ(item->importedFileURL()->path(), project->audioFiles + "/first - 1.caf");
  const auto& confirm = list->projectUrlsToConfirm();
  ASSERT_EQ(list->projectUrlsToDelete().size(), 1u);
  EXPECT_EQ(list->projectUrlsToDelete()[0]->path(), oldCopy->path());
  ASSERT_FALSE(confirm.empty());
  // New copies are added at the end of the list, so the last entry is the one this replacement
  // made.
  EXPECT_EQ(confirm.back()->path(), item->importedFileURL()->path());
  // The editor's player now reads the new audio.
  Ref<XAudioFilePlayer> player = list->audioFileEditor()->currentAudioFilePlayer();
  EXPECT_EQ(player->audioFile()->physicalFile()->numOfFrames(), uint64_t(readSound(second).info.frames));
  EXPECT_EQ(readSound(item->importedFileURL()->path()).samples, readSound(second).samples);

  // Reloading asks the same warning and takes the source again.
  alerts.alerts.clear();
  EXPECT_TRUE(list->reloadSourceAudioFile(item, true));
  EXPECT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(item->importedFileURL()->path(), project->audioFiles + "/second take.caf");

  // A missing source offers to reassign it; Cancel ends with -43 shown.
  std::filesystem::remove(second);
  alerts.alerts.clear();
  alerts.answers = {kAlertSecondButtonReturn};
  EXPECT_FALSE(list->reloadSourceAudioFile(item, true));
  // Two alerts in this order: the offer to choose another source, answered with the second button,
  // and then the general failure. Only the last one is checked for the file-not-found code.
  EXPECT_EQ(alerts.messages(),
            (std::vector<std::string>{
                "Sorry, it was not possible to locate the source audio file. Do you wish to reassign it?",
                "Sorry, there was an error. It is not possible to complete the operation"}));
  EXPECT_EQ(alerts.alerts.back().code, kCXErrFileNotFound);
}

TEST_F(DocsListImport, ReplacingAFileTheCDLayoutPlaysKeepsTheLayoutsRateAndWarnsOfShorterRegions) {
  AlertScript alerts;
  RecordingLayout* layout = installLayout();
  const std::string first = sox("disc.wav", "-r 44100 -c 2 -b 16");
  const std::string other = sox("other.wav", "-r 48000 -c 2 -b 16");
  Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(first).get());
  ASSERT_TRUE(item);
  // The layout is a recorder that believes what it is told. Here it is given the item's current
  // URL, which after the load is the project's copy and not the source file.
  layout->playedFiles.push_back(item->currentURL()->path());
  layout->shorterRegions = true;
  EXPECT_EQ(list->replaceProjectAudioFile(item, fileURL(other).get(), true, false), 0);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  // Only the first 42 characters are compared, which is why the expected text stops inside a word.
  // It is the only alert of this call: unlike the test before, no question about discarded changes
  // comes first.
  EXPECT_EQ(alerts.alerts[0].message.substr(0, 42), "WARNING: the new audio file is shorter tha");
  // The new source has 48000 Hz, but the file is in use by a layout at 44100 and so the copy has
  // to be converted. The item also keeps its name "disc" here, while in the test before it took
  // the name of the new source.
  EXPECT_EQ(sndfileInfo(item->importedFileURL()->path()).rate, 44100);
  EXPECT_EQ(item->name(), "disc");
}

TEST_F(DocsListImport, MovingThePackageRepointsCopiesFoundThereAndDropsTheOthers) {
  const std::string a = sox("a.wav", "-r 44100 -c 1 -b 16");
  const std::string b = sox("b.wav", "-r 44100 -c 1 -b 16");
  Ref<XAudioDocsListAudioFileItem> ia = list->loadAudioFileIntoAudioEditorByURL(fileURL(a).get());
  Ref<XAudioDocsListAudioFileItem> ib = list->loadAudioFileIntoAudioEditorByURL(fileURL(b).get());
  ASSERT_TRUE(ia && ib);
  const std::string moved = dir.file("Moved.brevproject");
  // The folder is moved and one copy removed on disk before the document learns of its new place
  // and the notification is posted. The controller checks which copies exist at the new place, so
  // by then the files must be in their final state.
  std::filesystem::rename(project->package, moved);
  std::filesystem::remove(moved + "/AudioFiles/b.caf");
  project->movePackageTo(moved);
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject("sender", project->document);
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectFolderChanged, d);
  EXPECT_EQ(ia->importedFileURL()->path(), moved + "/AudioFiles/a.caf");
  // Compared by address: the player of the first file must hold the very object the factory finds
  // under the new path. Two objects for one file would each keep their own state.
  EXPECT_EQ(factory->searchForPhysicalFile(ia->importedFileURL().get()).get(),
            list->audioFileEditor()->audioFilePlayerByIndex(0)->audioFile()->physicalFile().get());
  // The second item lost its copy, so it is no longer imported and its current URL goes back to
  // the source outside the project.
  EXPECT_FALSE(ib->importedIntoProject());
  EXPECT_EQ(ib->currentURL()->path(), b);
}

TEST_F(DocsListImport, DroppingCopiesDeletesThemAndTakesThemOffBothLists) {
  const std::string a = sox("a.wav", "-r 44100 -c 1 -b 16");
  Ref<CfURL> copy = list->importAudioFileIntoProject(fileURL(a).get());
  ASSERT_TRUE(copy);
  const std::string inside = project->audioFiles + "/placed.wav";
  // Put into the folder by hand and then added, so the item counts as imported though no copy was
  // ever made. Its source and its project file are the same, and deleting it would destroy the
  // only one.
  std::filesystem::copy_file(a, inside);
  Ref<XAudioDocsListAudioFileItem> placed = list->addAudioFile(fileURL(inside).get());
  ASSERT_TRUE(placed && placed->importedIntoProject());
  list->cleanUpImportedAudioFileItems();
  EXPECT_FALSE(std::filesystem::exists(copy->path()));
  EXPECT_FALSE(list->audioFileItemByURL(fileURL(a).get())->importedIntoProject());
  // A file placed in the folder is its own source: it stays.
  EXPECT_TRUE(placed->importedIntoProject());
  EXPECT_TRUE(std::filesystem::exists(inside));
  // The list held both files before the clean-up. The deleted copy's entry has to go with it, and
  // the one for the file placed by hand remains.
  ASSERT_EQ(list->projectUrlsToConfirm().size(), 1u);
  EXPECT_EQ(list->projectUrlsToConfirm()[0]->path(), inside);
}

// ---- The editor's closing questions ----

struct SavingDelegate : XAudioDocsListControllerDelegate {
  // Names are recorded before the result is decided, so a save that fails is listed too. The tests
  // read from this how far a sequence of saves got. Nothing is written to disk.
  std::vector<std::string> saved;
  std::string failing;
  // Tells the controller that this delegate handles saving, which it asks before it relies on the
  // save call.
  bool respondsToSaveAudioFileOnAudioEditor() const override { return true; }
  bool saveAudioFileOnAudioEditor(XAudioDocsListController*, XAudioDocsListAudioFileItem* item) override {
    saved.push_back(item->name());
    return item->name() != failing;
  }
};

TEST_F(DocsListImport, TheEditorsFilesCloseSaveAndDiscardAsTheAnswersSay) {
  AlertScript alerts;
  std::vector<Ref<XAudioFilePlayer>> players;
  for (const char* n : {"one.wav", "two.wav", "three.wav"}) {
    Ref<XAudioDocsListAudioFileItem> item =
        list->loadAudioFileIntoAudioEditorByURL(fileURL(sox(n, "-r 44100 -c 1 -b 16")).get());
    ASSERT_TRUE(item);
  }
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 3u);
  // Nothing edited: no question, all close.
  EXPECT_TRUE(list->canCloseAll());
  EXPECT_TRUE(alerts.alerts.empty());

  // All three files are marked as edited, so every closing path below has something to ask about.
  // The unedited case was tried just before this.
  for (const auto& p : editor->audioFilePlayerList()) p->setEdited(true);
  SavingDelegate delegate;
  delegate.failing = "two";
  list->setAudioDocsListControllerDelegate(&delegate);

  // Save all: the second fails, the question follows; Cancel stops there.
  alerts.answers = {kAlertSecondButtonReturn};
  // The files are saved in the order they were loaded. "two" is refused, the question is answered
  // with the second button, and "three" is never tried. With the first button, in the next round,
  // the third save is made as well.
  list->saveAllAudioFilesOnAudioEditor();
  EXPECT_EQ(delegate.saved, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(alerts.messages(), std::vector<std::string>{"Do you wish to continue?"});
  delegate.saved.clear();
  alerts.alerts.clear();
  alerts.answers = {kAlertFirstButtonReturn};
  list->saveAllAudioFilesOnAudioEditor();
  EXPECT_EQ(delegate.saved, (std::vector<std::string>{"one", "two", "three"}));

  // Review: each file asked; the failing save keeps every file open.
  alerts.alerts.clear();
  // Three answers for three questions: review the files, save "one", save "two". The second save
  // fails and ends the round before "three" is asked about, and all files stay open, even the one
  // that was saved.
  alerts.answers = {kAlertFirstButtonReturn, kAlertFirstButtonReturn, kAlertFirstButtonReturn};
  list->closeAllAudioFilesOnAudioEditor();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 3u);
  EXPECT_EQ(alerts.alerts.size(), 3u) << "the review question and two files";
  // Cancel at the review question.
  alerts.answers = {kAlertSecondButtonReturn};
  EXPECT_FALSE(list->canCloseAllFilesOnAudioEditor());
  // Discard: every file reverted, still open, then Close All closes them.
  list->setAudioDocsListControllerDelegate(nullptr);
  alerts.answers = {kAlertThirdButtonReturn};
  // Asking whether the files can be closed and closing them are two steps. With the third button
  // the edits are given up and the answer is yes, but the players stay until the call that really
  // closes them.
  EXPECT_TRUE(list->canCloseAllFilesOnAudioEditor());
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 3u);
  alerts.answers = {kAlertThirdButtonReturn};
  list->closeAllAudioFilesOnAudioEditor();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 0u);
}

TEST_F(DocsListImport, ClosingTheCurrentFileAsksForItAloneAndCancelKeepsIt) {
  AlertScript alerts;
  for (const char* n : {"one.wav", "two.wav"})
    ASSERT_TRUE(list->loadAudioFileIntoAudioEditorByURL(fileURL(sox(n, "-r 44100 -c 1 -b 16")).get()));
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  // Only the file loaded last is current and edited. The single alert shows that closing it asks
  // about this file and leaves the other alone.
  editor->currentAudioFilePlayer()->setEdited(true);
  alerts.answers = {kAlertSecondButtonReturn};
  list->closeCurrentAudioFileOnAudioEditor();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 2u);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].buttons.size(), 3u);
  // The third button closes without saving, so one player remains. No delegate is set in this
  // test.
  alerts.answers = {kAlertThirdButtonReturn};
  list->closeCurrentAudioFileOnAudioEditor();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 1u);
  // An unknown URL saves without a word.
  alerts.alerts.clear();
  EXPECT_TRUE(list->editorSaveAudioFile(fileURL(dir.file("nobody.caf")).get()));
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(DocsListImport, RateAndLengthGuardsAskForFilesTheCDLayoutPlays) {
  AlertScript alerts;
  RecordingLayout* layout = installLayout();
  Ref<XAudioDocsListAudioFileItem> used =
      list->loadAudioFileIntoAudioEditorByURL(fileURL(sox("cd.wav", "-r 44100 -c 2 -b 16")).get());
  Ref<XAudioDocsListAudioFileItem> free =
      list->loadAudioFileIntoAudioEditorByURL(fileURL(sox("free.wav", "-r 44100 -c 2 -b 16")).get());
  ASSERT_TRUE(used && free);
  // Only the first file is reported as played by the layout; the other, of the same format, shows
  // that the guards let unused files pass without a question.
  layout->playedFiles.push_back(used->currentURL()->path());
  EXPECT_TRUE(list->canChangeSampleRate(free->currentURL().get()));
  EXPECT_TRUE(alerts.alerts.empty());
  // A change of rate for a file in use is refused here with one alert and no answer prepared. The
  // change of length further down is given the second button as its answer. Together these make
  // the two alerts counted at the end, none of them for the free file.
  EXPECT_FALSE(list->canChangeSampleRate(used->currentURL().get()));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  alerts.answers = {kAlertSecondButtonReturn};
  EXPECT_FALSE(list->canChangeFileLength(used->currentURL().get()));
  EXPECT_TRUE(list->canChangeFileLength(free->currentURL().get()));
  EXPECT_EQ(alerts.alerts.size(), 2u);
}

// ---- Dual mono ----

struct ScriptedPanel : XAudioDocsListOpenPanel {
  std::vector<Ref<CfURL>> choice;
  std::vector<std::string> messages;
  void beginSheet(const Options& options, Completion completion) override {
    // The completion runs inside this call, so a test can check the results as soon as the
    // controller's method returns. An empty choice answers 0, like a cancelled panel, and any
    // other choice answers 1. The message is kept so that tests can check what the user was asked.
    messages.push_back(options.message);
    completion(choice.empty() ? 0 : 1, choice);
  }
};

TEST_F(DocsListImport, TwoMonoFilesBecomeOneStereoFileWithTheRightFileOnTheRight) {
  AlertScript alerts;
  ScriptedPanel panel;
  XAudioDocsListController::setOpenPanel(&panel);
  const std::string left = sox("Take L.wav", "-r 48000 -c 1 -b 16", "synth 0.2 sine 300 vol 0.5");
  const std::string right = sox("Take R.wav", "-r 48000 -c 1 -b 16", "synth 0.1 sine 700 vol 0.5");
  // Chosen in the wrong order on purpose: the right file comes first, so the channels have to be
  // found from the names and not from the order of selection. The third file must be left out, and
  // only one item may appear in the list.
  panel.choice = {fileURL(right), fileURL(left), fileURL(sox("extra.wav", "-r 48000 -c 1 -b 16"))};
  list->importDualMonoToStereo(kImportIntoProjectSelectorID);
  // The panel is a local object and the controller keeps only a pointer to it in static state, so
  // it is unset after each use and before the object goes out of scope.
  XAudioDocsListController::setOpenPanel(nullptr);
  EXPECT_EQ(panel.messages, std::vector<std::string>{"Choose two mono files for L&R channels:"});
  ASSERT_EQ(list->audioFileItemsList().size(), 1u);
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemsList()[0];
  EXPECT_EQ(item->name(), "Take");
  EXPECT_TRUE(item->itIsANewFile());
  ASSERT_TRUE(item->importedIntoProject());
  const Sound stereo = readSound(item->importedFileURL()->path());
  ASSERT_EQ(stereo.info.channels, 2);
  EXPECT_EQ(stereo.info.samplerate, 48000);
  const Sound l = readSound(left), r = readSound(right);
  // As long as the left source; the shorter right one ends in silence.
  ASSERT_EQ(stereo.info.frames, l.info.frames);
  // The left source has 9600 frames and the right one 4800. Sample 2 * i is the left channel and 2
  // * i + 1 the right, so from frame 4800 on every right sample is expected to be 0.
  for (sf_count_t i = 0; i < stereo.info.frames; ++i) {
    ASSERT_NEAR(stereo.samples[size_t(2 * i)], l.samples[size_t(i)], 1e-6) << i;
    const float want = i < r.info.frames ? r.samples[size_t(i)] : 0.0f;
    ASSERT_NEAR(stereo.samples[size_t(2 * i + 1)], want, 1e-6) << i;
  }
  EXPECT_TRUE(alerts.alerts.empty());

  // One file is not enough.
  panel.choice = {fileURL(left)};
  XAudioDocsListController::setOpenPanel(&panel);
  list->importDualMonoToStereo(kLoadAlsoIntoAudioEditorSelectorID);
  XAudioDocsListController::setOpenPanel(nullptr);
  EXPECT_EQ(alerts.messages(), std::vector<std::string>{"You must select at leat two mono files to continue."});
}

// ---- The CD layout ----

TEST_F(DocsListImport, CDLoadsKeepOneRateAndRefuseAFileImportedAtAnother) {
  AlertScript alerts;
  RecordingLayout* layout = installLayout();
  const std::string first = sox("first.wav", "-r 44100 -c 2 -b 16");
  // Starts as true so that the check for false shows the load really wrote to it. Before the calls
  // that must stop, the flag is set to false for the same reason.
  bool stop = true;
  Ref<XAudioDocsListAudioFileItem> a = list->loadAudioFileIntoAudioCDLayoutByURL(fileURL(first).get(), &stop);
  ASSERT_TRUE(a);
  EXPECT_FALSE(stop);
  ASSERT_EQ(layout->placed.size(), 1u);
  EXPECT_EQ(layout->placed[0].file, a->importedFileURL()->path());
  // An index of -1 stands for appending at the end, here and in the tests below.
  EXPECT_EQ(layout->placed[0].index, -1);
  EXPECT_EQ(layout->placed[0].title, "first") << "the file name without its extension";
  EXPECT_EQ(layout->placed[0].length, uint64_t(readSound(first).info.frames));

  // A new file of another rate is copied at the layout's rate.
  const std::string other = sox("other.wav", "-r 48000 -c 2 -b 16");
  // The first file settled the layout's rate at 44100. This one has no copy yet, so it can still
  // be converted on import and is accepted. The next file already has a copy at 48000 and is
  // refused instead of being copied again.
  Ref<XAudioDocsListAudioFileItem> b = list->loadAudioFileIntoAudioCDLayoutByURL(fileURL(other).get(), &stop);
  ASSERT_TRUE(b);
  EXPECT_EQ(sndfileInfo(b->importedFileURL()->path()).rate, 44100);

  // One already imported at another rate is refused.
  const std::string third = sox("third.wav", "-r 48000 -c 2 -b 16");
  ASSERT_TRUE(list->importAudioFileIntoProject(fileURL(third).get()));
  EXPECT_FALSE(list->loadAudioFileIntoAudioCDLayoutByURL(fileURL(third).get(), &stop));
  EXPECT_TRUE(stop);
  EXPECT_EQ(alerts.alerts.back().code, 2407);
  EXPECT_EQ(alerts.alerts.back().message,
            "Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones already "
            "loaded.");
  EXPECT_EQ(layout->placed.size(), 2u);
  // So is its item, dropped or chosen in the documents list.
  alerts.alerts.clear();
  stop = false;
  EXPECT_EQ(list->loadItemIntoAudioCDLayout(list->audioFileItemByURL(fileURL(third).get()), &stop, -1), 2407);
  EXPECT_TRUE(stop);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].code, 2407);
  EXPECT_EQ(alerts.alerts[0].message,
            "Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones already "
            "loaded.");
  EXPECT_EQ(layout->placed.size(), 2u);
  // An item imported at the layout's rate goes in as it is.
  EXPECT_EQ(list->loadItemIntoAudioCDLayout(a, &stop, -1), 0);
  EXPECT_FALSE(stop);
  EXPECT_EQ(layout->placed.size(), 3u);

  // A layout that refuses the region: its error is shown, stop set.
  layout->refuseAll = true;
  stop = false;
  alerts.alerts.clear();
  EXPECT_FALSE(list->loadAudioFileIntoAudioCDLayoutByURL(fileURL(sox("four.wav", "-r 44100 -c 2 -b 16")).get(), &stop));
  EXPECT_TRUE(stop);
  EXPECT_EQ(alerts.messages(), std::vector<std::string>{"refused by the layout"});
}

TEST_F(DocsListImport, AFileWithRegionsAsksAndInsertsThemInOrderFromTheIndex) {
  AlertScript alerts;
  RecordingLayout* layout = installLayout();
  Ref<XAudioDocsListAudioFileItem> item =
      list->addAudioFile(fileURL(sox("regions.wav", "-r 44100 -c 2 -b 16", "synth 1 sine 440")).get());
  // Imported before the regions are set, because after that the item's current URL is the copy,
  // and the regions must be stored with the file the layout will load.
  ASSERT_EQ(list->importAudioFileItemIntoProject(item, 0, nullptr), 0);
  Ref<XPhysicalAudioFile> physical = factory->searchForPhysicalFile(item->currentURL().get());
  ASSERT_TRUE(physical);
  Ref<CfArray> regions = CfArray::make(true);
  // The third argument is a length and not an end, as the region that starts at 2000 with 500
  // shows. The one of length 0 is there to be skipped: it is counted in the question's 4 regions
  // but gives no track.
  regions->appendObject(makeRef<XAudioRegion>(-1, 0, 1000, CfString::fromUTF8("A")));
  regions->appendObject(makeRef<XAudioRegion>(-1, 1000, 0, CfString::fromUTF8("empty")));
  regions->appendObject(makeRef<XAudioRegion>(-1, 2000, 500, CfString::fromUTF8("B")));
  regions->appendObject(makeRef<XAudioRegion>(-1, 4000, 700, CfString::fromUTF8("C")));
  physical->audioFilePrms()->setRegionsList(regions.get());

  // Cancel: nothing placed, no further alert, the stop flag as it was.
  bool stop = false;
  alerts.answers = {kAlertSecondButtonReturn};
  EXPECT_EQ(list->loadItemIntoAudioCDLayout(item, &stop, 2), kCXErrUserCanceled);
  EXPECT_FALSE(stop);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message,
            "This audio file contains 4 audio regions. Do you wish to create a CD-Track for each audio region?");
  EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"Yes", "Cancel", "No"}));
  EXPECT_TRUE(layout->placed.empty());

  alerts.answers = {kAlertFirstButtonReturn};
  EXPECT_EQ(list->loadItemIntoAudioCDLayout(item, &stop, 2), 0);
  ASSERT_EQ(layout->placed.size(), 3u);
  // The indexes run on without a gap from the one asked for. The empty region uses none up, so "B"
  // goes to 3 and "C" to 4.
  const std::pair<int64_t, std::string> want[] = {{2, "A"}, {3, "B"}, {4, "C"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(layout->placed[i].index, want[i].first);
    EXPECT_EQ(layout->placed[i].title, want[i].second);
  }
  // "No": one track over the whole file, named after the item.
  alerts.answers = {kAlertThirdButtonReturn};
  EXPECT_EQ(list->loadItemIntoAudioCDLayout(item, &stop, -1), 0);
  ASSERT_EQ(layout->placed.size(), 4u);
  EXPECT_EQ(layout->placed[3].title, "regions");
  // The whole file is 1 s at 44100 Hz, so a single track of 44100 frames and not the sum of the
  // regions' lengths.
  EXPECT_EQ(layout->placed[3].length, 44100u);
}

// An older AIFF file that once was a disc image: its application chunk
// holds the regions and the CD-Text of the disc and of each track.
TEST_F(DocsListImport, AnOlderAIFFGivesEachCDTrackTheRecordItsChunkHolds) {
  const std::string aiff = sox("image.aiff", "-r 44100 -c 2 -b 16", "synth 1 sine 440 vol 0.5");
  // The chunk is built field by field in the order it is read, so the calls below must keep their
  // order. The last count is 3 for two regions, because the record of the disc comes first and
  // those of the tracks follow.
  brevtest::LegacyChunk chunk(4.5f);
  chunk.count(0);
  chunk.count(2);
  chunk.region(0, 20000, "first");
  // In this chunk a region is given by its start and its end. 20000 to 44100 therefore has to
  // arrive in the layout with a length of 24100, as the table further down expects.
  chunk.region(20000, 44100, "second");
  chunk.count(3);
  chunk.cdText("the disc", 14);
  chunk.cdText("track one", 2);
  chunk.cdText("track two", 3);
  ASSERT_TRUE(chunk.appendToAIFF(aiff));
  const std::string seen = outputOf("sndfile-info '" + aiff + "'");
  // An IFF chunk starts with a 4-byte identifier and a 4-byte length, and that length does not
  // count these 8 bytes. The tool prints the stored length, so 8 is taken off the size of the
  // whole chunk.
  EXPECT_NE(seen.find("APPL : " + std::to_string(chunk.sized().size() - 8)), std::string::npos) << seen;
  EXPECT_NE(seen.find("Frames      : 44100"), std::string::npos) << "the audio is still whole";

  // Reads the chunk by itself first, so that an error in the reading shows here and is not
  // mistaken for an error in how the layout is filled.
  CfRef found = factory->loadBREVv4AppSpecificChunk(fileURL(aiff).get());
  auto* app = dynamic_cast<XAppSpecificChunk*>(found.get());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->discImageDiscInfo()->cdTextTitle()->toUTF8(), "the disc");
  ASSERT_EQ(app->discImageTrackInfoCount(), 2u);

  AlertScript alerts;
  alerts.answers = {kAlertFirstButtonReturn};  // a track for each region
  RecordingLayout* layout = installLayout();
  bool stop = true;
  ASSERT_TRUE(list->loadAudioFileIntoAudioCDLayoutByURL(fileURL(aiff).get(), &stop));
  EXPECT_FALSE(stop);
  ASSERT_EQ(layout->placed.size(), 2u);
  // Each region brings two titles that must not be mixed up: the region's own name becomes the
  // track's title, and the chunk's CD-Text goes into the track's record.
  const std::tuple<uint64_t, uint64_t, const char*, const char*> want[] = {{0, 20000, "first", "track one"},
                                                                           {20000, 24100, "second", "track two"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout->placed[i].start, std::get<0>(want[i]));
    EXPECT_EQ(layout->placed[i].length, std::get<1>(want[i]));
    EXPECT_EQ(layout->placed[i].title, std::get<2>(want[i]));
    EXPECT_EQ(layout->placed[i].recordTitle, std::get<3>(want[i]));
  }
}

TEST_F(DocsListImport, MenuEntriesLoadTheirItemWhereTheSelectorSays) {
  AlertScript alerts;
  RecordingLayout* layout = installLayout();
  list->addAudioFile(fileURL(sox("zero.wav", "-r 44100 -c 2 -b 16")).get());
  list->addAudioFile(fileURL(sox("one.wav", "-r 44100 -c 2 -b 16")).get());
  // The 1 is the position of the item in the list, and it picks "one", the second file added. The
  // name in the entry matches it but the file with index 0 is there to show that the position
  // counts.
  XAudioDocsListMenuEntry entry{"one", "", {}, 1, true, ""};
  list->insertAudioFileIntoAudioCDLayoutByMenuItemCmd(&entry);
  ASSERT_EQ(layout->placed.size(), 1u);
  EXPECT_EQ(layout->placed[0].index, 1) << "inserted at the current region";
  list->appendAudioFileIntoAudioCDLayoutByMenuItemCmd(&entry);
  ASSERT_EQ(layout->placed.size(), 2u);
  EXPECT_EQ(layout->placed[1].index, -1);
  list->loadAudioFileIntoAudioEditorByMenuItemCmd(&entry);
  ASSERT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 1u);
  EXPECT_EQ(list->audioFileEditor()->currentAudioFilePlayer()->audioFileURL()->path(),
            project->audioFiles + "/one.caf");
  // Position 7 lies beyond the two items. Such an entry must load nothing and raise no alert, and
  // the player count stays as it was.
  XAudioDocsListMenuEntry nobody{"x", "", {}, 7, true, ""};
  list->loadAudioFileIntoAudioEditorByMenuItemCmd(&nobody);
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 1u);
  EXPECT_TRUE(alerts.alerts.empty());
}

// The append-or-insert sheet: answers at once with the choice the test sets.
struct ScriptedImportSheet : XAudioCDImportCustomDLG {
  int answer = kAlertFirstButtonReturn;
  int choice = kInsert;
  int shown = 0, orderedOut = 0;
  bool pluginWindowsHiddenWhileShown = false;
  std::function<bool()> pluginWindowsHidden;
  void setOwnerWindow(const CfRef&) override {}
  void beginSheet(std::function<void(int)> completion) override {
    ++shown;
    // Asked at the moment the sheet opens, because by the time the test can look the windows are
    // shown again. Without a function to ask, the flag stays false.
    pluginWindowsHiddenWhileShown = pluginWindowsHidden && pluginWindowsHidden();
    // The choice is stored only when the sheet is confirmed, so a cancelled sheet leaves the
    // stored choice as it was. The controller learns the choice from this shared value and not
    // from the completion, which carries only the button.
    if (answer == kAlertFirstButtonReturn) setUserChoice(choice);
    completion(answer);
  }
  void orderOut() override { ++orderedOut; }
};

TEST_F(DocsListImport, TheAppendOrInsertSheetOrItsStoredChoiceSaysWhereTheFileGoes) {
  AlertScript alerts;
  RecordingLayout* layout = installLayout();
  list->addAudioFile(fileURL(sox("zero.wav", "-r 44100 -c 2 -b 16")).get());
  list->addAudioFile(fileURL(sox("one.wav", "-r 44100 -c 2 -b 16")).get());
  Ref<ScriptedImportSheet> sheet = makeRef<ScriptedImportSheet>();
  sheet->pluginWindowsHidden = [this] { return project->document->pluginAndToolWindowsHidden(); };
  // The factory hands out the same sheet each time, so its counters add up over the whole test. It
  // also keeps a reference to the sheet, whose function uses this fixture, and is therefore
  // cleared at the end.
  XAudioCDImportCustomDLG::setFactory([sheet] { return Ref<XAudioCDImportCustomDLG>(sheet); });
  // The stored choice starts as append while the sheet is set to insert. The file landing at index
  // 1 then shows that the sheet's answer was taken.
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kAppend);
  XAudioCDImportCustomDLG::setDoNotShowAgain(false);
  XAudioDocsListMenuEntry entry{"one", "addAudioRegionToAudioCDLayoutFromFile:", {}, 1, true, ""};

  // OK with "insert": at the layout's current region, the plug-in windows
  // hidden meanwhile and shown again after.
  list->addAudioRegionToAudioCDLayoutFromFile(&entry);
  EXPECT_EQ(sheet->shown, 1);
  EXPECT_EQ(sheet->orderedOut, 1);
  EXPECT_TRUE(sheet->pluginWindowsHiddenWhileShown);
  EXPECT_FALSE(project->document->pluginAndToolWindowsHidden());
  // The controller lets go of the sheet when it is finished, so the next call has to ask the
  // factory again.
  EXPECT_FALSE(list->audioCDImportCustomDLG());
  ASSERT_EQ(layout->placed.size(), 1u);
  EXPECT_EQ(layout->placed[0].file, project->audioFiles + "/one.caf");
  EXPECT_EQ(layout->placed[0].index, 1);

  // Cancel loads nothing and still shows the plug-in windows again.
  sheet->answer = kAlertSecondButtonReturn;
  list->addAudioRegionToAudioCDLayoutFromFile(&entry);
  EXPECT_EQ(sheet->shown, 2);
  EXPECT_EQ(layout->placed.size(), 1u);
  EXPECT_FALSE(project->document->pluginAndToolWindowsHidden());

  // Told not to show again: no sheet, the stored choice (append) at once.
  XAudioCDImportCustomDLG::setDoNotShowAgain(true);
  // The confirmed sheet above stored "insert", so the choice is set again here. The count of
  // sheets shown stays at 2, and the file is appended.
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kAppend);
  list->addAudioRegionToAudioCDLayoutFromFile(&entry);
  EXPECT_EQ(sheet->shown, 2);
  ASSERT_EQ(layout->placed.size(), 2u);
  EXPECT_EQ(layout->placed[1].index, -1);

  // Without an entry the user chooses the files first.
  ScriptedPanel panel;
  panel.choice = {fileURL(sox("chosen.wav", "-r 44100 -c 2 -b 16"))};
  XAudioDocsListController::setOpenPanel(&panel);
  // The sheet is still switched off at this point, so the panel is the only question, and the
  // stored choice applies to the files chosen in it.
  list->addAudioRegionToAudioCDLayoutFromFile(nullptr);
  XAudioDocsListController::setOpenPanel(nullptr);
  EXPECT_EQ(panel.messages.size(), 1u);
  ASSERT_EQ(layout->placed.size(), 3u);
  EXPECT_EQ(layout->placed[2].file, project->audioFiles + "/chosen.caf");
  EXPECT_EQ(layout->placed[2].index, -1);

  // These settings are static and would otherwise reach later tests, which might then find the
  // sheet switched off or get one that belongs to this test.
  XAudioCDImportCustomDLG::setDoNotShowAgain(false);
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kAppend);
  XAudioCDImportCustomDLG::setFactory({});
  EXPECT_TRUE(alerts.alerts.empty());
}

}  // namespace

namespace {

// ---- New files ----

struct ScriptedSettingsSheet : XNewAudioFileSettingsDLG {
  std::string name;
  // Two separate sets of numbers: the first holds what the controller puts into the sheet, the
  // second what the sheet gives back as the user's answer. Kept apart, a test can check both
  // directions. In the answers -1 means as the source.
  int32_t rate = 0, bits = 0, channels = 0;
  int32_t answerRate = -1, answerBits = -1, answerChannels = -1;
  int answer = kAlertFirstButtonReturn;
  void setSheetOwner(const CfRef&) override {}
  std::string fileName() const override { return name; }
  void setFileName(const std::string& n) override { name = n; }
  int32_t numOfChannelsValue() const override { return answerChannels; }
  int32_t bitDepthValue() const override { return answerBits; }
  int32_t sampleRateValue() const override { return answerRate; }
  void setSampleRateValue(int32_t v) override { rate = v; }
  void setBitDepthValue(int32_t v) override { bits = v; }
  void setNumOfChannelsValue(int32_t v) override { channels = v; }
  int response() const override { return answer; }
  // Answers at once inside the call, so the new file is finished, or refused, when the
  // controller's method returns.
  void beginSheet(std::function<void(int)> completion) override { completion(answer); }
};

TEST_F(DocsListImport, TheSettingsSheetMakesTheNewFileInTheProjectWithTheSourcesValuesWhereAsked) {
  AlertScript alerts;
  Ref<ScriptedSettingsSheet> sheet = makeRef<ScriptedSettingsSheet>();
  XNewAudioFileSettingsDLG::setFactory([sheet] { return Ref<XNewAudioFileSettingsDLG>(sheet); });
  const std::string source = sox("source.wav", "-r 48000 -c 1 -b 24");
  Ref<XPhysicalAudioFile> physical = factory->fileReader(fileURL(source).get(), true);
  ASSERT_TRUE(physical);

  sheet->answerBits = 16;  // rate and channels stay the source's
  list->newAudioFileByPrms(physical.get(), true, "Fresh take", true);
  // All three values are preset to -1 by the controller. The sheet then returns 16 bits and leaves
  // the rest, so the 48000 Hz mono 24-bit source gives a 48000 Hz mono 16-bit file.
  EXPECT_EQ(sheet->rate, -1);
  EXPECT_EQ(sheet->bits, -1);
  EXPECT_EQ(sheet->channels, -1);
  EXPECT_EQ(sheet->name, "Fresh take");
  // The controller must not keep the sheet after its answer, and the factory is asked again for
  // the cancelled round below.
  EXPECT_FALSE(list->xNewAudioFileSettingsDLG());
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByFileName("Fresh take");
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->itIsANewFile());
  EXPECT_EQ(item->currentURL()->path(), project->audioFiles + "/Fresh take.caf");
  const SndfileInfo info = sndfileInfo(item->currentURL()->path());
  EXPECT_EQ(info.rate, 48000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, kCAF | SF_FORMAT_PCM_16);
  // The new file is as long as its source, since the call asks for the source's audio and not for
  // an empty file of the same format.
  EXPECT_EQ(readSound(item->currentURL()->path()).info.frames, readSound(source).info.frames);
  EXPECT_EQ(list->audioFileEditor()->currentAudioFilePlayer()->audioFileURL()->path(), item->currentURL()->path());

  // Cancel makes nothing.
  sheet->answer = kAlertSecondButtonReturn;
  // Called with no source at all and a cancelled sheet. Neither may leave an item in the list, and
  // the plug-in windows must be visible again although nothing was made.
  list->newAudioFileByPrms(nullptr, false, "Nothing", false);
  EXPECT_FALSE(list->audioFileItemByFileName("Nothing"));
  EXPECT_FALSE(project->document->pluginAndToolWindowsHidden());
  XNewAudioFileSettingsDLG::setFactory({});
  EXPECT_TRUE(alerts.alerts.empty());
}

// A float file's selection made a file of the list, and a new file with the
// sheet's "as the source", keep the source's float samples.
TEST_F(DocsListImport, FilesMadeFromAFloatFileStayFloatAtTheSourcesDepth) {
  AlertScript alerts;
  Ref<ScriptedSettingsSheet> sheet = makeRef<ScriptedSettingsSheet>();
  XNewAudioFileSettingsDLG::setFactory([sheet] { return Ref<XNewAudioFileSettingsDLG>(sheet); });
  // The two depths take different routes: the 32-bit selection is written as WAV and the 64-bit
  // one as CAF. The file made through the sheet is expected as CAF in both cases.
  struct Case {
    const char* name;
    const char* format;
    uint32_t type;        // of the file made from the selection
    const char* soxType;  // its type as soxi names it
    const char* bits;
  };
  const Case cases[] = {
      {"f32.wav", "-r 48000 -c 2 -e float -b 32", kXAudioFileTypeWAVE, "wav", "32"},
      {"f64.wav", "-r 96000 -c 1 -e float -b 64", kXAudioFileTypeCAF, "caf", "64"},
  };
  // Type, encoding and depth, as soxi reads them from the header.
  auto format = [](const std::string& path) {
    // Each of the three calls prints one value and a line break, so the joined text for the first
    // case is "wav", "Floating Point PCM" and "32" on separate lines. -V1 keeps sox's warnings
    // out.
    return outputOf("soxi -V1 -t '" + path + "'") + outputOf("soxi -V1 -e '" + path + "'") +
           outputOf("soxi -V1 -b '" + path + "'");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = sox(c.name, c.format);
    Ref<XPhysicalAudioFile> physical = factory->fileReader(fileURL(source).get(), true);
    ASSERT_TRUE(physical);
    const std::string base = std::string("Part of ") + c.name;
    // The selection is given by its start and its length, 1000 and 5000. The slice it is compared
    // with below is written as start and end, "1000:6000".
    Ref<XAudioSelection> selection = makeRef<XAudioSelection>(-1, 1000, 5000);
    Ref<CfURL> part = list->audioFileFromSelectionWithOptions(physical.get(), c.type, base, selection.get(),
                                                              kLoadIntoProjectOnlySelectorID, true);
    ASSERT_TRUE(part);
    EXPECT_EQ(format(part->path()), std::string(c.soxType) + "\nFloating Point PCM\n" + c.bits + "\n");
    // The helper returns a description of the first difference and an empty string for none, so a
    // failure prints what differs.
    EXPECT_EQ("", brevtest::pcmSlicesDiffer(source, part->path(), 0, "1000:6000", dir.path().string()));

    // The sheet's answers are still all -1, so rate, depth and channels come from the source, and
    // the sample format with them: the depth alone would not tell 32-bit float from 32-bit
    // integer.
    list->newAudioFileByPrms(physical.get(), false, "Same as " + base, true);
    Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByFileName("Same as " + base);
    ASSERT_TRUE(item);
    EXPECT_EQ(format(item->currentURL()->path()), std::string("caf\nFloating Point PCM\n") + c.bits + "\n");
  }
  XNewAudioFileSettingsDLG::setFactory({});
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(DocsListImport, TheOpenPanelHandsAudioFilesToTheTargetAndSkipsTheRest) {
  AlertScript alerts;
  ScriptedPanel panel;
  XAudioDocsListController::setOpenPanel(&panel);
  const std::string text = dir.file("notes.txt");
  { std::ofstream(text) << "not audio"; }
  // The text file stands between the two sounds, so the test also shows that a file that is
  // skipped does not end the loop over the rest.
  panel.choice = {fileURL(sox("a.wav", "-r 44100 -c 1 -b 16")), fileURL(text),
                  fileURL(sox("b.wav", "-r 44100 -c 1 -b 16"))};
  list->openAudioFile({}, kLoadIntoProjectOnlySelectorID);
  EXPECT_EQ(list->audioFileItemsList().size(), 2u);
  EXPECT_TRUE(audioFilesFolder().empty()) << "only listed";
  // The same three files are chosen again. The two sounds are already listed, but this target also
  // opens them, and only now are copies made in the project's folder.
  list->openAudioFile({}, kLoadAlsoIntoAudioEditorSelectorID);
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 2u);
  EXPECT_EQ(audioFilesFolder(), (std::vector<std::string>{"a.caf", "b.caf"}));
  // ID 4 asks for one file and replaces the item's.
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemsList()[0];
  panel.choice = {fileURL(sox("c.wav", "-r 44100 -c 1 -b 16"))};
  list->openAudioFile(item, kReplaceProjectAudioFileSelectorID);
  EXPECT_EQ(panel.messages.back(), "Choose the audio file to load");
  EXPECT_EQ(item->name(), "c");
  XAudioDocsListController::setOpenPanel(nullptr);
}

}  // namespace

namespace {

// On Linux with ALSA this file lists the cards, or says that there are none. Where it does not
// exist nothing is read, the text stays empty and the answer is false, so a machine without ALSA
// counts as one without cards.
bool machineHasSoundCards() {
  std::ifstream cards("/proc/asound/cards");
  std::stringstream s;
  s << cards.rdbuf();
  return !s.str().empty() && s.str().find("no soundcards") == std::string::npos;
}

// The engine on the null device: the player of a file loaded by URL plays
// the project's copy, cycle after cycle.
TEST(DocsListImportOnTheNullDevice, TheEditorsCurrentPlayerPlaysTheProjectsCopy) {
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards: the default device is one of them";
  // The process number makes a server name that no running JACK server is likely to have, so the
  // driver cannot connect to one and falls through to the null device. It must be set before the
  // driver instance is made.
  setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
  XAudioDriver::setDefaultAudioBufferSize(512);
  XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
  XAudioDriver::setUserInputDeviceModelUID("");
  XAudioDriver::setUserOutputDeviceModelUID("");
  ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  ASSERT_EQ(driver->doOpenDriver(), 0);
  // Asserted before anything is played: with any other device the rest would depend on the
  // hardware of the machine.
  ASSERT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
  {
    // This block ends before the driver is closed, so the project, its players and its output
    // managers are gone while the driver they used still exists.
    brevtest::TempDir dir;
    DocsListProject project(dir.path().string());
    ASSERT_GT(project.list->numOfAudioOutputManagers(), 0u);
    const std::string source = dir.file("played.wav");
    ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 '" + source + "' synth 3 sine 440 vol 0.5 2>/dev/null"), 0);
    Ref<XAudioDocsListAudioFileItem> item = project.list->loadAudioFileIntoAudioEditorByURL(fileURL(source).get());
    ASSERT_TRUE(item && item->importedIntoProject());
    Ref<XAudioFilePlayer> player = project.list->audioFileEditor()->currentAudioFilePlayer();
    ASSERT_TRUE(player && player->isON());
    EXPECT_EQ(player->audioFileURL()->path(), item->importedFileURL()->path());
    // Peaks are held and not allowed to fall, so the meters can be read at any time after the
    // first cycles. This is a static setting and is switched back before the test ends.
    XAudioGenerator::setKeepValueOnPeak(true);
    ASSERT_EQ(driver->doStart(), 0);
    player->doPlay(1);
    // Waits for 8 buffers of 512 frames, about 93 ms at 44100 Hz, but for no longer than 250 x 20
    // ms = 5 s, so a stalled engine fails the test and does not hang it. The file lasts 3 s, so it
    // should still be playing when the loop ends early.
    for (int i = 0; i < 250 && player->currentPosition() < 8 * 512; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(player->currentPosition(), uint64_t(8 * 512));
    EXPECT_TRUE(player->isPlaying());
    // The meters hold the copy's own level: half scale on both channels.
    for (uint32_t c = 0; c < 2; ++c) EXPECT_NEAR(player->meterPeakValue(c), 0.5, 0.01) << "channel " << c;
    XAudioGenerator::setKeepValueOnPeak(false);
    // Taken down from the inside out: first the player, then the driver's cycles, then the editor
    // that holds the player. No cycle runs any more when the player is released.
    player->doStop(false);
    driver->doStop();
    project.list->closeAudioFileEditor();
  }
  driver->doCloseDriver();
  XAudioDriver::disposeXAudioDriverStaticInstance();
}

}  // namespace

namespace {

TEST_F(DocsListImport, SelectedItemsLoadOneByOneAFailureStopsNoneAndTheSelectionStays) {
  AlertScript alerts;
  brevtest::ScriptedOutline outline;
  outline.list = list;
  list->setOutlineTable(&outline);
  const std::string gone = sox("gone.wav", "-r 44100 -c 1 -b 16");
  Ref<XAudioDocsListAudioFileItem> a = list->addAudioFile(fileURL(gone).get());
  Ref<XAudioDocsListAudioFileItem> b = list->addAudioFile(fileURL(sox("kept.wav", "-r 44100 -c 1 -b 16")).get());
  // Removed after it was listed, because a missing file would get no row and could not be
  // selected. Its row comes first in the selection, so the second file shows that the loop goes on
  // after a failure.
  std::filesystem::remove(gone);
  outline.selected = {outline.rowForItem(a.get()), outline.rowForItem(b.get())};
  // The result is 0 although one of the two items could not be loaded. The failure is told by that
  // item's own alert, and the return value does not carry it.
  EXPECT_EQ(list->loadSelectedAudioFileItemsIntoAudioFileEditor(), 0);
  list->setOutlineTable(nullptr);
  ASSERT_EQ(alerts.alerts.size(), 1u) << "the validity alert of the missing file";
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, this audio file does not exists anymore.");
  EXPECT_EQ(list->audioFileEditor()->numOfAudioFilePlayers(), 1u);
  EXPECT_TRUE(b->importedIntoProject());
  // Loading changes the list, so the selection is put back afterwards, exactly once and with the
  // same rows, including that of the missing file.
  ASSERT_EQ(outline.restored.size(), 1u);
  EXPECT_EQ(outline.restored[0], outline.selected);
}

}  // namespace

namespace {

// A file that cannot be opened gets no row, leaves the project as it was and
// says why, naming the file; a file cut short is listed with a warning.
TEST_F(DocsListImport, AFileThatCannotBeOpenedGetsNoRowAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
    OSStatus code;  // 0: any non-zero code
  };
  const bool root = geteuid() == 0;
  // Each row makes its own file and names the words the alert must contain. The missing file's
  // function does nothing on purpose. A code of 0 in the table only means that the exact code is
  // left open, and the last check in the loop still demands a code other than 0.
  const std::vector<Case> cases = {
      {"empty.wav", [](const std::string& p) { std::ofstream{p}; }, "is empty (0 bytes)", FourCharCode("dta?")},
      {"notes.wav", [](const std::string& p) { std::ofstream{p} << "a shopping list, not a sound\n"; },
       "is not an audio file", 0},
      {"missing.wav", [](const std::string&) {}, "does not exist", -43},
      {"locked.wav",
       [](const std::string& p) {
         ASSERT_TRUE(brevtest::makeSoxFile(p));
         std::filesystem::permissions(p, std::filesystem::perms::none);
       },
       "permission denied", FourCharCode("prm?")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (root && std::string(c.name) == "locked.wav") continue;  // root reads every file
    const std::string path = dir.file(c.name);
    c.make(path);
    // Adding a row would mark the project as changed, and so might an earlier round. The flag is
    // cleared just before the call, so the check below speaks for this file alone.
    project->document->setProjectDirty(false);
    AlertScript alerts;
    EXPECT_FALSE(list->addAudioFile(fileURL(path).get()));
    EXPECT_TRUE(list->audioFileItems().empty());
    EXPECT_FALSE(project->document->projectDirty());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to load the file.");
    EXPECT_NE(alerts.alerts[0].informative.find(std::string("\u201C") + c.name + "\u201D"), std::string::npos)
        << alerts.alerts[0].informative;
    EXPECT_NE(alerts.alerts[0].informative.find(c.reason), std::string::npos) << alerts.alerts[0].informative;
    if (c.code) {
      EXPECT_EQ(alerts.alerts[0].code, c.code);
    }
    EXPECT_NE(alerts.alerts[0].code, 0);
  }
  // Opened for the editor, the same: one alert, no row.
  AlertScript alerts;
  // "notes.wav" is still there from the loop above. Loading by URL adds the file to the list
  // first, so the refusal must be told once and not a second time by the editor's step.
  EXPECT_FALSE(list->loadAudioFileIntoAudioEditorByURL(fileURL(dir.file("notes.wav")).get()));
  EXPECT_TRUE(list->audioFileItems().empty());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].informative.find("is not an audio file"), std::string::npos);
}

TEST_F(DocsListImport, AWavCutShortIsListedWithAWarning) {
  // One second of 16-bit mono, cut to its header and 159 frames.
  const std::string path = sox("cut.wav", "-r 44100 -c 1 -b 16", "synth 1 sine 440");
  // A sample is 2 bytes, so the audio takes 44100 x 2 = 88200 bytes and whatever is left of the
  // file is its header. Measuring it this way needs no assumption about the size of the header sox
  // writes.
  const auto header = std::filesystem::file_size(path) - 44100 * 2;
  // Keeps the header and 318 bytes of audio. The header still states the full 88200 bytes, and
  // this contradiction is how a file cut short can be recognised.
  std::filesystem::resize_file(path, header + 159 * 2);
  AlertScript alerts;
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(fileURL(path).get());
  ASSERT_TRUE(item);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "The file is truncated.");
  EXPECT_NE(alerts.alerts[0].informative.find("\u201C"
                                              "cut.wav"
                                              "\u201D"),
            std::string::npos);
  uint64_t frames = 0;
  // The null arguments are values this test does not want. The frame count has to come from the
  // bytes really present, 318 / 2 = 159, and not from the length in the header, or a later read
  // would run past the end of the file.
  ASSERT_TRUE(factory->audioFileInfo(fileURL(path).get(), nullptr, nullptr, nullptr, nullptr, &frames));
  EXPECT_EQ(frames, 159u);
  // A whole file says nothing.
  alerts.alerts.clear();
  EXPECT_TRUE(list->addAudioFile(fileURL(sox("whole.wav", "-r 44100 -c 1 -b 16")).get()));
  EXPECT_TRUE(alerts.alerts.empty());
}

}  // namespace
