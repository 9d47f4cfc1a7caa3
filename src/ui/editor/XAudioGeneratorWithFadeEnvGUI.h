#pragma once
// The fade envelope strip: three pads over a waveform, the fade start, its
// curve point and its end, editing the one-stage fade of an owner that
// answers XOneStageEnvController. Gain 1.0 is drawn at envZerodBLevelRatio
// of the height; the pads follow the source's loop as well as its envelope.

#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"

class XOneStageEnvController;
class XOneStageEnvelope;

class XAudioGeneratorWithFadeEnvGUI : public XAudioGeneratorEnvelopeGUI {
public:
  XAudioGeneratorWithFadeEnvGUI();

  void awakeFromNib() override;
  // Held weakly: the owner must be a CfObject, or outlive the strip.
  XOneStageEnvController* envelopeController() const;
  void setEnvelopeController(XOneStageEnvController* controller);
  float envZerodBLevelRatio() const { return envZerodBLevelRatio_; }
  void setEnvZerodBLevelRatio(float ratio);
  using XAudioGeneratorEnvelopeGUI::placeEnvelopeCntrlsInFrame;
  void placeEnvelopeCntrlsInFrame() override;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Edit forwarding ----
  virtual void setFadeCntrlPoint(float x, float y);
  virtual void setFadeStartGain(float gain);
  virtual void setFadeEndGain(float gain);
  // Moves the fade start to the frame, at most to the fade's end.
  virtual void setFadeLength(uint64_t frame);

  void xyControllerStartTrackingAt(X_XYController* cntrl, QPointF at) override;
  void xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float deltaX, float deltaY) override;

  void cntrlPointSetBezierCurve(QObject* sender) override;
  void cntrlPointSetSCurve(QObject* sender) override;
  void fadeCntrlResetFadeLength(QObject* sender) override;

protected:
  ~XAudioGeneratorWithFadeEnvGUI() override = default;
  void attachMenus() override;

private:
  Ref<XOneStageEnvelope> fadeEnvelope() const;
  void setCurveType(QObject* sender, int32_t type);

  XOneStageEnvController* controller_ = nullptr;
  WeakRef<CfObject> controllerObject_;
  float envZerodBLevelRatio_ = 0.5f;
};
