/*
 * Keeps one audio source and its waveform on screen in step by translating between frames of the
 * source, x in a scrolled document, and x in the visible widget. A model position becomes document
 * x through framesToXCoord, and the scroll origin comes off only when a marker widget is placed.
 * Drags run the other way: a window x becomes a frame, which goes to the source. The source is
 * held weakly, and the marker code does little or nothing unless it is a transport user. Set the
 * menus keeper before building markers, or their views get no context menus.
 */
#pragma once
// The controller of one scrolling waveform display of any source: the zoom
// step and its rules, the document's width, scrolling, the rulers' answers,
// wheel and pinch (this file's .cpp); the source's messages, the playback
// cursor and its paging (Messages.cpp); the marker views and their drags
// (Markers.cpp); the mouse selection and click series (Mouse.cpp).

#include <QPointF>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XAudioMarkerViewDelegates.h"
#include "ui/waveform/XAudioTransportWaveformMarkerMenusKeeper.h"
#include "ui/waveform/XWaveformRulerDelegates.h"
#include "ui/waveform/XWaveformViewDelegate.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

class CfArray;
class QMenu;
class QTimer;
class QWidget;
class XAudioFileEditorZoomController;
class XAudioMarker;
class XAudioMarkerViewController;
class XAudioRegion;
class XAudioGenerator;
class XAudioGeneratorGUI;
class XAudioTransportUser;
class XWaveformContainerView;
class XWaveformHRuler;
class XWaveformScrollView;
class XWaveformVRuler;
class XWaveformZoomController;

inline constexpr const char kXWaveformViewControllerUpdtNumOfFramesPerPixel[] =
    "kXWaveformViewControllerUpdtNumOfFramesPerPixel";

