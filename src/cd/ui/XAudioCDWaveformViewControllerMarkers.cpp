/*
 * Keeps two lists of marker views, one for CD track starts and one for pauses, in step with the
 * layout's marker list, and turns drags of those views into changes of the layout. Positions come
 * from the markers: a view is placed by converting its marker's frame to an x coordinate, and
 * during a drag the new frame goes to the layout, not to the view. A view's index in its list is
 * passed to the layout as a track index, so both lists must keep the layout's track order.
 */
#include <QMenu>
#include <QWidget>
#include <cmath>

#include "audiofile/XAudioMarker.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutWaveformMarkerMenusKeeper.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfString.h"
#include "ui/waveform/XAudioMarkerViewController.h"

Ref<XAudioTransportWaveformMarkerMenusKeeper> XAudioCDWaveformViewController::allocMarkerMenusKeeper() {
  return makeRef<XAudioCDLayoutWaveformMarkerMenusKeeper>();
}

// The flag is set before the rebuild, because rebuildCDTrackMarkers() and addCDTrackMarker() both
// stop early while it is off.
void XAudioCDWaveformViewController::setUseCDTrackMarkers(bool v) {
  useCDTrackMarkers_ = v;
  if (v)
    rebuildCDTrackMarkers();
  else
    removeAllCDTrackMarkers();
}

// The widgets are deleted while the controllers in the list can still be asked for them.
// Controller pointers got earlier from the lookups must not be used afterwards, as the list may
// have held the last reference.
void XAudioCDWaveformViewController::removeAllCDTrackMarkers() {
  for (auto* l : {&pauseViews_, &startViews_}) {
    for (const auto& vc : *l)
      if (QWidget* w = vc->view()) delete w;
    l->clear();
  }
}

// The old views go first, even with no layout or with markers switched off, so none from an
// earlier source stay behind. New views are appended in the order of the layout's list, which is
// what gives them their indexes.
void XAudioCDWaveformViewController::rebuildCDTrackMarkers() {
  removeAllCDTrackMarkers();
  XAudioCDLayout* l = audioCDLayout();
  if (!l || !useCDTrackMarkers_) return;
  for (const Ref<XAudioMarker>& m : l->cdTrackMarkersList())
    if (m) addCDTrackMarker(m, m->markerType() == kXAudioMarkerTypeCDTrackPause ? 7 : 6);
}

// Files the new view in its list first, then places it, gives it a menu and binds it to the
// marker. Types other than start and pause add nothing. A CXException is reported and stops here,
// so a rebuild goes on with the next marker.
void XAudioCDWaveformViewController::addCDTrackMarker(const Ref<XAudioMarker>& marker, int32_t type) {
  try {
    if (!useCDTrackMarkers_ || !marker) return;
    Ref<XAudioMarkerViewController> vc;
    if (type == kXAudioMarkerTypeCDTrackStart) {
      vc = makeRef<XAudioMarkerViewController>("XAudioMarkerViewController R");
      vc->setHeaderAndBodyImageOrigin(0);
      startViews_.push_back(vc);
    } else if (type == kXAudioMarkerTypeCDTrackPause) {
      vc = makeRef<XAudioMarkerViewController>("XAudioMarkerViewController L");
      // A start view has its origin at its first pixel column, a pause view at its last: for a
      // width of 12 that is 11, as columns count from 0.
      vc->setHeaderAndBodyImageOrigin(float(vc->view()->width() - 1));
      pauseViews_.push_back(vc);
    } else {
      return;
    }
    vc->setScrollView(scrollView());
    vc->setAudioMarkerViewControllerDelegate(this);
    if (QWidget* parent = markerViewsParent(); parent && vc->view()) {
      QWidget* w = vc->view();
      w->setParent(parent);
      w->resize(w->width(), parent->height());
      // Track markers are stacked below the playback cursor so that they don't cover it. Without a
      // cursor view the marker goes on top of its siblings.
      XAudioMarkerViewController* cursor = playbackMarkerViewController();
      if (cursor && cursor->view())
        w->stackUnder(cursor->view());
      else
        w->raise();
      w->show();
    }
    moveMarker(vc.get(), float(framesToXCoord(double(marker->position()))), false);
    if (QMenu* menu = markerMenuByMarkerType(type)) {
      // Each marker gets its own copy of the menu, made with its marker ID, and the font is
      // changed on that copy alone. A type without a menu leaves the marker without one.
      std::unique_ptr<QMenu> copy = markerMenusKeeper()->copyMenuForMarker(menu, int64_t(marker->markerID()));
      QFont f = copy->font();
      f.setPointSize(11);
      copy->setFont(f);
      vc->setMenu(std::move(copy));
    }
    vc->setMarkerType(type);
    vc->setAudioMarker(marker);
    if (vc->view() && marker->markerName())
      vc->view()->setToolTip(QString::fromStdString(marker->markerName()->toUTF8()));
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController addCDTrackMarker", e.GetCode());
  }
}

