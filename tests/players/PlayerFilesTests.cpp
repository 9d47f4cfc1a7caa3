// The player's new files, exports, save and revert, over a sox-made take
// in a project with its documents list: what is written is read back by
// sox, the sheets and panels answer scripted values, and a failed write
// (a file-size limit, as a full disk stops it) hands nothing on.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessor.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/XExportPanelPresenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "players/PlayerTestSupport.h"
#include "effects/XAudioSendsManager.h"
#include "players/XAudioFileRenderFXDLG.h"
#include "players/XNewAudioFileSettingsDLG.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/FileSizeLimit.h"
#include "support/SoxReadBack.h"

namespace fs = std::filesystem;
using namespace playertest;

namespace {

constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kCAF = uint32_t(FourCharCode("caff"));
constexpr long kFrames = 66001;  // at 44100 Hz: no whole number of frames at the other rates

using brevtest::bytesOf;
using brevtest::FileSizeLimit;
using brevtest::soxFloats;
using brevtest::soxInfo;

std::string run(const std::string& command) { return brevtest::outputOf(command); }

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// All frames of a physical file, interleaved, as the player's file reads them.
std::vector<float> framesOf(XPhysicalAudioFile& file) {
  const uint32_t channels = file.numOfChannels();
  std::vector<std::vector<float>> blocks(channels, std::vector<float>(4096));
  std::vector<float*> at(channels);
  for (uint32_t c = 0; c < channels; ++c) at[c] = blocks[c].data();
  std::vector<float> out;
  for (uint64_t offset = 0; offset < file.numOfFrames();) {
    uint32_t got = 0;
    const uint32_t n = uint32_t(std::min<uint64_t>(4096, file.numOfFrames() - offset));
    file.readSync(at.data(), channels, n, offset, &got, false);
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i)
      for (uint32_t c = 0; c < channels; ++c) out.push_back(blocks[c][i]);
    offset += got;
  }
  return out;
}

// The new-file sheet, answering what the test typed.
class ScriptedNewFileSheet : public XNewAudioFileSettingsDLG {
public:
  void setSheetOwner(const CfRef&) override {}
  std::string fileName() const override { return typed.empty() ? offered : typed; }
  void setFileName(const std::string& name) override { offered = name; }
  int32_t numOfChannelsValue() const override { return channels; }
  int32_t bitDepthValue() const override { return bits; }
  int32_t sampleRateValue() const override { return rate; }
  int response() const override { return answer; }
  void beginSheet(std::function<void(int)> completion) override { completion(answer); }

  std::string offered, typed;
  int32_t channels = -1, bits = -1, rate = -1;
  int answer = 1000;
};

// The render-effects sheet, answering at once with what the test set.
class ScriptedRenderSheet : public XAudioFileRenderFXDLG {
public:
  std::string fileName() const override { return name; }
  void setFileName(const std::string& n) override { name = n; }
  bool mustLoadOnAudioFileEditor() const override { return load; }
  bool addTail() const override { return true; }
  bool applyFadeOut() const override { return true; }
  int64_t fadeOutLengthValue() const override { return 100; }

  // What the person types over the offered name; none keeps it.
  std::optional<std::string> typed;
  std::string name;
  bool load = false;
  bool ok = true;

protected:
  void showSheet() override {
    if (typed) name = *typed;
    ok ? okButton() : cancelButton();
  }
};

// The export panels, answering a chosen file or folder.
class ScriptedPanels : public XExportPanelPresenter {
public:
  ScriptedPanels() : previous_(Install(this)) {}
  ~ScriptedPanels() override { Install(previous_); }
  bool runSavePanel(std::string_view suggested, XExportAudioFileCustomViewController*, Ref<CfURL>* url) override {
    suggestions.emplace_back(suggested);
    *url = file;
    return !cancel;
  }
  bool runFolderPanel(XExportAudioFileCustomViewController*, Ref<CfURL>* out) override {
    ++foldersAsked;
    *out = folder;
    return !cancel;
  }
  Ref<CfURL> file, folder;
  bool cancel = false;
  std::vector<std::string> suggestions;
  int foldersAsked = 0;

private:
  XExportPanelPresenter* previous_;
};

