#pragma once
// The accessory of the open panel that imports headerless sample data: byte
// order, sample format, channels, sample rate and the offset of the first
// frame, turned into the parameter record of a 'RAW ' file. Its choices can
// be taken out and put back, so that they last from one import to the next.

#include <QWidget>

#include <cstdint>

#include "audiofile/XAudioFilePrms.h"
#include "platform/corefoundation/CfRef.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class XImportBinaryAudioFileViewController : public QWidget {
public:
  // What the fields show.
  struct Choices {
    int bytesOrderItem = 1;
    int bitDepthTag = 16;
    int monoStereoItem = 0;
    QString sampleRate = "44100";
    QString sampleOffset = "0";
  };

  explicit XImportBinaryAudioFileViewController(QWidget* parent = nullptr);

  // A new record of the fields' settings (the rate clamped even when the
  // field was not left).
  Ref<XAudioFilePrms> binaryAudioFilePrms() const;

  // The preset of CD audio in DDP images: 16-bit little-endian stereo at
  // 44100 Hz from the first byte.
  void setDDPCompatible();
  void sampleRateEdited();
  void sampleOffsetEdited();

  Choices choices() const;
  void setChoices(const Choices& choices);

  QComboBox* bytesOrder() const { return bytesOrder_; }
  QComboBox* bitDepth() const { return bitDepth_; }
  QComboBox* monoStereo() const { return monoStereo_; }
  QLineEdit* sampleRate() const { return sampleRate_; }
  QLineEdit* sampleOffset() const { return sampleOffset_; }
  QPushButton* ddpButton() const { return ddpButton_; }

private:
  QComboBox* bytesOrder_ = nullptr;
  QComboBox* bitDepth_ = nullptr;
  QComboBox* monoStereo_ = nullptr;
  QLineEdit* sampleRate_ = nullptr;
  QLineEdit* sampleOffset_ = nullptr;
  QPushButton* ddpButton_ = nullptr;
};
