#pragma once
// A player over a sox-made file, its samples read through the edited file,
// references built by sox from pieces of the source, and a recording alert
// presenter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audiofile/XPhysicalAudioFile.h"
#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/UndoManager.h"
#include "players/PlayerTestSupport.h"

namespace playertest {

// The edited file's frames as the player sees them, one vector per channel.
inline Channels playerSamples(XAudioFilePlayer& player) {
  Ref<XPhysicalAudioFile> f = player.audioFile()->physicalFile();
  const uint32_t channels = f->numOfChannels();
  const uint64_t n = f->numOfFrames();
  Channels out(channels, std::vector<float>(size_t(n)));
  constexpr uint32_t kPiece = 8192;
  std::vector<float*> at(channels);
  for (uint64_t p = 0; p < n;) {
    const uint32_t want = uint32_t(std::min<uint64_t>(kPiece, n - p));
    for (uint32_t c = 0; c < channels; ++c) at[c] = out[c].data() + p;
    uint32_t got = 0;
    if (f->readSync(at.data(), channels, want, p, &got, false) != 0 || got == 0) break;
    p += got;
  }
  return out;
}

// A range of the source [from, to) (to -1: the end) with sox effects after it.
struct Piece {
  int64_t from;
  int64_t to;
  std::string effects;
};

// Joins the pieces of `source` into `out` with sox, without dither.
inline bool soxReference(const brevtest::TempDir& dir, const std::string& source, const std::vector<Piece>& pieces,
                         const std::string& out) {
  std::string join = "-D";
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const std::string part = dir.file("piece" + std::to_string(i) + ".wav");
    std::string trim = "trim " + std::to_string(p.from) + "s";
    if (p.to >= 0) trim += " =" + std::to_string(p.to) + "s";
    if (sox("-D '" + source + "' '" + part + "' " + trim + " " + p.effects) != 0) return false;
    join += " '" + part + "'";
  }
  return sox(join + " '" + out + "'") == 0;
}

// The largest difference in LSB of a 16-bit file; a length mismatch counts
// as infinite.
inline double maxDiffLSB16(const Channels& a, const Channels& b) {
  if (a.size() != b.size()) return INFINITY;
  double m = 0;
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size()) return INFINITY;
    for (size_t i = 0; i < a[c].size(); ++i) m = std::max(m, std::fabs(double(a[c][i]) - double(b[c][i])) * 32768.0);
  }
  return m;
}

class RecordingPresenter : public XAlertPresenter {
public:
  void runAlert(std::string_view m, std::string_view, OSStatus, std::string_view) override { messages.emplace_back(m); }
  int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&) override {
    messages.emplace_back(m);
    return answer;
  }
  int answer = kAlertFirstButtonReturn;
  std::vector<std::string> messages;
};

// A sheet that only records that it was shown; the test answers it.
template <class Dialog>
class Scripted : public Dialog {
public:
  int shown = 0;

protected:
  void showSheet() override { ++shown; }
};

template <class Dialog>
Scripted<Dialog>* scripted(const Ref<Dialog>& d) {
  return dynamic_cast<Scripted<Dialog>*>(d.get());
}

// A framework manager, a recording presenter and the players to dispose.
class PlayerEditFixture : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    previous = XAlertPresenter::Install(&alerts);
  }
  void TearDown() override {
    for (auto& p : players) p->dispose();
    players.clear();
    XAlertPresenter::Install(previous);
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XAudioFilePlayer> playerOn(const std::string& path) {
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0);
    if (p) players.push_back(p);
    return p;
  }
  // Closes the event's undo group, as the GUI does after each command.
  static void endEvent(XAudioFilePlayer& p) { p.undoManager()->endEventGroup(); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  RecordingPresenter alerts;
  XAlertPresenter* previous = nullptr;
  std::vector<Ref<XAudioFilePlayer>> players;
};

}  // namespace playertest
