/*
 * Shows a CD layout's regions as child views over one background and keeps them, the CD track
 * markers and the zoom step in line with the layout. Changes arrive as messages from the layout or
 * as a notification that a file was edited. The usual path is to settle the background width and
 * step first, then rebuild or update the region views, then the markers, because positions are
 * computed from the step. regionViews_ holds one controller per shown region, in layout order, and
 * is shared by rebuilding, placing, zooming and colour changes.
 */
#include "cd/ui/XAudioCDWaveformViewController.h"

#include <QCoreApplication>
#include <cmath>

#include "audiofile/XOverviewBuffer.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutWaveformMarkerMenusKeeper.h"
#include "cd/ui/XAudioCDRegionViewController.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "cd/ui/XAudioCDWaveformView.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFileRegionPlayer.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/controls/XColoredView.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"

XAudioCDWaveformViewController::XAudioCDWaveformViewController() = default;

XAudioCDWaveformViewController::~XAudioCDWaveformViewController() {
  // The observer's closure holds a bare this, so it is unregistered before anything is torn down.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  clearRegionViews();
  removeAllCDTrackMarkers();
}

void XAudioCDWaveformViewController::loadCDView() {
  auto* back = new XAudioCDWaveformView;
  back->setAccessibleName(QStringLiteral("Audio CD Waveform"));
  loadView(back);
}

void XAudioCDWaveformViewController::viewDidLoad() {
  XWaveformViewController::viewDidLoad();
  try {
    if (XWaveformHRuler* r = waveformHRuler()) r->setTimeRulerMustDrawCycle(true);
    envelopeCntrlsHidden_ = false;
    useCDTrackMarkers_ = true;
    regionViews_.clear();
    startViews_.clear();
    pauseViews_.clear();
    setMaxZoomIn(1);
    mouseDownAreaID_ = -1;
    if (XWaveformContainerView* back = view()) {
      auto* sep = new XColoredView(back);
      sep->setColor(QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f));
      // The line lies above the region views, so without this it would take the presses that land
      // on it.
      sep->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      separatorView_ = sep;
      sep->show();
    }
    // The notification is not tied to this layout; audioFilePlayerEditingDone checks whether the
    // edited file is loaded on it.
    NotificationCenter::defaultCenter().addObserver(
        this, kXAudioFilePlayerEditingDone, nullptr,
        [this](const Notification& n) { audioFilePlayerEditingDone(n.object); });
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController viewDidLoad", e.GetCode());
  }
}

XAudioCDLayout* XAudioCDWaveformViewController::audioCDLayout() const {
  return dynamic_cast<XAudioCDLayout*>(audioTransportUser().get());
}

XAudioCDWaveformView* XAudioCDWaveformViewController::backgroundView() const {
  return dynamic_cast<XAudioCDWaveformView*>(view());
}

void XAudioCDWaveformViewController::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  try {
    // A null source fails the cast as well. The exception is caught below, so a refused source is
    // reported and the earlier one stays in place with its views.
    ThrowIf(!dynamic_cast<XAudioCDLayout*>(source.get()), kCXErrIErr);
    XWaveformViewController::setAudioTransportUser(source);
    // Comes before the two rebuilds, since region frames are computed from the step chosen here.
    // The call is virtual, so a derived controller applies its own fitting.
    syncFrameWidthToAudioCDLayoutLength();
    rebuildAudioRegionWaveformViews();
    rebuildCDTrackMarkers();
  } catch (const CXException& e) {
    ReportError("setAudioFilePlayer", e.GetCode());
  }
}

// Turns the step ID into frames per pixel. Callers treat a result of 0 as nothing to lay out, and
// regionFrameFor relies on that check before dividing.
float XAudioCDWaveformViewController::framesPerPixelOfStep() const {
  return XOverviewBuffer::framesPerPixelIDToNumFramesPerPixel(numOfFramesPerPixelID());
}

// ---- Region views ----

XAudioCDRegionWaveformView* XAudioCDWaveformViewController::regionViewAt(int64_t i) const {
  // Negative indexes are refused before the cast to size_t, which would turn them into huge
  // positions.
  if (i < 0 || i >= int64_t(regionViews_.size())) return nullptr;
  return regionViews_[size_t(i)]->audioCDRegionWaveformView();
}

