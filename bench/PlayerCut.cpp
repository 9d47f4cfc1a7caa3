// A one-minute cut from the middle of a one-hour stereo 24-bit WAV through
// the player (the undo capture with sample data, the cut, the save of the
// edited file) against sox writing the trimmed file, alternated in one run.
// Prints both medians and the median of the per-pair ratios (goal: at most
// 1.5), and the undo capture on the one-hour file beside the same capture
// on a one-minute file (goal: no slower; the capture follows the sections,
// not the samples).
//
// Both sides start from a fresh copy of the source in the page cache,
// already written back to disk. The save makes the new file durable
// (flushed before it is renamed into place); sox only writes into the page
// cache. The peer is therefore timed
// twice: sox alone, and sox followed by a sync of its output and folder,
// which is the same durability.
//
//   brev_bench_PlayerCut [pairs=3] [folder=$TMPDIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XUndoer.h"
#include "export/XAudioFileEditingServices.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SafeFileReplace.h"
#include "players/XAudioFilePlayer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

int run(const std::string& command) { return std::system(command.c_str()); }

Ref<XAudioFilePlayer> playerOn(const std::string& path) {
  Ref<XEditableAudioFile> f = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  return f ? XAudioFilePlayer::initByAudioFile(f, 2, 0) : Ref<XAudioFilePlayer>();
}

// The median time of the player's undo capture with sample data.
double undoCapture(XAudioFilePlayer& player, int times) {
  Ref<CfDictionary> userData = CfDictionary::make();
  userData->setObject(kUndoMustSaveSampleDataKey, CfBoolean::from(true));
  userData->setObject(kUndoMustRebuildGraphicOverviewKey, CfBoolean::from(true));
  std::vector<double> t;
  for (int i = 0; i < times; ++i) {
    Ref<CfDictionary> state = CfDictionary::make();
    const auto t0 = Clock::now();
    if (!player.prepareUndoState(*state, nullptr, userData.get())) return -1;
    t.push_back(seconds(Clock::now() - t0));
  }
  return median(t);
}

}  // namespace

int main(int argc, char** argv) {
  XAudioFileEditingServices::install();
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  std::string tmpl = (base / "brev-bench-cut-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = tmpl;
  setenv("BREV_HOME", dir.c_str(), 1);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  const std::string hour = (dir / "hour.wav").string();
  const std::string minute = (dir / "minute.wav").string();
  const std::string doc = (dir / "doc.wav").string();
  const std::string trimmed = (dir / "trimmed.wav").string();
  if (run("sox -n -r 44100 -c 2 -b 24 " + hour + " synth 3600 sine 440 sine 661 vol 0.5") != 0 ||
      run("sox -n -r 44100 -c 2 -b 24 " + minute + " synth 60 sine 440 sine 661 vol 0.5") != 0) {
    std::fprintf(stderr, "sox failed\n");
    return 1;
  }
  const uint64_t rate = 44100;
  const uint64_t cutStart = 1770 * rate, cutLength = 60 * rate;
  std::printf("file: %.1f MB, cut of one minute at 29:30, %d pairs\n", double(fs::file_size(hour)) / 1e6, pairs);

  std::vector<double> ours, peers, ratios, durablePeers, durableRatios;
  for (int i = 0; i < pairs; ++i) {
    fs::copy_file(hour, doc, fs::copy_options::overwrite_existing);
    // The fresh copy's write-back is the set-up's, not the save's.
    if (run("sync") != 0) return 1;
    Ref<XAudioFilePlayer> p = playerOn(doc);
    if (!p) {
      std::fprintf(stderr, "cannot open %s\n", doc.c_str());
      return 1;
    }
    const auto t0 = Clock::now();
    // The cut records its undo step (with the sample data) first.
    const OSStatus cut = p->cut(makeRef<XAudioSelection>(-1, cutStart, cutLength).get());
    const auto t1 = Clock::now();
    Ref<XError> error;
    const bool saved = cut == 0 && p->audioFile()->saveChanges(&error);
    const double mine = seconds(Clock::now() - t0);
    const double cutOnly = seconds(t1 - t0);
    p->dispose();
    p = {};
    SafeFileReplace::finishReleases();
    if (!saved) {
      std::fprintf(stderr, "cut or save failed\n");
      return 1;
    }
    fs::remove(trimmed);
    const auto s0 = Clock::now();
    if (run("sox " + hour + " " + trimmed + " trim 0 =1770 =1830") != 0) return 1;
    const double peer = seconds(Clock::now() - s0);
    fs::remove(trimmed);
    const auto d0 = Clock::now();
    if (run("sox " + hour + " " + trimmed + " trim 0 =1770 =1830 && sync " + trimmed + " " + dir.string()) != 0)
      return 1;
    const double durable = seconds(Clock::now() - d0);
    if (fs::file_size(trimmed) != fs::file_size(doc))
      std::printf("  (sizes differ: ours %ju, sox %ju bytes)\n", uintmax_t(fs::file_size(doc)),
                  uintmax_t(fs::file_size(trimmed)));
    ours.push_back(mine);
    peers.push_back(peer);
    ratios.push_back(mine / peer);
    durablePeers.push_back(durable);
    durableRatios.push_back(mine / durable);
    std::printf(
        "pair %d: undo+cut %.3f s, with save %.3f s; sox trim %.3f s (ratio %.2f), with sync %.3f s "
        "(ratio %.2f)\n",
        i + 1, cutOnly, mine, peer, mine / peer, durable, mine / durable);
  }
  std::printf("median: ours %.3f s; sox %.3f s, ratio %.2f; sox + sync %.3f s, ratio %.2f (goal <= 1.5)\n",
              median(ours), median(peers), median(ratios), median(durablePeers), median(durableRatios));

  Ref<XAudioFilePlayer> big = playerOn(hour);
  Ref<XAudioFilePlayer> small = playerOn(minute);
  if (!big || !small) return 1;
  // The one-hour file as edited: a few sections.
  big->cut(makeRef<XAudioSelection>(-1, cutStart, cutLength).get());
  const double capBig = undoCapture(*big, 21), capSmall = undoCapture(*small, 21);
  std::printf(
      "undo capture with sample data: one hour %.1f us, one minute %.1f us, ratio %.2f (goal <= 1.0 "
      "within noise)\n",
      capBig * 1e6, capSmall * 1e6, capBig / capSmall);
  big->dispose();
  small->dispose();
  big = {};
  small = {};
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
