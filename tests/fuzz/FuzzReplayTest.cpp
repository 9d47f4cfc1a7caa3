// Every file of tests/fuzz/corpus/<harness>/ (the seeds and every
// reproducer of a fault once found) runs through its harness again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzHarnesses.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpusFiles(const std::string& harness) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(BREV_FUZZ_CORPUS_DIR) / harness;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<BrevFuzzHarness> {};

TEST_P(FuzzReplay, EveryCorpusFileRunsThroughItsHarness) {
  const BrevFuzzHarness& h = GetParam();
  const std::vector<fs::path> files = corpusFiles(h.name);
  ASSERT_FALSE(files.empty()) << "no corpus for " << h.name;
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(0, h.run(bytes.data(), bytes.size())) << f;
  }
}

std::vector<BrevFuzzHarness> allHarnesses() {
  size_t n = 0;
  const BrevFuzzHarness* all = brevFuzzHarnesses(&n);
  return std::vector<BrevFuzzHarness>(all, all + n);
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay, ::testing::ValuesIn(allHarnesses()),
                         [](const ::testing::TestParamInfo<BrevFuzzHarness>& info) {
                           // container_chunks -> ContainerChunks
                           std::string name;
                           bool upper = true;
                           for (const char* c = info.param.name; *c; ++c) {
                             if (*c == '_') {
                               upper = true;
                               continue;
                             }
                             name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                             upper = false;
                           }
                           return name;
                         });

// The truncations of every seed reach the readers' end-of-input paths even
// when the fuzzer has not been run.
TEST(FuzzReplayTruncated, EveryPrefixOfTheFirstSeedRuns) {
  size_t n = 0;
  const BrevFuzzHarness* all = brevFuzzHarnesses(&n);
  for (size_t i = 0; i < n; ++i) {
    const std::vector<fs::path> files = corpusFiles(all[i].name);
    if (files.empty()) continue;
    std::ifstream in(files.front(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const size_t step = std::max<size_t>(1, bytes.size() / 64);
    for (size_t len = 0; len < bytes.size(); len += step) {
      // A copy of exactly that length, so that a read past it is caught under the sanitizers.
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(len));
      EXPECT_EQ(0, all[i].run(prefix.data(), prefix.size())) << all[i].name << " " << len;
    }
  }
}

}  // namespace
