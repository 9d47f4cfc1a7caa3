#pragma once
// The options of a batch run beside the destination folder: replace an
// existing file of the same name or keep both, the row number in the file
// names, and loading the results afterwards.
//
// Main thread only.

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <cstdint>

class XBatchProcessorExportAccessoryViewController : public QWidget {
public:
  static constexpr const char kNibName[] = "XBatchProcessorExportAccessoryViewController";
  enum : int64_t { kReplace = 0, kKeepBoth = 1 };

  explicit XBatchProcessorExportAccessoryViewController(QWidget* parent = nullptr);

  // Shows the three values (viewDidLoad).
  void viewDidLoad();
  int64_t replaceOrKeepExistingAudioFiles() const { return replaceOrKeepExistingAudioFiles_; }
  void setReplaceOrKeepExistingAudioFiles(int64_t v);
  bool addIDRowNumberToFileNames() const { return addIDRowNumberToFileNames_; }
  void setAddIDRowNumberToFileNames(bool v);
  bool loadAudioFiles() const { return loadAudioFiles_; }
  void setLoadAudioFiles(bool v) { loadAudioFiles_ = v; }

  // Actions.
  void replaceOrKeep();
  void addIDRowNumber();
  void loadFileAfterProcessing();

  QRadioButton* replaceButton() const { return replaceButton_; }
  QRadioButton* keepBothButton() const { return keepBothButton_; }
  QCheckBox* addIDRowNumberBox() const { return addIDRowNumber_; }
  QCheckBox* loadFileAfterProcessingBox() const { return loadFileAfterProcessing_; }

private:
  void showReplaceOrKeep();
  int64_t replaceOrKeepExistingAudioFiles_ = kKeepBoth;
  bool addIDRowNumberToFileNames_ = true;
  bool loadAudioFiles_ = false;
  QPointer<QRadioButton> replaceButton_, keepBothButton_;
  QPointer<QCheckBox> addIDRowNumber_, loadFileAfterProcessing_;
};
