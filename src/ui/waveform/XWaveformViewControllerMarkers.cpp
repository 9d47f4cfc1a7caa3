// The marker views of the waveform controller: the four lists, their
// building from the source, their places at every zoom and scroll, their
// context menus and the drags that move the model's markers.
#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/waveform/XAudioFilePlayerWaveformMarkerMenusKeeper.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {
const std::vector<Ref<XAudioMarkerViewController>> kNoList;
// Widgets take int coordinates; a marker far outside the visible part is
// parked just outside it.
constexpr double kParkLimit = 1 << 20;
}  // namespace

// The strong reference from lock lasts only for this expression, so the answer keeps nothing
// alive. Null covers three cases: no source set, a source already gone, and a generator that is no
// transport user. The marker methods ask again in each call instead of storing the pointer.
XAudioTransportUser* XWaveformViewController::transportUser() const {
  return dynamic_cast<XAudioTransportUser*>(source_.lock().get());
}

const std::vector<Ref<XAudioMarkerViewController>>& XWaveformViewController::markerViewsList(int32_t id) const {
  return id >= 0 && id < 4 ? markerLists_[id] : kNoList;
}

QWidget* XWaveformViewController::markerViewsParent() const {
  return scrollView_ ? scrollView_->viewport() : static_cast<QWidget*>(container_.data());
}

// ---- Lookup ----

XAudioMarkerViewController* XWaveformViewController::markerViewControllerByID(int64_t index) const {
  if (index < 0 || size_t(index) >= markerLists_[0].size()) return nullptr;
  return markerLists_[0][size_t(index)].get();
}

// Compares addresses and never dereferences vc, so moveMarker and the drag handlers can use it to
// test that a view belongs to this controller before touching it. listID may be null when only
// that test is wanted.
size_t XWaveformViewController::audioMarkerViewIndex(const XAudioMarkerViewController* vc, int32_t* listID) const {
  if (!vc) return kNotFound;
  for (int32_t l = 0; l < 4; ++l) {
    const auto& v = markerLists_[l];
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].get() == vc) {
        if (listID) *listID = l;
        return i;
      }
  }
  return kNotFound;
}

XAudioMarkerViewController* XWaveformViewController::markerToAudioMarkerViewController(
    const XAudioMarker* marker) const {
  // Without this test a null marker would match the first view that has no marker attached, which
  // addMarkerByMarkerType can create.
  if (!marker) return nullptr;
  for (const auto& v : markerLists_)
    for (const auto& vc : v)
      if (vc->audioMarker().get() == marker) return vc.get();
  return nullptr;
}

XAudioMarkerViewController* XWaveformViewController::genericMarkerViewController(const XAudioMarker* marker) const {
  if (!marker) return nullptr;
  for (const auto& vc : markerLists_[1])
    if (vc->audioMarker().get() == marker) return vc.get();
  return nullptr;
}

// Searches lists 0 to 3 in order and returns the first match, so an id found in both region lists
// gives the start marker.
Ref<XAudioMarker> XWaveformViewController::markerByMarkerID(int64_t id) const {
  for (const auto& v : markerLists_)
    for (const auto& vc : v)
      if (Ref<XAudioMarker> m = vc->audioMarker(); m && int64_t(m->markerID()) == id) return m;
  return {};
}

Ref<XAudioMarker> XWaveformViewController::menusKeeperMarkerByMarkerID(XAudioTransportWaveformMarkerMenusKeeper*,
                                                                       int64_t id) {
  return markerByMarkerID(id);
}

// Compares the marker's id with the region's id, so both end markers of a region must carry the id
// of that region; the list tells start from end.
XAudioMarkerViewController* XWaveformViewController::regionStartMarkerViewControllerByID(int64_t regionID) const {
  for (const auto& vc : markerLists_[2])
    if (Ref<XAudioMarker> m = vc->audioMarker(); m && int64_t(m->markerID()) == regionID) return vc.get();
  return nullptr;
}

