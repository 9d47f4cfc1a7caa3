// The waveform controller's answers to its source's messages, the playback
// cursor and the paging rule of follow mode.
#include <QWidget>
#include <cmath>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XController.h"
#include "core/XFrameworkManager.h"
#include "editing/XAudioTransportUser.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {
// Looks up one message parameter by key as a given type. A null or non-dictionary prms, a missing
// key and a value of another class all come back as an empty Ref, so the handlers below can test
// the result in their if and skip the message. The value is retained, so it stays alive while the
// handler uses it.
template <class T>
Ref<T> entry(const CfRef& prms, const char* key) {
  auto* d = dynamic_cast<CfDictionary*>(prms.get());
  if (!d) return {};
  auto* v = dynamic_cast<T*>(d->objectForKey(key));
  return v ? Ref<T>::retain(v) : Ref<T>();
}
}  // namespace

Ref<XAudioTransportUser> XWaveformViewController::slaveAudioTransportUser() const { return slave_.lock(); }

// Held weakly: this controller does not keep the slave alive, so each use locks the reference
// first and gets an empty Ref once the slave is gone.
void XWaveformViewController::setSlaveAudioTransportUser(const Ref<XAudioTransportUser>& slave) { slave_ = slave; }

// Falls back to 0 when there is no manager. Mode 1 is the one in which poll ticks may scroll the
// view.
void XWaveformViewController::frameworkManagerDefaultPlaybackCursorFollowMode() {
  Ref<XFrameworkManager> s = XFrameworkManager::defaultXFrameworkManager();
  playbackCursorFollowMode_ = s ? s->playbackCursorFollowMode() : 0;
}

// Sorts messages by sender: the GUI's poll broadcaster, then the source itself; anything else is
// ignored. Each path returns 0, also after a CXException, which is reported here and goes no
// further to the sender.
OSStatus XWaveformViewController::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                                const CfRef& prms) {
  try {
    Ref<XAudioGenerator> s = source_.lock();
    if (!s || !controller) return 0;
    Ref<XController> ticks = audioGeneratorGUI_ ? audioGeneratorGUI_->timePollBroadcaster() : Ref<XController>();
    // The broadcaster and the source can both send the position message. A poll tick asks for
    // scrolling only in mode 1, while the same message from the source asks for it in any mode.
    if (ticks && controller.get() == static_cast<CfObject*>(ticks.get())) {
      if (message == kXAudioGeneratorCurrentPositionChanged) syncPlaybackMarkerPosition(playbackCursorFollowMode_ == 1);
      return 0;
    }
    // Senders are matched by identity, as CfObject pointers, not by what they contain.
    if (controller.get() != static_cast<CfObject*>(s.get())) return 0;
    return handleSourceMessage(message, prms);
  } catch (const CXException& e) {
    ReportError("XWaveformViewController listenToMessageFromController", e.GetCode());
    return 0;
  }
}

