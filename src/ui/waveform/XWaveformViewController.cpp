/*
 * Runs the zoom, scrolling, rulers and markers around one waveform container. The horizontal zoom
 * is a single signed number, id_: a positive value counts frames per pixel, a negative one pixels
 * per frame, so 4 puts four frames into a pixel and -4 spreads one frame over four. Horizontal
 * zooms by wheel, pinch or button end in doHZoomByFramesPerPixel(), which stores id_ and resizes
 * the container; the container's frame listener then refreshes the ruler and the markers.
 * Scrolling reaches the ruler through the scroll view's listener. loadView() fills in the views
 * before it calls viewDidLoad(), which uses them unchecked.
 */
#include "ui/waveform/XWaveformViewController.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audiofile/XAudioSelection.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyboardUtilities.h"
#include "core/XUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformVRuler.h"
#include "ui/waveform/XWaveformZoomController.h"

namespace {
Ref<XFrameworkManager> settings() { return XFrameworkManager::defaultXFrameworkManager(); }
constexpr int kRulerHeight = 24;
constexpr int kVRulerWidth = 44;
}  // namespace

XWaveformViewController::XWaveformViewController() = default;

XWaveformViewController::~XWaveformViewController() {
  // The observers added in viewDidLoad() capture this as a plain pointer, so they must be gone
  // before the object is.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  delete mouseClickTimer_;
  for (auto& l : markerLists_)
    for (auto& vc : l) {
      vc->setAudioMarkerViewControllerDelegate(nullptr);
    }
  if (markerMenusKeeper_) markerMenusKeeper_->setMenusKeeperDelegate(nullptr);
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator({});
  // The views hold the controller as a plain delegate pointer and may live longer, so each is
  // detached here. dynamic_cast gives null for a null pointer as well as for another widget type,
  // and both are skipped.
  for (QWidget* w : {static_cast<QWidget*>(container_.data()), static_cast<QWidget*>(zoomLens_.data())})
    if (auto* v = dynamic_cast<XWaveformView*>(w)) v->setWaveformViewDelegate(nullptr);
  if (hRuler_) hRuler_->setDelegate(nullptr);
  if (vRuler_) vRuler_->setDelegate(nullptr);
  if (zoomButtons_) zoomButtons_->zoomControllerDelegate = nullptr;
}

// ---- Views ----

QWidget* XWaveformViewController::pane() const { return pane_; }
XWaveformContainerView* XWaveformViewController::view() const { return container_; }
XWaveformScrollView* XWaveformViewController::scrollView() const { return scrollView_; }
XWaveformHRuler* XWaveformViewController::waveformHRuler() const { return hRuler_; }
XWaveformVRuler* XWaveformViewController::waveformVRuler() const { return vRuler_; }
XWaveformZoomController* XWaveformViewController::waveformZoomController() const { return zoomLens_; }

// Builds the pane as a grid in which each ruler shares a row or column with the scroll view, so
// their edges line up. The pane belongs to parent through Qt's ownership; with a null parent the
// caller has to delete it.
QWidget* XWaveformViewController::loadView(XWaveformContainerView* container, QWidget* parent) {
  auto* pane = new QWidget(parent);
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  hRuler_ = new XWaveformHRuler(pane);
  hRuler_->setFixedHeight(kRulerHeight);
  vRuler_ = new XWaveformVRuler(pane);
  vRuler_->setFixedWidth(kVRulerWidth);
  scrollView_ = new XWaveformScrollView(pane);
  container_ = container;
  scrollView_->setDocumentView(container);
  grid->addWidget(hRuler_, 0, 1);
  grid->addWidget(vRuler_, 1, 0);
  grid->addWidget(scrollView_, 1, 1);
  vRuler_->followVerticalExtentOf(container);
  pane_ = pane;
  // Must stay behind the assignments above: viewDidLoad() dereferences the rulers, the scroll view
  // and the container without checks.
  viewDidLoad();
  return pane;
}

