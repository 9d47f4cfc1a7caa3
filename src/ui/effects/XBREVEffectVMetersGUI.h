#pragma once
// The meters container of a built-in effect's panel: a view holding one
// stereo meter strip with its channel gains and phase buttons. The panel
// that makes it gives the strip the effect meter table and binds it.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XStereoVMetersGUI;

class XBREVEffectVMetersGUI : public CfObject {
public:
  static constexpr const char kNibName[] = "XBREVEffectVMetersGUI";
  // The scale of every effect panel's meters and gain sliders, in dB.
  static constexpr double kEffectMeterTable[7] = {-96.0, -48.0, -24.0, -12.0, -6.0, 0.0, 6.0};
  static constexpr uint32_t kEffectMeterTableLength = 7;
  static constexpr double kEffectMeterTableDefault = 0.0;

  XBREVEffectVMetersGUI();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }

  XStereoVMetersGUI* stereoVMetersGUI() const { return stereoVMetersGUI_.get(); }
  QWidget* container1() const { return container1_; }

protected:
  ~XBREVEffectVMetersGUI() override;

private:
  Ref<XStereoVMetersGUI> stereoVMetersGUI_;
  QPointer<QWidget> view_;
  QPointer<QWidget> container1_;
};
