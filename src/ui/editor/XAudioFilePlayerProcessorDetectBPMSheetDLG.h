#pragma once
// The tempo-from-beats sheet on the project window: beats per measure,
// measures and added beats, each typed or stepped, the tempo they give over
// the measured frames, and whether the master clock takes it. OK stays off
// while the tempo is not a finite number above 0.

#include "players/XAudioFilePlayerProcessorDetectBPMDLG.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XProcessingSheetDLG.h"

class QCheckBox;
class QLabel;
class QSpinBox;

class XAudioFilePlayerProcessorDetectBPMSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorDetectBPMDLG>,
                                                   public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorDetectBPMDLG";

  XAudioFilePlayerProcessorDetectBPMSheetDLG();

  XTextControl* beatsMeasuresCntrl() {
    window();
    return beatsMeasuresCntrl_;
  }
  XTextControl* addBeatsCntrl() {
    window();
    return addBeatsCntrl_;
  }
  XTextControl* numOfMeasuresCntrl() {
    window();
    return numOfMeasuresCntrl_;
  }
  QSpinBox* beatsMeasuresStepper() {
    window();
    return beatsMeasuresStepper_;
  }
  QSpinBox* addBeatsStepper() {
    window();
    return addBeatsStepper_;
  }
  QSpinBox* numOfMeasuresStepper() {
    window();
    return numOfMeasuresStepper_;
  }
  QLabel* beatsMeasuresText() {
    window();
    return beatsMeasuresText_;
  }
  QLabel* addBeatsText() {
    window();
    return addBeatsText_;
  }
  QLabel* numOfMeasuresText() {
    window();
    return numOfMeasuresText_;
  }
  QLabel* bpmValueText() {
    window();
    return bpmValueText_;
  }
  QCheckBox* setMasterBPM() {
    window();
    return setMasterBPM_;
  }

  int64_t textControlType(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl* field) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  // A typed count: its leading whole number, a negative one as 0, one past
  // 64 bits as the largest count.
  static uint64_t countValue(const QString& text);

protected:
  ~XAudioFilePlayerProcessorDetectBPMSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;
  void willShow() override;
  void updateBpmValue() override;

private:
  XTextControl* beatsMeasuresCntrl_ = nullptr;
  XTextControl* addBeatsCntrl_ = nullptr;
  XTextControl* numOfMeasuresCntrl_ = nullptr;
  QSpinBox* beatsMeasuresStepper_ = nullptr;
  QSpinBox* addBeatsStepper_ = nullptr;
  QSpinBox* numOfMeasuresStepper_ = nullptr;
  QLabel* beatsMeasuresText_ = nullptr;
  QLabel* addBeatsText_ = nullptr;
  QLabel* numOfMeasuresText_ = nullptr;
  QLabel* bpmValueText_ = nullptr;
  QCheckBox* setMasterBPM_ = nullptr;
  bool syncing_ = false;
};
