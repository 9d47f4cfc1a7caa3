#pragma once
// The new-file settings sheet over the project window: the file's name, a
// preset or a free sample rate (kept to 8000-192000 Hz), the bit depth and
// the channel count, the menus' items carrying their tags; the form with
// the as-the-source option also offers "As Source" (-1). OK answers 1000,
// Cancel or closing 1001; the sheet is window-modal and ends through its
// completion.

#include <QPointer>
#include <memory>

#include "players/XNewAudioFileSettingsDLG.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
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
  void setWithAsSourceOption(bool on) override;
  int response() const override { return response_; }
  void beginSheet(std::function<void(int response)> completion) override;

  QDialog* window() const { return dialog_.get(); }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QComboBox* srcPresetValue() const { return preset_; }
  QLineEdit* sampleRate() const { return freeRate_; }
  QRadioButton* srcUsesPresetValue() const { return usesPreset_; }
  QRadioButton* srcSRUsesFreeValue() const { return usesFree_; }
  QComboBox* bitDepth() const { return bits_; }
  QComboBox* numOfChannels() const { return channels_; }
  // Editing the free rate: clamped into the range.
  void sampleRateEdited();

protected:
  ~XNewAudioFileSettingsSheet() override;

private:
  void end(int response);
  void fillMenus();

  std::unique_ptr<QDialog> dialog_;
  QLineEdit* name_ = nullptr;
  bool withAsSourceOption_ = true;
  QComboBox* preset_ = nullptr;
  QLineEdit* freeRate_ = nullptr;
  QRadioButton* usesPreset_ = nullptr;
  QRadioButton* usesFree_ = nullptr;
  QComboBox* bits_ = nullptr;
  QComboBox* channels_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int response_ = 1001;
  std::function<void(int)> completion_;
};
