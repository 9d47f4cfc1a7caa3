/*
 * Moves BREV_HOME to different roots and checks the folder paths answered for them. The variable
 * belongs to the whole process, so both tests save its value first and put it back for the tests
 * that run later.
 */
#include "platform/foundation/StandardPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(StandardPaths, EveryFolderLiesUnderTheHomeRootAndNothingIsCreated) {
  // A root of its own: the program's shared root holds what earlier tests saved.
  const std::string saved = std::getenv("BREV_HOME");
  brevtest::TempDir root;
  setenv("BREV_HOME", root.path().c_str(), 1);
  fs::path home = root.path();
  const fs::path folders[] = {StandardPaths::configFolder(), StandardPaths::applicationSupportFolder(),
                              StandardPaths::musicFolder(), StandardPaths::temporaryFolder(),
                              StandardPaths::sharedSupportFolder()};
  for (const auto& f : folders) {
    EXPECT_TRUE(f.is_absolute()) << f;
    // A folder outside the root gives a relative path that starts with "..", as /t/y does against
    // /t/x, and unrelated paths give an empty one, so both results must fail.
    auto rel = f.lexically_relative(fs::absolute(home).lexically_normal());
    EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << f;
    EXPECT_FALSE(fs::exists(f)) << f;
  }
  EXPECT_EQ(StandardPaths::configFolder().filename(), "Brevane");
  setenv("BREV_HOME", saved.c_str(), 1);
}

TEST(StandardPaths, RelativeRootIsMadeAbsoluteAndWithoutRootSharedSupportIsAbsolute) {
  std::string saved = std::getenv("BREV_HOME");
  setenv("BREV_HOME", "relative-root", 1);
  EXPECT_TRUE(StandardPaths::configFolder().is_absolute());
  unsetenv("BREV_HOME");
  EXPECT_TRUE(StandardPaths::sharedSupportFolder().is_absolute());
  EXPECT_TRUE(StandardPaths::configFolder().is_absolute());
  EXPECT_EQ(StandardPaths::configFolder().filename(), "Brevane");
  setenv("BREV_HOME", saved.c_str(), 1);
}
