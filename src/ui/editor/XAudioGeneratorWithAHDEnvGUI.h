#pragma once
// The attack-hold-decay envelope strip: seven pads over a waveform, left to
// right the attack start, the attack curve point, the attack end, the hold
// level, the decay start, the decay curve point and the decay end, editing
// the envelope of any owner that answers XAHDEnvController. The attached
// source gives the frames the strip's width stands for.

#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"

class XAHDEnvController;

class XAudioGeneratorWithAHDEnvGUI : public XAudioGeneratorEnvelopeGUI {
public:
  XAudioGeneratorWithAHDEnvGUI();

  // Held weakly: the owner must be a CfObject, or outlive the strip.
  XAHDEnvController* envelopeController() const;
  void setEnvelopeController(XAHDEnvController* controller);
  using XAudioGeneratorEnvelopeGUI::placeEnvelopeCntrlsInFrame;
  void placeEnvelopeCntrlsInFrame() override;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Edit forwarding; subclasses add undo or side effects ----
  virtual void setFadeInCntrlPoint(float x, float y);
  virtual void setFadeOutCntrlPoint(float x, float y);
  virtual void setFadeInLength(uint64_t length);
  virtual void setFadeOutLength(uint64_t length);
  virtual void setGain(float gain);

  void xyControllerStartTrackingAt(X_XYController* cntrl, QPointF at) override;
  void xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float deltaX, float deltaY) override;

  void cntrlPointSetBezierCurve(QObject* sender) override;
  void cntrlPointSetSCurve(QObject* sender) override;
  void fadeCntrlResetFadeLength(QObject* sender) override;
  void gainCntrlResetGain(QObject* sender) override;

protected:
  ~XAudioGeneratorWithAHDEnvGUI() override = default;
  void attachMenus() override;

private:
  // The controller, kept alive for the call when it is reference counted.
  XAHDEnvController* liveController(Ref<CfObject>& keep) const;
  void setCurveType(QObject* sender, int32_t type);

  XAHDEnvController* controller_ = nullptr;
  WeakRef<CfObject> controllerObject_;
};
