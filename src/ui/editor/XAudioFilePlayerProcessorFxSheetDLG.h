#pragma once
// The effect sheet on the project window: the effect's editor over the
// transport strip that plays the selection through it. An effect without an
// editor view of its own gets a generic form: one row per numbered parameter
// of a plug-in, or per number of a built-in effect's preset; an empty slot
// (a plug-in that could not be opened) has no editor and the sheet refuses
// it, so the player shows its alert instead.

#include "players/XAudioFilePlayerProcessorFxDLG.h"
#include "ui/editor/XProcessingSheetDLG.h"

class QDoubleSpinBox;
class QLabel;

class XAudioFilePlayerProcessorFxSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorFxDLG> {
public:
  XAudioFilePlayerProcessorFxSheetDLG();

  QLabel* effectName() { window(); return effectName_; }
  // The editor in the sheet: the effect's own view or the parameter rows.
  QWidget* editorView() const { return editor_; }
  // The field of numbered parameter i; null when the rows are not shown.
  QDoubleSpinBox* parameterField(uint32_t index) const;

protected:
  ~XAudioFilePlayerProcessorFxSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  bool hasTransportStrip() const override { return true; }
  void windowDidLoad() override;
  void installPluginViewSelf(const CfRef& viewController, XAudioEffectControl& slot) override;

private:
  QWidget* parameterRows(XAudioEffectControl& slot);

  QWidget* container_ = nullptr;
  QLabel* effectName_ = nullptr;
  QWidget* editor_ = nullptr;
  std::vector<QDoubleSpinBox*> fields_;
};
