#pragma once
// The waveform area of the envelope-fade, loop cross-fade and turntable-speed
// sheets: the pane's view fills its container, the zoom buttons and the
// ratio text sit in theirs, the buttons' commands act on the pane and the
// ratio text follows every zoom and every resize of the pane's waveform.
// Full zoom-out shows frames 0 to the length the sheet gives; the other
// full zooms do nothing here. Main thread only.

#include <QPointer>
#include <cstdint>
#include <memory>

#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

class QWidget;
class XAudioFIleEditorWaveformView;
class XAudioFilePlayerProcessorPrmsDLG;

class XProcessingSheetWaveformArea : public XZoomInOutControllerDelegate {
public:
  // The pane fills a "waveformContainer" made in `waveformBox`, which takes
  // the window's spare height; full zoom-out shows the sheet's preview.
  XProcessingSheetWaveformArea(const Ref<XAudioFIleEditorWaveformView>& pane, QWidget* waveformBox,
                               QWidget* zoomContainer, const XAudioFilePlayerProcessorPrmsDLG& sheet);
  ~XProcessingSheetWaveformArea() override;

  // Sizes a resizable sheet to 0.8 times the project window (the active
  // one), or larger to show its controls whole; without a project window
  // the sheet keeps its size.
  static void sizeToProjectWindow(QWidget* sheet);

  XAudioFileEditorZoomController& zoomController() { return zoom_; }
  void refreshRatioText();

  void doHZoomFromFrame(void* sender, uint64_t fromFrame, uint64_t toFrame) override;
  void doHFullZoomOut(void* sender) override;
  void doHFullZoomIn(void*) override {}
  void doHFullZoomIn(void*, uint64_t) override {}
  void doHZoomIn(void* sender) override;
  void doHZoomOut(void* sender) override;
  void doVZoomIn(void* sender) override;
  void doVZoomOut(void* sender) override;
  void doVFullZoomOut(void*) override {}
  void doHVFullZoomOut(void*) override {}

private:
  class FrameWatcher;

  Ref<XAudioFIleEditorWaveformView> pane_;
  XAudioFileEditorZoomController zoom_;
  const XAudioFilePlayerProcessorPrmsDLG& sheet_;
  QPointer<FrameWatcher> watcher_;
};
