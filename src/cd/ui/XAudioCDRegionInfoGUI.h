#pragma once
// The data fields of the CD layout's current region: number, source file,
// start, length, fade lengths with their modes and curve types, gain, title
// and comment. Times show in the layout's x-axis unit and are read back in
// the unit shown. Every edit goes to the layout's region operations (the
// will-set operation first where there is one); the fields follow the
// current region through the layout's messages and, while playing, the
// time poller. Without a region the fields are empty and disabled.
//
// Main thread only.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <functional>

#include "ui/controls/XButton.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class XAudioCDLayout;

class XAudioCDRegionInfoGUI : public XAudioGeneratorGUI, public XTextControlDelegate {
public:
  // The controls; each may be absent.
  struct RegionOutlets {
    QPointer<XTextControl> regionID, regionStart, regionLength, regionFadeInLength, regionFadeOutLength, regionGain,
        regionTitle, regionComment;
    QPointer<QLabel> regionFilePath, regionFadeInCurveTypeLabel, regionFadeOutCurveTypeLabel;
    QPointer<XToggleButton> regionFadeInModeButton, regionFadeOutModeButton;
    QPointer<XButton> regionFadeInSetLinear, regionFadeOutSetLinear, regionResetGain, nextRegionButton,
        prevRegionButton;
    QPointer<QComboBox> regionFadeInCurveCntrl, regionFadeOutCurveCntrl;
  };

  XAudioCDRegionInfoGUI() = default;

  RegionOutlets& regionOutlets() { return outlets_; }
  // Colours, delegates and actions of the connected controls.
  void awakeFromNib() override;

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  Ref<XAudioCDLayout> audioCDLayout() const;
  int64_t currentAudioRegionIndex() const { return currentAudioRegionIndex_; }

  void updateGUI();

  int64_t textControlType(XTextControl* control) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;

  // ---- Actions ----
  void nextRegionButton(XButton* sender);
  void prevRegionButton(XButton* sender);
  void regionFadeInModeButton(XButton* sender);
  void regionFadeOutModeButton(XButton* sender);
  void regionFadeInSetLinear(XButton* sender);
  void regionFadeOutSetLinear(XButton* sender);
  void regionFadeInCurveTypeToExp(QObject* sender);
  void regionFadeInCurveTypeToSCurve(QObject* sender);
  void regionFadeOutCurveTypeToExp(QObject* sender);
  void regionFadeOutCurveTypeToSCurve(QObject* sender);
  void regionResetGain(XButton* sender);

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  ~XAudioCDRegionInfoGUI() override = default;

private:
  bool isTimeField(const XTextControl* control) const;
  void storeTime(XTextControl* control, uint64_t id, uint64_t frames);
  void goToRegion(int64_t index);
  // Runs the change on the current region's ID; nothing without one.
  void onCurrentRegion(const std::function<void(XAudioCDLayout&, uint64_t)>& change);

  RegionOutlets outlets_;
  int64_t currentAudioRegionIndex_ = -1;
};
