// The batch run over rows of sox-made files into a destination folder, read
// back by sox; collisions, cancel and failing rows with scripted answers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sndfile.h>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XMemoryPhysicalAudioFile.h"
#include "core/XFrameworkManager.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorProgress.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/EncodedFixtures.h"
#include "support/SoxReadBack.h"

namespace fs = std::filesystem;

namespace {

using batchtest::BatchTest;

const uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
const uint32_t kAIFF = uint32_t(FourCharCode("AIFF"));
const uint32_t kCAF = uint32_t(FourCharCode("caff"));

// The alert answers of the run, with the collision alert's check box.
struct RunAlerts : brevtest::AlertScript {
  bool tick = false;
  // The form with a check box fills in the box and leaves recording and answering to the base
  // class. Overriding one form hides the others of that name, which the using line below brings
  // back.
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>& b, bool shows,
               bool* ticked) override {
    // The box reads as ticked only if the alert shows one, so `tick` can stay true across alerts
    // that have none.
    if (ticked) *ticked = shows && tick;
    return AlertScript::runAlert(m, i, b);
  }
  using AlertScript::runAlert;
};

// The window side of the run's progress: records what it is shown and
// answers Cancel from the file whose label starts with `cancelAt`.
struct ScriptedWindow : XProgressWindow, XBatchProcessorProgressWindow {
  std::vector<std::string> files;
  std::string cancelAt;
  // None of these flags is reset by a new run. A test that runs again after a cancel has to clear
  // `clicked` itself, or the next progress update cancels that run too.
  bool clicked = false, started = false, ended = false;
  // -1 lies outside the range of a finished share, so a total that was never reported cannot pass
  // for the 1.0 that a complete run ends on.
  double total = -1;
  void setUserCanCancel(bool) override {}
  bool userCanCancel() const override { return true; }
  void setNumToOfData(int64_t) override {}
  int64_t numToOfData() const override { return 100; }
  void setTexts(const std::string&, const std::string&) override {}
  void progressStart() override {}
  // The click reaches the run only as this return value, at its next update after the label was
  // shown.
  OSStatus progressUpdate(int64_t) override { return clicked ? kCXErrUserCanceled : 0; }
  void progressEnd() override {}
  bool hasSession() const override { return started && !ended; }
  // rfind with position 0 tests for a prefix: "002" matches the label "002 - B". An empty
  // `cancelAt` would be a prefix of every label, so it is ruled out first.
  void setCurrentFileName(const std::string& t) override {
    files.push_back(t);
    if (!cancelAt.empty() && t.rfind(cancelAt, 0) == 0) clicked = true;
  }
  void setTotalProgress(double r) override { total = r; }
  void batchProcessorProgressStart() override { started = true; }
  void batchProcessorProgressEnd() override { ended = true; }
};

// Counts the notifications of one name during its own lifetime. The callback holds `this`, and the
// same pointer is the key for removal, so an object must stay where it was made and take its
// observer away when it ends.
struct Counted {
  explicit Counted(const char* name) {
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification&) { ++count; });
  }
  ~Counted() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  int count = 0;
};

// Holds what a run needs around it: scripted alerts, one window that outlives the run so that it
// can be examined afterwards, and an output folder inside the test's own folder.
struct RunTest : BatchTest {
  RunAlerts script;
  Ref<ScriptedWindow> window = makeRef<ScriptedWindow>();
  std::string out;
  Ref<CfURL> outURL;

  void SetUp() override {
    // The base comes first, because the test folder it sets up is used on the next line.
    BatchTest::SetUp();
    out = dir.file("out");
    fs::create_directories(out);
    outURL = brevtest::fileURL(out);
    // The factory hands out the same window for every run of the test, so `files` grows over all
    // of them. The lambda keeps its own reference.
    XBatchProcessorProgressWindow::setFactory([w = window] { return Ref<XProgressWindow>(w); });
  }
  void TearDown() override {
    // The factory is global to the process; left in place, it would give this test's window to
    // later tests.
    XBatchProcessorProgressWindow::setFactory({});
    BatchTest::TearDown();
  }
  // Rows from sox files named <name>.wav in the test folder.
  void addRows(const std::vector<std::string>& names, double seconds = 0.5) {
    for (const auto& n : names) {
      addFile(n + ".wav", seconds);
      // A failing ASSERT returns from this helper only, not from the calling test. The row takes
      // its name from the file without the extension: Kick.wav gives the row "Kick".
      ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file(n + ".wav")).get()));
    }
  }
  // Directory order is unspecified, so the names are sorted. Hidden files are listed too, which
  // lets a leftover partial file show up in the comparisons.
  std::vector<std::string> namesIn(const std::string& folder) const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  // Keeps the order in which the run returned the files, so comparisons with it also check the row
  // order.
  std::vector<std::string> namesOf(const std::vector<Ref<CfURL>>& urls) const {
    std::vector<std::string> v;
    for (const auto& u : urls) v.push_back(fs::path(u->path()).filename().string());
    return v;
  }
};

}  // namespace

