// The layout's renders to files, read back by sox, soxi and libsndfile: the
// disc in whole CD frames with its track starts as cue points, other rates,
// per-track files that join into the disc, failures and cancels that leave
// the prior file as it was, and the DDP image handed to a recording writer.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioSelection.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XError.h"
#include "export/XLame_mp3.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/FileSizeLimit.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

// With -D sox adds no dither when it reduces the bit depth, so its files can be compared sample
// for sample. The result is the command's status, 0 on success.
int sox(const std::string& args) { return brevtest::RunCommand("sox -D " + args + " 2>/dev/null"); }
constexpr uint32_t kWAVE = 0x57415645u;

// The DDP writer's and reader's calls, recorded; the reader answers a
// prepared image.
class RecordingDDPManager : public XDDP_DDPFileManager {
public:
  bool exportDDPFiles(const CfURL* folder, const CfURL* audioDataURL, const XAudioCDTextRecord* disc,
                      const std::vector<Ref<XAudioCDTrack>>* tracks, bool writeCDTexts, int64_t encoder,
                      Ref<XError>*) override {
    ++exports;
    this->folder = folder->path();
    // The image is read during the call, so the tests have its bytes whatever becomes of the file
    // after the export.
    imageBytes = brevtest::bytesOf(audioDataURL->path());
    discTitle = disc && disc->cdTextTitle() ? disc->cdTextTitle()->toUTF8() : "";
    // Starts and pauses are added to those of earlier calls, so a test that exports more than once
    // has to clear starts in between.
    for (const auto& t : *tracks) starts.push_back({t->cdTrackStart(), t->cdTrackPause()});
    this->writeCDTexts = writeCDTexts;
    this->encoder = encoder;
    return true;
  }
  // Answers from the import fields, which a test fills beforehand: the disc title, one track per
  // entry with its own text record, the offset and the image's path. The frame count is reported
  // as 0.
  Ref<CfURL> importDDPFiles(const CfURL*, XAudioCDTextRecord* disc, std::vector<Ref<XAudioCDTrack>>* tracks,
                            uint64_t* offset, uint64_t* frames, Ref<XError>*) override {
    disc->setCdTextTitle(CfString::fromUTF8(importTitle));
    for (auto& [s, p, title] : importTracks) {
      auto rec = makeRef<XAudioCDTextRecord>();
      rec->setCdTextTitle(CfString::fromUTF8(title));
      tracks->push_back(makeRef<XAudioCDTrack>(s, p, rec.get()));
    }
    *offset = importOffset;
    *frames = 0;
    return CfURL::fromFilePath(importImage);
  }
  int exports = 0;
  std::string folder;
  std::vector<char> imageBytes;
  std::string discTitle;
  std::vector<std::pair<uint64_t, uint64_t>> starts;
  bool writeCDTexts = false;
  int64_t encoder = 0;
  std::string importTitle, importImage;
  uint64_t importOffset = 0;
  std::vector<std::tuple<uint64_t, uint64_t, std::string>> importTracks;
};

class CancelAt : public XProgress {
public:
  explicit CancelAt(int at) : XProgress(Ref<XProgressWindow>(), 0, "", "", 0, true), at_(at) {}
  // The count goes up before it is compared, so CancelAt(3) lets two updates pass and cancels at
  // the third and at each one after it. The fixture's 1 << 30 is beyond what these short renders
  // reach.
  OSStatus progressUpdate(int64_t) override { return ++calls_ >= at_ ? kCXErrUserCanceled : 0; }
  void progressStart(bool) override {}
  void progressEnd() override {}

private:
  int at_;
  int calls_ = 0;
};

