/*
 * Lays out three pads from a one-stage envelope and turns drags and menu choices back into changes
 * of that envelope. Each edit fetches the envelope afresh through fadeEnvelope() and does nothing
 * when that is null. The edit methods don't move the pads themselves: placement runs again when an
 * envelope or loop message arrives, or when the controller or the ratio is set.
 */
#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"

#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "dsp/XOneStageEnvelope.h"
#include "editing/XAudioTransportUser.h"
#include "engine/XAudioGenerator.h"
#include "players/XAudioFileRegionWFadeEnvPlayer.h"

XAudioGeneratorWithFadeEnvGUI::XAudioGeneratorWithFadeEnvGUI() : XAudioGeneratorEnvelopeGUI(3) {}

void XAudioGeneratorWithFadeEnvGUI::awakeFromNib() {
  // Overwrites a ratio set earlier, so a different one has to be set after this call.
  envZerodBLevelRatio_ = 0.5f;
  XAudioGeneratorEnvelopeGUI::awakeFromNib();
}

void XAudioGeneratorWithFadeEnvGUI::attachMenus() {
  setMenu(envCntrl(2), cntrlPointMenu(), 2);
  setMenu(envCntrl(3), fadeLengthCntrlMenu(), 3);
}

XOneStageEnvController* XAudioGeneratorWithFadeEnvGUI::envelopeController() const {
  if (!controller_) return nullptr;
  if (dynamic_cast<CfObject*>(controller_) && !controllerObject_.lock()) return nullptr;
  return controller_;
}

void XAudioGeneratorWithFadeEnvGUI::setEnvelopeController(XOneStageEnvController* controller) {
  controller_ = controller;
  // Stays empty for an owner that is not a CfObject; envelopeController() then returns the bare
  // pointer as it is.
  controllerObject_ = Ref<CfObject>::retain(dynamic_cast<CfObject*>(controller));
  placeEnvelopeCntrlsInFrame();
}

Ref<XOneStageEnvelope> XAudioGeneratorWithFadeEnvGUI::fadeEnvelope() const {
  // Taken before the controller is looked up, so that a reference-counted owner stays alive until
  // its envelope has been returned.
  Ref<CfObject> keep = controllerObject_.lock();
  XOneStageEnvController* c = envelopeController();
  return c ? c->fadeEnvelope() : Ref<XOneStageEnvelope>();
}

void XAudioGeneratorWithFadeEnvGUI::setEnvZerodBLevelRatio(float ratio) {
  envZerodBLevelRatio_ = ratio;
  placeEnvelopeCntrlsInFrame();
}

void XAudioGeneratorWithFadeEnvGUI::placeEnvelopeCntrlsInFrame() {
  try {
    if (envelopeCntrlsHidden() || numOfCntrls() != 3) return;
    const double H = guiFrame().height(), R = envZerodBLevelRatio_;
    const float fpp = framesPerPixel();
    if (fpp != 0) {
      // These zeros stand when there is no envelope: all three pads then land at (-10, -10) and
      // the middle one is hidden.
      float o = 0, f = 0, gI = 0, gO = 0, cx = 0, cy = 0;
      if (Ref<XOneStageEnvelope> e = fadeEnvelope()) {
        o = float(e->frameOffset()) / fpp;
        f = float(e->envelopeFadeLength()) / fpp;
        gI = e->envelopeGainInValue();
        gO = e->envelopeGainOutValue();
        e->envelopeCntrlPoint(&cx, &cy);
      }
      // For a height of 200 and a ratio of 0.5, gain 1 gives 1 * 200 * 0.5 - 10 = 90 and gain 0
      // gives -10.
      const double yI = gI * H * R - 10, yO = gO * H * R - 10;
      envCntrl(2)->setVisible(f != 0);
      // The curve pad lies at the fractions cx and cy of the way from start to end: with o = 40, f
      // = 100 and cx = 0.5 the x values are 30, 80 and 130.
      const QPointF at[3] = {
          {double(o) - 10, yI}, {double(cx) * f + o - 10, (yO - yI) * cy + yI}, {double(o) + f - 10, yO}};
      for (int i = 0; i < 3; ++i)
        placeEnveloperCntrlInPoint(envCntrl(i + 1), QPointF(std::trunc(at[i].x()), std::trunc(at[i].y())));
    } else {
      const QPointF at[3] = {{-10, -10}, {-10, std::trunc(0.5 * R * H - 10)}, {-10, std::trunc(R * H - 10)}};
      for (int i = 0; i < 3; ++i) placeEnveloperCntrlInPoint(envCntrl(i + 1), at[i]);
    }
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorWithFadeEnvGUI placeEnvelopeCntrlsInFrame", e.GetCode());
  }
}

