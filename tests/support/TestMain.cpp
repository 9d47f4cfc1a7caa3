// Test entry point: every test program gets its own home folder, so that no
// test reads or writes the user's real settings or folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/LayerLinks.h"

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / ("brevhome-" + std::to_string(getpid()))).string();
  // A process killed earlier with the same id may have left its folder behind.
  std::error_code stale;
  std::filesystem::remove_all(home, stale);
  std::filesystem::create_directories(home);
  setenv("BREV_HOME", home.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The links the program's start-up installs for the model's lower layers.
  brevtest::installLayerLinks();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}