namespace {
XAudioMarkerViewController* findByMarker(const std::vector<Ref<XAudioMarkerViewController>>& list,
                                         const XAudioMarker* m) {
  // Without this test a null marker would match the first controller that has no marker bound yet.
  if (!m) return nullptr;
  for (const auto& vc : list)
    if (vc->audioMarker().get() == m) return vc.get();
  return nullptr;
}
}  // namespace

XAudioMarkerViewController* XAudioCDWaveformViewController::cdTrackStartMarkerViewController(
    const XAudioMarker* m) const {
  return findByMarker(startViews_, m);
}

XAudioMarkerViewController* XAudioCDWaveformViewController::cdTrackPauseMarkerViewController(
    const XAudioMarker* m) const {
  return findByMarker(pauseViews_, m);
}

XAudioMarkerViewController* XAudioCDWaveformViewController::markerToAudioMarkerViewController(
    const XAudioMarker* m) const {
  if (XAudioMarkerViewController* vc = findByMarker(pauseViews_, m)) return vc;
  if (XAudioMarkerViewController* vc = findByMarker(startViews_, m)) return vc;
  return XWaveformViewController::markerToAudioMarkerViewController(m);
}

// The index alone is ambiguous, since both lists count from 0: listID tells start 0 from pause 0.
// It may be null when the view is in a track list; views in neither list are left to the base.
size_t XAudioCDWaveformViewController::audioMarkerViewIndex(const XAudioMarkerViewController* vc,
                                                            int32_t* listID) const {
  for (size_t i = 0; i < pauseViews_.size(); ++i)
    if (pauseViews_[i].get() == vc) {
      if (listID) *listID = kPauseListID;
      return i;
    }
  for (size_t i = 0; i < startViews_.size(); ++i)
    if (startViews_[i].get() == vc) {
      if (listID) *listID = kStartListID;
      return i;
    }
  return XWaveformViewController::audioMarkerViewIndex(vc, listID);
}

// A null marker, or one without a view, does nothing: the lookup returns null before the marker is
// read.
void XAudioCDWaveformViewController::syncCDTrackStartMarker(const XAudioMarker* m, bool scrollThere) {
  if (XAudioMarkerViewController* vc = cdTrackStartMarkerViewController(m)) {
    moveMarker(vc, float(framesToXCoord(double(m->position()))), scrollThere);
    vc->setSelected(m->selected());
  }
}

void XAudioCDWaveformViewController::syncCDTrackPauseMarker(const XAudioMarker* m, bool scrollThere) {
  if (XAudioMarkerViewController* vc = cdTrackPauseMarkerViewController(m)) {
    moveMarker(vc, float(framesToXCoord(double(m->position()))), scrollThere);
    vc->setSelected(m->selected());
  }
}