// The three formats run one after another on the same rows and the same processor. The settings of
// the last case stay in force after the loop, which is why the closing part expects .caf names.
TEST_F(RunTest, FiveRowsAreWrittenInTheDestinationFormatUnderNumberedNames) {
  struct FormatCase {
    uint32_t type;
    int64_t bits, rate, channels;
    const char* ext;
    long expectBits, expectChannels;
  };
  // Bits and channels 0 follow the 16-bit stereo source.
  const std::vector<FormatCase> cases = {
      {kWAVE, 0, 44100, 0, "wav", 16, 2},
      {kAIFF, 24, 48000, 1, "aif", 24, 1},
      {kCAF, 32, 22050, 0, "caf", 32, 2},
  };
  addRows({"Kick", "Snare", "Hat", "Tom", "Ride"});
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.ext);
    // The runs use code 1, keep both. A file left from another run under the same name would turn
    // "001 Kick" into "001 Kick - 1".
    fs::remove_all(out);
    fs::create_directories(out);
    batch->setDestAudioFileTypeID(c.type);
    batch->setDestAudioFileBitDepth(c.bits);
    batch->setDestAudioFileSampleRate(c.rate);
    batch->setDestAudioFileNumOfChannels(c.channels);
    // Made inside the loop, so that both counts start at 0 for each format.
    Counted will(kXBatchProcessorWillProcess), did(kXBatchProcessorDidProcess);
    const std::vector<Ref<CfURL>> written = batch->processFiles(outURL.get(), nullptr, 1);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(will.count, 1);
    EXPECT_EQ(did.count, 1);
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(c.type);
    EXPECT_EQ(namesOf(written), (std::vector<std::string>{"001 Kick." + ext, "002 Snare." + ext, "003 Hat." + ext,
                                                          "004 Tom." + ext, "005 Ride." + ext}));
    for (const auto& url : written) {
      const std::string p = url->path();
      EXPECT_EQ(brevtest::soxInfo("-r", p), c.rate) << p;
      EXPECT_EQ(brevtest::soxInfo("-c", p), c.expectChannels) << p;
      EXPECT_EQ(brevtest::soxInfo("-b", p), c.expectBits) << p;
      // Half a second at 48000 Hz is 24000 frames, at 22050 Hz it is 11025. Two frames either way
      // are allowed for the rate conversion.
      EXPECT_NEAR(double(brevtest::soxInfo("-s", p)), 0.5 * double(c.rate), 2.0) << p;
    }
    for (uint64_t i = 0; i < 5; ++i) EXPECT_TRUE(batch->batchProcessorItemByIndex(int64_t(i))->itemProcessed());
    EXPECT_EQ(window->files.front(), "001 - Kick");
    EXPECT_TRUE(window->ended);
    EXPECT_EQ(window->total, 1.0);
    EXPECT_TRUE(script.alerts.empty());
  }
  // Without row numbers, the rows' own names.
  fs::remove_all(out);
  fs::create_directories(out);
  batch->setAddIDRowNumberToFileNames(false);
  // Indexes count from 0: 1 and 3 are Snare and Tom.
  const XBatchProcessor::IndexSet two = {1, 3};
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), &two, 1)), (std::vector<std::string>{"Snare.caf", "Tom.caf"}));
}

// Every fixture becomes one row, in the same order, so index i means the same file in both lists.
// Each row then runs alone and its output is compared with ffmpeg's decoding of the source.
TEST_F(RunTest, CompressedFilesAreRowsWithTheirFramesAndRunAsFfmpegDecodesThem) {
  const std::vector<brevtest::EncodedFixture>& fixtures = brevtest::encodedFixtures();
  for (const brevtest::EncodedFixture& f : fixtures) {
    ASSERT_TRUE(brevtest::makeEncodedFixture(dir, f)) << f.name;
    // Rows come from files the documents list holds, as a drop puts them there.
    const Ref<CfURL> url = brevtest::fileURL(dir.file(f.name));
    ASSERT_TRUE(list->addAudioFile(url.get())) << f.name;
    ASSERT_TRUE(batch->addBatchProcessorItemByURL(url.get())) << f.name;
  }
  ASSERT_EQ(batch->numOfAudioFiles(), fixtures.size());
  batch->setDestAudioFileTypeID(kWAVE);
  // Minus 32 asks for 32-bit float samples, so the output does not round the decoded values to an
  // integer depth before they are compared.
  batch->setDestAudioFileBitDepth(-32);
  for (size_t i = 0; i < fixtures.size(); ++i) {
    const brevtest::EncodedFixture& f = fixtures[i];
    SCOPED_TRACE(f.name);
    const std::vector<float> theirs = brevtest::ffmpegDecoding(dir.file(f.name));
    Ref<XBatchProcessorItem> row = batch->batchProcessorItemByIndex(int64_t(i));
    // Opus decodes at 48000 Hz whatever the rate of the material that was encoded; the other
    // fixtures are expected at 44100.
    const int64_t rate = std::strstr(f.name, ".opus") ? 48000 : 44100;
    EXPECT_EQ(row->itemSampleRate(), rate);
    EXPECT_EQ(row->itemNumOfChannels(), 2);
    // The decoded floats are interleaved stereo, two to a frame, hence the halving.
    EXPECT_EQ(row->itemNumOfFrames(), int64_t(theirs.size() / 2));
    EXPECT_EQ(row->itemFormat()->toUTF8(), XAudioFileFactory::audioFileTypeToFileFormat(f.fileType));
    // At the row's own rate the source's samples reach the output unconverted.
    batch->setDestAudioFileSampleRate(rate);
    const XBatchProcessor::IndexSet one = {i};
    const std::vector<Ref<CfURL>> written = batch->processFiles(outURL.get(), &one, 1);
    ASSERT_EQ(written.size(), 1u);
    // Both through ffmpeg's own conversion to 16 bits.
    const std::vector<float> ours = brevtest::ffmpegDecoding(written[0]->path());
    // Has to stop the test on a mismatch, since the loop below indexes both vectors by the length
    // of one.
    ASSERT_EQ(ours.size(), theirs.size());
    double worst = 0;
    for (size_t k = 0; k < ours.size(); ++k) worst = std::max(worst, std::fabs(double(ours[k]) - double(theirs[k])));
    // Times 32768 turns a difference in the -1 to 1 range into steps of 16 bits: 1/32768 counts as
    // 1. How many steps are allowed depends on the fixture.
    EXPECT_LE(worst * 32768.0, f.toleranceLSB);
  }
  EXPECT_TRUE(script.alerts.empty());
}

