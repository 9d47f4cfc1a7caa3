/*
 * Shows an envelope as seven draggable handles and turns drags and menu choices into changes on an
 * envelope controller. Placement converts the controller's frames and gains to pixels; dragging
 * converts a position back and sends it to the controller without moving a handle itself. The
 * handles follow when the envelope-changed message arrives and placement runs again. Access to the
 * controller goes through liveController, whose reference must be held while the pointer is in
 * use.
 */
#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"

#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "dsp/XAHDEnvController.h"
#include "engine/XAudioGenerator.h"

namespace {
// Converting a negative or NaN float to an unsigned integer is undefined in C++, so both give 0
// here. Fractions are cut: 12.9 gives 12.
uint64_t wholeFrames(float v) { return v > 0 ? uint64_t(v) : 0; }
}  // namespace

XAudioGeneratorWithAHDEnvGUI::XAudioGeneratorWithAHDEnvGUI() : XAudioGeneratorEnvelopeGUI(7) {}

// Handles 2 and 6 share one menu, and 3 and 5 another. The menu actions tell them apart by these
// numbers, through menuItemTag. The end handles 1 and 7 get no menu.
void XAudioGeneratorWithAHDEnvGUI::attachMenus() {
  setMenu(envCntrl(2), cntrlPointMenu(), 2);
  setMenu(envCntrl(6), cntrlPointMenu(), 6);
  setMenu(envCntrl(3), fadeLengthCntrlMenu(), 3);
  setMenu(envCntrl(5), fadeLengthCntrlMenu(), 5);
  setMenu(envCntrl(4), gainCntrlMenu(), 4);
}

// The caller supplies keep and must let it live as long as it uses the returned pointer. A
// controller that is not a CfObject leaves keep empty, so its lifetime rests with its owner.
XAHDEnvController* XAudioGeneratorWithAHDEnvGUI::liveController(Ref<CfObject>& keep) const {
  if (!controller_) return nullptr;
  if (auto* object = dynamic_cast<CfObject*>(controller_)) {
    keep = controllerObject_.lock();
    if (keep.get() != object) return nullptr;
  }
  return controller_;
}

// The reference ends with this call, so the returned pointer does not keep the controller alive.
XAHDEnvController* XAudioGeneratorWithAHDEnvGUI::envelopeController() const {
  Ref<CfObject> keep;
  return liveController(keep);
}

// Null is accepted and clears both fields. They are set together before placement, because
// liveController compares one with the other.
void XAudioGeneratorWithAHDEnvGUI::setEnvelopeController(XAHDEnvController* controller) {
  controller_ = controller;
  controllerObject_ = Ref<CfObject>::retain(dynamic_cast<CfObject*>(controller));
  placeEnvelopeCntrlsInFrame();
}

