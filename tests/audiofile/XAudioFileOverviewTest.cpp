// Overviews checked against sox: every stored value and every peak request
// is compared with min/max windows computed here from sox's float output.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XFile.h"
#include "audiofile/XOverviewBuffer.h"
#include "core/CXException.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioProjectDocument.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Samples of a file as sox decodes them, per channel.
struct Samples {
  uint32_t channels = 0;
  uint64_t frames = 0;
  std::vector<std::vector<float>> data;
  // Zero past the end, as the overview pads its last step.
  float at(uint32_t c, uint64_t k) const { return k < frames ? data[c][k] : 0.0f; }
};

// Has sox decode the file to raw 32-bit little-endian floats, interleaved by frame, and splits
// them by channel. Each call with the same dir writes the same ref.f32, which is harmless because
// the values are copied into memory before returning. The checks use EXPECT because a fatal gtest
// assertion cannot sit in a function that returns a value.
Samples soxSamples(const std::string& path, uint32_t channels, const brevtest::TempDir& dir) {
  const std::string raw = dir.file("ref.f32");
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("sox '" + path + "' -t raw -e floating-point -b 32 -L '" + raw + "'", &out), 0) << out;
  std::vector<float> values(fs::file_size(raw) / 4);
  std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * 4));
  Samples s;
  s.channels = channels;
  // channels has to be the file's real channel count: it divides the interleaved values into
  // frames, and a wrong count would shift samples between channels.
  s.frames = values.size() / channels;
  s.data.assign(channels, std::vector<float>(s.frames));
  for (uint64_t k = 0; k < s.frames; ++k)
    for (uint32_t c = 0; c < channels; ++c) s.data[c][k] = values[k * channels + c];
  return s;
}

// Min and max of channel c over frames [a, b) (zeros past the end).
std::pair<float, float> window(const Samples& s, uint32_t c, uint64_t a, uint64_t b) {
  // Starts from the first sample, not from infinities. std::min and std::max keep their first
  // argument unless the second is strictly better, so of two equal zeros the earlier stays, a
  // leading NaN is never displaced and a later NaN is passed over. Swapping the arguments would
  // change all of that.
  float mn = s.at(c, a), mx = mn;
  for (uint64_t k = a + 1; k < b; ++k) {
    mn = std::min(mn, s.at(c, k));
    mx = std::max(mx, s.at(c, k));
  }
  return {mn, mx};
}

// One stored value covers 32 frames, rounded up: 0 frames give 0 steps, 32 give 1 and 33 give 2.
uint64_t stepsOf(uint64_t frames) { return (frames + 31) / 32; }

// A RAM point: its steps, or 0 for a point past the last step.
std::pair<float, float> ramPoint(const Samples& s, uint32_t c, uint64_t k) {
  // end is the length padded to whole steps, so the zeros that fill the last step count towards
  // its point. For 10000 frames it is 313 * 32 = 10016, and point 9 covers frames 9216 to 10015.
  const uint64_t a = k * 1024, end = stepsOf(s.frames) * 32;
  // Reached when the length is a multiple of 1024: 2048 frames give a buffer of three points, and
  // point 2 would start at frame 2048, right at the end.
  if (a >= end) return {0.0f, 0.0f};
  return window(s, c, a, std::min(a + 1024, end));
}

std::vector<float> fileValues(XFile* f) {
  std::vector<float> v(f->length() / 4);
  // The read takes its byte count by pointer, hence a variable and not a constant.
  uint64_t n = v.size() * 4;
  // An empty file has nothing to read, and data() of an empty vector may be null.
  if (n) {
    EXPECT_EQ(f->readBytesAt(0, v.data(), &n), 0);
  }
  return v;
}

// Files are ordered by channel, min before max: index 2c holds the mins of channel c and 2c + 1
// its maxs.
std::vector<float> valuesOf(const XAudioFileOverview& o, size_t i) {
  return fileValues(dynamic_cast<XFile*>(o.overviewFiles()->objectAt(i)));
}

// gtest makes a new fixture for each test, so stored overviews, the project and the factory's
// registry do not carry over from one test to the next.
class OverviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    project = makeRef<XAudioProjectDocument>();
    factory = project->audioFileFactory();
    // The folder is made before the project is told of it, so tests can store overviews at once.
    fs::create_directories(dir.path() / "Overviews");
    project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath((dir.path() / "Overviews").string(), true));
  }

  // Makes a test file with sox and returns its path. A synth length ending in s counts samples,
  // not seconds, so the tests know the exact number of frames. A failed run is recorded but does
  // not stop the caller.
  std::string sox(const std::string& name, const std::string& args, const std::string& synth) {
    const std::string path = dir.file(name);
    std::string out;
    // The format goes on the null input too, so sox makes the samples at
    // the file's rate instead of resampling them.
    EXPECT_EQ(brevtest::RunCommand("sox " + args + " -n " + args + " '" + path + "' " + synth, &out), 0) << out;
    return path;
  }

  static Ref<CfURL> url(const std::string& path) { return CfURL::fromFilePath(path); }

  // Every overview value and RAM point equals its window of the samples.
  static void expectMatches(const XAudioFileOverview& o, const Samples& s) {
    // A failed ASSERT here leaves this helper alone; the calling test carries on.
    ASSERT_EQ(o.overviewFiles()->count(), 2 * size_t(s.channels));
    for (uint32_t c = 0; c < s.channels; ++c) {
      const std::vector<float> mins = valuesOf(o, 2 * c), maxs = valuesOf(o, 2 * c + 1);
      ASSERT_EQ(mins.size(), stepsOf(s.frames));
      ASSERT_EQ(maxs.size(), stepsOf(s.frames));
      for (uint64_t k = 0; k < mins.size(); ++k) {
        const auto [mn, mx] = window(s, c, k * 32, k * 32 + 32);
        // Compared exactly, with no tolerance. Float equality treats +0 and -0 as equal and a NaN
        // as unequal to itself, so data with such samples needs the bitwise test further down.
        ASSERT_EQ(mins[k], mn) << "channel " << c << " value " << k;
        ASSERT_EQ(maxs[k], mx) << "channel " << c << " value " << k;
      }
      const XOverviewBuffer& ram = *o.mRAMOverviewBuffer();
      // One point more than the whole 1024-frame blocks: 1000 frames give 1 point, 10007 give 10,
      // and 2048 give 3, the last of them zero.
      ASSERT_EQ(ram.bufferLength(), (s.frames >> 10) + 1);
      for (uint64_t k = 0; k < ram.bufferLength(); ++k) {
        const auto [mn, mx] = ramPoint(s, c, k);
        ASSERT_EQ(ram.bufferArray()[2 * c][k], mn) << "point " << k;
        ASSERT_EQ(ram.bufferArray()[2 * c + 1][k], mx) << "point " << k;
      }
    }
  }

  // Declared first and so destroyed last, after the factory and project references have been
  // released.
  brevtest::TempDir dir;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioFileFactory> factory;
};