XAudioMarkerViewController* XWaveformViewController::regionEndMarkerViewControllerByID(int64_t regionID) const {
  for (const auto& vc : markerLists_[3])
    if (Ref<XAudioMarker> m = vc->audioMarker(); m && int64_t(m->markerID()) == regionID) return vc.get();
  return nullptr;
}

QMenu* XWaveformViewController::markerMenuByMarkerType(int32_t type) const {
  return markerMenusKeeper_ ? markerMenusKeeper_->markerMenuByMarkerType(type) : nullptr;
}

Ref<XAudioTransportWaveformMarkerMenusKeeper> XWaveformViewController::allocMarkerMenusKeeper() {
  return makeRef<XAudioFilePlayerWaveformMarkerMenusKeeper>();
}

// A null keeper just clears the member, and views built later get no context menu. A real one gets
// this controller as its delegate, through which it can turn a marker id back into a marker, and
// the source if that is a transport user.
void XWaveformViewController::setMarkerMenusKeeper(const Ref<XAudioTransportWaveformMarkerMenusKeeper>& keeper) {
  markerMenusKeeper_ = keeper;
  if (!keeper) return;
  keeper->setMenusKeeperDelegate(this);
  if (XAudioTransportUser* t = transportUser()) keeper->setAudioTransportUser(Ref<XAudioTransportUser>::retain(t));
}

// ---- Building ----

Ref<XAudioMarkerViewController> XWaveformViewController::makeMarkerViewController(int32_t type) {
  Ref<XAudioMarkerViewController> vc;
  if (type == kXAudioMarkerTypePlayback) {
    vc = makeRef<XAudioMarkerViewController>("XPlaybackMarkerViewController");
  } else if (type == kXAudioMarkerTypeRegionStart) {
    vc = makeRef<XAudioMarkerViewController>("XAudioMarkerViewController L");
    // The last column of the widget marks the frame, so the picture extends to the left. With a
    // width of 12 the origin is 11: for a frame at x 500 moveMarker puts the left edge at 489, and
    // column 11 lies on 500. A region end has origin 0 and extends to the right from 500.
    vc->setHeaderAndBodyImageOrigin(float(vc->view()->width() - 1));
  } else if (type == kXAudioMarkerTypeRegionEnd) {
    vc = makeRef<XAudioMarkerViewController>("XAudioMarkerViewController R");
    vc->setHeaderAndBodyImageOrigin(0);
  } else {
    vc = makeRef<XAudioMarkerViewController>("XAudioMarkerViewController");
  }
  vc->setScrollView(scrollView_);
  return vc;
}

// Each view gets a copy of the menu made for its marker's id, whereas addMarkerByMarkerType hands
// over the shared menu. Without a keeper, or a menu for the type, nothing is attached.
void XWaveformViewController::attachContextMenu(XAudioMarkerViewController* vc, const XAudioMarker* marker) {
  if (!vc || !marker || !markerMenusKeeper_) return;
  QMenu* menu = markerMenusKeeper_->markerMenuByMarkerType(marker->markerType());
  if (menu) vc->setMenu(markerMenusKeeper_->copyMenuForMarker(menu, int64_t(marker->markerID())));
}

void XWaveformViewController::placeMarkerWidget(XAudioMarkerViewController* vc) const {
  QWidget* w = vc->view();
  if (!w) return;
  const double origin = scrollView_ ? scrollView_->originX() : 0;
  // Turns document x into widget x: 5200 with a scroll origin of 5000 gives 200, and 4990 gives
  // -10, left of the visible part. The clamp must come before the cast below, because converting a
  // double outside the range of int is undefined.
  const double x = std::clamp(vc->frameX() - origin, -kParkLimit, kParkLimit);
  w->move(int(x), 0);
}

void XWaveformViewController::placeMarkerWidgets() {
  QWidget* parent = markerViewsParent();
  const int h = parent ? parent->height() : 0;
  for (const auto& v : markerLists_)
    for (const auto& vc : v) {
      if (QWidget* w = vc->view(); w && w->height() != h) w->resize(w->width(), h);
      placeMarkerWidget(vc.get());
    }
}

