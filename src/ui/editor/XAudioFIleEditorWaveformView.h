#pragma once
// The editor's scrolling waveform pane of one source: it has its waveform
// controller made (allocWaveformView, which the variants override), styles
// the rulers, hides the horizontal scroller while the whole waveform fits,
// offers the horizontal and vertical zooms to its host and keeps its zoom
// step in the project under "XAudioFIleEditorWaveformView".
//
// Main thread only.

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"

class XAudioGenerator;
class XWaveformScrollView;
class XWaveformVRuler;
class XWaveformViewController;

class XAudioFIleEditorWaveformView : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioFIleEditorWaveformView";
  static constexpr const char kNumOfFramesPerPixelIDKey[] = "numOfFramesPerPixelID";

  XAudioFIleEditorWaveformView();

  // Builds the view on first use; without a parent the pane owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return fullViewContainer_ != nullptr; }
  virtual void viewDidLoad();
  // A new controller with its view loaded, for this pane to own.
  virtual Ref<XWaveformViewController> allocWaveformView();

  Ref<XAudioGenerator> audioTransportUser() const;
  void setAudioTransportUser(const Ref<XAudioGenerator>& source);
  XWaveformViewController* waveformView() const { return waveformView_.get(); }
  XWaveformVRuler* waveformVRuler() const;
  XWaveformScrollView* scrollView() const;
  QWidget* fullViewContainer() const { return fullViewContainer_; }

  int32_t numOfFramesPerPixelID() const;
  // Above 1 magnifies, around the middle of the visible part.
  void doHZoom(float ratio);
  void doHZoomFromFrame(uint64_t from, uint64_t to);
  void doCenterHZoomOnFrame(uint64_t frame);
  void doHFullZoomIn();
  void doHFullZoomOut();
  void doVZoomIn();
  void doVZoomOut();
  void doVFullZoomOut();
  // The waveform view's frame changed.
  void frameChanged();

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  // "Arial" at the size, or the system font of that size when it is missing.
  static QFont fixedFont(double pointSize);

protected:
  ~XAudioFIleEditorWaveformView() override;

private:
  // Hides the horizontal scroller while the document fits the scroll view.
  void applyScrollerRule();
  double waveformWidth() const;
  double scrollViewWidth() const;

  WeakRef<XAudioGenerator> audioTransportUser_;
  Ref<XWaveformViewController> waveformView_;
  QPointer<QWidget> fullViewContainer_;
};
