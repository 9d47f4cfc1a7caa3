#pragma once
// The cut editor's sheet: the cut, insert or replace laid out as a CD
// layout's waveform, the region shifter and cutter buttons, the zoom buttons
// with the ratio text and the transport strip, which plays the layout itself.
// The layout opens at the zoom of the last sheet confirmed with OK (256
// frames per pixel at first), scrolled so that its playback position is in
// the middle. Keys the sheet's controls leave go to the file's player, which
// hands them to the layout; undo and redo act on the player's undo manager,
// the layout's while the sheet is open. The command owns the cut editor's
// lifetime through the model: this window disposes of nothing.

#include <memory>

#include "players/XAudioFilePlayerProcessorCutEditorDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"

class XAudioCDLayoutGUI;
class XCutEditorWaveformView;
class XCutEditorWaveformViewController;
class XProcessingSheetWaveformArea;
struct XKeyEvent;

class XAudioFilePlayerProcessorCutEditorSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorCutEditorDLG> {
public:
  static constexpr int32_t kFirstNumOfFramesPerPixelID = 256;

  XAudioFilePlayerProcessorCutEditorSheetDLG();

  XCutEditorWaveformView* cutEditorWaveformView();
  XCutEditorWaveformViewController* cutEditorWaveformViewController();
  XAudioCDLayoutGUI* audioCDLayoutGUI();
  XProcessingSheetWaveformArea* waveformArea();
  // The zoom the next sheet opens at.
  static int32_t rememberedNumOfFramesPerPixelID();

  void setCutEditor(const Ref<XAudioFileCutEditor>& cutEditor) override;
  // Answers whether the key was taken.
  bool keyDown(const XKeyEvent& event);

protected:
  ~XAudioFilePlayerProcessorCutEditorSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  bool hasTransportStrip() const override { return true; }
  void windowDidLoad() override;
  void willShow() override;
  void showSheet() override;
  void saveDefaults() override;
  void willClose() override;

private:
  class WaveformArea;
  // Zooms to the remembered step and centres the playback position.
  void placeLayout();

  Ref<XCutEditorWaveformView> pane_;
  Ref<XAudioCDLayoutGUI> layoutGUI_;
  std::unique_ptr<XProcessingSheetWaveformArea> area_;
  bool sized_ = false;
};
