#pragma once
// The normalize-to sheet on the project window: the statistics of the
// selection and the target level, set with the slider and its value field,
// typed into the level field or stepped. A level at or below -96 dB shows
// "-INF" and cannot be confirmed; a typed level that is no number is refused.

#include "players/XAudioFilePlayerProcessorNormalizeToDLG.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XProcessingSheetDLG.h"

class QDoubleSpinBox;
class QLabel;
class XAudioFileStatisticsPanel;
class XSlider;
class XSliderTextField;

class XAudioFilePlayerProcessorNormalizeToSheetDLG
    : public XProcessingSheetDLG<XAudioFilePlayerProcessorNormalizeToDLG>,
      public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorNormalizeToDLG";
  static constexpr double kGainTable[7] = {-96, -48, -24, -12, -6, 0, 6};

  XAudioFilePlayerProcessorNormalizeToSheetDLG();

  XAudioFileStatisticsPanel* statisticsPanel() {
    window();
    return panel_;
  }
  XSlider* gainSlider() {
    window();
    return gainSlider_;
  }
  XSliderTextField* gainSliderValue() {
    window();
    return gainSliderValue_;
  }
  XTextControl* gainValueCntrl() {
    window();
    return gainValueCntrl_;
  }
  QDoubleSpinBox* gainValueStepper() {
    window();
    return gainValueStepper_;
  }
  QLabel* gainValueText() {
    window();
    return gainValueText_;
  }

  // Also moves the controls and shows the level; OK follows whether it is a target.
  bool setGainDbValue(float dB) override;

  int64_t textControlType(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl* field) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  // The decimal value of a typed text: the whole text when it is a number,
  // else its leading number, else 0.
  static double decimalValue(const QString& text);

protected:
  ~XAudioFilePlayerProcessorNormalizeToSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;
  void willShow() override;
  void prmsChanged() override { initDLGPrms(); }

private:
  void initDLGPrms();
  void showGain();

  XAudioFileStatisticsPanel* panel_ = nullptr;
  XSlider* gainSlider_ = nullptr;
  XSliderTextField* gainSliderValue_ = nullptr;
  XTextControl* gainValueCntrl_ = nullptr;
  QDoubleSpinBox* gainValueStepper_ = nullptr;
  QLabel* gainValueText_ = nullptr;
  bool syncing_ = false;
};
