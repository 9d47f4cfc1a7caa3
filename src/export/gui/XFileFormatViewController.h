#pragma once
// The format panels of the export panel: the PCM choices (mono/stereo mix,
// bit depth, preset or free sample rate, conversion quality, extended
// chunks) that every panel keeps, the subclasses for the PCM containers,
// CAF and the encoded types without settings of their own. A panel writes
// its choices into the export settings on confirming.

#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "audiofile/XPhysicalAudioFile.h"
#include "platform/corefoundation/CfRef.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class XExportAudioFileCustomViewController;

class XFileFormatViewController : public QWidget {
public:
  // Indexes of the mono/stereo and bit-depth pop-ups.
  enum MonoStereoItem { kAsSource = 0, kStereo = 2, kMono = 4, kFirstChannel = 5, kSecondChannel = 6 };
  static constexpr int kQualityItems = 4;

  explicit XFileFormatViewController(QWidget* parent = nullptr);

  void setSourceAudioFile(XPhysicalAudioFile* file);
  XPhysicalAudioFile* sourceAudioFile() const { return source_.get(); }
  // The extended-chunks box follows the preference of the type.
  void setDestinationAudioFileTypeID(uint32_t type);
  bool multiMonoOnly() const noexcept { return multiMonoOnly_; }
  virtual void setMultiMonoOnly(bool on);
  void resyncAudioFileFormatPCMPrms();

  int64_t monoStereoMixMode() const noexcept { return monoStereoMixMode_; }
  float monoStereoMixToMonoGain() const noexcept { return monoStereoMixToMonoGain_; }
  int64_t srcQuality() const noexcept { return srcQuality_; }

  // Confirming: channels, bits and rate (0: the source's) and the record's
  // mixdown, gain, quality and extended-chunks choice into the settings.
  virtual void commitTo(XExportAudioFileCustomViewController* settings);

  QComboBox* pcmMonoStereo() const { return pcmMonoStereo_; }
  QCheckBox* pcmMonoStereo3dB() const { return pcmMonoStereo3dB_; }
  QComboBox* pcmBitDepth() const { return pcmBitDepth_; }
  QRadioButton* pcmSRUsesPresetValue() const { return pcmSRUsesPresetValue_; }
  QRadioButton* pcmSRUsesFreeValue() const { return pcmSRUsesFreeValue_; }
  QComboBox* pcmSRPresetValue() const { return pcmSRPresetValue_; }
  QLineEdit* pcmSRFreeValue() const { return pcmSRFreeValue_; }
  QComboBox* pcmSRQuality() const { return pcmSRQuality_; }
  QCheckBox* saveExtendedChunks() const { return saveExtendedChunks_; }

  // Actions.
  void pcmMonoStereo3dBChanged();
  void pcmSRFreeValueEdited();
  void pcmSRQualityChanged();

protected:
  // Hides the PCM choices of a panel that shows none.
  void hidePCMControls();
  QWidget* pcmControls() const { return pcmControls_; }

private:
  void build();

  Ref<XPhysicalAudioFile> source_;
  bool multiMonoOnly_ = false;
  int64_t monoStereoMixMode_ = 0;
  float monoStereoMixToMonoGain_ = 1.0f;
  int64_t srcQuality_ = 3;

  QPointer<QWidget> pcmControls_;
  QComboBox* pcmMonoStereo_ = nullptr;
  QCheckBox* pcmMonoStereo3dB_ = nullptr;
  QComboBox* pcmBitDepth_ = nullptr;
  QButtonGroup* rateChoice_ = nullptr;
  QRadioButton* pcmSRUsesPresetValue_ = nullptr;
  QRadioButton* pcmSRUsesFreeValue_ = nullptr;
  QComboBox* pcmSRPresetValue_ = nullptr;
  QLineEdit* pcmSRFreeValue_ = nullptr;
  QComboBox* pcmSRQuality_ = nullptr;
  QCheckBox* saveExtendedChunks_ = nullptr;
};

// AIFF, AIFC and WAVE.
class XFilePCMFormatViewController : public XFileFormatViewController {
public:
  explicit XFilePCMFormatViewController(QWidget* parent = nullptr);
};

class XFileCAFFormatViewController : public XFileFormatViewController {
public:
  explicit XFileCAFFormatViewController(QWidget* parent = nullptr);
};

// The encoded types without settings: the source's format goes through.
class XFileEmptyFormatViewController : public XFileFormatViewController {
public:
  explicit XFileEmptyFormatViewController(QWidget* parent = nullptr);
};

// FLAC: 16 or 24 bits, or the source's own depth.
class XFileFLACFormatViewController : public XFileFormatViewController {
public:
  explicit XFileFLACFormatViewController(QWidget* parent = nullptr);
  QComboBox* flacBitDepth() const { return flacBitDepth_; }
  // 0 (the source's), 16 or 24.
  int32_t bitDepth() const;
  void commitTo(XExportAudioFileCustomViewController* settings) override;

private:
  QComboBox* flacBitDepth_ = nullptr;
};