void XWaveformViewController::addMarker(const Ref<XAudioMarkerViewController>& vc, int32_t listID, uint64_t frame) {
  try {
    if (!vc || listID < 0 || listID > 3) {
      ReportError("addMarker", -50);
      return;
    }
    QWidget* parent = markerViewsParent();
    QWidget* w = vc->view();
    vc->setAudioMarkerViewControllerDelegate(this);
    if (parent && w) {
      // Qt hides a widget when its parent is set, so the show below is needed even for a widget
      // that was visible before.
      w->setParent(parent);
      w->resize(w->width(), parent->height());
      XAudioMarkerViewController* cursor = playbackMarkerViewController();
      // Keeps the playback cursor above the other markers. stackUnder needs two widgets with the
      // same parent, which holds once the cursor has been added. While there is no cursor, the new
      // widget goes on top.
      if (cursor && cursor->view() && cursor != vc.get())
        w->stackUnder(cursor->view());
      else
        w->raise();
      if (!vc->hidden()) w->show();
    }
    // The view must be listed before moveMarker runs, since moveMarker ignores views it cannot
    // find and would leave this one unplaced.
    list(listID).push_back(vc);
    moveMarker(vc.get(), float(framesToXCoord(double(frame))), false);
  } catch (const CXException& e) {
    ReportError("XWaveformViewController addMarker", e.GetCode());
  }
}

void XWaveformViewController::addMarker(const Ref<XAudioMarkerViewController>& vc) { addMarker(vc, 0, 0); }

// The view is added at frame 0 before the marker is attached, so adding does not use the marker's
// position; a later sync does. A null marker adds no view.
void XWaveformViewController::addMarkerByMarker(const Ref<XAudioMarker>& marker) {
  if (!marker) return;
  Ref<XAudioMarkerViewController> vc = makeMarkerViewController(marker->markerType());
  attachContextMenu(vc.get(), marker.get());
  addMarker(vc);
  vc->setAudioMarker(marker);
}

// Adds the view even if there is no transport user or it has no marker of this type; the view then
// knows only its type. Types above 14 are ignored.
void XWaveformViewController::addMarkerByMarkerType(int32_t type) {
  if (type > 14) return;
  Ref<XAudioMarkerViewController> vc = makeMarkerViewController(type);
  vc->setSharedMenu(markerMenuByMarkerType(type));
  vc->setMarkerType(type);
  if (XAudioTransportUser* t = transportUser()) {
    if (Ref<XAudioMarker> m = t->markerByType(type)) vc->setAudioMarker(m);
  }
  addMarker(vc);
}

void XWaveformViewController::rebuildMainMarkers() {
  markerLists_[0].clear();
  XAudioTransportUser* t = transportUser();
  if (!t) return;
  // The order fixes the indexes 0, 1 and 2 that the playback, loop start and loop end accessors
  // read. All three markers must exist, because a null one adds no view and the next would take
  // its index.
  addMarkerByMarker(t->playbackMarker());
  addMarkerByMarker(t->loopStartMarker());
  addMarkerByMarker(t->loopEndMarker());
}

void XWaveformViewController::rebuildGenericMarkers() {
  removeAllGenericMarkers();
  XAudioTransportUser* t = transportUser();
  if (!t) return;
  Ref<CfArray> markers = t->genericMarkersList();
  if (!markers) return;
  for (size_t i = 0; i < markers->count(); ++i)
    if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i))) addGenericMarker(Ref<XAudioMarker>::retain(m));
}

void XWaveformViewController::addGenericMarker(const Ref<XAudioMarker>& marker) {
  if (!marker) return;
  Ref<XAudioMarkerViewController> vc = makeMarkerViewController(kXAudioMarkerTypeGeneric);
  attachContextMenu(vc.get(), marker.get());
  addGenericMarker(vc, marker->position());
  vc->setAudioMarker(marker);
}

