#pragma once
// The export panel on its own as a sheet over the owner window, with an
// optional box that asks for a new folder for the exported files (the last
// choice of the run is preselected, on at start). OK confirms the panel
// and answers 1000; Cancel or closing answers 1001.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;
class XExportAudioFileCustomView;

class XExportAudioFilePrmsDLG {
public:
  static constexpr int64_t kOK = 1000;
  static constexpr int64_t kCancel = 1001;

  explicit XExportAudioFilePrmsDLG(QWidget* ownerWindow);
  ~XExportAudioFilePrmsDLG();

  // The panel shown inside (the sheet takes it into its window).
  void setExportAudioFileCustomViewController(XExportAudioFileCustomView* panel);
  void setShowCreateNewFolder(bool show);
  // The box's state, remembered for the next sheet of the run.
  bool createNewFolder();
  int64_t response() const noexcept { return response_; }
  // Window-modal; the completion runs once with the response.
  void beginSheet(std::function<void(int64_t response)> completion);
  void okButton();
  void cancelButton();

  QDialog* window() const { return dialog_.get(); }
  QCheckBox* createFolder() const { return createFolder_; }
  QPushButton* okButtonControl() const { return ok_; }
  QPushButton* cancelButtonControl() const { return cancel_; }

private:
  void end(int64_t response);

  std::unique_ptr<QDialog> dialog_;
  QPointer<XExportAudioFileCustomView> panel_;
  QVBoxLayout* prmsViewContainer_ = nullptr;
  QCheckBox* createFolder_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int64_t response_ = kCancel;
  std::function<void(int64_t)> completion_;
};
