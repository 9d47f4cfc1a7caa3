#pragma once
// The turntable-speed sheet: the speed changer's panel (speeds and fine
// tune), the reference tone's strip, whose fine tune follows the speed
// changer's both ways, the file's waveform with the zoom buttons, the engine
// switch and the transport strip that plays the file through the speed
// changer. The tone's gain is offered again at the next sheet whatever the
// answer (0.5 at first). The command that opens the sheet owns the preview,
// the speed changer and the tone; the sheet only switches the tone off when
// it goes.

#include <memory>

#include "core/XReceiverDelegate.h"
#include "players/XAudioFilePlayerProcessorSetRPMDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"

class QCheckBox;
class XAudioFIleEditorWaveformView;
class XBREVEffectPitchChangerByRPMGUI;
class XProcessingSheetWaveformArea;
class XSineWaveGeneratorGUI;

class XAudioFilePlayerProcessorSetRPMSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorSetRPMDLG>,
                                                public XReceiverDelegate {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorSetRPMDLG";
  static constexpr float kFirstSineGain = 0.5f;

  XAudioFilePlayerProcessorSetRPMSheetDLG();

  XBREVEffectPitchChangerByRPMGUI* dspEffectPitchChangerByRPMGUI();
  XSineWaveGeneratorGUI* sineWaveGeneratorGUI();
  XAudioFIleEditorWaveformView* audioFileEditorWaveformView();
  XProcessingSheetWaveformArea* waveformArea();
  QCheckBox* useHDEngineSwitch();
  // The tone's gain the next sheet starts with.
  static float rememberedSineGain();

  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override;
  void setSineWaveGenerator(const Ref<XSineWaveGenerator>& generator) override;
  void doHFullZoomOut() override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  ~XAudioFilePlayerProcessorSetRPMSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  bool hasTransportStrip() const override { return true; }
  void windowDidLoad() override;
  void willShow() override;
  void willClose() override;

private:
  void setupConnections();

  Ref<XBREVEffectPitchChangerByRPMGUI> panel_;
  Ref<XSineWaveGeneratorGUI> sineGUI_;
  Ref<XAudioFIleEditorWaveformView> pane_;
  std::unique_ptr<XProcessingSheetWaveformArea> area_;
  QCheckBox* engineSwitch_ = nullptr;
};