void XWaveformViewController::addGenericMarker(const Ref<XAudioMarkerViewController>& vc, uint64_t frame) {
  addMarker(vc, 1, frame);
}

void XWaveformViewController::removeMarker(XAudioMarkerViewController* vc) {
  if (!vc) {
    ReportError("removeMarker", -50);
    return;
  }
  int32_t l = -1;
  const size_t i = audioMarkerViewIndex(vc, &l);
  if (i == kNotFound) return;
  // Holds the view while the vector closes the gap, so vc stays valid until this method returns.
  Ref<XAudioMarkerViewController> keep = markerLists_[l][i];
  markerLists_[l].erase(markerLists_[l].begin() + std::ptrdiff_t(i));
}

void XWaveformViewController::removeGenericMarker(const XAudioMarker* marker) {
  if (XAudioMarkerViewController* vc = genericMarkerViewController(marker)) removeMarker(vc);
}

void XWaveformViewController::removeAllGenericMarkers() { markerLists_[1].clear(); }

void XWaveformViewController::rebuildRegionMarkers() {
  removeAllRegionMarkers();
  XAudioTransportUser* t = transportUser();
  if (!t) return;
  Ref<CfArray> regions = t->audioFileRegionsList();
  if (!regions) return;
  for (size_t i = 0; i < regions->count(); ++i)
    if (auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i))) addRegionMarkersByAudioFileRegion(r);
}

void XWaveformViewController::addRegionMarkersByAudioFileRegion(const XAudioRegion* region) {
  if (!region || !transportUser()) return;
  const bool hidden = region->audioFileRegionHidden();
  struct Side {
    Ref<XAudioMarker> marker;
    int32_t type, list;
  };
  for (const Side& s : {Side{region->audioRegionStartMarker(), kXAudioMarkerTypeRegionStart, 2},
                        Side{region->audioRegionEndMarker(), kXAudioMarkerTypeRegionEnd, 3}}) {
    if (!s.marker) continue;
    Ref<XAudioMarkerViewController> vc = makeMarkerViewController(s.type);
    attachContextMenu(vc.get(), s.marker.get());
    // Set before addMarker, which shows the widget only if the view is not hidden; the other order
    // would show the markers of a hidden region first.
    vc->setHidden(hidden);
    addMarker(vc, s.list, s.marker->position());
    vc->setAudioMarker(s.marker);
  }
}

void XWaveformViewController::removeRegionMarkersByAudioFileRegion(const XAudioRegion* region) {
  if (!region) return;
  if (XAudioMarkerViewController* vc = regionStartMarkerViewControllerByID(int64_t(region->regionID())))
    removeMarker(vc);
  if (XAudioMarkerViewController* vc = regionEndMarkerViewControllerByID(int64_t(region->regionID()))) removeMarker(vc);
}

// Also brings the views back: the region's flag is copied as it is, so a flag that is off shows
// them.
void XWaveformViewController::hideRegionMarkersByAudioFileRegion(const XAudioRegion* region) {
  if (!region) return;
  const bool hidden = region->audioFileRegionHidden();
  if (XAudioMarkerViewController* vc = regionStartMarkerViewControllerByID(int64_t(region->regionID())))
    vc->setHidden(hidden);
  if (XAudioMarkerViewController* vc = regionEndMarkerViewControllerByID(int64_t(region->regionID())))
    vc->setHidden(hidden);
}

void XWaveformViewController::removeAllRegionMarkers() {
  markerLists_[2].clear();
  markerLists_[3].clear();
}

// ---- Placing ----

float XWaveformViewController::moveMarker(XAudioMarkerViewController* vc, float x, bool scrollThere) {
  // x is the place of the marker's frame, left that of the widget's edge. With x 500.7 and an
  // image origin of 5, left is 495. trunc cuts towards zero, so x 2.5 gives -2, not -3. x is
  // returned unchanged even for a view that is not listed, so the result does not tell whether
  // anything moved.
  int32_t l = -1;
  if (audioMarkerViewIndex(vc, &l) == kNotFound) return x;
  const double left = std::trunc(double(x) - double(vc->headerImageOrigin()));
  vc->setFrameX(left);
  placeMarkerWidget(vc);
  if (scrollThere) scrollByMarker(float(left));
  return x;
}

