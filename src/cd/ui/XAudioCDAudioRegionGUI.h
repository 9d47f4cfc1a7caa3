#pragma once
// The envelope handles of one region of the CD layout in the waveform pane:
// the region itself is the envelope the handles show, and every drag and
// handle-menu command becomes a region operation of the layout (will-set
// once at the start of a drag, then its setter). Also the region commands
// of the region view's menu: remove, information, replace and normalise.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"

class XAudioCDAudioRegion;
class XAudioCDLayout;

class XAudioCDAudioRegionGUI : public XAudioGeneratorWithAHDEnvGUI {
public:
  XAudioCDAudioRegionGUI();

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // Binds to the layout, then takes the region of audioRegionID as envelope.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  Ref<XAudioCDLayout> audioCDLayout() const;

  uint64_t audioRegionID() const { return audioRegionID_; }
  void setAudioRegionID(uint64_t uniqueID);
  Ref<XAudioCDAudioRegion> audioRegion() const;
  // The region's length: the handles span the region, not the layout.
  uint64_t numOfFrames() const override;

  // ---- Drag hooks and setters ----
  void willSetFadeInCntrlPoint() override;
  void willSetFadeInLength() override;
  void willSetGain() override;
  void willSetFadeOutLength() override;
  void willSetFadeOutCntrlPoint() override;
  void setFadeInCntrlPoint(float x, float y) override;
  void setFadeOutCntrlPoint(float x, float y) override;
  void setFadeInLength(uint64_t length) override;
  void setFadeOutLength(uint64_t length) override;
  void setGain(float gain) override;
  // The pads report fractions of the region view, which shows only the
  // visible part of its region: taken back to fractions of the region.
  void xyControllerContinueTrackingAt(X_XYController* cntrl, QPointF at, float deltaX, float deltaY) override;

  // ---- Handle menus (the item's tag names the handle) ----
  void cntrlPointSetLinear(QObject* sender) override;
  void cntrlPointSetBezierCurve(QObject* sender) override;
  void cntrlPointSetSCurve(QObject* sender) override;
  void fadeCntrlSetAutoMode(QObject* sender) override;
  void fadeCntrlSetManualMode(QObject* sender) override;
  void fadeCntrlResetFadeLength(QObject* sender) override;
  void gainCntrlResetGain(QObject* sender) override;

  // ---- Region commands ----
  void removeAudioRegion(QObject* sender);
  // Makes the region current and asks for the region tab.
  void audioRegionInfo(QObject* sender);
  void replaceAudioRegion(QObject* sender);
  void normalizeAudioRegion(QObject* sender);

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  ~XAudioCDAudioRegionGUI() override = default;
  // The base's menus, and each handle named for what it sets.
  void attachMenus() override;

private:
  void bindEnvelope();
  // Runs the layout operation on this region, reporting what it raises.
  void onLayout(const char* where, const std::function<void(XAudioCDLayout&, uint64_t)>& run);
  // Runs the change for a menu item of the fade-in or fade-out handle's tag.
  void byHandle(QObject* sender, int fadeInTag, int fadeOutTag,
                const std::function<void(XAudioCDLayout&, bool fadeIn)>& change);
  void setCurveType(QObject* sender, int32_t type);
  void setFadeMode(QObject* sender, int32_t mode);
  void makeRegionCurrent(XAudioCDLayout& layout);

  uint64_t audioRegionID_ = 0;
};
