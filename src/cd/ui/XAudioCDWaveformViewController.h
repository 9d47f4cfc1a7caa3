#pragma once
// The waveform controller of the CD layout: one region view per region in
// two lanes over the background, fitted to the layout's length at the zoom
// step (this file's .cpp); the CD-track start and pause marker views and
// their drags (Markers.cpp); the mouse tools on the region views, their
// cursors, and the time-ruler selection (Mouse.cpp).

#include <QCursor>
#include <optional>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XWaveformViewController.h"

class QColor;
class XAudioCDLayout;
class XAudioCDRegionViewController;
class XAudioCDRegionWaveformView;
class XAudioCDWaveformView;
class XAudioFilePlayer;

class XAudioCDWaveformViewController : public XWaveformViewController {
public:
  // Marker lists of the CD tracks, after the base's 0 to 3.
  static constexpr int32_t kPauseListID = 4;
  static constexpr int32_t kStartListID = 5;

  XAudioCDWaveformViewController();
  ~XAudioCDWaveformViewController() override;

  // A controller with its pane built around a new background view.
  template <class C>
  static Ref<C> make() {
    Ref<C> c = makeRef<C>();
    c->loadCDView();
    return c;
  }
  void loadCDView();
  void viewDidLoad() override;

  XAudioCDLayout* audioCDLayout() const;
  XAudioCDWaveformView* backgroundView() const;
  // Refuses anything but a CD layout, keeping the old source.
  void setAudioTransportUser(const Ref<XAudioGenerator>& source) override;

  // ---- Region views ----
  const std::vector<Ref<XAudioCDRegionViewController>>& audioRegionWaveformViewList() const { return regionViews_; }
  int64_t numOfAudioRegionViews() const { return int64_t(regionViews_.size()); }
  XAudioCDRegionWaveformView* audioCDRegionWaveformViewByAudioFilePlayer(const XAudioFilePlayer* player) const;
  XAudioCDRegionWaveformView* regionViewAt(int64_t index) const;
  virtual void syncFrameWidthToAudioCDLayoutLength();
  void updateAudioRegionWaveformViews();
  // Every region's view made anew, or (keepRegionsViews) only those of
  // regions added, the views of regions gone removed.
  void rebuildAudioRegionWaveformViews(bool keepRegionsViews = false);
  void updateCurrentAudioRegion();
  void audioRegionChanged(const XAudioFilePlayer* player);
  virtual Ref<XAudioCDRegionViewController> allocAudioCDRegionViewController();
  // The frame a region would have at the current step (y up), or empty.
  QRectF regionFrameFor(int64_t index, uint64_t lengthInFrames) const;
  QWidget* separatorView() const { return separatorView_; }

  bool envelopeCntrlsHidden() const { return envelopeCntrlsHidden_; }
  void setEnvelopeCntrlsHidden(bool v) { envelopeCntrlsHidden_ = v; }
  bool invertTrimAndExtendKeyModifiers() const { return invertTrimAndExtendKeyModifiers_; }
  void setInvertTrimAndExtendKeyModifiers(bool v) { invertTrimAndExtendKeyModifiers_ = v; }

  // ---- Zoom and frames ----
  void doVZoomIn() override;
  void doVZoomOut() override;
  void frameChanged() override;
  void waveformContainerFrameChanged() override;
  void containerFrameChanged(float width) override;
  int64_t waveformVRulerNumOfChannels() override { return 4; }
  void placeMarkerWidgets() override;
  void waveformColorsChanged();

  // ---- Messages ----
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  void audioFilePlayerEditingDone(const CfRef& object);