OSStatus XAudioGeneratorWithFadeEnvGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                      const CfRef& prms) {
  if (isReceiving() && (m == kXAudioGeneratorAmpEnvChanged || m == kXAudioTransportUserAudioLoopChanged ||
                        m == kXAudioTransportUserAudioLoopStartChanged || m == kXAudioTransportUserAudioLoopEndChanged))
    placeEnvelopeCntrlsInFrame();
  return XAudioGeneratorEnvelopeGUI::listenToMessageFromController(controller, m, prms);
}

// ---- Edit forwarding ----

void XAudioGeneratorWithFadeEnvGUI::setFadeCntrlPoint(float x, float y) {
  if (Ref<XOneStageEnvelope> e = fadeEnvelope()) e->setEnvelopeCntrlPoint(x, y);
}

void XAudioGeneratorWithFadeEnvGUI::setFadeStartGain(float gain) {
  if (Ref<XOneStageEnvelope> e = fadeEnvelope()) e->setEnvelopeGainInValue(gain);
}

void XAudioGeneratorWithFadeEnvGUI::setFadeEndGain(float gain) {
  if (Ref<XOneStageEnvelope> e = fadeEnvelope()) e->setEnvelopeGainOutValue(gain);
}

void XAudioGeneratorWithFadeEnvGUI::setFadeLength(uint64_t frame) {
  Ref<XOneStageEnvelope> e = fadeEnvelope();
  if (!e) return;
  const uint64_t end = e->frameOffset() + uint64_t(std::max<int64_t>(e->envelopeFadeLength(), 0));
  // With an offset of 1000 and a length of 500 the end is 1500, so a request for frame 2000 gives
  // 1500.
  e->setFrameOffset(std::min(frame, end));
}

// ---- Drags ----

void XAudioGeneratorWithFadeEnvGUI::xyControllerStartTrackingAt(X_XYController* cntrl, QPointF) {
  const int n = cntrlNumber(cntrl);
  if (n == 2) willSetFadeInCntrlPoint();
  if (n == 3) willSetFadeInLength();
}

void XAudioGeneratorWithFadeEnvGUI::xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float,
                                                                   float deltaY) {
  try {
    const int n = cntrlNumber(cntrl);
    Ref<XOneStageEnvelope> e = fadeEnvelope();
    if (!e) return;
    const float xF = float(framesAtX(at.x()));
    if (n == 1) {
      // Converting a negative float to an unsigned integer is undefined, so a position left of
      // frame 0 is taken as 0.
      e->setFrameOffset(xF > 0 ? uint64_t(xF) : 0, true);
    } else if (n == 2 && numOfFrames() > 0) {
      const float o = float(e->frameOffset()), len = float(e->envelopeFadeLength());
      float cx = 0, cy = 0;
      e->envelopeCntrlPoint(&cx, &cy);
      // Horizontally the pad follows the pointer's absolute position: with the fade starting at
      // 1000 and 4000 frames long, frame 3000 gives 0.5. A zero length would divide by zero, so it
      // gives 0.
      cx = clip01(len == 0 ? 0.0f : (xF > o ? xF - o : 0.0f) / len);
      const double H = guiFrame().height(), R = envZerodBLevelRatio_;
      const double yI = e->envelopeGainInValue() * H * R - 10, yO = e->envelopeGainOutValue() * H * R - 10;
      // cy runs from the start pad's height to the end pad's, so the sign flips with their order:
      // a deltaY of 0.1 takes 0.5 to 0.7 when yO is larger, otherwise to 0.3.
      const float k = yO > yI ? 2.0f : -2.0f;
      setFadeCntrlPoint(cx, clip01(cy + deltaY * k));
    }
  } catch (const CXException& ex) {
    ReportError("XAudioGeneratorWithFadeEnvGUI xyControllerContinueTrackingAt", ex.GetCode());
  }
}

// ---- Menus ----

void XAudioGeneratorWithFadeEnvGUI::setCurveType(QObject* sender, int32_t type) {
  if (menuItemTag(sender) != 2) return;
  if (Ref<XOneStageEnvelope> e = fadeEnvelope()) e->setEnvelopeFadeCurveType(type);
}

void XAudioGeneratorWithFadeEnvGUI::cntrlPointSetBezierCurve(QObject* sender) { setCurveType(sender, 0); }
void XAudioGeneratorWithFadeEnvGUI::cntrlPointSetSCurve(QObject* sender) { setCurveType(sender, 1); }

void XAudioGeneratorWithFadeEnvGUI::fadeCntrlResetFadeLength(QObject* sender) {
  Ref<XOneStageEnvelope> e = fadeEnvelope();
  if (!e || menuItemTag(sender) != 3) return;
  // Comes after both checks and before the change, so an override sees the old offset and is not
  // called for a reset that does nothing.
  willSetFadeInLength();
  e->setFrameOffset(e->envelopeTotLength(), true);
}