void XWaveformViewController::syncMarkersPosition() {
  syncPlaybackMarkerPosition(false);
  syncLoopMarkers();
  syncGenericMarkers();
  syncRegionMarkers();
}

void XWaveformViewController::syncLoopMarkers() {
  syncLoopStartMarker(false);
  syncLoopEndMarker(false);
}

void XWaveformViewController::syncLoopStartMarker(bool scroll) {
  XAudioMarkerViewController* vc = loopStartMarkerViewController();
  if (!vc) return;
  XAudioTransportUser* t = transportUser();
  // The marker is moved even while the loop is off, so it already stands at the right place when
  // the loop is switched on. Without a transport user it goes to frame 0 and is hidden.
  moveMarker(vc, float(framesToXCoord(double(t ? t->audioLoopStart() : 0))), scroll);
  vc->setHidden(!(t && t->isAudioLoopOn()));
}

void XWaveformViewController::syncLoopEndMarker(bool scroll) {
  XAudioMarkerViewController* vc = loopEndMarkerViewController();
  if (!vc) return;
  XAudioTransportUser* t = transportUser();
  moveMarker(vc, float(framesToXCoord(double(t ? t->audioLoopEnd() : 0))), scroll);
  vc->setHidden(!(t && t->isAudioLoopOn()));
}

// Serves lists 1 to 3. The loop markers in list 0 take their places from the source's loop range
// instead of a marker's position. Views without a marker stay where they are.
void XWaveformViewController::syncListToMarkers(int32_t listID) {
  for (const auto& vc : markerLists_[listID]) {
    Ref<XAudioMarker> m = vc->audioMarker();
    if (!m) continue;
    moveMarker(vc.get(), float(framesToXCoord(double(m->position()))), false);
    if (vc->selected() != m->selected()) vc->setSelected(m->selected());
  }
}

void XWaveformViewController::syncGenericMarkers() { syncListToMarkers(1); }

void XWaveformViewController::syncGenericMarkers(const CfArray* markers) {
  if (!markers) return;
  Ref<XAudioMarker> toScroll = audioMarkerToScroll();
  // Only the marker chosen through setAudioMarkerToScroll asks for scrolling; the others are just
  // moved. If none is chosen the comparison is with null and fails, as m is not null here.
  for (size_t i = 0; i < markers->count(); ++i)
    if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i))) syncGenericMarker(m, m == toScroll.get());
}

void XWaveformViewController::syncGenericMarker(const XAudioMarker* marker, bool scrollThere) {
  XAudioMarkerViewController* vc = genericMarkerViewController(marker);
  if (!vc) return;
  moveMarker(vc, float(framesToXCoord(double(marker->position()))), scrollThere);
  vc->setSelected(marker->selected());
}

void XWaveformViewController::syncGenericMarkersSelection() {
  for (const auto& vc : markerLists_[1])
    if (Ref<XAudioMarker> m = vc->audioMarker(); m && vc->selected() != m->selected()) vc->setSelected(m->selected());
}

void XWaveformViewController::syncRegionMarkers() {
  syncListToMarkers(2);
  syncListToMarkers(3);
}

void XWaveformViewController::syncRegionMarkers(const XAudioRegion* region) {
  if (!region) return;
  for (const Ref<XAudioMarker>& m : {region->audioRegionStartMarker(), region->audioRegionEndMarker()}) {
    XAudioMarkerViewController* vc = markerToAudioMarkerViewController(m.get());
    if (!vc) continue;
    moveMarker(vc, float(framesToXCoord(double(m->position()))), false);
    vc->setSelected(m->selected());
  }
}

Ref<XAudioMarker> XWaveformViewController::audioMarkerToScroll() const { return audioMarkerToScroll_.lock(); }

