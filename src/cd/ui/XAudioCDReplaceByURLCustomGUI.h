#pragma once
// The options of replacing a CD-layout region by another file: keep the
// region's length, keep its track's CD-Text, keep its insert effects, or
// replace the project's audio file itself. The first options view of a run
// starts from the settings; confirmed choices (saveLastValues) are the start
// of the later ones until the program ends. The settings are never written.
//
// XAudioCDReplaceByURLDLG is the sheet holding the options view when the
// file is already known.

#include <functional>
#include <memory>

#include "cd/ui/XAudioCDLayoutSheet.h"
#include "platform/corefoundation/CfRef.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QWidget;

class XAudioCDReplaceByURLCustomGUI : public CfObject {
public:
  explicit XAudioCDReplaceByURLCustomGUI(QWidget* parent = nullptr);
  // The class-level values back to their start (for a new run).
  static void resetLastValues();

  QWidget* view() const { return view_; }
  void viewDidLoad();
  void enableCntrls();
  void saveLastValues();
  bool keepAudioRegionLength() const;
  bool keepAudioRegionCDTexts() const;
  bool keepAudioRegionInsertFXs() const;
  bool replaceAudioFile() const;

  QCheckBox* keepLength() const { return keepLength_; }
  QCheckBox* keepCDTexts() const { return keepCDTexts_; }
  QCheckBox* keepInsertFXs() const { return keepInsertFXs_; }
  QRadioButton* replaceProjectAudioFile() const { return replaceProjectAudioFile_; }
  QRadioButton* loadAsNewAudioFile() const { return loadAsNewAudioFile_; }
  QLabel* bottomBoxText() const { return bottomBoxText_; }

protected:
  ~XAudioCDReplaceByURLCustomGUI() override;

private:
  QWidget* view_ = nullptr;
  QCheckBox* keepLength_ = nullptr;
  QCheckBox* keepCDTexts_ = nullptr;
  QCheckBox* keepInsertFXs_ = nullptr;
  QRadioButton* replaceProjectAudioFile_ = nullptr;
  QRadioButton* loadAsNewAudioFile_ = nullptr;
  QLabel* bottomBoxText_ = nullptr;
};

class XAudioCDReplaceByURLDLG : public CfObject {
public:
  explicit XAudioCDReplaceByURLDLG(QWidget* ownerWindow);

  const Ref<XAudioCDReplaceByURLCustomGUI>& audioCDReplaceGUI() const { return gui_; }
  XAudioCDLayoutSheet& sheet() { return *sheet_; }
  void okButton() { sheet_->end(XAudioCDLayoutSheet::kOK); }
  void cancelButton() { sheet_->end(XAudioCDLayoutSheet::kCancel); }
  void beginSheet(std::function<void(int response)> completion);

protected:
  ~XAudioCDReplaceByURLDLG() override;

private:
  std::unique_ptr<XAudioCDLayoutSheet> sheet_;
  Ref<XAudioCDReplaceByURLCustomGUI> gui_;
};
