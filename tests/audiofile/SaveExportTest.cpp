// Saving in place, reverting and exporting, checked with sox and
// sndfile-info: the saved or exported file must hold exactly the frames sox
// makes for the same edit, and a failed save must leave the original intact.

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "support/PcmSlices.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Interleaved float samples as sox decodes them (-V1: no warning among them).
std::vector<float> soxFloats(const std::string& path) {
  std::string out;
  EXPECT_EQ(0, brevtest::RunCommand("sox -V1 " + path + " -t f32 -", &out));
  std::vector<float> v(out.size() / sizeof(float));
  std::memcpy(v.data(), out.data(), v.size() * sizeof(float));
  return v;
}

long sndfileFrames(const std::string& path) {
  std::string out;
  brevtest::RunCommand("sndfile-info " + path, &out);
  std::smatch m;
  return std::regex_search(out, m, std::regex("Frames\\s*:\\s*(\\d+)")) ? std::stol(m[1]) : -1;
}

class SaveExportTest : public ::testing::Test {
protected:
  std::string path(const std::string& n) const { return dir_.file(n); }
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  int sox(const std::string& args) const { return brevtest::RunCommand("sox " + args); }

  brevtest::TempDir dir_;
};

TEST_F(SaveExportTest, SaveAfterCutMatchesSoxTrimAndMovesMarkers) {
  // Float samples: the comparison is exact, whatever the integer scaling.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + path("a.wav") + " synth 2 sine 440 sine 663 vol 0.5"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("h.wav") + " trim 0 22050s"));
  ASSERT_EQ(0, sox(path("a.wav") + " " + path("t.wav") + " trim 44100s"));
  ASSERT_EQ(0, sox(path("h.wav") + " " + path("t.wav") + " " + path("ref.wav")));

  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("a.wav").get());
  ASSERT_TRUE(a);
  a->addGenericMarker(makeRef<XAudioMarker>(66150, CfString::fromUTF8("after"), -1, 0));
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 22050, 22050);
  ASSERT_EQ(0, a->cut(sel.get(), true));
  a->resetAudioBuffers();

  Ref<XError> error;
  ASSERT_TRUE(a->saveChanges(&error));
  EXPECT_FALSE(error);
  EXPECT_EQ(88200 - 22050, sndfileFrames(path("a.wav")));
  EXPECT_EQ(soxFloats(path("ref.wav")), soxFloats(path("a.wav")));

  // libsndfile reads the moved marker from the saved file.
  std::string info;
  brevtest::RunCommand("sndfile-info " + path("a.wav"), &info);
  EXPECT_TRUE(std::regex_search(info, std::regex("Pos\\s*:\\s*44100\\b"))) << info;
  Ref<XExtAFPhysicalFile> reread = XExtAFPhysicalFile::physicalFileByURL(url("a.wav").get(), 1);
  ASSERT_TRUE(reread);
  ASSERT_EQ(1u, reread->numOfGenericMarkers());
  auto* m = dynamic_cast<XAudioMarker*>(reread->genericMarkersList()->objectAt(0));
  ASSERT_TRUE(m);
  EXPECT_EQ(44100u, m->position());

  // The file object now reads the new file, not the handle of the old one.
  EXPECT_EQ(88200u - 22050u, a->numOfFrames());
  std::vector<float> l(4096), r(4096);
  float* at[2] = {l.data(), r.data()};
  uint32_t got = 0;
  ASSERT_EQ(0, a->read(at, 2, 4096, &got, 22050, false, 1, true));
  ASSERT_EQ(4096u, got);
  const std::vector<float> ref = soxFloats(path("ref.wav"));
  for (uint32_t i = 0; i < got; ++i) {
    ASSERT_FLOAT_EQ(ref[2 * (22050 + i)], l[i]) << i;
    ASSERT_FLOAT_EQ(ref[2 * (22050 + i) + 1], r[i]) << i;
  }
  // No temporary or backup file is left beside the source.
  size_t items = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++items;
  EXPECT_EQ(4u, items);
}

// Makes a float WAV, AIFF-C or CAF of a tone per channel with two samples
// beyond full scale (1.5 and -2.0), which an integer path would clip (and
// which sndfile-convert would scale down).
constexpr const char kMakeFloatFile[] = R"(import sys, struct, numpy as np
from scipy.io import wavfile
out, rate, ch, frames, width = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
t = np.arange(frames) / rate
x = np.stack([0.5 * np.sin(2 * np.pi * (440 + 110 * c) * t) for c in range(ch)], axis=1)
x[100, 0] = 1.5
x[frames - 100, ch - 1] = -2.0
x = x.astype(np.float32 if width == 32 else np.float64)
if out.endswith('.wav'):
    wavfile.write(out, rate, x)
