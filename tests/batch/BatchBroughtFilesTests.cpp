// The files a person brings, each made at test time by sox, ffmpeg or lame:
// opened in the editor, added to the batch through its own command and run
// with the page's defaults into WAVE. Lengths against ffmpeg's decoding,
// tags against ffprobe's, the outputs read back by sox.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessorProgress.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "export/XLame_mp3.h"
#include "players/XAudioFilePlayer.h"
#include "support/EncodedFixtures.h"
#include "support/SoxReadBack.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace fs = std::filesystem;

namespace {

using batchtest::BatchTest;
using brevtest::RunCommand;

const uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));

struct Brought {
  const char* name;
  const char* make;  // the command, with %S for a sox-made source and %O for the file
  int rate;
  int channels;
  int bits;             // of the source sox makes
  const char* written;  // ffprobe's codec of the WAVE the page's defaults write
  bool tagged;
  int64_t slackFrames;  // allowed length difference from ffmpeg's decoding
};

constexpr const char kTags[] =
    "-metadata title='Morning Interview' -metadata artist='Jo Reporter' -metadata album='Chords' "
    "-metadata genre='Speech' -metadata date=2021";

// The depth "as the source" is that of the decoded copy: the lossless
// streams' own, the lossy decoders' floats (MP3, Vorbis, Opus, AAC). An M4A
// holds exactly its declared length; ffmpeg's Vorbis decoder leaves out the
// first 128 frames that the stream's granule positions (and sox) count.
const std::vector<Brought>& broughtFiles() {
  static const std::string ff = std::string("ffmpeg -v error -y -i %S ") + kTags + " ";
  static const std::vector<std::string> commands = {
      "sox -n -r 44100 -c 2 -b 16 %O synth 1 sine 440",
      "sox -n -r 48000 -c 2 -b 24 %O synth 1 sine 440",
      "sox -n -r 96000 -c 2 -b 24 %O synth 1 sine 440",
      "sox -n -r 44100 -c 1 -b 16 %O synth 1 sine 440",
      ff + "-c:a flac -sample_fmt s16 %O",
      ff + "-c:a flac -sample_fmt s32 -bits_per_raw_sample 24 %O",
      "lame --quiet --tt 'Morning Interview' --ta 'Jo Reporter' --tl Chords --tg Speech --ty 2021 %S %O",
      ff + "-c:a libvorbis -q:a 4 %O",
      ff + "-c:a libopus -b:a 96k %O",
      ff + "-c:a aac -b:a 128k %O",
      ff + "-c:a alac %O",
      ff + "-c:a aac -b:a 128k -f adts -write_id3v2 1 %O",
  };
  static const std::vector<Brought> files = {
      {"wav16 44k.wav", commands[0].c_str(), 44100, 2, 16, "pcm_s16le", false, 0},
      {"wav24 48k.wav", commands[1].c_str(), 48000, 2, 24, "pcm_s24le", false, 0},
      {"wav24 96k.wav", commands[2].c_str(), 96000, 2, 24, "pcm_s24le", false, 0},
      {"mono.wav", commands[3].c_str(), 44100, 1, 16, "pcm_s16le", false, 0},
      {"disc.flac", commands[4].c_str(), 44100, 2, 16, "pcm_s16le", true, 0},
      {"master.flac", commands[5].c_str(), 48000, 2, 24, "pcm_s24le", true, 0},
      {"interview.mp3", commands[6].c_str(), 44100, 2, 16, "pcm_f32le", true, 0},
      {"tune.ogg", commands[7].c_str(), 44100, 2, 16, "pcm_f32le", true, 128},
      {"tune.opus", commands[8].c_str(), 48000, 2, 16, "pcm_f32le", true, 0},
      {"tune.m4a", commands[9].c_str(), 44100, 2, 16, "pcm_f32le", true, 0},
      {"lossless.m4a", commands[10].c_str(), 44100, 2, 16, "pcm_s16le", true, 0},
      {"mono tune.aac", commands[11].c_str(), 44100, 1, 16, "pcm_f32le", true, 0},
  };
  return files;
}

