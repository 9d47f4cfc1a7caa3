#pragma once
// The import choice as a sheet: append after the last region or insert at
// the current one, and "do not show again". The choice and the flag change
// as soon as the controls are clicked; OK stores the radio buttons' choice.

#include <memory>

#include "cd/layout/XAudioCDImportCustomDLG.h"
#include "cd/ui/XAudioCDLayoutSheet.h"

class QCheckBox;
class QRadioButton;

class XAudioCDImportCustomSheet : public XAudioCDImportCustomDLG {
public:
  explicit XAudioCDImportCustomSheet(QWidget* owner = nullptr);
  // Makes this sheet the one the documents list opens.
  static void registerSheet();

  void setOwnerWindow(const CfRef& owner) override;
  void beginSheet(std::function<void(int response)> completion) override;
  void orderOut() override;

  // windowDidLoad: the box off and "append" chosen.
  void windowDidLoad();
  void updateButtonState(int v);
  void okButton();
  void cancelButton();

  XAudioCDLayoutSheet& sheet() { return *sheet_; }
  QRadioButton* append() const { return append_; }
  QRadioButton* insert() const { return insert_; }
  QCheckBox* doNotShowAgainBox() const { return doNotShowAgain_; }

protected:
  ~XAudioCDImportCustomSheet() override;

private:
  std::unique_ptr<XAudioCDLayoutSheet> sheet_;
  QRadioButton* append_ = nullptr;
  QRadioButton* insert_ = nullptr;
  QCheckBox* doNotShowAgain_ = nullptr;
};