XAudioCDRegionWaveformView* XAudioCDWaveformViewController::audioCDRegionWaveformViewByAudioFilePlayer(
    const XAudioFilePlayer* player) const {
  if (!player) return nullptr;
  for (const auto& c : regionViews_) {
    XAudioCDRegionWaveformView* v = c->audioCDRegionWaveformView();
    // Matches by the identity of the player, not by its file or title. Both pointers are compared
    // as XAudioFilePlayer, so they refer to the same base part of the object.
    if (v && v->audioCDRegionPlayer() && static_cast<const XAudioFilePlayer*>(v->audioCDRegionPlayer()) == player)
      return v;
  }
  return nullptr;
}

// Computes a region's rectangle from its offset, the given length and the index. Neighbours
// alternate between two lanes: at a background height of 200 each lane is 98 high, even indexes
// start at y 103 and odd ones at 0. With 250 frames per pixel, an offset of 50,000 gives x 200 and
// a length of 100,000 gives width 400. The result is an empty rectangle when the layout,
// background, step or region is lacking.
QRectF XAudioCDWaveformViewController::regionFrameFor(int64_t index, uint64_t lengthInFrames) const {
  XAudioCDLayout* l = audioCDLayout();
  XWaveformContainerView* back = view();
  const float f = framesPerPixelOfStep();
  if (!l || !back || f == 0) return {};
  Ref<XAudioCDAudioRegion> r = l->audioCDRegionAtIndex(index);
  if (!r) return {};
  const float half = float(back->frameHeight()) * 0.5f;
  const double laneHeight = std::trunc(half) - 2;
  const double y = (index % 2 == 0) ? double(half) + 3 : 0.0;
  const double x = std::trunc(float(r->offset()) / f), w = std::trunc(float(lengthInFrames) / f);
  return QRectF(x, y, w, laneHeight);
}

Ref<XAudioCDRegionViewController> XAudioCDWaveformViewController::allocAudioCDRegionViewController() {
  return makeRef<XAudioCDRegionViewController>();
}

// The views are taken down through their controllers first, while the list still holds references
// to them.
void XAudioCDWaveformViewController::clearRegionViews() {
  for (const auto& c : regionViews_) c->removeView();
  regionViews_.clear();
}

// Walks the layout's regions in order and fills regionViews_ afresh. With keepRegionsViews the old
// controllers move to a side list, from which each region claims the one that has its player; what
// is left unclaimed at the end is removed. Without it, the old views go first and new ones are
// made.
void XAudioCDWaveformViewController::rebuildAudioRegionWaveformViews(bool keepRegionsViews) {
  try {
    // A region still in the layout keeps its view when regions are only
    // added or removed: rebuilding every region's widgets at each of many
    // added files costs time, and a screen reader hears of each widget.
    std::vector<Ref<XAudioCDRegionViewController>> earlier;
    if (keepRegionsViews)
      earlier.swap(regionViews_);
    else
      clearRegionViews();
    // A claimed controller leaves the side list, so it cannot be handed out twice and is not
    // removed with the leftovers. A null player matches nothing, and that region gets a new view.
    const auto takeEarlier = [&earlier](const XAudioFileRegionWAHDEnvPlayer* p) {
      for (auto it = earlier.begin(); it != earlier.end(); ++it)
        if (p && (*it)->audioFileRegionPlayer() == p && (*it)->audioCDRegionWaveformView()) {
          // The reference is taken before the erase, which drops the list's own and would
          // otherwise leave the controller to be destroyed if it was the last one.
          Ref<XAudioCDRegionViewController> c = *it;
          earlier.erase(it);
          return c;
        }
      return Ref<XAudioCDRegionViewController>();
    };
    // Holds a reference to the layout for as long as the raw pointer l is in use.
    Ref<XAudioGenerator> keep = audioTransportUser();
    XAudioCDLayout* l = audioCDLayout();
    XWaveformContainerView* back = view();
    if (!l || !back || framesPerPixelOfStep() == 0) {
      // regionViews_ is already empty here, so the views set aside have to be taken down or they
      // would stay on screen with no controller in the list.
      for (const auto& c : earlier) c->removeView();
      return;
    }
    const int64_t n = l->numOfAudioCDRegions();
    for (int64_t i = 0; i < n; ++i) {
      Ref<XAudioCDAudioRegion> r = l->audioCDRegionAtIndex(i);
      if (!r) continue;
      Ref<XAudioFileRegionWAHDEnvPlayer> p = r->audioCDRegionPlayer();
      Ref<XAudioCDRegionViewController> c = takeEarlier(p.get());
      XAudioCDRegionWaveformView* v = c ? c->audioCDRegionWaveformView() : nullptr;
      if (!v) {
        c = allocAudioCDRegionViewController();
        v = c ? c->audioCDRegionWaveformView() : nullptr;
        if (!v) continue;
        c->setEnvelopeCntrlsHidden(envelopeCntrlsHidden_);
        v->setDrawEnvelope(!envelopeCntrlsHidden_);
        v->setCanZoomInOut(false);
        v->setYZoomFactor(1.0f);
        v->setParent(back);
        // stackUnder works between siblings, so the view must have been given its parent first. It
        // keeps the separator line above a new region.
        if (separatorView_) v->stackUnder(separatorView_);
        v->setWaveformViewDelegate(this);
        v->setAudioGenerator(p);
        c->setAudioCDLayout(Ref<XAudioCDLayout>::retain(l));
        c->setAudioRegionID(p ? p->uniqueID() : 0);
      } else {
        // A kept region may have been cut: its waveform is read again.
        v->resetGraphicOverviewBuffer();
      }
      v->setToolTip(QString::fromStdString(r->title()));
      // A region without a player gets length 0 and so a view of zero width.
      v->setRegionFrame(regionFrameFor(i, p ? p->numOfFrames() : 0));
      v->setEmphasizeWaveformColor(i == l->currentAudioCDRegionIndex());
      // Pushed in layout order, because updateCurrentAudioRegion compares positions in this list
      // with the layout's region index.
      regionViews_.push_back(c);
      v->update();
    }
    // Whatever was not claimed belongs to regions that are no longer in the layout.
    for (const auto& c : earlier) c->removeView();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController rebuildAudioRegionWaveformViews", e.GetCode());
  }
  // Runs after a reported exception too, so the views made so far still get their places.
  placeRegionWidgets();
  if (view()) view()->update();
  if (pane()) pane()->update();
}

