/*
 * Declares the resample sheet and gives access to its widgets. The widget accessors call window()
 * first, because the pointers are filled in windowDidLoad and are null before it. The sheet is
 * also the delegate of its text control: it answers for the field's type and text and takes the
 * edited text back.
 */
#pragma once
// The resample sheet on the project window: the new rate from the preset
// list or typed as a free rate (raised to 8000 Hz, refused past the highest
// rate), and the converter's quality.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include "players/XAudioFileProcessorResampleDLG.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XProcessingSheetDLG.h"

class XAudioFileProcessorResampleSheetDLG : public XProcessingSheetDLG<XAudioFileProcessorResampleDLG>,
                                            public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XAudioFileProcessorResampleDLG";

  XAudioFileProcessorResampleSheetDLG();

  QRadioButton* usePresetList() {
    window();
    return usePresetList_;
  }
  QRadioButton* useFreeList() {
    window();
    return useFreeList_;
  }
  QComboBox* presetSampleRateValue() {
    window();
    return presetSampleRateValue_;
  }
  QComboBox* quality() {
    window();
    return quality_;
  }
  XTextControl* sampleRateValueCntrl() {
    window();
    return sampleRateValueCntrl_;
  }
  QLabel* sampleRateValueText() {
    window();
    return sampleRateValueText_;
  }

  int64_t textControlType(XTextControl*) override { return XTextControl::kIntegerType; }
  // The field's title is not the source of its text; textControlStringValue supplies the stored
  // rate instead.
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

protected:
  ~XAudioFileProcessorResampleSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  void windowDidLoad() override;

private:
  void showFreeRate();

  // The widgets belong to their Qt parents. A QPointer turns null when its widget is destroyed, so
  // none of these is left dangling.
  QPointer<QRadioButton> usePresetList_, useFreeList_;
  QPointer<QComboBox> presetSampleRateValue_, quality_;
  QPointer<XTextControl> sampleRateValueCntrl_;
  QPointer<QLabel> sampleRateValueText_;
};
