#pragma once
// Files made by sox, read back by libsndfile, and fills driven from a
// thread that stands in for the audio I/O thread.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audiofile/XEditableAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "support/TempDir.h"

namespace playertest {

using Channels = std::vector<std::vector<float>>;

inline int sox(const std::string& args) { return brevtest::RunCommand("sox " + args + " 2>/dev/null"); }

inline Channels readChannels(const std::string& path, int* rate = nullptr) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  Channels out;
  if (!f) return out;
  if (rate) *rate = info.samplerate;
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  out.assign(size_t(info.channels), std::vector<float>(size_t(info.frames)));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c) out[size_t(c)][size_t(i)] = inter[size_t(i * info.channels + c)];
  return out;
}

// Writes float WAV with libsndfile.
inline bool writeWav(const std::string& path, const Channels& ch, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = int(ch.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> inter(ch[0].size() * ch.size());
  for (size_t i = 0; i < ch[0].size(); ++i)
    for (size_t c = 0; c < ch.size(); ++c) inter[i * ch.size() + c] = ch[c][i];
  sf_writef_float(f, inter.data(), sf_count_t(ch[0].size()));
  sf_close(f);
  return true;
}

inline Ref<XEditableAudioFile> openFile(const std::string& path) {
  return XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
}

// Runs the body on its own thread, the way the device calls the fill.
inline void onAudioThread(const std::function<void()>& body) {
  std::thread t(body);
  t.join();
}

// Pulls `count` buffers of n frames through both passes of the player and
// appends them to `out` (one vector per channel).
struct Renderer {
  explicit Renderer(uint32_t channels, uint32_t n) : n(n), scratch(channels, std::vector<float>(n)), at(channels) {
    for (uint32_t c = 0; c < channels; ++c) at[c] = scratch[c].data();
  }
  // Answers the frames the fill gave.
  uint32_t fill(XAudioGenerator& source, float rate) {
    for (auto& s : scratch) std::fill(s.begin(), s.end(), 0.0f);
    const uint32_t got = source.fillAudioBuffers(frameTime, at.data(), uint32_t(at.size()), n, rate, false);
    frameTime += n;
    return got;
  }
  void render(XAudioGenerator& source, float rate, size_t count, Channels& out) {
    out.resize(at.size());
    for (size_t k = 0; k < count; ++k) {
      // Four times real time: the read-ahead thread keeps up, as it does
      // behind a device.
      if (paced) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(n * 250000.0 / rate)));
      fill(source, rate);
      for (size_t c = 0; c < at.size(); ++c) out[c].insert(out[c].end(), scratch[c].begin(), scratch[c].end());
    }
  }
  uint32_t n;
  bool paced = true;
  uint64_t frameTime = 1;
  std::vector<std::vector<float>> scratch;
  std::vector<float*> at;
};

// Plays from position 0 in fills of `frames` until the player stops by itself.
inline Channels playToTheEnd(XAudioFilePlayer& p, uint32_t frames) {
  p.doGoTo(0);
  p.doPlay(1);
  Channels out;
  onAudioThread([&] {
    Renderer r(p.numOfChannels(), frames);
    for (int k = 0; k < 2000 && p.currentPlayingState() != kXAudioTransportUserStopped; ++k)
      r.render(p, 44100.0f, 1, out);
  });
  return out;
}

// The largest difference between a and b over [from, to) of a, b shifted by lag.
inline double maxDiff(const std::vector<float>& a, size_t from, size_t to, const std::vector<float>& b, size_t bFrom) {
  double m = 0;
  for (size_t i = from; i < to; ++i) m = std::max(m, double(std::fabs(a[i] - b[bFrom + i - from])));
  return m;
}

}  // namespace playertest
