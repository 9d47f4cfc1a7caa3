// Two copies of the program (two processes sharing one home, support and
// "Temporary Files" folder) export their own layouts as DDP at the same
// moment, 20 times: every set reported done verifies against its MD5 list
// and holds its own layout's audio (its image is the one a lone run makes);
// into one folder the set left is one of the two whole, never a mix. Their
// track files into one folder are all there, each one whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 20;

class LayoutDDPTwoCopies : public ::testing::Test {
protected:
  void SetUp() override {
    // A home of their own for the copies: the program's home holds what its
    // earlier tests left in the temporary folder.
    const char* before = std::getenv("BREV_HOME");
    savedHome = before ? before : "";
    setenv("BREV_HOME", home.path().c_str(), 1);
    // Two layouts of different audio and one length: their exports reach
    // their commits together.
    layouts[0] = {sox("a1.wav", "1.5 sine 440 vol 0.8"), sox("a2.wav", "1 sine 1000 vol 0.5")};
    layouts[1] = {sox("b1.wav", "1.5 pinknoise vol 0.6"), sox("b2.wav", "1 brownnoise vol 0.5")};
    for (int k = 0; k < 2; ++k) {
      const fs::path lone = dir.path() / ("lone" + std::to_string(k));
      fs::create_directories(lone);
      ASSERT_EQ(finish(startTogether({k}, {lone})[0]), 0) << "a lone export fails";
      ASSERT_EQ(md5sumCheck(lone), 0);
      loneImage[k] = imageMD5(lone);
      ASSERT_FALSE(loneImage[k].empty());
    }
    ASSERT_NE(loneImage[0], loneImage[1]);
  }

  void TearDown() override { setenv("BREV_HOME", savedHome.c_str(), 1); }

  std::string sox(const std::string& name, const std::string& synth) {
    const std::string path = dir.file(name);
    EXPECT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + synth), 0);
    return path;
  }

  // Starts copies exporting layout k[i] into folders[i], set up alike and
  // let go at the same moment once each has built its layout.
  std::vector<pid_t> startTogether(const std::vector<int>& k, const std::vector<fs::path>& folders,
                                   const std::string& mode = "ddp") {
    int ready[2], go[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(go), 0);
    std::vector<pid_t> pids;
    for (size_t i = 0; i < k.size(); ++i) {
      std::vector<std::string> args = {BREV_LAYOUT_EXPORT, mode, std::to_string(ready[1]), std::to_string(go[0]),
                                       folders[i].string()};
      args.insert(args.end(), layouts[k[i]].begin(), layouts[k[i]].end());
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      pids.push_back(pid);
    }
    ::close(ready[1]);
    ::close(go[0]);
    // A copy that ends before it is ready ends the wait too.
    char byte = 0;
    for (size_t n = 0; n < k.size() && ::read(ready[0], &byte, 1) == 1; ++n) {}
    ::close(ready[0]);
    ::close(go[1]);
    return pids;
  }

  static int finish(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static int md5sumCheck(const fs::path& folder) {
    return brevtest::RunCommand("cd '" + folder.string() + "' && md5sum -c --strict --quiet MD5-Checksum.md5 2>&1");
  }

  // The MD5 of the set's one image file; empty when there is not exactly one.
  static std::string imageMD5(const fs::path& folder) {
    std::vector<fs::path> images;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".DAT" && e.path().filename() != "SUBCODES.DAT") images.push_back(e.path());
    if (images.size() != 1) return {};
    std::string out;
    if (brevtest::RunCommand("md5sum < '" + images[0].string() + "'", &out) != 0) return {};
    return out.substr(0, 32);
  }

  static std::vector<std::string> hiddenIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
  }

  // What the exports left in the shared temporary folder.
  static std::vector<std::string> leftInTemporaryFiles() {
    std::vector<std::string> names;
    const char* home = std::getenv("BREV_HOME");
    if (!home) return names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->path().parent_path().filename() == "Temporary Files" && it->is_regular_file())
        names.push_back(it->path().filename().string());
    return names;
  }

  // The MD5 of a file's samples as sox reads them.
  static std::string audioMD5(const fs::path& file) {
    std::string out;
    if (brevtest::RunCommand("sox '" + file.string() + "' -t raw - | md5sum", &out) != 0) return {};
    return out.substr(0, 32);
  }
  static std::multiset<std::string> audioOfFilesIn(const fs::path& folder) {
    std::multiset<std::string> digests;
    for (const auto& e : fs::directory_iterator(folder)) digests.insert(audioMD5(e.path()));
    return digests;
  }

  brevtest::TempDir dir;
  brevtest::TempDir home;
  std::string savedHome;
  std::array<std::vector<std::string>, 2> layouts;
  std::array<std::string, 2> loneImage;
};

