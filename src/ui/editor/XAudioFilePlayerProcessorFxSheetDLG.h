#pragma once
// The effect sheet on the project window: the effect's editor over the
// transport strip that plays the selection through it. An effect without an
// editor view of its own gets a generic form: one row per numbered parameter
// of a plug-in, or per number of a built-in effect's preset; an empty slot
// (a plug-in that could not be opened) has no editor and the sheet refuses
// it, so the player shows its alert instead. The window's content follows
// the editor's size by the window's rule, also when the editor resizes
// itself while the sheet is open; the window's top-left corner stays.

#include <QPointer>

#include "players/XAudioFilePlayerProcessorFxDLG.h"
#include "ui/editor/XAudioFileProcessorFXWindow.h"
#include "ui/editor/XProcessingSheetDLG.h"

class QDoubleSpinBox;
class QLabel;
class XAudioEffectControlGUI;

class XAudioFilePlayerProcessorFxSheetDLG : public XProcessingSheetDLG<XAudioFilePlayerProcessorFxDLG> {
public:
  XAudioFilePlayerProcessorFxSheetDLG();

  QLabel* effectName() {
    window();
    return effectName_;
  }
  // The editor in the sheet: the effect's own view or the parameter rows.
  QWidget* editorView() const { return editor_; }
  // The field of numbered parameter i; null when the rows are not shown.
  QDoubleSpinBox* parameterField(uint32_t index) const;
  // The area that holds the editor, and the slot's control strip.
  QWidget* pluginViewContainer() {
    window();
    return pluginViewContainer_;
  }
  XAudioEffectControlGUI* audioEffectControlGUI() {
    window();
    return controlGUI_.get();
  }
  // Times the editor's panel was marked for redrawing after a parameter change.
  int panelRedraws() const noexcept { return panelRedraws_; }

protected:
  ~XAudioFilePlayerProcessorFxSheetDLG() override;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  bool hasTransportStrip() const override { return true; }
  // The effect's name.
  QString sheetTitle() const override;
  XProcessingSheetWindow* makeWindow() const override {
    return new XAudioFileProcessorFXWindow(nibName(), hasTransportStrip(), otherButtonTitle());
  }
  void windowDidLoad() override;
  void installPluginViewSelf(const CfRef& viewController, XAudioEffectControl& slot) override;

private:
  class SizeWatcher;

  QWidget* parameterRows(XAudioEffectControl& slot);
  // Content, container and window from the editor's size; the window's
  // top-left corner stays where it was.
  void fitToPanel();
  void handleEffectGUISizeChanged();
  void audioEffectParameterChange(const CfObject* effect);

  QWidget* container_ = nullptr;
  QWidget* pluginViewContainer_ = nullptr;
  QWidget* column_ = nullptr;
  Ref<XAudioEffectControlGUI> controlGUI_;
  QPointer<SizeWatcher> sizeWatcher_;
  uint64_t parameterObserver_ = 0;
  bool handlingSizeChange_ = false;
  int panelRedraws_ = 0;
  QLabel* effectName_ = nullptr;
  QWidget* editor_ = nullptr;
  std::vector<QDoubleSpinBox*> fields_;
};
