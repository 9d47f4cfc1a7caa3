// The track sheet's PDF and RTF exports on a failing disk: every write,
// fsync, rename and close on the destination folder fails once with a full
// disk and once with an I/O error (the file calls shim, under the PDF
// engine and the file layer alike). A failed export leaves the earlier file
// byte for byte, nothing beside it, and an alert with the cause; one that
// answers success wrote a document poppler reads (the PDF) or the very
// bytes of an undisturbed export (the RTF).
#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>

#include "CDLayoutGUITestSupport.h"
#include "cd/ui/XAudioCDLayoutTrackSheetDLG.h"
#include "cd/ui/XAudioCDLayoutTrackSheetViewController.h"
#include "support/FileStepFaults.h"

namespace fs = std::filesystem;
using brevtest::FaultAction;
using brevtest::FileStep;
using brevtest::FileStepFaults;

namespace {

using cduitest::CDLayoutGUIFixture;

class TrackSheetDiskFault : public CDLayoutGUIFixture, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    CDLayoutGUIFixture::SetUp();
    ASSERT_TRUE(FileStepFaults::shimLoaded());
    XAudioCDLayoutTrackSheetViewController::resetRememberedValues();
    XAudioCDLayoutTrackSheetDLG::resetRememberedValues();
  }
};

bool popplerReads(const std::string& pdf) {
  std::string info;
  return brevtest::RunCommand("pdfinfo '" + pdf + "' 2>&1", &info) == 0 && info.find("Pages:") != std::string::npos;
}

TEST_P(TrackSheetDiskFault, EveryFailedCallFailsTheExportAndKeepsTheEarlierFile) {
  const bool pdf = GetParam();
  const fs::path out = dir.path() / "sheet";
  fs::create_directories(out);
  const std::string path = (out / (pdf ? "sheet.pdf" : "sheet.rtf")).string();
  XAudioCDLayoutTrackSheetDLG sheet(window.get());
  sheet.setAudioCDLayout(layout);
  auto run = [&] {
    return pdf ? sheet.exportAsPDF(QString::fromStdString(path), false)
               : sheet.exportAsRTF(QString::fromStdString(path));
  };
  ASSERT_TRUE(run());
  const auto earlier = brevtest::filesBelow(out);
  ASSERT_EQ(earlier.size(), 1u);
  if (pdf) {
    ASSERT_TRUE(popplerReads(path));
  }
  const auto cases =
      brevtest::faultCases(out.string(), [&] { run(); },
                           {FileStep::write, FileStep::fsync, FileStep::rename, FileStep::close}, {ENOSPC, EIO});
  ASSERT_GE(cases.size(), 8u);
  for (const brevtest::FaultCase& c : cases) {
    SCOPED_TRACE(describe(c));
    // Each case starts from the earlier file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << earlier.begin()->second;
    alerts.shown.clear();
    bool ok = false;
    {
      FileStepFaults faults(out.string(), c.step, c.at, FaultAction::fail, c.error);
      ok = run();
      EXPECT_TRUE(faults.fired());
    }
    EXPECT_EQ(ok, alerts.shown.empty());
    if (ok) {
      // The close of a file only read changes nothing.
      EXPECT_EQ(brevtest::filesBelow(out).size(), 1u);
      if (pdf) {
        EXPECT_TRUE(popplerReads(path));
      } else {
        EXPECT_EQ(brevtest::filesDiffer(earlier, brevtest::filesBelow(out)), "");
      }
    } else {
      EXPECT_EQ(brevtest::filesDiffer(earlier, brevtest::filesBelow(out)), "");
      ASSERT_EQ(alerts.shown.size(), 1u);
      EXPECT_NE(alerts.shown.front().find(brevtest::causeWords(c.error)), std::string::npos) << alerts.shown.front();
      EXPECT_NE(alerts.shown.front().find(out.string()), std::string::npos) << alerts.shown.front();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, TrackSheetDiskFault, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PDF" : "RTF"; });

}  // namespace