TEST_F(RunTest, TheChainRunsOnEveryRowAndTheOutputMatchesSox) {
  addRows({"A", "B"});
  batch->setDestAudioFileTypeID(kWAVE);
  // Slot 0 normalizes to -6 dB and slot 1 adds 500 ms of silence. The order matters for the
  // comparison, as the sox command below applies norm and then pad.
  batch->setItemFuncID(0, 6);
  auto norm = refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(0));
  ASSERT_TRUE(norm);
  norm->setNormalizeTodBValue(-6);
  batch->setItemFuncID(1, 9);
  refCast<XBatchProcessorAddSilenceFuncPrms>(batch->funcPrmsByIndex(1))->setLength(500);
  const std::string temp = XAudioFileFactory::tempFolderURL()->path();
  // Lists names and not just a count, so a temporary file that was swapped for another would be
  // noticed as well.
  const auto tempFiles = [&] {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(temp)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  };
  const std::vector<std::string> tempBefore = tempFiles();
  const auto written = batch->processFiles(outURL.get(), nullptr, 1);
  ASSERT_EQ(written.size(), 2u);
  // The rows' working copies and step outputs are gone with their rows.
  EXPECT_EQ(tempFiles(), tempBefore);
  const std::string soxOut = dir.file("sox.wav");
  // -D turns off sox's dither, which would add noise to the reference. "pad 0 0.5" adds nothing in
  // front and half a second at the end, the same as the 500 ms of slot 1.
  ASSERT_EQ(0, brevtest::RunCommand("sox -D '" + dir.file("A.wav") + "' '" + soxOut + "' norm -6 pad 0 0.5"));
  const std::vector<float> ours = brevtest::soxFloats(written[0]->path());
  const std::vector<float> theirs = brevtest::soxFloats(soxOut);
  ASSERT_EQ(ours.size(), theirs.size());
  double d = 0;
  for (size_t i = 0; i < ours.size(); ++i) d = std::max(d, double(std::fabs(ours[i] - theirs[i])));
  // One step of 16 bits is allowed, as two programs may round a sample to neighbouring values; the
  // tiny extra covers the float arithmetic of the comparison itself.
  EXPECT_LE(d, 1.0 / 32768.0 + 1e-7);
}

// The steps build on each other: every run finds the files that the earlier ones left in the
// folder, so their order cannot be changed without changing the expected numbers.
TEST_F(RunTest, CollisionsFollowTheReplaceOrKeepCode) {
  addRows({"Kick"});
  batch->setDestAudioFileTypeID(kWAVE);
  const std::string target = out + "/001 Kick.wav";
  // The planted file is 8000 Hz mono with 8 bits. Finding 44100 Hz under that name later proves
  // that the run replaced it.
  const auto plant = [&] {
    ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 8000 -c 1 -b 8 '" + target + "' trim 0 0.1"));
  };
  plant();
  // 0: the existing file is replaced.
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, 0)), (std::vector<std::string>{"001 Kick.wav"}));
  EXPECT_EQ(brevtest::soxInfo("-r", target), 44100);
  // 1: keep both, twice.
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, 1)), (std::vector<std::string>{"001 Kick - 1.wav"}));
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, 1)), (std::vector<std::string>{"001 Kick - 2.wav"}));
  // -1: asked; Keep Both with the box ticked becomes the setting.
  script.tick = true;
  // The third button is Keep Both, by the button order checked below. Numbers 1 and 2 are already
  // taken, so the new file gets 3.
  script.answers = {kAlertThirdButtonReturn};
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, -1)), (std::vector<std::string>{"001 Kick - 3.wav"}));
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].message,
            "The file 001 Kick.wav already exists into the destination folder. Do you wish to:");
  EXPECT_EQ(script.alerts[0].buttons, (std::vector<std::string>{"Replace", "Cancel", "Keep Both"}));
  // The ticked box writes the answer into the processor's setting. The next run passes -1 again
  // and is still asked, because the argument decides and not the setting.
  EXPECT_EQ(batch->replaceOrKeepExistingFiles(), 1);
  // Replace with the box ticked: the setting becomes 0.
  plant();
  script.answers = {kAlertFirstButtonReturn};
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, -1)), (std::vector<std::string>{"001 Kick.wav"}));
  EXPECT_EQ(brevtest::soxInfo("-r", target), 44100);
  EXPECT_EQ(batch->replaceOrKeepExistingFiles(), 0);
  // Cancel ends the run as aborted, nothing written.
  script.alerts.clear();
  script.answers = {kAlertSecondButtonReturn};
  EXPECT_TRUE(batch->processFiles(outURL.get(), nullptr, -1).empty());
  EXPECT_EQ(script.messages().back(), "Operation aborted.");
  // The four are "001 Kick.wav" and its copies 1 to 3, all from before the cancelled run.
  EXPECT_EQ(namesIn(out).size(), 4u);
}