elif out.endswith('.aifc'):
    e = int(np.floor(np.log2(rate)))
    comm = struct.pack('>hIhHQ4s2s', ch, frames, width, e + 16383, rate << (63 - e), b'fl%d' % width, b'')
    data = x.astype('>f%d' % (width // 8)).tobytes()
    body = b'AIFC' + b'FVER' + struct.pack('>II', 4, 0xA2805140) + b'COMM' + struct.pack('>I', len(comm)) + comm
    body += b'SSND' + struct.pack('>III', 8 + len(data), 0, 0) + data
    open(out, 'wb').write(b'FORM' + struct.pack('>I', len(body)) + body)
else:
    desc = struct.pack('>d4sIIIII', rate, b'lpcm', 3, ch * width // 8, 1, ch, width)
    data = x.astype('<f%d' % (width // 8)).tobytes()
    open(out, 'wb').write(b'caff' + struct.pack('>HH', 1, 0) + b'desc' + struct.pack('>q', 32) + desc +
                          b'data' + struct.pack('>qI', 4 + len(data), 0) + data)
)";

struct FormatCase {
  const char* name;  // the file, its extension naming the container
  const char* make;  // "f32"/"f64": the float WAV above, else sox's arguments
  int channels;
  int rate;
  const char* encoding;  // soxi -e
  int bits;              // soxi -b
  double tol;            // full scale
};

// Float and integer files of the containers the editor opens and saves.
const FormatCase kFormatCases[] = {
    {"f32.wav", "f32", 2, 44100, "Floating Point PCM", 32, 0},
    {"f64.wav", "f64", 1, 96000, "Floating Point PCM", 64, 0},
    {"f32-6ch.wav", "f32", 6, 48000, "Floating Point PCM", 32, 0},
    {"f32.aifc", "f32", 2, 48000, "Floating Point PCM", 32, 0},
    {"f64.aifc", "f64", 2, 44100, "Floating Point PCM", 64, 0},
    {"f32.caf", "f32", 1, 96000, "Floating Point PCM", 32, 0},
    {"f64-6ch.caf", "f64", 6, 48000, "Floating Point PCM", 64, 0},
    {"u8.wav", "-b 8 -e unsigned", 2, 44100, "Unsigned Integer PCM", 8, 0},
    {"s16.wav", "-b 16", 1, 48000, "Signed Integer PCM", 16, 0},
    {"s24.aiff", "-b 24", 2, 96000, "Signed Integer PCM", 24, 0},
    {"s32.wav", "-b 32", 6, 44100, "Signed Integer PCM", 32, 1.0 / (1 << 24)},  // 32 bits through float
    {"s24.caf", "-b 24", 2, 48000, "Signed Integer PCM", 24, 0},
};

class FormatKeepingTest : public SaveExportTest {
protected:
  void SetUp() override { std::ofstream(path("make.py")) << kMakeFloatFile; }

  // The original of a case, 20000 frames long.
  void make(const FormatCase& c, const std::string& file) {
    const std::string make = c.make;
    if (make == "f32" || make == "f64") {
      ASSERT_EQ(0,
                brevtest::RunCommand("/usr/bin/python3 " + path("make.py") + " " + file + " " + std::to_string(c.rate) +
                                     " " + std::to_string(c.channels) + " 20000 " + make.substr(1)));
    } else {
      ASSERT_EQ(0, sox("-r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -n " + make + " " +
                       file + " synth 20000s sine 440 sine 661 vol 0.5"));
    }
  }

  void expectFormatOf(const FormatCase& c, const std::string& file) {
    std::string encoding, bits, channels;
    ASSERT_EQ(0, brevtest::RunCommand("soxi -V1 -e " + file, &encoding));
    ASSERT_EQ(0, brevtest::RunCommand("soxi -V1 -b " + file, &bits));
    ASSERT_EQ(0, brevtest::RunCommand("soxi -V1 -c " + file, &channels));
    EXPECT_EQ(std::string(c.encoding) + "\n", encoding);
    EXPECT_EQ(c.bits, std::stoi(bits));
    EXPECT_EQ(c.channels, std::stoi(channels));
  }

  void expectSlicesOf(const FormatCase& c, const std::string& original, const std::string& edited,
                      const std::string& slices) {
    EXPECT_EQ("", brevtest::pcmSlicesDiffer(original, edited, c.tol, slices, dir_.path().string()));
  }
};

TEST_F(FormatKeepingTest, SaveAfterCutOrInsertKeepsTheEncodingDepthAndSamples) {
  for (const FormatCase& c : kFormatCases) {
    for (const bool cutting : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (cutting ? " cut" : " insert"));
      const std::string original = path(std::string("orig-") + c.name);
      const std::string edited = path(c.name);
      fs::remove(edited);
      if (!fs::exists(original)) make(c, original);
      fs::copy_file(original, edited);
      Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(CfURL::fromFilePath(edited).get());
      ASSERT_TRUE(a);
      if (cutting) {
        Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 5000, 4000);
        ASSERT_EQ(0, a->cut(sel.get(), true));
      } else {
        // The whole original into itself, its samples beyond full scale too.
        Ref<XEditableAudioFile> other = XEditableAudioFile::audioFile(CfURL::fromFilePath(original).get());
        ASSERT_TRUE(other);
        ASSERT_EQ(0, a->insert(2000, other.get(), true));
      }
      Ref<XError> error;
      ASSERT_TRUE(a->saveChanges(&error));
      a = {};
      expectFormatOf(c, edited);
      expectSlicesOf(c, original, edited, cutting ? "0:5000 9000:" : "0:2000 0: 2000:");
    }
  }
}

// The editor's export with the panel left at "as the source": the same
// type and format, a selection of the samples.
TEST_F(FormatKeepingTest, ExportAsTheSourceKeepsTheEncodingDepthAndSamples) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    const std::string original = path(std::string("orig-") + c.name);
    const std::string exported = path(c.name);
    make(c, original);
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(original).get(), 1);
    ASSERT_TRUE(f);
    Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
    Ref<CfURL> to = CfURL::fromFilePath(exported);
    uint32_t type = 0;
    AudioStreamBasicDescription asbd{};
    Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(f.get(), to.get(), {}, &type, &asbd);
    ASSERT_TRUE(prms);
    EXPECT_EQ(f->audioFileType(), type);
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 3000, 12000);
    Ref<XError> error;
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(f.get(), sel.get(), to.get(), type, &asbd, prms.get(), &error));
    f->dispose();
    expectFormatOf(c, exported);
    expectSlicesOf(c, original, exported, "3000:15000");
  }
}