void XWaveformViewController::viewDidLoad() {
  try {
    hRuler_->setTimeRulerMustDrawCycle(false);
    hRuler_->setDelegate(this);
    updateNumOfFramesPerPixel();
    for (auto& l : markerLists_) l.clear();
    setMarkerMenusKeeper(allocMarkerMenusKeeper());
    audioGeneratorGUI_ = makeRef<XAudioGeneratorGUI>();
    audioGeneratorGUI_->setDelegate(this);
    // The views may outlive the controller: their listeners hold it weakly.
    WeakRef<XWaveformViewController> self(this);
    container_->addFrameListener([self] {
      if (Ref<XWaveformViewController> c = self.lock()) c->frameChanged();
    });
    XWaveformScrollView* scroll = scrollView_;
    scroll->addScrollListener([self] {
      Ref<XWaveformViewController> c = self.lock();
      if (c && c->hRuler_ && c->scrollView_) c->hRuler_->setOriginX(c->scrollView_->originX());
      if (c) c->placeMarkerWidgets();
    });
    // Markers are placed for the new size first; containerFrameChanged() may then change the zoom,
    // which moves them, so they are synced once more at the end.
    scroll->addResizeListener([self](double w) {
      if (Ref<XWaveformViewController> c = self.lock()) {
        c->placeMarkerWidgets();
        c->containerFrameChanged(float(w));
        c->waveformContainerFrameChanged();
      }
    });
    container_->setWaveformViewDelegate(this);
    // The lens may be handed over before or after loading: this line covers the first case,
    // setWaveformZoomController() the second.
    if (zoomLens_) zoomLens_->setWaveformViewDelegate(this);
    vRuler_->setDelegate(this);
    followRealTimeMarkerScrolling_ = true;
    Ref<XFrameworkManager> s = settings();
    playbackCursorFollowMode_ = s ? s->playbackCursorFollowMode() : 0;
    // The limit for zooming in by ratio: eight pixels per frame, reached from 1 by way of -2 and
    // -4.
    maxZoomIn_ = -8;
    yZoomFactor_ = 1.0f;
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, "kXFrameworkManagerDefaultPlaybackCursorFollowMode", nullptr,
                   [this](const Notification&) { frameworkManagerDefaultPlaybackCursorFollowMode(); });
    nc.addObserver(this, "XFrameworkManagerXAxisUnitNotification", nullptr, [this](const Notification&) {
      if (hRuler_) hRuler_->refresh();
    });
    nc.addObserver(this, "XFrameworkManagerYAxisUnitNotification", nullptr, [this](const Notification&) {
      if (vRuler_) vRuler_->refresh();
    });
    nc.addObserver(this, "kXFrameworkManagerDefaultWaveformDrawingMethod", nullptr, [this](const Notification&) {
      if (container_) container_->update();
    });
    // A colour change needs the container to reload its colours before it repaints; the drawing
    // method above needs the repaint alone.
    for (const char* name :
         {"kXFrameworkManagerDefaultWaveformColor", "kXFrameworkManagerDefaultBackgroundColor",
          "kXFrameworkManagerDefaultSelWaveformColor", "kXFrameworkManagerDefaultSelBackgroundColor"})
      nc.addObserver(this, name, nullptr, [this](const Notification&) {
        if (!container_) return;
        container_->reloadWaveformColors();
        container_->update();
      });
  } catch (const CXException& e) {
    ReportError("XWaveformViewController viewDidLoad", e.GetCode());
  }
}

void XWaveformViewController::viewDidAppear() {
  // Without a source the scroll position is left as it is.
  if (Ref<XAudioGenerator> s = source_.lock()) scrollToCenterFrame(s->currentPosition());
}

void XWaveformViewController::setWaveformZoomController(XWaveformZoomController* lens) {
  zoomLens_ = lens;
  if (lens) lens->setWaveformViewDelegate(this);
}

void XWaveformViewController::setZoomButtons(XAudioFileEditorZoomController* buttons) {
  zoomButtons_ = buttons;
  if (!buttons) return;
  buttons->zoomControllerDelegate = this;
  // The buttons show a ratio at once, without waiting for the next zoom.
  buttons->updateZoomRatioText(id_);
}

