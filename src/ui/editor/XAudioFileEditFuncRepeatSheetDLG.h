#pragma once
// The repeat sheet on the project window: the repetitions (1 to 99) typed or
// stepped, whether the joints are cross-faded (offered only when the loop
// leaves room for a cross-fade), and the editor of the cross-fader the
// command prepared over the selection.

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "players/XAudioFileEditFuncRepeatDLG.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XProcessingSheetDLG.h"
#include "ui/effects/XBREVEffectXFadeLooperGUI.h"

class XAudioFileEditFuncRepeatSheetDLG : public XProcessingSheetDLG<XAudioFileEditFuncRepeatDLG>,
                                         public XTextControlDelegate {
public:
  static constexpr uint32_t kMaxRepetitions = 99;

  XAudioFileEditFuncRepeatSheetDLG();

  void setXFadeLooper(const Ref<XBREVEffectXFadeLooper>& looper) override;
  // The repetitions shown: the cycles less the selection itself.
  uint32_t repetitions() const { return numOfCycles() > 1 ? numOfCycles() - 1 : 1; }
  // Clipped to 1...99.
  void setRepetitions(int64_t repetitions);
  void updateGUI();

  QCheckBox* applyXFadeButton() {
    window();
    return applyXFadeButton_;
  }
  XTextControl* numOfCyclesCntrl() {
    window();
    return numOfCyclesCntrl_;
  }
  QSpinBox* numOfCyclesValueStepper() {
    window();
    return numOfCyclesValueStepper_;
  }
  QLabel* numOfCyclesValueText() {
    window();
    return numOfCyclesValueText_;
  }
  XBREVEffectXFadeLooperGUI* xFadeLooperGUI() {
    window();
    return xFadeLooperGUI_.get();
  }

  int64_t textControlType(XTextControl*) override { return XTextControl::kIntegerType; }
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

protected:
  ~XAudioFileEditFuncRepeatSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;

private:
  void bindLooper();

  QPointer<QCheckBox> applyXFadeButton_;
  QPointer<XTextControl> numOfCyclesCntrl_;
  QPointer<QSpinBox> numOfCyclesValueStepper_;
  QPointer<QLabel> numOfCyclesValueText_;
  Ref<XBREVEffectXFadeLooperGUI> xFadeLooperGUI_;
  bool syncing_ = false;
};