// Runs the first branch that matches; an unknown message falls through and still returns 0. The
// transport may be null, so the branches that use it test it first.
OSStatus XWaveformViewController::handleSourceMessage(std::string_view m, const CfRef& prms) {
  XAudioTransportUser* t = transportUser();
  if (m == kXAudioGeneratorCurrentPositionChanged) {
    syncPlaybackMarkerPosition(true);
  } else if (m == kXAudioGeneratorUpdateAfterUndoCmd || m == kXAudioFilePlayerEndEditing ||
             m == kXAudioGeneratorProjectRestored || m == "kXAudioGeneratorSavedChanges") {
    doEndEditing();
  } else if (m == kXAudioTransportUserDoHZoomIn) {
    doHZoom(1.1f, true);
  } else if (m == kXAudioTransportUserDoHZoomOut) {
    doHZoom(0.9f, true);
  } else if (m == kXAudioTransportUserDoVZoomIn) {
    doVZoomIn();
  } else if (m == kXAudioTransportUserDoVZoomOut) {
    doVZoomOut();
  } else if (m == kXAudioTransportUserDoZoomOnSelection) {
    if (t) doHZoomFromFrame(t->audioSelectionStart(), t->audioSelectionEnd());
  } else if (m == kXAudioTransportUserDoHVMaxZoomOut) {
    doHFullZoomOut();
    doVFullZoomOut();
  } else if (m == kXAudioFilePlayerAudioFileChanged) {
    syncToAudioFilePlayer();
    doHFullZoomOut();
  } else if (m == kXAudioTransportUserAudioLoopChanged) {
    syncLoopMarkers();
  } else if (m == kXAudioTransportUserAudioLoopStartChanged) {
    // The message names the marker but not its new state, so one branch serves both selecting and
    // deselecting by reading selected() from the marker.
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "marker")) syncLoopStartMarker(mk->selected());
  } else if (m == kXAudioTransportUserAudioLoopEndChanged) {
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "marker")) syncLoopEndMarker(mk->selected());
  } else if (m == kXAudioTransportUserGenericMarkerSelAll) {
    syncGenericMarkersSelection();
  } else if (m == kXAudioTransportUserGenericMarkerSelected) {
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "genericMarker")) {
      syncGenericMarkersSelection();
      setAudioMarkerToScroll(mk, mk->selected());
    }
  } else if (m == kXAudioTransportUserMarkerSelected) {
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "marker")) selectMarker(mk, mk->selected());
  } else if (m == kXAudioTransportUserGenericMarkersMoved) {
    if (Ref<CfArray> a = entry<CfArray>(prms, "selGenericMarkerArray")) syncGenericMarkers(a.get());
  } else if (m == kXAudioTransportUserStartDraggingMarker || m == kXAudioTransportUserEndDraggingMarker) {
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "draggedMarker")) {
      XAudioMarkerViewController* vc = markerToAudioMarkerViewController(mk.get());
      // Dragging a marker suspends scrolling after the playback cursor: the start message sets the
      // flag to false, the end message back to true. The playback marker's own drag leaves the
      // flag alone.
      if (vc != playbackMarkerViewController())
        followRealTimeMarkerScrolling_ = m == kXAudioTransportUserEndDraggingMarker;
    }
  } else if (m == kXAudioTransportUserStartAudioSelectionChange) {
    // Same flag as for marker drags: it stays down through the change messages in between, so the
    // view does not page away under the selection, until the end message raises it again.
    followRealTimeMarkerScrolling_ = false;
    if (t && container_) container_->setAudioSelection(*t->audioSelection());
  } else if (m == kXAudioTransportUserAudioSelectionChanged) {
    if (t && container_) container_->setAudioSelection(*t->audioSelection());
  } else if (m == kXAudioTransportUserEndAudioSelectionChange) {
    followRealTimeMarkerScrolling_ = true;
  } else if (m == kXAudioTransportUserGenericMarkerAdded) {
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "genericMarker")) addGenericMarker(mk);
  } else if (m == kXAudioTransportUserGenericMarkerRemoved) {
    if (Ref<XAudioMarker> mk = entry<XAudioMarker>(prms, "genericMarker")) removeGenericMarker(mk.get());
  } else if (m == kXAudioTransportUserGenericMarkerRemovedAll) {
    removeAllGenericMarkers();
  } else if (m == kXAudioTransportUserAudioFileRegionAdded) {
    if (Ref<XAudioRegion> r = entry<XAudioRegion>(prms, "audioFileRegion")) addRegionMarkersByAudioFileRegion(r.get());
  } else if (m == kXAudioTransportUserAudioFileRegionRemoved) {
    if (Ref<XAudioRegion> r = entry<XAudioRegion>(prms, "audioFileRegion"))
      removeRegionMarkersByAudioFileRegion(r.get());
  } else if (m == kXAudioTransportUserAudioFileRegionRemovedVisible ||
             m == kXAudioTransportUserAudioFileRegionUpdateAll) {
    // Neither message has a region read from its parameters here, so the region markers are
    // rebuilt as a whole instead of one by one.
    rebuildRegionMarkers();
  } else if (m == kXAudioTransportUserAudioFileRegionRemovedAll) {
    removeAllRegionMarkers();
  } else if (m == kXAudioTransportUserAudioFileRegionHidden) {
    if (Ref<XAudioRegion> r = entry<XAudioRegion>(prms, "audioFileRegion")) hideRegionMarkersByAudioFileRegion(r.get());
  } else if (m == kXAudioTransportUserAudioFileRegionMoved) {
    if (Ref<XAudioRegion> r = entry<XAudioRegion>(prms, "audioFileRegion")) syncRegionMarkers(r.get());
  } else if (m == kXAudioTransportUserCycleChanged) {
    updateTimeRulerCycle();
  }
  return 0;
}

// Puts the cursor at the source's current position and takes the slave along. Scrolling needs both
// the caller's wish and followRealTimeMarkerScrolling_, so a drag in progress overrides even a
// source message that asks for it.
void XWaveformViewController::syncPlaybackMarkerPosition(bool scroll) {
  try {
    Ref<XAudioGenerator> s = source_.lock();
    // Kept in frames: only the marker needs the x coordinate, while the slave gets the frame
    // number. Without a source the position is 0, and both go to the start.
    const uint64_t p = s ? s->currentPosition() : 0;
    if (XAudioMarkerViewController* vc = playbackMarkerViewController())
      moveMarker(vc, float(framesToXCoord(double(p))), scroll && followRealTimeMarkerScrolling_);
    // Independent of scroll and of the marker's view controller, so the slave follows even where
    // no cursor is shown.
    if (Ref<XAudioTransportUser> slave = slave_.lock()) slave->doGoTo(p);
  } catch (const CXException& e) {
    ReportError("XWaveformViewController syncPlaybackMarkerPosition", e.GetCode());
  }
}

// Decides how far to scroll so that a marker at x comes into view. The examples below take an
// origin of 1000 and a visible width of 800, so 1000 to 1800 is on screen; a marker there, edges
// included, causes no scrolling.
void XWaveformViewController::scrollByMarker(float xf) {
  if (!scrollView_) return;
  const double x = double(xf);
  const double minX = scrollView_->originX(), maxX = minX + scrollView_->visibleWidth();
  if (x > maxX) {
    // Past the right edge the view pages forward, with the marker at the left edge: x = 1900.7
    // scrolls to 1900. While aMarkerIsMoving_ is set, nothing scrolls on this side.
    if (aMarkerIsMoving_) return;
    scrollView_->scrollToPoint(std::trunc(x));
  } else if (x >= minX) {
    return;
  } else if (aMarkerIsMoving_) {
    // A moving marker left of the view becomes the new left edge, so x = 900 scrolls to 900; a
    // negative x is held at 0.
    scrollView_->scrollToPoint(x < 0 ? 0.0 : x);
  } else {
    // Otherwise a marker to the left is centred: x = 900 less half the width, 400, scrolls to 500.
    // Closer to the start than half a width, as with x = 300, the view stops at 0.
    const double h = scrollView_->visibleWidth() / 2;
    scrollView_->scrollToPoint(x >= h ? std::trunc(x - h) : 0.0);
  }
}