void XAudioGeneratorWithAHDEnvGUI::placeEnvelopeCntrlsInFrame() {
  try {
    // Handles are addressed as 1 to 7 below, so any other count is refused.
    if (envelopeCntrlsHidden() || numOfCntrls() != 7) return;
    const double H = guiFrame().height();
    const float fpp = framesPerPixel();
    if (fpp != 0) {
      Ref<CfObject> keep;
      XAHDEnvController* c = liveController(keep);
      float s = 0, l = 0, fi = 0, fo = 0, gS = 0, gH = 0, gE = 0, ax = 0, ay = 0, dx = 0, dy = 0;
      if (c) {
        // Frames divided by frames per pixel give pixels: 1000 frames at 10 per pixel are 100.
        // Without a controller the values stay zero, which also hides handles 2 and 6.
        s = float(c->envStart()) / fpp;
        l = float(c->envLength()) / fpp;
        fi = float(c->fadeInLength()) / fpp;
        fo = float(c->fadeOutLength()) / fpp;
        gS = c->envAttackStartGain();
        gH = c->envGain();
        gE = c->envDecayEndGain();
        c->fadeInCntrlPoint(&ax, &ay);
        c->fadeOutCntrlPoint(&dx, &dy);
      }
      // Gain 1 lies at half the height, less an offset of 10: with H = 200, gain 1 gives 90, gain
      // 2 gives 190 and gain 0 gives -10.
      const double yS = gS * H * 0.5 - 10, yH = gH * H * 0.5 - 10, yE = gE * H * 0.5 - 10;
      envCntrl(2)->setVisible(fi != 0);
      envCntrl(6)->setVisible(fo != 0);
      // With s = 0, l = 100, fi = 20 and fo = 30, handle 4 lands at (100 - 20 - 30) / 2 + 20 = 45,
      // the middle of the hold. Handle 6 is measured back from the end: dx = 0.5 gives 100 - 15 =
      // 85.
      const QPointF at[7] = {
          {double(s) - 10, yS},      {double(ax) * fi + s - 10, (yH - yS) * ay + yS},
          {double(s) + fi - 10, yH}, {double(l - fi - fo) * 0.5 + s + fi, yH},
          {double(s) + l - fo, yH},  {double(s) + l - double(fo) * dx, (yH - yE) * dy + yE},
          {double(s) + l, yE},
      };
      for (int i = 0; i < 7; ++i)
        placeEnveloperCntrlInPoint(envCntrl(i + 1), QPointF(std::trunc(at[i].x()), std::trunc(at[i].y())));
    } else {
      // With no time scale the handles take a resting shape. For H = 200, h is 90, the same height
      // as gain 1, and q is 40.
      const double W = std::trunc(frameWidth());
      const double q = std::trunc(H / 4 - 10), h = std::trunc(H / 2 - 10);
      const QPointF at[7] = {{-10, -10}, {-10, q}, {-10, h}, {std::trunc(W / 2), h}, {W, h}, {W, q}, {W, -10}};
      for (int i = 0; i < 7; ++i) placeEnveloperCntrlInPoint(envCntrl(i + 1), at[i]);
    }
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorWithAHDEnvGUI placeEnvelopeCntrlsInFrame", e.GetCode());
  }
}

OSStatus XAudioGeneratorWithAHDEnvGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                                     const CfRef& prms) {
  // The base class gets every message, whether or not it caused a new placement, and its status is
  // returned.
  if (isReceiving() && message == kXAudioGeneratorAmpEnvChanged) placeEnvelopeCntrlsInFrame();
  return XAudioGeneratorEnvelopeGUI::listenToMessageFromController(controller, message, prms);
}

// ---- Edit forwarding ----

void XAudioGeneratorWithAHDEnvGUI::setFadeInCntrlPoint(float x, float y) {
  // Without a live controller the edit is dropped, as in the other forwarding methods.
  Ref<CfObject> keep;
  if (XAHDEnvController* c = liveController(keep)) c->setFadeInCntrlPoint(x, y);
}

void XAudioGeneratorWithAHDEnvGUI::setFadeOutCntrlPoint(float x, float y) {
  Ref<CfObject> keep;
  if (XAHDEnvController* c = liveController(keep)) c->setFadeOutCntrlPoint(x, y);
}

void XAudioGeneratorWithAHDEnvGUI::setFadeInLength(uint64_t length) {
  Ref<CfObject> keep;
  if (XAHDEnvController* c = liveController(keep)) c->setFadeInLength(length);
}

void XAudioGeneratorWithAHDEnvGUI::setFadeOutLength(uint64_t length) {
  Ref<CfObject> keep;
  if (XAHDEnvController* c = liveController(keep)) c->setFadeOutLength(length);
}

void XAudioGeneratorWithAHDEnvGUI::setGain(float gain) {
  Ref<CfObject> keep;
  if (XAHDEnvController* c = liveController(keep)) c->setEnvGain(gain);
}

// ---- Drags ----

void XAudioGeneratorWithAHDEnvGUI::xyControllerStartTrackingAt(X_XYController* cntrl, QPointF) {
  // Runs once as a drag begins, before the first change; the continue handler does not repeat
  // these calls.
  switch (cntrlNumber(cntrl)) {
    case 2: willSetFadeInCntrlPoint(); break;
    case 3: willSetFadeInLength(); break;
    case 4: willSetGain(); break;
    case 5: willSetFadeOutLength(); break;
    case 6: willSetFadeOutCntrlPoint(); break;
    default: break;
  }
}

