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
    m->addAction(QStringLiteral("AUTO Mode"))->setData(int(kSetAutoMode));
    m->addAction(QStringLiteral("MAN Mode"))->setData(int(kSetManualMode));
  }
}

void XAudioCDAudioRegionGUI::attachMenus() {
  XAudioGeneratorWithAHDEnvGUI::attachMenus();
  static constexpr const char* kHandleNames[] = {"Envelope Start", "Fade In Curve", "Fade In End", "Gain",
                                                 "Fade Out Start", "Fade Out Curve", "Envelope End"};
  for (int i = 1; i <= 7; ++i)
    if (X_XYController* c = envCntrl(i)) c->setAccessibleName(QString::fromLatin1(kHandleNames[i - 1]));
}

bool XAudioCDAudioRegionGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

Ref<XAudioCDLayout> XAudioCDAudioRegionGUI::audioCDLayout() const {
  Ref<XAudioGenerator> g = audioGenerator();
  return Ref<XAudioCDLayout>::retain(dynamic_cast<XAudioCDLayout*>(g.get()));
}

void XAudioCDAudioRegionGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorWithAHDEnvGUI::setAudioGenerator(source);
  bindEnvelope();
}

void XAudioCDAudioRegionGUI::setAudioRegionID(uint64_t uniqueID) {
  audioRegionID_ = uniqueID;
  bindEnvelope();
}

void XAudioCDAudioRegionGUI::bindEnvelope() {
  Ref<XAudioCDAudioRegion> r = audioRegion();
  setEnvelopeController(r.get());
}

Ref<XAudioCDAudioRegion> XAudioCDAudioRegionGUI::audioRegion() const {
  Ref<XAudioCDLayout> l = audioCDLayout();
  return l ? l->audioCDRegionByID(audioRegionID_) : Ref<XAudioCDAudioRegion>();
}

uint64_t XAudioCDAudioRegionGUI::numOfFrames() const {
  Ref<XAudioCDAudioRegion> r = audioRegion();
  return r ? r->length() : 0;
}

// ---- Drags ----

void XAudioCDAudioRegionGUI::willSetFadeInCntrlPoint() {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->willSetAudioCDRegionFadeInCntrlPoint(audioRegionID_);
}
void XAudioCDAudioRegionGUI::willSetFadeInLength() {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->willSetAudioCDRegionFadeInLength(audioRegionID_);
}
void XAudioCDAudioRegionGUI::willSetGain() {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->willSetAudioCDRegionGain(audioRegionID_);
}
void XAudioCDAudioRegionGUI::willSetFadeOutLength() {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->willSetAudioCDRegionFadeOutLength(audioRegionID_);
}
void XAudioCDAudioRegionGUI::willSetFadeOutCntrlPoint() {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->willSetAudioCDRegionFadeOutCntrlPoint(audioRegionID_);
}

void XAudioCDAudioRegionGUI::setFadeInCntrlPoint(float x, float y) {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->setAudioCDRegionFadeInCntrlPoint(audioRegionID_, x, y);
}
void XAudioCDAudioRegionGUI::setFadeOutCntrlPoint(float x, float y) {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->setAudioCDRegionFadeOutCntrlPoint(audioRegionID_, x, y);
}
void XAudioCDAudioRegionGUI::setFadeInLength(uint64_t length) {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->setAudioCDRegionFadeInLength(audioRegionID_, length);
}
void XAudioCDAudioRegionGUI::setFadeOutLength(uint64_t length) {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->setAudioCDRegionFadeOutLength(audioRegionID_, length);
}
void XAudioCDAudioRegionGUI::setGain(float gain) {
  if (Ref<XAudioCDLayout> l = audioCDLayout()) l->setAudioCDRegionGain(audioRegionID_, gain);
}

void XAudioCDAudioRegionGUI::xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float deltaX,
                                                            float deltaY) {
  const QRectF f = guiFrame();
  if (const QWidget* view = controlsParent(); view && f.width() > 0)
    at.setX((at.x() * double(view->width()) - f.x()) / f.width());
  XAudioGeneratorWithAHDEnvGUI::xyControllerContinueTrackingAt(cntrl, at, deltaX, deltaY);
}

// ---- Handle menus ----

void XAudioCDAudioRegionGUI::cntrlPointSetLinear(QObject* sender) {
  const uint64_t id = audioRegionID_;
  byHandle(sender, 2, 6, [id](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn) l.setAudioCDRegionFadeInCurveToLinear(id);
    else l.setAudioCDRegionFadeOutCurveToLinear(id);
  });
}

void XAudioCDAudioRegionGUI::byHandle(QObject* sender, int fadeInTag, int fadeOutTag,
                                      const std::function<void(XAudioCDLayout&, bool fadeIn)>& change) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (!l) return;
    const int tag = menuItemTag(sender);
    if (tag == fadeInTag || tag == fadeOutTag) change(*l, tag == fadeInTag);
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegionGUI handle menu", e.GetCode());
  }
}