class PlayerFiles : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 24 " + path("long.wav") + " synth 2 sine 300 sine 500 vol 0.5"));
    ASSERT_EQ(0, sox(path("long.wav") + " " + path("take.wav") + " trim 0 " + std::to_string(kFrames) + "s"));
    fs::copy_file(path("take.wav"), path("orig.wav"));
    fs::create_directories(dir.path() / "Audio Files");
    fs::create_directories(dir.path() / "out");

    project = makeRef<XAudioProjectDocument>();
    project->setAudioFilesFolderURL(CfURL::fromFilePath(path("Audio Files"), true));
    list = makeRef<XAudioDocsListController>();
    list->setAudioProject(project);
    list->addAudioFileItem(
        makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("take"), url("take.wav"), url("orig.wav")));
    player = XAudioFilePlayer::initByAudioFile(openFile(path("take.wav")), 2, 0);
    ASSERT_TRUE(player);
    player->setAudioProject(project);
    player->setDocsListController(list);
    sheet = makeRef<ScriptedNewFileSheet>();
    XNewAudioFileSettingsDLG::setFactory([this] { return Ref<XNewAudioFileSettingsDLG>(sheet); });
  }
  void TearDown() override {
    XNewAudioFileSettingsDLG::setFactory({});
    if (player) player->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  std::string path(const std::string& n) const { return dir.file(n); }
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  XEditableAudioFile& editable() { return *dynamic_cast<XEditableAudioFile*>(player->audioFile().get()); }
  // Cuts frames [from, from + length) the way an edit does, and marks the player edited.
  void cut(uint64_t from, uint64_t length) {
    Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, from, length);
    ASSERT_EQ(0, editable().cut(s.get(), true));
    editable().resetAudioBuffers();
    player->setEdited(true);
  }
  // The take as made (its copy orig.wav) with [from, from + length) cut, by sox.
  std::string soxCut(const std::string& name, uint64_t from, uint64_t length) {
    EXPECT_EQ(0, sox(path("orig.wav") + " " + path("h.wav") + " trim 0 " + std::to_string(from) + "s"));
    EXPECT_EQ(0, sox(path("orig.wav") + " " + path("t.wav") + " trim " + std::to_string(from + length) + "s"));
    EXPECT_EQ(0, sox(path("h.wav") + " " + path("t.wav") + " " + path(name)));
    return path(name);
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioFilePlayer> player;
  Ref<ScriptedNewFileSheet> sheet;
};

}  // namespace

TEST_F(PlayerFiles, ASelectionBecomesAFileOfItsOwnAndAFailedWriteHandsOnNothing) {
  EXPECT_EQ(player->physicalAudioFileFromSelection(nullptr), player->audioFile()->physicalFile());

  // Channel 1 of a stereo take: a mono file with the right channel alone.
  Ref<XAudioSelection> right = makeRef<XAudioSelection>(1, 4410, 22050);
  Ref<XPhysicalAudioFile> mono = player->physicalAudioFileFromSelection(right.get());
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->numOfChannels(), 1u);
  EXPECT_EQ(mono->numOfFrames(), 22050u);
  EXPECT_EQ(mono->sampleRate(), 44100.0f);
  const std::string written = mono->sourceFileURL()->path();
  ASSERT_EQ(0, sox(path("take.wav") + " " + path("right.wav") + " trim 4410s 22050s remix 2"));
  // 24-bit samples both ways.
  EXPECT_EQ(framesOf(*mono), soxFloats(path("right.wav")));
  mono->dispose();
  EXPECT_EQ(soxInfo("-c", written), 1);

  // A new project file from the selection of the left channel, under the
  // name the waveform's drag offers; asked for the batch processor, the
  // selection of the source becomes a row instead.
  brevtest::RecordingAlertPresenter alerts;
  Ref<XAudioSelection> left = makeRef<XAudioSelection>(0, 0, 10000);
  Ref<XAudioDocsListAudioFileItem> item = refCast<XAudioDocsListAudioFileItem>(
      player->audioFileFromSelectionWithOptions("take.caf", kCAF, left.get(), 0, true));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->itIsANewFile());
  EXPECT_EQ(item->currentURL()->path(), path("Audio Files/take.caf"));
  EXPECT_EQ(soxInfo("-c", path("Audio Files/take.caf")), 1);
  EXPECT_EQ(soxInfo("-s", path("Audio Files/take.caf")), 10000);
  EXPECT_TRUE(alerts.alerts.empty());
  Ref<XAudioDocsListAudioFileItem> batched = refCast<XAudioDocsListAudioFileItem>(
      player->audioFileFromSelectionWithOptions("take.caf", kCAF, left.get(), 3, true));
  ASSERT_TRUE(batched);
  EXPECT_TRUE(alerts.alerts.empty());
  Ref<XBatchProcessor> batch = list->batchProcessor();
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->numOfAudioFiles(), 1u);
  EXPECT_TRUE(batch->isLoadedOnBatchProcessor(batched->sourceFileURL().get()));
  Ref<XBatchProcessorItem> row = batch->batchProcessorItemByIndex(0);
  EXPECT_FALSE(row->useAllFileLength());
  EXPECT_EQ(row->itemAudioSelection()->start(), 0u);
  EXPECT_EQ(row->itemAudioSelection()->length(), 10000u);
  EXPECT_EQ(row->itemNumOfFrames(), int64_t(kFrames));

  // The write stops at the limit: no part-written file is handed on.
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, kFrames);
  FileSizeLimit limit(64 * 1024);
  EXPECT_FALSE(player->physicalAudioFileFromSelection(all.get()));
}