TEST_F(RunTest, RowsOfOneRunNeverReplaceEachOtherAndNamesAreMadeSafe) {
  addRows({"Take"});
  batch->setDestAudioFileTypeID(kWAVE);
  // Without row numbers the output names depend on the row names alone, so equal names really
  // collide.
  batch->setAddIDRowNumberToFileNames(false);
  const Ref<CfURL> src = brevtest::fileURL(dir.file("Take.wav"));
  // "a/b" has its slash turned into a space and thereby meets the next row, "a b", which becomes
  // "a b - 1". In "Mix v1.2" the part after the dot must survive and not be taken for an
  // extension. The last three have no usable name of their own or hold a control character.
  for (const char* name : {"a/b", "a b", "Mix v1.2", "Mix v1.2", "..", "", "x\x01y"})
    ASSERT_TRUE(batch->addBatchProcessorItemByURL(src.get(), -1, nullptr, CfString::fromUTF8(name)));
  // Code 0 asks to replace, but never a file of the same run.
  const auto written = batch->processFiles(outURL.get(), nullptr, 0);
  // One row from addRows and the seven above. With any row overwriting another, the folder would
  // hold fewer than eight files.
  EXPECT_EQ(written.size(), 8u);
  const std::vector<std::string> names = namesIn(out);
  EXPECT_EQ(names.size(), 8u);
  for (const char* expected : {"Take.wav", "a b.wav", "a b - 1.wav", "Mix v1.2.wav", "Mix v1.2 - 1.wav"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  for (const auto& n : names) {
    // A leading dot would hide the file, and ".." taken as it is would name the parent folder.
    EXPECT_NE(n[0], '.') << n;
    // The cast matters for UTF-8: where char is signed, bytes from 0x80 up are negative and would
    // fail the comparison.
    for (char c : n) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << n;
  }
}

TEST_F(RunTest, ARunIntoTheSourcesFolderLeavesEverySourceAsItWas) {
  addRows({"One", "Two", "Three"});
  batch->setDestAudioFileTypeID(kWAVE);
  batch->setAddIDRowNumberToFileNames(false);
  // A chain that changes every sample, so that a source written over shows.
  batch->setItemFuncID(0, 6);
  refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(0))->setNormalizeTodBValue(-12);
  // Checksums of the sources before any run; the later checks walk the same three names in the
  // same order, so before[1] belongs to Two.wav.
  std::vector<std::string> before;
  for (const char* n : {"One", "Two", "Three"})
    before.push_back(brevtest::outputOf("md5sum < '" + dir.file(std::string(n) + ".wav") + "'"));
  // Replace over the sources' own names: every row refused with -50.
  const auto written = batch->processFiles(brevtest::fileURL(dir.path().string()).get(), nullptr, 0);
  EXPECT_TRUE(written.empty());
  // One alert for each row: a refusal ends that row and not the run.
  ASSERT_EQ(script.alerts.size(), 3u);
  EXPECT_EQ(script.alerts[0].message,
            "Sorry, the file One.wav is part of the current Project, it is not possible to overwrite it using the "
            "BatchProcessor.");
  EXPECT_EQ(script.alerts[0].code, kCXErrParam);
  size_t i = 0;
  for (const char* n : {"One", "Two", "Three"})
    EXPECT_EQ(brevtest::outputOf("md5sum < '" + dir.file(std::string(n) + ".wav") + "'"), before[i++]) << n;
  // An output name that is a link to a source of the run, elsewhere, is
  // that source too.
  fs::create_symlink(dir.file("Two.wav"), out + "/One.wav");
  script.alerts.clear();
  // Rows Two and Three are written here, as their names in this folder are free and lie apart from
  // the sources of the same name.
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, 0)), (std::vector<std::string>{"Two.wav", "Three.wav"}));
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].code, kCXErrParam);
  EXPECT_EQ(brevtest::outputOf("md5sum < '" + dir.file("Two.wav") + "'"), before[1]);
  // Replacing the link by a regular file would spare the source as well, so this checks that the
  // refused row left the folder entry alone.
  EXPECT_TRUE(fs::is_symlink(out + "/One.wav"));
  // Keep both writes beside them.
  EXPECT_EQ(namesOf(batch->processFiles(brevtest::fileURL(dir.path().string()).get(), nullptr, 1)),
            (std::vector<std::string>{"One - 1.wav", "Two - 1.wav", "Three - 1.wav"}));
}

