#pragma once
// The format view of the CD layout's export panels: the file-type menu with
// PCM settings (bit depth, preset or free rate, conversion quality, dither,
// extended chunks) and the MP3 settings. The PCM choices confirmed with
// saveCurrentValues open in every later view of the run; the MP3 menus are
// stored as the encoder's settings, stereo as MPEG mode 4.

#include <QPointer>

#include <array>

#include "export/gui/XExportAsAudioFileGUI.h"
#include "ui/controls/XTextControl.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class XFileFLACFormatViewController;
class XFileMP3FormatViewController;
class XExportSavePanel;

class XExportAsAudioFileCustomGUI : public XExportAsAudioFileGUI, public XTextControlDelegate {
public:
  explicit XExportAsAudioFileCustomGUI(int64_t sourceSampleRate = 0, uint32_t preferredAudioFileTypeID = 0,
                                       uint64_t preferredSampleRate = 0, bool withITunesPlus = false,
                                       QWidget* parent = nullptr);

  // The remembered values back at their start (a new run).
  static void forgetRememberedValues();

  void setDestAudioFileTypeID(uint32_t type) override;
  void switchFileFormatView(int viewID) override;
  void saveCurrentValues() override;
  void setPreferredSampleRate(uint64_t rate);
  void setPreferredAudioFileTypeID(uint32_t type);
  // The save panel whose name and this type agree.
  void setSavePanel(XExportSavePanel* panel);
  int currentViewID() const noexcept { return currentViewID_; }

  // Bits, negative for float: 8, 16, 24, 32 or -32; for FLAC 16, 24 or 0
  // (the source's).
  int64_t bitDepth() const;
  int64_t sampleRate() const;
  int64_t srcQuality() const;
  bool mustApplyDither() const;

  void setMP3PrmsToDefaults();
  void saveMP3PrmsToDefaults();
  void updateMp3CntrlTexts();

  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  QComboBox* pcmBitDepth() const { return pcmBitDepth_; }
  QComboBox* pcmSRPresetValue() const { return pcmSRPresetValue_; }
  QComboBox* pcmSRQuality() const { return pcmSRQuality_; }
  QRadioButton* pcmSRUsesPresetValue() const { return usesPreset_; }
  QRadioButton* pcmSRUsesFreeValue() const { return usesFree_; }
  QLineEdit* pcmSRFreeValue() const { return pcmSRFreeValue_; }
  XTextControl* pcmSampleRateTextControl() const { return rateField_; }
  QCheckBox* saveExtendedChunks() const { return saveExtendedChunks_; }
  QCheckBox* applyDither() const { return applyDither_; }
  XFileMP3FormatViewController* mp3FileFormatView() const { return mp3View_; }
  XFileFLACFormatViewController* flacFileFormatView() const { return flacView_; }

private:
  void buildViews();
  // The view of a view ID for the current type: FLAC has its own.
  QWidget* viewFor(int viewID) const;
  void pcmBitDepthChosen();
  void pcmSRFreeValueEdited();

  int64_t sourceSampleRate_;
  uint64_t preferredSampleRate_ = 0;
  int currentViewID_ = -1;
  QPointer<XExportSavePanel> savePanel_;
  std::array<QWidget*, 4> views_{};
  QComboBox* pcmBitDepth_ = nullptr;
  QLabel* pcmBitDepthText_ = nullptr;
  QComboBox* pcmSRPresetValue_ = nullptr;
  QComboBox* pcmSRQuality_ = nullptr;
  QLabel* pcmSRQualityText_ = nullptr;
  QRadioButton* usesPreset_ = nullptr;
  QRadioButton* usesFree_ = nullptr;
  QLineEdit* pcmSRFreeValue_ = nullptr;
  XTextControl* rateField_ = nullptr;
  QCheckBox* saveExtendedChunks_ = nullptr;
  QCheckBox* applyDither_ = nullptr;
  XFileMP3FormatViewController* mp3View_ = nullptr;
  XFileFLACFormatViewController* flacView_ = nullptr;
  QWidget* shownView_ = nullptr;
  std::array<QLabel*, 5> mp3Texts_{};
};