TEST_F(PlayerFiles, ADuplicateIsANewProjectFileInTheFormatTheSheetAsks) {
  const fs::path folder = dir.path() / "Audio Files";
  // Cancel writes nothing.
  sheet->answer = 1001;
  ASSERT_EQ(player->duplicateAudioFile(), 0);
  EXPECT_EQ(sheet->offered, "take - Copy");
  EXPECT_TRUE(filesIn(folder).empty());
  EXPECT_FALSE(player->xNewAudioFileSettingsDLG());

  // Every value kept: a CAF copy in the take's own format, then the next free name.
  sheet->answer = 1000;
  ASSERT_EQ(player->duplicateAudioFile(), 0);
  ASSERT_EQ(player->duplicateAudioFile(), 0);
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"take - Copy - 1.caf", "take - Copy.caf"}));
  const std::string copy = (folder / "take - Copy.caf").string();
  EXPECT_EQ(soxInfo("-c", copy), 2);
  EXPECT_EQ(soxInfo("-r", copy), 44100);
  EXPECT_EQ(soxInfo("-b", copy), 24);
  EXPECT_EQ(soxInfo("-s", copy), kFrames);
  EXPECT_EQ(soxFloats(copy), soxFloats(path("take.wav")));
  EXPECT_TRUE(list->audioFileItemByImportedURL(CfURL::fromFilePath(copy).get()));

  // Another rate, channel count and depth, under a typed name that tries to leave the folder.
  struct Case {
    int32_t rate, channels, bits;
  };
  for (const Case& c : {Case{48000, 1, 16}, Case{32000, 2, -32}}) {
    SCOPED_TRACE(c.rate);
    sheet->rate = c.rate;
    sheet->channels = c.channels;
    sheet->bits = c.bits;
    sheet->typed = "../at " + std::to_string(c.rate);
    ASSERT_EQ(player->duplicateAudioFile(), 0);
    const std::string out = (folder / ("at " + std::to_string(c.rate) + ".caf")).string();
    ASSERT_TRUE(fs::exists(out));
    const std::string ref = path("ref" + std::to_string(c.rate) + ".wav");
    ASSERT_EQ(0, sox(path("take.wav") + " -r " + std::to_string(c.rate) + " " + ref));
    EXPECT_EQ(soxInfo("-r", out), c.rate);
    EXPECT_EQ(soxInfo("-c", out), c.channels);
    EXPECT_EQ(soxInfo("-b", out), std::abs(c.bits));
    // The converter ends at the output whose position is the last input
    // frame; sox's rate effect may give one frame more.
    EXPECT_NEAR(double(soxInfo("-s", out)), double(soxInfo("-s", ref)), 1.0);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "at 48000.caf"));
}

TEST_F(PlayerFiles, ADuplicateOfAFloatTakeKeepsItsFloatDepth) {
  for (const int bits : {32, 64}) {
    SCOPED_TRACE(bits);
    const std::string name = "float" + std::to_string(bits);
    ASSERT_EQ(0, sox("-r 44100 -c 2 -n -e float -b " + std::to_string(bits) + " " + path(name + ".wav") +
                     " synth 0.2 sine 300 sine 500 vol 0.5"));
    Ref<XAudioFilePlayer> floats = XAudioFilePlayer::initByAudioFile(openFile(path(name + ".wav")), 2, 0);
    ASSERT_TRUE(floats);
    floats->setAudioProject(project);
    floats->setDocsListController(list);
    sheet->typed = name + " copy";
    ASSERT_EQ(floats->duplicateAudioFile(), 0);
    const std::string copy = path("Audio Files/" + name + " copy.caf");
    EXPECT_EQ(run("soxi -V1 -e '" + copy + "'"), "Floating Point PCM\n");
    EXPECT_EQ(soxInfo("-b", copy), bits);
    EXPECT_EQ(soxInfo("-s", copy), soxInfo("-s", path(name + ".wav")));
    floats->dispose();
  }
}