void XWaveformViewController::setAudioMarkerToScroll(const Ref<XAudioMarker>& marker, bool select) {
  // A marker without a view cannot become the scroll target. With select false the stored marker
  // is dropped, even if it is not the one passed in.
  if (!markerToAudioMarkerViewController(marker.get())) return;
  audioMarkerToScroll_ = select ? WeakRef<XAudioMarker>(marker) : WeakRef<XAudioMarker>();
}

void XWaveformViewController::selectMarker(const Ref<XAudioMarker>& marker, bool select) {
  XAudioMarkerViewController* vc = markerToAudioMarkerViewController(marker.get());
  if (!vc) return;
  const int32_t type = marker->markerType();
  // Region markers, types 10 and 11, are not highlighted here; their views take the model's
  // selected state in the region syncs. They still become the marker to scroll to.
  if (type == 0 || type == 1 || type == 4 || type == 5) vc->setSelected(select);
  setAudioMarkerToScroll(marker, select);
}

// ---- Dragging ----

double XWaveformViewController::documentXToWindowX(double x) const {
  QWidget* parent = markerViewsParent();
  const double origin = scrollView_ ? scrollView_->originX() : 0;
  if (!parent) return x - origin;
  // With an origin of 5000 and a viewport that begins at window x 60, document x 5200 becomes 200
  // and then 260. windowXToDocumentX takes the same steps back.
  return parent->mapTo(parent->window(), QPointF(x - origin, 0)).x();
}

double XWaveformViewController::windowXToDocumentX(double x) const {
  QWidget* parent = markerViewsParent();
  const double origin = scrollView_ ? scrollView_->originX() : 0;
  if (!parent) return x + origin;
  return parent->mapFrom(parent->window(), QPointF(x, 0)).x() + origin;
}

void XWaveformViewController::markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) {
  try {
    if (audioMarkerViewIndex(vc, nullptr) == kNotFound) return;
    aMarkerIsMoving_ = true;
    XAudioTransportUser* t = transportUser();
    Ref<XAudioMarker> m = vc->audioMarker();
    if (!t || !m) return;
    const char* name = nullptr;
    // Picks the undo text by type. Other types, the playback marker of type 1 among them, leave
    // name null and get no undo step. The undo is set up before startDraggingMarker and the
    // selection calls, ahead of the changes this drag makes.
    switch (m->markerType()) {
      case 4:
      case 5: name = "Loop Marker Move"; break;
      case 10:
      case 11: name = "Region Marker Move"; break;
      case 0: name = "Marker Move"; break;
      default: break;
    }
    if (name && audioGeneratorGUI_)
      audioGeneratorGUI_->setupUndo(QCoreApplication::translate("Localizable", name).toStdString(), nullptr);
    t->startDraggingMarker(m);
    if (m->markerType() == kXAudioMarkerTypeGeneric) {
      const uint64_t mods = XKeyboardUtilities::keyboardModifiers();
      // Command on a marker that is already selected deselects it; any other press selects it and
      // passes the modifiers on. This decides what the drag does, because applyMarkerModelMove
      // moves a type 0 marker only while it is selected.
      if ((mods & XKeyboardUtilities::kCommandKeyFlag) && m->selected())
        t->selectGenericMarker(m, false, XKeyboardUtilities::kCommandKeyFlag);
      else
        t->selectGenericMarker(m, true, mods);
    }
  } catch (const CXException& e) {
    ReportError("XWaveformViewController markerViewControllerStartMoveMarker", e.GetCode());
  }
}

// Changes the model only. The widget is not moved here, so its new place has to come from a later
// sync. For types 10 and 11 the marker's id serves as the region's id.
void XWaveformViewController::applyMarkerModelMove(XAudioMarkerViewController* vc, XAudioMarker* m, uint64_t f,
                                                   float x) {
  XAudioTransportUser* t = transportUser();
  if (!t || !m) return;
  switch (m->markerType()) {
    case 0:
      if (m->selected()) t->moveGenericMarker(Ref<XAudioMarker>::retain(m), f);
      break;
    case 1: t->setPlaybackPosition(f); break;
    case 4: t->setAudioLoopStart(f); break;
    case 5: t->setAudioLoopEnd(f); break;
    case 10: t->setAudioFileRegionStart(m->markerID(), f); break;
    case 11: t->setAudioFileRegionEnd(m->markerID(), f); break;
    default: moveMarkerToFrame(vc, x, f); break;
  }
}