void XAudioCDAudioRegionGUI::setCurveType(QObject* sender, int32_t type) {
  const uint64_t id = audioRegionID_;
  byHandle(sender, 2, 6, [id, type](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn) l.setAudioCDRegionFadeInCurveType(id, type);
    else l.setAudioCDRegionFadeOutCurveType(id, type);
  });
}

void XAudioCDAudioRegionGUI::cntrlPointSetBezierCurve(QObject* sender) { setCurveType(sender, 0); }
void XAudioCDAudioRegionGUI::cntrlPointSetSCurve(QObject* sender) { setCurveType(sender, 1); }

void XAudioCDAudioRegionGUI::setFadeMode(QObject* sender, int32_t mode) {
  const uint64_t id = audioRegionID_;
  byHandle(sender, 3, 5, [id, mode](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn) l.setAudioCDRegionFadeInMode(id, mode);
    else l.setAudioCDRegionFadeOutMode(id, mode);
  });
}

void XAudioCDAudioRegionGUI::fadeCntrlSetAutoMode(QObject* sender) { setFadeMode(sender, 1); }
void XAudioCDAudioRegionGUI::fadeCntrlSetManualMode(QObject* sender) { setFadeMode(sender, 0); }

void XAudioCDAudioRegionGUI::fadeCntrlResetFadeLength(QObject* sender) {
  const uint64_t id = audioRegionID_;
  byHandle(sender, 3, 5, [id](XAudioCDLayout& l, bool fadeIn) {
    if (fadeIn) {
      l.willSetAudioCDRegionFadeInLength(id);
      l.setAudioCDRegionFadeInLength(id, 0);
    } else {
      l.willSetAudioCDRegionFadeOutLength(id);
      l.setAudioCDRegionFadeOutLength(id, 0);
    }
  });
}

void XAudioCDAudioRegionGUI::gainCntrlResetGain(QObject* sender) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (!l || menuItemTag(sender) != 4) return;
    l->willSetAudioCDRegionGain(audioRegionID_);
    l->setAudioCDRegionGain(audioRegionID_, 1.0f);
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegionGUI gainCntrlResetGain", e.GetCode());
  }
}

// ---- Region commands ----

void XAudioCDAudioRegionGUI::makeRegionCurrent(XAudioCDLayout& layout) {
  layout.setCurrentAudioCDRegionIndex(layout.audioCDRegionIndexByID(audioRegionID_), true, true);
}

void XAudioCDAudioRegionGUI::removeAudioRegion(QObject*) {
  try {
    if (Ref<XAudioCDLayout> l = audioCDLayout()) l->removeAudioCDRegion(audioRegionID_);
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegionGUI removeAudioRegion", e.GetCode());
  }
}

void XAudioCDAudioRegionGUI::audioRegionInfo(QObject*) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (!l) return;
    makeRegionCurrent(*l);
    NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, CfNumber::fromInt64(1));
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegionGUI audioRegionInfo", e.GetCode());
  }
}

void XAudioCDAudioRegionGUI::replaceAudioRegion(QObject*) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (!l) return;
    const int64_t index = l->audioCDRegionIndexByID(audioRegionID_);
    if (index == XAudioCDLayout::kNone) return;
    makeRegionCurrent(*l);
    l->replaceAudioCDRegion(index);
    l->doGoToCurrentAudioCDRegion();
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegionGUI replaceAudioRegion", e.GetCode());
  }
}

void XAudioCDAudioRegionGUI::normalizeAudioRegion(QObject*) {
  try {
    if (Ref<XAudioCDLayout> l = audioCDLayout()) l->normalizeAudioRegion(audioRegionID_);
  } catch (const CXException& e) {
    ReportError("XAudioCDAudioRegionGUI normalizeAudioRegion", e.GetCode());
  }
}

OSStatus XAudioCDAudioRegionGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                               const CfRef& prms) {
  if (!isReceiving()) return 0;
  if (m == kXAudioCDLayoutTrimLeftAudioCDRegion || m == kXAudioCDLayoutTrimRightAudioCDRegion ||
      m == kXAudioCDLayoutAudioCDRegionFadeChanged || m == kXAudioCDLayoutExtendAudioCDRegion) {
    auto* r = dynamic_cast<XAudioCDAudioRegion*>(prms.get());
    if (r && r->uniqueID() == audioRegionID_) {
      placeEnvelopeCntrlsInFrame();
      return broadcastMessageToDelegate(controller, m, prms);
    }
  }
  return XAudioGeneratorWithAHDEnvGUI::listenToMessageFromController(controller, m, prms);
}