bool XWaveformViewController::mouseDownDisabled() const { return container_ && container_->mouseDownDisabled(); }

void XWaveformViewController::setMouseDownDisabled(bool v) {
  if (container_) container_->setMouseDownDisabled(v);
}

// ---- Source ----

Ref<XAudioGenerator> XWaveformViewController::audioTransportUser() const { return source_.lock(); }

void XWaveformViewController::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  try {
    // Stored first, because the sync and the zoom below read the source from source_ and not from
    // the argument.
    source_ = source;
    if (audioGeneratorGUI_) {
      audioGeneratorGUI_->setAudioGenerator(source);
      audioGeneratorGUI_->setTimePollingEnabled(true);
    }
    if (markerMenusKeeper_) {
      auto* t = dynamic_cast<XAudioTransportUser*>(source.get());
      if (t) markerMenusKeeper_->setAudioTransportUser(Ref<XAudioTransportUser>::retain(t));
    }
    syncToAudioFilePlayer();
    // Comes last, so that a new source opens with its whole length fitted to the visible width.
    doHFullZoomOut();
  } catch (const CXException& e) {
    ReportError("XWaveformViewController setAudioTransportUser", e.GetCode());
  }
}

void XWaveformViewController::syncToAudioFilePlayer() {
  try {
    // The markers are rebuilt before syncMarkersPosition(), so that the new ones get their place
    // in the same pass.
    rebuildMainMarkers();
    rebuildGenericMarkers();
    rebuildRegionMarkers();
    syncMarkersPosition();
    updateTimeRulerCycle();
    Ref<XAudioGenerator> s = source_.lock();
    if (container_) container_->setAudioGenerator(s);
    if (zoomLens_) zoomLens_->setAudioGenerator(s);
    // Only a source that is also a transport user has a selection to hand on; for others the cast
    // gives null.
    if (auto* t = dynamic_cast<XAudioTransportUser*>(s.get()); t && container_) {
      if (Ref<XAudioSelection> sel = t->audioSelection()) container_->setAudioSelection(*sel);
    }
    if (container_) {
      container_->resetGraphicOverviewBuffer();
      container_->update();
    }
  } catch (const CXException& e) {
    ReportError("XWaveformViewController syncToAudioFilePlayer", e.GetCode());
  }
}

uint64_t XWaveformViewController::sourceFrames() const {
  Ref<XAudioGenerator> s = source_.lock();
  return s ? s->numOfFrames() : 0;
}

// ---- Conversions ----

float XWaveformViewController::numOfFramesPerPixel() const {
  const int32_t id = numOfFramesPerPixelID();
  // An id of 4 gives 4 frames per pixel, and -4 gives 0.25.
  return id >= 0 ? float(id) : 1.0f / float(-id);
}

double XWaveformViewController::framesToXCoord(double frames) const {
  const int32_t id = numOfFramesPerPixelID();
  // At id 4 frame 1000 lies at x 250, at id -2 at x 2000. An id of 0 takes the multiplying branch
  // and gives 0, so nothing is divided by zero.
  return id > 0 ? frames / double(id) : frames * double(-id);
}

double XWaveformViewController::xCoordToFrames(double x, bool allowNegValues) const {
  const double frames = x * double(numOfFramesPerPixel());
  return (!allowNegValues && frames < 0) ? 0.0 : frames;
}

double XWaveformViewController::waveformMaxXCoord() const { return container_ ? container_->frameWidth() : 0; }

double XWaveformViewController::visibleWidth() const {
  if (scrollView_) return scrollView_->visibleWidth();
  return container_ ? container_->frameWidth() : 0;
}

int32_t XWaveformViewController::numOfFramesPerPixelIDToFitFrameWidth(float w) const {
  // Written as a negation so that NaN is caught along with zero and negative widths.
  if (!(w > 0)) return 1;
  const float n = float(sourceFrames());
  if (n == 0 || !(n > w)) return 1;
  // Truncation makes the document at least about as wide as w: 2500 frames on 1000 pixels give 2,
  // a document of 1250 pixels. The result is never below 1, as n is greater than w here.
  return int32_t(n / w);
}