// A small file system that fills up while the new file is written.
class FullDiskSaveTest : public SaveExportTest {
protected:
  void SetUp() override {
    mnt_ = path("mnt");
    fs::create_directories(mnt_);
    if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(mnt_.c_str(), MNT_DETACH);
  }
  std::string mnt_;
  bool mounted_ = false;
};

TEST_F(FullDiskSaveTest, FailedSaveLeavesTheOriginalByteIdentical) {
  const std::string file = mnt_ + "/full.wav";
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + file + " synth 1 sine 440"));  // 176 kB of 256
  const std::vector<char> before = bytesOf(file);
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(file).get(), 3);
  ASSERT_TRUE(f);
  f->addGenericMarker(makeRef<XAudioMarker>(100, CfString::fromUTF8("m"), -1, 0));
  Ref<XError> error;
  EXPECT_FALSE(f->saveChanges(&error));
  ASSERT_TRUE(error);
  EXPECT_NE(0, error->code());
  // A real full disk, named as such with the file.
  EXPECT_EQ("ERROR: It was not possible to save the file “full.wav”: The disk is full.", error->localizedDescription());
  EXPECT_EQ(before, bytesOf(file));
  size_t items = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(mnt_)) ++items;
  EXPECT_EQ(1u, items) << "the partial new file is removed";
  f->dispose();
}

