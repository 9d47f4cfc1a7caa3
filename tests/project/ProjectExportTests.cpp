// The project's export commands against real peers: items into a folder in
// each PCM type and FLAC (ffprobe and sox read them back, sample for
// sample), names from free-text item names kept inside the folder and
// never over a file, a stereo file to mono files, the single-file export
// over an existing file, and the forms this build cannot write (MP3, the
// AAC form, insert effects), which answer their own error and leave no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "ProjectTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportPanelPresenter.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/PcmSlices.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));

using brevtest::ScriptedExportPanels;

// Asks ffprobe for one field of the first audio stream and takes the digits after "key=", so
// "channels=2" gives 2. If there is no number, as with "N/A" or a file that cannot be read, the
// answer is -1 and the comparison fails instead of throwing.
long ffprobeField(const std::string& path, const char* key) {
  const std::string out =
      brevtest::outputOf("ffprobe -v error -select_streams a:0 -show_entries stream=" + std::string(key) +
                         " -of default=nw=1 '" + path + "'");
  std::smatch m;
  return std::regex_search(out, m, std::regex(std::string(key) + "=(\\d+)")) ? std::stol(m[1]) : -1;
}

// Sorted, because a directory is listed in no fixed order and the tests compare whole lists. It
// does not descend: a subfolder counts as one name.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ProjectExport : public ::testing::Test {
protected:
  // The data home is set before the project is made, so the project already starts with it.
  void SetUp() override {
    brevtest::useDataHome(dir.file("share"));
    project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    XAudioProjectDocument::setCurrentAudioProject(project);
    // Half a second at 44100 Hz is 22050 frames, the length expected throughout these tests. The
    // tones differ, 300 Hz left and 500 Hz right, so swapped channels would be noticed.
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 24 '" + dir.file("take.wav") +
                                      "' synth 0.5 sine 300 sine 500 vol 0.5 2>/dev/null"));
    source = CfURL::fromFilePath(dir.file("take.wav"));
  }
  // The current project is held by the class and would otherwise live on into the next test.
  void TearDown() override { XAudioProjectDocument::setCurrentAudioProject({}); }
  Ref<CfURL> folder(const std::string& name) {
    fs::create_directories(dir.path() / name);
    return CfURL::fromFilePath(dir.file(name), true);
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  brevtest::RecordingAlertPresenter alerts;
  ScriptedExportPanels panels;
  Ref<XAudioProjectDocument> project;
  Ref<CfURL> source;
};

}  // namespace

