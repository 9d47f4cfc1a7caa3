// A 10-minute stereo float file rendered with processFx through a slot
// holding the parametric equaliser (one band at +6 dB), the way the effect
// command renders it (the file read by the player, the result written to a
// float CAF file), against `sox ... equalizer` on the same file, timed in
// alternation in the same run. Goal: at most sox's time.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"

namespace {

// Generates pink noise with sox in a directory named after the process id, then times a slot
// render and a sox command in alternation, both reading that one input. The player and framework
// manager live in main across all runs, while renderThroughSlot builds a new slot and destination
// on each call. Both timed lambdas share one ok flag, so a single failed render makes the exit
// status 1; a ratio above the goal is printed but does not change the status.
constexpr double kBandHz = 1000.0;
constexpr double kGainNormalized = 2.0 / 3.0;  // +6 dB
constexpr double kQNormalized = 0.3;           // Q 4.85

bool renderThroughSlot(XAudioFilePlayer& player, const std::string& out) {
  Ref<XAudioEffectControl> slot = makeRef<XAudioEffectControl>(2, 0);
  if (slot->loadInternalEfx(1, false) != 0) return false;
  // The slot hands out a general effect, so the cast confirms that internal effect 1 is the
  // equaliser before its band is set. The pointer does not own the effect, and slot has to outlive
  // it.
  auto* eq = dynamic_cast<XBREVEffectParametricFilterBank*>(slot->audioEffect().get());
  if (!eq) return false;
  eq->setEqFilterFreqValue(4, kBandHz);
  eq->setEqFilterGainNormalizedValue(4, kGainNormalized);
  eq->setEqFilterQNormalizedValue(4, kQNormalized);
  slot->setIsON(true);
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, 2, 44100, -32, &asbd);
  Ref<XPhysicalAudioFile> dest =
      XAudioFileFactory::fileWriter(CfURL::fromFilePath(out).get(), kXPhysicalAudioFileCAFType, &asbd);
  if (!dest) return false;
  const OSStatus s = XAudioFileProcessor::processFx(&player, slot.get(), dest.get(), nullptr, false, 0);
  // Disposing inside the timed call counts this work in our time, and it comes before the check
  // that the file exists.
  dest->dispose();
  slot->dispose();
  return s == 0 && XFileUtilities::existsOnDisk(CfURL::fromFilePath(out).get());
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("brev-bench-fxrender-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in.wav").string(), ours = (dir / "ours.caf").string(),
                    peer = (dir / "peer.wav").string();
  if (std::system(("sox -D -r 44100 -n -r 44100 -b 32 -e floating-point -c 2 '" + in +
                   "' synth 600 pinknoise gain -12 2>/dev/null")
                      .c_str()) != 0)
    return 1;
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioFilePlayer> player =
      XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(in).get()), 2, 0);
  if (!player) return 1;
  bool ok = true;
  // The render stands left of && so that it still runs after an earlier failure; the other way
  // round, later passes would be skipped and timed as almost nothing.
  auto render = [&] { ok = renderThroughSlot(*player, ours) && ok; };
  // The normalised Q becomes sox's width as 14.5 * 0.3 + 0.5 = 4.85, giving "equalizer 1000.000000
  // 4.850000q 6". Frequency and Q follow the constants, but the 6 dB is a literal: change it
  // together with kGainNormalized.
  const std::string command = "sox -D '" + in + "' '" + peer + "' equalizer " + std::to_string(kBandHz) + " " +
                              std::to_string(14.5 * kQNormalized + 0.5) + "q 6 2>/dev/null";
  auto sox = [&] { ok = std::system(command.c_str()) == 0 && ok; };
  const PairedTiming t = timePairs(render, sox, 3, 1);
  printPairHeader("sox equalizer");
  printPair("processFx EQ +6 dB, 10 min stereo", t, 1.0);
  player->dispose();
  player = {};
  XFrameworkManager::setDefaultXFrameworkManager({});
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
