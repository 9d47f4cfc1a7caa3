#pragma once
// The loop cross-fade sheet: the file's waveform with the loop's seam and the
// cross-fade's pads (the mouse acts on this waveform), the cross-fader's
// panel, the transport strip of the dual player being looped, the zoom
// buttons and the transport strip that plays the file through the
// cross-fader. OK keeps the cross-fader's values for the next sheet. The
// command that opens the sheet owns the preview, the cross-fader and the
// dual player: the sheet disposes of nothing.

#include <memory>

#include "players/XAudioFilePlayerProcessorXFadeLoopDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"

class XAudioFileEditorWaveformXFadeLoopView;
class XAudioTransportUserGUI;
class XBREVEffectXFadeLooperGUI;
class XProcessingSheetWaveformArea;

class XAudioFilePlayerProcessorXFadeLoopSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorXFadeLoopDLG> {
public:
  XAudioFilePlayerProcessorXFadeLoopSheetDLG();

  XBREVEffectXFadeLooperGUI* dspEffectXFadeLooperGUI();
  XAudioTransportUserGUI* mainAudioFilePlayerGUI();
  XAudioFileEditorWaveformXFadeLoopView* audioFileEditorWaveformXFadeLoopView();
  XProcessingSheetWaveformArea* waveformArea();

  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override;
  void setStereoProcessing(bool stereo) override;
  void doHFullZoomOut() override;

protected:
  ~XAudioFilePlayerProcessorXFadeLoopSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  bool hasTransportStrip() const override { return true; }
  void windowDidLoad() override;
  void willShow() override;
  void saveDefaults() override;

private:
  void setupConnections();

  Ref<XBREVEffectXFadeLooperGUI> panel_;
  Ref<XAudioTransportUserGUI> mainGUI_;
  Ref<XAudioFileEditorWaveformXFadeLoopView> pane_;
  std::unique_ptr<XProcessingSheetWaveformArea> area_;
  bool sized_ = false;
};
