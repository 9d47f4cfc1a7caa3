#pragma once
// The batch preview's window: the preview file's waveform over the project's
// transport controls, both on the batch processor's preview player. The
// window keeps a plain pointer to the player; the batch processor hands it
// each new player and clears it before the player goes.

#include <QPointer>

#include "batch/XBatchProcessorPreviewWindowHost.h"

class QWidget;
class XAudioFIleEditorWaveformView;
class XAudioTransportBarViewController;

class XBatchProcessorPreviewWindow : public XBatchProcessorPreviewWindowHost {
public:
  static constexpr const char kNibName[] = "XBatchProcessorPreviewWindow";
  static constexpr const char kTransportNibName[] = "XBatchProcessorPreviewTransportBar";

  XBatchProcessorPreviewWindow();
  // Installs this window as the one the preview makes.
  static void install();

  void setAudioFilePlayer(XAudioFilePlayer* player) override;
  XAudioFilePlayer* audioFilePlayer() const { return player_; }
  void setIsVisible(bool visible) override;
  bool isVisible() const override;

  QWidget* window();  // loads the window on first use
  void windowDidLoad();
  XAudioFIleEditorWaveformView* audioFileEditorWaveformView() const { return waveformView_.get(); }
  XAudioTransportBarViewController* audioFilePlayerGUI() const { return transport_.get(); }
  QWidget* waveformViewContainer() const;
  QWidget* transportContainer() const;

protected:
  ~XBatchProcessorPreviewWindow() override;

private:
  void handPlayerToViews();

  QPointer<QWidget> window_, waveformViewContainer_, transportContainer_;
  Ref<XAudioFIleEditorWaveformView> waveformView_;
  Ref<XAudioTransportBarViewController> transport_;
  XAudioFilePlayer* player_ = nullptr;
};