  // ---- Track markers (Markers.cpp) ----
  bool useCDTrackMarkers() const { return useCDTrackMarkers_; }
  void setUseCDTrackMarkers(bool v);
  void rebuildCDTrackMarkers();
  void removeAllCDTrackMarkers();
  void updateCDTrackMarkers();
  void addCDTrackMarker(const Ref<XAudioMarker>& marker, int32_t markerType);
  void syncCDTrackMarkers();
  void syncCDTrackStartMarker(const XAudioMarker* marker, bool scrollThere);
  void syncCDTrackPauseMarker(const XAudioMarker* marker, bool scrollThere);
  void syncMarkersPosition() override;
  const std::vector<Ref<XAudioMarkerViewController>>& cdTrackStartMarkerViewsArray() const { return startViews_; }
  const std::vector<Ref<XAudioMarkerViewController>>& cdTrackPauseMarkerViewsArray() const { return pauseViews_; }
  XAudioMarkerViewController* cdTrackStartMarkerViewController(const XAudioMarker* marker) const;
  XAudioMarkerViewController* cdTrackPauseMarkerViewController(const XAudioMarker* marker) const;
  XAudioMarkerViewController* markerToAudioMarkerViewController(const XAudioMarker* marker) const override;
  size_t audioMarkerViewIndex(const XAudioMarkerViewController* vc, int32_t* listID) const override;
  void markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) override;
  void moveMarkerToFrame(XAudioMarkerViewController* vc, float x, uint64_t frame) override;
  void markerViewControllerEndMoveMarker(XAudioMarkerViewController* vc) override;
  Ref<XAudioTransportWaveformMarkerMenusKeeper> allocMarkerMenusKeeper() override;

  // ---- Mouse tools (Mouse.cpp) ----
  int32_t areaIDToAudioCDLayoutDragFuncID(int32_t areaID, uint64_t keyModifiers) const;
  std::optional<QCursor> waveformViewCurrentCursor(XWaveformView* view, int32_t areaID, uint64_t keyModifiers) override;
  // The cursor drawn under one of the cursor images' names.
  static QCursor cursorNamed(const char* name);
  void cursorModeChanged();
  int32_t waveformViewMouseDownAreaID() const { return mouseDownAreaID_; }
  void waveformViewMouseDown(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                             uint64_t keyModifiers, int64_t clicksCount) override;
  void waveformViewMouseStartDrag(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                                  uint64_t keyModifiers) override;
  void waveformViewMouseDragged(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                                uint64_t keyModifiers) override;
  void waveformViewMouseUp(XWaveformView* view, double where, int32_t channelID, int32_t areaID, uint64_t keyModifiers,
                           int64_t clicksCount) override;
  std::optional<bool> waveformViewScrollWheel(XWaveformView* view, float where, int32_t channelID, int32_t areaID,
                                              QInputEvent* event) override;
  void waveformHRulerMouseDown(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void waveformHRulerMouseUp(XWaveformHRuler* ruler, QMouseEvent* e) override;
  bool timeRulerMouseDownCmdKeyPressed() const { return timeRulerMouseDownCmdKeyPressed_; }

protected:
  // The region view under a mouse report, or null for the background.
  XAudioCDRegionWaveformView* asRegionView(XWaveformView* view) const;
  uint64_t regionIDOf(const XAudioCDRegionWaveformView* view) const;
  // The modifiers now: those the view saw last, else the application's.
  uint64_t currentModifiers(XWaveformView* view, uint64_t fallback) const;
  float framesPerPixelOfStep() const;
  // The press's region-local frame, and the pointer's last layout frame.
  float mouseDownStartCoord_ = 0;
  double mouseDownCoord_ = 0;
  int32_t mouseDownAreaID_ = -1;

private:
  double rulerX(XWaveformHRuler* ruler, QPointF windowPos) const;
  void placeRegionWidgets();
  void clearRegionViews();

  std::vector<Ref<XAudioCDRegionViewController>> regionViews_;
  std::vector<Ref<XAudioMarkerViewController>> startViews_;
  std::vector<Ref<XAudioMarkerViewController>> pauseViews_;
  QWidget* separatorView_ = nullptr;
  bool useCDTrackMarkers_ = true;
  bool invertTrimAndExtendKeyModifiers_ = false;
  bool envelopeCntrlsHidden_ = false;
  bool timeRulerMouseDownCmdKeyPressed_ = false;
};