TEST_F(FullDiskSaveTest, SaveIntoReadOnlyFolderFailsAndKeepsTheOriginal) {
  const std::string file = mnt_ + "/ro.wav";
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -b 16 " + file + " synth 0.1 sine 440"));
  const std::vector<char> before = bytesOf(file);
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(file).get(), 1);
  ASSERT_TRUE(f);
  ASSERT_EQ(0, ::mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr));
  Ref<XError> error;
  EXPECT_FALSE(f->saveChanges(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(before, bytesOf(file));
  f->dispose();
}

// A save that changes no sample copies the samples' bytes instead of
// converting them: the file must come out byte for byte as the converting
// export writes it (header, metadata chunks, pad bytes, sizes).
TEST_F(SaveExportTest, SaveWithoutSampleChangesMatchesTheConvertingExportByteForByte) {
  struct Case {
    const char* name;
    const char* soxArgs;      // of the file sox makes
    const char* convertArgs;  // sndfile-convert of sox's WAV into the file, or nullptr
    bool copiesBytes;         // whether the samples take the byte copy
  };
  const Case cases[] = {
      {"w16.wav", "-c 2 -b 16", nullptr, true},
      {"w24.wav", "-c 2 -b 24", nullptr, true},
      {"w8-odd.wav", "-c 1 -b 8 -e unsigned", nullptr, true},  // odd data size: a pad byte
      {"a16.aiff", "-c 2 -b 16", nullptr, true},
      {"a24.aiff", "-c 3 -b 24", nullptr, true},
      {"a8.aiff", "-c 2 -b 8 -e signed", nullptr, true},
      {"c24.caf", "-c 2 -b 16", "-pcm24", true},
      {"c16.caf", "-c 1 -b 16", "-pcm16", true},
      {"r16.rf64", "-c 2 -b 16", "-pcm16", true},
      {"w32.wav", "-c 2 -b 32", nullptr, false},           // 32-bit integers lose bits as floats
      {"f32.wav", "-c 2 -e float -b 32", nullptr, false},  // a peak chunk from the samples
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = path(std::string("orig-") + c.name);
    const std::string tone = " synth 0.3001 sine 440 sine 661 vol 0.5";
    if (c.convertArgs) {
      const std::string made = path(std::string("made-") + c.name + ".wav");
      ASSERT_EQ(0, sox("-n -r 44100 " + std::string(c.soxArgs) + " " + made + tone));
      ASSERT_EQ(0, brevtest::RunCommand("sndfile-convert " + std::string(c.convertArgs) + " " + made + " " + original));
      // A CAF takes the byte order our writer gives it in a first save.
      Ref<XExtAFPhysicalFile> first = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(original).get(), 3);
      ASSERT_TRUE(first);
      Ref<XError> error;
      ASSERT_TRUE(first->saveChanges(&error));
      first->dispose();
    } else {
      ASSERT_EQ(0, sox("-n -r 44100 " + std::string(c.soxArgs) + " " + original + tone));
    }
    const std::string saved = path(std::string("saved-") + c.name);
    const std::string exported = path(std::string("exported-") + c.name);
    fs::copy_file(original, saved);

    // One file with a loop goes both ways: the converting export into a new
    // file of its format, then the save. (Not markers: each write gives
    // them new IDs.)
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(saved).get(), 3);
    ASSERT_TRUE(f);
    f->setAudioLoop(makeRef<XAudioLoop>(1001, 6000, 0));
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(f->audioFileType(), f->numOfChannels(), uint32_t(f->sampleRate()), f->numOfBitsPerSample(),
                             &asbd);
    Ref<XPhysicalAudioFile> writer =
        XAudioFileFactory::fileWriter(CfURL::fromFilePath(exported).get(), f->audioFileType(), &asbd);
    ASSERT_TRUE(writer);
    auto* created = dynamic_cast<XExtAFPhysicalFile*>(writer.get());
    ASSERT_TRUE(created);
    EXPECT_EQ(c.copiesBytes, created->canTakeSampleBytesOf(*f));
    ASSERT_EQ(0, f->exportToAudioFile(writer.get(), nullptr));
    writer->dispose();
    Ref<XError> error;
    ASSERT_TRUE(f->saveChanges(&error));
    f->dispose();

    const std::vector<char> savedBytes = bytesOf(saved);
    EXPECT_EQ(sndfileFrames(original), sndfileFrames(saved));
    // (A float file's peak chunk holds the time it was written.)
    if (!c.copiesBytes) continue;
    EXPECT_TRUE(savedBytes == bytesOf(exported)) << savedBytes.size() << " vs " << fs::file_size(exported);
    EXPECT_EQ(soxFloats(original), soxFloats(saved));
    const std::string name = c.name;
    if (name.find("rf64") != std::string::npos || name.find("caf") != std::string::npos) continue;  // keep no loop
    EXPECT_GT(savedBytes.size(), fs::file_size(original)) << "the loop was written";
    Ref<XExtAFPhysicalFile> back = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(saved).get(), 1);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->audioLoop());
    EXPECT_EQ(1001u, back->audioLoop()->loopStart());
    EXPECT_EQ(6000u, back->audioLoop()->loopLength());
    back->dispose();
  }
}

