/*
 * Declares a reference-counted container that is driven through four interfaces: waveform events
 * from the lens, zoom commands from the buttons, messages from the layout, and project save and
 * restore. Whatever the source, a zoom goes to the lower pane, and the lens is then recomputed
 * from that pane and never stored here. Call view() or setAudioCDLayout() before using the
 * accessors for panes and controls, which return null until the pane is built.
 */
#pragma once
// The waveform pane of the CD layout: a split view with the overview on top
// (the whole layout, with the lens marking the part shown below) and the
// scrolling, zoomable waveform underneath, the zoom buttons and the two
// document-list panels. It forwards zooms to the lower pane, keeps the lens
// in step with it, turns the lens's mouse and wheel into zooms, and keeps
// its state in the project under "XAudioCDLayoutWaveformsContainer".
//
// Main thread only.

#include <QPointer>
#include <memory>

#include "cd/layout/XAudioCDLayout.h"
#include "core/XAudioProjectClient.h"
#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSplitView.h"
#include "ui/waveform/XWaveformViewDelegate.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

class QLabel;
class QWidget;
class XAudioCDLayoutOverviewView;
class XAudioCDLayoutWaveformView;
class XAudioDocsListControllerGUI;
class XAudioFileEditorZoomController;
class XAudioCDLayoutGUI;
class XTableHeader;

class XAudioCDLayoutWaveformsContainer : public CfObject,
                                         public XWaveformViewDelegate,
                                         public XZoomInOutControllerDelegate,
                                         public XReceiverDelegate,
                                         public XAudioProjectClient {
public:
  // Serves both as the widget's object name and as the key of this pane's entry in the project
  // dictionary.
  static constexpr const char kClassName[] = "XAudioCDLayoutWaveformsContainer";
  // Holds a height, since the splitter is vertical.
  static constexpr const char kDefaultUpperFrameWidthKey[] = "defaultUpperFrameWidth";
  // Limits in pixels. The overview stays between 150 and 190 high, so the splitter handle has a
  // travel of 40; the lower pane has a minimum but no maximum.
  static constexpr int kUpperMinThickness = 150;
  static constexpr int kUpperMaxThickness = 190;
  static constexpr int kLowerMinThickness = 150;

  XAudioCDLayoutWaveformsContainer();

  // Builds the pane on first use; without a parent the container owns it.
  QWidget* view(QWidget* parent = nullptr);
  // Called by view() once the frame widgets exist. It is not meant to be called again, as it would
  // create the panes and observers a second time.
  void viewDidLoad();

  XAudioCDLayoutOverviewView* upperViewController() const { return upper_.get(); }
  XAudioCDLayoutWaveformView* bottomViewController() const { return bottom_.get(); }
  XSplitView* splitView() const { return splitView_; }
  XAudioFileEditorZoomController* zoomController() const { return zoomController_.get(); }
  XAudioDocsListControllerGUI* audioDocsListControllerGUI() const { return docsGUI_.get(); }
  XAudioDocsListControllerGUI* audioDocsListControllerGUI2() const { return docsGUI2_.get(); }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* headerViewContainer() const { return headerViewContainer_; }
  QWidget* headerViewContainer2() const { return headerViewContainer2_; }
  QWidget* headerViewContainer3() const { return headerViewContainer3_; }
  // Zero until the pane is built, then 120, then the saved height if a project restore supplies
  // one.
  float defaultUpperFrameWidth() const { return defaultUpperFrameWidth_; }

  // Null when no layout is set or the layout is gone. The pointer does not keep the layout alive,
  // so don't store it.
  XAudioCDLayout* audioCDLayout() const;
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDLayoutGUI* audioFilePlayerGUI() const { return audioFilePlayerGUI_.get(); }
  // Also makes this container the delegate of the given GUI. Null is accepted, and the next
  // setAudioCDLayout then makes a default GUI.
  void setAudioFilePlayerGUI(const Ref<XAudioCDLayoutGUI>& gui);

  // Moves the lens to the frames visible below. It does nothing until both panes exist, so it may
  // be called early.
  void updateZoomController();
  void updateZoomRatioText();

  // ---- Zooms, all on the lower pane ----
  void doHZoomIn(void*) override;
  void doHZoomOut(void*) override;
  void doVZoomIn(void*) override;
  void doVZoomOut(void*) override;
  // The sender is not needed, so the interface's form just forwards to the overload below.
  void doHZoomFromFrame(void*, uint64_t from, uint64_t to) override { doHZoomFromFrame(from, to); }
  void doHZoomFromFrame(uint64_t from, uint64_t to);
  void doCenterHZoomOnFrame(uint64_t frame);
  void doHFullZoomOut();
  void doHFullZoomOut(void*) override {}
  void doHFullZoomIn(void*) override {}
  void doHFullZoomIn(void*, uint64_t) override {}
  void doHVFullZoomOut(void*) override {}
  void doVFullZoomOut(void*) override {}

  // ---- The lens ----
  void waveformViewMouseDown(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                             uint64_t keyModifiers, int64_t clicksCount) override;
  // Nothing to prepare at the start of a drag: the work is done while dragging and on release.
  void waveformViewMouseStartDrag(XWaveformView*, double, int32_t, int32_t, uint64_t) override {}
  void waveformViewMouseDragged(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                                uint64_t keyModifiers) override;
  void waveformViewMouseUp(XWaveformView* view, double where, int32_t channelID, int32_t areaID, uint64_t keyModifiers,
                           int64_t clicksCount) override;
  std::optional<bool> waveformViewScrollWheel(XWaveformView* view, float where, int32_t channelID, int32_t areaID,
                                              QInputEvent* event) override;
  bool waveformViewDoZoom(XWaveformView* view, float ratio, float where, QInputEvent* event) override;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  // Protected, so a container cannot be deleted directly or placed on the stack; its life ends
  // with its last reference.
  ~XAudioCDLayoutWaveformsContainer() override;

private:
  bool isLens(const XWaveformView* view) const;
  // Scales the lower pane by the ratio, then centres it on the frame; a negative frame counts as
  // 0.
  void zoomLowerByRatioAt(float ratio, float frame);

  Ref<XAudioCDLayoutOverviewView> upper_;
  Ref<XAudioCDLayoutWaveformView> bottom_;
  // Weak, so the pane does not prolong the layout's life; each use must lock it and allow for
  // null.
  WeakRef<XAudioCDLayout> layout_;
  Ref<XAudioCDLayoutGUI> audioFilePlayerGUI_;
  std::unique_ptr<XAudioFileEditorZoomController> zoomController_;
  std::unique_ptr<XAudioDocsListControllerGUI> docsGUI_, docsGUI2_;
  // In order: the bottom strip, the top strip and the thin strip between the splitter and the
  // bottom one.
  std::unique_ptr<XTableHeader> headers_[3];
  // Qt may delete these widgets together with their parent, and the guarded pointers then turn
  // null instead of dangling.
  QPointer<QWidget> fullViewContainer_, headerViewContainer_, headerViewContainer2_, headerViewContainer3_;
  QPointer<XSplitView> splitView_;
  float defaultUpperFrameWidth_ = 0;
};
