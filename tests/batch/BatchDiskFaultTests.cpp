// The batch run on a failing disk: every write, fsync, rename and close the
// run makes on the destination and the temporary folder fails once with a
// full disk and once with an I/O error (the file calls shim). A row that
// fails is told with its cause and leaves its earlier output byte for byte;
// the outputs a run answers as written are whole. A destination folder that
// is not there is told too.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessorProgress.h"
#include "support/FileStepFaults.h"

namespace fs = std::filesystem;
using brevtest::FaultAction;
using brevtest::FileStep;
using brevtest::FileStepFaults;

namespace {

struct BatchDiskFault : batchtest::BatchTest {
  std::string out;
  Ref<CfURL> outURL;

  void SetUp() override {
    BatchTest::SetUp();
    ASSERT_TRUE(FileStepFaults::shimLoaded());
    out = dir.file("out");
    fs::create_directories(out);
    outURL = brevtest::fileURL(out);
    for (const char* name : {"Kick", "Snare"}) {
      addFile(std::string(name) + ".wav", 0.3);
      ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file(std::string(name) + ".wav")).get()));
    }
    batch->setDestAudioFileTypeID(uint32_t(FourCharCode("AIFF")));
    batch->setDestAudioFileBitDepth(24);
  }
  std::string watched() const { return out + ":" + XAudioFileFactory::tempFolderURL()->path(); }
  // Every row, replacing the outputs of the run before.
  std::vector<Ref<CfURL>> runAll() { return batch->processFiles(outURL.get(), nullptr, 0); }
};

TEST_F(BatchDiskFault, EveryFailedCallFailsItsRowAndKeepsItsEarlierOutput) {
  ASSERT_EQ(runAll().size(), 2u);
  ASSERT_TRUE(alerts.alerts.empty());
  const auto earlier = brevtest::filesBelow(out);
  ASSERT_EQ(earlier.size(), 2u);
  const auto cases =
      brevtest::faultCases(watched(), [&] { runAll(); },
                           {FileStep::write, FileStep::fsync, FileStep::rename, FileStep::close}, {ENOSPC, EIO});
  ASSERT_GT(cases.size(), 8u);
  int failedRows = 0;
  for (const brevtest::FaultCase& c : cases) {
    SCOPED_TRACE(describe(c));
    alerts.alerts.clear();
    size_t written = 0;
    {
      FileStepFaults faults(watched(), c.step, c.at, FaultAction::fail, c.error);
      written = runAll().size();
      EXPECT_TRUE(faults.fired());
    }
    // Every output is the earlier one again: a row written anew writes the same bytes.
    EXPECT_EQ(brevtest::filesDiffer(earlier, brevtest::filesBelow(out)), "");
    // One alert for each row not written, naming the cause.
    ASSERT_EQ(alerts.alerts.size(), 2u - written);
    for (const auto& a : alerts.alerts)
      EXPECT_NE(a.informative.find(brevtest::causeWords(c.error)), std::string::npos) << a.message << a.informative;
    failedRows += int(2u - written);
  }
  EXPECT_GE(failedRows, int(std::count_if(cases.begin(), cases.end(),
                                          [](const brevtest::FaultCase& c) { return c.step == FileStep::write; })));
}

TEST_F(BatchDiskFault, AMissingDestinationFolderIsTold) {
  const std::string missing = dir.file("gone");
  EXPECT_TRUE(batch->processFiles(brevtest::fileURL(missing).get(), nullptr, 0).empty());
  EXPECT_FALSE(fs::exists(missing));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts.front().informative.find(missing), std::string::npos) << alerts.alerts.front().informative;
}

}  // namespace