class LayoutExport : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // The call returns the default it replaces. Despite its name, quiet therefore holds the
    // earlier progress, which TearDown puts back, and not the windowless one installed here.
    quiet = XProgress::setDefaultProgress(makeRef<CancelAt>(1 << 30));
    layout = makeRef<XAudioCDLayout>(2, 0);
    fake = makeRef<RecordingDDPManager>();
    // The factory hands out the same object each time, so a test can look in fake for what the
    // layout passed to its writer.
    XAudioCDLayout::setDDPFileManagerFactory([this] { return Ref<XDDP_DDPFileManager>(fake); });
  }
  void TearDown() override {
    // The factory captured this fixture, so it has to be cleared before the fixture goes away.
    XAudioCDLayout::setDDPFileManagerFactory({});
    layout->dispose();
    XProgress::setDefaultProgress(quiet);
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // A 16-bit stereo tone of the rate and length (seconds).
  std::string tone(const std::string& name, int freq, double seconds, int rate = 44100) {
    const std::string path = dir.file(name);
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. At a
    // volume of 0.4 two overlapping tones add up to 0.8 at most and do not clip.
    EXPECT_EQ(0, sox("-n -r " + std::to_string(rate) + " -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                     " sine " + std::to_string(freq) + " vol 0.4"));
    return path;
  }
  void append(const std::string& path, int32_t pauseMs, const std::string& title) {
    Ref<XError> error;
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), pauseMs, nullptr,
                                                 CfString::fromUTF8(title), true, nullptr, &error));
    // Region titles are made unique on append, so a second "Same" would become "Same - 1". Setting
    // the title on the last track, the one this append has opened, gives the track exactly the
    // text asked for, even an empty one.
    layout->cdTrackAtIndex(layout->numOfCDTracks() - 1)->setCdTrackTitle(title);
  }
  // Renders 16-bit stereo at the given rate. Without a range the file begins after the first
  // track's pause, so a position in it is the layout's position less that pause.
  bool exportWAV(const std::string& path, const XAudioSelection* range, Ref<XError>* error, int rate = 44100) {
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(kWAVE, 2, uint32_t(rate), 16, &asbd);
    return layout->exportAsPCMAudioFile(CfURL::fromFilePath(path).get(), range, nullptr, kWAVE, &asbd, false, 0, error);
  }
  static std::vector<uint64_t> cues(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_TRUE(f);
    std::vector<uint64_t> out;
    if (!f) return out;
    SF_CUES c{};
    // A file without cue points makes the command report false and the result stay empty, as does
    // a file that cannot be opened, which also fails the test.
    if (sf_command(f, SFC_GET_CUE, &c, sizeof c) == SF_TRUE)
      for (uint32_t i = 0; i < c.cue_count; ++i) out.push_back(c.cue_points[i].sample_offset);
    sf_close(f);
    return out;
  }
  // Counts the regular files directly in the folder, so subfolders and what they hold do not add
  // to it.
  size_t filesIn(const std::string& folder) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file();
    return n;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XProgress> quiet;
  Ref<XAudioCDLayout> layout;
  Ref<RecordingDDPManager> fake;
};

TEST_F(LayoutExport, DiscRenderHasTheTrackStartsAsCuePointsAndOtherRatesKeepTheirTimes) {
  append(tone("a.wav", 440, 1.0), 2000, "One");
  append(tone("b.wav", 660, 0.5), 1000, "Two");
  // The first pause of 2000 ms is 88200 frames. The render leaves it out, so it is taken off each
  // position expected in the file.
  const uint64_t from = layout->firstCDTrackPauseFrameLength();
  ASSERT_EQ(from, 88200u);
  Ref<XError> error;
  const std::string disc = dir.file("disc.wav");
  const bool couldUndo = layout->undoManager()->canUndo();
  ASSERT_TRUE(exportWAV(disc, nullptr, &error));
  EXPECT_EQ(layout->undoManager()->canUndo(), couldUndo) << "an export is no edit";
  EXPECT_EQ(uint64_t(brevtest::soxInfo("-s", disc)), layout->audioCDLength() - from);
  // The first cue is 0. The second track starts after one second of sound and one of pause, which
  // makes its cue 88200.
  const std::vector<uint64_t> expected = {layout->cdTrackStart(0) - from, layout->cdTrackStart(1) - from};
  EXPECT_EQ(cues(disc), expected);
  // The render equals sox's join of the files with the pause between them.
  ASSERT_EQ(0, sox("'" + dir.file("a.wav") + "' '" + dir.file("a+pause.wav") + "' pad 0 1"));
  // Given several inputs and no mixing option, sox plays them one after the other. The join is
  // therefore a second, independent way to the same samples, and they have to match exactly.
  ASSERT_EQ(0, sox("'" + dir.file("a+pause.wav") + "' '" + dir.file("b.wav") + "' '" + dir.file("join.wav") + "'"));
  EXPECT_EQ(brevtest::soxFloats(disc), brevtest::soxFloats(dir.file("join.wav")));

  const std::string at48 = dir.file("disc48.wav");
  ASSERT_TRUE(exportWAV(at48, nullptr, &error, 48000));
  EXPECT_EQ(brevtest::soxInfo("-r", at48), 48000);
  const std::vector<uint64_t> c48 = cues(at48);
  ASSERT_EQ(c48.size(), 2u);
  // The positions are scaled by the ratio of the rates and cut to whole frames: 88200 becomes
  // 96000 at 48000 Hz.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(c48[i], uint64_t(double(expected[i]) * 48000.0 / 44100.0));
}

TEST_F(LayoutExport, ThreeRegionsWithFadesAndGainsRenderAsSoxMixesThem) {
  append(tone("a.wav", 440, 1.0), 2000, "A");
  append(tone("b.wav", 550, 1.0), 0, "B");
  append(tone("c.wav", 660, 1.0), 500, "C");
  Ref<XAudioCDAudioRegion> a = layout->audioCDRegionAtIndex(0), b = layout->audioCDRegionAtIndex(1),
                           c = layout->audioCDRegionAtIndex(2);
  // B moves back over the last 4410 frames of A, and the overlap sets A's fade-out and B's fade-in
  // to that length. The asserts make sure of it, as the sox commands below take their fade lengths
  // from the regions.
  layout->shiftAudioCDRegion(b->uniqueID(), -4410);  // an AUTO crossfade of a and b
  ASSERT_EQ(a->fadeOutLength(), 4410u);
  ASSERT_EQ(b->fadeInLength(), 4410u);
  layout->setAudioCDRegionFadeInLength(c->uniqueID(), 3000);  // a MAN fade
  ASSERT_EQ(c->fadeInMode(), 0);
  layout->setAudioCDRegionGain(a->uniqueID(), 0.7f);
  layout->setAudioCDRegionGain(c->uniqueID(), 0.5f);
  // Both curves are made linear because the sox fades below are of type t, which is a straight
  // line. Any other curve would differ by its shape.
  for (const auto& r : {a, b, c}) {
    layout->setAudioCDRegionFadeInCurveToLinear(r->uniqueID());
    layout->setAudioCDRegionFadeOutCurveToLinear(r->uniqueID());
  }
  const uint64_t from = layout->firstCDTrackPauseFrameLength();
  Ref<XError> error;
  const std::string disc = dir.file("disc.wav");
  ASSERT_TRUE(exportWAV(disc, nullptr, &error));
  // sox: each region trimmed, scaled, faded and padded to its place, then mixed.
  std::string mix = "-m";
  const char* names[] = {"a.wav", "b.wav", "c.wav"};
  std::vector<std::pair<uint64_t, uint64_t>> fades;
  for (int i = 0; i < 3; ++i) {
    auto r = layout->audioCDRegionAtIndex(i);
    const std::string part = dir.file("part" + std::to_string(i) + ".wav");
    // The effects run in the order written: trim to the range, scale, fade, then add silence in
    // front up to the region's place. A stop position of 0 puts the fade-out at the end of the
    // audio. The parts are 32-bit float, so rounding to 16 bits happens once, in the mix.
    ASSERT_EQ(0, sox("'" + dir.file(names[i]) + "' -e floating-point -b 32 '" + part + "' trim " +
                     std::to_string(r->start()) + "s " + std::to_string(r->length()) + "s vol " +
                     std::to_string(r->gain()) + " fade t " + std::to_string(r->fadeInLength()) + "s 0 " +
                     std::to_string(r->fadeOutLength()) + "s pad " + std::to_string(r->offset() - from) + "s"));
    // An explicit volume of 1 keeps sox from scaling the inputs down by their number, which would
    // bring each of the three to a third.
    mix += " -v 1 '" + part + "'";
    // Fades are kept as ranges of frames in the render, the first included and the last excluded,
    // so a fade of length 0 covers no frame.
    fades.push_back({r->offset() - from, r->offset() - from + r->fadeInLength()});
    fades.push_back({r->endFrameValue() - from - r->fadeOutLength(), r->endFrameValue() - from});
  }
  ASSERT_EQ(0, sox(mix + " -b 16 '" + dir.file("sox.wav") + "'"));
  const std::vector<float> ours = brevtest::soxFloats(disc), peer = brevtest::soxFloats(dir.file("sox.wav"));
  ASSERT_EQ(ours.size(), peer.size());
  double outside = 0, inside = 0;
  for (size_t k = 0; k < ours.size(); ++k) {
    // The samples are interleaved stereo, so two neighbouring values belong to one frame.
    const uint64_t frame = k / 2;
    bool inFade = false;
    for (auto [f0, f1] : fades) inFade |= frame >= f0 && frame < f1;
    // A reference picks which of the two maxima the next line raises, so that the looser limit for
    // fades cannot hide an error elsewhere.
    double& worst = inFade ? inside : outside;
    worst = std::max(worst, double(std::fabs(ours[k] - peer[k])));
  }
  // Outside the fades the two may differ by one 16-bit step, 1 / 32768. The tiny extra allows for
  // float rounding.
  EXPECT_LE(outside, 1.0 / 32768 + 1e-9);
  // The envelope's straight fades come from a curve table: up to about 5e-4 off the line.
  EXPECT_LE(inside, 1e-3);
}

TEST_F(LayoutExport, PaddedRendersAreWholeCDFrames) {
  append(tone("a.wav", 440, 1.0), 2000, "One");
  struct Case {
    uint64_t length, expected;
  } cases[] = {{1000, 1176}, {1176, 1176}, {588 * 3 + 1, 588 * 4}};
  for (const auto& c : cases) {
    auto range = makeRef<XAudioSelection>(-1, 88200, c.length);
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(kWAVE, 2, 44100, 16, &asbd);
    const std::string path = dir.file("pad" + std::to_string(c.length) + ".wav");
    Ref<XPhysicalAudioFile> dest = XAudioFileFactory::fileWriter(CfURL::fromFilePath(path).get(), kWAVE, &asbd, true);
    ASSERT_TRUE(dest);
    Ref<XError> error;
    ASSERT_TRUE(layout->exportAsAudioFile(dest.get(), range.get(), nullptr, 0, false, true, false, &error));
    // The writer is disposed of before sox looks at the file, so that sox measures a finished one.
    dest->dispose();
    EXPECT_EQ(uint64_t(brevtest::soxInfo("-s", path)), c.expected) << c.length;
  }
}

TEST_F(LayoutExport, TrackFilesHaveDistinctSafeNamesAndJoinIntoTheDisc) {
  append(tone("a.wav", 440, 0.5), 2000, "Same");
  append(tone("b.wav", 550, 0.5), 500, "Same");
  append(tone("c.wav", 660, 0.5), 500, "");
  append(tone("d.wav", 770, 0.5), 500, "../up");
  // Without the track number the names come from the titles alone. The two tracks called "Same"
  // then clash with each other and with the file already in the folder.
  manager->setAudioCDAddTrackIDOnExport(false);
  const std::string out = dir.file("tracks");
  std::filesystem::create_directory(out);
  // A file already there under a track's name stays.
  std::ofstream(out + "/Same.wav") << "keep";
  ASSERT_TRUE(layout->exportAllCDTracksAsAudioFiles(44100.0f, kWAVE, CfURL::fromFilePath(out, true).get()));
  // Four tracks and the file that was there: a smaller count would mean that one file had replaced
  // another.
  EXPECT_EQ(filesIn(out), 5u);
  EXPECT_EQ(brevtest::bytesOf(out + "/Same.wav"), std::vector<char>({'k', 'e', 'e', 'p'}));
  // The third track has an empty title, so its name is made from its number.
  EXPECT_TRUE(std::filesystem::exists(out + "/Track 03.wav"));
  // Used as it stands, the title "../up" would lead out of the tracks folder and put the file
  // here, one level higher.
  EXPECT_FALSE(std::filesystem::exists(dir.file("up.wav")));
  // In track order: every file but the kept one, joined by sox.
  std::vector<std::string> parts;
  for (auto& e : std::filesystem::directory_iterator(out))
    if (e.path().filename() != "Same.wav") parts.push_back(e.path().string());
  ASSERT_EQ(parts.size(), 4u);
  Ref<XError> error;
  const std::string disc = dir.file("disc.wav");
  // The range runs from the start of the first track to the end of the layout, the same stretch
  // the track files cover together.
  auto range = makeRef<XAudioSelection>(-1, layout->cdTrackStart(0), layout->audioCDLength() - layout->cdTrackStart(0));
  ASSERT_TRUE(exportWAV(disc, range.get(), &error));
  uint64_t total = 0;
  for (const auto& p : parts) total += uint64_t(brevtest::soxInfo("-s", p));
  // A directory lists its files in no fixed order, so just the lengths are added up here. The sum
  // holds only if the 500 ms pauses between the tracks are in the track files as well.
  EXPECT_EQ(total, uint64_t(brevtest::soxInfo("-s", disc)));
  // Numbered names in track order join into the disc sample for sample.
  manager->setAudioCDAddTrackIDOnExport(true);
  const std::string numbered = dir.file("numbered");
  std::filesystem::create_directory(numbered);
  ASSERT_TRUE(layout->exportAllCDTracksAsAudioFiles(44100.0f, kWAVE, CfURL::fromFilePath(numbered, true).get()));
  std::vector<std::string> ordered;
  for (auto& e : std::filesystem::directory_iterator(numbered)) ordered.push_back(e.path().string());
  // With the track numbers in the names, sorting by name puts the files in track order, which the
  // sample comparison needs.
  std::sort(ordered.begin(), ordered.end());
  ASSERT_EQ(ordered.size(), 4u);
  std::string args;
  for (const auto& p : ordered) args += "'" + p + "' ";
  ASSERT_EQ(0, sox(args + "'" + dir.file("joined.wav") + "'"));
  EXPECT_EQ(brevtest::soxFloats(dir.file("joined.wav")), brevtest::soxFloats(disc));
}

// Track files carry the track's title and ISRC, the track's performer or
// else the disc's, and the disc's title as album; the disc's catalogue
// number is never an ISRC. A mono MP3 is one channel.
TEST_F(LayoutExport, TrackFilesOfMP3AndM4aCarryEachTracksTexts) {
  ASSERT_TRUE(XLame_mp3::createXLameStaticInstance());
  append(tone("a.wav", 440, 1.0), 2000, "First Song");
  append(tone("b.wav", 550, 1.0), 1000, "Second Song");
  layout->cdTrackAtIndex(0)->audioCDTextRecord()->setCdTextPerformer(CfString::fromUTF8("Band 0"));
  layout->cdTrackAtIndex(0)->audioCDTextRecord()->setCdTextISRCCode(CfString::fromUTF8("USABC2400007"));
  // This is the layout's own text record, so the texts set on it here are the ones the exports
  // read.
  Ref<XAudioCDTextRecord> disc = layout->audioCDTextRecord();
  disc->setCdTextTitle(CfString::fromUTF8("Night Album"));
  disc->setCdTextPerformer(CfString::fromUTF8("Disc Band"));
  disc->setCdTextISRCCode(CfString::fromUTF8("0123456789012"));
  auto probe = [](const std::string& path, const char* entries) {
    // With this output format ffprobe prints bare key=value lines, which the checks below search
    // for.
    return brevtest::outputOf(std::string("ffprobe -v quiet -show_entries ") + entries + " -of default=nw=1 '" + path +
                              "'");
  };
  auto tags = [&](const std::string& path) { return probe(path, "format_tags"); };
  struct Want {
    std::string title, artist, isrc;
  };
  // The first track has a performer and an ISRC of its own. The second has neither, so it falls
  // back to the disc's performer, and an empty isrc here means that the tag must be missing
  // altogether.
  const Want want[] = {{"First Song", "Band 0", "USABC2400007"}, {"Second Song", "Disc Band", ""}};
  auto check = [&](const std::string& t, const Want& w, const char* isrcKey) {
    // The line break at the end of the search text makes the value match up to its end, so a title
    // with something added would fail.
    EXPECT_NE(t.find("title=" + w.title + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("artist=" + w.artist + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("album=Night Album\n"), std::string::npos) << t;
    if (w.isrc.empty()) {
      EXPECT_EQ(t.find(isrcKey), std::string::npos) << t;
    } else {
      EXPECT_NE(t.find(std::string(isrcKey) + "=" + w.isrc + "\n"), std::string::npos) << t;
    }
  };
  const std::string mp3 = dir.file("mp3");
  std::filesystem::create_directory(mp3);
  ASSERT_TRUE(layout->exportAllCDTracksAsMp3AudioFiles(CfURL::fromFilePath(mp3, true).get()));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The layout is asked for the name, so the test follows the naming rules of the export instead
    // of repeating them.
    const std::string path = mp3 + "/" + layout->cdTrackExportFileName(i, 0x4D504733u);
    check(tags(path), want[i], "TSRC");
    EXPECT_EQ(probe(path, "stream=channels"), "channels=2\n");
  }
  // The disc as one file: its own texts, no ISRC from the catalogue number.
  const std::string whole = dir.file("disc.mp3");
  Ref<XError> error;
  ASSERT_TRUE(layout->exportAsMp3AudioFile(CfURL::fromFilePath(whole).get(), nullptr, disc.get(), &error));
  // The disc's own record is passed as the texts, so title and album are both the disc title. The
  // 13 digits set on it above must not turn up under TSRC.
  check(tags(whole), {"Night Album", "Disc Band", ""}, "TSRC");
  // One channel asked for: a mono stream.
  const std::string mono = dir.file("mono");
  std::filesystem::create_directory(mono);
  ASSERT_TRUE(layout->exportAllCDTracksAsMp3AudioFiles(CfURL::fromFilePath(mono, true).get(), 1, 0));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(probe(mono + "/" + layout->cdTrackExportFileName(i, 0x4D504733u), "stream=channels"), "channels=1\n");

  const std::string m4a = dir.file("m4a");
  std::filesystem::create_directory(m4a);
  const OSStatus s = layout->exportAllCDTracksAsITunesPlus(CfURL::fromFilePath(m4a, true).get());
  // The MP3 checks have run by now, so a build without the encoder leaves out just the part that
  // follows.
  if (s == kXAudioFileFactoryExportNotAvailable) GTEST_SKIP() << "no m4a encoder in this build";
  ASSERT_EQ(s, 0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::string name = layout->cdTrackExportFileName(i, kXPhysicalAudioFileCAFType);
    // The name is made for another file type, so its extension is replaced. Cutting at the last
    // dot keeps any dots in the title. The ISRC is found under the key ISRC here, and under TSRC
    // in an MP3.
    check(tags(m4a + "/" + name.substr(0, name.rfind('.')) + ".m4a"), want[i], "ISRC");
  }
}

TEST_F(LayoutExport, FailuresAndCancelsLeaveThePriorFileAsItWas) {
  const std::string a = tone("a.wav", 440, 2.0);
  append(a, 2000, "One");
  const std::string dest = dir.file("out.wav");
  // The prior file is plain text, so even a rewritten header or a shortened file would show in the
  // comparison of bytes.
  std::ofstream(dest) << "the prior file";
  const std::vector<char> prior = brevtest::bytesOf(dest);
  // Counts the files left over from an unfinished save, known by the start of their names. After a
  // failure the count has to be 0.
  auto onlyDest = [&] {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      n += e.path().filename().string().rfind(".brev-save-", 0) == 0;
    return n;
  };
  {
    Ref<XProgress> previous = XProgress::setDefaultProgress(makeRef<CancelAt>(3));
    Ref<XError> error;
    EXPECT_FALSE(exportWAV(dest, nullptr, &error));
    // The earlier progress goes back before the first ASSERT, which could leave the test and would
    // otherwise keep the cancelling one installed.
    XProgress::setDefaultProgress(previous);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kCXErrUserCanceled);
    EXPECT_EQ(brevtest::bytesOf(dest), prior);
    EXPECT_EQ(onlyDest(), 0u);
  }
  {
    // A full disk: the writer stops at 64 KiB.
    Ref<XError> error;
    bool ok = true;
    {
      // Two seconds of 16-bit stereo take 352800 bytes, so the render runs into the limit of 65536
      // part way. The limit has its own scope and is lifted before the results are checked.
      brevtest::FileSizeLimit limit(64 * 1024);
      ok = exportWAV(dest, nullptr, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error);
    EXPECT_EQ(brevtest::bytesOf(dest), prior);
    EXPECT_EQ(onlyDest(), 0u);
  }
  {
    // The region's file loses its second half on disk.
    std::filesystem::resize_file(a, std::filesystem::file_size(a) / 2);
    layout->cleanProcessorHistory();
    Ref<XError> error;
    EXPECT_FALSE(exportWAV(dest, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->code(), 0);
    EXPECT_EQ(brevtest::bytesOf(dest), prior);
    EXPECT_EQ(onlyDest(), 0u);
  }
}

TEST_F(LayoutExport, TheDDPImageIsTheRenderAt44100InWholeSectorsWithTracksAt44100) {
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    // A layout refuses a file whose rate differs from that of its regions, so it is emptied before
    // the 48000 Hz pass. The recorded starts are cleared too, as the fake adds to them.
    layout->doRemoveAll();
    fake->starts.clear();
    append(tone("a" + std::to_string(rate) + ".wav", 440, 1.0, rate), 2000, "One");
    append(tone("b" + std::to_string(rate) + ".wav", 660, 0.7, rate), 1000, "Two");
    layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("Disc"));
    const std::string folder = dir.file("ddp" + std::to_string(rate));
    std::filesystem::create_directory(folder);
    ASSERT_EQ(0, layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), true, false, 30));
    EXPECT_EQ(fake->discTitle, "Disc");
    EXPECT_EQ(fake->encoder, 30);
    // A sector is 588 frames of two 16-bit samples, 588 * 4 = 2352 bytes.
    EXPECT_EQ(fake->imageBytes.size() % 2352, 0u);
    ASSERT_EQ(fake->starts.size(), 2u);
    // Track positions are scaled to the image's rate, whatever the layout's own: two seconds,
    // 96000 frames at 48000 Hz, come to 88200.
    const double k = 44100.0 / rate;
    for (int64_t i = 0; i < 2; ++i) {
      EXPECT_EQ(fake->starts[size_t(i)].first, uint64_t(double(layout->cdTrackStart(i)) * k));
      EXPECT_EQ(fake->starts[size_t(i)].second, uint64_t(double(layout->cdTrackPause(i)) * k));
    }
    if (rate == 44100) {
      // The image read as headerless 16-bit stereo is the first pause's
      // silence, then the disc render.
      const std::string image = dir.file("image.raw");
      // The stream is a temporary, closed at the end of this statement, so the image is complete
      // on disk before sox opens it.
      std::ofstream(image, std::ios::binary).write(fake->imageBytes.data(), std::streamsize(fake->imageBytes.size()));
      ASSERT_EQ(0, sox("-t raw -e signed -b 16 -c 2 -r 44100 -L '" + image + "' '" + dir.file("image.wav") + "'"));
      Ref<XError> error;
      const std::string disc = dir.file("ddpdisc.wav");
      ASSERT_TRUE(exportWAV(disc, nullptr, &error));
      std::vector<float> a = brevtest::soxFloats(dir.file("image.wav"));
      std::vector<float> b = brevtest::soxFloats(disc);
      // Counted in samples, two per frame: the pause of 88200 frames is 176400 values.
      const size_t pause = 2 * layout->firstCDTrackPauseFrameLength();
      ASSERT_GE(a.size(), b.size() + pause);
      EXPECT_TRUE(std::all_of(a.begin(), a.begin() + long(pause), [](float x) { return x == 0.0f; }));
      a.erase(a.begin(), a.begin() + long(pause));
      // The image is filled up to a whole sector and may be longer than the disc file, so its tail
      // is cut off before the two are compared.
      a.resize(b.size());
      EXPECT_EQ(a, b);
    }
  }
}

// The 16-bit samples of a file as sox reads them; a headerless file is
// read as the disc data file is laid out.
std::vector<int16_t> samples16(const std::string& path, bool headerless = false) {
  // The raw copy is written next to the file it was made from. In a folder of track files this
  // adds files, so a listing has to be taken first or go by extension.
  const std::string raw = path + ".s16";
  EXPECT_EQ(0, sox(std::string(headerless ? "-t raw -e signed -b 16 -c 2 -r 44100 -L " : "") + "'" + path +
                   "' -t raw -e signed -b 16 -L '" + raw + "'"));
  const std::vector<char> bytes = brevtest::bytesOf(raw);
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// Frames of a that differ from the frames of b at the same place, over the
// shorter length.
size_t framesApart(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  size_t apart = 0;
  // Moves on by one stereo frame at a time, and a frame that differs in both channels counts once.
  // Reading stops at the end of the shorter input, so a difference in length goes unnoticed here
  // and the callers check sizes themselves.
  for (size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) apart += a[i] != b[i] || a[i + 1] != b[i + 1];
  return apart;
}

// With dither off the DDP image, the disc exported as a 16-bit file and the
// track files reduce each sample alike (to the nearest step), for audio off
// the 16-bit grid: a 24-bit source, an MP3 and a crossfade.
TEST_F(LayoutExport, TheImageTheDiscFileAndTheTrackFilesHoldTheSameSamples) {
  const std::string deep = dir.file("deep.wav"), coded = dir.file("coded.mp3");
  // Two sine effects give each channel its own tone, so swapped channels would not pass as equal.
  // The 24-bit depth puts most samples between two 16-bit steps.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 24 '" + deep + "' synth 1.5 sine 440 sine 445 vol 0.45"));
  ASSERT_EQ(0, brevtest::RunCommand("lame --quiet -b 192 '" + tone("m.wav", 550, 1.5) + "' '" + coded + "'"));
  append(deep, 2000, "Deep");
  append(coded, 0, "Coded");
  append(tone("c.wav", 660, 1.5), 0, "Joined");
  Ref<XAudioCDAudioRegion> c = layout->audioCDRegionAtIndex(2);
  layout->shiftAudioCDRegion(c->uniqueID(), -22050);  // a crossfade of the MP3 and c
  // Makes sure the overlap of half a second did become a crossfade, since mixed samples off the
  // 16-bit grid are one of the three cases to compare.
  ASSERT_EQ(c->fadeInLength(), 22050u);
  ASSERT_EQ(layout->numOfCDTracks(), 3);

  const std::string folder = dir.file("ddp");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(0, layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), false, false, 5));
  const std::string image = dir.file("image.raw");
  std::ofstream(image, std::ios::binary).write(fake->imageBytes.data(), std::streamsize(fake->imageBytes.size()));
  std::vector<int16_t> fromImage = samples16(image, true);
  // The image begins with the first track's pause and the disc file with its sound, so the values
  // before the first track's start are dropped, two per frame.
  const size_t index1 = size_t(layout->cdTrackStart(0)) * 2;
  ASSERT_GT(fromImage.size(), index1);
  fromImage.erase(fromImage.begin(), fromImage.begin() + long(index1));

  Ref<XError> error;
  const std::string disc = dir.file("disc.wav");
  auto range = makeRef<XAudioSelection>(-1, layout->cdTrackStart(0), layout->audioCDLength() - layout->cdTrackStart(0));
  ASSERT_TRUE(exportWAV(disc, range.get(), &error));
  const std::vector<int16_t> fromFile = samples16(disc);
  ASSERT_EQ(fromFile.size(), range->length() * 2);
  // The file has exactly the length of the range, while the image may go on to the end of its
  // sector. The comparison covers the shorter of the two.
  ASSERT_GE(fromImage.size(), fromFile.size());
  EXPECT_EQ(framesApart(fromImage, fromFile), 0u) << "of " << fromFile.size() / 2 << " frames";

  // The track files, numbered in track order, joined.
  const std::string tracks = dir.file("tracks");
  std::filesystem::create_directory(tracks);
  manager->setAudioCDAddTrackIDOnExport(true);
  ASSERT_TRUE(layout->exportAllCDTracksAsAudioFiles(44100.0f, kWAVE, CfURL::fromFilePath(tracks, true).get()));
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(tracks))
    if (e.path().extension() == ".wav") names.push_back(e.path().string());
  // The listing has no order of its own. The numbers at the start of the names make the sorted
  // list follow the tracks.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  std::vector<int16_t> joined;
  for (const auto& n : names) {
    const std::vector<int16_t> part = samples16(n);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  // Equal sizes show that the three files leave no gap and repeat nothing, which the comparison
  // over the shorter length could miss.
  ASSERT_EQ(joined.size(), fromFile.size());
  EXPECT_EQ(framesApart(fromImage, joined), 0u) << "of " << joined.size() / 2 << " frames";

  // The 24-bit track lies off the 16-bit grid: cut toward zero, most of its
  // frames would have come out one step apart.
  const std::string wide = dir.file("deep.s32");
  ASSERT_EQ(0, sox("'" + deep + "' -t raw -e signed -b 32 -L '" + wide + "'"));
  const std::vector<char> bytes = brevtest::bytesOf(wide);
  std::vector<int16_t> truncated(bytes.size() / 4);
  for (size_t i = 0; i < truncated.size(); ++i) {
    int32_t v;
    std::memcpy(&v, bytes.data() + 4 * i, 4);
    // Integer division cuts toward zero: a sample 1.75 steps high, 114688, gives 1, where the
    // nearest step is 2.
    truncated[i] = int16_t(v / 65536);
  }
  // There are two values per frame, so a quarter of the values is half of the frames: of 66150
  // frames more than 33075 must differ. This shows that the equal results above could not have
  // come from plain truncation.
  EXPECT_GT(framesApart(fromImage, truncated), truncated.size() / 4);
}

TEST_F(LayoutExport, TheDDPWriterWritesTheSetAroundTheRenderedImage) {
  // Replaces the recording fake with the real writer for this test, so the files are really
  // written. TearDown clears the factory as usual.
  XAudioCDLayout::setDDPFileManagerFactory([] { return makeRef<XDDP_DDPFileManager>(); });
  append(tone("a.wav", 440, 1.0), 2000, "One");
  append(tone("b.wav", 660, 0.7), 1000, "Two");
  const std::string folder = dir.file("set");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(0, layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), true, false, 5));
  EXPECT_TRUE(XDDP_DDPFileManager::DDPFilesExistOnDisk(CfURL::fromFilePath(folder, true).get()));
  const std::string image = folder + "/" + XDDP_DDPFileManager::defaultAudioFileName();
  ASSERT_TRUE(std::filesystem::exists(image));
  // The file on disk must consist of whole sectors as well, here checked on the image the real
  // writer leaves in the folder.
  EXPECT_EQ(std::filesystem::file_size(image) % 2352, 0u);
}

}  // namespace
