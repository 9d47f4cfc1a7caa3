/*
 * Declares a sheet that is both the base dialog, whose setters it overrides to refresh its
 * controls, and the delegate of its own four typed fields. The control pointers are filled in
 * while the window loads, and the widgets belong to their Qt parents, not to this class. The
 * setters can therefore run before there is a control to refresh.
 */
#pragma once
// The loop-by-tempo sheet on the project window: the tempo, beats per
// measure, added beats and measures, each typed or stepped and limited to
// its range, and where the loop goes (playback position, file start, before
// the file end).

#include "players/XAudioFilePlayerProcessorLoopByBPMDLG.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XProcessingSheetDLG.h"

class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class XAudioFilePlayerProcessorLoopByBPMSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorLoopByBPMDLG>,
                                                   public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorLoopByBPMDLG";

  XAudioFilePlayerProcessorLoopByBPMSheetDLG();

  // Like the accessors after it, calls window() first, since the pointer is null until
  // windowDidLoad() has run.
  XTextControl* bpmValueCntrl() {
    window();
    return bpmValueCntrl_;
  }
  XTextControl* beatsMeasureValueCntrl() {
    window();
    return beatsMeasureValueCntrl_;
  }
  XTextControl* addBeatsValueCntrl() {
    window();
    return addBeatsValueCntrl_;
  }
  XTextControl* measuresValueCntrl() {
    window();
    return measuresValueCntrl_;
  }
  QDoubleSpinBox* bmpStepper() {
    window();
    return bmpStepper_;
  }
  QSpinBox* beatsMeasureStepper() {
    window();
    return beatsMeasureStepper_;
  }
  QSpinBox* addBeatsStepper() {
    window();
    return addBeatsStepper_;
  }
  QSpinBox* measuresStepper() {
    window();
    return measuresStepper_;
  }
  QRadioButton* loopAtPlayback() {
    window();
    return loopAtPlayback_;
  }
  QRadioButton* loopAtStart() {
    window();
    return loopAtStart_;
  }
  QRadioButton* loopBeforeEnd() {
    window();
    return loopBeforeEnd_;
  }
  QLabel* bpmValueText() {
    window();
    return bpmValueText_;
  }
  QLabel* beatsMeasureValueText() {
    window();
    return beatsMeasureValueText_;
  }
  QLabel* addBeatsValueText() {
    window();
    return addBeatsValueText_;
  }
  QLabel* measuresValueText() {
    window();
    return measuresValueText_;
  }

  // These hand the value to the base class and then update the controls, so that code and user
  // input take the same path.
  void setBpmValue(float bpm) override;
  void setBeatsValue(int64_t v) override;
  void setAddBeatsValue(int64_t v) override;
  void setMeasuresValue(int64_t v) override;
  void setLoopAtID(int64_t v) override;

  // Answers for the four typed fields; the field pointer tells which of them is asking.
  int64_t textControlType(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl* field) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

protected:
  // Protected, so outside code can neither delete a sheet directly nor create one on the stack.
  ~XAudioFilePlayerProcessorLoopByBPMSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;
  void willShow() override;

private:
  // Redraws the four number rows from the getters; the position buttons are set in setLoopAtID()
  // instead.
  void showValues();

  XTextControl* bpmValueCntrl_ = nullptr;
  XTextControl* beatsMeasureValueCntrl_ = nullptr;
  XTextControl* addBeatsValueCntrl_ = nullptr;
  XTextControl* measuresValueCntrl_ = nullptr;
  QDoubleSpinBox* bmpStepper_ = nullptr;
  QSpinBox* beatsMeasureStepper_ = nullptr;
  QSpinBox* addBeatsStepper_ = nullptr;
  QSpinBox* measuresStepper_ = nullptr;
  QRadioButton* loopAtPlayback_ = nullptr;
  QRadioButton* loopAtStart_ = nullptr;
  QRadioButton* loopBeforeEnd_ = nullptr;
  QLabel* bpmValueText_ = nullptr;
  QLabel* beatsMeasureValueText_ = nullptr;
  QLabel* addBeatsValueText_ = nullptr;
  QLabel* measuresValueText_ = nullptr;
  // True while showValues() writes to the steppers, whose handlers then ignore the change signals.
  bool syncing_ = false;
};
