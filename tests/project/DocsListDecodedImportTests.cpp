// Damaged compressed files through the editor's load (the open check, then
// the import into the project as CAF): each comes through whole, or with a
// warning that names it and says what is missing, or is refused with an
// alert that names it and says why. Built at test time from ffmpeg-made
// files by patching their bytes.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DocsListTestSupport.h"
#include "core/CXException.h"
#include "core/XAlertPresenter.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "support/DamagedEncodedFiles.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

namespace fs = std::filesystem;
using brevtest::AlertScript;
using brevtest::Bytes;
using brevtest::fileURL;
using brevtest::RunCommand;

struct DocsListDecodedImport : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;

  void SetUp() override {
    XAudioDocsListController::resetAppSwitches();
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    list = project->list.get();
  }
  void TearDown() override {
    DecodedAudioFile::setFreeSpaceQuery(nullptr);
    list->closeAudioFileEditor();
    project.reset();
    XAudioDocsListController::resetAppSwitches();
  }
  // Three seconds of stereo sweep at the rate, encoded by ffmpeg with the options.
  std::string encode(const std::string& name, const std::string& rate, const std::string& options) {
    const std::string wav = dir.file(name + ".wav"), out = dir.file(name);
    EXPECT_EQ(RunCommand("sox -r " + rate + " -n -c 2 -b 16 '" + wav + "' synth 3 sine 100-4000 vol 0.5 2>/dev/null"),
              0);
    EXPECT_EQ(RunCommand("ffmpeg -v error -y -i '" + wav + "' " + options + " '" + out + "'"), 0) << name;
    return out;
  }
  // The file listed and imported without an alert: its copy's path, or
  // empty where that failed.
  std::string importedCopy(const std::string& path) {
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(fileURL(path).get());
    if (!item) {
      ADD_FAILURE() << "not listed: " << path;
      return {};
    }
    AlertScript alerts;
    EXPECT_EQ(list->importAudioFileItemIntoProject(item, 0, nullptr), 0);
    EXPECT_TRUE(alerts.alerts.empty());
    return item->importedIntoProject() ? item->importedFileURL()->path() : std::string();
  }
};

SF_INFO infoOf(const std::string& path) {
  SF_INFO info{};
  if (SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info)) sf_close(f);
  return info;
}

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

}  // namespace

