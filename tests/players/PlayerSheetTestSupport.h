#pragma once
// Dialogs that only record that they were shown, made by nib name for the
// player's sheet commands, so a test answers each sheet by script.

#include <string>

#include "players/PlayerEditTestSupport.h"
#include "players/XAudioFileEditFuncRepeatDLG.h"
#include "players/XAudioFilePlayerInsertSilenceDLG.h"
#include "players/XAudioFilePlayerProcessorAHDFadeDLG.h"
#include "players/XAudioFilePlayerProcessorMixDLG.h"
#include "players/XAudioFilePlayerProcessorXFadeLoopDLG.h"

namespace playertest {

template <class Dialog>
class Scripted : public Dialog {
public:
  int shown = 0;

protected:
  void showSheet() override { ++shown; }
};

// The waveform sheets also count the zooms the player asks for.
template <class Dialog>
class ScriptedWaveform : public Scripted<Dialog> {
public:
  int zoomedOut = 0;
  void doHFullZoomOut() override { ++zoomedOut; }
};

template <class Dialog>
Scripted<Dialog>* scripted(const Ref<Dialog>& d) {
  return dynamic_cast<Scripted<Dialog>*>(d.get());
}

class PlayerSheetFixture : public PlayerEditFixture {
protected:
  void SetUp() override {
    PlayerEditFixture::SetUp();
    XAudioFilePlayerProcessorPrmsDLG::setMaker([](std::string_view nib) -> Ref<XAudioFilePlayerProcessorPrmsDLG> {
      if (nib == XAudioFilePlayerProcessorAHDFadeDLG::kNibName || nib == XAudioFilePlayerProcessorAHDFadeDLG::kSilenceNibName)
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
