#pragma once
// Fixtures made by sox at test time and read back through libsndfile.

#include <sndfile.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace dsptest {

// Runs sox with the arguments; fails the calling test on a non-zero exit.
inline bool Sox(const std::string& args) {
  std::string out;
  return brevtest::RunCommand("sox " + args + " 2>&1", &out) == 0;
}

struct SoundFile {
  SF_INFO info{};
  std::vector<float> floats;  // normalised by libsndfile
  std::vector<short> shorts;  // raw 16-bit values
  std::vector<int> ints;      // raw 32-bit values (16-bit data left-justified)
};

inline bool ReadSoundFile(const std::string& path, SoundFile& f) {
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &f.info);
  if (!sf) return false;
  const size_t n = size_t(f.info.frames) * size_t(f.info.channels);
  f.floats.resize(n);
  f.shorts.resize(n);
  f.ints.resize(n);
  bool ok = sf_read_float(sf, f.floats.data(), sf_count_t(n)) == sf_count_t(n);
  sf_seek(sf, 0, SEEK_SET);
  ok = ok && sf_read_short(sf, f.shorts.data(), sf_count_t(n)) == sf_count_t(n);
  sf_seek(sf, 0, SEEK_SET);
  ok = ok && sf_read_int(sf, f.ints.data(), sf_count_t(n)) == sf_count_t(n);
  sf_close(sf);
  return ok;
}

}  // namespace dsptest
