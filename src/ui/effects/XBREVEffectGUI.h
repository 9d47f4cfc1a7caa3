#pragma once
// The base of the built-in effects' panels: binding to one effect (refused
// for an object of another class), resynchronisation on the effect's
// parameter and gain messages, the Reset, channel-link and process-left /
// right buttons, and the meters container whose strip meters the effect.
// A control's action calls one setter of the effect; the effect's
// announcement then rewrites every control from the effect.
//
// Main thread only. The effect is held weakly.

#include <QLabel>
#include <QPointer>

#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "effects/XBREVEffect.h"
#include "ui/effects/XAudioEffectGUI.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"

class QWidget;

class XBREVEffectGUI : public XAudioEffectGUI {
public:
  XBREVEffectGUI();

  // ---- Layout: the common buttons, then the panel's own controls; the
  // owner then sends awakeFromNib.
  void buildCommonControls(QWidget* parent);
  virtual void buildOwnControls(QWidget* parent);
  void awakeFromNib() override;
  // The whole panel in a container of its own, as a sheet holds it: the
  // common buttons above the panel's controls, then set up.
  void buildInto(QWidget* container);

  Ref<XBREVEffect> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The inherited binding; then, for an effect bound, the meters and the
  // panel's synchronisation.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  // The process and link buttons from the effect; panels add their controls.
  virtual void syncGUIsToAudioEffect();
  void setHideStereoProcessing(bool hide);
  bool hideStereoProcessing() const noexcept { return hideStereoProcessing_; }
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Actions ----
  void resetBtn(XButton* sender);
  void chLinkBtn(XButton* sender);
  void processLChannel(XButton* sender);
  void processRChannel(XButton* sender);

  // ---- Outlets ----
  Ref<XBREVEffectVMetersGUI> brevEffectVMetersGUI() const { return brevEffectVMetersGUI_; }
  void setBrevEffectVMetersGUI(const Ref<XBREVEffectVMetersGUI>& m) { brevEffectVMetersGUI_ = m; }
  XButton* resetBtn() const { return resetBtn_; }
  XToggleButton* chLinkBtn() const { return chLinkBtn_; }
  XToggleButton* processLChannel() const { return processLChannel_; }
  XToggleButton* processRChannel() const { return processRChannel_; }
  QLabel* processLabel() const { return processLabel_; }

protected:
  ~XBREVEffectGUI() override;

  // Panels of the offline effects have no meters.
  virtual bool hasMeters() const { return true; }
  // Binds the meters to the effect and switches its metering on.
  virtual void bindMeters(const Ref<XBREVEffect>& effect);
  // A new meters container with the effect meter table, view loaded.
  static Ref<XBREVEffectVMetersGUI> makeMetersContainer();
  // Connects a toggle button's clicks to a member action.
  template <class Panel>
  void connectButton(XButton* b, void (Panel::*action)(XButton*)) {
    if (!b) return;
    WeakRef<XAudioGeneratorGUI> self = weakSelf();
    b->setAction([self, action](XButton* sender) {
      if (auto me = refCast<Panel>(self.lock())) ((*me).*action)(sender);
    });
  }

private:
  void processChannel(int32_t clicked, XButton* sender);

  Ref<XBREVEffectVMetersGUI> brevEffectVMetersGUI_;
  QPointer<XButton> resetBtn_;
  QPointer<XToggleButton> chLinkBtn_, processLChannel_, processRChannel_;
  QPointer<QLabel> processLabel_;
  bool hideStereoProcessing_ = false;
  bool awoken_ = false;
};