// Moves and retitles the views that exist, and neither creates nor removes any; a region without a
// view is passed over. Use rebuildAudioRegionWaveformViews when regions come or go.
void XAudioCDWaveformViewController::updateAudioRegionWaveformViews() {
  try {
    XAudioCDLayout* l = audioCDLayout();
    if (!l || framesPerPixelOfStep() == 0) return;
    const int64_t n = l->numOfAudioCDRegions();
    for (int64_t i = 0; i < n; ++i) {
      Ref<XAudioCDAudioRegion> r = l->audioCDRegionAtIndex(i);
      if (!r) continue;
      Ref<XAudioFileRegionWAHDEnvPlayer> p = r->audioCDRegionPlayer();
      XAudioCDRegionWaveformView* v = audioCDRegionWaveformViewByAudioFilePlayer(p.get());
      if (!v) continue;
      v->setToolTip(QString::fromStdString(r->title()));
      const QRectF f = regionFrameFor(i, r->length());
      // The tooltip is set before this test, so a new title shows even when the frame is
      // unchanged; the repaint is saved.
      if (f == v->regionFrame()) continue;
      v->setRegionFrame(f);
      v->setEmphasizeWaveformColor(i == l->currentAudioCDRegionIndex());
      v->update();
    }
    // The controllers are told even when no view moved.
    for (const auto& c : regionViews_) c->frameChanged();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController updateAudioRegionWaveformViews", e.GetCode());
  }
}

void XAudioCDWaveformViewController::updateCurrentAudioRegion() {
  XAudioCDLayout* l = audioCDLayout();
  const int64_t current = l ? l->currentAudioCDRegionIndex() : XAudioCDLayout::kNone;
  for (size_t i = 0; i < regionViews_.size(); ++i)
    if (XAudioCDRegionWaveformView* v = regionViews_[i]->audioCDRegionWaveformView())
      v->setEmphasizeWaveformColor(int64_t(i) == current);
}

void XAudioCDWaveformViewController::audioRegionChanged(const XAudioFilePlayer* player) {
  if (XAudioCDRegionWaveformView* v = audioCDRegionWaveformViewByAudioFilePlayer(player)) {
    // The cached overview goes before the repaint, which would otherwise draw from the old data. A
    // player with no view here is ignored.
    v->resetGraphicOverviewBuffer();
    v->update();
  }
}

// Turns the stored region frames into widget positions, so those frames must be up to date before
// the call. It needs the background and does nothing without it.
void XAudioCDWaveformViewController::placeRegionWidgets() {
  XWaveformContainerView* back = view();
  if (!back) return;
  for (const auto& c : regionViews_)
    if (XAudioCDRegionWaveformView* v = c->audioCDRegionWaveformView()) {
      v->placeInSuperview();
      c->frameChanged();
    }
  if (separatorView_) {
    const int H = back->height();
    // Half the height is counted up from the bottom, as widget y grows downwards: a height of 200
    // puts the line at 99, a height of 201 at 100.
    separatorView_->setGeometry(0, H - int(std::trunc(double(H) * 0.5)) - 1, back->width(), 1);
    // Raised again each time, since region views may have been added or restacked.
    separatorView_->raise();
  }
}