TEST_F(OverviewTest, BuildEqualsSoxWindows) {
  struct Row {
    const char* name;
    const char* args;
    uint32_t channels;
    const char* synth;
  };
  // The lengths pick different endings. 10007 frames make 313 steps with 9 frames of padding in
  // the last; 1000 make 32 steps with 24 of padding; 2048 make exactly 64 steps and leave the
  // third RAM point past the end.
  const Row rows[] = {
      {"s16.wav", "-r 44100 -c 2 -b 16", 2, "synth 10007s sine 440 whitenoise vol 0.7"},
      {"s24.aiff", "-r 48000 -c 1 -b 24", 1, "synth 1000s pinknoise"},  // one RAM point, 32 values
      {"s24.wav", "-r 48000 -c 3 -b 24", 3, "synth 2048s sine 100 sine 200 square 30"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = sox(r.name, r.args, r.synth);
    Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
    ASSERT_TRUE(file);
    // Built with no factory, so the values come from the audio and not from overviews stored in
    // the project.
    Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(file.get(), nullptr);
    EXPECT_FALSE(o->shouldRebuildOverviews());
    expectMatches(*o, soxSamples(path, r.channels, dir));
  }
}

// Where the order of a step's scan shows in its values: of a +0 and a -0 the
// first is kept, and a NaN counts only as a step's first value. A float file
// written by libsndfile, its step values compared bit for bit.
TEST_F(OverviewTest, StepValuesKeepTheScansZerosAndNaNs) {
  const float nan = std::nanf("");
  std::vector<std::vector<float>> steps;
  // Adds one full step of 32 samples: all set to fill, then the listed positions overwritten. Each
  // call stays aligned to a step because each adds exactly 32.
  auto step = [&](float fill, std::initializer_list<std::pair<int, float>> at) {
    std::vector<float> v(32, fill);
    for (const auto& [k, x] : at) v[size_t(k)] = x;
    steps.push_back(v);
  };
  // +0 comes first, so min and max are both +0; in the next step -0 leads and both are -0.
  step(0.0f, {{7, -0.0f}});
  step(0.0f, {{0, -0.0f}});
  // The min is the +0 at 20, not the later -0 at 25; the max is 0.5.
  step(0.25f, {{20, 0.0f}, {25, -0.0f}, {3, 0.5f}});
  // Here the zeros compete for the max: the -0 at 3 wins over the +0 at 9. The min is -0.75.
  step(-0.25f, {{3, -0.0f}, {9, 0.0f}, {30, -0.75f}});
  // With the NaN in front, both values are NaN and the 0.75 is never taken.
  step(0.5f, {{0, nan}, {6, 0.75f}});
  // One place later the NaN has no effect: min -0.75, max 0.5. The next two steps put it in the
  // middle and at the very end.
  step(0.5f, {{1, nan}, {6, -0.75f}});
  step(0.5f, {{5, nan}, {4, 0.875f}});
  // The min is -1.5, so samples beyond full scale have to come through unclipped.
  step(-0.5f, {{31, nan}, {16, -1.5f}});
  uint32_t seed = 12345;
  for (int n = 0; n < 70; ++n) {
    std::vector<float> v(32);
    for (float& x : v) {
      // Unsigned arithmetic wraps by definition, and the fixed seed gives the same samples on each
      // run.
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits, shifted to run from -2^23 to 2^23 - 1 and divided by 2^23, fall in [-1,
      // 1). Each result fits a float exactly, so no rounding blurs the comparison.
      x = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    }
    steps.push_back(v);
  }
  std::vector<float> samples;
  for (const auto& v : steps) samples.insert(samples.end(), v.begin(), v.end());
  // Seven samples and 25 zeros of padding: the NaN is not first, so the step gives min -0.25 and
  // max 0.75. With the 78 full steps before it the file has 2503 frames and 79 values.
  samples.insert(samples.end(), {0.5f, -0.25f, 0.125f, nan, 0.75f, -0.0f, 0.25f});  // a partial last step

  const std::string path = dir.file("edges.wav");
  SF_INFO info{0, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0};
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(out);
  ASSERT_EQ(sf_writef_float(out, samples.data(), sf_count_t(samples.size())), sf_count_t(samples.size()));
  // The file must be closed before it is opened for reading, since closing completes the header
  // and flushes the data.
  ASSERT_EQ(sf_close(out), 0);

  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
  ASSERT_TRUE(file);
  Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(file.get(), nullptr);
  // The reference is the sample vector itself, not sox's output: sox handles samples as integers,
  // which would lose the NaNs and the sign of zero.
  Samples s;
  s.channels = 1;
  s.frames = samples.size();
  s.data = {samples};
  const std::vector<float> mins = valuesOf(*o, 0), maxs = valuesOf(*o, 1);
  ASSERT_EQ(mins.size(), stepsOf(s.frames));
  ASSERT_EQ(maxs.size(), stepsOf(s.frames));
  for (uint64_t k = 0; k < mins.size(); ++k) {
    const auto [mn, mx] = window(s, 0, k * 32, k * 32 + 32);
    // Bits are compared because == would accept -0 for +0 and reject a NaN that matches.
    EXPECT_EQ(std::bit_cast<uint32_t>(mins[k]), std::bit_cast<uint32_t>(mn)) << "step " << k;
    EXPECT_EQ(std::bit_cast<uint32_t>(maxs[k]), std::bit_cast<uint32_t>(mx)) << "step " << k;
  }
}

// Recomputes each pixel by the rule for its zoom: repeated frames below 1 frame per pixel, samples
// below 32, stored values below 1024, and RAM points from there on. The 300001 frames are long
// enough that none of the requests runs past the end.
TEST_F(OverviewTest, PeakRequestsAtEveryZoomMatchTheirWindows) {
  const std::string path = sox("zoom.wav", "-r 44100 -c 2 -b 16", "synth 300001s sine 30 whitenoise vol 0.8");
  const Samples s = soxSamples(path, 2, dir);
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
  ASSERT_TRUE(file);
  Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(file.get(), nullptr);

  struct Zoom {
    int32_t id;  // frames per pixel, or -k for k pixels per frame
    uint64_t from;
  };
  // The rows lie on both sides of the limits at 1, 32 and 1024. They also include starts that fall
  // inside a step or a point, and zooms such as 100 and 1536 that are not whole multiples of the
  // unit below them.
  const Zoom zooms[] = {{-4, 123},    {1, 5000},   {7, 77},      {31, 1},      {32, 64},     {64, 1000},
                        {100, 33333}, {183, 4000}, {1024, 2048}, {1536, 4096}, {2048, 5000}, {4096, 0}};
  const uint64_t n = 60;
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(z.id);
    Ref<XOverviewBuffer> req = makeRef<XOverviewBuffer>(2, 512, z.from, z.id);
    ASSERT_EQ(o->overviews(req.get(), n), 0);
    const float f = req->numOfFramesPerPixel();
    for (uint32_t c = 0; c < 2; ++c) {
      for (uint64_t i = 0; i < n; ++i) {
        std::pair<float, float> want;
        if (f < 1) {
          // With four pixels per frame from frame 123, pixels 0 to 3 show frame 123 and pixels 4
          // to 7 show frame 124. Min and max are the same sample.
          const uint64_t frame = z.from + i / uint64_t(std::lround(1 / f));
          want = {s.at(c, frame), s.at(c, frame)};
        } else if (f < 32) {
          // Read from the samples, so the start needs no alignment: at 7 frames per pixel from 77,
          // pixel 2 covers frames 91 to 97.
          const uint64_t a = z.from + i * uint64_t(f);
          want = window(s, c, a, a + uint64_t(f));
        } else if (f < 1024) {
          // Pixels start on the exact value, q values wide.
          const uint64_t q = uint64_t(f) / 32, first = z.from / 32 + uint64_t(std::floor(double(i) * f / 32));
          // At 100 frames per pixel from 33333, first is 1041 and q is 3, so pixel 0 covers values
          // 1041 to 1043. Positions advance by 3.125 values while the width stays 3: pixel 7 ends
          // at value 1064, pixel 8 starts at 1066, and 1065 belongs to neither.
          want = window(s, c, first * 32, (first + q) * 32);
        } else {
          // Points per pixel, possibly fractional: 1536 frames give 1.5.
          const double step = double(uint64_t(f)) / 1024;
          // The start is rounded down to a multiple of step, so pixels keep to one grid. At 1536
          // from frame 4096, 4 / 1.5 rounds down to 2 and p starts at 3: pixel 0 shows point 3,
          // which lies before the requested frame.
          const double p = std::floor(double(z.from) / 1024 / step) * step + double(i) * step;
          // The width is the whole part of step. At 1.5 points per pixel each pixel shows one
          // point: 3, 4, 6, 7 and so on, passing over 5.
          const uint64_t k0 = uint64_t(std::floor(p)), w = uint64_t(std::floor(step));
          want = ramPoint(s, c, k0);
          for (uint64_t k = k0 + 1; k < k0 + w; ++k) {
            const auto pt = ramPoint(s, c, k);
            want = {std::min(want.first, pt.first), std::max(want.second, pt.second)};
          }
        }
        ASSERT_EQ(req->bufferArray()[2 * c][i], want.first) << "pixel " << i;
        ASSERT_EQ(req->bufferArray()[2 * c + 1][i], want.second) << "pixel " << i;
      }
    }
  }
}

TEST_F(OverviewTest, RequestEdges) {
  const std::string path = sox("edge.wav", "-r 44100 -c 1 -b 16", "synth 10000s sine 1000");
  Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
  ASSERT_TRUE(file);
  Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(file.get(), nullptr);
  const Samples s = soxSamples(path, 1, dir);

  // 0 pixels: untouched. Zoom 0: cleared, still 0.
  Ref<XOverviewBuffer> req = makeRef<XOverviewBuffer>(1, 16, 0, 1);
  // A marker, so that an untouched buffer can be told from one written with zeros.
  req->bufferArray()[0][0] = 0.5f;
  EXPECT_EQ(o->overviews(req.get(), 0), 0);
  EXPECT_EQ(req->bufferArray()[0][0], 0.5f);
  // The marker from the first request is still there, which is what lets the next check show the
  // clearing.
  req->setFramesPerPixelID(0);
  EXPECT_EQ(o->overviews(req.get(), 4), 0);
  EXPECT_EQ(req->bufferArray()[0][0], 0.0f);

  // Four pixels per frame: 10 pixels read 3 frames and write 12; a buffer
  // of 12 takes them, one of 10 cannot.
  Ref<XOverviewBuffer> fits = makeRef<XOverviewBuffer>(1, 12, 100, -4);
  // The frame count is rounded up and whole frames are written: frames 100, 101 and 102 at four
  // pixels each make 12, more than the 10 asked for. A caller has to leave room for that.
  EXPECT_EQ(o->getOverviewsFromFile(fits.get(), 10), 0);
  EXPECT_EQ(fits->numOfValidPixels(), 12u);
  EXPECT_EQ(fits->bufferArray()[0][11], s.at(0, 102));
  Ref<XOverviewBuffer> tooSmall = makeRef<XOverviewBuffer>(1, 10, 100, -4);
  {
    // The capture is scoped to the one call that is expected to fail.
    SystemLogCapture log;
    EXPECT_EQ(o->getOverviewsFromFile(tooSmall.get(), 10), kCXErrAsrt);
  }

  // A start at the end of the file writes nothing.
  Ref<XOverviewBuffer> past = makeRef<XOverviewBuffer>(1, 16, 10000, 2);
  // Marked again: a request that writes nothing has to leave 0.25 in place.
  past->bufferArray()[0][0] = 0.25f;
  EXPECT_EQ(o->getOverviewsFromFile(past.get(), 4), 0);
  EXPECT_EQ(past->bufferArray()[0][0], 0.25f);

  // Scrolled past the RAM overview's end: 0/0, all pixels counted valid.
  Ref<XOverviewBuffer> ram = makeRef<XOverviewBuffer>(1, 32, 8192, 1024);
  // 10000 frames give ten RAM points, 0 to 9. The request starts at point 8, so pixels 0 and 1
  // have data and the other 18 lie past the end.
  ASSERT_EQ(o->overviews(ram.get(), 20), 0);
  EXPECT_EQ(ram->numOfValidPixels(), 20u);
  EXPECT_EQ(ram->bufferArray()[0][0], ramPoint(s, 0, 8).first);
  for (int i = 2; i < 20; ++i) EXPECT_EQ(ram->bufferArray()[1][i], 0.0f) << i;

  // A channel count other than the file's is refused.
  Ref<XOverviewBuffer> stereo = makeRef<XOverviewBuffer>(2, 16, 0, 64);
  SystemLogCapture log;
  EXPECT_EQ(o->overviews(stereo.get(), 4), kCXErrIErr);
}

// An editable file with its overview, through the factory.
class EditedOverviewTest : public OverviewTest {
protected:
  // Returns null if the file could not be opened as an editable one; the EXPECT records that
  // without stopping, so callers assert on the result before using it.
  Ref<XEditablePhysicalAudioFile> open(const std::string& path) {
    Ref<XPhysicalAudioFile> f = factory->physicalFileByURL(url(path).get(), true, true);
    auto e = refCast<XEditablePhysicalAudioFile>(f);
    EXPECT_TRUE(e && e->hasGraphicOverview());
    return e;
  }

  // A fresh build of the edited file, to compare with.
  Ref<XAudioFileOverview> rebuilt(XEditablePhysicalAudioFile* f) { return makeRef<XAudioFileOverview>(f, nullptr); }

  // Compares the first count values of each file; SIZE_MAX means all that b has. b is the
  // reference: extra values at the end of a go unnoticed, so where length matters it is checked
  // separately.
  static void expectSameValues(const XAudioFileOverview& a, const XAudioFileOverview& b, size_t count) {
    ASSERT_EQ(a.overviewFiles()->count(), b.overviewFiles()->count());
    for (size_t i = 0; i < a.overviewFiles()->count(); ++i) {
      const std::vector<float> va = valuesOf(a, i), vb = valuesOf(b, i);
      const size_t upTo = std::min(count, vb.size());
      ASSERT_GE(va.size(), upTo);
      for (size_t k = 0; k < upTo; ++k) ASSERT_EQ(va[k], vb[k]) << "file " << i << " value " << k;
    }
  }
};

TEST_F(EditedOverviewTest, AlignedCutAndInsertEqualARebuild) {
  const std::string path = sox("edit.wav", "-r 44100 -c 2 -b 16", "synth 32000s sine 300 whitenoise vol 0.6");
  const std::string insertPath = sox("ins.wav", "-r 44100 -c 2 -b 16", "synth 3200s square 50 vol 0.9");
  Ref<XEditablePhysicalAudioFile> f = open(path);
  ASSERT_TRUE(f);
  // 3200 is 100 steps of 32, so the samples after the cut keep their places within their steps,
  // and moving the old values gives the same result as computing them anew.
  ASSERT_EQ(f->cut(makeRef<XAudioSelection>(-1, 3200, 3200).get(), false), 0);
  Ref<XAudioFileOverview> o = f->audioFileOverview();
  // A fast edit leaves the overview marked for rebuilding even though its values are already
  // right; the slow path further down clears the mark.
  EXPECT_TRUE(o->shouldRebuildOverviews());
  Ref<XAudioFileOverview> ref = rebuilt(f.get());
  expectSameValues(*o, *ref, SIZE_MAX);
  // Catches leftover values at the end, which the comparison above would let pass.
  EXPECT_EQ(valuesOf(*o, 0).size(), valuesOf(*ref, 0).size());
  // Array 3 holds the maxs of the second channel, so the RAM overview has to follow the edit as
  // well as the files.
  for (uint32_t i = 0; i < o->mRAMOverviewBuffer()->bufferLength(); ++i)
    ASSERT_EQ(o->mRAMOverviewBuffer()->bufferArray()[3][i], ref->mRAMOverviewBuffer()->bufferArray()[3][i]) << i;

  Ref<XExtAFPhysicalFile> ins = XExtAFPhysicalFile::physicalFileByURL(url(insertPath).get(), 1);
  // 6400 is step 200 and the insert is 100 steps long, so both seams fall on step borders. The
  // 28800 frames left by the cut become 32000 again.
  ASSERT_EQ(f->insert(6400, ins.get(), false), 0);
  EXPECT_EQ(f->numOfFrames(), 32000u);
  // o was fetched before the insert and is still the file's overview: edits update it in place.
  expectSameValues(*o, *rebuilt(f.get()), SIZE_MAX);
}

TEST_F(EditedOverviewTest, UnalignedInsertStartsOnItsStep) {
  const std::string path = sox("edit.wav", "-r 44100 -c 1 -b 16", "synth 10000s sine 300 whitenoise vol 0.6");
  const std::string insertPath = sox("ins.wav", "-r 44100 -c 1 -b 16", "synth 5000s square 50 vol 0.9");
  Ref<XEditablePhysicalAudioFile> f = open(path);
  ASSERT_TRUE(f);
  Ref<XExtAFPhysicalFile> ins = XExtAFPhysicalFile::physicalFileByURL(url(insertPath).get(), 1);
  // The insert ends at frame 3000 + 5000 = 8000, which is step 250 exactly, and the comparison
  // stops there. The old tail has moved by 5000 frames, or 156.25 steps, so its old windows no
  // longer line up with the new steps.
  ASSERT_EQ(f->insert(3000, ins.get(), false), 0);
  // Values 0..92 are the old head, 93..249 the new material read from frame
  // 2976 (the step holding 3000): all equal a rebuild.
  expectSameValues(*f->audioFileOverview(), *rebuilt(f.get()), 250);
}

TEST_F(EditedOverviewTest, SlowPathRebuildsAndUndoRestoresTheFiles) {
  const std::string path = sox("undo.wav", "-r 44100 -c 1 -b 16", "synth 9000s sine 300 vol 0.6");
  Ref<XEditablePhysicalAudioFile> f = open(path);
  ASSERT_TRUE(f);
  Ref<XAudioFileOverview> o = f->audioFileOverview();
  // A copy of the values in memory, independent of what later happens to the files.
  const std::vector<float> before = valuesOf(*o, 1);
  Ref<CfDictionary> state = CfDictionary::make(true);
  // The state has to be captured before the edit, while the overview still names its old files.
  ASSERT_TRUE(o->prepareUndoState(*state, nullptr, nullptr));

  // The switch is static and so shared by all overviews in the process. It is turned back on
  // before the cut's status is asserted, because a failed ASSERT leaves the test at once and would
  // keep it off for the tests that follow.
  XAudioFileOverview::setUseFastRebuildForGraphicOvrw(false);
  const OSStatus cut = f->cut(makeRef<XAudioSelection>(-1, 100, 1000).get(), false);
  XAudioFileOverview::setUseFastRebuildForGraphicOvrw(true);
  ASSERT_EQ(cut, 0);
  EXPECT_FALSE(o->shouldRebuildOverviews());  // the slow path rebuilt it all
  expectSameValues(*o, *rebuilt(f.get()), SIZE_MAX);

  // Only the overview is undone, not the audio, so the result is compared with the values saved
  // before the cut and not with a rebuild of the file.
  ASSERT_TRUE(o->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(valuesOf(*o, 1), before);

  Ref<XError> error;
  // An empty state is refused with an error object whose code is 0, so failure has to be read from
  // the return value and not from the code.
  EXPECT_FALSE(o->doUndoState(*CfDictionary::make(true), &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 0);
}

// The scratch overview files stay while the overview or an undo step names
// them, and go with the last of these: the undo step's files after the edit
// and the undo, the edit's files after the undo and when the file closes.
TEST_F(EditedOverviewTest, ScratchFilesGoWithTheLastOverviewOrUndoStepNamingThem) {
  const std::string path = sox("held.wav", "-r 44100 -c 2 -b 16", "synth 9000s sine 300 vol 0.6");
  Ref<XEditablePhysicalAudioFile> f = open(path);
  ASSERT_TRUE(f);
  Ref<XAudioFileOverview> o = f->audioFileOverview();
  // Collects plain strings, not file references, so the lists do not themselves keep any file
  // alive.
  auto paths = [](const XAudioFileOverview& ov) {
    std::vector<std::string> out;
    for (size_t i = 0; i < ov.overviewFiles()->count(); ++i)
      out.push_back(dynamic_cast<XFile*>(ov.overviewFiles()->objectAt(i))->fullPathName());
    return out;
  };
  auto onDisk = [](const std::vector<std::string>& files) {
    size_t n = 0;
    for (const std::string& p : files) n += fs::exists(p) ? 1 : 0;
    return n;
  };
  const std::vector<std::string> before = paths(*o);
  ASSERT_EQ(before.size(), 4u);
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(o->prepareUndoState(*state, nullptr, nullptr));
  ASSERT_EQ(f->cut(makeRef<XAudioSelection>(-1, 640, 3200).get(), false), 0);
  const std::vector<std::string> cut = paths(*o);
  // The edit writes to new files instead of over the old ones; the undo step depends on this,
  // since it holds the files and not a copy of their values.
  ASSERT_NE(cut, before);
  EXPECT_EQ(onDisk(before), 4u) << "the undo step's files went before the step";
  EXPECT_EQ(onDisk(cut), 4u);

  // The overview goes back to the earlier files, which leaves the cut's files with no holder.
  ASSERT_TRUE(o->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(paths(*o), before);
  EXPECT_EQ(onDisk(cut), 0u) << "the cut's overview files stay with nothing naming them";
  // Drops the undo step. The overview names the same files by now, so they have to survive it.
  state = {};
  EXPECT_EQ(onDisk(before), 4u) << "the overview's own files went";

  // This time no undo step was prepared, so the cut releases the earlier files immediately.
  ASSERT_EQ(f->cut(makeRef<XAudioSelection>(-1, 0, 320).get(), false), 0);
  const std::vector<std::string> last = paths(*o);
  EXPECT_EQ(onDisk(before), 0u);
  // The file leaves the factory's list and both local references are dropped, so the test no
  // longer holds anything that names the last set.
  ASSERT_TRUE(factory->removePhysicalFileFromList(f));
  o = {};
  f = {};
  EXPECT_EQ(onDisk(last), 0u) << "a closed file's overview files stay";
}

// ---- the project's stored overview files ----

TEST_F(OverviewTest, ProjectStoresAndReusesOverviewFiles) {
  const std::string path = sox("Drums.aif", "-r 44100 -c 2 -b 16", "synth 5000s whitenoise");
  const Samples s = soxSamples(path, 2, dir);
  Ref<XPhysicalAudioFile> f = factory->physicalFileByURL(url(path).get(), true, true);
  ASSERT_TRUE(f && f->hasGraphicOverview());
  // Stored names count from 1 while the array counts from 0: \"Drums - 2\" is index 1, the maxs of
  // the first channel.
  for (int k = 1; k <= 4; ++k)
    EXPECT_TRUE(fs::exists(dir.path() / "Overviews" / ("Drums - " + std::to_string(k) + ".overview"))) << k;
  EXPECT_EQ(factory->overview(f.get()).get(), f->audioFileOverview().get());

  // A second overview takes the stored files as they are, without the audio:
  // a marked value shows it.
  const fs::path max1 = dir.path() / "Overviews" / "Drums - 2.overview";
  {
    // Opened for reading and writing without truncation, so four bytes change and the length stays
    // right; a file of another length would be rebuilt instead of reused.
    std::fstream io(max1, std::ios::in | std::ios::out | std::ios::binary);
    const float marked = 0.125f;
    io.write(reinterpret_cast<const char*>(&marked), 4);
  }
  EXPECT_EQ(valuesOf(*makeRef<XAudioFileOverview>(f.get(), factory.get()), 1)[0], 0.125f);

  // Stored files that do not fit the file (too few values) are rebuilt.
  fs::resize_file(max1, fs::file_size(max1) - 8);
  // The file lost 8 bytes, two of its 157 values. The marker is still at its start, so the match
  // below also shows that nothing was taken from it.
  Ref<XAudioFileOverview> fresh = makeRef<XAudioFileOverview>(f.get(), factory.get());
  expectMatches(*fresh, s);
  // The rebuilt values live in a file of their own; building an overview does not by itself write
  // over the stored one.
  EXPECT_NE(dynamic_cast<XFile*>(fresh->overviewFiles()->objectAt(1))->fullPathName(), max1.string());
}

TEST_F(OverviewTest, FilesOfTheSameNameGetTheirOwnStoredFiles) {
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "b");
  const std::string p1 = sox("a/take.wav", "-r 44100 -c 1 -b 16", "synth 3000s sine 100");
  const std::string p2 = sox("b/take.wav", "-r 44100 -c 1 -b 16", "synth 3000s whitenoise");
  // Order matters: the file opened first gets the plain name, and the second has to settle for a
  // different one.
  Ref<XPhysicalAudioFile> f1 = factory->physicalFileByURL(url(p1).get(), true, true);
  Ref<XPhysicalAudioFile> f2 = factory->physicalFileByURL(url(p2).get(), true, true);
  ASSERT_TRUE(f1 && f2);
  EXPECT_EQ(factory->overviewFileNameSeedByPhysicalFile(f1.get()), "take");
  const std::string seed2 = factory->overviewFileNameSeedByPhysicalFile(f2.get());
  EXPECT_NE(seed2, "take");
  EXPECT_EQ(factory->overviewFileNameSeedByPhysicalFile(f2.get()), seed2);  // stable
  // Each stored set is its own file's.
  expectMatches(*makeRef<XAudioFileOverview>(f1.get(), factory.get()), soxSamples(p1, 1, dir));
  expectMatches(*makeRef<XAudioFileOverview>(f2.get(), factory.get()), soxSamples(p2, 1, dir));
}

TEST_F(OverviewTest, RegistryAndStoredFileOperations) {
  const std::string path = sox("Drums.aif", "-r 44100 -c 2 -b 16", "synth 2000s sine 50");
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
  ASSERT_TRUE(f);
  Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(f.get(), factory.get());

  // Building an overview with a factory does not register it; that takes addOverview, which
  // refuses the same overview a second time.
  EXPECT_FALSE(factory->overview(f.get()));
  EXPECT_TRUE(factory->addOverview(o));
  EXPECT_FALSE(factory->addOverview(o));
  EXPECT_EQ(factory->overview(f.get()).get(), o.get());
  EXPECT_EQ(factory->overviewFileURLByPhysicalFile(f.get(), 3)->path(),
            (dir.path() / "Overviews" / "Drums - 3.overview").string());

  // Three files for a stereo file: refused, nothing copied.
  Ref<CfArray> three = o->overviewFiles()->mutableCopy();
  // Works on a copy, so the overview keeps its four files. Index 3 is the max file of the second
  // channel.
  three->removeAt(3);
  EXPECT_FALSE(factory->replaceProjectOverviewFiles(f.get(), three.get()));
  EXPECT_FALSE(factory->projectOverviewFilesExist(f.get()));

  ASSERT_EQ(o->saveAudioFileOverviews(), 0);
  EXPECT_TRUE(factory->projectOverviewFilesExist(f.get()));
  Ref<CfArray> stored = CfArray::make();
  ASSERT_TRUE(factory->projectOverviewFiles(f.get(), stored.get()));
  ASSERT_EQ(stored->count(), 4u);
  // Saving the stored files onto themselves copies nothing.
  EXPECT_TRUE(factory->replaceProjectOverviewFiles(f.get(), stored.get()));
  EXPECT_EQ(fileValues(dynamic_cast<XFile*>(stored->objectAt(2))), valuesOf(*o, 2));

  fs::remove(dir.path() / "Overviews" / "Drums - 3.overview");
  EXPECT_FALSE(factory->projectOverviewFilesExist(f.get()));
  // Three files are still on disk but two come back, and the call still returns true, so a caller
  // has to check the count itself. The array held four before, so the call replaces its contents
  // and does not append.
  ASSERT_TRUE(factory->projectOverviewFiles(f.get(), stored.get()));
  EXPECT_EQ(stored->count(), 2u);
  // Deleting does not stop at the gap left by file 3: file 4 has to go too, or the folder would
  // not be empty.
  factory->deleteProjectOverviewFiles(f.get());
  EXPECT_TRUE(fs::is_empty(dir.path() / "Overviews"));

  EXPECT_TRUE(factory->removeOverview(o));
  EXPECT_FALSE(factory->overview(f.get()));
  EXPECT_FALSE(factory->removeOverview(o));

  // Without an overview folder the project keeps nothing.
  project->setAudioFileOverviewsFolderURL(nullptr);
  EXPECT_FALSE(factory->overviewFileURLByPhysicalFile(f.get(), 1));
  EXPECT_FALSE(factory->projectOverviewFilesExist(f.get()));
  // Having no folder counts as having no files, not as a failure: the call returns true and
  // empties the array.
  EXPECT_TRUE(factory->projectOverviewFiles(f.get(), stored.get()));
  EXPECT_EQ(stored->count(), 0u);

  // Static, so it works without a project folder; the file exists on return and is empty.
  Ref<XFile> temp = XAudioFileFactory::newTempOverviewFile();
  ASSERT_TRUE(temp);
  EXPECT_EQ(fs::path(temp->fullPathName()).extension(), ".overview");
  EXPECT_EQ(temp->length(), 0u);
  EXPECT_EQ(fs::path(temp->fullPathName()).parent_path().string(), XAudioFileFactory::tempOverviewFolderURL()->path());
}

TEST_F(OverviewTest, PhysicalFileHooks) {
  const std::string path = sox("hooks.wav", "-r 44100 -c 1 -b 16", "synth 4000s sine 50");
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
  ASSERT_TRUE(f);
  Ref<XOverviewBuffer> req = makeRef<XOverviewBuffer>(1, 16, 0, 64);
  {
    // Until an overview is attached, both calls have to return an error and not crash.
    SystemLogCapture log;
    EXPECT_EQ(f->getOverviews(req.get(), 4), kCXErrIErr);
    EXPECT_EQ(f->rebuildGraphicOverview(), kCXErrIErr);
  }
  f->initGraphicOverview(factory.get());
  ASSERT_TRUE(f->hasGraphicOverview());
  ASSERT_EQ(f->getOverviews(req.get(), 4), 0);
  const Samples s = soxSamples(path, 1, dir);
  // At 64 frames per pixel from frame 0, pixel 3 covers frames 192 to 255; array 1 holds the maxs.
  EXPECT_EQ(req->bufferArray()[1][3], window(s, 0, 192, 256).second);
  // Found in the registry the second time.
  Ref<XAudioFileOverview> first = f->audioFileOverview();
  // Clears the file's own reference but not the registry's entry, so the next init has to find the
  // same object and not build another.
  f->setAudioFileOverview(nullptr);
  f->initGraphicOverview(factory.get());
  EXPECT_EQ(f->audioFileOverview().get(), first.get());
}

TEST_F(OverviewTest, LogicalFileAsksForItsOverview) {
  const std::string path = sox("logical.wav", "-r 44100 -c 2 -b 16", "synth 3000s whitenoise");
  // Opened first and without asking for an overview, so the later check on it can show that the
  // second open attached one to the shared physical file.
  Ref<XEditableAudioFile> plain = XEditableAudioFile::audioFile(url(path).get(), false, factory.get(), true);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->hasGraphicOverview());
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(url(path).get(), true, factory.get(), true);
  ASSERT_TRUE(a && a->hasGraphicOverview());
  EXPECT_TRUE(plain->hasGraphicOverview());  // one physical file, one overview
  Ref<XOverviewBuffer> req = makeRef<XOverviewBuffer>(2, 8, 64, 32);
  ASSERT_EQ(a->getOverviews(req.get(), 8), 0);
  const Samples s = soxSamples(path, 2, dir);
  // Array 2 holds the mins of the second channel. Pixel 5 starts at 64 + 5 * 32 = 224 and covers
  // 32 frames.
  EXPECT_EQ(req->bufferArray()[2][5], window(s, 1, 64 + 160, 64 + 192).first);
  EXPECT_EQ(a->rebuildGraphicOverview(0, 3000), 0);
}

}  // namespace

// Links, a device and a FIFO in the place of stored overviews are replaced
// by plain files, never written through; a save failing at any write, flush
// or rename leaves each stored file whole (old or new) and nothing hidden.
TEST_F(OverviewTest, StoredOverviewsAreReplacedNeverWrittenThroughAndFailuresKeepThemWhole) {
  const std::string path = sox("Drums.aif", "-r 44100 -c 2 -b 16", "synth 2000s sine 50");
  const fs::path stored = dir.path() / "Overviews";
  auto storedFile = [&](int k) { return stored / ("Drums - " + std::to_string(k) + ".overview"); };
  // Follows links and reads to the end, so it is meant for plain files: a FIFO without a writer
  // would block and /dev/zero never ends.
  auto bytesOf = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const fs::path victim = dir.path() / "victim.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // links are made.
  std::ofstream(victim) << "the user's";
  fs::create_directories(stored);
  fs::create_symlink(victim, storedFile(1));
  fs::create_symlink("/dev/zero", storedFile(2));
  ASSERT_EQ(0, ::mkfifo(storedFile(3).c_str(), 0644));
  // A relative target is resolved from the link's own folder, so this one also leads to
  // victim.txt.
  fs::create_symlink("../victim.txt", storedFile(4));

  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
  ASSERT_TRUE(f);
  EXPECT_FALSE(factory->projectOverviewFilesExist(f.get()));
  Ref<CfArray> found = CfArray::make();
  ASSERT_TRUE(factory->projectOverviewFiles(f.get(), found.get()));
  EXPECT_EQ(found->count(), 0u) << "a link is no stored overview";
  Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(f.get(), factory.get());
  ASSERT_EQ(o->saveAudioFileOverviews(), 0);
  std::vector<std::string> fresh;
  for (int k = 1; k <= 4; ++k) {
    // symlink_status looks at the entry itself. A plain status check would follow a link to
    // victim.txt and accept it as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(storedFile(k)))) << k;
    fresh.push_back(bytesOf(storedFile(k)));
  }
  EXPECT_EQ(bytesOf(victim), "the user's");

  using brevtest::FileStep;
  const FileStep failing[] = {FileStep::write, FileStep::fsync, FileStep::rename};
  // Gives each stored file short, distinct contents, so that an old file, a new one and a
  // half-written one can be told apart.
  auto markOld = [&] {
    for (int k = 1; k <= 4; ++k) std::ofstream(storedFile(k), std::ios::trunc) << "old " << k;
  };
  std::array<int, brevtest::kFileSteps.size()> counts{};
  markOld();
  {
    // A run without a fault counts how often each step happens, which sets the range of the loops
    // below. It starts from the same marked files as the later runs so that the counts apply to
    // them.
    brevtest::FileStepFaults counting;
    ASSERT_EQ(o->saveAudioFileOverviews(), 0);
    for (FileStep s : failing) counts[size_t(s)] = counting.count(s);
  }
  // One rename at least for each of the four files. It also guards the loop below, which would
  // test nothing if the count were 0.
  EXPECT_GE(counts[size_t(FileStep::rename)], 4);
  for (int error : {ENOSPC, EIO}) {
    for (FileStep s : failing) {
      // Occurrences count from 1, and each one fails once in a run of its own.
      for (int at = 1; at <= counts[size_t(s)]; ++at) {
        SCOPED_TRACE(std::string(brevtest::fileStepName(s)) + " #" + std::to_string(at) + " " + std::to_string(error));
        markOld();
        OSStatus status = 0;
        {
          // The fault covers the save alone: the files are marked before it is set, and it ends
          // before they are read back.
          brevtest::FileStepFaults faults(s, at, brevtest::FaultAction::fail, error);
          status = o->saveAudioFileOverviews();
          // Without this, a run in which the chosen step never came would pass as though the
          // failure had been handled.
          ASSERT_TRUE(faults.fired());
        }
        bool allNew = true;
        for (int k = 1; k <= 4; ++k) {
          const std::string now = bytesOf(storedFile(k));
          // A failed save may leave a mix of old and new files, but each one must be wholly one or
          // the other.
          EXPECT_TRUE(now == "old " + std::to_string(k) || now == fresh[size_t(k - 1)]) << k;
          allNew = allNew && now == fresh[size_t(k - 1)];
        }
        // The fault fired, yet the save may still report success; it may do so only if all four
        // files are new.
        if (status == 0) {
          EXPECT_TRUE(allNew) << "a success stores every file";
        }
        std::vector<std::string> names;
        // Directory iteration also returns names that start with a dot, so a leftover temporary
        // file would raise the count above four.
        for (const auto& e : fs::directory_iterator(stored)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names.size(), 4u) << "nothing hidden stays";
      }
    }
  }
  EXPECT_EQ(bytesOf(victim), "the user's");
}
