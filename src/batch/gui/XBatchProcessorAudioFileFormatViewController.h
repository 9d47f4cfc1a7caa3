#pragma once
// The destination-format panels of the batch processor: PCM (AIFF, AIFC,
// WAVE), CAF, MP3 and an empty one for the types without options. The PCM
// and CAF panels write every choice at once into the batch processor's
// destination settings; the MP3 panel edits the application's encoder
// defaults and stores them when saved (at the start of a run).
//
// Main thread only; the batch processor is held weakly.

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTextControl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class XBatchProcessor;

class XBatchProcessorAudioFileFormatViewController : public QWidget {
public:
  XBatchProcessorAudioFileFormatViewController(const QString& nibName, QWidget* parent = nullptr);

  Ref<XBatchProcessor> batchProcessor() const;
  virtual void setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor);
  virtual void syncGUIToBatchProcessor() {}
  virtual void saveCurrentValues() {}

protected:
  // A titled pop-up menu with the label repeating its selected title.
  QComboBox* addMenu(const char* name, const char* labelName, const QString& title, const QStringList& items,
                     QLabel** label);
  static void showSelectedTitle(QComboBox* menu, QLabel* label);
  class QFormLayout* form() const {
    return form_;
  }

private:
  WeakRef<XBatchProcessor> batchProcessor_;
  QFormLayout* form_ = nullptr;
};

class XBatchProcessorAudioFileEmptyFormatGUI : public XBatchProcessorAudioFileFormatViewController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAudioFileFormatEmptyGUI";
  explicit XBatchProcessorAudioFileEmptyFormatGUI(QWidget* parent = nullptr);
};

// Channels, bit depth, sample-rate conversion quality and the sample rate.
class XBatchProcessorAudioFileCAFFormatGUI : public XBatchProcessorAudioFileFormatViewController,
                                             public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAudioFileFormatCAFGUI";
  static constexpr int64_t kMinSampleRate = 8000, kMaxSampleRate = 192000;

  explicit XBatchProcessorAudioFileCAFFormatGUI(QWidget* parent = nullptr)
      : XBatchProcessorAudioFileCAFFormatGUI(kNibName, parent) {}

  // The menu tables: index to the value written and value to index shown.
  static int64_t numOfChannelsForIndex(int index);
  static int indexForNumOfChannels(int64_t channels);
  static int64_t bitDepthForIndex(int index);
  static int indexForBitDepth(int64_t bits);
  static int64_t srcQualityForIndex(int index);
  static int indexForSrcQuality(int64_t quality);

  void syncGUIToBatchProcessor() override;
  void pcmBitDepth();
  void pcmSRQuality();
  void pcmNumOfChannels();
  int64_t bitDepth() const;
  int64_t sampleRate() const;
  int64_t numOfChannels() const;
  int64_t srcQuality() const;

  int64_t textControlType(XTextControl*) override { return XTextControl::kIntegerType; }
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  QComboBox* pcmNumOfChannelsMenu() const { return pcmNumOfChannels_; }
  QComboBox* pcmBitDepthMenu() const { return pcmBitDepth_; }
  QComboBox* pcmSRQualityMenu() const { return pcmSRQuality_; }
  QLabel* pcmNumOfChannelsText() const { return pcmNumOfChannelsText_; }
  QLabel* pcmBitDepthText() const { return pcmBitDepthText_; }
  QLabel* pcmSRQualityText() const { return pcmSRQualityText_; }
  XTextControl* pcmSampleRateTextControl() const { return pcmSampleRateTextControl_; }

protected:
  XBatchProcessorAudioFileCAFFormatGUI(const QString& nibName, QWidget* parent);

private:
  QComboBox* pcmNumOfChannels_ = nullptr;
  QComboBox* pcmBitDepth_ = nullptr;
  QComboBox* pcmSRQuality_ = nullptr;
  QLabel* pcmNumOfChannelsText_ = nullptr;
  QLabel* pcmBitDepthText_ = nullptr;
  QLabel* pcmSRQualityText_ = nullptr;
  XTextControl* pcmSampleRateTextControl_ = nullptr;
};

// The CAF panel and the extended-chunks box of WAVE and AIFF.
class XBatchProcessorAudioFilePCMFormatGUI : public XBatchProcessorAudioFileCAFFormatGUI {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAudioFileFormatPCMGUI";
  explicit XBatchProcessorAudioFilePCMFormatGUI(QWidget* parent = nullptr);

  void syncGUIToBatchProcessor() override;
  void saveExtendedChunks();
  QCheckBox* saveExtendedChunksBox() const { return saveExtendedChunks_; }

private:
  QCheckBox* saveExtendedChunks_ = nullptr;
};

// The encoder defaults: constant or variable bit rate, VBR quality, mono or
// not set, bit rate and the engine's quality.
class XBatchProcessorAudioFileMP3FormatGUI : public XBatchProcessorAudioFileFormatViewController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAudioFileFormatMP3GUI";
  static constexpr int32_t kVBRTypeOn = 4;
  static constexpr int32_t kModeNotSet = 4;
  static constexpr int32_t kNoBitRateBitRate = 128;

  explicit XBatchProcessorAudioFileMP3FormatGUI(QWidget* parent = nullptr);

  void saveCurrentValues() override { saveMp3Prms(); }
  void mp3SetDefaults() { loadMp3Prms(); }
  void loadMp3Prms();
  void saveMp3Prms();
  void updateMp3CntrlTexts();

  QComboBox* mp3TypeCntrl() const { return mp3TypeCntrl_; }
  QComboBox* mp3VBRQuality() const { return mp3VBRQuality_; }
  QComboBox* mp3MonoStereo() const { return mp3MonoStereo_; }
  QComboBox* mp3BitRate() const { return mp3BitRate_; }
  QComboBox* mp3EngineQuality() const { return mp3EngineQuality_; }
  QLabel* mp3TypeCntrlText() const { return mp3TypeCntrlText_; }
  QLabel* mp3VBRQualityText() const { return mp3VBRQualityText_; }
  QLabel* mp3MonoStereoText() const { return mp3MonoStereoText_; }
  QLabel* mp3BitRateText() const { return mp3BitRateText_; }
  QLabel* mp3EngineQualityText() const { return mp3EngineQualityText_; }
  class XButton* mp3SetDefaultsButton() const {
    return mp3SetDefaults_;
  }

private:
  QComboBox* mp3TypeCntrl_ = nullptr;
  QComboBox* mp3VBRQuality_ = nullptr;
  QComboBox* mp3MonoStereo_ = nullptr;
  QComboBox* mp3BitRate_ = nullptr;
  QComboBox* mp3EngineQuality_ = nullptr;
  QLabel* mp3TypeCntrlText_ = nullptr;
  QLabel* mp3VBRQualityText_ = nullptr;
  QLabel* mp3MonoStereoText_ = nullptr;
  QLabel* mp3BitRateText_ = nullptr;
  QLabel* mp3EngineQualityText_ = nullptr;
  XButton* mp3SetDefaults_ = nullptr;
};