// Apart from CfObject the bases are delegate interfaces, so one object answers the waveform view,
// both rulers, the zoom buttons, the marker views and the menus keeper, all from the same zoom
// step and source. The virtual methods let a subclass replace one step while the calls made inside
// this class still reach it.
class XWaveformViewController : public CfObject,
                                public XReceiverDelegate,
                                public XWaveformViewDelegate,
                                public XWaveformHRulerDelegate,
                                public XWaveformVRulerDelegate,
                                public XZoomInOutControllerDelegate,
                                public XAudioMarkerViewControllerDelegate,
                                public XAudioTransportWaveformMarkerMenusKeeperDelegate {
public:
  XWaveformViewController();
  ~XWaveformViewController() override;

  // ---- Views ----
  // Builds the pane (time ruler over the scroll view, amplitude ruler beside
  // it) around the container, which the pane then owns; viewDidLoad follows.
  QWidget* loadView(XWaveformContainerView* container, QWidget* parent = nullptr);
  QWidget* pane() const;
  XWaveformContainerView* view() const;
  XWaveformContainerView* waveformContainer() const { return view(); }
  XWaveformScrollView* scrollView() const;
  XWaveformHRuler* waveformHRuler() const;
  XWaveformVRuler* waveformVRuler() const;
  XWaveformZoomController* waveformZoomController() const;
  void setWaveformZoomController(XWaveformZoomController* lens);
  // The zoom buttons' relay: the controller becomes its delegate and keeps
  // its ratio text up to date.
  void setZoomButtons(XAudioFileEditorZoomController* buttons);
  virtual void viewDidLoad();
  void viewDidAppear();

  // ---- Source ----
  Ref<XAudioGenerator> audioTransportUser() const;
  // Any generator is accepted, but markers need one that is also an XAudioTransportUser; with a
  // plain generator the rebuild methods leave their lists empty. Only a weak reference is kept, so
  // something else has to own the source.
  virtual void setAudioTransportUser(const Ref<XAudioGenerator>& source);
  // The source as a transport user, or null.
  XAudioTransportUser* transportUser() const;
  void syncToAudioFilePlayer();
  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }

  // ---- Zoom state ----
  virtual int32_t numOfFramesPerPixelID() const { return id_; }
  int32_t maxZoomIn() const { return maxZoomIn_; }
  void setMaxZoomIn(int32_t v) { maxZoomIn_ = v; }
  float yZoomFactor() const { return yZoomFactor_; }
  float xZoomFactor() const;
  int64_t playbackCursorFollowMode() const { return playbackCursorFollowMode_; }
  void setPlaybackCursorFollowMode(int64_t v) { playbackCursorFollowMode_ = v; }
  bool followRealTimeMarkerScrolling() const { return followRealTimeMarkerScrolling_; }
  void setFollowRealTimeMarkerScrolling(bool v) { followRealTimeMarkerScrolling_ = v; }
  Ref<XAudioTransportUser> slaveAudioTransportUser() const;
  void setSlaveAudioTransportUser(const Ref<XAudioTransportUser>& slave);
  virtual void frameworkManagerDefaultPlaybackCursorFollowMode();
  bool mouseDownDisabled() const;
  void setMouseDownDisabled(bool v);

  // ---- Conversions ----
  virtual float numOfFramesPerPixel() const;
  // Gives document x, with the scroll origin still in it. placeMarkerWidget and documentXToWindowX
  // subtract the origin later, so callers must not do it themselves.
  double framesToXCoord(double frames) const;
  double xCoordToFrames(double x, bool allowNegValues) const;
  // Passes false for allowNegValues. The marker drag uses this form and casts the answer to an
  // unsigned frame, so it needs a result that is not below zero.
  double xCoordToFrames(double x) const { return xCoordToFrames(x, false); }
  double waveformMaxXCoord() const;
  int32_t numOfFramesPerPixelIDToFitFrameWidth(float width) const;
  float frameWidthByNumOfFramesPerPixelID(int32_t id) const;
  int32_t maxSuggestedNumOfFramesPerPixelID() const;
  // The enclosing scroll view's bounds width, else the view's frame width.
  double visibleWidth() const;

  // ---- Zoom commands ----
  void doHZoomByRatio(float ratio);
  void doHZoom(float ratio, bool centerOn);
  virtual void doHZoom(float ratio, bool centerOn, uint64_t frame);
  void doHZoomByRatio(float ratio, float onFrame);
  void doHZoomByFramesPerPixel(int32_t id) { doHZoomByFramesPerPixel(id, true); }
  void doHZoomByFramesPerPixel(int32_t id, bool checkIfCanZoomIn);
  void doHZoomFromFrame(uint64_t from, uint64_t to);
  virtual void doHFullZoomIn();
  void doHFullZoomOut();
  virtual void doVZoomIn();
  virtual void doVZoomOut();
  void doVFullZoomOut();
  void updateNumOfFramesPerPixel();
  virtual void containerFrameChanged(float width);
  virtual void doEndEditing();
  // The view's own frame changed (zoom or resize).
  virtual void frameChanged();
  // The container's frame changed.
  virtual void waveformContainerFrameChanged();

  // ---- Scrolling ----
  virtual void scrollToCenterFrame(uint64_t frame);
  virtual void scrollToFrame(uint64_t frame);
  uint64_t scrollXCoordToFrame() const;
  void scrollByDeltaX(float dx);

  // ---- Rulers ----
  void updateTimeRulerCycle();
  // Sets the stored zoom step only (no resize).
  void setNumOfFramesPerPixelID(int32_t id) { id_ = id; }
  QPointF timeRulerMouseClickPosition() const { return timeRulerMouseClickPosition_; }
  std::optional<QString> waveformHRulerStringAt(XWaveformHRuler* ruler, float x) override;
  void waveformHRulerMouseDown(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void setTimeRulerMouseClickPosition(QPointF p) { timeRulerMouseClickPosition_ = p; }
  void waveformHRulerMouseUp(XWaveformHRuler* ruler, QMouseEvent* e) override;
  int64_t waveformVRulerNumOfChannels() override;
  float waveformVRulerVerticalZoomFactor() override { return yZoomFactor_; }
  QStringList waveformVRulerLabelsArray(int64_t numOfLabels) override;

  // ---- Waveform view delegate ----
  std::optional<float> waveformViewNumOfFramesPerPixel(XWaveformView*) override { return numOfFramesPerPixel(); }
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
  bool waveformViewScrollWheel(XWaveformView* view, float where, int32_t channelID, int32_t areaID, QInputEvent* event,
                               bool zoomOnPlayback);
  bool waveformViewDoZoom(XWaveformView* view, float ratio, float where, QInputEvent* event) override;

  // ---- Zoom buttons ----
  void doHZoomFromFrame(void*, uint64_t from, uint64_t to) override { doHZoomFromFrame(from, to); }
  // The unnamed void* is ignored. The bodies written out in this group forward to the command
  // without that argument, so a button and a direct call run the same code, including a subclass's
  // override of a virtual command.
  void doHFullZoomOut(void*) override { doHFullZoomOut(); }
  void doHFullZoomIn(void*) override { doHFullZoomIn(); }
  void doHFullZoomIn(void*, uint64_t atFrame) override;
  void doHZoomIn(void*) override;
  void doHZoomOut(void*) override;
  void doVZoomIn(void*) override { doVZoomIn(); }
  void doVZoomOut(void*) override { doVZoomOut(); }
  void doVFullZoomOut(void*) override { doVFullZoomOut(); }
  void doHVFullZoomOut(void*) override;

  // ---- Messages, playback cursor, paging ----
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  void syncPlaybackMarkerPosition(bool scroll);
  // moveMarker passes the document x of the widget's left edge, already cut to a whole number, not
  // the x of the marker's frame.
  virtual void scrollByMarker(float x);

  // ---- Mouse selection ----
  bool checkDragSensitivity(float frame) const;
  void mouseClickTimerCallbak();
  float mouseDownFrameCoord() const { return mouseDownFrameCoord_; }
  int64_t mouseClickCount() const { return mouseClickCount_; }
  // Tells whether a timer object exists, not whether it is running.
  bool hasMouseClickTimer() const { return mouseClickTimer_ != nullptr; }
  bool waveformViewMouseStartedDrag() const { return waveformViewMouseStartedDrag_; }
  static constexpr int kMouseClickIntervalMs = 400;

  // ---- Marker views ----
  // The lists: 0 main (playback, loop start, loop end), 1 generic, 2 region
  // starts, 3 region ends.
  const std::vector<Ref<XAudioMarkerViewController>>& markerViewsList(int32_t listID) const;
  // The argument is a position in the main list, not a marker's own id; markerByMarkerID searches
  // by that id. The three accessors below rest on the order in which rebuildMainMarkers adds its
  // views.
  XAudioMarkerViewController* markerViewControllerByID(int64_t index) const;
  XAudioMarkerViewController* playbackMarkerViewController() const { return markerViewControllerByID(0); }
  XAudioMarkerViewController* loopStartMarkerViewController() const { return markerViewControllerByID(1); }
  XAudioMarkerViewController* loopEndMarkerViewController() const { return markerViewControllerByID(2); }
  // The not-found index leaves listID untouched.
  static constexpr size_t kNotFound = size_t(-1);
  virtual size_t audioMarkerViewIndex(const XAudioMarkerViewController* vc, int32_t* listID) const;
  virtual XAudioMarkerViewController* markerToAudioMarkerViewController(const XAudioMarker* marker) const;
  XAudioMarkerViewController* genericMarkerViewController(const XAudioMarker* marker) const;
  Ref<XAudioMarker> markerByMarkerID(int64_t markerID) const;
  Ref<XAudioMarker> menusKeeperMarkerByMarkerID(XAudioTransportWaveformMarkerMenusKeeper* keeper,
                                                int64_t markerID) override;
  XAudioMarkerViewController* regionStartMarkerViewControllerByID(int64_t regionID) const;
  XAudioMarkerViewController* regionEndMarkerViewControllerByID(int64_t regionID) const;
  QMenu* markerMenuByMarkerType(int32_t type) const;
  XAudioTransportWaveformMarkerMenusKeeper* markerMenusKeeper() const { return markerMenusKeeper_.get(); }
  // Call this before building markers, because the building methods take each view's context menu
  // from the keeper set at that moment.
  void setMarkerMenusKeeper(const Ref<XAudioTransportWaveformMarkerMenusKeeper>& keeper);
  // Only creates a keeper, which takes effect once it is passed to setMarkerMenusKeeper. A
  // subclass overrides this to supply another kind of keeper.
  virtual Ref<XAudioTransportWaveformMarkerMenusKeeper> allocMarkerMenusKeeper();
  // The widget the marker views are children of (the scroll view's viewport).
  QWidget* markerViewsParent() const;

  void rebuildMainMarkers();
  // This method and the two below differ in what the caller has: a model marker, only a type, or a
  // finished view. All three put the view in the main list.
  void addMarkerByMarker(const Ref<XAudioMarker>& marker);
  void addMarkerByMarkerType(int32_t type);
  void addMarker(const Ref<XAudioMarkerViewController>& vc);
  void addMarker(const Ref<XAudioMarkerViewController>& vc, int32_t listID, uint64_t frame);
  void rebuildGenericMarkers();
  void addGenericMarker(const Ref<XAudioMarker>& marker);
  void addGenericMarker(const Ref<XAudioMarkerViewController>& vc, uint64_t frame);
  void removeGenericMarker(const XAudioMarker* marker);
  void removeAllGenericMarkers();
  void rebuildRegionMarkers();
  void addRegionMarkersByAudioFileRegion(const XAudioRegion* region);
  void removeRegionMarkersByAudioFileRegion(const XAudioRegion* region);
  void hideRegionMarkersByAudioFileRegion(const XAudioRegion* region);
  void removeAllRegionMarkers();
  void removeMarker(XAudioMarkerViewController* vc);

  virtual float moveMarker(XAudioMarkerViewController* vc, float x, bool scrollThere);
  // Needed after a change in the ratio of frames to pixels, since each view stores a document x,
  // not a frame, and that x is then out of date.
  virtual void syncMarkersPosition();
  void syncLoopMarkers();
  virtual void syncLoopStartMarker(bool scroll);
  virtual void syncLoopEndMarker(bool scroll);
  void syncGenericMarkers();
  void syncGenericMarkers(const CfArray* markers);
  void syncGenericMarker(const XAudioMarker* marker, bool scrollThere);
  void syncGenericMarkersSelection();
  void syncRegionMarkers();
  void syncRegionMarkers(const XAudioRegion* region);
  void selectMarker(const Ref<XAudioMarker>& marker, bool select);
  void setAudioMarkerToScroll(const Ref<XAudioMarker>& marker, bool select);
  // Null when no marker was chosen, and also once the chosen marker has been destroyed, as only a
  // weak reference is stored.
  Ref<XAudioMarker> audioMarkerToScroll() const;
  bool aMarkerIsMoving() const { return aMarkerIsMoving_; }
  // Re-places every marker widget after a scroll (the document is virtual).
  virtual void placeMarkerWidgets();

  // A drag is a start, some moves and an end. The start raises aMarkerIsMoving_ and tells the
  // source, the moves write frames to the source, and the end snaps the position, writes it and
  // lowers the flag. The x of a move is a window coordinate; dx is a distance in pixels.
  void markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) override;
  void markerViewControllerMoveTo(XAudioMarkerViewController* vc, float x) override;
  void markerViewControllerMoveBy(XAudioMarkerViewController* vc, float dx) override;
  void markerViewControllerEndMoveMarker(XAudioMarkerViewController* vc) override;
  void endMoveMarker(XAudioMarkerViewController* vc, uint64_t frame);
  // Hook for marker types that the base class has no model call for. It gets the view, the
  // document x of its left edge and the frame, and does nothing unless overridden.
  virtual void moveMarkerToFrame(XAudioMarkerViewController*, float, uint64_t) {}
  // Window x of a document x and back.
  double documentXToWindowX(double x) const;
  double windowXToDocumentX(double x) const;

  static constexpr float kButtonZoomRatio = 2.0f;