void XAudioGeneratorWithAHDEnvGUI::xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float,
                                                                  float deltaY) {
  try {
    const int n = cntrlNumber(cntrl);
    Ref<CfObject> keep;
    XAHDEnvController* c = liveController(keep);
    if (!c || n == 0 || n == 1 || n == 7) return;
    const float xF = float(framesAtX(at.x()));
    const float start = float(c->envStart());
    const double H = guiFrame().height();
    // A position left of the envelope's start counts as the start.
    const float beyondStart = xF > start ? xF - start : 0.0f;
    switch (n) {
      case 2: {
        if (numOfFrames() == 0) return;
        const float len = float(c->fadeInLength());
        float ax = 0, ay = 0;
        c->fadeInCntrlPoint(&ax, &ay);
        ax = clip01(len == 0 ? 0.0f : beyondStart / len);
        const double yS = c->envAttackStartGain() * H * 0.5 - 10, yH = c->envGain() * H * 0.5 - 10;
        // The control point's y is a fraction of the way from the start gain to the hold gain, so
        // the sign flips when the hold is lower. From ay = 0.5, a deltaY of 0.1 gives 0.7 on a
        // rising fade and 0.3 on a falling one.
        const float k = yH > yS ? 2.0f : -2.0f;
        setFadeInCntrlPoint(ax, clip01(ay + deltaY * k));
        break;
      }
      case 3: setFadeInLength(wholeFrames(beyondStart)); break;
      case 4: setGain(float(2.0 * at.y())); break;
      case 5: {
        const float length = float(c->envLength());
        // With a length of 1000, dragging to 700 leaves a fade of 300; at or past the end it is 0.
        setFadeOutLength(beyondStart < length ? wholeFrames(length - beyondStart) : 0);
        break;
      }
      case 6: {
        if (numOfFrames() == 0) return;
        const uint64_t end = c->envStart() + c->envLength();
        // Limited to end so that b, where the fade begins, cannot fall below zero.
        const float f = float(std::min(c->fadeOutLength(), end));
        const float b = float(end) - f;
        float dx = 0, dy = 0;
        c->fadeOutCntrlPoint(&dx, &dy);
        dx = clip01(f == 0 ? 0.0f : (xF > b ? xF - b : 0.0f) / f);
        const double yE = c->envDecayEndGain() * H * 0.5 - 10, yH = c->envGain() * H * 0.5 - 10;
        const float k = yH > yE ? 2.0f : -2.0f;
        // The controller's x runs back from the end. With end = 1000 and f = 300, dragging to 775
        // gives dx = 0.25, stored as 0.75, which placement turns back into 1000 - 225 = 775.
        setFadeOutCntrlPoint(1.0f - dx, clip01(dy + deltaY * k));
        break;
      }
      default: break;
    }
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorWithAHDEnvGUI xyControllerContinueTrackingAt", e.GetCode());
  }
}

// ---- Menus ----

void XAudioGeneratorWithAHDEnvGUI::setCurveType(QObject* sender, int32_t type) {
  Ref<CfObject> keep;
  XAHDEnvController* c = liveController(keep);
  if (!c) return;
  // The tag picks the fade; any tag but 2 or 6 changes nothing.
  const int tag = menuItemTag(sender);
  if (tag == 2)
    c->setFadeInCurveType(type);
  else if (tag == 6)
    c->setFadeOutCurveType(type);
}

void XAudioGeneratorWithAHDEnvGUI::cntrlPointSetBezierCurve(QObject* sender) { setCurveType(sender, 0); }
void XAudioGeneratorWithAHDEnvGUI::cntrlPointSetSCurve(QObject* sender) { setCurveType(sender, 1); }

void XAudioGeneratorWithAHDEnvGUI::fadeCntrlResetFadeLength(QObject* sender) {
  Ref<CfObject> keep;
  XAHDEnvController* c = liveController(keep);
  if (!c) return;
  const int tag = menuItemTag(sender);
  if (tag == 3) {
    // Called before the change, while the controller still has the old length. A zero fade-in also
    // hides handle 2 at the next placement.
    willSetFadeInLength();
    c->setFadeInLength(0);
  } else if (tag == 5) {
    willSetFadeOutLength();
    c->setFadeOutLength(0);
  }
}

void XAudioGeneratorWithAHDEnvGUI::gainCntrlResetGain(QObject* sender) {
  Ref<CfObject> keep;
  XAHDEnvController* c = liveController(keep);
  if (!c || menuItemTag(sender) != 4) return;
  willSetGain();
  // Gain 1 puts the hold back at the half-height level.
  c->setEnvGain(1.0f);
}