float XWaveformViewController::frameWidthByNumOfFramesPerPixelID(int32_t id) const {
  const float n = float(sourceFrames());
  // 48000 frames give 1001 at id 48 and 96001 at id -2; the extra pixel is part of the width that
  // doEndEditing() sets.
  return (id > 0 ? n / float(id) : n * float(-id)) + 1;
}

int32_t XWaveformViewController::maxSuggestedNumOfFramesPerPixelID() const {
  return numOfFramesPerPixelIDToFitFrameWidth(float(visibleWidth()));
}

float XWaveformViewController::xZoomFactor() const {
  if (id_ == 0) return 0;
  // In percent, with one frame per pixel as 100: id -2 gives 200 and id 4 gives 25.
  return id_ < 0 ? float(-id_) * 100.0f : 100.0f / float(id_);
}

// ---- Zoom ----

void XWaveformViewController::doHZoomByRatio(float r) {
  try {
    if (!(r > 0)) {
      ReportError("XWaveformViewController doHZoomInByRatio", -50);
      return;
    }
    if (sourceFrames() == 0 || r == 1) return;
    const int32_t b = id_;
    int32_t e = b;
    if (r > 1) {
      // Bounds only zooming in by ratio; doHZoomByFramesPerPixel() takes any id it is given.
      if (b <= maxZoomIn_) return;
      if (b == 1)
        e = -2;
      else if (b >= 2 && b <= 32)
        e = (b == 2 || b == 3) ? 1 : ((b >> 1) & ~1);
      else if (b <= 0)
        e = 2 * b;
      else {
        // Above 32 the result drops to a multiple of 32, below that to an even number: 100 at
        // ratio 1.1 gives 90 and then 64, while 34 gives 30.
        e = int32_t(float(b) / r);
        if (e >= 33) e = e / 32 * 32;
        if (e != 1) e &= ~1;
      }
    } else {
      if (b <= -3)
        e = -((-b) >> 1);
      else if (b <= 0)
        e = 1;
      else if (b <= 32)
        e = 2 * b;
      else {
        // 100 at ratio 0.9 gives 111, and clearing the low bit makes it 110.
        e = int32_t(float(b) / r) & ~1;
        // Truncating and clearing the low bit can give b back (0.98 does for
        // every even b from 34 to 96): a step out always moves.
        if (e < b + 2) e = b + 2;
      }
      // Zooming out stops where the whole source fits the visible width. With a fit of 48, a step
      // from 32 to 64 ends at 48.
      e = std::min(e, maxSuggestedNumOfFramesPerPixelID());
    }
    if (e != b) doHZoomByFramesPerPixel(e);
  } catch (const CXException& ex) {
    ReportError("XWaveformViewController doHZoomByRatio", ex.GetCode());
  }
}

void XWaveformViewController::doHZoom(float ratio, bool centerOn) {
  Ref<XAudioGenerator> s = source_.lock();
  if (s)
    doHZoom(ratio, centerOn, s->currentPosition());
  else
    doHZoomByRatio(ratio);
}

void XWaveformViewController::doHZoom(float ratio, bool centerOn, uint64_t frame) {
  doHZoomByRatio(ratio);
  // Scrolling has to follow the zoom, because the frame's x coordinate depends on it.
  if (centerOn) scrollToCenterFrame(frame);
}

// Zooms while holding onFrame at the same distance from the left edge. With 4 frames per pixel and
// origin 800, frame 4000 lies at x 1000, 200 pixels into the view; at 2 frames per pixel it lies
// at 2000, so the origin becomes 1800.
void XWaveformViewController::doHZoomByRatio(float ratio, float onFrame) {
  const double L = scrollView_ ? scrollView_->originX() : 0;
  const double x0 = framesToXCoord(onFrame);
  doHZoomByRatio(ratio);
  const double x1 = framesToXCoord(onFrame);
  if (scrollView_) scrollView_->scrollToPoint(std::trunc(x1 - (x0 - L)));
}

