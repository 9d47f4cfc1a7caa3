#pragma once
// Reading back what the system wrote through programs nobody here wrote:
// a file's bytes, a command's output, sox's decoding and sox --i.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace brevtest {

inline std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The standard output of a command that must succeed.
inline std::string outputOf(const std::string& command) {
  std::string out;
  EXPECT_EQ(0, RunCommand(command, &out)) << command;
  return out;
}

// Interleaved float samples as sox decodes them (-V1: no warning among them).
inline std::vector<float> soxFloats(const std::string& path) {
  const std::string out = outputOf("sox -V1 '" + path + "' -t f32 -");
  std::vector<float> v(out.size() / sizeof(float));
  std::memcpy(v.data(), out.data(), v.size() * sizeof(float));
  return v;
}

// One number of `sox --i`: "-c" channels, "-r" rate, "-s" frames, "-b" bits.
inline long soxInfo(const char* option, const std::string& path) {
  return std::stol(outputOf(std::string("sox --i -V1 ") + option + " '" + path + "'"));
}

}  // namespace brevtest