TEST_F(PlayerFiles, ExportEntriesWriteWhatThePanelChoseOrAnswerTheirClearError) {
  ScriptedPanels panels;
  brevtest::RecordingAlertPresenter alerts;
  panels.file = url("out/whole.wav");
  ASSERT_EQ(player->exportProcessFxSends({}, false, kWAVE), 0);
  EXPECT_EQ(panels.suggestions, std::vector<std::string>{"take.wav"});
  EXPECT_EQ(soxInfo("-c", path("out/whole.wav")), 2);
  EXPECT_EQ(soxInfo("-s", path("out/whole.wav")), kFrames);
  EXPECT_EQ(
      run("ffprobe -v error -show_entries stream=duration_ts -of default=nw=1:nk=1 '" + path("out/whole.wav") + "'"),
      std::to_string(kFrames) + "\n");

  // A selection at a bit depth of the caller's choosing.
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 100, 4000);
  ASSERT_EQ(player->exportToURL(url("out/part.aif").get(), uint32_t(FourCharCode("AIFF")), 16, sel.get()), 0);
  EXPECT_EQ(soxInfo("-b", path("out/part.aif")), 16);
  EXPECT_EQ(soxInfo("-s", path("out/part.aif")), 4000);

  // One mono file per channel, in the take's own type.
  panels.folder = CfURL::fromFilePath(path("out"), true);
  ASSERT_EQ(player->exportAsLR(true, 0), 0);
  for (const char* name : {"out/take - L.wav", "out/take - R.wav"}) {
    EXPECT_EQ(soxInfo("-c", path(name)), 1) << name;
    EXPECT_EQ(soxInfo("-s", path(name)), kFrames) << name;
  }
  ASSERT_EQ(0, sox(path("take.wav") + " " + path("left.wav") + " remix 1"));
  EXPECT_EQ(soxFloats(path("out/take - L.wav")), soxFloats(path("left.wav")));
  EXPECT_TRUE(alerts.alerts.empty());

  // The forms this build cannot write: their own text, nothing on disk.
  struct Case {
    const char* what;
    std::function<OSStatus()> run;
    const char* text;
  };
  const Case cases[] = {
      {"effect sends", [&] { return player->exportProcessFxSends({}, true, kWAVE); },
       "Sorry, exporting through the effect sends is not available in this version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.alerts.clear();
    EXPECT_NE(c.run(), 0);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, c.text);
  }
  // MP3 and AAC go through the encoders.
  alerts.alerts.clear();
  panels.file = url("out/x.mp3");
  EXPECT_EQ(player->exportProcessFxSends({}, false, uint32_t(FourCharCode("MPG3"))), 0);
  panels.file = url("out/x.m4a");
  EXPECT_EQ(player->exportProcessFxSends({}, false, uint32_t(FourCharCode("m4af"))), 0);
  EXPECT_TRUE(alerts.alerts.empty());
  for (const char* name : {"out/x.mp3", "out/x.m4a"})
    EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + path(name) + "'"),
              std::string(name).ends_with("mp3") ? "mp3\n" : "aac\n");
  EXPECT_EQ(filesIn(dir.path() / "out"),
            (std::vector<std::string>{"part.aif", "take - L.wav", "take - R.wav", "whole.wav", "x.m4a", "x.mp3"}));
}