void XWaveformViewController::doHZoomByFramesPerPixel(int32_t id, bool check) {
  try {
    // With check set, a container that forbids zooming blocks the change before id_ is touched.
    if (check && container_ && !container_->canZoomInOut()) return;
    // Must be set before setFrameWidth(): that call runs the frame listener at once, and the ruler
    // and markers refreshed there need the new zoom.
    id_ = id;
    const float n = float(sourceFrames());
    // Cut to whole pixels, as the container stores it, so that the comparison below is exact:
    // 100000 frames at id 48 give 2083.
    const double w = double(uint64_t(id > 0 ? n / float(id) : n * float(-id)));
    if (container_ && container_->frameWidth() != w) {
      container_->setFrameWidth(w);
      updateTimeRulerCycle();
      if (hRuler_) hRuler_->refresh();
    }
    // Posted even if the width did not change. After a change the frame listener has already
    // posted it through updateNumOfFramesPerPixel(), so observers must cope with hearing it twice.
    NotificationCenter::defaultCenter().post(kXWaveformViewControllerUpdtNumOfFramesPerPixel, CfRef::retain(this));
    if (zoomButtons_) zoomButtons_->updateZoomRatioText(id_);
  } catch (const CXException& e) {
    ReportError("XWaveformViewController doHZoomByFramesPerPixel", e.GetCode());
  }
}

void XWaveformViewController::doHZoomFromFrame(uint64_t a, uint64_t b) {
  try {
    if (sourceFrames() == 0) return;
    const uint64_t lo = std::min(a, b), hi = std::max(a, b), span = hi - lo;
    const double w = scrollView_ ? double(scrollView_->width()) : (container_ ? container_->frameWidth() : 0);
    int32_t id = 1;
    if (a < b && w > 0 && hi != lo && double(span) > w) {
      id = int32_t(double(span) / w);
      // Rounding down keeps the range at least as wide as the view: 100000 frames on 1000 pixels
      // give 100, then 96, which draws them about 1041 pixels wide.
      if (id >= 33) id = id / 32 * 32;
    }
    id = std::min(id, maxSuggestedNumOfFramesPerPixelID());
    doHZoomByFramesPerPixel(id);
    scrollToCenterFrame(lo + span / 2);
  } catch (const CXException& e) {
    ReportError("XWaveformViewController doHZoomFromFrame", e.GetCode());
  }
}

// Goes to one frame per pixel; the deeper steps down to -8 are reached only by ratio.
void XWaveformViewController::doHFullZoomIn() { doHZoomByFramesPerPixel(1); }

void XWaveformViewController::doHFullZoomOut() {
  const double w = std::trunc(visibleWidth());
  // Gives the container the visible width even without a source, when the zoom below is skipped.
  if (container_ && container_->frameWidth() != w) container_->setFrameWidth(w);
  if (sourceFrames() >= 1) doHZoomByFramesPerPixel(maxSuggestedNumOfFramesPerPixelID());
}

void XWaveformViewController::applyYZoomFactor(float v) {
  // The factor is stored before the ruler refreshes, since waveformVRulerLabelsArray() computes
  // its texts from it.
  yZoomFactor_ = v;
  if (container_) container_->setYZoomFactor(v);
  if (vRuler_) vRuler_->refresh();
}

void XWaveformViewController::doVZoomIn() {
  if (container_ && !container_->canZoomInOut()) return;
  // The last doubling starts from 16384, so the factor can reach 32768.
  if (yZoomFactor_ <= 16384) applyYZoomFactor(yZoomFactor_ * 2);
}

void XWaveformViewController::doVZoomOut() {
  if (container_ && !container_->canZoomInOut()) return;
  // Halving stops at 1, the factor at which the full amplitude range is labelled.
  if (yZoomFactor_ > 1) applyYZoomFactor(std::max(1.0f, yZoomFactor_ / 2));
}

void XWaveformViewController::doVFullZoomOut() {
  if (yZoomFactor_ != 1) applyYZoomFactor(1);
}

