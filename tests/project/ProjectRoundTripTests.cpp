// Across processes: a project made, edited and saved under a new name by
// one process is read whole by another; a save killed at each of its steps
// leaves a package that opens as before or as after.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProjectTestSupport.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string run(const std::string& args) {
  return std::string(BREV_PROJECT_ROUNDTRIP) + " " + args + " 2>/dev/null >/dev/null";
}

// The largest difference between two sample runs, `skip` frames of `b` left out first.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t skip) {
  if (a.size() + skip != b.size()) return 1e9;
  double m = 0;
  for (size_t i = 0; i < a.size(); ++i) m = std::max(m, double(std::fabs(a[i] - b[i + skip])));
  return m;
}

}  // namespace

TEST(ProjectRoundTrip, ASecondProcessReadsEveryItemTheCopiesAndTheEditBack) {
  brevtest::TempDir dir;
  const std::string folder = dir.path().string();
  ASSERT_EQ(brevtest::RunCommand(run("make '" + folder + "' '" + dir.file("made.txt") + "'")), 0);
  const std::string package = folder + "/Renamed.brevproject";
  ASSERT_EQ(brevtest::RunCommand(run("open '" + package + "' '" + dir.file("read.txt") + "'")), 0);
  const std::string made = fileText(dir.file("made.txt"));
  // The temporary file is kept by its import into the package before the
  // archive is written.
  const bool temporaryImported = made.find("temporary imported 1") != std::string::npos;
  const std::string read = fileText(dir.file("read.txt"));
  // Everything but the temporary item's line, checked apart below.
  std::string withoutFresh;
  std::istringstream lines(read);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("file fresh ", 0) != 0) withoutFresh += line + "\n";
  EXPECT_EQ(withoutFresh,
            "file wav <package>/AudioFiles/wav.caf\n"
            "file aiff <package>/AudioFiles/aiff.caf\n"
            "file flac <package>/AudioFiles/flac.caf\n"
            "file inplace " +
                folder +
                "/inplace.wav\n"
                "file placed <package>/AudioFiles/placed.wav\n"
                "input AudioInput - 1\n"
                "edited 0\n");
  EXPECT_TRUE(temporaryImported) << made;
  EXPECT_NE(read.find("file fresh <package>/AudioFiles/fresh.caf"), std::string::npos) << read;

  // Each copy: CAF of linear PCM at the source's rate, sample size kept.
  struct Copy {
    const char* name;
    const char* source;
    const char* rate;
    const char* bits;
    size_t skipFrames;
    int channels;
    double lsb;
  };
  const Copy copies[] = {{"wav", "tone.wav", "44100", "16", 1000, 2, 1.0 / 32768},
                         {"aiff", "tone.aiff", "48000", "24", 0, 1, 1.0 / 8388608},
                         {"flac", "tone.flac", "96000", "24", 0, 2, 1.0 / 8388608}};
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.name);
    const std::string path = package + "/AudioFiles/" + c.name + ".caf";
    const std::string info = brevtest::outputOf("sndfile-info '" + path + "'");
    EXPECT_NE(info.find("caff"), std::string::npos);
    EXPECT_NE(info.find("Format id    : lpcm"), std::string::npos);
    EXPECT_NE(info.find(std::string("Sample rate  : ") + c.rate), std::string::npos) << info;
    EXPECT_NE(info.find(std::string("Bits / channel   : ") + c.bits), std::string::npos) << info;
    // Samples equal to sox's decoding of the source within one LSB; the
    // WAV's copy lacks the 1000 frames that were cut.
    const double d = maxDifference(brevtest::soxFloats(path), brevtest::soxFloats(folder + "/" + c.source),
                                   c.skipFrames * size_t(c.channels));
    EXPECT_LE(d, c.lsb) << "largest difference " << d;
  }
}

TEST(ProjectRoundTrip, ASaveKilledAtEachStepLeavesThePackageAsBeforeOrAsAfter) {
  brevtest::TempDir dir;
  const std::string folder = dir.path().string();
  ASSERT_EQ(brevtest::RunCommand(run("make '" + folder + "' '" + dir.file("made.txt") + "'")), 0);
  const std::string saved = folder + "/Renamed.brevproject";
  ASSERT_EQ(brevtest::RunCommand(run("open '" + saved + "' '" + dir.file("before.txt") + "'")), 0);
  const std::string before = fileText(dir.file("before.txt"));
  for (const char* step : {"files", "folders", "others", "flush", "exchange", "removeOld"}) {
    SCOPED_TRACE(step);
    const std::string package = dir.file(std::string("kill-") + step) + "/Song.brevproject";
    fs::create_directories(fs::path(package).parent_path());
    fs::copy(saved, package, fs::copy_options::recursive);
    EXPECT_NE(brevtest::RunCommand(run("kill-save '" + package + "' " + step)), 0);
    ASSERT_EQ(brevtest::RunCommand(run("open '" + package + "' '" + dir.file("after.txt") + "'")), 0);
    const std::string after = fileText(dir.file("after.txt"));
    const bool asBefore = after == before;
    const bool asAfter = after.find("file late <package>/AudioFiles/late.wav") != std::string::npos;
    EXPECT_TRUE(asBefore || asAfter) << after;
    // Up to the exchange the old package stands; from then on the new one.
    const bool exchanged = std::string(step) == "removeOld";
    EXPECT_EQ(asAfter, exchanged) << after;
  }
}
