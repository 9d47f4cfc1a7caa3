// libFuzzer entry of one harness, compiled once per harness with
// BREV_FUZZ_HARNESS naming its function.
#include <cstdlib>
#include <filesystem>

#include "support/LayerLinks.h"
#include "fuzz/FuzzHarnesses.h"

#ifndef BREV_FUZZ_HARNESS
#error "BREV_FUZZ_HARNESS must name the harness function"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Settings and temporary files stay in this process's scratch folder.
  const std::filesystem::path home = std::filesystem::path(brevFuzzScratchFolder()) / "home";
  std::error_code ec;
  std::filesystem::create_directories(home, ec);
  setenv("BREV_HOME", home.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  brevtest::installLayerLinks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return BREV_FUZZ_HARNESS(data, size); }