void XWaveformViewController::updateNumOfFramesPerPixel() {
  if (hRuler_) hRuler_->refresh();
  syncMarkersPosition();
  NotificationCenter::defaultCenter().post(kXWaveformViewControllerUpdtNumOfFramesPerPixel, CfRef::retain(this));
}

void XWaveformViewController::containerFrameChanged(float w) {
  if (!container_) return;
  if (sourceFrames() >= 1) {
    // Refits when the view has grown to the document's width or beyond. 48000 frames at id 48 take
    // 1000 pixels; a view widened to 1500 leads to id 32. At id 1 or below the zoom is kept, as
    // refitting gives no id under 1.
    if (double(w) >= container_->frameWidth() && id_ >= 2)
      doHZoomByFramesPerPixel(numOfFramesPerPixelIDToFitFrameWidth(w));
  } else if (container_->frameWidth() != std::trunc(double(w))) {
    container_->setFrameWidth(std::trunc(double(w)));
  }
}

// Runs as the container's frame listener, on a new document width and on a plain widget resize
// alike.
void XWaveformViewController::frameChanged() {
  updateNumOfFramesPerPixel();
  syncMarkersPosition();
}

void XWaveformViewController::waveformContainerFrameChanged() { syncMarkersPosition(); }

void XWaveformViewController::doEndEditing() {
  if (!container_) return;
  // An id of 0 means that no zoom is set yet, so one is derived from the present width. Otherwise
  // the zoom is kept and the width follows the edited length.
  if (id_ == 0 && sourceFrames() > 0)
    id_ = numOfFramesPerPixelIDToFitFrameWidth(float(container_->frameWidth()));
  else
    container_->setFrameWidth(std::trunc(double(frameWidthByNumOfFramesPerPixelID(id_))));
  container_->resetGraphicOverviewBuffer();
  syncToAudioFilePlayer();
  // Called explicitly because the frame listener stays silent when the edit leaves the width
  // unchanged.
  updateNumOfFramesPerPixel();
}

// ---- Scrolling ----

void XWaveformViewController::scrollToCenterFrame(uint64_t frame) {
  if (!scrollView_) return;
  const double x = framesToXCoord(double(frame)), half = scrollView_->visibleWidth() / 2;
  // In a view 800 wide, x 5000 puts the origin at 4600; an x up to 400 puts it at 0, so early
  // frames appear left of the centre.
  scrollView_->scrollToPoint(x > half ? std::trunc(x - half) : 0.0);
}

void XWaveformViewController::scrollToFrame(uint64_t frame) {
  if (!scrollView_) return;
  const double x = framesToXCoord(double(frame)), margin = scrollView_->visibleWidth() / 20;
  // Leaves a twentieth of the view to the left of the frame: with a width of 800, x 5000 gives the
  // origin 4960.
  scrollView_->scrollToPoint(x > margin ? std::trunc(x - margin) : 0.0);
}

uint64_t XWaveformViewController::scrollXCoordToFrame() const {
  if (!scrollView_) return 0;
  return uint64_t(xCoordToFrames(scrollView_->originX()));
}

void XWaveformViewController::scrollByDeltaX(float dx) {
  if (dx == 0 || !scrollView_) return;
  const double o = scrollView_->originX();
  // The document follows the pointer, so a drag to the right lowers the origin: from 100, dx 30
  // gives 70 and dx 150 stops at 0.
  if (dx > 0)
    scrollView_->setOriginX(double(dx) < o ? o - double(dx) : 0.0);
  else
    scrollView_->setOriginX(o - double(dx));
}

// ---- Rulers ----

void XWaveformViewController::updateTimeRulerCycle() {
  if (!hRuler_ || !hRuler_->timeRulerMustDrawCycle()) return;
  Ref<XAudioSelection> range = makeRef<XAudioSelection>(-1, 0, 0);
  Ref<XAudioGenerator> s = source_.lock();
  if (auto* t = dynamic_cast<XAudioTransportUser*>(s.get())) {
    if (t->cycleMode() != kXAudioTransportUserCycleAll &&
        !(t->cycleStart() == 0 && t->cycleEnd() == t->numOfFrames())) {
      const uint64_t start = uint64_t(std::max(0.0, framesToXCoord(double(t->cycleStart()))));
      const uint64_t end = uint64_t(std::max(0.0, framesToXCoord(double(t->cycleEnd()))));
      // The range takes a start and a length. The comparison keeps the unsigned subtraction from
      // wrapping when the end is not after the start.
      range = makeRef<XAudioSelection>(-1, start, end > start ? end - start : 0);
    }
  }
  hRuler_->setCycle(*range);
}

