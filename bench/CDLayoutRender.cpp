// The CD layout's disc render to a 16-bit WAV file: a 74-minute layout of 99
// regions of one file, each with a gain and fades, overlapping its
// neighbours by the fade (crossfades), against a sox pipeline that joins the
// same 99 ranges of the same file with the same fades and gains end to end
// into a 16-bit WAV file, timed in alternation in pairs. Goal: at most 2 times
// the pipeline's time.
//
// Usage: brev_bench_CDLayoutRender [pairs]   (default 3)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  // No progress window: the render's steps cost nothing to report.
  XProgress::setDefaultProgress(makeRef<XProgress>(Ref<XProgressWindow>(), 0, "", "", 1000000, false));
  const std::string base = "/tmp/brev-bench-cdlayout-render-" + std::to_string(getpid());
  const std::string source = base + ".wav", ours = base + "-ours.wav", peer = base + "-sox.wav";
  const std::string make = "sox -D -n -r 44100 -c 2 -b 16 " + source + " synth " +
                           std::to_string(double(kRegionFrames) / kRate) + " sine 440 sine 660 vol 0.5 2>/dev/null";
  if (std::system(make.c_str()) != 0) return 1;
  std::printf("load average %s\n", loadAverage().c_str());

  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(source).get());
  if (!file) return 1;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->undoManager()->disableUndoRegistration();
  layout->setUseRedBookDiscPreGapForFirstCDAudioRegion(false);
  for (int i = 0; i < 99; ++i) {
    Ref<XAudioCDAudioRegion> r = layout->appendAudioCDRegionByAudioFile(file, 0, nullptr, {}, false, nullptr, nullptr);
    if (!r) return 1;
    r->setGain(kGain);
    r->setFadeInMode(0);
    r->setFadeOutMode(0);
    r->setFadeInLength(kFade);
    r->setFadeOutLength(kFade);
    if (i > 0) layout->shiftAudioCDRegion(r->uniqueID(), -int64_t(kFade), true);
  }
  std::printf("layout: 99 regions, %llu frames (%.1f min)\n", (unsigned long long)layout->audioCDLength(),
              double(layout->audioCDLength()) / kRate / 60);

  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kWAVE, 2, uint32_t(kRate), 16, &asbd);
  auto render = [&] {
    const auto t0 = Clock::now();
    Ref<XError> error;
    if (!layout->exportAsPCMAudioFile(CfURL::fromFilePath(ours).get(), nullptr, nullptr, kWAVE, &asbd, false, 0,
                                      &error))
      std::abort();
    return seconds(t0) * 1e9;
  };
  // The same ranges, fades and gains, joined end to end by sox (its inputs
  // are not overlapped: the pipeline is spared the crossfades' mixing).
  std::string cmd = "sox -D";
  const double len = double(kRegionFrames) / kRate, fade = double(kFade) / kRate;
  for (int i = 0; i < 99; ++i)
    cmd += " \"|sox -D " + source + " -p vol " + std::to_string(kGain) + " fade t " + std::to_string(fade) + " " +
           std::to_string(len) + " " + std::to_string(fade) + "\"";
  cmd += " -b 16 " + peer + " 2>/dev/null";
  auto pipeline = [&] {
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) std::abort();
    return seconds(t0) * 1e9;
  };
  printPairHeader("sox joining the same 99 faded, scaled ranges into a 16-bit WAV");
  const PairedTiming t = timeSelfTimedPairs(render, pipeline, pairs, 1);
  printPair("74 min, 99 regions, crossfades and gains", t, 2.0);

  layout->dispose();
  std::remove(source.c_str());
  std::remove(ours.c_str());
  std::remove(peer.c_str());
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::printf("load average %s\n", loadAverage().c_str());
  std::printf("%s\n", t.ratio <= 2.0 ? "all goals met" : "SOME GOALS MISSED");
  return 0;
}
