#pragma once
// The envelope sheet behind fade in/out, gain change, fade out/in and
// silence: it previews the selection through an attack-hold-decay envelope
// whose parameters the user draws; the envelope effect is the preview's
// processor. Two nibs make it: the resizable one, which the GUI sizes to
// 0.8 times the project window when it is first shown, and the fixed-size
// silence sheet.

#include "players/XAudioFilePlayerProcessorWaveformDLG.h"

class XBREVEffectAHDEnvelope;

class XAudioFilePlayerProcessorAHDFadeDLG : public XAudioFilePlayerProcessorWaveformDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorAHDFadeDLG";
  static constexpr const char kSilenceNibName[] = "XAudioFilePlayerProcessorSilenceDLG";

  bool canResizeDLG() const noexcept { return canResizeDLG_; }
  void setCanResizeDLG(bool v) noexcept { canResizeDLG_ = v; }
  // The preview's processor; null before a preview is given.
  Ref<XBREVEffectAHDEnvelope> envelopeEffect() const;

protected:
  ~XAudioFilePlayerProcessorAHDFadeDLG() override;

private:
  bool canResizeDLG_ = false;
};