std::optional<QString> XWaveformViewController::waveformHRulerStringAt(XWaveformHRuler*, float x) {
  try {
    // Clamped before the conversion, since a negative float has no valid unsigned value.
    const uint64_t frames = uint64_t(std::max(0.0f, x * numOfFramesPerPixel()));
    if (Ref<XAudioGenerator> s = source_.lock()) return QString::fromStdString(s->framesToTime(int64_t(frames)));
    // Without a source the time is computed as if at 44100 frames per second, so the ruler still
    // has texts.
    return QString::fromStdString(XUtilities::msecsToTime(int64_t(XUtilities::framesToMSecs(double(frames), 44100))));
  } catch (const CXException& e) {
    ReportError("XWaveformViewController waveformHRuler:stringAt:", e.GetCode());
    return std::nullopt;
  }
}

namespace {
QPointF windowLocation(QWidget* w, QMouseEvent* e) { return w ? w->mapTo(w->window(), e->position()) : e->position(); }
}  // namespace

void XWaveformViewController::waveformHRulerMouseDown(XWaveformHRuler* ruler, QMouseEvent* e) {
  timeRulerMouseClickPosition_ = windowLocation(ruler, e);
}

void XWaveformViewController::waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) {
  const QPointF at = windowLocation(ruler, e);
  const float dx = float(at.x() - timeRulerMouseClickPosition_.x());
  if (dx != 0) scrollByDeltaX(dx);
  // The position is renewed on every event, so each dx is only the movement since the last one and
  // nothing is applied twice.
  timeRulerMouseClickPosition_ = at;
}

void XWaveformViewController::waveformHRulerMouseUp(XWaveformHRuler* ruler, QMouseEvent* e) {
  timeRulerMouseClickPosition_ = windowLocation(ruler, e);
}

int64_t XWaveformViewController::waveformVRulerNumOfChannels() {
  Ref<XAudioGenerator> s = source_.lock();
  if (!s) return 2;
  // For a file player the channels of the file count, not the number the generator reports.
  if (auto* p = dynamic_cast<XAudioFilePlayer*>(s.get())) return p->audioFileNumOfChannels();
  return s->numOfChannels();
}

// Gives n texts from the top of the visible range down to zero: the top divided by 1, 2 and so on
// up to n - 1, then the zero text. At zoom 2 with n 3 these are 0.50, 0.25 and 0.00.
QStringList XWaveformViewController::waveformVRulerLabelsArray(int64_t n) {
  QStringList out;
  if (n < 2) return {QStringLiteral("0.0")};
  Ref<XFrameworkManager> s = settings();
  const bool dB = s && s->yAxisDefaultUnitID() == 1;
  const float top = yZoomFactor_ == 0 ? 1.0f : 1.0f / yZoomFactor_;
  char text[32];
  for (int64_t i = 1; i < n; ++i) {
    const float v = top / float(i);
    if (dB) {
      const float d = 20.0f * std::log10(v);
      // One decimal near full scale, whole numbers further down: 0.5 gives -6.0 and 0.25 gives
      // -12.
      if (d > -10)
        std::snprintf(text, sizeof text, "%+.1f", double(d));
      else
        std::snprintf(text, sizeof text, "%+d", int(d));
    } else {
      // Two decimals would show small values as zero, so below 0.01 the text turns to powers of
      // ten: 0.005 gives 5e-03.
      std::snprintf(text, sizeof text, v >= 0.01f ? "%.2f" : "%.0e", double(v));
    }
    out << QString::fromLatin1(text);
  }
  // Zero has no logarithm, so its text is fixed instead of computed.
  out << (dB ? QStringLiteral("-INF") : QStringLiteral("0.00"));
  return out;
}

