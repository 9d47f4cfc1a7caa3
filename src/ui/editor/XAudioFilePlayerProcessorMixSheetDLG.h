#pragma once
// The mix-with-clipboard sheet: the envelope of the file's audio and the
// envelope of the clipboard's, each in its panel, over the transport strip
// that plays the two mixed. Nothing is remembered.

#include "players/XAudioFilePlayerProcessorMixDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"
#include "ui/effects/XBREVEffectAHDEnvelopeGUI.h"

class XAudioFilePlayerProcessorMixSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorMixDLG> {
public:
  XAudioFilePlayerProcessorMixSheetDLG();

  XBREVEffectAHDEnvelopeGUI* sourceAHDEnvelopeGUI() {
    window();
    return source_.get();
  }
  XBREVEffectAHDEnvelopeGUI* clipboardAHDEnvelopeGUI() {
    window();
    return clipboard_.get();
  }

  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override;

protected:
  ~XAudioFilePlayerProcessorMixSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  bool hasTransportStrip() const override { return true; }
  void windowDidLoad() override;
  void saveDefaults() override {}

private:
  // Binds the two panels to the envelopes of a dual-envelope processor;
  // with any other processor, nothing.
  void setupConnections();

  Ref<XBREVEffectAHDEnvelopeGUI> source_, clipboard_;
};