TEST_F(DocsListDecodedImport, DamagedFilesComeThroughWholeOrTheAlertNamesThemAndSaysWhatIsWrong) {
  const Bytes m4a = brevtest::readBytes(encode("tune.m4a", "44100", "-c:a aac -b:a 128k"));
  const Bytes alac = brevtest::readBytes(encode("alac.m4a", "44100", "-c:a alac"));
  const Bytes faststart = brevtest::readBytes(encode("fast.m4a", "44100", "-c:a aac -b:a 128k -movflags +faststart"));
  const Bytes ogg = brevtest::readBytes(encode("tune.ogg", "44100", "-c:a libvorbis"));
  const Bytes opus = brevtest::readBytes(encode("tune.opus", "48000", "-c:a libopus -b:a 96k"));
  const std::string stbl = brevtest::kStbl;
  auto m4aWith = [&](std::function<void(Bytes&, const std::map<std::string, brevtest::Box>&)> patch) {
    Bytes b = m4a;
    patch(b, brevtest::mp4Boxes(b));
    return b;
  };
  // The stream's pages with one patched and its checksum put right.
  auto oggWith = [](const Bytes& source, bool last, std::function<void(Bytes&, size_t)> patch) {
    Bytes b = source;
    const std::vector<brevtest::OggPage> pages = brevtest::oggPages(b);
    const brevtest::OggPage page = last ? pages.back() : pages.front();
    patch(b, page.at);
    brevtest::fixOggChecksum(b, page);
    return b;
  };
  auto opusInputRate = [&](uint32_t rate) {
    return oggWith(opus, false, [rate](Bytes& b, size_t page) {
      const size_t head = page + 27 + b[page + 26];  // "OpusHead", version, channels, pre-skip, input rate
      brevtest::putLE(b, head + 12, rate, 4);
    });
  };
  const std::string timeTables =
      "is damaged: its time tables (the 'stts' or 'mdhd' box) do not match the packets its sample table holds.";
  const std::string header =
      "is damaged: its header (the sample table of its 'moov' box) is missing or cannot be read.";
  enum class Outcome { whole, truncated, refused };
  struct Case {
    std::string name;
    Bytes bytes;
    Outcome outcome;
    std::string said;        // after the quoted name
    int64_t fromFrames = 0;  // the copy's frames: whole ones from the source's length
    int64_t toFrames = 0;    // up to this (a decoder's end padding where the damage hid the end)
    int rate = 44100;
  };
  const std::vector<Case> cases = {
      {"stts-delta.m4a",
       m4aWith([&](Bytes& b, const auto& box) { brevtest::putBE32(b, box.at(stbl + "stts").body() + 12, 0xFFFFFFFF); }),
       Outcome::refused, timeTables},
      {"stts-delta-alac.m4a",
       [&] {
         Bytes b = alac;
         brevtest::putBE32(b, brevtest::mp4Boxes(b).at(stbl + "stts").body() + 12, 0xFFFFFFFF);
         return b;
       }(),
       Outcome::refused, timeTables},
      // An edit list that keeps one second of the three (the movie's time scale is ms): that second.
      {"edit-list-1s.m4a",
       m4aWith([](Bytes& b, const auto& box) { brevtest::putBE32(b, box.at("moov/trak/edts/elst").body() + 8, 1000); }),
       Outcome::whole, "", 44100, 44100},
      {"timescale-0.m4a", m4aWith([](Bytes& b, const auto& box) {
         brevtest::putBE32(b, brevtest::mdhdTimeScaleAt(b, box.at("moov/trak/mdia/mdhd")), 0);
       }),
       Outcome::refused, timeTables},
      {"timescale-1.m4a", m4aWith([](Bytes& b, const auto& box) {
         brevtest::putBE32(b, brevtest::mdhdTimeScaleAt(b, box.at("moov/trak/mdia/mdhd")), 1);
       }),
       Outcome::refused, timeTables},
      {"moov-cut.m4a",
       m4aWith([](Bytes& b, const auto& box) { b.resize(box.at("moov").at + box.at("moov").size / 2); }),
       Outcome::refused, header},
      {"stsz-overrun.m4a",
       m4aWith([&](Bytes& b, const auto& box) { brevtest::putBE32(b, box.at(stbl + "stsz").body() + 8, 0x7FFFFFFF); }),
       Outcome::refused, header},
      // The samples cut short behind a whole header: what is there, with a warning.
      {"samples-cut.m4a", Bytes(faststart.begin(), faststart.begin() + long(faststart.size() * 6 / 10)),
       Outcome::truncated, "is truncated", 132300 * 5 / 10, 132300 * 7 / 10},
      {"granule-minus-1.ogg",
       oggWith(ogg, true, [](Bytes& b, size_t page) { brevtest::putLE(b, page + 6, ~uint64_t(0), 8); }), Outcome::whole,
       "", 132300, 132300 + 2048},
      {"no-last-page.ogg", Bytes(ogg.begin(), ogg.begin() + long(brevtest::oggPages(ogg).back().at)),
       Outcome::truncated, "is truncated", 44100, 132300 - 1},
      {"granule-max.opus",
       oggWith(opus, true, [](Bytes& b, size_t page) { brevtest::putLE(b, page + 6, uint64_t(INT64_MAX), 8); }),
       Outcome::whole, "", 144000, 144000 + 960, 48000},
      {"input-rate-0.opus", opusInputRate(0), Outcome::whole, "", 144000, 144000, 48000},
      {"input-rate-1.opus", opusInputRate(1), Outcome::whole, "", 144000, 144000, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    brevtest::writeBytes(path, c.bytes);
    AlertScript alerts;
    Ref<XAudioDocsListAudioFileItem> item = list->loadAudioFileIntoAudioEditorByURL(fileURL(path).get());
    if (c.outcome == Outcome::refused) {
      EXPECT_FALSE(item);
      ASSERT_EQ(alerts.alerts.size(), 1u);
      EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to load the file.");
      EXPECT_EQ(alerts.alerts[0].informative.rfind(quoted(c.name) + " " + c.said, 0), 0u)
          << alerts.alerts[0].informative;
      continue;
    }
    ASSERT_TRUE(item);
    if (c.outcome == Outcome::truncated) {
      ASSERT_EQ(alerts.alerts.size(), 1u);
      EXPECT_EQ(alerts.alerts[0].message, "The file is truncated.");
      EXPECT_NE(alerts.alerts[0].informative.find(quoted(c.name) + " " + c.said), std::string::npos)
          << alerts.alerts[0].informative;
    } else {
      EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts[0].message << " " << alerts.alerts[0].informative;
    }
    ASSERT_TRUE(item->importedIntoProject());
    const SF_INFO copy = infoOf(item->importedFileURL()->path());
    EXPECT_EQ(copy.samplerate, c.rate);
    EXPECT_EQ(copy.channels, 2);
    EXPECT_GE(copy.frames, c.fromFrames);
    EXPECT_LE(copy.frames, c.toFrames);
  }
}

TEST_F(DocsListDecodedImport, ABombIsRefusedBeforeItDecodesAndAnImportThatFindsNoRoomSaysWhy) {
  const std::string made = encode("made.m4a", "44100", "-c:a aac");
  const std::string bomb = dir.file("bomb.m4a");
  brevtest::writeBytes(bomb, brevtest::mp4Bomb(brevtest::readBytes(made), 2000, 1000));
  DecodedAudioFile::setFreeSpaceQuery([](int) -> int64_t { return int64_t(512) << 20; });
  {
    AlertScript alerts;
    EXPECT_FALSE(list->loadAudioFileIntoAudioEditorByURL(fileURL(bomb).get()));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to load the file.");
    EXPECT_EQ(alerts.alerts[0].informative.rfind(quoted("bomb.m4a") + " cannot be opened: its decoded copy (15.3 GB) "
                                                                      "would not fit in the temporary folder ",
                                                 0),
              0u)
        << alerts.alerts[0].informative;
    EXPECT_TRUE(list->audioFileItems().empty());
  }
  // Listed while there was room, imported when there is none: the import's alert says which file and why.
  DecodedAudioFile::setFreeSpaceQuery(nullptr);
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(fileURL(made).get());
  ASSERT_TRUE(item);
  DecodedAudioFile::setFreeSpaceQuery([](int) -> int64_t { return 0; });
  AlertScript alerts;
  EXPECT_EQ(list->importAudioFileItemIntoProject(item, 0, nullptr), kCXErrIErr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to import the audio file into the project.");
  EXPECT_EQ(alerts.alerts[0].informative.rfind(quoted("made.m4a") + " cannot be opened: its decoded copy (", 0), 0u)
      << alerts.alerts[0].informative;
  EXPECT_EQ(alerts.alerts[0].code, kCXErrIErr);
  EXPECT_FALSE(item->importedIntoProject());
  EXPECT_TRUE(fs::is_empty(project->audioFiles));
}

// Rates and channel counts other than the usual stereo at 44.1 kHz, each
// decoded straight into the project's copy: the copy has the source's rate,
// channels and length (an MPEG-4 file's without the encoder's end padding,
// which ffmpeg's own decode keeps) and ffmpeg's samples, to the decoders'
// agreement (floats for the lossy streams, ALAC's 24 bits exactly).
TEST_F(DocsListDecodedImport, OtherRatesAndChannelsImportWithFfmpegsLengthAndSamples) {
  struct Case {
    std::string name, rate;
    int channels;
    std::string bits, options;
    double tolerance;
  };
  const std::vector<Case> cases = {
      {"mono48k.opus", "48000", 1, "16", "-c:a libopus -b:a 64k", 1.0 / 32768},
      {"six48k.opus", "48000", 6, "16", "-c:a libopus -b:a 256k", 1.0 / 32768},
      {"mono22k.ogg", "22050", 1, "16", "-c:a libvorbis", 1.0 / 32768},
      {"six96k.m4a", "96000", 6, "16", "-c:a aac -b:a 512k", 1e-6},
      {"alac96k24.m4a", "96000", 2, "24", "-c:a alac -sample_fmt s32p", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = dir.file(c.name + ".wav"), path = dir.file(c.name), raw = dir.file(c.name + ".f32");
    ASSERT_EQ(RunCommand("sox -r " + c.rate + " -n -c " + std::to_string(c.channels) + " -b " + c.bits + " '" + wav +
                         "' synth 2 sine 200-3000 vol 0.5 2>/dev/null"),
              0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + wav + "' " + c.options + " '" + path + "'"), 0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + path + "' -f f32le '" + raw + "'"), 0);
    const Bytes peer = brevtest::readBytes(raw);
    const size_t samples = peer.size() / sizeof(float);
    const std::string imported = importedCopy(path);
    ASSERT_FALSE(imported.empty());
    SF_INFO info{};
    SNDFILE* copy = sf_open(imported.c_str(), SFM_READ, &info);
    ASSERT_TRUE(copy);
    std::vector<float> ours(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(copy, ours.data(), info.frames);
    sf_close(copy);
    EXPECT_EQ(std::to_string(info.samplerate), c.rate);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.frames, 2 * std::stoll(c.rate));
    ASSERT_LE(ours.size(), samples);
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      float p;
      std::memcpy(&p, peer.data() + i * sizeof p, sizeof p);
      worst = std::max(worst, double(std::fabs(ours[i] - p)));
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// Room that runs out while a minute of AAC decodes into the project's copy
// (the free space is looked at again every 16 MB): the import stops with an
// alert that says so, and leaves no copy, no overview and no descriptor on
// the project's folder.
TEST_F(DocsListDecodedImport, AnImportThatRunsOutOfRoomWhileItDecodesLeavesNothing) {
  const std::string made = dir.file("minute.m4a");
  ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 -t wav - synth 60 whitenoise vol 0.5 2>/dev/null | "
                       "ffmpeg -v error -y -i - -c:a aac -b:a 96k '" +
                       made + "'"),
            0);
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(fileURL(made).get());
  ASSERT_TRUE(item);
  static int asked;
  asked = 0;
  // Room for the whole copy when the first block is looked at and when the
  // decode starts, none at the next look.
  DecodedAudioFile::setFreeSpaceQuery([](int) -> int64_t { return ++asked <= 2 ? int64_t(1) << 40 : 0; });
  AlertScript alerts;
  EXPECT_NE(list->importAudioFileItemIntoProject(item, 0, nullptr), 0);
  EXPECT_GE(asked, 3);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].informative.find(quoted("minute.m4a") + " could not be decoded: the project's audio "
                                                                     "files folder "),
            std::string::npos)
      << alerts.alerts[0].informative;
  EXPECT_NE(alerts.alerts[0].informative.find("ran out of space"), std::string::npos) << alerts.alerts[0].informative;
  EXPECT_FALSE(item->importedIntoProject());
  EXPECT_TRUE(fs::is_empty(project->audioFiles));
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    EXPECT_NE(target.rfind(dir.path(), 0), 0u) << "descriptor on " << target;
  }
}

