// The layout's export commands on a failing disk: every write, fsync,
// rename and close the command makes on the destination and the temporary
// folder fails once with a full disk and once with an I/O error (the file
// calls shim, whoever makes the call). A command that fails leaves the
// earlier files byte for byte as they were, nothing partial or hidden (the
// per-track exports keep the tracks done before the failing one, whole),
// and an alert that names the cause; one that answers success left exactly
// the result an undisturbed export gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "export/XLame_mp3.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"
#include "../LayoutTestSupport.h"

namespace fs = std::filesystem;
using brevtest::FaultAction;
using brevtest::FileStep;
using brevtest::FileStepFaults;

namespace {

constexpr uint32_t kAIFF = 0x41494646u;
constexpr uint32_t kMP3 = 0x4D504733u;

// Answers every panel with the destination given.
class ScriptedPanels : public XAudioCDLayoutPanels {
public:
  ScriptedPanels() { previous_ = Install(this); }
  ~ScriptedPanels() override { Install(previous_); }
  bool runExportPanel(std::string_view, bool, ExportChoice* choice) override {
    choice->url = CfURL::fromFilePath(file);
    choice->audioFileTypeID = type;
    choice->sampleRate = 44100;
    choice->bitDepth = 16;
    return true;
  }
  bool runExportPrmsDialog(bool, ExportChoice* choice) override {
    choice->audioFileTypeID = type;
    choice->sampleRate = 44100;
    choice->bitDepth = 16;
    return true;
  }
  bool runDDPExportPanel(DDPChoice* choice) override {
    choice->folder = CfURL::fromFilePath(folder, true);
    choice->createFolder = false;
    return true;
  }
  bool chooseFolder(std::string_view, Ref<CfURL>* chosen) override {
    *chosen = CfURL::fromFilePath(folder, true);
    return true;
  }
  bool chooseFile(std::string_view, Ref<CfURL>*) override { return false; }
  std::string folder, file;
  uint32_t type = kAIFF;

private:
  XAudioCDLayoutPanels* previous_ = nullptr;
};

class QuietProgress : public XProgress {
public:
  QuietProgress() : XProgress(Ref<XProgressWindow>(), 0, "", "", 0, true) {}
  OSStatus progressUpdate(int64_t) override { return 0; }
  void progressStart(bool) override {}
  void progressEnd() override {}
};

struct Command {
  const char* name;
  // Whether each run adds files of new names (the per-track exports) rather
  // than replacing the same ones.
  bool addsFiles;
  // The command as its menu item runs it; false when it failed.
  std::function<bool(XAudioCDLayout&, const layouttest::ScriptedAlerts&)> run;
  // The calls whose failure always fails the command. Before each of them
  // the layout changes, so the result it would have committed differs from
  // the earlier one: only the earlier bytes, put back, pass.
  std::vector<FileStep> alwaysFail = {};
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class LayoutDiskFault : public ::testing::TestWithParam<Command> {
protected:
  void SetUp() override {
    ASSERT_TRUE(FileStepFaults::shimLoaded());
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    quiet = XProgress::setDefaultProgress(makeRef<QuietProgress>());
    ASSERT_TRUE(XLame_mp3::createXLameStaticInstance());
    XAudioCDLayout::setDDPFileManagerFactory([] { return makeRef<XDDP_DDPFileManager>(); });
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (int k = 0; k < 2; ++k) {
      const std::string tone = dir.file("tone" + std::to_string(k) + ".wav");
      ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + tone + "' synth 0.4 sine " +
                                   std::to_string(440 + 220 * k) + " vol 0.4"));
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(tone).get(), k == 0 ? 0 : 200, nullptr,
                                                   CfString::fromUTF8("Track " + std::to_string(k + 1)), true, nullptr,
                                                   nullptr));
    }
    out = dir.path() / "out";
    fs::create_directories(out);
    panels.folder = out.string();
    panels.file = (out / "disc.out").string();
  }
  void TearDown() override {
    XAudioCDLayout::setDDPFileManagerFactory({});
    if (layout) layout->dispose();
    XProgress::setDefaultProgress(quiet);
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The folders a command writes into: the destination and the temporary files'.
  bool run(const Command& command) { return command.run(*layout, alerts); }
  std::string watched() const { return out.string() + ":" + XAudioFileFactory::tempFolderURL()->path(); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XProgress> quiet;
  Ref<XAudioCDLayout> layout;
  fs::path out;
  ScriptedPanels panels;
  layouttest::ScriptedAlerts alerts;
};

// The files a run added to `before`, sorted by their bytes.
std::vector<std::string> added(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after) {
  std::vector<std::string> bytes;
  for (const auto& [name, content] : after)
    if (!before.count(name)) bytes.push_back(content);
  std::sort(bytes.begin(), bytes.end());
  return bytes;
}

void removeAdded(const fs::path& folder, const std::map<std::string, std::string>& keep) {
  for (const auto& [name, content] : brevtest::filesBelow(folder))
    if (!keep.count(name)) fs::remove_all(folder / name);
}

TEST_P(LayoutDiskFault, EveryFailedCallFailsTheCommandAndKeepsTheEarlierResult) {
  const Command& command = GetParam();
  panels.type = std::string(command.name).find("MP3") != std::string::npos ? kMP3 : kAIFF;
  panels.file = (out / (panels.type == kMP3 ? "disc.mp3" : "disc.aif")).string();
  // The earlier result, and what one more undisturbed run adds (or leaves).
  ASSERT_TRUE(run(command));
  ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front();
  const auto earlier = brevtest::filesBelow(out);
  ASSERT_FALSE(earlier.empty());
  ASSERT_TRUE(run(command));
  const auto reference = added(earlier, brevtest::filesBelow(out));
  EXPECT_EQ(command.addsFiles, !reference.empty());
  if (!command.addsFiles) {
    EXPECT_EQ(brevtest::filesDiffer(earlier, brevtest::filesBelow(out)), "");
  }
  removeAdded(out, earlier);

  const auto cases =
      brevtest::faultCases(watched(), [&] { run(command); },
                           {FileStep::write, FileStep::fsync, FileStep::rename, FileStep::close}, {ENOSPC, EIO});
  removeAdded(out, earlier);
  ASSERT_GT(cases.size(), 8u);
  int failed = 0;
  for (const brevtest::FaultCase& c : cases) {
    SCOPED_TRACE(describe(c));
    alerts.shown.clear();
    const bool insist =
        std::find(command.alwaysFail.begin(), command.alwaysFail.end(), c.step) != command.alwaysFail.end();
    const uint64_t changed = layout->audioCDRegionAtIndex(0)->uniqueID();
    if (insist) layout->setAudioCDRegionGain(changed, 0.5f);
    bool ok = false;
    {
      FileStepFaults faults(watched(), c.step, c.at, FaultAction::fail, c.error);
      ok = run(command);
      EXPECT_TRUE(faults.fired());
    }
    if (insist) {
      layout->setAudioCDRegionGain(changed, 1.0f);
      EXPECT_FALSE(ok) << "a failed " << brevtest::fileStepName(c.step) << " must fail the command";
    }
    // A failure is told, and only a failure.
    EXPECT_EQ(ok, alerts.shown.empty());
    const auto now = brevtest::filesBelow(out);
    if (ok) {
      // A call whose failure changed nothing (the close of a file only read).
      EXPECT_TRUE(added(earlier, now) == (command.addsFiles ? reference : std::vector<std::string>{}))
          << brevtest::filesDiffer(earlier, now);
      for (const auto& [name, content] : earlier) EXPECT_TRUE(now.count(name) && now.at(name) == content) << name;
    } else {
      ++failed;
      // The tracks before the failing one are whole; nothing else changed.
      for (const std::string& bytes : added(earlier, now))
        EXPECT_TRUE(command.addsFiles && std::count(reference.begin(), reference.end(), bytes) == 1)
            << brevtest::filesDiffer(earlier, now);
      for (const auto& [name, content] : earlier) EXPECT_TRUE(now.count(name) && now.at(name) == content) << name;
      ASSERT_EQ(alerts.shown.size(), 1u);
      EXPECT_NE(alerts.shown.front().find(brevtest::causeWords(c.error)), std::string::npos) << alerts.shown.front();
    }
    removeAdded(out, earlier);
  }
  // The writes at least all fail the command.
  EXPECT_GE(failed, int(std::count_if(cases.begin(), cases.end(),
                                      [](const brevtest::FaultCase& c) { return c.step == FileStep::write; })));
}

// What a person's menu command runs, past its panel.
const Command kCommands[] = {
    // The commit flushes the folder after its renames: a failed flush fails
    // it, and the earlier set goes back in place.
    {"DDP",
     false,
     [](XAudioCDLayout& l, const layouttest::ScriptedAlerts& a) {
       l.exportAsDDP();
       return a.shown.empty();
     },
     {FileStep::write, FileStep::fsync, FileStep::rename}},
    {"TracksAIFF", true,
     [](XAudioCDLayout& l, const layouttest::ScriptedAlerts&) {
       return l.exportAllCDTracksAsAudioFiles(44100, kAIFF);
     }},
    {"TracksMP3", true,
     [](XAudioCDLayout& l, const layouttest::ScriptedAlerts&) { return l.exportAllCDTracksAsAudioFiles(44100, kMP3); }},
    {"OneFileAIFF", false,
     [](XAudioCDLayout& l, const layouttest::ScriptedAlerts&) {
       return l.exportAsAudioFile(nullptr, 44100, kAIFF, "disc", nullptr);
     }},
    {"OneFileMP3", false,
     [](XAudioCDLayout& l, const layouttest::ScriptedAlerts&) {
       return l.exportAsAudioFile(nullptr, 44100, kMP3, "disc", nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, LayoutDiskFault, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace
