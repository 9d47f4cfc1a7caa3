// The export driver of the audio-file factory, read back by ffprobe and
// sox: PCM containers of a selection, the split into mono files and its
// names, the paths this build refuses with their own error, and the
// replacing of a file, which must leave the old file whole when it fails
// (here under a file-size limit, the way a full disk stops a write).

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/RecordingAlertPresenter.h"
#include "platform/corefoundation/CfNumber.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "support/FileSizeLimit.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// These four-character codes are passed as file types to the export calls. Some loops also compare
// against them to choose a name or a byte order, as the chunk walk does with kWAVE.
constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kAIFF = uint32_t(FourCharCode("AIFF"));
constexpr uint32_t kCAF = uint32_t(FourCharCode("caff"));
constexpr uint32_t kFLAC = uint32_t(FourCharCode("flac"));

using brevtest::bytesOf;
using brevtest::FileSizeLimit;
using brevtest::soxFloats;

// Only the text comes back, not the exit status. A peer that cannot read the file therefore shows
// up as output without the expected value.
std::string run(const std::string& command) { return brevtest::outputOf(command); }

// What two peers nobody here wrote read in the file.
struct Seen {
  // A value no peer could report stays at -1, so a file that cannot be opened fails the comparison
  // instead of passing as an empty one.
  long channels = -1, rate = -1, frames = -1;
};

// duration_ts counts in the stream's own time base. For the PCM and FLAC files whose length is
// checked here that is one tick per frame, so half a second at 44100 reads 22050.
Seen ffprobe(const std::string& path) {
  const std::string out =
      run("ffprobe -v error -select_streams a:0 -show_entries "
          "stream=channels,sample_rate,duration_ts -of default=nw=1 '" +
          path + "'");
  // Picks one "key=value" line out of the output: "channels=2" gives 2. A key that is absent, or
  // has a value without digits such as N/A, gives -1.
  auto field = [&out](const char* key) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(std::string(key) + "=(\\d+)")) ? std::stol(m[1]) : -1;
  };
  return {field("channels"), field("sample_rate"), field("duration_ts")};
}

// sox counts samples per channel for -s, so a stereo file of 1.5 seconds at 44100 gives 66150 and
// can be compared directly with the frames of the other two readers.
Seen soxInfo(const std::string& path) {
  return {brevtest::soxInfo("-c", path), brevtest::soxInfo("-r", path), brevtest::soxInfo("-s", path)};
}

// The info block must be zero before opening for reading, as libsndfile takes its format field as
// input. It belongs to the caller, so its values stay valid after the close.
Seen sndfileInfo(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  sf_close(f);
  return {info.channels, info.samplerate, long(info.frames)};
}

// A reader of RIFF and RF64 cue points written apart from our code: prints
// "frames=N" from the data size (ds64 for RF64), then per cue point
// "POSITION LENGTH LABEL" (length 0 without a labelled text).
constexpr const char kPythonCueReader[] = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic = data[:4]
assert magic in (b'RIFF', b'RF64') and data[8:12] == b'WAVE', magic
at, ds64, block = 12, None, None
frames, cues, labels, lengths = None, {}, {}, {}
while at + 8 <= len(data):
    cid, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
    body = data[at + 8:at + 8 + size]
    if cid == b'ds64':
        ds64 = struct.unpack('<QQQ', body[:24])
    if cid == b'data' and magic == b'RF64' and size == 0xFFFFFFFF:
        size = ds64[1]
    if cid == b'fmt ':
        block = struct.unpack('<H', body[12:14])[0]
    if cid == b'data':
        frames = size // block
    if cid == b'cue ':
        for i in range(struct.unpack('<I', body[:4])[0]):
            p = body[4 + 24 * i:28 + 24 * i]
            ident, _, chunk, _, _, offset = struct.unpack('<II4sIII', p)
            assert chunk == b'data'
            cues[ident] = offset
    if cid == b'LIST' and body[:4] == b'adtl':
        sub = 4
        while sub + 8 <= len(body):
            sid, ssize = body[sub:sub + 4], struct.unpack('<I', body[sub + 4:sub + 8])[0]
            sb = body[sub + 8:sub + 8 + ssize]
            if sid == b'labl':
                labels[struct.unpack('<I', sb[:4])[0]] = sb[4:].split(b'\0')[0].decode()
            if sid == b'ltxt':
                ident, length = struct.unpack('<II', sb[:8])
                lengths[ident] = length
            sub += 8 + ssize + (ssize & 1)
    at += 8 + size + (size & 1)
print('frames=%d' % frames)
for ident, pos in sorted(cues.items(), key=lambda c: c[1]):
    print('%d %d %s' % (pos, lengths.get(ident, 0), labels.get(ident, '')))
)";

// Each test gets a folder of its own and a fresh stereo source, so tests can replace the source
// file or attach text and markers to it without touching one another.
class ExportDriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    // 1.5 seconds at 44100 make the 66150 frames the tests count on. The left channel is 300 Hz
    // and the right 500 Hz, so a swapped or mixed channel differs from the expected one.
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 24 " + path("src.wav") + " synth 1.5 sine 300 sine 500 vol 0.5"));
    source_ = XExtAFPhysicalFile::physicalFileByURL(url("src.wav").get(), 1);
    ASSERT_TRUE(source_);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no source
    // to dispose of.
    if (source_) source_->dispose();
  }
  std::string path(const std::string& n) const { return dir_.file(n); }
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  // The directory is made before its URL, so an export given this URL finds a folder that already
  // exists.
  Ref<CfURL> folder(const std::string& n) const {
    fs::create_directories(dir_.path() / n);
    return CfURL::fromFilePath(path(n), true);
  }
  // The arguments reach the shell unquoted, so the file names used with this helper have no
  // spaces. Names with spaces go to the read-back helpers instead. The result is sox's exit
  // status, 0 for success.
  int sox(const std::string& args) const { return brevtest::RunCommand("sox " + args + " 2>/dev/null"); }
  // The description starts zeroed and is filled by the file utilities, so the tests hand the
  // driver the same kind of description the utilities give for that type.
  static AudioStreamBasicDescription asbd(uint32_t type, uint32_t channels, uint32_t rate, int32_t bits) {
    AudioStreamBasicDescription d{};
    XFileUtilities::fillASBD(type, channels, rate, bits, &d);
    return d;
  }

  // Members are destroyed in reverse order: the source is released first and its folder goes last,
  // so the reference to the file never outlives the directory.
  brevtest::TempDir dir_;
  Ref<XExtAFPhysicalFile> source_;
};

}  // namespace

// The selection starts at frame 11025 and is 22050 frames long, from 0.25 to 0.75 seconds. Both
// ends lie inside the source, so a wrong start or length changes the samples or the count.
TEST_F(ExportDriverTest, ASelectionInEachPCMContainerIsReadByFfprobeAndSox) {
  struct Case {
    uint32_t type;
    const char* name;
    int32_t channelCode;
    long channels;
    int32_t bits;
  };
  // A channel code of -1 takes both channels. Code 1 takes the second one alone, as the codes
  // count from 0, and its description has to ask for one channel to match.
  const Case cases[] = {{kWAVE, "sel.wav", -1, 2, 16},
                        {kAIFF, "sel.aif", -1, 2, 16},
                        {kCAF, "sel.caf", -1, 2, -32},
                        {kWAVE, "right.wav", 1, 1, 24},
                        {kFLAC, "sel.flac", -1, 2, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(c.channelCode, 11025, 22050);
    AudioStreamBasicDescription d = asbd(c.type, uint32_t(c.channels), 44100, c.bits);
    Ref<XError> error;
    ASSERT_TRUE(
        XAudioFileFactory::exportAudioFile(source_.get(), sel.get(), url(c.name).get(), c.type, &d, nullptr, &error));
    EXPECT_FALSE(error);
    // Two independent readers must agree on the header, so an error that one of them tolerates
    // still fails in the other.
    const Seen f = ffprobe(path(c.name)), s = soxInfo(path(c.name));
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.rate, 44100);
    EXPECT_EQ(f.frames, 22050);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(s.rate, 44100);
    EXPECT_EQ(s.frames, 22050);
  }
  // The one-channel selection holds the right channel alone, not a mix;
  // 24 bits both ways, so sample for sample.
  ASSERT_EQ(0, sox(path("src.wav") + " " + path("ref.wav") + " trim 11025s 22050s remix 2"));
  // sox numbers channels from 1, so its remix 2 is the channel that the selection calls 1. Exact
  // equality is possible only because neither side changes the depth or rate.
  EXPECT_EQ(soxFloats(path("right.wav")), soxFloats(path("ref.wav")));
  // FLAC goes through the converter from a rendered copy: still the
  // selection, sample for sample.
  ASSERT_EQ(0, sox(path("src.wav") + " " + path("refsel.wav") + " trim 11025s 22050s"));
  EXPECT_EQ(soxFloats(path("sel.flac")), soxFloats(path("refsel.wav")));
}

TEST_F(ExportDriverTest, FLACKeepsTheSourcesDepthOrTakesTheOneChosen) {
  struct Case {
    const char* source;  // made by sox
    const char* format;
    int32_t chosen;  // 0: as the source
    long bits;       // what sox reads back
  };
  // FLAC stores whole-number samples only, so the float source has no depth to carry over and
  // comes out at 24 bits. The two FLAC sources check that the depth is also found when the source
  // is itself compressed.
  const Case cases[] = {
      {"disc.wav", "-b 16", 0, 16},           {"disc.wav", "-b 16", 24, 24}, {"master.wav", "-b 24", 0, 24},
      {"master.wav", "-b 24", 16, 16},        {"disc.flac", "-b 16", 0, 16}, {"master.flac", "-b 24", 0, 24},
      {"float.wav", "-e float -b 32", 0, 24},
  };
  // Several cases use the same source name, which sox writes anew each time. The counter keeps
  // their outputs apart, so a case never reads back the file of an earlier one.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.chosen));
    ASSERT_EQ(0, sox(std::string("-n -r 44100 -c 2 ") + c.format + " " + path(c.source) + " synth 0.5 sine 300"));
    Ref<XExtAFPhysicalFile> source = XExtAFPhysicalFile::physicalFileByURL(url(c.source).get(), 1);
    ASSERT_TRUE(source);
    // The export panel's settings, as its FLAC view confirms them.
    Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
    settings->setAudioFileTypeID(kFLAC);
    settings->setBitDepth(c.chosen);
    const std::string out = "out" + std::to_string(n++) + ".flac";
    uint32_t type = 0;
    AudioStreamBasicDescription d{};
    // The type and the description start at zero and are filled by this call. The export below
    // thus runs on what the settings decided, not on values the test put there.
    Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(source.get(), url(out).get(), {}, &type, &d);
    ASSERT_TRUE(prms);
    Ref<XError> error;
    ASSERT_TRUE(
        XAudioFileFactory::exportAudioFile(source.get(), nullptr, url(out).get(), type, &d, prms.get(), &error));
    // The source is let go before the next pass, where sox may write over the same file name.
    source->dispose();
    EXPECT_EQ(brevtest::soxInfo("-b", path(out)), c.bits);
    // Changing the depth must not change the length: 0.5 seconds at 44100 are 22050 frames in
    // every case.
    EXPECT_EQ(brevtest::soxInfo("-s", path(out)), 22050);
  }
  // The batch and the disc describe FLAC by the file utilities: 16 bits asked, 16 written.
  AudioStreamBasicDescription d = asbd(kFLAC, 2, 44100, 16);
  // The source has 24 bits, so reading 16 back shows that the depth in the description wins over
  // the source's when no export parameters are given.
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url("disc16.flac").get(), kFLAC, &d, nullptr,
                                                 nullptr));
  EXPECT_EQ(brevtest::soxInfo("-b", path("disc16.flac")), 16);
}

// Two channels are named L and R, while four are numbered from 1. The frame counts follow from the
// sources: 1.5 seconds at 44100 are 66150, and 0.25 seconds at 48000 are 12000.
TEST_F(ExportDriverTest, ASplitWritesOneMonoFilePerChannelUnderItsName) {
  ASSERT_EQ(0, sox("-n -r 48000 -c 4 -b 16 " + path("quad.wav") + " synth 0.25 sine 100 sine 200 sine 300 sine 400"));
  Ref<XExtAFPhysicalFile> quad = XExtAFPhysicalFile::physicalFileByURL(url("quad.wav").get(), 1);
  ASSERT_TRUE(quad);
  struct Case {
    // A plain pointer that owns nothing: the fixture and the local reference keep both sources
    // alive until the loop is done.
    XPhysicalAudioFile* source;
    const char* base;  // the parameter's name; empty: the source's
    std::vector<std::string> names;
    long rate, frames;
  };
  // With an empty base the names come from the source file without its extension, so src.wav gives
  // "src - L.wav". The names in each row stand in sorted order, because the listing is sorted
  // before it is compared.
  const Case cases[] = {
      {source_.get(), "Take", {"Take - L.wav", "Take - R.wav"}, 44100, 66150},
      {source_.get(), "", {"src - L.wav", "src - R.wav"}, 44100, 66150},
      {quad.get(), "Take", {"Take - 1.wav", "Take - 2.wav", "Take - 3.wav", "Take - 4.wav"}, 48000, 12000},
      // A typed name stays one name inside the folder.
      {source_.get(), "../up", {"up - L.wav", "up - R.wav"}, 44100, 66150},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    // Each case writes into a new folder, so the listing below holds that case's files alone. The
    // folder's number is the row's index: split2 is the four-channel source.
    Ref<CfURL> out = folder("split" + std::to_string(n++));
    Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
    prms->setMonoStereoMixMode(XAudioFileExportPrms::kMixModeSplitToMonoFiles);
    prms->setDestAudioFileName(c.base);
    // Each output file has one channel, so the description says 1 whatever the source has. A
    // description of two channels is refused, as the end of this test shows.
    AudioStreamBasicDescription d = asbd(kWAVE, 1, uint32_t(c.rate), 16);
    // The selection is ignored: a split exports the whole file.
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 100, 200);
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(c.source, sel.get(), out.get(), kWAVE, &d, prms.get(), nullptr));
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(out->path())) written.push_back(e.path().filename().string());
    // A directory is listed in no fixed order. Comparing the whole sorted list, rather than
    // looking up each name, also catches a surplus file, such as a temporary one left behind.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.names);
    for (size_t k = 0; k < c.names.size(); ++k) {
      const std::string file = (fs::path(out->path()) / c.names[k]).string();
      const Seen s = soxInfo(file);
      EXPECT_EQ(s.channels, 1);
      EXPECT_EQ(s.rate, c.rate);
      // The full length of the source, not the 200 frames of the selection passed in.
      EXPECT_EQ(s.frames, c.frames);
    }
  }
  // Channel k of the source, sample for sample (16-bit sources: exact).
  const std::vector<float> third = soxFloats(path("split2/Take - 3.wav"));
  ASSERT_EQ(0, sox(path("quad.wav") + " " + path("ch3.wav") + " remix 3"));
  // The outputs are numbered as sox numbers channels, from 1, so "Take - 3.wav" must equal remix
  // 3, the 300 Hz tone.
  EXPECT_EQ(third, soxFloats(path("ch3.wav")));
  quad->dispose();

  // A mono source is exported as one ordinary file.
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -b 16 " + path("mono.wav") + " synth 0.1 sine 100"));
  Ref<XExtAFPhysicalFile> mono = XExtAFPhysicalFile::physicalFileByURL(url("mono.wav").get(), 1);
  Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
  // The split mode is still on, but the destination here names a file and not a folder. With a
  // single channel there is nothing to split, so the URL is used as the file itself: 0.1 seconds
  // at 44100, 4410 frames.
  prms->setMonoStereoMixMode(XAudioFileExportPrms::kMixModeSplitToMonoFiles);
  AudioStreamBasicDescription d = asbd(kWAVE, 1, 44100, 16);
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(mono.get(), nullptr, url("mono out.wav").get(), kWAVE, &d, prms.get(),
                                                 nullptr));
  EXPECT_EQ(soxInfo(path("mono out.wav")).frames, 4410);
  mono->dispose();

  // A file where a folder belongs, or a stereo description, is a bad parameter.
  for (uint32_t channels : {1u, 2u}) {
    // Each pass breaks one condition and keeps the other. With 1 channel the description fits but
    // the target is no folder; with 2 the folder exists but the description is stereo. The source
    // is stereo and the split mode is still set, so both passes take the split path.
    Ref<XError> error;
    AudioStreamBasicDescription dd = asbd(kWAVE, channels, 44100, 16);
    Ref<CfURL> target = channels == 1 ? url("not a folder.wav") : folder("stereo");
    EXPECT_FALSE(
        XAudioFileFactory::exportAudioFile(source_.get(), nullptr, target.get(), kWAVE, &dd, prms.get(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kCXErrParam);
    EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
  }
}

// The selection runs from frame 22050 for 44100 frames, up to the very end of the 66150. The title
// is set on the source's own parameters, and the export has to pick it up from there, since no
// export parameters are passed.
TEST_F(ExportDriverTest, MP3CarriesTheSelectionAndTheSourcesCDTextAndAFailureLeavesNoFile) {
  Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
  record->setCdTextTitle(CfString::fromUTF8("Night Walk"));
  ASSERT_TRUE(source_->audioFilePrms());
  source_->audioFilePrms()->setAudioCDTextRecord(record);
  Ref<XAudioSelection> selection = makeRef<XAudioSelection>(1, 22050, 44100);
  Ref<XError> error;
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), selection.get(), url("sel.mp3").get(),
                                                 uint32_t(FourCharCode("MPG3")), nullptr, nullptr, &error));
  EXPECT_EQ(run("ffprobe -v error -show_entries format_tags=title -of csv=p=0 '" + path("sel.mp3") + "'"),
            "Night Walk\n");
  ASSERT_EQ(0, brevtest::RunCommand("mpg123 -q -w '" + path("dec.wav") + "' '" + path("sel.mp3") + "'"));
  // MP3 packs 1152 samples to a frame, and 44100 is no multiple of that. An exact count after
  // decoding means the file tells the decoder how much delay and padding to drop.
  EXPECT_EQ(brevtest::soxInfo("-s", path("dec.wav")), 44100);
  auto channels = [&](const std::string& name) {
    return run("ffprobe -v error -show_entries stream=channels -of csv=p=0 '" + path(name) + "'");
  };
  // The selection names one channel, yet the stream has two. Without a description the channel
  // count follows the source; the export below gets its single channel from the description.
  EXPECT_EQ(channels("sel.mp3"), "2\n");
  // A destination of one channel from the stereo source: a mono stream.
  AudioStreamBasicDescription mono = asbd(uint32_t(FourCharCode("MPG3")), 1, 44100, 0);
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url("mono.mp3").get(),
                                                 uint32_t(FourCharCode("MPG3")), &mono, nullptr, &error));
  EXPECT_EQ(channels("mono.mp3"), "1\n");

  // Three channels: the encoder refuses; the file made for it goes again.
  ASSERT_EQ(0, sox("-n -r 44100 -c 3 " + path("three.wav") + " synth 0.2 sine 440"));
  Ref<XExtAFPhysicalFile> three = XExtAFPhysicalFile::physicalFileByURL(url("three.wav").get(), 1);
  ASSERT_TRUE(three);
  EXPECT_FALSE(XAudioFileFactory::exportAudioFile(three.get(), nullptr, url("three.mp3").get(),
                                                  uint32_t(FourCharCode("MPG3")), nullptr, nullptr, &error));
  three->dispose();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrAsrt);
  EXPECT_EQ(error->localizedDescription(), "ERROR: It was not possible to export the mp3 file");
  // A refused export must not leave an empty or partial file at the destination, where it could be
  // taken for a result.
  EXPECT_FALSE(fs::exists(path("three.mp3")));
}

// The first half checks that peers recognise codec, container, length and sound. The files it
// writes then serve as the old files that the second half tries to replace under a size limit.
TEST_F(ExportDriverTest, EncodedTypesAreReadByFfprobeAndAFailedOneLeavesTheOldFileWhole) {
  struct Case {
    uint32_t type, format;
    const char* file;
    const char* codec;
    const char* container;
  };
  const Case cases[] = {
      {uint32_t(FourCharCode("m4af")), uint32_t(FourCharCode("aac ")), "a.m4a", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
      {uint32_t(FourCharCode("m4bf")), uint32_t(FourCharCode("aac ")), "a.m4b", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
      {uint32_t(FourCharCode("mp4f")), uint32_t(FourCharCode("aac ")), "a.mp4", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
      {uint32_t(FourCharCode("adts")), uint32_t(FourCharCode("aac ")), "a.aac", "aac", "aac"},
      {uint32_t(FourCharCode("ac-3")), uint32_t(FourCharCode("ac-3")), "a.ac3", "ac3", "ac3"},
      {uint32_t(FourCharCode("NeXT")), uint32_t(FourCharCode("ulaw")), "a.au", "pcm_mulaw", "au"},
      {uint32_t(FourCharCode("iTn+")), 0, "plus.m4a", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
  };
  const std::vector<float> source = soxFloats(path("src.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Only format, rate and channel count are given and the rest stays zero, so the driver has to
    // work out packet and frame sizes itself. For the last row even the format is 0, and the file
    // type alone leads to AAC.
    AudioStreamBasicDescription d{};
    d.mFormatID = c.format;
    d.mSampleRate = 44100;
    d.mChannelsPerFrame = 2;
    Ref<XError> error;
    ASSERT_TRUE(
        XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(c.file).get(), c.type, &d, nullptr, &error));
    const std::string info =
        run("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate:"
            "format=format_name,duration -of default=nw=1 '" +
            path(c.file) + "'");
    EXPECT_NE(info.find("codec_name=" + std::string(c.codec) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("format_name=" + std::string(c.container) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("sample_rate=44100\n"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2\n"), std::string::npos) << info;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("duration=([0-9.]+)"))) << info;
    // The tolerance leaves room for encoders that fill up whole packets. An AAC packet of 1024
    // frames, for example, lasts about 0.023 seconds at 44100.
    EXPECT_NEAR(std::stod(m[1]), 1.5, 0.1);
    // Decoded by ffmpeg, the first channel follows the source's.
    ASSERT_EQ(0, brevtest::RunCommand("ffmpeg -v error -y -i '" + path(c.file) + "' -ac 2 -f f32le '" +
                                      path("dec.raw") + "'"));
    const std::vector<char> raw = bytesOf(path("dec.raw"));
    // The decoded data is interleaved stereo floats, so frame i of the first channel is at index 2
    // * i, in the same layout as the source samples.
    std::vector<float> decoded(raw.size() / sizeof(float));
    std::memcpy(decoded.data(), raw.data(), decoded.size() * sizeof(float));
    // The encoder's priming delay: the best alignment within 4096 frames.
    double best = 0;
    // Each lag gets a correlation divided by the energy of both sides, so a change of level does
    // not matter and a perfect match gives 1. The comparison skips the first 2000 frames and
    // covers 20000; the last frame read is 19999 + 2000 + 4095 = 26094, well within 66150. The
    // other channel's 500 Hz tone would stay near 0 at any lag.
    for (size_t lag = 0; lag < 4096; lag += 1) {
      double ab = 0, aa = 0, bb = 0;
      for (size_t i = 0; i < 20000; ++i) {
        const double a = source[2 * (i + 2000)], b = decoded[2 * (i + 2000 + lag)];
        ab += a * b;
        aa += a * a;
        bb += b * b;
      }
      best = std::max(best, ab / std::sqrt(aa * bb));
    }
    EXPECT_GE(best, 0.98);
  }
  // ffprobe prints bits per second, so a rate such as 128000 begins with 12 and fails here. This
  // type has to be written at some other rate.
  EXPECT_NE(run("ffprobe -v error -show_entries stream=bit_rate -of default=nw=1:nk=1 '" + path("plus.m4a") + "'")
                .substr(0, 2),
            "12");

  // A full disk stops the encoding (the encoders' and the file writer's
  // paths of the converter): the old file stays byte for byte, and the
  // error says what the system said and where.
  AudioStreamBasicDescription flac{};
  // Makes the old FLAC file for the failure cases below; the table above has no row that writes
  // one.
  flac.mFormatID = uint32_t(FourCharCode("flac"));
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url("a.flac").get(),
                                                 uint32_t(FourCharCode("flac")), &flac, nullptr, nullptr));
  const struct {
    const char* file;
    uint32_t type, format;
  } full[] = {{"a.m4a", uint32_t(FourCharCode("m4af")), uint32_t(FourCharCode("aac "))},
              {"a.ac3", uint32_t(FourCharCode("ac-3")), uint32_t(FourCharCode("ac-3"))},
              {"a.flac", uint32_t(FourCharCode("flac")), uint32_t(FourCharCode("flac"))}};
  for (const auto& c : full) {
    SCOPED_TRACE(c.file);
    const std::vector<char> before = bytesOf(path(c.file));
    Ref<XError> error;
    {
      // Half the old file's size is less than the same audio needs in the same format, so the
      // write has to fail partway. The inner block lifts the limit before the files are read back
      // and any failure is reported.
      FileSizeLimit limit(before.size() / 2);
      AudioStreamBasicDescription d{};
      d.mFormatID = c.format;
      d.mSampleRate = 44100;
      d.mChannelsPerFrame = 2;
      EXPECT_FALSE(
          XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(c.file).get(), c.type, &d, nullptr, &error));
    }
    // Whole contents are compared, not just size or existence. An export that wrote straight into
    // the destination would already have cut it short.
    EXPECT_EQ(bytesOf(path(c.file)), before);
    ASSERT_TRUE(error);
    // The code is the system's own error number for a file grown too large, passed through rather
    // than turned into a general export error.
    EXPECT_EQ(error->code(), EFBIG);
    EXPECT_NE(error->localizedFailureReason().find(std::strerror(EFBIG)), std::string::npos)
        << error->localizedFailureReason();
    // The reason must contain the destination's folder, so that the user can tell which disk is
    // concerned.
    EXPECT_NE(error->localizedFailureReason().find(dir_.path().string()), std::string::npos)
        << error->localizedFailureReason();
  }
  // Neither the successful exports nor the failed ones may leave their working files in the
  // destination folder.
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();
}

// An unavailable type has an error code of its own, which lets a caller tell it from a write that
// failed. The refusal comes without creating the destination.
TEST_F(ExportDriverTest, PathsNotBuiltYetAnswerTheirOwnErrorAndWriteNothing) {
  struct Case {
    uint32_t type;
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {uint32_t(FourCharCode("3gpp")), "x.3gp", "Sorry, exporting in this file type is not available in this version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const uint32_t type = c.type;
    AudioStreamBasicDescription d = asbd(type, 2, 44100, 16);
    Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
    Ref<XError> error;
    EXPECT_FALSE(
        XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(c.file).get(), type, &d, prms.get(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kXAudioFileFactoryExportNotAvailable);
    EXPECT_EQ(error->localizedDescription(), c.text);
    EXPECT_FALSE(fs::exists(path(c.file)));
  }
  // Effects named by an object that is no processor: nothing to render with.
  AudioStreamBasicDescription d = asbd(uint32_t(FourCharCode("WAVE")), 2, 44100, 16);
  Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
  // The export parameters object stands in the processor's place. The export must be refused as a
  // bad parameter, not written without the effects that were asked for.
  prms->setIoProcessor(makeRef<XAudioFileExportPrms>());
  Ref<XError> error;
  EXPECT_FALSE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url("fx.wav").get(),
                                                  uint32_t(FourCharCode("WAVE")), &d, prms.get(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrParam);
  EXPECT_FALSE(fs::exists(path("fx.wav")));
}

// The factory's import, rendering, join and export each log their failure
// under their own name in a single pair of brackets.
TEST_F(ExportDriverTest, EveryFailureLineOfTheFactoryHasOnePairOfBrackets) {
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  AudioStreamBasicDescription stereo = asbd(kWAVE, 2, 44100, 16);
  struct Case {
    const char* line;
    // The calls are stored and run later in the loop, when the log capture is in place. They refer
    // to locals declared before the table, which live until the test ends.
    std::function<void()> fail;
  };
  // The error is logged twice, as its four bytes and as a number. -43 is FFFFFFD5 in hex, hence
  // the bytes FF FF FF D5, and -50 ends in CE; 'nilP' is 6E 69 6C 50, which is 1852402768. The
  // names in brackets are not always the method called: the rendering logs as
  // prepareAudioFileForProject and the join as exportAudioFile.
  const Case cases[] = {
      {"[XAudioFileFactory importAudioFile] failed - err:'\xFF\xFF\xFF\xD5' - -43",
       [&] { (void)factory->importAudioFile(url("gone.wav").get(), folder("in").get(), "", 0, nullptr); }},
      {"[XAudioFileFactory prepareAudioFileForProject] failed - err:'nilP' - 1852402768",
       [&] { (void)XAudioFileFactory::renderAudioFileToTempAudioFile(nullptr, nullptr, "", nullptr); }},
      {"[XAudioFileFactory exportAudioFile] failed - err:'\xFF\xFF\xFF\xCE' - -50",
       [&] {
         (void)XAudioFileFactory::monoFilesToMultichannel({url("src.wav")}, url("join.wav").get(), kWAVE, &stereo,
                                                          nullptr);
       }},
      {"[XAudioFileFactory exportAudioFile] failed - err:'nilP' - 1852402768",
       [&] {
         (void)XAudioFileFactory::exportAudioFile(source_.get(), nullptr, nullptr, kWAVE, &stereo, nullptr, nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SystemLogCapture log;
    c.fail();
    const std::vector<std::string> lines = log.lines();
    // The failure line is followed by an empty one, so the message is the last but one. Other
    // lines may come before them. Without this check a shorter log would make the index below wrap
    // around.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.line);
    EXPECT_EQ(lines.back(), "");
  }
}

// The old file is mono at 22050 and differs from the source in both. Type and depth come from the
// file replaced, while channels, rate and length come from the source: 2, 44100 and 66150.
TEST_F(ExportDriverTest, ReplacingKeepsTheTypeAndDepthOfTheFileReplaced) {
  ASSERT_EQ(0, sox("-n -r 22050 -c 1 -b 24 " + path("old.aif") + " synth 0.2 sine 100"));
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  // The presenter is not handed to the factory. While it exists, alerts that would be shown to the
  // user land in its list, so it must be created before the call.
  brevtest::RecordingAlertPresenter alerts;
  ASSERT_TRUE(factory->exportAudioFile(source_.get(), url("old.aif").get()));
  EXPECT_TRUE(alerts.alerts.empty());
  const std::string info = run("sox --i '" + path("old.aif") + "'");
  EXPECT_NE(info.find("24-bit"), std::string::npos) << info;
  const Seen f = ffprobe(path("old.aif"));
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.rate, 44100);
  EXPECT_EQ(f.frames, 66150);
  EXPECT_EQ(run("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + path("old.aif") + "'"),
            "aiff\n");
  // 24 bits both ways: the samples are the source's.
  EXPECT_EQ(soxFloats(path("old.aif")), soxFloats(path("src.wav")));
  // Nothing of the write is left beside it.
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();
}

// The dangerous case of replacing: the samples still to be read are in the file being replaced.
// Writing in place would destroy them, and a failure halfway would lose both the old audio and the
// edit.
TEST_F(ExportDriverTest, AFailedReplaceOverTheSourceItselfLeavesItByteIdentical) {
  // The edited file reads the very file it is exported over.
  Ref<XEditableAudioFile> edited = XEditableAudioFile::audioFile(url("src.wav").get());
  ASSERT_TRUE(edited);
  Ref<XAudioSelection> cut = makeRef<XAudioSelection>(-1, 1000, 5000);
  ASSERT_EQ(0, edited->cut(cut.get(), true));
  // Taken after the cut, because what must survive is the file as it stands when the export
  // starts.
  const std::vector<char> before = bytesOf(path("src.wav"));
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  {
    brevtest::RecordingAlertPresenter alerts;
    // The cut removes 5000 of 66150 frames, so the new file needs about nine tenths of the old
    // size. A limit of one third is certain to stop it.
    FileSizeLimit limit(before.size() / 3);
    EXPECT_FALSE(factory->exportAudioFile(edited->physicalFile().get(), url("src.wav").get()));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    // This form of the export reports through one alert with a general code and advice. The form
    // that fills an XError gives the system's own number instead.
    EXPECT_EQ(alerts.alerts[0].err, kCXErrIErr);
    EXPECT_EQ(alerts.alerts[0].message,
              "Sorry, an error happened exporting this audio file with the requested settings. Please try again.");
    EXPECT_NE(alerts.alerts[0].informativeText.find("Check if the destination file has a format"), std::string::npos);
  }
  EXPECT_EQ(bytesOf(path("src.wav")), before);
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();

  // Without the limit the same export puts the edit in place.
  EXPECT_TRUE(factory->exportAudioFile(edited->physicalFile().get(), url("src.wav").get()));
  // 61150 frames. The edited object must still be usable after the failed attempt, since the retry
  // works on the same one without repeating the cut.
  EXPECT_EQ(soxInfo(path("src.wav")).frames, 66150 - 5000);
  // A file that is not audio is refused before anything is written.
  std::ofstream(path("notes.txt")) << "text";
  brevtest::RecordingAlertPresenter alerts;
  EXPECT_FALSE(factory->exportAudioFile(edited->physicalFile().get(), url("notes.txt").get()));
  EXPECT_EQ(alerts.alerts.size(), 1u);
  // The user is told once, and the four bytes are still there: the refusal must come before the
  // destination is opened for writing.
  EXPECT_EQ(bytesOf(path("notes.txt")), std::vector<char>({'t', 'e', 'x', 't'}));
}

TEST(SafeFileName, TypedAndListNamesBecomeOneNameInsideTheFolder) {
  struct Case {
    std::string in, out;
  };
  // Separators and control characters turn into blanks, runs of dots shrink to one, and dots and
  // blanks at the ends are dropped. A name made of nothing else comes out empty, so callers must
  // be ready for an empty result.
  const Case cases[] = {
      {"Verse 1", "Verse 1"},  {"../x", "x"},         {"..", ""},
      {"a/b\\c:d", "a b c d"}, {".hidden", "hidden"}, {"tab\there\n", "tab here"},
      {"Take...2", "Take.2"},  {" . ./ .", ""},       {"Ünïcode", "Ünïcode"},
  };
  for (const Case& c : cases) EXPECT_EQ(XFileUtilities::safeFileName(c.in), c.out) << c.in;
  // Bounded, and never cut inside a character.
  std::string longName;
  // Each of these characters takes two bytes in UTF-8, 300 bytes in all. An odd size after the cut
  // would mean that half a character was left at the end.
  for (int i = 0; i < 150; ++i) longName += "é";
  const std::string cut = XFileUtilities::safeFileName(longName);
  EXPECT_LE(cut.size(), XFileUtilities::kMaxSafeFileNameBytes);
  EXPECT_EQ(cut.size() % 2, 0u);
  EXPECT_EQ(cut.substr(0, 4), "éé");
}

// The writable list names only what the driver writes: each type, with the
// format its settings give, makes a file a peer reads at the source's
// rate and channel count.
TEST_F(ExportDriverTest, EveryWritableTypeIsWrittenAndReadBack) {
  Ref<CfArray> writable = XAudioFileFactory::writableAudioFileTypesArray();
  // Without a lower bound an empty list would pass, as the loop below would check nothing.
  ASSERT_GE(writable->count(), 10u);
  for (size_t i = 0; i < writable->count(); ++i) {
    const auto* n = dynamic_cast<const CfNumber*>(writable->objectAt(i));
    ASSERT_TRUE(n);
    const uint32_t type = uint32_t(n->int64Value());
    // The index keeps the names apart, since several types can share an extension, as the M4A
    // variants do.
    const std::string name = "all" + std::to_string(i) + "." + XAudioFileFactory::firstAudioFileExtensionsForType(type);
    SCOPED_TRACE(name);
    AudioStreamBasicDescription d = asbd(type, 2, 44100, 16);
    Ref<XError> error;
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(name).get(), type, &d, nullptr, &error))
        << (error ? error->localizedDescription() : std::string());
    // Sound Designer II (its resource fork beside it) is read by libsndfile,
    // the rest by ffprobe.
    const Seen seen = type == uint32_t(FourCharCode("Sd2f")) ? sndfileInfo(path(name)) : ffprobe(path(name));
    // Length is left out on purpose of the comparison: encoded types may add delay and padding, so
    // only rate and channel count hold for the whole list.
    EXPECT_EQ(seen.channels, 2);
    EXPECT_EQ(seen.rate, 44100);
  }
}

// Files with our extended chunks (the application chunk, CD-Text, markers)
// written after the samples: each chunk of odd size is padded as its
// container asks, so that readers that walk the chunks find the audio and
// the markers behind them.
TEST_F(ExportDriverTest, ChunkedTypesWithOddSizedChunksAreReadWithTheirMarkersByThreePeers) {
  Ref<XFrameworkManager> settings = makeRef<XFrameworkManager>();
  settings->setID3TagsON(true);
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  // The default manager is shared by the whole process. Resetting it in a destructor also covers a
  // failed assertion, which returns early and would otherwise leave the tag setting on for later
  // tests.
  struct Reset {
    ~Reset() { XFrameworkManager::setDefaultXFrameworkManager({}); }
  } reset;
  ASSERT_TRUE(source_->audioFilePrms());
  Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
  // The title has 9 bytes and the marker's name below has 3, both odd, so the text itself does not
  // happen to fall on an even length.
  record->setCdTextTitle(CfString::fromUTF8("Odd title"));
  source_->audioFilePrms()->setAudioCDTextRecord(record);
  source_->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(22050, CfString::fromUTF8("odd"), -1, 0));
  struct Case {
    uint32_t type;
    const char* name;
    bool sndfileMarkers;  // libsndfile reads this container's markers
    bool riffOrIff;       // 32-bit chunk sizes, each chunk at an even offset
  };
  const Case cases[] = {{kWAVE, "x.wav", true, true},
                        {kAIFF, "x.aif", true, true},
                        {uint32_t(FourCharCode("AIFC")), "x.aifc", true, true},
                        {kCAF, "x.caf", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioStreamBasicDescription d = asbd(c.type, 2, 44100, 16);
    Ref<XError> error;
    ASSERT_TRUE(
        XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(c.name).get(), c.type, &d, nullptr, &error));
    // The chunks follow the samples. A reader that took them for audio, or lost its place among
    // them, would give another count than 66150.
    EXPECT_EQ(ffprobe(path(c.name)).frames, 66150);
    EXPECT_EQ(soxInfo(path(c.name)).frames, 66150);
    EXPECT_EQ(sndfileInfo(path(c.name)).frames, 66150);
    std::string info;
    EXPECT_EQ(0, brevtest::RunCommand("sndfile-info '" + path(c.name) + "'", &info));
    if (c.sndfileMarkers) {
      EXPECT_TRUE(std::regex_search(info, std::regex("22050"))) << info;
    }
    if (c.riffOrIff) {
      EXPECT_EQ(run("ffprobe -v error -show_entries format_tags=title -of csv=p=0 '" + path(c.name) + "'"),
                "Odd title\n");
    }
    // Our own reader finds the marker too.
    Ref<XExtAFPhysicalFile> back = XExtAFPhysicalFile::physicalFileByURL(url(c.name).get(), 1);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numOfGenericMarkers(), 1u);
    EXPECT_EQ(dynamic_cast<XAudioMarker*>(back->genericMarkersList()->objectAt(0))->position(), 22050u);
    back->dispose();
    // CAF chunks have 64-bit sizes and no even-offset rule, so the walk below does not apply to
    // them.
    if (!c.riffOrIff) continue;
    // Every chunk starts at an even offset, as IFF and RIFF require.
    const std::vector<char> bytes = bytesOf(path(c.name));
    // RIFF stores its chunk sizes with the low byte first, AIFF and AIFC with the high byte first.
    const bool little = c.type == kWAVE;
    // The first chunk comes after 12 bytes: the container's id, its size and its form type, four
    // bytes each.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
      EXPECT_EQ(at % 2, 0u) << std::string(&bytes[at], 4);
      const auto* p = reinterpret_cast<const unsigned char*>(&bytes[at + 4]);
      // The top byte is widened to unsigned before the shift, because a value of 128 or more moved
      // up 24 bits would not fit a signed int.
      const uint32_t size = little ? p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24
                                   : uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
      // The stored size leaves out both the 8-byte header and the padding. A chunk of 9 bytes
      // moves the position by 8 + 9 + 1 = 18.
      at += 8 + size + (size & 1);
    }
    // The walk must end exactly at the end of the file. A missing pad byte would make it read a
    // wrong id and size from there on and miss the end.
    EXPECT_EQ(at, bytes.size());
  }
}

// An RF64 export keeps the markers and regions a WAVE export keeps: the same
// cue points, labels and region lengths, read by a reader of our own
// written apart; libsndfile and sox walk its chunks to the audio.
TEST_F(ExportDriverTest, RF64KeepsTheMarkersAndRegionsOfAWAVEExport) {
  ASSERT_TRUE(source_->audioFilePrms());
  source_->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(11025, CfString::fromUTF8("Verse"), -1, 0));
  source_->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(44100, CfString::fromUTF8("Chorus"), -1, 0));
  auto regions = CfArray::make();
  // The region starts at frame 22050 and lasts 8820 frames, 0.2 seconds. It lies between the two
  // markers, so a reader sorting by position must list it second.
  regions->appendObject(makeRef<XAudioRegion>(-1, 22050, 8820, CfString::fromUTF8("Take")));
  source_->audioFilePrms()->setRegionsList(regions.get());
  std::ofstream(path("cues.py")) << kPythonCueReader;
  auto cues = [&](const std::string& name) {
    std::string out;
    EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 '" + path("cues.py") + "' '" + path(name) + "'", &out)) << out;
    return out;
  };
  const uint32_t kRF64 = uint32_t(FourCharCode("RF64"));
  // Both files come from the same source, markers and depth, so any difference in the cue listing
  // is due to the container.
  for (uint32_t type : {kWAVE, kRF64}) {
    const std::string name = type == kWAVE ? "m.wav" : "m.rf64";
    AudioStreamBasicDescription d = asbd(type, 2, 44100, 24);
    Ref<XError> error;
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(name).get(), type, &d, nullptr, &error))
        << (error ? error->localizedDescription() : std::string());
  }
  const std::vector<char> written = bytesOf(path("m.rf64"));
  ASSERT_GE(written.size(), 4u);
  // The file is far below the 4 GB limit of RIFF, yet it must carry the RF64 id because that type
  // was asked for.
  EXPECT_EQ(std::string(written.data(), 4), "RF64");
  const std::string wave = cues("m.wav"), rf64 = cues("m.rf64");
  // Each line holds position, length and label. Plain markers have length 0, while the region
  // becomes a cue point with its 8820 frames and " - start" added to its name. The text is checked
  // in full before the comparison with the WAVE export, so two equally wrong files cannot pass.
  EXPECT_EQ(rf64, "frames=66150\n11025 0 Verse\n22050 8820 Take - start\n44100 0 Chorus\n");
  EXPECT_EQ(rf64, wave);
  std::string info;
  EXPECT_EQ(0, brevtest::RunCommand("sndfile-info '" + path("m.rf64") + "'", &info));
  // libsndfile walks RF64's chunks without reading cue points: it lists them.
  EXPECT_TRUE(std::regex_search(info, std::regex("cue +: "))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("adtl"))) << info;
  EXPECT_EQ(soxInfo(path("m.rf64")).frames, 66150);
  // Our own reader finds them again.
  Ref<XExtAFPhysicalFile> back = XExtAFPhysicalFile::physicalFileByURL(url("m.rf64").get(), 1);
  ASSERT_TRUE(back);
  // The file holds three cue points, but the one that starts the region must come back as a region
  // and not as a third marker.
  EXPECT_EQ(back->numOfGenericMarkers(), 2u);
  ASSERT_TRUE(back->audioFilePrms()->regionsList());
  EXPECT_EQ(back->audioFilePrms()->regionsList()->count(), 1u);
  back->dispose();
}
