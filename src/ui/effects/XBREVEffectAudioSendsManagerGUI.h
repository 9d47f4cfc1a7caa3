#pragma once
// A fixed panel of eight slot positions for "8 FxSend Slots", each holding
// a compact slot row. Bound to an effect, the positions show the nested
// chain's slots present at that time; positions beyond the chain's last
// slot are hidden. It does not follow the chain's later rebuilds and has
// no meters.
//
// Main thread only. The effect is held weakly.

#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectAudioSendsManager;
class XAudioMixerStripFxTableItemViewController;

class XBREVEffectAudioSendsManagerGUI : public XBREVEffectGUI {
public:
  static constexpr size_t kNumOfPositions = 8;

  XBREVEffectAudioSendsManagerGUI() = default;

  // The panel with its eight positions; ends with awakeFromNib.
  QWidget* makePanelView(QWidget* parent);
  QWidget* view() const { return view_; }
  void awakeFromNib() override;

  Ref<XAudioMixerStripFxTableItemViewController> allocFxGUI(int64_t index, QWidget* viewContainer);
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  Ref<XBREVEffectAudioSendsManager> dspEffect() const;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  void setFxGUIGenerator(int64_t index, const Ref<XBREVEffectAudioSendsManager>& effect, QWidget* viewContainer);

  const std::vector<Ref<XAudioMixerStripFxTableItemViewController>>& fxGUIs() const { return fxGUIs_; }
  // fx1Container ... fx8Container, from 0.
  QWidget* fxContainer(size_t index) const { return index < kNumOfPositions ? fxContainers_[index].data() : nullptr; }

protected:
  ~XBREVEffectAudioSendsManagerGUI() override;
  // No meters container, no metering switched on.
  bool hasMeters() const override { return false; }

private:
  QPointer<QWidget> view_;
  std::array<QPointer<QWidget>, kNumOfPositions> fxContainers_;
  std::vector<Ref<XAudioMixerStripFxTableItemViewController>> fxGUIs_;
};
