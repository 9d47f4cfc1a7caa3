#pragma once
// The new-file settings sheet over the project window: the file's name and
// its sample rate, bit depth and channel count, each with "As Source" (-1)
// where the sheet was opened with the source's values. OK answers 1000,
// Cancel 1001; the sheet is window-modal and ends through its completion.

#include <QPointer>
#include <memory>

#include "players/XNewAudioFileSettingsDLG.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

class XNewAudioFileSettingsSheet : public XNewAudioFileSettingsDLG {
public:
  explicit XNewAudioFileSettingsSheet(QWidget* ownerWindow);
  // Makes this sheet the one the model's new files open.
  static void registerSheet(QWidget* ownerWindow);

  void setSheetOwner(const CfRef& owner) override;
  std::string fileName() const override;
  void setFileName(const std::string& name) override;
  int32_t numOfChannelsValue() const override;
  int32_t bitDepthValue() const override;
  int32_t sampleRateValue() const override;
  void setSampleRateValue(int32_t value) override;
  void setBitDepthValue(int32_t value) override;
  void setNumOfChannelsValue(int32_t value) override;
  int response() const override { return response_; }
  void beginSheet(std::function<void(int response)> completion) override;

  QDialog* window() const { return dialog_.get(); }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

protected:
  ~XNewAudioFileSettingsSheet() override;

private:
  void end(int response);

  std::unique_ptr<QDialog> dialog_;
  QLineEdit* name_ = nullptr;
  QComboBox* rate_ = nullptr;
  QComboBox* bits_ = nullptr;
  QComboBox* channels_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int response_ = 1001;
  std::function<void(int)> completion_;
};