void XWaveformViewController::markerViewControllerMoveTo(XAudioMarkerViewController* vc, float wx) {
  try {
    if (audioMarkerViewIndex(vc, nullptr) == kNotFound) return;
    const double o = vc->headerImageOrigin(), m = waveformMaxXCoord();
    // Limits the left edge so that the marker's own point, x + o, stays inside the waveform. With
    // an image origin of 5 and a largest x of 1000, x runs from -5 to 995 and x + o from 0 to
    // 1000, so the frame below cannot come from a negative x.
    const double x = std::clamp(windowXToDocumentX(wx), -o, m - o);
    XAudioTransportUser* t = transportUser();
    Ref<XAudioMarker> marker = vc->audioMarker();
    // With nothing in the model to move, only the widget follows the pointer, and its place is
    // stored in the view alone.
    if (!t || !marker) {
      vc->setFrameX(std::trunc(x));
      placeMarkerWidget(vc);
      return;
    }
    t->draggingMarker(marker);
    const uint64_t f = uint64_t(xCoordToFrames(x + o));
    applyMarkerModelMove(vc, marker.get(), f, float(x));
  } catch (const CXException& e) {
    ReportError("XWaveformViewController markerViewController:moveTo:", e.GetCode());
  }
}

void XWaveformViewController::markerViewControllerMoveBy(XAudioMarkerViewController* vc, float dx) {
  Ref<XAudioMarker> m = vc ? vc->audioMarker() : Ref<XAudioMarker>();
  if (!m) return;
  markerViewControllerMoveTo(vc, float(documentXToWindowX(framesToXCoord(double(m->position())))) + dx);
}

void XWaveformViewController::endMoveMarker(XAudioMarkerViewController* vc, uint64_t f) {
  Ref<XAudioMarker> m = vc ? vc->audioMarker() : Ref<XAudioMarker>();
  if (!m) return;
  switch (m->markerType()) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 10:
    // x is given as 0 because only the default branch of applyMarkerModelMove reads it, and these
    // types never reach that branch. Other types are left out, so the moveMarkerToFrame hook is
    // called during a drag but not at its end.
    case 11: applyMarkerModelMove(vc, m.get(), f, 0); break;
    default: break;
  }
}

void XWaveformViewController::markerViewControllerEndMoveMarker(XAudioMarkerViewController* vc) {
  try {
    if (audioMarkerViewIndex(vc, nullptr) == kNotFound) return;
    XAudioTransportUser* t = transportUser();
    Ref<XAudioMarker> m = vc->audioMarker();
    if (t && m) {
      // The snap on the selection's channel, or on all channels without a
      // selection (never the no-selection answer of the hook as a frame).
      const uint64_t f =
          t->checkAutoZero(m->position(), t->isThereAudioSelection() ? t->audioSelectionChannelID() : -1);
      // The snapped frame is written before endDraggingMarker, so the source closes the drag with
      // the final position in place.
      endMoveMarker(vc, f);
      t->endDraggingMarker(m);
      const int32_t type = m->markerType();
      // Playback, loop and region markers are deselected after a drag. Type 0 is left out, so this
      // step does not touch its selection.
      if (type == 1 || type == 4 || type == 5 || type == 10 || type == 11) t->selectMarker(m, false);
    }
    aMarkerIsMoving_ = false;
  } catch (const CXException& e) {
    // Lowered here as well, since a throw skips the line above and the controller would go on
    // reporting a drag that has ended.
    aMarkerIsMoving_ = false;
    ReportError("XWaveformViewController markerViewControllerEndMoveMarker", e.GetCode());
  }
}