// ---- Wheel and pinch ----

bool XWaveformViewController::followsPlayback() const {
  auto* t = dynamic_cast<XAudioTransportUser*>(source_.lock().get());
  Ref<XFrameworkManager> s = settings();
  return t && t->isPlaying() && s && s->playbackCursorFollowMode() != 0;
}

std::optional<bool> XWaveformViewController::waveformViewScrollWheel(XWaveformView* view, float where, int32_t ch,
                                                                     int32_t area, QInputEvent* event) {
  Ref<XFrameworkManager> s = settings();
  bool zoomOnPlayback = s && s->mouseWheelZoomOnPlayback();
  const uint64_t mods = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(event->modifiers()));
  // The control key reverses the setting for this one event only.
  if (mods & XKeyboardUtilities::kControlKeyFlag) zoomOnPlayback = !zoomOnPlayback;
  return waveformViewScrollWheel(view, where, ch, area, event, zoomOnPlayback);
}

bool XWaveformViewController::waveformViewScrollWheel(XWaveformView*, float where, int32_t, int32_t, QInputEvent* event,
                                                      bool zoomOnPlayback) {
  try {
    auto* wheel = dynamic_cast<QWheelEvent*>(event);
    if (!wheel) return false;
    const int dy = wheel->angleDelta().y(), sdy = wheel->pixelDelta().y();
    bool up;
    // Either delta may carry the movement, as some devices report only one of them. A purely
    // horizontal turn returns false below, and the view then passes the event on for scrolling.
    if (dy > 0 || sdy > 0)
      up = true;
    else if (dy < 0 || sdy < 0)
      up = false;
    else
      return false;
    const uint64_t mods = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(event->modifiers()));
    if (mods & XKeyboardUtilities::kCommandKeyFlag) {
      up ? doVZoomIn() : doVZoomOut();
      return true;
    }
    const float r = up ? 1.1f : 0.9f;
    // When centred on playback the pointer does not matter; otherwise the frame under it keeps its
    // place on screen.
    if (zoomOnPlayback || followsPlayback())
      doHZoom(r, true);
    else
      doHZoomByRatio(r, where);
    // The event counts as handled even if a zoom limit left the view unchanged, so the wheel does
    // not suddenly start to scroll there.
    return true;
  } catch (const CXException& e) {
    ReportError("XWaveformViewController waveformViewScrollWheel", e.GetCode());
    return true;
  }
}

bool XWaveformViewController::waveformViewDoZoom(XWaveformView*, float ratio, float where, QInputEvent* event) {
  const uint64_t mods = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(event->modifiers()));
  if (mods & XKeyboardUtilities::kCommandKeyFlag) {
    ratio > 1 ? doVZoomIn() : doVZoomOut();
    return true;
  }
  Ref<XFrameworkManager> s = settings();
  // Follows the same rule as the wheel, but the control key has no effect here, and the given
  // frame is moved to the centre instead of keeping its place.
  if ((s && s->mouseWheelZoomOnPlayback()) || followsPlayback())
    doHZoom(ratio, true);
  else
    doHZoom(ratio, true, uint64_t(std::max(0.0f, where)));
  return true;
}

// ---- Zoom buttons ----

void XWaveformViewController::doHFullZoomIn(void*, uint64_t atFrame) {
  doHFullZoomIn();
  // Comes after the zoom, because the frame's x coordinate is only final then.
  scrollToCenterFrame(atFrame);
}

void XWaveformViewController::doHZoomIn(void*) { doHZoomByRatio(kButtonZoomRatio); }
// The reciprocal of the zoom-in ratio; up to 32 frames per pixel only its being below 1 matters.
void XWaveformViewController::doHZoomOut(void*) { doHZoomByRatio(1.0f / kButtonZoomRatio); }

void XWaveformViewController::doHVFullZoomOut(void*) {
  doHFullZoomOut();
  doVFullZoomOut();
}
