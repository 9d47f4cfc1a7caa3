#pragma once
// The envelope sheet of fade in/out, gain change, fade out-in and silence:
// the range's waveform with the envelope's pads laid over it (the mouse
// makes no selection there), the envelope's panel, the zoom buttons and the
// transport strip that plays the range through the envelope. OK keeps the
// envelope's values for the next sheet. The command that opens the sheet
// owns the preview and the envelope: the sheet disposes of nothing.

#include <memory>
#include <string>

#include "players/XAudioFilePlayerProcessorAHDFadeDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"

class XAudioFileEditorWaveformWAHDEnvView;
class XBREVEffectAHDEnvelopeGUI;
class XProcessingSheetWaveformArea;

class XAudioFilePlayerProcessorAHDFadeSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorAHDFadeDLG> {
public:
  explicit XAudioFilePlayerProcessorAHDFadeSheetDLG(std::string_view nibName);

  XBREVEffectAHDEnvelopeGUI* dspEffectAHDEnvelopeGUI();
  XAudioFileEditorWaveformWAHDEnvView* audioFileEditorWaveformWAHDEnvView();
  XProcessingSheetWaveformArea* waveformArea();

  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override;
  void setStereoProcessing(bool stereo) override;
  void doHFullZoomOut() override;

protected:
  ~XAudioFilePlayerProcessorAHDFadeSheetDLG() override;
  QString nibName() const override { return QString::fromStdString(nibName_); }
  bool hasTransportStrip() const override { return true; }
  // The command's title of the envelope's mode.
  QString sheetTitle() const override;
  void windowDidLoad() override;
  void willShow() override;
  void saveDefaults() override;

private:
  void setupConnections();

  std::string nibName_;
  Ref<XBREVEffectAHDEnvelopeGUI> panel_;
  Ref<XAudioFileEditorWaveformWAHDEnvView> pane_;
  std::unique_ptr<XProcessingSheetWaveformArea> area_;
  bool sized_ = false;
};