TEST_F(LayoutDDPTwoCopies, IntoTwoFoldersEachSetIsItsOwnLayoutWhole) {
  int wrong = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::vector<fs::path> folders(2);
    for (int k = 0; k < 2; ++k) {
      folders[k] = dir.path() / ("run" + std::to_string(run)) / (k == 0 ? "A" : "B");
      fs::create_directories(folders[k]);
    }
    const std::vector<pid_t> pids = startTogether({0, 1}, folders);
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
      const int rc = finish(pids[k]);
      // Nothing stands between two exports into two folders: both finish.
      EXPECT_EQ(rc, 0) << "export " << k << " failed";
      if (rc != 0) {
        ok = false;
        continue;
      }
      EXPECT_EQ(md5sumCheck(folders[k]), 0) << "set " << k << " does not verify";
      EXPECT_EQ(imageMD5(folders[k]), loneImage[k]) << "set " << k << " holds other audio";
      EXPECT_EQ(hiddenIn(folders[k]), std::vector<std::string>{});
      ok = ok && md5sumCheck(folders[k]) == 0 && imageMD5(folders[k]) == loneImage[k];
    }
    wrong += !ok;
  }
  std::cout << "two folders: " << wrong << " of " << kRuns << " runs went wrong\n";
  EXPECT_EQ(leftInTemporaryFiles(), std::vector<std::string>{});
}

TEST_F(LayoutDDPTwoCopies, IntoOneFolderTheSetLeftIsOneLayoutWhole) {
  int wrong = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path folder = dir.path() / ("one" + std::to_string(run));
    fs::create_directories(folder);
    const std::vector<pid_t> pids = startTogether({0, 1}, {folder, folder});
    std::array<int, 2> rc{};
    for (int k = 0; k < 2; ++k) rc[k] = finish(pids[k]);
    // The commits take turns: both finish, the later one's set stands.
    EXPECT_EQ(rc[0], 0);
    EXPECT_EQ(rc[1], 0);
    const std::string image = imageMD5(folder);
    const bool verifies = md5sumCheck(folder) == 0;
    EXPECT_TRUE(verifies) << "the set does not verify";
    const bool whole = (rc[0] == 0 && image == loneImage[0]) || (rc[1] == 0 && image == loneImage[1]);
    EXPECT_TRUE(whole) << "the image is neither layout's whole";
    EXPECT_EQ(hiddenIn(folder), std::vector<std::string>{});
    wrong += !(verifies && whole && rc[0] == 0 && rc[1] == 0);
  }
  std::cout << "one folder: " << wrong << " of " << kRuns << " runs went wrong\n";
  EXPECT_EQ(leftInTemporaryFiles(), std::vector<std::string>{});
}

TEST_F(LayoutDDPTwoCopies, TrackFilesIntoOneFolderAreAllThereEachWhole) {
  // What a lone run of each writes.
  std::multiset<std::string> expected;
  for (int k = 0; k < 2; ++k) {
    const fs::path lone = dir.path() / ("lone-tracks" + std::to_string(k));
    fs::create_directories(lone);
    ASSERT_EQ(finish(startTogether({k}, {lone}, "tracks")[0]), 0);
    const auto digests = audioOfFilesIn(lone);
    ASSERT_EQ(digests.size(), layouts[k].size());
    expected.insert(digests.begin(), digests.end());
  }
  constexpr int kTrackRuns = 5;
  for (int run = 0; run < kTrackRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path folder = dir.path() / ("tracks" + std::to_string(run));
    fs::create_directories(folder);
    const std::vector<pid_t> pids = startTogether({0, 1}, {folder, folder}, "tracks");
    EXPECT_EQ(finish(pids[0]), 0);
    EXPECT_EQ(finish(pids[1]), 0);
    // Both name their files alike: one gets the names, the other the
    // numbered ones, and neither replaces a file of the other.
    EXPECT_EQ(audioOfFilesIn(folder), expected);
    EXPECT_EQ(hiddenIn(folder), std::vector<std::string>{});
  }
}

}  // namespace
