#pragma once
// Dialogs that only record that they were shown, made by nib name for the
// player's sheet commands, so a test answers each sheet by script.

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "players/PlayerEditTestSupport.h"
#include "players/XAudioFileEditFuncRepeatDLG.h"
#include "players/XAudioFilePlayerInsertSilenceDLG.h"
#include "players/XAudioFilePlayerProcessorAHDFadeDLG.h"
#include "players/XAudioFilePlayerProcessorMixDLG.h"
#include "players/XAudioFilePlayerProcessorXFadeLoopDLG.h"

namespace playertest {

// The waveform sheets also count the zooms the player asks for.
template <class Dialog>
class ScriptedWaveform : public Scripted<Dialog> {
public:
  int zoomedOut = 0;
  void doHFullZoomOut() override { ++zoomedOut; }
};

// A numpy model of an edit: each input is handed to the program as an array
// of frames × channels (float32), and the program sets `out` the same way.
inline Channels numpyModel(const brevtest::TempDir& dir, const std::map<std::string, Channels>& inputs,
                           const std::string& program) {
  std::string script = "import numpy as np\n";
  for (const auto& [name, ch] : inputs) {
    const std::string raw = dir.file(name + ".f32");
    std::ofstream f(raw, std::ios::binary);
    for (size_t i = 0; i < ch[0].size(); ++i)
      for (const auto& c : ch) f.write(reinterpret_cast<const char*>(&c[i]), sizeof(float));
    script += name + " = np.fromfile('" + raw + "', dtype='<f4').reshape(-1, " + std::to_string(ch.size()) +
              ").astype(np.float64)\n";
  }
  const std::string outRaw = dir.file("model.f32");
  script += program + "\nnp.asarray(out, dtype='<f4').tofile('" + outRaw + "')\nprint(out.shape[1])\n";
  const std::string path = dir.file("model.py");
  std::ofstream(path) << script;
  std::string printed;
  if (brevtest::RunCommand("/usr/bin/python3 '" + path + "'", &printed) != 0) return {};
  const size_t channels = size_t(std::stoul(printed));
  std::ifstream in(outRaw, std::ios::binary);
  std::vector<float> all;
  for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) all.push_back(v);
  Channels out(channels, std::vector<float>(all.size() / channels));
  for (size_t i = 0; i < all.size(); ++i) out[i % channels][i / channels] = all[i];
  return out;
}

// The largest difference of two sets of channels; a shape mismatch counts
// as infinite.
inline double maxDiff(const Channels& a, const Channels& b) {
  if (a.size() != b.size() || a.empty()) return INFINITY;
  double m = 0;
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size()) return INFINITY;
    for (size_t i = 0; i < a[c].size(); ++i) m = std::max(m, std::fabs(double(a[c][i]) - double(b[c][i])));
  }
  return m;
}

class PlayerSheetFixture : public PlayerEditFixture {
protected:
  void SetUp() override {
    PlayerEditFixture::SetUp();
    XAudioFilePlayerProcessorPrmsDLG::setMaker([](std::string_view nib) -> Ref<XAudioFilePlayerProcessorPrmsDLG> {
      if (nib == XAudioFilePlayerProcessorAHDFadeDLG::kNibName ||
          nib == XAudioFilePlayerProcessorAHDFadeDLG::kSilenceNibName)
        return makeRef<ScriptedWaveform<XAudioFilePlayerProcessorAHDFadeDLG>>();
      if (nib == XAudioFilePlayerProcessorXFadeLoopDLG::kNibName)
        return makeRef<ScriptedWaveform<XAudioFilePlayerProcessorXFadeLoopDLG>>();
      if (nib == XAudioFilePlayerProcessorMixDLG::kNibName) return makeRef<Scripted<XAudioFilePlayerProcessorMixDLG>>();
      if (nib == XAudioFileEditFuncRepeatDLG::kNibName) return makeRef<Scripted<XAudioFileEditFuncRepeatDLG>>();
      if (nib == XAudioFilePlayerInsertSilenceDLG::kNibName)
        return makeRef<Scripted<XAudioFilePlayerInsertSilenceDLG>>();
      return {};
    });
  }
  void TearDown() override {
    XAudioFilePlayerProcessorPrmsDLG::setMaker({});
    PlayerEditFixture::TearDown();
  }
  // A sox-made file at 44.1 kHz: format options, then the synth arguments.
  std::string makeFile(const std::string& name, const std::string& format, const std::string& synth) {
    const std::string p = dir.file(name);
    EXPECT_EQ(0, sox("-D -r 44100 -n -r 44100 " + format + " '" + p + "' synth " + synth));
    return p;
  }
};

}  // namespace playertest
