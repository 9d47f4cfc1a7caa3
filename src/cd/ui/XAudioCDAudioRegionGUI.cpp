/*
 * Turns drags and menu commands on the envelope handles into operations of the CD layout on one
 * region, which is known here only by its ID. Setters and commands run through onLayout, which
 * looks up the layout, passes the ID and reports exceptions; fade menu commands first pass
 * byHandle, which picks fade-in or fade-out from the item's tag. The region is bound as the
 * envelope again whenever the generator or the ID is set. In the other direction, layout messages
 * about this region move the handles and go on to the delegate.
 */
#include "cd/ui/XAudioCDAudioRegionGUI.h"

#include <QMenu>
#include <QWidget>
#include <functional>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"

XAudioCDAudioRegionGUI::XAudioCDAudioRegionGUI() {
  // The fade-end handles also switch the fade between MAN and AUTO.
  if (QMenu* m = fadeLengthCntrlMenu()) {
    // The action's data carries the command number, so the menu text can change without touching
    // the command.
    m->addAction(QStringLiteral("AUTO Mode"))->setData(int(kSetAutoMode));
    m->addAction(QStringLiteral("MAN Mode"))->setData(int(kSetManualMode));
  }
}

void XAudioCDAudioRegionGUI::attachMenus() {
  XAudioGeneratorWithAHDEnvGUI::attachMenus();
  static constexpr const char* kHandleNames[] = {"Envelope Start", "Fade In Curve",  "Fade In End", "Gain",
                                                 "Fade Out Start", "Fade Out Curve", "Envelope End"};
  // Handles count from 1 and the names from 0, so handle 2 is "Fade In Curve". The menu commands
  // below use the same numbers as tags: 2 and 6 for curves, 3 and 5 for fade lengths, 4 for gain.
  for (int i = 1; i <= 7; ++i)
    if (X_XYController* c = envCntrl(i)) c->setAccessibleName(QString::fromLatin1(kHandleNames[i - 1]));
}

// Accepts nothing but a CD layout, as each operation here needs the layout's region methods.
bool XAudioCDAudioRegionGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

Ref<XAudioCDLayout> XAudioCDAudioRegionGUI::audioCDLayout() const {
  Ref<XAudioGenerator> g = audioGenerator();
  // With no generator, or one of another class, the cast gives null; callers test for that before
  // they use the layout.
  return Ref<XAudioCDLayout>::retain(dynamic_cast<XAudioCDLayout*>(g.get()));
}

void XAudioCDAudioRegionGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // The base must take the generator first, because bindEnvelope finds the region through it.
  XAudioGeneratorWithAHDEnvGUI::setAudioGenerator(source);
  bindEnvelope();
}

void XAudioCDAudioRegionGUI::setAudioRegionID(uint64_t uniqueID) {
  // Stored before binding, since the lookup reads this field. The ID may be set before or after
  // the generator: both setters bind again.
  audioRegionID_ = uniqueID;
  bindEnvelope();
}

void XAudioCDAudioRegionGUI::bindEnvelope() {
  Ref<XAudioCDAudioRegion> r = audioRegion();
  // When the layout or the region isn't found this passes null, so the handles aren't left on the
  // region bound before.
  setEnvelopeController(r.get());
}

Ref<XAudioCDAudioRegion> XAudioCDAudioRegionGUI::audioRegion() const {
  Ref<XAudioCDLayout> l = audioCDLayout();
  // Looked up by ID on each call and not kept, so the answer follows regions being added, removed
  // or moved in the layout.
  return l ? l->audioCDRegionByID(audioRegionID_) : Ref<XAudioCDAudioRegion>();
}

uint64_t XAudioCDAudioRegionGUI::numOfFrames() const {
  Ref<XAudioCDAudioRegion> r = audioRegion();
  // A region that isn't found counts as 0 frames.
  return r ? r->length() : 0;
}

// ---- Drags ----

void XAudioCDAudioRegionGUI::onLayout(const char* where, const std::function<void(XAudioCDLayout&, uint64_t)>& run) {
  try {
    // Without a layout the operation is skipped silently. The ID is the one held at the time of
    // the call.
    if (Ref<XAudioCDLayout> l = audioCDLayout()) run(*l, audioRegionID_);
  } catch (const CXException& e) {
    // Only CXException is caught and reported under the caller's name; other exceptions pass
    // through.
    ReportError(where, e.GetCode());
  }
}