// Starts from the layout's markers and looks up the view of each. It creates and removes no views,
// so after tracks are added or removed rebuildCDTrackMarkers() is needed instead.
void XAudioCDWaveformViewController::updateCDTrackMarkers() {
  XAudioCDLayout* l = audioCDLayout();
  if (!l || !useCDTrackMarkers_) return;
  for (const Ref<XAudioMarker>& m : l->cdTrackMarkersList()) {
    if (!m) continue;
    if (m->markerType() == kXAudioMarkerTypeCDTrackPause)
      syncCDTrackPauseMarker(m.get(), false);
    else
      syncCDTrackStartMarker(m.get(), false);
  }
}

// Starts from the views and reads each one's own marker, so it needs no layout. With track markers
// switched off both lists are empty and the loops do nothing.
void XAudioCDWaveformViewController::syncCDTrackMarkers() {
  for (auto* l : {&startViews_, &pauseViews_})
    for (const auto& vc : *l)
      if (Ref<XAudioMarker> m = vc->audioMarker()) {
        moveMarker(vc.get(), float(framesToXCoord(double(m->position()))), false);
        vc->setSelected(m->selected());
      }
}

void XAudioCDWaveformViewController::syncMarkersPosition() {
  XWaveformViewController::syncMarkersPosition();
  syncCDTrackMarkers();
}

// The layout is told which start or pause is about to change before any move reaches it, and the
// track being dragged becomes the current one. The base is called last, outside the try, so it
// runs even when the layout throws.
void XAudioCDWaveformViewController::markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) {
  try {
    int32_t list = -1;
    const size_t i = audioMarkerViewIndex(vc, &list);
    XAudioCDLayout* l = audioCDLayout();
    if (l && i != kNotFound && (list == kStartListID || list == kPauseListID)) {
      if (list == kStartListID)
        l->willSetCdTrackStart(int64_t(i));
      else
        l->willSetCdTrackPause(int64_t(i));
      l->setCurrentCDTrackIndex(int64_t(i), true, true);
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController markerViewControllerStartMoveMarker", e.GetCode());
  }
  XWaveformViewController::markerViewControllerStartMoveMarker(vc);
}

// Called with the new frame while a marker is dragged; the x coordinate is not used. Dragging the
// view at index 2 of the start list sets the start of track index 2. Views found in the base's
// lists change nothing here.
void XAudioCDWaveformViewController::moveMarkerToFrame(XAudioMarkerViewController* vc, float, uint64_t frame) {
  try {
    int32_t list = -1;
    const size_t i = audioMarkerViewIndex(vc, &list);
    XAudioCDLayout* l = audioCDLayout();
    if (!l || i == kNotFound) return;
    if (list == kStartListID)
      l->setCdTrackStart(int64_t(i), frame);
    else if (list == kPauseListID)
      l->setCdTrackPauseAt(int64_t(i), frame);
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController moveMarkerToFrame", e.GetCode());
  }
}

// The base finishes its own part first, then the layout reacts to where the marker ended up.
void XAudioCDWaveformViewController::markerViewControllerEndMoveMarker(XAudioMarkerViewController* vc) {
  XWaveformViewController::markerViewControllerEndMoveMarker(vc);
  try {
    XAudioCDLayout* l = audioCDLayout();
    Ref<XAudioMarker> m = vc ? vc->audioMarker() : Ref<XAudioMarker>();
    if (!l || !m) return;
    const int32_t type = m->markerType();
    if (type == kXAudioMarkerTypePlayback) {
      // Dropping the playback cursor makes the track under it current. Between tracks, or when the
      // layout reports no index, the current track stays as it was.
      int64_t index = XAudioCDLayout::kNone;
      if (l->cdTrackAtFrame(m->position(), &index) && index != XAudioCDLayout::kNone)
        l->setCurrentCDTrackIndex(index, true, true);
    } else if (type == kXAudioMarkerTypeCDTrackStart || type == kXAudioMarkerTypeCDTrackPause) {
      // The check waits for the end of the drag, so warnings don't come up at each step of the
      // move.
      l->checkCDTracksAndShowWarnings();
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController markerViewControllerEndMoveMarker", e.GetCode());
  }
}