// A loud square wave (another in each channel), encoded lossily, decodes
// to peaks well above full scale: the project's copy of each is a float
// file that keeps them.
// ffmpeg reads the copy; numpy compares it with ffmpeg's own decode of the
// source (another decoder for Vorbis, Opus and MP3: they agree to 1e-3).
TEST_F(DocsListDecodedImport, LossyImportsAreFloatCopiesThatKeepPeaksAboveFullScale) {
  struct Case {
    std::string name, options;
  };
  const std::vector<Case> cases = {{"loud.opus", "-c:a libopus -b:a 96k"},
                                   {"loud.ogg", "-c:a libvorbis"},
                                   {"loud.mp3", "-c:a libmp3lame -b:a 192k"},
                                   {"loud.m4a", "-c:a aac -b:a 128k"}};
  const std::string wav = dir.file("square.wav");
  ASSERT_EQ(RunCommand("sox -n -r 48000 -c 2 -b 16 '" + wav + "' synth 2 square 440 square 587 vol 0.98 2>/dev/null"),
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name), peer = dir.file(c.name + ".peer.f32"),
                      ours = dir.file(c.name + ".ours.f32"), said = dir.file(c.name + ".txt");
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + wav + "' " + c.options + " '" + path + "'"), 0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + path + "' -f f32le '" + peer + "'"), 0);
    const std::string copy = importedCopy(path);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(infoOf(copy).format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), SF_FORMAT_CAF | SF_FORMAT_FLOAT);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + copy + "' -f f32le '" + ours + "'"), 0);
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import numpy as n; a=n.fromfile('" + ours + "','<f4'); b=n.fromfile('" +
                         peer + "','<f4'); k=min(a.size,b.size); print(abs(a).max(), abs(b).max(), " +
                         "abs(a[:k]-b[:k]).max(), a.size, b.size)\" > '" + said + "'"),
              0);
    std::ifstream in(said);
    double ourPeak = 0, peerPeak = 0, worst = 1;
    int64_t ourSamples = 0, peerSamples = 0;
    ASSERT_TRUE(in >> ourPeak >> peerPeak >> worst >> ourSamples >> peerSamples);
    EXPECT_GT(peerPeak, 1.1) << "the encoder made no peak above full scale";
    EXPECT_GT(ourPeak, 1.1);
    EXPECT_NEAR(ourPeak, peerPeak, 1e-3);
    EXPECT_LE(worst, 1e-3);
    EXPECT_GE(ourSamples, 2 * 96000);
  }
}