protected:
  void placeMarkerWidget(XAudioMarkerViewController* vc) const;
  // Base handling of a mouse report; the loop-tool pane replaces it.
  void handleMouseDown(XWaveformView* view, double where, int32_t channelID, int32_t areaID, uint64_t mods,
                       int64_t clicks);

private:
  // Indexes the array without a range check, so the id must be 0 to 3. addMarker tests it first;
  // outside callers get the checked markerViewsList.
  std::vector<Ref<XAudioMarkerViewController>>& list(int32_t id) { return markerLists_[id]; }
  Ref<XAudioMarkerViewController> makeMarkerViewController(int32_t markerType);
  void attachContextMenu(XAudioMarkerViewController* vc, const XAudioMarker* marker);
  // Every view of a list at its marker's position, with its selected state.
  void syncListToMarkers(int32_t listID);
  void applyMarkerModelMove(XAudioMarkerViewController* vc, XAudioMarker* marker, uint64_t frame, float x);
  OSStatus handleSourceMessage(std::string_view message, const CfRef& prms);
  void applyYZoomFactor(float v);
  uint64_t sourceFrames() const;
  bool followsPlayback() const;

  // Weak, so the controller does not prolong the source's life. Once the source is gone
  // transportUser answers null, which the marker code treats like having no transport user.
  WeakRef<XAudioGenerator> source_;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  // These QPointer members turn null when Qt deletes the widget, whoever caused it. The marker
  // code therefore tests scrollView_ before using it and takes the scroll origin as 0 without one.
  QPointer<QWidget> pane_;
  QPointer<XWaveformScrollView> scrollView_;
  QPointer<XWaveformContainerView> container_;
  QPointer<XWaveformHRuler> hRuler_;
  QPointer<XWaveformVRuler> vRuler_;
  QPointer<XWaveformZoomController> zoomLens_;
  XAudioFileEditorZoomController* zoomButtons_ = nullptr;

  int32_t id_ = 0;
  int32_t maxZoomIn_ = -8;
  float yZoomFactor_ = 1.0f;
  int64_t playbackCursorFollowMode_ = 0;
  bool followRealTimeMarkerScrolling_ = true;
  QPointF timeRulerMouseClickPosition_;
  WeakRef<XAudioTransportUser> slave_;

  // The strong references keep a view alive while it is listed. In list 0 the position also tells
  // which marker a view stands for, so inserting or erasing there changes what the main accessors
  // answer.
  std::vector<Ref<XAudioMarkerViewController>> markerLists_[4];
  Ref<XAudioTransportWaveformMarkerMenusKeeper> markerMenusKeeper_;
  WeakRef<XAudioMarker> audioMarkerToScroll_;
  // True from the start of a drag to its end, and lowered as well when ending the drag throws a
  // CXException.
  bool aMarkerIsMoving_ = false;

  float mouseDownFrameCoord_ = 0;
  int64_t mouseClickCount_ = 0;
  QTimer* mouseClickTimer_ = nullptr;
  bool waveformViewMouseStartedDrag_ = false;
  // The place, channel, area and modifiers of a mouse report, held in members because the timer
  // callback takes no arguments that could carry them.
  struct ClickInfo {
    float framesCoord = 0;
    int32_t channelID = -1;
    int32_t areaID = 0;
    uint64_t keyModifiers = 0;
  } clickInfo_;
};
