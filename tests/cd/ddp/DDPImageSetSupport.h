#pragma once
// A three-track disc rendered by sox (16-bit little-endian stereo, no
// header; starts and pauses off the sector grid, one track without pause,
// ISRCs, a UPC, a copy-protected track, every text) and what the tests of
// image sets need around it: exports, folder snapshots, peers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"
#include "support/TempDir.h"

namespace brevtest {

inline Ref<CfString> S(const std::string& s) { return CfString::fromUTF8(s); }
inline std::string U(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file of a folder by name, with its bytes.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files[e.path().filename().string()] = fileText(e.path().string());
  return files;
}

inline Ref<XAudioCDTextRecord> textRecord(const std::string& prefix, const std::string& code, int64_t genre = 1) {
  auto r = makeRef<XAudioCDTextRecord>();
  r->setCdTextTitle(S(prefix + " Title"));
  r->setCdTextPerformer(S(prefix + " Artist"));
  r->setCdTextSongWriter(S(prefix + " Writer"));
  r->setCdTextComposer(S(prefix + " Composer"));
  r->setCdTextArranger(S(prefix + " Arranger"));
  r->setCdTextMessage(S(prefix + " Message"));
  r->setCdTextISRCCode(S(code));
  r->setCdTextGenreCode(genre);
  return r;
}

struct TrackPlan {
  uint64_t start, pregap;
  bool copy;
  std::string isrc;
};

// Frames of the disc: starts and pauses off the 588-frame grid, the image
// not a whole number of sectors either.
inline const std::vector<TrackPlan>& threeTrackPlan() {
  static const std::vector<TrackPlan> plan{{88200 + 37, 88200 + 37, false, "DEA123000001"},
                                           {10 * 44100 + 1234, 66150 + 7, true, "DEA123000002"},
                                           {16 * 44100 + 301, 0, false, "DEA123000003"}};
  return plan;
}
inline constexpr uint64_t kDiscFrames = 20 * 44100 + 17;
inline constexpr const char kDiscUPC[] = "4006381333931";

// The journal folder of the DDP exports for a test's span only.
struct JournalFolder {
  explicit JournalFolder(const std::filesystem::path& at) {
    std::filesystem::create_directories(at);
    XDDP_StagedImageSet::setJournalFolder(at.string());
  }
  ~JournalFolder() { XDDP_StagedImageSet::setJournalFolder({}); }
  JournalFolder(const JournalFolder&) = delete;
  JournalFolder& operator=(const JournalFolder&) = delete;
};

class DDPImageSet : public ::testing::Test {
protected:
  void SetUp() override {
    settings = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(settings);
    XDDP_DDPFileManager::setDefaultAudioFileNameSeed("IMAGE");
  }
  void TearDown() override {
    XDDP_DDPFileManager::setDefaultAudioFileNameSeed("IMAGE");
    XFrameworkManager::setDefaultXFrameworkManager({});
  }

  // The rendered disc as sox makes it; frequency tells two discs apart.
  std::string render(const std::string& name, int frequency = 440, uint64_t frames = kDiscFrames,
                     const std::filesystem::path& where = {}) {
    const std::string path = ((where.empty() ? dir.path() : where) / name).string();
    std::string out;
    EXPECT_EQ(RunCommand("sox -r 44100 -c 2 -n -r 44100 -c 2 -b 16 -e signed-integer -L -t raw '" + path + "' synth " +
                             std::to_string(frames) + "s sine " + std::to_string(frequency) + " sine " +
                             std::to_string(frequency * 3 / 2),
                         &out),
              0)
        << out;
    return path;
  }
  Ref<XAudioCDTextRecord> disc() const { return textRecord("Album", kDiscUPC, 5); }
  std::vector<Ref<XAudioCDTrack>> tracks(const std::vector<TrackPlan>& plan = threeTrackPlan()) const {
    std::vector<Ref<XAudioCDTrack>> list;
    for (size_t i = 0; i < plan.size(); ++i) {
      auto t = makeRef<XAudioCDTrack>(plan[i].start, plan[i].pregap,
                                      textRecord("Track " + std::to_string(i + 1), plan[i].isrc).get());
      t->setCopyProtection(plan[i].copy);
      list.push_back(t);
    }
    return list;
  }
  std::filesystem::path folder(const std::string& name) {
    const auto p = dir.path() / name;
    std::filesystem::create_directories(p);
    return p;
  }
  static Ref<CfURL> url(const std::filesystem::path& p, bool isFolder = false) {
    return CfURL::fromFilePath(p.string(), isFolder);
  }
  bool exportSet(const std::filesystem::path& to, const std::string& data, Ref<XError>* error = nullptr,
                 int64_t encoder = 5) {
    auto t = tracks();
    return makeRef<XDDP_DDPFileManager>()->exportDDPFiles(url(to, true).get(), url(data).get(), disc().get(), &t, true,
                                                          encoder, error);
  }
  static int md5sumCheck(const std::filesystem::path& folder, std::string* out = nullptr) {
    return RunCommand("cd '" + folder.string() + "' && md5sum -c --strict MD5-Checksum.md5", out);
  }

  Ref<XFrameworkManager> settings;
  TempDir dir;
};

}  // namespace brevtest
