// A one-hour stereo 44.1 kHz 16-bit sox-made WAV double-clicked in the
// documents pane of a shown project window until its waveform is painted in
// the editor (the copy into the project, its overview and the editor's tab),
// against `sox in.wav out.caf` of the same file, alternated in pairs in one
// run. Between the rounds the editor's tab is closed and the item removed
// with its copy, so each round imports afresh. The null device plays. The
// longest time the window went without answering during a load is printed.
// Goal: median ratio at most 1.2.
//
//   QT_QPA_PLATFORM=offscreen brev_bench_EditorFileLoad [pairs] [minutes]   (defaults 5, 60)

#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorOpenFixture.h"
#include "PairedTiming.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("JACK_DEFAULT_SERVER", "brev-bench-none", 1);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  int qtArgc = 1;
  char name[] = "brev_bench_EditorFileLoad";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  const fs::path root = fs::temp_directory_path() / ("brev-bench-load-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const std::string wav = (root / "take.wav").string();
  const std::string peerOut = (root / "peer.caf").string();
  const std::string make = "sox -n -r 44100 -c 2 -b 16 " + wav + " synth " + std::to_string(minutes * 60) +
                           " sine 440 whitenoise vol 0.5 2>/dev/null";
  std::vector<double> waits;
  double ratio = 0;
  {
    EditorOpenFixture window("EditorFileLoad", root);
    if (std::system(make.c_str()) != 0) window.die("sox could not make the file");
    const Ref<CfURL> source = CfURL::fromFilePath(wav);
    auto ours = [&] {
      Ref<XAudioDocsListAudioFileItem> item = window.add(source.get());
      double longest = 0;
      const double ns = window.open(*item, 60, &longest);
      waits.push_back(longest);
      // Not timed: back to the project without the file.
      window.remove(item);
      return ns;
    };
    const std::string soxCopy = "sox " + wav + " " + peerOut;
    auto peer = [&] {
      const auto t0 = EditorOpenFixture::Clock::now();
      if (std::system(soxCopy.c_str()) != 0) window.die("sox could not copy the file");
      const double ns = std::chrono::duration<double, std::nano>(EditorOpenFixture::Clock::now() - t0).count();
      fs::remove(peerOut);
      return ns;
    };
    // Alternated, the order swapped every other pair, after one warm-up of each.
    const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs, 1);
    printPairHeader("sox in.wav out.caf");
    printPair(("EditorFileLoad/" + std::to_string(minutes) + "min").c_str(), t, 1.2);
    ratio = t.ratio;
  }
  std::sort(waits.begin(), waits.end());
  std::printf("longest wait of the window while loading: median %.1f ms, at most %.1f ms (%zu loads)\n",
              waits[waits.size() / 2], waits.back(), waits.size());
  std::error_code ec;
  fs::remove_all(root, ec);
  return ratio <= 1.2 ? 0 : 2;
}