std::string replaced(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// Made in `folder` from a 1 s chord at the case's rate and channels.
bool makeBrought(const std::string& folder, const Brought& b) {
  const std::string source = folder + "/source " + b.name + ".wav";
  if (RunCommand("sox -n -r " + std::to_string(b.rate) + " -c " + std::to_string(b.channels) + " -b " +
                 std::to_string(b.bits) + " '" + source +
                 "' synth 1 sine 440 sine 660 vol 0.5 fade 0.05 1 0.05 2>/dev/null") != 0)
    return false;
  std::string command = replaced(b.make, "%S", "'" + source + "'");
  command = replaced(command, "%O", "'" + folder + "/" + b.name + "'");
  return RunCommand(command + " 2>/dev/null") == 0;
}

// ffprobe's tags of the file, keys in lower case.
std::map<std::string, std::string> ffprobeTags(const std::string& path) {
  std::string out;
  RunCommand("ffprobe -v error -show_entries format_tags:stream_tags -of default=noprint_wrappers=1 '" + path + "'",
             &out);
  std::map<std::string, std::string> tags;
  size_t from = 0;
  while (from < out.size()) {
    const size_t end = out.find('\n', from);
    const std::string line = out.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? out.size() : end + 1;
    const size_t eq = line.find('=');
    if (line.rfind("TAG:", 0) != 0 || eq == std::string::npos) continue;
    std::string key = line.substr(4, eq - 4);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    tags.emplace(key, line.substr(eq + 1));
  }
  return tags;
}

std::string text(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// The record against ffprobe's reading of the source's tags.
void expectRecordHoldsTags(const XAudioCDTextRecord* record, const std::map<std::string, std::string>& tags) {
  ASSERT_TRUE(record);
  EXPECT_EQ(text(record->cdTextTitle()), tags.at("title"));
  EXPECT_EQ(text(record->cdTextPerformer()), tags.at("artist"));
  EXPECT_EQ(text(record->id3Album()), tags.at("album"));
  EXPECT_EQ(text(record->id3Genre()), tags.at("genre"));
  const auto year = tags.count("date") ? tags.at("date") : tags.count("year") ? tags.at("year") : "";
  EXPECT_EQ(std::to_string(record->id3Year()), year.substr(0, 4));
}

int64_t ffmpegFrames(const std::string& path, int channels) {
  return int64_t(brevtest::ffmpegDecoding(path).size()) / channels;
}

struct BroughtFilesTest : BatchTest {
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  batchtest::ScriptedOpenPanel panel;
  std::string out;

  void SetUp() override {
    BatchTest::SetUp();
    // Tags read and written, as the program's settings have them by default.
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    manager->setID3TagsON(true);
    XLame_mp3::resetToFactorySettings();
    XAudioDocsListController::setOpenPanel(&panel);
    out = dir.file("out");
    fs::create_directories(out);
    fs::create_directories(dir.file("editor"));
    fs::create_directories(dir.file("batch"));
    XBatchProcessorProgressWindow::setFactory({});
  }
  void TearDown() override {
    XAudioDocsListController::setOpenPanel(nullptr);
    XFrameworkManager::setDefaultXFrameworkManager({});
    BatchTest::TearDown();
  }
};

}  // namespace

TEST_F(BroughtFilesTest, EveryTypeOpensTakesItsTagsAndRunsThroughTheBatchWithTheDefaults) {
  const std::vector<Brought>& files = broughtFiles();
  for (const Brought& b : files) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(makeBrought(dir.file("editor"), b));
    fs::copy_file(dir.file("editor/") + b.name, dir.file("batch/") + b.name);
    const std::string path = dir.file("editor/") + b.name;
    const int64_t frames = ffmpegFrames(path, b.channels);

    // The editor: the file's length and its own tags.
    Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(brevtest::fileURL(path).get());
    ASSERT_TRUE(item);
    Ref<XAudioFilePlayer> player = list->audioFileEditor()->currentAudioFilePlayer();
    ASSERT_TRUE(player && player->hasAudioFile());
    EXPECT_EQ(player->audioFileNumOfChannels(), uint32_t(b.channels));
    EXPECT_EQ(int64_t(player->sampleRate()), b.rate);
    EXPECT_NEAR(double(player->numOfFrames()), double(frames), double(b.slackFrames));
    if (!b.tagged) continue;
    const std::map<std::string, std::string> tags = ffprobeTags(path);
    expectRecordHoldsTags(player->audioCDTextRecord().get(), tags);
    // Exported as MP3 with the factory's settings: the tags and the channels go along.
    const std::string mp3 = out + "/" + b.name + ".mp3";
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(uint32_t(FourCharCode("MPG3")), uint32_t(b.channels), uint32_t(b.rate), 16, &asbd);
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(player->audioFile()->physicalFile().get(), nullptr,
                                                   brevtest::fileURL(mp3).get(), uint32_t(FourCharCode("MPG3")), &asbd,
                                                   nullptr, nullptr));
    std::map<std::string, std::string> exported = ffprobeTags(mp3);
    for (const char* key : {"title", "artist", "album", "genre"}) EXPECT_EQ(exported[key], tags.at(key)) << key;
    EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=channels -of csv=p=0 '" + mp3 + "'"),
              std::to_string(b.channels) + "\n");
    fs::remove(mp3);
  }

  // The batch's own command takes every one of them, as the panel offers them.
  for (const Brought& b : files) panel.answer.push_back(brevtest::fileURL(dir.file("batch/") + b.name));
  batch->batchProcessorImportAudioFile({});
  ASSERT_EQ(batch->numOfAudioFiles(), files.size());

  // The page's defaults but the type.
  batch->setDestAudioFileTypeID(kWAVE);
  const std::vector<Ref<CfURL>> written = batch->processFiles(brevtest::fileURL(out).get(), nullptr, 1);
  EXPECT_EQ(alerts.messages(), std::vector<std::string>{});
  ASSERT_EQ(written.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const Brought& b = files[i];
    SCOPED_TRACE(b.name);
    const std::string stream = brevtest::outputOf(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration_ts -of csv=p=0 '" +
        written[i]->path() + "'");
    const double expected = double(ffmpegFrames(dir.file("batch/") + b.name, b.channels)) * 44100.0 / b.rate;
    const std::string format = std::string(b.written) + ",44100," + std::to_string(b.channels) + ",";
    ASSERT_EQ(stream.substr(0, format.size()), format);
    EXPECT_NEAR(std::stod(stream.substr(format.size())), expected, 2.0 + double(b.slackFrames));
  }

  // Into FLAC, through the converter: each tagged file's tag goes along.
  const std::string flacs = dir.file("flac");
  fs::create_directories(flacs);
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("flac")));
  const std::vector<Ref<CfURL>> flacWritten = batch->processFiles(brevtest::fileURL(flacs).get(), nullptr, 1);
  ASSERT_EQ(flacWritten.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    if (!files[i].tagged) continue;
    const std::map<std::string, std::string> source = ffprobeTags(dir.file("batch/") + files[i].name);
    std::map<std::string, std::string> written = ffprobeTags(flacWritten[i]->path());
    for (const char* key : {"title", "artist", "album", "genre"}) EXPECT_EQ(written[key], source.at(key)) << key;
  }
}