void XAudioCDWaveformViewController::placeMarkerWidgets() {
  // The base class places its own markers first; the regions and then the CD track markers follow.
  XWaveformViewController::placeMarkerWidgets();
  placeRegionWidgets();
  QWidget* parent = markerViewsParent();
  const int h = parent ? parent->height() : 0;
  for (auto* l : {&startViews_, &pauseViews_})
    for (const auto& vc : *l) {
      // A marker takes its parent's full height and keeps its width. The resize comes before
      // placing, so the marker is placed at its final size.
      if (QWidget* w = vc->view(); w && w->height() != h) w->resize(w->width(), h);
      placeMarkerWidget(vc.get());
    }
}

// ---- Fitting ----

void XAudioCDWaveformViewController::syncFrameWidthToAudioCDLayoutLength() {
  try {
    XAudioCDLayout* l = audioCDLayout();
    XWaveformContainerView* back = view();
    if (!back) return;
    // With audio, the step decides the background width; without audio, the width follows the
    // visible area.
    if (l && l->audioCDLength() != 0) {
      // A step that is already set is kept, so the user's zoom survives edits to the layout. A
      // fitting step is computed just when none is chosen.
      if (numOfFramesPerPixelID() == 0)
        setNumOfFramesPerPixelID(numOfFramesPerPixelIDToFitFrameWidth(float(std::trunc(back->frameWidth()))));
      const double wanted = std::trunc(double(frameWidthByNumOfFramesPerPixelID(numOfFramesPerPixelID())));
      // An unchanged width still needs the region update: shifting a region can alter its offset
      // while the total length stays the same. The first branch does not touch the region views
      // itself; frameChanged and waveformContainerFrameChanged update them when the size changes.
      if (back->frameWidth() != wanted)
        back->setFrameWidth(wanted);
      else
        updateAudioRegionWaveformViews();
      return;
    }
    back->setFrameWidth(scrollView() ? scrollView()->visibleWidth() : double(back->width()));
    // Clears the step so that the first audio added later gets a fitted one.
    setNumOfFramesPerPixelID(0);
    if (XWaveformHRuler* r = waveformHRuler()) r->refresh();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController syncFrameWidthToAudioCDLayoutLength", e.GetCode());
  }
}

void XAudioCDWaveformViewController::frameChanged() {
  XWaveformViewController::frameChanged();
  // Updating comes before placing, because placing uses the region frames that the update sets.
  updateAudioRegionWaveformViews();
  placeRegionWidgets();
}

void XAudioCDWaveformViewController::waveformContainerFrameChanged() {
  XWaveformViewController::waveformContainerFrameChanged();
  updateAudioRegionWaveformViews();
  placeRegionWidgets();
}

void XAudioCDWaveformViewController::containerFrameChanged(float w) {
  XAudioCDLayout* l = audioCDLayout();
  XWaveformContainerView* back = view();
  if (!back) return;
  // Applies to an empty layout; with audio the width comes from the step and the container's size
  // is ignored. The fraction is dropped on both sides, so 640.7 is stored as 640 and not set again
  // at the next call.
  if ((!l || l->audioCDLength() == 0) && back->frameWidth() != std::trunc(double(w)))
    back->setFrameWidth(std::trunc(double(w)));
}

void XAudioCDWaveformViewController::doVZoomIn() {
  // The base call changes the factor first; the region views then take over the new value.
  XWaveformViewController::doVZoomIn();
  for (const auto& c : regionViews_)
    if (auto* v = c->audioCDRegionWaveformView()) v->setYZoomFactor(yZoomFactor());
}

void XAudioCDWaveformViewController::doVZoomOut() {
  XWaveformViewController::doVZoomOut();
  for (const auto& c : regionViews_)
    if (auto* v = c->audioCDRegionWaveformView()) v->setYZoomFactor(yZoomFactor());
}

void XAudioCDWaveformViewController::waveformColorsChanged() {
  // Region views keep their own colours, so they reload them separately from the background.
  for (const auto& c : regionViews_)
    if (auto* v = c->audioCDRegionWaveformView()) v->reloadWaveformColors();
  if (view()) {
    view()->reloadWaveformColors();
    view()->update();
  }
}

// ---- Messages ----