TEST_F(SaveExportTest, ExportSelectionToMonoCAFTakesTheSecondChannel) {
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + path("s.wav") + " synth 1 sine 440 sine 1000 vol 0.5"));
  ASSERT_EQ(0, sox(path("s.wav") + " " + path("ref.caf") + " remix 2 trim 1000s 30000s"));
  Ref<XExtAFPhysicalFile> src = XExtAFPhysicalFile::physicalFileByURL(url("s.wav").get(), 1);
  ASSERT_TRUE(src);
  src->addGenericMarker(makeRef<XAudioMarker>(500, CfString::fromUTF8("before"), -1, 0));
  src->addGenericMarker(makeRef<XAudioMarker>(1100, CfString::fromUTF8("inside"), -1, 0));
  src->setAudioLoop(true, 0, 40000);  // reaches outside the selection

  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXAudioFileTypeCAF, 1, 44100, -32, &asbd);
  Ref<XPhysicalAudioFile> dst = XAudioFileFactory::fileWriter(url("out.caf").get(), kXAudioFileTypeCAF, &asbd);
  ASSERT_TRUE(dst);
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(1, 1000, 30000);
  ASSERT_EQ(0, src->exportToAudioFile(dst.get(), sel.get()));
  dst->dispose();

  std::string info;
  ASSERT_EQ(0, brevtest::RunCommand("soxi -s " + path("out.caf"), &info));
  EXPECT_EQ(30000, std::stol(info));
  std::string channels;
  ASSERT_EQ(0, brevtest::RunCommand("soxi -c " + path("out.caf"), &channels));
  EXPECT_EQ(1, std::stol(channels));
  EXPECT_EQ(soxFloats(path("ref.caf")), soxFloats(path("out.caf")));

  Ref<XExtAFPhysicalFile> back = XExtAFPhysicalFile::physicalFileByURL(url("out.caf").get(), 1);
  ASSERT_TRUE(back);
  ASSERT_EQ(1u, back->numOfGenericMarkers());
  EXPECT_EQ(100u, dynamic_cast<XAudioMarker*>(back->genericMarkersList()->objectAt(0))->position());
  EXPECT_FALSE(back->isAudioLoopOn());
}

TEST_F(SaveExportTest, ExportConvertsTheRateAndRefusesAMissingDestination) {
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -b 16 " + path("r.wav") + " synth 0.1 sine 440"));
  Ref<XExtAFPhysicalFile> src = XExtAFPhysicalFile::physicalFileByURL(url("r.wav").get(), 1);
  ASSERT_TRUE(src);
  EXPECT_EQ(kCXErrNilP, src->exportToAudioFile(nullptr, nullptr));

  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXAudioFileTypeWAVE, 1, 88200, 16, &asbd);
  Ref<XPhysicalAudioFile> dst = XAudioFileFactory::fileWriter(url("r2.wav").get(), kXAudioFileTypeWAVE, &asbd);
  ASSERT_TRUE(dst);
  // Twice the rate: twice the frames, through the offline resampler.
  EXPECT_EQ(0, src->exportToAudioFile(dst.get(), nullptr));
  EXPECT_EQ(8820u, dst->numOfFrames());
  dst->dispose();
}

TEST_F(SaveExportTest, RevertChecksTheSourceBeforeClosing) {
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -b 16 " + path("v.wav") + " synth 0.1 sine 440"));
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(url("v.wav").get(), 1);
  ASSERT_TRUE(f);
  EXPECT_EQ(0, f->revert());
  EXPECT_EQ(4410u, f->numOfFrames());
  fs::remove(path("v.wav"));
  EXPECT_EQ(kCXErrIErr, f->revert());
  EXPECT_TRUE(f->isOpen());
  EXPECT_EQ(4410u, f->numOfFrames());
}

TEST_F(SaveExportTest, RevertOfAnEditedFileDropsTheEdits) {
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + path("e.wav") + " synth 1 sine 440"));
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url("e.wav").get());
  ASSERT_TRUE(a);
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 0, 1000);
  ASSERT_EQ(0, a->cut(sel.get(), false));
  EXPECT_EQ(43100u, a->numOfFrames());
  EXPECT_EQ(0, a->revert());
  EXPECT_EQ(44100u, a->numOfFrames());
}

}  // namespace
