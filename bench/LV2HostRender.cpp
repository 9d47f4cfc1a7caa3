// A one-minute stereo file through MDA Delay: our host in 512-frame pulls
// (file read, render, file written) against lv2apply on the same file, timed
// in alternation in the same run. Goal: at most 1/20 of lv2apply's time.

#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "effects/XAUPlugin.h"
#include "audiofile/XSampleGiver.h"

namespace {

// Gives the frames of one file from memory, by position.
class MemoryGiver : public CfObject, public XSampleGiver {
public:
  // Both channels must have the same length: the range test below looks at l alone and then reads
  // r at the same index.
  std::vector<float> l, r;
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  // Reports n frames even past the end and fills the missing ones with zeros. With 1000 frames
  // held, a pull of 512 at position 512 gets 488 samples and 24 zeros.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t n, uint64_t pos, bool) override {
    for (uint32_t i = 0; i < n; ++i) {
      const bool in = pos + i < l.size();
      b[0][i] = in ? l[pos + i] : 0.0f;
      if (ch > 1) b[1][i] = in ? r[pos + i] : 0.0f;
    }
    return n;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t p) override { return p; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }
};

// One interleaved buffer serves as both decode target and render target, so the output has as many
// frames as the input and whatever the delay would still sound after the last frame is not
// rendered. Any false return marks the whole run as failed in main.
bool renderThroughHost(const std::string& in, const std::string& out) {
  // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(in.c_str(), SFM_READ, &info);
  if (!f || info.channels != 2) return false;
  std::vector<float> inter(static_cast<size_t>(info.frames) * 2);
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  Ref<MemoryGiver> giver = makeRef<MemoryGiver>();
  giver->l.resize(static_cast<size_t>(info.frames));
  giver->r.resize(static_cast<size_t>(info.frames));
  for (sf_count_t i = 0; i < info.frames; ++i) {
    giver->l[i] = inter[2 * i];
    giver->r[i] = inter[2 * i + 1];
  }
  CAComponent c;
  c.type = kXPluginTypeEffect;
  c.fullName = "David Robillard: MDA Delay";
  c.uri = "http://drobilla.net/plugins/mda/Delay";
  Ref<XAUPlugin> p = makeRef<XAUPlugin>(2);
  p->setSampleRate(info.samplerate);
  p->setSampleGiver(CfRef(giver));
  if (p->open(makeRef<XCAComponent>(c)) != 0) return false;
  p->setIsON(true);
  constexpr uint32_t kBlock = 512;
  float l[kBlock], r[kBlock];
  float* b[2] = {l, r};
  // One minute at 44100 Hz is 2,646,000 frames: 5167 full pulls and a last one of 496, which the
  // minimum below cuts to size.
  for (sf_count_t at = 0; at < info.frames; at += kBlock) {
    const uint32_t n = static_cast<uint32_t>(std::min<sf_count_t>(kBlock, info.frames - at));
    p->XSampleGiverGive(nullptr, b, 2, n, static_cast<uint64_t>(at), false);
    for (uint32_t i = 0; i < n; ++i) {
      // Overwriting the input here is harmless to later pulls, since the giver reads from its own
      // l and r.
      inter[2 * (at + i)] = l[i];
      inter[2 * (at + i) + 1] = r[i];
    }
  }
  p->dispose();
  SF_INFO outInfo = info;
  // Rate and channel count carry over from the input; float samples keep the render from being
  // rounded to integers on the way out.
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* o = sf_open(out.c_str(), SFM_WRITE, &outInfo);
  if (!o) return false;
  sf_writef_float(o, inter.data(), info.frames);
  // Buffered data may reach the disk only at the close, so its result decides success.
  return sf_close(o) == 0;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  // The process id keeps two runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("brev-bench-lv2-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in.wav").string(), ours = (dir / "ours.wav").string(),
                    peer = (dir / "peer.wav").string();
  if (std::system(("sox -n -b 32 -e floating-point -r 44100 -c 2 '" + in + "' synth 60 pinknoise gain -12 2>/dev/null")
                      .c_str()) != 0)
    return 1;
  bool ok = true;
  // The render stands left of && so that it runs even after an earlier failure; the other way
  // round, later turns would time an empty call. The peer below follows the same order.
  auto host = [&] { ok = renderThroughHost(in, ours) && ok; };
  auto lv2apply = [&] {
    ok =
        std::system(("lv2apply -i '" + in + "' -o '" + peer + "' http://drobilla.net/plugins/mda/Delay >/dev/null 2>&1")
                        .c_str()) == 0 &&
        ok;
  };
  const PairedTiming t = timePairs(host, lv2apply, 3, 1);
  printPairHeader("lv2apply");
  printPair("MDA Delay, 1 min stereo, 512 pulls", t, 1.0 / 20.0);
  fs::remove_all(dir);
  // The exit status tells only whether every render succeeded; the ratio to the goal is printed,
  // not returned.
  return ok ? 0 : 1;
}
