// A 10-minute stereo 44.1 kHz compressed file (AAC in an M4A, Ogg Vorbis,
// Opus; encoded by ffmpeg from a sox-made tone and noise) double-clicked in
// the documents pane of a shown project window until its waveform is painted
// in the editor (the open check, the decode, the copy into the project, its
// overview and the editor's tab), against `ffmpeg -i x -f wav out.wav` of the
// same file, alternated in pairs in one run. Between the rounds the editor's
// tab is closed and the item removed with its copy, so each round opens
// afresh. The null device plays. The longest time the window went without
// answering during an open is printed. Goal: median ratio at most 1.0.
//
//   QT_QPA_PLATFORM=offscreen brev_bench_EditorOpenCompressed [pairs] [minutes] [m4a|ogg|opus]
//   (defaults 5, 10, all three)

#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "EditorOpenFixture.h"
#include "PairedTiming.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("JACK_DEFAULT_SERVER", "brev-bench-none", 1);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::string only = argc > 3 ? argv[3] : "";
  int qtArgc = 1;
  char name[] = "brev_bench_EditorOpenCompressed";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  const fs::path root = fs::temp_directory_path() / ("brev-bench-compressed-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const std::string wav = (root / "take.wav").string();
  const std::string peerOut = (root / "peer.wav").string();
  const std::string make = "sox -n -r 44100 -c 2 -b 16 " + wav + " synth " + std::to_string(minutes * 60) +
                           " sine 440 whitenoise vol 0.5 2>/dev/null";
  bool met = true;
  {
    EditorOpenFixture window("EditorOpenCompressed", root);
    if (std::system(make.c_str()) != 0) window.die("sox could not make the file");
    std::vector<std::pair<std::string, std::string>> formats = {
        {"m4a", "-c:a aac -b:a 192k"}, {"ogg", "-c:a libvorbis -q:a 5"}, {"opus", "-c:a libopus -b:a 128k"}};
    if (!only.empty()) std::erase_if(formats, [&](const auto& f) { return f.first != only; });
    if (formats.empty()) window.die("the format is m4a, ogg or opus");
    for (const auto& [ext, codec] : formats) {
      const std::string encode = "ffmpeg -v error -y -i " + wav + " " + codec + " " + (root / ("take." + ext)).string();
      if (std::system(encode.c_str()) != 0) window.die(("ffmpeg could not make the ." + ext + " file").c_str());
    }
    fs::remove(wav);

    using Clock = EditorOpenFixture::Clock;
    printPairHeader("ffmpeg -i x -f wav out.wav");
    for (const auto& format : formats) {
      const std::string& ext = format.first;
      const std::string file = (root / ("take." + ext)).string();
      const Ref<CfURL> source = CfURL::fromFilePath(file);
      std::vector<double> waits;
      auto ours = [&] {
        const auto t0 = Clock::now();
        Ref<XAudioDocsListAudioFileItem> item = window.add(source.get());
        // The listing and the open, without the untimed clicks between them;
        // the listing counts as a wait of the window.
        double longest = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const double ns = longest * 1e6 + window.open(*item, 120, &longest);
        waits.push_back(longest);
        // Not timed: back to the project without the file.
        window.remove(item);
        return ns;
      };
      const std::string ffmpeg = "ffmpeg -v error -y -i " + file + " -f wav " + peerOut;
      auto peer = [&] {
        const auto t0 = Clock::now();
        if (std::system(ffmpeg.c_str()) != 0) window.die("ffmpeg could not decode the file");
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        fs::remove(peerOut);
        return ns;
      };
      // Alternated, the order swapped every other pair, after one warm-up of each.
      const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs, 1);
      printPair(("EditorOpenCompressed/" + ext + "/" + std::to_string(minutes) + "min").c_str(), t, 1.0);
      met = met && t.ratio <= 1.0;
      std::sort(waits.begin(), waits.end());
      std::printf("  longest wait of the window while opening the .%s: median %.1f ms, at most %.1f ms (%zu opens)\n",
                  ext.c_str(), waits[waits.size() / 2], waits.back(), waits.size());
      std::fflush(stdout);
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return met ? 0 : 2;
}