TEST_F(PlayerFiles, RenderingThroughTheInsertEffectsAddsAFileOnlyWhenTheRenderSucceeds) {
  brevtest::RecordingAlertPresenter alerts;
  Ref<ScriptedRenderSheet> render = makeRef<ScriptedRenderSheet>();
  XAudioFileRenderFXDLG::setMaker([&] { return Ref<XAudioFileRenderFXDLG>(render); });
  const size_t items = list->audioFileItems().size();

  // Cancel: nothing.
  render->ok = false;
  EXPECT_EQ(player->renderInsertFx(nullptr), 0);
  EXPECT_EQ(render->name, "take - Fx") << "the offered name";
  EXPECT_TRUE(alerts.alerts.empty());

  // Without effects the render is a plain 24-bit CAF of the range, under
  // the typed name made plain, added to the list.
  render->ok = true;
  render->typed = "../escape";
  EXPECT_EQ(player->renderInsertFx(makeRef<XAudioSelection>(-1, 0, 1000).get()), 0);
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_EQ(filesIn(dir.path() / "Audio Files"), std::vector<std::string>{"escape.caf"});
  EXPECT_EQ(soxInfo("-s", path("Audio Files/escape.caf")), 1000);
  EXPECT_EQ(soxInfo("-b", path("Audio Files/escape.caf")), 24);
  EXPECT_EQ(list->audioFileItems().size(), items + 1);
  EXPECT_FALSE(player->audioFileRenderFXDLG());

  // Through the insert chain: the range, then the 100 ms tail (4410
  // frames at 44.1 kHz), silent here as the slots are empty.
  player->initAudioSendsManager(2);
  ASSERT_TRUE(player->audioSendsManager());
  // Switched off, the effects are out of the signal: a plain render.
  player->setIsFxSendOn(false);
  render->typed = "plain";
  EXPECT_EQ(player->renderInsertFx(makeRef<XAudioSelection>(-1, 100, 2000).get()), 0);
  EXPECT_EQ(soxInfo("-s", path("Audio Files/plain.caf")), 2000);
  EXPECT_FLOAT_EQ(readChannels(path("Audio Files/plain.caf"))[0][7], readChannels(path("take.wav"))[0][107]);
  fs::remove(path("Audio Files/plain.caf"));
  player->setIsFxSendOn(true);
  // Last played backwards: the render still reads forwards.
  player->setPlaybackDirection(-1);
  render->typed = "chained";
  EXPECT_EQ(player->renderInsertFx(makeRef<XAudioSelection>(-1, 100, 2000).get()), 0);
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_EQ(list->audioFileItems().size(), items + 3);
  EXPECT_EQ(filesIn(dir.path() / "Audio Files"), (std::vector<std::string>{"chained.caf", "escape.caf"}));
  EXPECT_EQ(soxInfo("-s", path("Audio Files/chained.caf")), 2000 + 4410);
  const Channels rendered = readChannels(path("Audio Files/chained.caf"));
  const Channels source = readChannels(path("take.wav"));
  ASSERT_EQ(rendered.size(), 2u);
  for (size_t i = 0; i < 2000; ++i) ASSERT_FLOAT_EQ(rendered[1][i], source[1][100 + i]) << i;
  for (size_t i = 2000; i < rendered[0].size(); ++i) ASSERT_EQ(rendered[0][i], 0.0f) << i;
  EXPECT_EQ(player->playbackDirection(), -1);

  // Without a sheet nothing opens.
  XAudioFileRenderFXDLG::setMaker({});
  EXPECT_NE(player->renderInsertFx(nullptr), 0);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(PlayerFiles, MarkerAndRegionListsWriteOneFilePerSpanInsideTheFolder) {
  ScriptedPanels panels;
  brevtest::RecordingAlertPresenter alerts;
  panels.folder = CfURL::fromFilePath(path("out"), true);

  // Without markers or regions: the alert, no panel, no file.
  EXPECT_EQ(player->exportMarkersListToAudioFiles(), 0);
  EXPECT_EQ(player->exportRegionsListToAudioFiles(), 0);
  ASSERT_EQ(alerts.alerts.size(), 2u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, there are not generic markers.");
  EXPECT_EQ(alerts.alerts[1].message, "Sorry, there are not audio regions.");
  EXPECT_EQ(panels.foldersAsked, 0);
  EXPECT_TRUE(filesIn(dir.path() / "out").empty());

  // Marker spans: each marker to the next, the last to the end; audio
  // before the first is not exported, a marker on another's position
  // gives no file.
  struct Mark {
    uint64_t at;
    const char* name;
  };
  for (const Mark& m : {Mark{1000, "Intro"}, Mark{1000, "Same place"}, Mark{20000, "Verse 1.2"}, Mark{40000, "../x"}})
    ASSERT_TRUE(player->addGenericMarker(makeRef<XAudioMarker>(m.at, CfString::fromUTF8(m.name), -1, 0))) << m.name;
  ASSERT_EQ(player->exportMarkersListToAudioFiles(), 0);
  const fs::path out = dir.path() / "out";
  std::vector<std::string> names = filesIn(out);
  ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  // Which of the two at 1000 sorts first is the list's choice; the span from 1000 carries the second.
  EXPECT_EQ(names[1], "Verse 1.2.wav");
  EXPECT_EQ(names[2], "x.wav");
  EXPECT_EQ(soxInfo("-s", (out / names[0]).string()), 19000);
  EXPECT_EQ(soxInfo("-s", (out / "Verse 1.2.wav").string()), 20000);
  EXPECT_EQ(soxInfo("-s", (out / "x.wav").string()), kFrames - 40000);
  ASSERT_EQ(0, sox(path("take.wav") + " " + path("verse.wav") + " trim 20000s 20000s"));
  EXPECT_EQ(soxFloats((out / "Verse 1.2.wav").string()), soxFloats(path("verse.wav")));

  // Regions, one named to climb out of the folder and two of one name;
  // the types and format of the region settings (CAF here).
  fs::create_directories(dir.path() / "regions");
  panels.folder = CfURL::fromFilePath(path("regions"), true);
  player->exportRgnsAsAudioFilesCustomViewController()->setAudioFileTypeID(kCAF);
  ASSERT_TRUE(player->addAudioFileRegion(makeRef<XAudioRegion>(-1, 0, 5000, CfString::fromUTF8("../x"))));
  ASSERT_TRUE(player->addAudioFileRegion(makeRef<XAudioRegion>(0, 10000, 3000, CfString::fromUTF8("Chorus"))));
  player->addAudioFileRegion(makeRef<XAudioRegion>(-1, 30000, 7000, CfString::fromUTF8("Chorus")));
  const size_t regions = player->numOfAudioFileRegions();
  ASSERT_EQ(player->exportRegionsListToAudioFiles(), 0);
  names = filesIn(dir.path() / "regions");
  if (regions == 3)
    EXPECT_EQ(names, (std::vector<std::string>{"Chorus - 1.caf", "Chorus.caf", "x.caf"}));
  else
    EXPECT_EQ(names, (std::vector<std::string>{"Chorus.caf", "x.caf"}));
  EXPECT_EQ(soxInfo("-s", path("regions/x.caf")), 5000);
  // A region of one channel gives a mono file.
  EXPECT_EQ(soxInfo("-c", path("regions/Chorus.caf")), 1);
  EXPECT_EQ(soxInfo("-s", path("regions/Chorus.caf")), 3000);
  // Nothing outside the chosen folders.
  EXPECT_FALSE(fs::exists(dir.path() / "x.wav"));
  EXPECT_FALSE(fs::exists(dir.path() / "x.caf"));
}

TEST_F(PlayerFiles, AnEditedFileExportedOverItselfOrItsSourceHoldsTheEdit) {
  cut(10000, 5000);
  const std::string ref = soxCut("ref.wav", 10000, 5000);
  // Stopped by a full disk: the file the edit reads stays as it was.
  const std::vector<char> original = bytesOf(path("take.wav"));
  {
    brevtest::RecordingAlertPresenter alerts;
    FileSizeLimit limit(64 * 1024);
    EXPECT_NE(player->exportAndReplaceAudioFile(), 0);
    EXPECT_EQ(alerts.alerts.size(), 1u);
  }
  EXPECT_EQ(bytesOf(path("take.wav")), original);
  ASSERT_EQ(player->exportAndReplaceAudioFile(), 0);
  EXPECT_EQ(soxFloats(path("take.wav")), soxFloats(ref));
  // The player still reads its edit, whole.
  EXPECT_EQ(framesOf(*player->audioFile()->physicalFile()), soxFloats(ref));
  EXPECT_TRUE(player->edited());

  // Over the file the project copy was imported from, after asking.
  {
    brevtest::RecordingAlertPresenter cancel(kAlertSecondButtonReturn);
    const std::vector<char> before = bytesOf(path("orig.wav"));
    EXPECT_EQ(player->exportAndReplaceSourceAudioFile(), kCXErrUserCanceled);
    EXPECT_EQ(bytesOf(path("orig.wav")), before);
  }
  brevtest::RecordingAlertPresenter yes(kAlertFirstButtonReturn);
  EXPECT_EQ(player->exportAndReplaceSourceAudioFile(), 0);
  ASSERT_EQ(yes.alerts.size(), 1u);
  EXPECT_EQ(yes.alerts[0].buttons, (std::vector<std::string>{"YES", "Cancel"}));
  EXPECT_EQ(soxFloats(path("orig.wav")), soxFloats(ref));
}

TEST_F(PlayerFiles, SaveWritesTheEditAndRevertGoesBackToTheFileOnDisk) {
  int editingDone = 0;
  NotificationCenter::defaultCenter().addObserver(this, kXAudioFilePlayerEditingDone, nullptr,
                                                  [&](const Notification&) { ++editingDone; });
  // Nothing to revert: YES, nothing announced.
  EXPECT_TRUE(player->revert());
  EXPECT_EQ(editingDone, 0);

  // A save that cannot complete keeps the file and the edit.
  const std::string saved = soxCut("saved.wav", 10000, 5000);
  cut(10000, 5000);
  const std::vector<char> before = bytesOf(path("take.wav"));
  {
    FileSizeLimit limit(64 * 1024);
    Ref<XError> error;
    EXPECT_FALSE(player->saveChanges(&error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->code(), 0);
    EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
  }
  EXPECT_EQ(bytesOf(path("take.wav")), before);
  EXPECT_TRUE(player->edited());

  Ref<XError> error;
  ASSERT_TRUE(player->saveChanges(&error));
  EXPECT_FALSE(player->edited());
  EXPECT_EQ(soxFloats(path("take.wav")), soxFloats(saved));
  EXPECT_EQ(player->numOfFrames(), uint64_t(kFrames - 5000));

  // Another edit, reverted: back to what the save wrote.
  cut(0, 20000);
  EXPECT_EQ(player->numOfFrames(), uint64_t(kFrames - 25000));
  EXPECT_TRUE(player->revert());
  EXPECT_FALSE(player->edited());
  EXPECT_EQ(editingDone, 1);
  EXPECT_EQ(player->numOfFrames(), uint64_t(kFrames - 5000));
  EXPECT_EQ(framesOf(*player->audioFile()->physicalFile()), soxFloats(saved));
  // What the player itself reads (through the file's read-ahead) is the file on disk too.
  std::vector<float> l(1024), r(1024);
  float* at[2] = {l.data(), r.data()};
  uint32_t got = 0;
  ASSERT_EQ(player->read(at, 2, 1024, &got, 0, false, 1, false, true), 0);
  ASSERT_EQ(got, 1024u);
  const std::vector<float> ref = soxFloats(saved);
  for (uint32_t i = 0; i < got; ++i) {
    ASSERT_EQ(l[i], ref[2 * i]) << i;
    ASSERT_EQ(r[i], ref[2 * i + 1]) << i;
  }
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

// The player's own new-file walks: each span, region or channel becomes a
// CAF file of the project (not opened), its name made safe first.
TEST_F(PlayerFiles, MarkersRegionsAndChannelsBecomeProjectFilesUnderSafeNames) {
  brevtest::RecordingAlertPresenter alerts;
  const fs::path folder = dir.path() / "Audio Files";
  struct Mark {
    uint64_t at;
    const char* name;
  };
  for (const Mark& m : {Mark{1000, "Intro"}, Mark{1000, "Same place"}, Mark{20000, "a/b"}, Mark{40000, "../up"}})
    ASSERT_TRUE(player->addGenericMarker(makeRef<XAudioMarker>(m.at, CfString::fromUTF8(m.name), -1, 0))) << m.name;
  EXPECT_EQ(player->markersToAudioFiles({}), 0);
  std::vector<std::string> names = filesIn(folder);
  // Two markers on one frame give one file (named by the second); the audio
  // before the first marker is not exported.
  ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  EXPECT_TRUE(fs::exists(folder / "a b.caf")) << ::testing::PrintToString(names);
  EXPECT_TRUE(fs::exists(folder / "up.caf"));
  EXPECT_EQ(soxInfo("-s", (folder / "a b.caf").string()), 20000);
  EXPECT_EQ(soxInfo("-s", (folder / "up.caf").string()), kFrames - 40000);
  ASSERT_EQ(0, sox(path("take.wav") + " " + path("span.wav") + " trim 20000s 20000s"));
  EXPECT_EQ(soxFloats((folder / "a b.caf").string()), soxFloats(path("span.wav")));
  ASSERT_TRUE(list->audioFileItemByImportedURL(CfURL::fromFilePath((folder / "up.caf").string()).get()));

  // Regions in list order, each over all channels.
  for (const fs::path& p : std::vector<fs::path>(fs::directory_iterator(folder), {})) fs::remove(p);
  ASSERT_TRUE(player->addAudioFileRegion(makeRef<XAudioRegion>(-1, 0, 5000, CfString::fromUTF8("../../x"))));
  ASSERT_TRUE(player->addAudioFileRegion(makeRef<XAudioRegion>(0, 10000, 3000, CfString::fromUTF8("Chorus"))));
  EXPECT_EQ(player->regionsToAudioFiles({}), 0);
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"Chorus.caf", "x.caf"}));
  EXPECT_EQ(soxInfo("-s", (folder / "x.caf").string()), 5000);
  EXPECT_EQ(soxInfo("-c", (folder / "Chorus.caf").string()), 2);
  EXPECT_FALSE(fs::exists(dir.path() / "x.caf"));

  // The two channels as mono files named after the project's item.
  for (const fs::path& p : std::vector<fs::path>(fs::directory_iterator(folder), {})) fs::remove(p);
  EXPECT_EQ(player->stereoChannelsToDualMonoAudioFiles({}), 0);
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"take - L.caf", "take - R.caf"}));
  for (int c = 1; c <= 2; ++c) {
    const std::string made = (folder / (c == 1 ? "take - L.caf" : "take - R.caf")).string();
    ASSERT_EQ(0, sox(path("take.wav") + " " + path("ch.wav") + " remix " + std::to_string(c)));
    EXPECT_EQ(soxInfo("-c", made), 1);
    EXPECT_EQ(soxFloats(made), soxFloats(path("ch.wav"))) << made;
  }
  EXPECT_TRUE(alerts.alerts.empty());
  // The edited file is only read.
  EXPECT_EQ(player->numOfFrames(), uint64_t(kFrames));
  EXPECT_FALSE(player->undoManager()->canUndo());
}