TEST_F(RunTest, CancelDuringTheSecondRowLeavesOnlyTheFirstWritten) {
  addRows({"A", "B", "C", "D", "E"});
  batch->setDestAudioFileTypeID(kWAVE);
  // Matches the label "002 - B", so the click comes when the second row begins, after the first is
  // complete.
  window->cancelAt = "002";
  Counted did(kXBatchProcessorDidProcess);
  const auto written = batch->processFiles(outURL.get(), nullptr, 1);
  EXPECT_EQ(namesOf(written), (std::vector<std::string>{"001 A.wav"}));
  // The folder is checked besides the returned list: a half-written file of the second row would
  // appear here only.
  EXPECT_EQ(namesIn(out), (std::vector<std::string>{"001 A.wav"}));
  ASSERT_FALSE(script.alerts.empty());
  EXPECT_EQ(script.alerts.back().message, "Operation aborted.");
  // A cancelled run still sends its closing notification, once.
  EXPECT_EQ(did.count, 1);
  EXPECT_TRUE(window->ended);
  // The run puts its own progress in place as the shared one. Afterwards the shared progress must
  // be none or one of another type.
  EXPECT_EQ(
      XProgress::defaultProgress().get() == nullptr || !refCast<XBatchProcessorProgress>(XProgress::defaultProgress()),
      true)
      << "the previous shared progress is back";
}

TEST_F(RunTest, AFailingRowAsksAbortOrProceedForNamedRowsAndReportsForTheWholeTable) {
  addRows({"A", "B", "C", "D", "E"});
  batch->setDestAudioFileTypeID(kWAVE);
  // The third source is gone from disk.
  fs::remove(dir.file("C.wav"));
  // Names every row, yet does not mean the same as a null set. With a set, a failing row asks
  // whether to go on; with null, it is only reported and the run continues.
  const XBatchProcessor::IndexSet all = {0, 1, 2, 3, 4};
  script.answers = {kAlertFirstButtonReturn};  // Abort
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), &all, 1)), (std::vector<std::string>{"001 A.wav", "002 B.wav"}));
  // The question comes first, then the notice that the run has ended. The two files written before
  // the failure stay.
  ASSERT_EQ(script.alerts.size(), 2u);
  EXPECT_EQ(script.alerts[0].message,
            "Sorry, it was not possible to write the file 003 - C. Do you wish to proceed with the next file?");
  EXPECT_EQ(script.alerts[0].buttons, (std::vector<std::string>{"Abort", "Proceed"}));
  EXPECT_EQ(script.alerts[1].message, "Operation aborted.");

  fs::remove_all(out);
  fs::create_directories(out);
  script.alerts.clear();
  script.answers = {kAlertSecondButtonReturn};  // Proceed
  // Proceed skips C alone: four of the five rows are written and no further alert follows.
  EXPECT_EQ(batch->processFiles(outURL.get(), &all, 1).size(), 4u);
  EXPECT_EQ(script.alerts.size(), 1u);

  // The whole table: the row's own error, and the run goes on.
  fs::remove_all(out);
  fs::create_directories(out);
  script.alerts.clear();
  EXPECT_EQ(batch->processFiles(outURL.get(), nullptr, 1).size(), 4u);
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_NE(script.alerts[0].code, 0);
  // It names the row and its file.
  EXPECT_EQ(script.alerts[0].informative.rfind("003 - C (C.wav)", 0), 0u) << script.alerts[0].informative;
}

TEST_F(RunTest, ChecksFailWithBothNotificationsAndNothingWritten) {
  // Both counters span the three refused runs below, so each of those runs must send each
  // notification exactly once to reach 3.
  Counted will(kXBatchProcessorWillProcess), did(kXBatchProcessorDidProcess);
  // Has to come before addRows, as it needs a table without rows.
  EXPECT_TRUE(batch->processFiles(outURL.get(), nullptr, 1).empty()) << "empty table";
  addRows({"A"});
  EXPECT_TRUE(batch->processFiles(nullptr, nullptr, 1).empty()) << "no folder";
  EXPECT_TRUE(batch->processFiles(brevtest::fileURL(dir.file("missing")).get(), nullptr, 1).empty());
  EXPECT_EQ(will.count, 3);
  EXPECT_EQ(did.count, 3);
  EXPECT_TRUE(namesIn(out).empty());
  // The whole-table entry uses the module's folder and setting.
  batch->setDestinationFolder(outURL);
  batch->setDestAudioFileTypeID(kWAVE);
  // Takes no folder and no collision code as arguments; the folder comes from setDestinationFolder
  // above. The name is numbered as in the other runs.
  EXPECT_EQ(namesOf(batch->processAllFiles()), (std::vector<std::string>{"001 A.wav"}));
}