OSStatus XAudioCDWaveformViewController::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                       const CfRef& prms) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    // Acts on messages from this controller's own layout, compared by identity. Messages from
    // other senders go straight to the base class.
    if (l && controller.get() == static_cast<CfObject*>(l)) {
      if (m == kXAudioCDLayoutAddAudioCDRegion) {
        syncFrameWidthToAudioCDLayoutLength();
        // Tested before the rebuild fills the list: the first region is shown zoomed to fit, while
        // later ones leave the current zoom alone.
        if (regionViews_.empty()) doHZoomByFramesPerPixel(maxSuggestedNumOfFramesPerPixelID());
        rebuildAudioRegionWaveformViews(true);
        rebuildCDTrackMarkers();
      } else if (m == kXAudioCDLayoutAudioCDRegionByURLAdded) {
        doHFullZoomOut();
        rebuildAudioRegionWaveformViews(true);
        rebuildCDTrackMarkers();
        updateNumOfFramesPerPixel();
      } else if (m == kXAudioCDLayoutRemoveAudioCDRegion || m == kXAudioCDLayoutRemoveAll) {
        // The step and width are settled before the rebuild, because each region's frame depends
        // on them. Regions that remain keep their views, and the removed ones are left over and
        // taken down.
        syncFrameWidthToAudioCDLayoutLength();
        updateNumOfFramesPerPixel();
        rebuildAudioRegionWaveformViews(true);
        rebuildCDTrackMarkers();
      } else if (m == kXAudioGeneratorUpdateAfterUndoCmd || m == kXAudioGeneratorProjectRestored ||
                 m == "kXAudioCDLayoutReplaceAudioCDRegion" || m == "kXAudioGeneratorSavedChanges") {
        // The regions' players may hold other audio: every view is made anew.
        syncFrameWidthToAudioCDLayoutLength();
        updateNumOfFramesPerPixel();
        rebuildAudioRegionWaveformViews();
        rebuildCDTrackMarkers();
      } else if (m == kXAudioCDLayoutSetCurrentAudioCDRegion) {
        // Only the highlight changes, so no frame is computed again.
        updateCurrentAudioRegion();
      } else if (m == kXAudioCDLayoutMovedCDTrackMarkers || m == kXAudioCDLayoutCDTrackPregGapModeChanged) {
        // Moved markers are updated in place. The next branch covers changes to the set of tracks,
        // which need the markers made anew.
        updateCDTrackMarkers();
      } else if (m == kXAudioCDLayoutRemoveCDTrackMarkers || m == kXAudioCDLayoutAddFirstCDTrack ||
                 m == kXAudioCDLayoutSplitCDTrack || m == kXAudioCDLayoutMustRebuildCDTracks) {
        rebuildCDTrackMarkers();
      } else if (m == kXAudioCDLayoutTrimLeftAudioCDRegion || m == kXAudioCDLayoutTrimRightAudioCDRegion ||
                 m == kXAudioCDLayoutExtendAudioCDRegion || m == kXAudioCDLayoutShiftedAudioCDRegion) {
        // The same regions stay, so their views are moved and resized instead of rebuilt.
        syncFrameWidthToAudioCDLayoutLength();
      } else if (m == kXAudioCDLayoutCursorModeChanged) {
        cursorModeChanged();
      } else if (m == kXAudioFileRegionPlayerRegionChanged) {
        // A parameter that is null or not a region player is ignored.
        if (auto* p = dynamic_cast<XAudioFileRegionPlayer*>(prms.get())) audioRegionChanged(p);
      }
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController listenToMessageFromController", e.GetCode());
  }
  // Reached for handled messages and after a reported exception as well, so the base class sees
  // each message and its status is what the sender gets.
  return XWaveformViewController::listenToMessageFromController(controller, m, prms);
}

// Expects a dictionary with a CfURL under "url"; anything else falls through the casts as null and
// is ignored. For a file on this layout, the length may have changed, so width and step come
// first, and the region views are made anew without keeping the old ones.
void XAudioCDWaveformViewController::audioFilePlayerEditingDone(const CfRef& object) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    auto* info = dynamic_cast<CfDictionary*>(object.get());
    auto* url = info ? dynamic_cast<CfURL*>(info->objectForKey("url")) : nullptr;
    if (!l || !url || !l->isLoadedOnAudioCDLayout(url)) return;
    syncFrameWidthToAudioCDLayoutLength();
    updateNumOfFramesPerPixel();
    rebuildAudioRegionWaveformViews();
    rebuildCDTrackMarkers();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController audioFilePlayerEditingDone", e.GetCode());
  }
}
