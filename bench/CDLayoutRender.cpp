// The CD layout's disc render to a 16-bit WAV file, timed in alternation in
// pairs against sox doing the same job:
// - tracks: 15 CD tracks of 15 files (4 minutes each, 60 minutes) at unity
//   gain, unfaded, 2-second pauses between them, against sox joining the same
//   files with `pad` for the pauses (the two outputs' samples are compared).
//   Goal: at most the peer's time.
// - crossfades: a 74-minute layout of 99 regions of one file, each with a
//   gain and fades, overlapping its neighbours by the fade, against a sox
//   pipeline that joins the same 99 ranges of the same file with the same
//   fades and gains end to end (it mixes no overlap). Goal: at most the
//   pipeline's time.
//
// Usage: brev_bench_CDLayoutRender [pairs] [tracks|crossfades|all] [seconds]
//   (default 3 pairs, all; seconds per track of the tracks case, default 240)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XEditableAudioFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kRate = 44100;
constexpr uint64_t kFade = kRate / 2;
constexpr float kGain = 0.8f;
// 99 regions overlapping by a fade make 74 minutes.
constexpr uint64_t kRegionFrames = (74 * 60 * kRate + 98 * kFade + 98) / 99;
constexpr uint32_t kWAVE = 0x57415645u;

std::string loadAverage() {
  std::string load;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

AudioStreamBasicDescription wav16() {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kWAVE, 2, uint32_t(kRate), 16, &asbd);
  return asbd;
}

double renderNs(XAudioCDLayout& layout, const std::string& to) {
  const AudioStreamBasicDescription asbd = wav16();
  const auto t0 = Clock::now();
  Ref<XError> error;
  if (!layout.exportAsPCMAudioFile(CfURL::fromFilePath(to).get(), nullptr, nullptr, kWAVE, &asbd, false, 0, &error))
    std::abort();
  return seconds(t0) * 1e9;
}

double commandNs(const std::string& cmd) {
  const auto t0 = Clock::now();
  if (!run(cmd)) std::abort();
  return seconds(t0) * 1e9;
}

// 15 unfaded tracks at unity gain with 2-second pauses against sox joining
// the files with pad.
bool tracksCase(const std::string& base, int pairs, double trackSeconds) {
  constexpr int kTracks = 15;
  constexpr int kPauseMs = 2000;
  std::vector<std::string> sources;
  std::vector<Ref<XEditableAudioFile>> files;
  for (int i = 0; i < kTracks; ++i) {
    sources.push_back(base + "-track" + std::to_string(i + 1) + ".wav");
    const std::string make = "sox -D -n -r 44100 -c 2 -b 16 " + sources.back() + " synth " +
                             std::to_string(trackSeconds) + " sine " + std::to_string(220 + 30 * i) + " sine " +
                             std::to_string(330 + 20 * i) + " vol 0.5 2>/dev/null";
    if (!run(make)) return false;
    files.push_back(XEditableAudioFile::audioFile(CfURL::fromFilePath(sources.back()).get()));
    if (!files.back()) return false;
  }
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->undoManager()->disableUndoRegistration();
  layout->setUseRedBookDiscPreGapForFirstCDAudioRegion(false);
  for (const auto& f : files)
    if (!layout->appendAudioCDRegionByAudioFile(f, kPauseMs, nullptr, {}, true, nullptr, nullptr)) return false;
  std::printf("layout: %d tracks, %llu frames (%.1f min)\n", kTracks, (unsigned long long)layout->audioCDLength(),
              double(layout->audioCDLength()) / kRate / 60);

  const std::string ours = base + "-tracks-ours.wav", peer = base + "-tracks-sox.wav";
  // One sox: the pauses padded in at the track joins (positions in the input).
  std::string cmd = "sox -D";
  for (const auto& f : sources) cmd += " " + f;
  cmd += " -b 16 " + peer + " pad";
  for (int i = 1; i < kTracks; ++i)
    cmd += " " + std::to_string(kPauseMs / 1000.0) + "@" + std::to_string(trackSeconds * i);
  cmd += " 2>/dev/null";
  printPairHeader("sox joining the same 15 files with pad for the pauses into a 16-bit WAV");
  const PairedTiming t =
      timeSelfTimedPairs([&] { return renderNs(*layout, ours); }, [&] { return commandNs(cmd); }, pairs, 1);
  char label[64];
  std::snprintf(label, sizeof label, "%.0f min, 15 tracks, unfaded", trackSeconds * kTracks / 60);
  printPair(label, t, 1.0);
  // The same samples: both decoded to raw and compared.
  const bool same = run("sox -D " + ours + " -t s16 " + ours + ".raw && sox -D " + peer + " -t s16 " + peer +
                        ".raw && cmp -s " + ours + ".raw " + peer + ".raw");
  std::printf("samples %s\n", same ? "identical to sox's" : "DIFFER from sox's");
  layout->dispose();
  for (const auto& s : sources) std::remove(s.c_str());
  for (const auto& f : {ours, peer, ours + ".raw", peer + ".raw"}) std::remove(f.c_str());
  return same && t.ratio <= 1.0;
}

}  // namespace

// 99 crossfaded regions with gains against sox joining the same faded,
// scaled ranges.
bool crossfadesCase(const std::string& base, int pairs) {
  const std::string source = base + ".wav", ours = base + "-ours.wav", peer = base + "-sox.wav";
  const std::string make = "sox -D -n -r 44100 -c 2 -b 16 " + source + " synth " +
                           std::to_string(double(kRegionFrames) / kRate) + " sine 440 sine 660 vol 0.5 2>/dev/null";
  if (!run(make)) return false;

  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(source).get());
  if (!file) return false;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->undoManager()->disableUndoRegistration();
  layout->setUseRedBookDiscPreGapForFirstCDAudioRegion(false);
  for (int i = 0; i < 99; ++i) {
    Ref<XAudioCDAudioRegion> r = layout->appendAudioCDRegionByAudioFile(file, 0, nullptr, {}, false, nullptr, nullptr);
    if (!r) return false;
    r->setGain(kGain);
    r->setFadeInMode(0);
    r->setFadeOutMode(0);
    r->setFadeInLength(kFade);
    r->setFadeOutLength(kFade);
    if (i > 0) layout->shiftAudioCDRegion(r->uniqueID(), -int64_t(kFade), true);
  }
  std::printf("layout: 99 regions, %llu frames (%.1f min)\n", (unsigned long long)layout->audioCDLength(),
              double(layout->audioCDLength()) / kRate / 60);

  // The same ranges, fades and gains, joined end to end by sox (its inputs
  // are not overlapped: the pipeline is spared the crossfades' mixing).
  std::string cmd = "sox -D";
  const double len = double(kRegionFrames) / kRate, fade = double(kFade) / kRate;
  for (int i = 0; i < 99; ++i)
    cmd += " \"|sox -D " + source + " -p vol " + std::to_string(kGain) + " fade t " + std::to_string(fade) + " " +
           std::to_string(len) + " " + std::to_string(fade) + "\"";
  cmd += " -b 16 " + peer + " 2>/dev/null";
  printPairHeader("sox joining the same 99 faded, scaled ranges into a 16-bit WAV");
  const PairedTiming t =
      timeSelfTimedPairs([&] { return renderNs(*layout, ours); }, [&] { return commandNs(cmd); }, pairs, 1);
  printPair("74 min, 99 regions, crossfades and gains", t, 1.0);

  layout->dispose();
  std::remove(source.c_str());
  std::remove(ours.c_str());
  std::remove(peer.c_str());
  return t.ratio <= 1.0;
}

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  const std::string which = argc > 2 ? argv[2] : "all";
  const double trackSeconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 240.0;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  // No progress window: the render's steps cost nothing to report.
  XProgress::setDefaultProgress(makeRef<XProgress>(Ref<XProgressWindow>(), 0, "", "", 1000000, false));
  const std::string base = "/tmp/brev-bench-cdlayout-render-" + std::to_string(getpid());
  std::printf("load average %s\n", loadAverage().c_str());
  bool met = true;
  if (which == "all" || which == "tracks") met = tracksCase(base, pairs, trackSeconds) && met;
  if (which == "all" || which == "crossfades") met = crossfadesCase(base, pairs) && met;
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::printf("load average %s\n", loadAverage().c_str());
  std::printf("%s\n", met ? "all goals met" : "SOME GOALS MISSED");
  return 0;
}