TEST_F(RunTest, MP3OutputsAndTheLoopAsTheirReadersSeeThem) {
  addRows({"Loop", "Song"});
  // MP3 through the encoder: ffprobe reads the codec, rate and channels
  // (0 channels: the stereo source's).
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("MPG3")));
  const auto mp3 = batch->processFiles(outURL.get(), nullptr, 1);
  ASSERT_EQ(mp3.size(), 2u);
  for (const auto& url : mp3) {
    const std::string info = brevtest::outputOf(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of default=nw=1 '" + url->path() + "'");
    EXPECT_NE(info.find("codec_name=mp3"), std::string::npos) << info;
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
  }
  // Loop Offset on a file without a loop: libsndfile reads the loop written.
  batch->setDestAudioFileTypeID(kWAVE);
  batch->setSaveWAVEExtendedChunks(true);
  // Id 16 takes loop offsets. The source has no loop, so the two offsets end up as the loop's own
  // positions, start 1000 and end 5000.
  batch->setItemFuncID(0, 16);
  auto loop = refCast<XBatchProcessorLoopOffsetFuncPrms>(batch->funcPrmsByIndex(0));
  loop->setLoopStartOffset(1000);
  loop->setLoopEndOffset(5000);
  const XBatchProcessor::IndexSet first = {0};
  const auto wav = batch->processFiles(outURL.get(), &first, 1);
  ASSERT_EQ(wav.size(), 1u);
  // libsndfile wants the structure zeroed before a file is opened for reading, because it looks at
  // the format field.
  SF_INFO info{};
  SNDFILE* f = sf_open(wav[0]->path().c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  SF_INSTRUMENT inst{};
  // The command returns SF_TRUE only if the file carries instrument data, so this already fails
  // when no loop chunk was written.
  ASSERT_EQ(sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof inst), SF_TRUE);
  sf_close(f);
  ASSERT_GE(inst.loop_count, 1);
  EXPECT_EQ(inst.loops[0].start, 1000u);
  // The sampler chunk holds the loop's end frame as the program counts it
  // (one past the last frame), which libsndfile reads as the last frame
  // and so reports one further.
  EXPECT_GE(inst.loops[0].end, 5000u);
  EXPECT_LE(inst.loops[0].end, 5001u);
}

TEST_F(RunTest, AMonoSourceAtAnotherRateAndARowRangeAreWorkedOnAsStereoCopies) {
  // Mono, 48000 Hz, 24 bits; the destination 44100 Hz with bits and channels 0.
  const std::string mono = dir.file("Mono.wav");
  // One second at 48000 Hz, mono, 24 bits: each property differs from the 16-bit stereo rows at
  // 44100 Hz, so a value taken from the wrong place shows.
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 48000 -c 1 -b 24 '" + mono + "' synth 1 sine 440 gain -3"));
  list->addAudioFile(brevtest::fileURL(mono).get());
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(mono).get()));
  // A stereo row of a quarter second from 0.25 s on, and one whose range is
  // the whole file (processed as the whole file).
  addRows({"Stereo"}, 1.0);
  const Ref<CfURL> stereo = brevtest::fileURL(dir.file("Stereo.wav"));
  // At 44100 Hz, 11025 frames are 0.25 s: the range runs from 0.25 s to 0.5 s.
  Ref<XAudioSelection> part = makeRef<XAudioSelection>(-1, 11025, 11025);
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(stereo.get(), -1, part.get(), CfString::fromUTF8("Part")));
  // Rows count from 0: Mono, Stereo, Part, so Part is row 2 and All, added next, row 3. The range
  // given with a row is put to use by this call.
  ASSERT_TRUE(batch->setBatchProcessorItemUseRegion(2, true));
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, 44100);
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(stereo.get(), -1, all.get(), CfString::fromUTF8("All")));
  ASSERT_TRUE(batch->setBatchProcessorItemUseRegion(3, true));
  batch->setDestAudioFileTypeID(kWAVE);
  batch->setDestAudioFileSampleRate(44100);
  batch->setAddIDRowNumberToFileNames(false);
  const auto written = batch->processFiles(outURL.get(), nullptr, 1);
  ASSERT_EQ(namesOf(written), (std::vector<std::string>{"Mono.wav", "Stereo.wav", "Part.wav", "All.wav"}));
  const std::string m = written[0]->path();
  // Although the row is worked on in stereo, channels 0 brings the output back to the source's one
  // channel, and bits 0 to its 24.
  EXPECT_EQ(brevtest::soxInfo("-c", m), 1);
  EXPECT_EQ(brevtest::soxInfo("-b", m), 24);
  EXPECT_EQ(brevtest::soxInfo("-r", m), 44100);
  EXPECT_NEAR(double(brevtest::soxInfo("-s", m)), 44100.0, 2.0);
  // The range: its frames exactly, the very samples of the source there.
  const std::vector<float> src = brevtest::soxFloats(stereo->path());
  const std::vector<float> got = brevtest::soxFloats(written[2]->path());
  // Two samples to a frame. The size is checked first, since std::equal below reads as many
  // samples from the source as the output holds.
  ASSERT_EQ(got.size(), 2u * 11025u);
  // Exact equality is possible because this row needs no rate conversion and no function is in the
  // chain. The source is read from frame 11025 on, which is sample 22050.
  EXPECT_TRUE(std::equal(got.begin(), got.end(), src.begin() + 2 * 11025));
  EXPECT_EQ(brevtest::soxInfo("-s", written[3]->path()), 44100);
}

