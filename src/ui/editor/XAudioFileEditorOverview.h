#pragma once
// The strip above the editor's waveform pane: the whole file of its source
// at the strip's width, never zoomed by request, with the zoom lens above it
// that the host keeps on the range the waveform pane shows.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XWaveformZoomController.h"

class XAudioGenerator;
class XWaveformVRuler;
class XWaveformViewController;

class XAudioFileEditorOverview : public CfObject {
public:
  static constexpr int kLensHeight = 14;

  XAudioFileEditorOverview();

  // Builds the view on first use; without a parent the pane owns it.
  QWidget* view(QWidget* parent = nullptr);
  virtual void viewDidLoad();
  // A new controller with its view loaded: a whole-file overview.
  virtual Ref<XWaveformViewController> allocWaveformView();

  Ref<XAudioGenerator> audioTransportUser() const;
  void setAudioTransportUser(const Ref<XAudioGenerator>& source);
  XWaveformViewController* waveformView() const { return waveformView_.get(); }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* waveformViewContainer() const { return waveformViewContainer_; }
  XWaveformZoomController* waveformZoomController() const { return waveformZoomController_; }
  XWaveformVRuler* waveformVRuler() const;

protected:
  ~XAudioFileEditorOverview() override;

private:
  WeakRef<XAudioGenerator> audioTransportUser_;
  Ref<XWaveformViewController> waveformView_;
  QPointer<QWidget> fullViewContainer_;
  QPointer<QWidget> waveformViewContainer_;
  QPointer<XWaveformZoomController> waveformZoomController_;
};