// A file decoded once and then replaced under the same name by a damaged
// copy, by a rename over it or written again in place, is judged afresh.
TEST_F(DocsListDecodedImport, AFileReplacedByADamagedOneUnderTheSameNameIsRefused) {
  const std::string path = dir.file("tune.m4a");
  const Bytes good = brevtest::readBytes(encode("good.m4a", "44100", "-c:a aac -b:a 128k"));
  Bytes damaged = good;
  brevtest::putBE32(damaged, brevtest::mp4Boxes(damaged).at(std::string(brevtest::kStbl) + "stts").body() + 12,
                    0xFFFFFFFF);
  auto decodes = [&](std::string* reason) {
    int fd = -1;
    DecodedAudioInfo info;
    const OSStatus s = DecodedAudioFile::decode(path, &fd, &info, reason);
    if (fd >= 0) ::close(fd);
    return s == 0;
  };
  const std::vector<std::function<void()>> replacements = {
      [&] {
        brevtest::writeBytes(dir.file("aside.m4a"), damaged);
        fs::rename(dir.file("aside.m4a"), path);
      },
      [&] {
        brevtest::writeBytes(path, damaged);
        // Written again at once: the same inode and size, perhaps the same clock tick.
        const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
      }};
  for (size_t i = 0; i < replacements.size(); ++i) {
    SCOPED_TRACE(i);
    brevtest::writeBytes(path, good);
    std::string reason;
    ASSERT_TRUE(decodes(&reason)) << reason;
    ASSERT_TRUE(decodes(&reason)) << reason;
    replacements[i]();
    EXPECT_FALSE(decodes(&reason));
    EXPECT_NE(reason.find("its time tables"), std::string::npos) << reason;
  }
}