// Twelve different sox files through Remove DC, NormalizeTo, Fade In/Out and
// Dither: the pool writes what one thread writes, byte for byte; a Cancel
// half-way and a failing row leave only whole outputs, equal to those.
struct PoolRunTest : RunTest {
  static constexpr int kRows = 12;
  void SetUp() override {
    // The output folder, window and alerts come from the base, and the run for the reference below
    // already uses them.
    RunTest::SetUp();
    for (int k = 0; k < kRows; ++k) {
      const std::string path = dir.file("Take " + std::to_string(k) + ".wav");
      // Tone and level change with the row: row 0 has 220 Hz at -3, row 11 has 627 Hz at -4.
      // Exchanged outputs therefore differ in their bytes. The shift of 0.03 gives the DC step an
      // offset to work on. Each file is made once and read by all runs, so its noise is the same
      // for them.
      ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth 1.5 sine " +
                                        std::to_string(220 + 37 * k) + " pinknoise gain -" + std::to_string(3 + k % 5) +
                                        " dcshift 0.03"));
      ASSERT_TRUE(list->addAudioFile(brevtest::fileURL(path).get()));
      ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(path).get()));
    }
    // Slots 0 to 3 get ids 1, 6, 5 and 8. Reference and pool runs share this chain and the
    // settings below; a test that alters them can no longer compare with `single`.
    batch->setItemFuncID(0, 1);
    batch->setItemFuncID(1, 6);
    refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(1))->setNormalizeTodBValue(-1);
    batch->setItemFuncID(2, 5);
    auto fades = refCast<XBatchProcessorFadeInOutFuncPrms>(batch->funcPrmsByIndex(2));
    fades->setFadeInLength(10);
    fades->setFadeOutLength(10);
    batch->setItemFuncID(3, 8);
    refCast<XBatchProcessorDitherFuncPrms>(batch->funcPrmsByIndex(3))->setBitDepth(16);
    batch->setDestAudioFileTypeID(kWAVE);
    batch->setDestAudioFileBitDepth(16);
    // The outputs of one thread, the reference.
    single = dir.file("single");
    fs::create_directories(single);
    // The reference is written by one thread into a folder of its own, so `out` is still empty
    // when the test begins.
    batch->setRunThreads(1);
    ASSERT_EQ(batch->processFiles(brevtest::fileURL(single).get(), nullptr, 1).size(), size_t(kRows));
    // Left at four threads for the test bodies.
    batch->setRunThreads(4);
  }
  // Every file of the folder (hidden ones too) is one of the single run's, byte for byte.
  void expectWholeOutputs(const std::vector<std::string>& names) {
    // Comparing the whole listing catches files too many as well as files missing; the loop alone
    // would see only the expected ones.
    EXPECT_EQ(namesIn(out), names);
    for (const auto& n : names)
      EXPECT_EQ(0, brevtest::RunCommand("cmp '" + single + "/" + n + "' '" + out + "/" + n + "'")) << n;
  }
  std::string single;
};

TEST_F(PoolRunTest, ThePoolWritesWhatOneThreadWrites) {
  const std::string temp = XAudioFileFactory::tempFolderURL()->path();
  // Counts the entries of the temporary folder by walking it from its start to the end iterator.
  const auto tempCount = [&] { return std::distance(fs::directory_iterator(temp), fs::directory_iterator()); };
  const auto tempBefore = tempCount();
  const auto written = batch->processFiles(outURL.get(), nullptr, 1);
  // The sorted listing is in row order too, because the names begin with the row number padded to
  // three digits: "002" comes before "010".
  EXPECT_EQ(namesOf(written), namesIn(single)) << "in row order";
  expectWholeOutputs(namesIn(single));
  EXPECT_EQ(tempCount(), tempBefore);
  // Rows of one name still get numbered names in row order.
  fs::remove_all(out);
  fs::create_directories(out);
  batch->setAddIDRowNumberToFileNames(false);
  // With equal names and no row numbers, every output after the first collides with one of the
  // same run.
  for (int k = 0; k < kRows; ++k) batch->renameBatchProcessorItemByIndex(k, CfString::fromUTF8("Take"));
  const auto same = namesOf(batch->processFiles(outURL.get(), nullptr, 1));
  ASSERT_EQ(same.size(), size_t(kRows));
  EXPECT_EQ(same[0], "Take.wav");
  EXPECT_EQ(same[1], "Take - 1.wav");
  EXPECT_EQ(same[11], "Take - 11.wav");
  // The names alone do not show which row got which. Comparing the first and the last with the
  // reference proves that the numbers follow the rows and not the order in which the threads
  // finish.
  EXPECT_EQ(0, brevtest::RunCommand("cmp '" + single + "/001 Take 0.wav' '" + out + "/Take.wav'"));
  EXPECT_EQ(0, brevtest::RunCommand("cmp '" + single + "/012 Take 11.wav' '" + out + "/Take - 11.wav'"));
}