// The willSet hooks announce a change to the layout once, before the run of setter calls a drag
// produces. A new setter needs its matching hook.
void XAudioCDAudioRegionGUI::willSetFadeInCntrlPoint() {
  onLayout("willSetFadeInCntrlPoint",
           [](XAudioCDLayout& l, uint64_t id) { l.willSetAudioCDRegionFadeInCntrlPoint(id); });
}
void XAudioCDAudioRegionGUI::willSetFadeInLength() {
  onLayout("willSetFadeInLength", [](XAudioCDLayout& l, uint64_t id) { l.willSetAudioCDRegionFadeInLength(id); });
}
void XAudioCDAudioRegionGUI::willSetGain() {
  onLayout("willSetGain", [](XAudioCDLayout& l, uint64_t id) { l.willSetAudioCDRegionGain(id); });
}
void XAudioCDAudioRegionGUI::willSetFadeOutLength() {
  onLayout("willSetFadeOutLength", [](XAudioCDLayout& l, uint64_t id) { l.willSetAudioCDRegionFadeOutLength(id); });
}
void XAudioCDAudioRegionGUI::willSetFadeOutCntrlPoint() {
  onLayout("willSetFadeOutCntrlPoint",
           [](XAudioCDLayout& l, uint64_t id) { l.willSetAudioCDRegionFadeOutCntrlPoint(id); });
}

// The point is captured by value and handed on unchanged; limits on it are left to the layout.
void XAudioCDAudioRegionGUI::setFadeInCntrlPoint(float x, float y) {
  onLayout("setFadeInCntrlPoint",
           [x, y](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeInCntrlPoint(id, x, y); });
}
void XAudioCDAudioRegionGUI::setFadeOutCntrlPoint(float x, float y) {
  onLayout("setFadeOutCntrlPoint",
           [x, y](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeOutCntrlPoint(id, x, y); });
}
void XAudioCDAudioRegionGUI::setFadeInLength(uint64_t length) {
  onLayout("setFadeInLength", [length](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeInLength(id, length); });
}
void XAudioCDAudioRegionGUI::setFadeOutLength(uint64_t length) {
  onLayout("setFadeOutLength",
           [length](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeOutLength(id, length); });
}
void XAudioCDAudioRegionGUI::setGain(float gain) {
  onLayout("setGain", [gain](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionGain(id, gain); });
}

void XAudioCDAudioRegionGUI::xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float deltaX,
                                                            float deltaY) {
  const QRectF f = guiFrame();
  // Turns a fraction of the view into pixels, then into a fraction of the whole region's frame.
  // With a view 400 wide and a frame at x -100, 1000 wide, 0.5 becomes (200 + 100) / 1000 = 0.3.
  // Without a view or with an empty frame the point stays as it came, which also avoids dividing
  // by zero.
  if (const QWidget* view = controlsParent(); view && f.width() > 0)
    at.setX((at.x() * double(view->width()) - f.x()) / f.width());
  // Only x is converted; y and both deltas reach the base as they came.
  XAudioGeneratorWithAHDEnvGUI::xyControllerContinueTrackingAt(cntrl, at, deltaX, deltaY);
}

// ---- Handle menus ----

void XAudioCDAudioRegionGUI::cntrlPointSetLinear(QObject* sender) {
  // Copied to a local because the change function receives only the layout and the side, not the
  // ID.
  const uint64_t id = audioRegionID_;
  byHandle(sender, 2, 6, [id](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn)
      l.setAudioCDRegionFadeInCurveToLinear(id);
    else
      l.setAudioCDRegionFadeOutCurveToLinear(id);
  });
}

void XAudioCDAudioRegionGUI::byHandle(QObject* sender, int fadeInTag, int fadeOutTag,
                                      const std::function<void(XAudioCDLayout&, bool fadeIn)>& change) {
  const int tag = menuItemTag(sender);
  // An item from any other handle is ignored, so a command can't reach the wrong fade.
  if (tag != fadeInTag && tag != fadeOutTag) return;
  // Capturing the change by reference holds only because onLayout runs the function before it
  // returns. For the curve commands tag 2 gives fadeIn true and tag 6 gives false.
  onLayout("XAudioCDAudioRegionGUI handle menu",
           [&change, fadeIn = tag == fadeInTag](XAudioCDLayout& l, uint64_t) { change(l, fadeIn); });
}

void XAudioCDAudioRegionGUI::setCurveType(QObject* sender, int32_t type) {
  const uint64_t id = audioRegionID_;
  byHandle(sender, 2, 6, [id, type](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn)
      l.setAudioCDRegionFadeInCurveType(id, type);
    else
      l.setAudioCDRegionFadeOutCurveType(id, type);
  });
}

// Curve type 0 is the Bezier curve and 1 the S curve.
void XAudioCDAudioRegionGUI::cntrlPointSetBezierCurve(QObject* sender) { setCurveType(sender, 0); }
void XAudioCDAudioRegionGUI::cntrlPointSetSCurve(QObject* sender) { setCurveType(sender, 1); }

