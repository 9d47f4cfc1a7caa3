#pragma once
// What the offline-processing tests share: sox-made fixtures in a
// temporary folder, sources and destinations through the platform files,
// every frame of a file through libsndfile, and peers that fail on purpose.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XFileUtilities.h"
#include "core/XProgress.h"
#include "support/TempDir.h"

namespace proctest {

using Frames = std::vector<std::vector<float>>;  // [channel][frame]

inline int sox(const std::string& args) { return brevtest::RunCommand("sox -q " + args + " 2>/dev/null"); }

inline Ref<CfURL> url(const std::string& path) { return CfURL::fromFilePath(path); }

inline Ref<XExtAFPhysicalFile> openSource(const std::string& path) {
  return XExtAFPhysicalFile::physicalFileByURL(url(path).get(), 1);
}

// A new file to write: CAF of 32-bit floats unless told otherwise.
inline Ref<XPhysicalAudioFile> newDestination(const std::string& path, uint32_t channels, uint32_t rate,
                                              int32_t bits = -32, uint32_t type = kXPhysicalAudioFileCAFType) {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(type, channels, rate, bits, &asbd);
  return XAudioFileFactory::fileWriter(url(path).get(), type, &asbd);
}

// Every frame through libsndfile, as floats.
inline Frames readFrames(const std::string& path, int* rate = nullptr) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    ADD_FAILURE() << "libsndfile cannot open " << path;
    return {};
  }
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  if (rate) *rate = info.samplerate;
  Frames out(size_t(info.channels), std::vector<float>(size_t(info.frames)));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c)
      out[size_t(c)][size_t(i)] = inter[size_t(i) * size_t(info.channels) + size_t(c)];
  return out;
}

inline Frames slice(const Frames& in, uint64_t start, uint64_t length) {
  Frames out;
  for (const auto& ch : in) out.emplace_back(ch.begin() + long(start), ch.begin() + long(start + length));
  return out;
}

inline double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  EXPECT_EQ(a.size(), b.size());
  double d = 0.0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(double(a[i]) - double(b[i])));
  return d;
}

// A source that reads like its inner file until the read reaches `failAt`,
// then answers an I/O error.
class FailingSource : public XPhysicalAudioFile {
public:
  static constexpr OSStatus kReadFailure = -36;
  FailingSource(const Ref<XPhysicalAudioFile>& inner, uint64_t failAt) : inner_(inner), failAt_(failAt) {}
  Ref<XAudioFilePrms> audioFilePrms() const override { return inner_->audioFilePrms(); }
  using XPhysicalAudioFile::readSync;
  OSStatus readSync(float* const* b, uint32_t c, uint32_t n, uint64_t offset, uint32_t* out, bool a) override {
    if (offset + n > failAt_) {
      *out = 0;
      return kReadFailure;
    }
    return inner_->readSync(b, c, n, offset, out, a);
  }

private:
  Ref<XPhysicalAudioFile> inner_;
  uint64_t failAt_;
};

// A progress reporter whose user cancels at the n-th report.
class CancellingProgress : public XProgress {
public:
  explicit CancellingProgress(int cancelAt) : XProgress(Ref<XProgressWindow>(), 0, "", "", 0, true), at_(cancelAt) {}
  OSStatus progressUpdate(int64_t) override { return ++calls_ >= at_ ? kCXErrUserCanceled : 0; }
  void progressStart(bool) override { ++starts; }
  void progressEnd() override { ++ends; }
  int starts = 0;
  int ends = 0;

private:
  int at_;
  int calls_ = 0;
};

// Installs a progress reporter for one scope.
class ScopedProgress {
public:
  explicit ScopedProgress(const Ref<XProgress>& p) : previous_(XProgress::setDefaultProgress(p)) {}
  ~ScopedProgress() { XProgress::setDefaultProgress(previous_); }

private:
  Ref<XProgress> previous_;
};

}  // namespace proctest

namespace proctest {

// Writes 32-bit float WAV through libsndfile.
inline bool writeFrames(const std::string& path, const Frames& frames, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = int(frames.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const size_t n = frames.empty() ? 0 : frames[0].size();
  std::vector<float> inter(n * frames.size());
  for (size_t i = 0; i < n; ++i)
    for (size_t c = 0; c < frames.size(); ++c) inter[i * frames.size() + c] = frames[c][i];
  const bool ok = sf_writef_float(f, inter.data(), sf_count_t(n)) == sf_count_t(n);
  sf_close(f);
  return ok;
}

}  // namespace proctest