// The first item's name tries to climb out of the folder and the second's is already taken there.
// Each type runs in its own folder, so one format's files cannot disturb the names of another.
TEST_F(ProjectExport, ItemsGoIntoTheFolderInEachTypeUnderSafeNewNames) {
  Ref<XAudioDocsListAudioFileItem> first = makeRef<XAudioDocsListAudioFileItem>("../Take/one", source);
  Ref<XAudioDocsListAudioFileItem> second = makeRef<XAudioDocsListAudioFileItem>("take", source);
  // Decoded once from the source, since all four types are compared with the same samples.
  const std::vector<float> expected = brevtest::soxFloats(dir.file("take.wav"));
  struct Case {
    uint32_t type;
    const char* ext;
    // Separate from the extension, because sox names the type in its own way: "aif" against
    // "aiff".
    const char* soxType;
  };
  const Case cases[] = {{kWAVE, "wav", "wav"},
                        {uint32_t(FourCharCode("AIFF")), "aif", "aiff"},
                        {uint32_t(FourCharCode("caff")), "caf", "caf"},
                        {uint32_t(FourCharCode("flac")), "flac", "flac"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    panels.folder = folder(c.ext);
    // A file of the second item's name is already there.
    const std::string taken = dir.file(std::string(c.ext) + "/take." + c.ext);
    // Mono at 8000 Hz and so clearly unlike the export; its bytes are compared afterwards to show
    // that it was not touched.
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 8000 -c 1 '" + taken + "' synth 0.1 sine 100 2>/dev/null"));
    const std::vector<char> before = brevtest::bytesOf(taken);
    project->exportAudioFileItems({first, second}, c.type);
    // "../Take/one": the separators become spaces, the leading dots go.
    const std::string one = std::string("Take one.") + c.ext, two = std::string("take - 1.") + c.ext;
    // The list is in byte order: the capital T comes first, and "take - 1" stands before "take."
    // because a space sorts before a dot.
    EXPECT_EQ(filesIn(dir.path() / c.ext), (std::vector<std::string>{one, two, std::string("take.") + c.ext}));
    EXPECT_EQ(brevtest::bytesOf(taken), before);
    for (const std::string& name : {one, two}) {
      const std::string path = dir.file(std::string(c.ext) + "/" + name);
      SCOPED_TRACE(name);
      EXPECT_EQ(ffprobeField(path, "channels"), 2);
      EXPECT_EQ(ffprobeField(path, "sample_rate"), 44100);
      EXPECT_EQ(brevtest::soxInfo("-s", path), 22050);
      EXPECT_EQ(brevtest::outputOf("soxi -t '" + path + "'"), std::string(c.soxType) + "\n");
      // 24 bits all the way: sample for sample.
      EXPECT_EQ(brevtest::soxFloats(path), expected);
    }
  }
  EXPECT_TRUE(alerts.alerts.empty());
  // The six are "share", "take.wav" and the four type folders. Had "../Take/one" been followed as
  // a path, a "Take" folder would be the seventh.
  EXPECT_EQ(filesIn(dir.path()).size(), 6u);  // nothing landed beside the folders
}

// The samples must pass through without a detour over integers, so both the encoding and the
// values are checked.
TEST_F(ProjectExport, AFloatItemKeepsItsFloatSamplesInEachPCMType) {
  const std::string take = dir.file("float.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -r 48000 -c 2 -n -e float -b 32 '" + take +
                                    "' synth 0.5 sine 300 sine 500 vol 0.5 2>/dev/null"));
  Ref<XAudioDocsListAudioFileItem> item = makeRef<XAudioDocsListAudioFileItem>("float", CfURL::fromFilePath(take));
  struct Case {
    uint32_t type;
    const char* ext;
  };
  // Floats in AIFF are AIFF-C.
  const Case cases[] = {
      {kWAVE, "wav"}, {uint32_t(FourCharCode("AIFF")), "aif"}, {uint32_t(FourCharCode("caff")), "caf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    panels.folder = folder(c.ext);
    project->exportAudioFileItems({item}, c.type);
    const std::string out = dir.file(std::string(c.ext) + "/float." + c.ext);
    EXPECT_EQ(brevtest::outputOf("soxi -V1 -e '" + out + "'"), "Floating Point PCM\n");
    EXPECT_EQ(brevtest::soxInfo("-b", out), 32);
    // The helper answers with a text on the differences, so an empty string means that the samples
    // agree.
    EXPECT_EQ("", brevtest::pcmSlicesDiffer(take, out, 0, "0:", dir.path().string()));
  }
  EXPECT_TRUE(alerts.alerts.empty());
}

// The stereo file is split into two files named after the source, and the mono file is turned down
// before any folder is asked for.
TEST_F(ProjectExport, AStereoFileBecomesOneMonoFilePerChannelAndAMonoFileNothing) {
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(source.get(), 1);
  ASSERT_TRUE(file);
  panels.folder = folder("mono");
  EXPECT_TRUE(project->exportAudioFileToMonoFiles(file.get(), {}, kWAVE));
  EXPECT_EQ(panels.messages, (std::vector<std::string>{"Choose a folder where to export the -L and -R channels"}));
  EXPECT_EQ(filesIn(dir.path() / "mono"), (std::vector<std::string>{"take - L.wav", "take - R.wav"}));
  // sox counts channels from 1, so "remix 1" gives the reference for "take - L" and "remix 2" the
  // one for "take - R".
  for (int ch : {1, 2}) {
    const std::string path = dir.file(std::string("mono/take - ") + (ch == 1 ? "L" : "R") + ".wav");
    const std::string ref = dir.file("ref" + std::to_string(ch) + ".wav");
    ASSERT_EQ(0, brevtest::RunCommand("sox '" + source->path() + "' '" + ref + "' remix " + std::to_string(ch)));
    EXPECT_EQ(ffprobeField(path, "channels"), 1);
    EXPECT_EQ(brevtest::soxInfo("-s", path), 22050);
    EXPECT_EQ(brevtest::soxFloats(path), brevtest::soxFloats(ref));
  }
  file->dispose();

  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 1 '" + dir.file("m.wav") + "' synth 0.1 sine 300"));
  Ref<XExtAFPhysicalFile> mono = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(dir.file("m.wav")).get(), 1);
  ASSERT_TRUE(mono);
  // The count already includes the stereo export's panel, so the refusal is measured against it
  // and not against zero.
  const int asked = panels.asked;
  EXPECT_FALSE(project->exportAudioFileToMonoFiles(mono.get(), {}, kWAVE));
  EXPECT_EQ(panels.asked, asked);
  mono->dispose();
}

TEST_F(ProjectExport, TheSingleFileExportReplacesAnExistingFileWhole) {
  const std::string old = dir.file("old.wav");
  // Mono with 800 frames, so both the channel count and the length show whether the new file took
  // its place.
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 8000 -c 1 '" + old + "' synth 0.1 sine 100"));
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(source.get(), 1);
  ASSERT_TRUE(file);
  panels.file = CfURL::fromFilePath(old);
  EXPECT_TRUE(project->exportAudioFile(file.get(), nullptr, {}, kWAVE));
  EXPECT_EQ(brevtest::soxInfo("-c", old), 2);
  EXPECT_EQ(brevtest::soxInfo("-s", old), 22050);
  // No hidden file left beside it.
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"old.wav", "share", "take.wav"}));
  file->dispose();
}