// The steps' outputs held in memory give the bytes their temporary files
// give, with 24-bit and with float intermediates: a second run with the
// memory budget taken goes through the files.
TEST_F(PoolRunTest, StepsInMemoryWriteWhatStepsThroughTemporaryFilesWrite) {
  // The manager is shared by the whole process, so the previous one is kept here and put back at
  // the end.
  const Ref<XFrameworkManager> before = XFrameworkManager::defaultXFrameworkManager();
  auto settings = makeRef<XFrameworkManager>(2);
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  for (const bool floats : {false, true}) {
    SCOPED_TRACE(floats ? "float intermediates" : "24-bit intermediates");
    settings->setTempAudioFilesUse32Floats(floats);
    const std::string tag = floats ? "float" : "24";
    // Separate folders for each case, since a second run into the same folder would meet existing
    // names and number them.
    const std::string memory = dir.file("memory-" + tag), disk = dir.file("disk-" + tag);
    fs::create_directories(memory);
    fs::create_directories(disk);
    // What is in use before the run is the measure for afterwards; it need not be 0.
    const int64_t idle = XMemoryPhysicalAudioFile::bytesInUse();
    ASSERT_EQ(batch->processFiles(brevtest::fileURL(memory).get(), nullptr, 1).size(), size_t(kRows));
    EXPECT_EQ(XMemoryPhysicalAudioFile::bytesInUse(), idle) << "every block given back after the run";
    {
      // Takes all that is left of the memory budget: a stereo float frame is 8 bytes, so the free
      // bytes divided by 8 give the frame count. It holds them until the block ends, which covers
      // the whole second run.
      Ref<XMemoryPhysicalAudioFile> hog = XMemoryPhysicalAudioFile::make(
          2, 44100, -32, uint64_t(XMemoryPhysicalAudioFile::budgetBytes() - idle) / (2 * sizeof(float)));
      ASSERT_TRUE(hog);
      // Proof that the budget is used up: not even one frame can be had, so the steps of the next
      // run have to use files.
      ASSERT_FALSE(XMemoryPhysicalAudioFile::make(2, 44100, 24, 1));
      ASSERT_EQ(batch->processFiles(brevtest::fileURL(disk).get(), nullptr, 1).size(), size_t(kRows));
    }
    XMemoryPhysicalAudioFile::releaseSpare();
    ASSERT_EQ(namesIn(memory), namesIn(single));
    for (const auto& n : namesIn(single)) {
      EXPECT_EQ(0, brevtest::RunCommand("cmp '" + memory + "/" + n + "' '" + disk + "/" + n + "'")) << n;
      // The reference in `single` was made before this test changed the manager and is compared
      // with the 24-bit case only. Float intermediates may round differently, so there memory and
      // disk are compared with each other.
      if (!floats) {
        EXPECT_EQ(0, brevtest::RunCommand("cmp '" + single + "/" + n + "' '" + memory + "/" + n + "'")) << n;
      }
    }
  }
  XFrameworkManager::setDefaultXFrameworkManager(before);
}

TEST_F(PoolRunTest, CancelHalfWayLeavesOnlyWholeOutputsAndAFailingRowOnlyItself) {
  const std::string temp = XAudioFileFactory::tempFolderURL()->path();
  const auto tempCount = [&] { return std::distance(fs::directory_iterator(temp), fs::directory_iterator()); };
  const auto tempBefore = tempCount();
  // The click comes with the label of the seventh row. Other threads may already be at work on
  // later rows by then, and their outputs must not stay either.
  window->cancelAt = "007";
  const auto written = batch->processFiles(outURL.get(), nullptr, 1);
  const std::vector<std::string> all = namesIn(single);
  // Six names, "001" to "006": the rows before the cancelled one, all of which must be complete.
  const std::vector<std::string> first(all.begin(), all.begin() + 6);
  EXPECT_EQ(namesOf(written), first);
  expectWholeOutputs(first);
  EXPECT_EQ(tempCount(), tempBefore) << "the workers' files are gone";
  EXPECT_EQ(script.alerts.back().message, "Operation aborted.");

  // The fifth source is gone: its row alone is reported, the others written.
  fs::remove_all(out);
  fs::create_directories(out);
  window->cancelAt.clear();
  // The click stays set after the first run and would cancel this one as well.
  window->clicked = false;
  script.alerts.clear();
  fs::remove(dir.file("Take 4.wav"));
  std::vector<std::string> others = namesIn(single);
  // The sources count from 0 and the rows from 1: "Take 4.wav" is the fifth row, whose output "005
  // Take 4.wav" stands at index 4 of the sorted list.
  others.erase(others.begin() + 4);
  // The rows after the gap keep their numbers, "006" and so on, because a number belongs to the
  // row and not to the count of files written.
  EXPECT_EQ(namesOf(batch->processFiles(outURL.get(), nullptr, 1)), others);
  expectWholeOutputs(others);
  ASSERT_EQ(script.alerts.size(), 1u);
  // A single OK button: the run covers the whole table, so the failure is reported and not put as
  // a question.
  EXPECT_EQ(script.alerts[0].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_NE(script.alerts[0].code, 0);
}