// A write that fails (a file-size limit, as a full disk stops it) ends the
// walk at once with one alert; the files written before stay.
TEST_F(PlayerFiles, AFailedNewFileEndsTheWalkWithItsAlert) {
  const fs::path folder = dir.path() / "Audio Files";
  struct Case {
    const char* what;  // also the first file's name
    std::function<void()> add;
    std::function<OSStatus()> run;
  };
  const std::vector<Case> cases = {
      {"rA",
       [&] {
         // A small region, one past the limit, then a small one again.
         player->addAudioFileRegion(makeRef<XAudioRegion>(-1, 0, 1000, CfString::fromUTF8("rA")));
         player->addAudioFileRegion(makeRef<XAudioRegion>(-1, 0, kFrames, CfString::fromUTF8("rB")));
         player->addAudioFileRegion(makeRef<XAudioRegion>(-1, 2000, 1000, CfString::fromUTF8("rC")));
       },
       [&] { return player->regionsToAudioFiles({}); }},
      {"mA",
       [&] {
         for (const auto& [at, name] :
              std::vector<std::pair<uint64_t, const char*>>{{0, "mA"}, {1000, "mB"}, {60000, "mC"}})
           player->addGenericMarker(makeRef<XAudioMarker>(at, CfString::fromUTF8(name), -1, 0));
       },
       [&] { return player->markersToAudioFiles({}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->regionRemoveAll({});
    player->genericMarkerRemoveAll({});
    for (const fs::path& p : std::vector<fs::path>(fs::directory_iterator(folder), {})) fs::remove(p);
    c.add();
    brevtest::RecordingAlertPresenter alerts;
    OSStatus status = 0;
    {
      FileSizeLimit limit(64 * 1024);
      status = c.run();
    }
    EXPECT_EQ(status, kCXErrIErr);
    const std::string first = std::string(c.what) + ".caf";
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{first}));
    EXPECT_EQ(soxInfo("-s", (folder / first).string()), 1000);
    ASSERT_FALSE(alerts.alerts.empty());
    EXPECT_EQ(alerts.alerts.back().message, "Sorry, an error happened. It was not possible to complete the operation");
    // The status the alert names: 'iErr'.
    EXPECT_NE(alerts.alerts.back().informativeText.find("ErrorID= " + std::to_string(kCXErrIErr)), std::string::npos)
        << alerts.alerts.back().informativeText;
  }
}

// The whole file to one channel and back to two, each one undo step.
TEST_F(PlayerFiles, StereoToMonoAndBackFollowSoxAndUndo) {
  const float gain = manager->multiToMonoAudioBufferChGain() > 0 ? manager->multiToMonoAudioBufferChGain() : 0.5f;
  const std::string g = std::to_string(gain);
  ASSERT_EQ(0, sox(path("take.wav") + " -e float -b 32 " + path("mono.wav") + " remix 1v" + g + ",2v" + g));
  const std::vector<float> mono = soxFloats(path("mono.wav"));
  const std::vector<float> stereo = soxFloats(path("take.wav"));

  EXPECT_EQ(player->monoToStereo({}), 0);  // not a mono file: nothing
  EXPECT_FALSE(player->undoManager()->canUndo());
  ASSERT_EQ(player->stereoToMono({}), 0);
  player->undoManager()->endEventGroup();
  ASSERT_EQ(player->audioFileNumOfChannels(), 1u);
  EXPECT_EQ(player->numOfFrames(), uint64_t(kFrames));
  std::vector<float> got = framesOf(*player->audioFile()->physicalFile());
  ASSERT_EQ(got.size(), mono.size());
  // Temporary files hold 24-bit samples: within one step of that.
  double worst = 0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, double(std::fabs(got[i] - mono[i])));
  EXPECT_LE(worst, 1.0 / 8388608.0);

  ASSERT_EQ(player->monoToStereo({}), 0);
  player->undoManager()->endEventGroup();
  ASSERT_EQ(player->audioFileNumOfChannels(), 2u);
  got = framesOf(*player->audioFile()->physicalFile());
  ASSERT_EQ(got.size(), 2 * mono.size());
  worst = 0;
  for (size_t i = 0; i < mono.size(); ++i)
    worst = std::max({worst, double(std::fabs(got[2 * i] - mono[i])), double(std::fabs(got[2 * i + 1] - mono[i]))});
  EXPECT_LE(worst, 1.0 / 8388608.0);

  // Two undo steps give the take back as it was.
  ASSERT_TRUE(player->undoManager()->undo());
  EXPECT_EQ(player->audioFileNumOfChannels(), 1u);
  ASSERT_TRUE(player->undoManager()->undo());
  EXPECT_EQ(player->audioFileNumOfChannels(), 2u);
  EXPECT_EQ(framesOf(*player->audioFile()->physicalFile()), stereo);
}