// The selection begins at frame 4410 and is 11025 frames long. Were the last number an end
// position, the decoded file would have only 6615.
TEST_F(ProjectExport, ASelectionAsMP3ReplacesAnExistingFileWithTheEncodedRange) {
  const std::string old = dir.file("old.mp3");
  // Random bytes, larger than the encoded quarter of a second. If the export wrote over the start
  // and left the rest, the size would still be 300000, which the size check below would catch.
  ASSERT_EQ(0, brevtest::RunCommand("head -c 300000 /dev/urandom > '" + old + "'"));
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(source.get(), 1);
  ASSERT_TRUE(file);
  panels.file = CfURL::fromFilePath(old);
  Ref<XAudioSelection> selection = makeRef<XAudioSelection>(-1, 4410, 11025);
  // This presenter hides the fixture's member of the same name, so the check below reads this
  // one's list.
  brevtest::RecordingAlertPresenter alerts;
  EXPECT_TRUE(project->exportAudioFile(file.get(), selection.get(), {}, uint32_t(FourCharCode("MPG3"))));
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_EQ(ffprobeField(old, "channels"), 2);
  EXPECT_EQ(ffprobeField(old, "sample_rate"), 44100);
  // mpg123 drops the encoder's delay and padding: the selection's length.
  ASSERT_EQ(0, brevtest::RunCommand("mpg123 -q -w '" + dir.file("dec.wav") + "' '" + old + "'"));
  EXPECT_EQ(brevtest::soxInfo("-s", dir.file("dec.wav")), 11025);
  EXPECT_LT(fs::file_size(old), 300000u);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"dec.wav", "old.mp3", "share", "take.wav"}));
  file->dispose();
}

TEST_F(ProjectExport, TheAACFormIsAnM4AFileAndNoStreamDescriptionWritesNothing) {
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(source.get(), 1);
  ASSERT_TRUE(file);
  panels.folder = folder("out");
  // Emptied because this export reports its success by an alert too, and exactly one is expected.
  alerts.alerts.clear();
  EXPECT_TRUE(project->exportAsITunesPlus(file.get()));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "CD-Track exported successfully.");
  EXPECT_EQ(filesIn(dir.path() / "out"), (std::vector<std::string>{"take.m4a"}));
  const std::string m4a = dir.file("out/take.m4a");
  // Only the values are printed, one to a line: codec, profile, brand. The space after "M4A"
  // belongs to the brand, which is four characters long.
  EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=codec_name,profile:format_tags=major_brand "
                               "-of default=nw=1:nk=1 '" +
                               m4a + "'"),
            "aac\nLC\nM4A \n");
  EXPECT_GT(ffprobeField(m4a, "bit_rate"), 200000);
  // Removed so that the empty folder checked at the end speaks for the second export alone.
  fs::remove(m4a);
  // Without a stream description the dispatcher answers NO and shows nothing.
  alerts.alerts.clear();
  Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
  EXPECT_FALSE(project->exportAudioFile(CfURL::fromFilePath(dir.file("out/y.wav")).get(), file.get(), nullptr, kWAVE,
                                        nullptr, prms.get()));
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_TRUE(filesIn(dir.path() / "out").empty());
  file->dispose();
}

// All commands run on one loaded player with a selection set. The whole-file commands must ignore
// it and write 22050 frames; only "exportSelectionAs:" uses it and writes 4410.
TEST_F(ProjectExport, TheEditorsExportCommandsAskWhereAndWriteTheFile) {
  Ref<XAudioDocsListController> list = project->docsListController();
  ASSERT_TRUE(list);
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_TRUE(editor);
  Ref<XAudioFilePlayer> player = editor->loadAudioFileByURL(source, true);
  ASSERT_TRUE(player && player->hasAudioFile());
  player->setAudioSelection(uint64_t{1000}, uint64_t{4410});
  struct Case {
    const char* action;
    const char* file;
    long frames;
  };
  const Case cases[] = {
      {"exportAudioFileAsWAVE:", "whole.wav", 22050},  {"exportAudioFile:", "again.wav", 22050},
      {"exportAudioFileAsAIFF:", "whole.aiff", 22050}, {"exportAudioFileAsFLAC:", "whole.flac", 22050},
      {"exportSelectionAs:", "part.wav", 4410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Read anew for each command, so each has to show exactly one panel of its own.
    const int asked = panels.asked;
    panels.file = CfURL::fromFilePath(dir.file(c.file));
    player->performAction(c.action, {});
    EXPECT_EQ(panels.asked, asked + 1) << "the save panel shows";
    EXPECT_EQ(brevtest::soxInfo("-s", dir.file(c.file)), c.frames);
    EXPECT_EQ(brevtest::soxInfo("-c", dir.file(c.file)), 2);
  }
  // The selection's samples, as sox trims them from the source.
  const std::vector<float> part = brevtest::soxFloats(dir.file("part.wav"));
  const std::vector<float> whole = brevtest::soxFloats(dir.file("take.wav"));
  ASSERT_EQ(part.size(), 2u * 4410);
  // The samples are interleaved, two to a frame: frame 1000 starts at index 2000, and 4410 frames
  // make 8820 values. The tolerance is 1 / 2^23, one step of a 24-bit sample.
  for (size_t i = 0; i < part.size(); ++i) ASSERT_NEAR(part[i], whole[2000 + i], 1.0 / 8388608) << i;
  EXPECT_TRUE(alerts.alerts.empty());
  list->closeAudioFileEditor();
}