void XAudioCDAudioRegionGUI::setFadeMode(QObject* sender, int32_t mode) {
  const uint64_t id = audioRegionID_;
  // The mode belongs to the fade-length handles, tags 3 and 5, not to the curve handles.
  byHandle(sender, 3, 5, [id, mode](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn)
      l.setAudioCDRegionFadeInMode(id, mode);
    else
      l.setAudioCDRegionFadeOutMode(id, mode);
  });
}

// Mode 1 is AUTO and 0 is MAN, the same numbering for both fades.
void XAudioCDAudioRegionGUI::fadeCntrlSetAutoMode(QObject* sender) { setFadeMode(sender, 1); }
void XAudioCDAudioRegionGUI::fadeCntrlSetManualMode(QObject* sender) { setFadeMode(sender, 0); }

void XAudioCDAudioRegionGUI::fadeCntrlResetFadeLength(QObject* sender) {
  const uint64_t id = audioRegionID_;
  byHandle(sender, 3, 5, [id](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn) {
      // Same order as in a drag: the layout is told first, then the length is set, here to 0.
      l.willSetAudioCDRegionFadeInLength(id);
      l.setAudioCDRegionFadeInLength(id, 0);
    } else {
      l.willSetAudioCDRegionFadeOutLength(id);
      l.setAudioCDRegionFadeOutLength(id, 0);
    }
  });
}

void XAudioCDAudioRegionGUI::gainCntrlResetGain(QObject* sender) {
  // Gain has a single handle, so its tag is checked here and not through byHandle.
  if (menuItemTag(sender) != 4) return;
  onLayout("gainCntrlResetGain", [](XAudioCDLayout& l, uint64_t id) {
    l.willSetAudioCDRegionGain(id);
    // Resets to a gain of 1.0, again after the will-set call.
    l.setAudioCDRegionGain(id, 1.0f);
  });
}

// ---- Region commands ----

void XAudioCDAudioRegionGUI::makeRegionCurrent(XAudioCDLayout& layout) {
  // The layout's current region is set by index, so the ID is translated at the moment of use; an
  // index kept from earlier could point at another region after an edit.
  layout.setCurrentAudioCDRegionIndex(layout.audioCDRegionIndexByID(audioRegionID_), true, true);
}

void XAudioCDAudioRegionGUI::removeAudioRegion(QObject*) {
  onLayout("removeAudioRegion", [](XAudioCDLayout& l, uint64_t id) { l.removeAudioCDRegion(id); });
}

void XAudioCDAudioRegionGUI::audioRegionInfo(QObject*) {
  onLayout("audioRegionInfo", [this](XAudioCDLayout& l, uint64_t) {
    // The region is made current before the post, so whoever answers the notification already
    // finds it selected.
    makeRegionCurrent(l);
    NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, CfNumber::fromInt64(1));
  });
}

void XAudioCDAudioRegionGUI::replaceAudioRegion(QObject*) {
  onLayout("replaceAudioRegion", [this](XAudioCDLayout& l, uint64_t id) {
    const int64_t index = l.audioCDRegionIndexByID(id);
    // Replacing works by index, so a region no longer in the layout ends the command before the
    // current region is changed.
    if (index == XAudioCDLayout::kNone) return;
    makeRegionCurrent(l);
    l.replaceAudioCDRegion(index);
    // Goes to the current region, which is why this one was made current above.
    l.doGoToCurrentAudioCDRegion();
  });
}

void XAudioCDAudioRegionGUI::normalizeAudioRegion(QObject*) {
  onLayout("normalizeAudioRegion", [](XAudioCDLayout& l, uint64_t id) { l.normalizeAudioRegion(id); });
}

OSStatus XAudioCDAudioRegionGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                               const CfRef& prms) {
  if (!isReceiving()) return 0;
  if (m == kXAudioCDLayoutTrimLeftAudioCDRegion || m == kXAudioCDLayoutTrimRightAudioCDRegion ||
      m == kXAudioCDLayoutAudioCDRegionFadeChanged || m == kXAudioCDLayoutExtendAudioCDRegion) {
    // The message's parameter is expected to be the region concerned; another type gives null and
    // falls through to the base.
    auto* r = dynamic_cast<XAudioCDAudioRegion*>(prms.get());
    if (r && r->uniqueID() == audioRegionID_) {
      // Only this region's own changes move the handles. The message then goes to the delegate and
      // skips the base; messages about other regions take the base's way.
      placeEnvelopeCntrlsInFrame();
      return broadcastMessageToDelegate(controller, m, prms);
    }
  }
  return XAudioGeneratorWithAHDEnvGUI::listenToMessageFromController(controller, m, prms);
}
