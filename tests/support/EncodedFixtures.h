#pragma once
// Compressed audio files made by ffmpeg at test time (Ogg Vorbis, Opus, AAC
// and ALAC in M4A, ADTS AAC), each tagged with its own title and the common
// artist and album below, and ffmpeg's own 16-bit decoding of them to
// compare with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace brevtest {

struct EncodedFixture {
  const char* name;   // the file's name, its extension telling the container
  const char* codec;  // ffmpeg's encoder and its options
  const char* title;
  uint32_t fileType;    // the type the open file reports
  double toleranceLSB;  // largest difference from ffmpeg's decoding, in 16-bit LSB
};

inline constexpr const char kEncodedArtist[] = "The Test Players";
inline constexpr const char kEncodedAlbum[] = "Chords";

// 0 LSB for ALAC; the lossy ones are decoded by other decoders (libsndfile's
// libvorbis and libopus against ffmpeg's own), which differ by their float
// rounding, or by the same decoder, which differs by ffmpeg's conversion to
// 16 bits.
inline const std::vector<EncodedFixture>& encodedFixtures() {
  static const std::vector<EncodedFixture> fixtures = {
      {"tune.ogg", "-c:a libvorbis -q:a 4", "Vorbis Song", FourCharCode("OggS"), 8},
      {"tune.opus", "-c:a libopus -b:a 96k", "Opus Song", FourCharCode("OggS"), 8},
      {"tune.m4a", "-c:a aac -b:a 128k", "AAC Song", FourCharCode("m4af"), 1},
      {"lossless.m4a", "-c:a alac", "ALAC Song", FourCharCode("m4af"), 0},
      {"tune.aac", "-c:a aac -b:a 128k -f adts -write_id3v2 1", "ADTS Song", FourCharCode("adts"), 1},
  };
  return fixtures;
}

// Makes the fixture in dir from a 1.5 s stereo chord at 44.1 kHz (48 kHz
// for Opus, its only rate); false when ffmpeg fails.
inline bool makeEncodedFixture(const TempDir& dir, const EncodedFixture& f) {
  const std::string rate = std::strstr(f.name, ".opus") ? "48000" : "44100";
  const std::string source = dir.file(std::string(f.name) + ".source.wav");
  if (RunCommand("sox -n -r " + rate + " -c 2 -b 16 '" + source +
                 "' synth 1.5 sine 440 sine 660 vol 0.5 fade 0.05 1.5 0.05 2>/dev/null") != 0)
    return false;
  return RunCommand("ffmpeg -v error -y -i '" + source + "' " + f.codec + " -metadata title='" + f.title +
                    "' -metadata artist='" + kEncodedArtist + "' -metadata album='" + kEncodedAlbum + "' '" +
                    dir.file(f.name) + "'") == 0;
}

// What ffprobe says of a file's first audio stream: its rate, channels and
// the frames its container declares (its duration times its rate; -1 when
// it declares none).
struct ProbedStream {
  int64_t rate = 0;
  int64_t channels = 0;
  int64_t declaredFrames = -1;
};

inline ProbedStream ffprobeStream(const std::string& path) {
  std::string out;
  EXPECT_EQ(RunCommand("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels,duration_ts,"
                       "time_base -of default=nw=1 '" +
                           path + "'",
                       &out),
            0)
      << path;
  ProbedStream p;
  long long num = 0, den = 0, ts = -1;
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    long long a = 0, b = 0;
    if (std::sscanf(line.c_str(), "sample_rate=%lld", &a) == 1) p.rate = a;
    if (std::sscanf(line.c_str(), "channels=%lld", &a) == 1) p.channels = a;
    if (std::sscanf(line.c_str(), "duration_ts=%lld", &a) == 1) ts = a;
    if (std::sscanf(line.c_str(), "time_base=%lld/%lld", &a, &b) == 2) num = a, den = b;
  }
  if (ts >= 0 && den > 0 && p.rate > 0) p.declaredFrames = (ts * num * p.rate + den / 2) / den;
  return p;
}

// ffmpeg's decoding of a file: interleaved 16-bit samples as floats (x /
// 32768). ffmpeg keeps an MPEG-4 file's end padding: that of an M4A file is
// cut where its container says the audio ends.
inline std::vector<float> ffmpegDecoding(const std::string& path) {
  std::string out;
  EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + path + "' -f s16le -acodec pcm_s16le -", &out), 0) << path;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".m4a") == 0) {
    const ProbedStream p = ffprobeStream(path);
    if (p.declaredFrames >= 0) out.resize(std::min(out.size(), size_t(p.declaredFrames * p.channels * 2)));
  }
  std::vector<float> v(out.size() / 2);
  for (size_t i = 0; i < v.size(); ++i) {
    int16_t s;
    std::memcpy(&s, out.data() + 2 * i, 2);
    v[i] = float(s) / 32768.0f;
  }
  return v;
}

}  // namespace brevtest
