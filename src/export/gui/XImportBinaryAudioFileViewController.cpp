/*
 * Collects the layout of raw sample data from a small form and builds an XAudioFilePrms record
 * from it. Choices carries the state of the form in and out, and its default values double as the
 * DDP preset that also fills a new panel. Rate and offset are corrected when an edit ends and
 * again when the record is built, since text can reach the fields without passing through an edit.
 */
#include "export/gui/XImportBinaryAudioFileViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "audiofile/XBinaryPhysicalFile.h"

namespace {

constexpr long long kMinRate = 8000;
constexpr long long kMaxRate = 192000;

// One row per menu entry. The tag identifies it, because bits alone cannot: four entries have 8
// bits and differ in eightBitsCoding, and the two 32-bit ones differ in isFloat, with tags 32 and
// -32.
struct Format {
  int tag;
  const char* title;
  int32_t bits;
  int32_t eightBitsCoding;
  bool isFloat;
};

// The sample formats by tag of the bit-depth menu; any other tag is 16-bit.
constexpr Format kFormats[] = {
    {8, "8-bit signed", 8, 0, false},       {3, "8-bit unsigned", 8, 3, false}, {1, "8-bit A-law", 8, 1, false},
    {2, "8-bit \xC2\xB5-law", 8, 2, false}, {16, "16-bit", 16, 0, false},       {24, "24-bit", 24, 0, false},
    {32, "32-bit integer", 32, 0, false},   {-32, "32-bit float", 32, 0, true},
};

const Format& formatOf(int tag) {
  for (const Format& f : kFormats)
    if (f.tag == tag) return f;
  // Index 4 is the 16-bit row, so rows added or moved ahead of it change the fallback. An empty
  // selection has tag 0 and ends here as well.
  return kFormats[4];
}

// Text that is no number reads as 0 and gives 8000; "250000" gives 192000.
long long clampedRate(const QString& text) { return std::clamp(text.toLongLong(), kMinRate, kMaxRate); }
long long positiveOffset(const QString& text) { return std::max(0LL, text.toLongLong()); }

}  // namespace

XImportBinaryAudioFileViewController::XImportBinaryAudioFileViewController(QWidget* parent) : QWidget(parent) {
  setObjectName("XImportBinaryAudioFileView");
  auto* form = new QFormLayout(this);
  bytesOrder_ = new QComboBox;
  bytesOrder_->setObjectName("bytesOrder");
  bytesOrder_->addItems({QObject::tr("Big-endian"), QObject::tr("Little-endian")});
  form->addRow(QObject::tr("Byte order:"), bytesOrder_);
  bitDepth_ = new QComboBox;
  bitDepth_->setObjectName("bitDepth");
  // The tag travels as item data, so saved choices still fit if the menu order changes.
  for (const Format& f : kFormats) bitDepth_->addItem(QObject::tr(f.title), f.tag);
  form->addRow(QObject::tr("Sample format:"), bitDepth_);
  monoStereo_ = new QComboBox;
  monoStereo_->setObjectName("monoStereo");
  monoStereo_->addItems({QObject::tr("Stereo"), QObject::tr("Mono")});
  form->addRow(QObject::tr("Channels:"), monoStereo_);
  sampleRate_ = new QLineEdit;
  sampleRate_->setObjectName("sampleRate");
  sampleRate_->setValidator(new QIntValidator(0, 99999999, sampleRate_));
  form->addRow(QObject::tr("Sample rate (Hz):"), sampleRate_);
  sampleOffset_ = new QLineEdit;
  sampleOffset_->setObjectName("sampleOffset");
  // Negative numbers are let through so that the edit can end, and sampleOffsetEdited then turns
  // "-12" into "0".
  sampleOffset_->setValidator(new QIntValidator(-999999999, 999999999, sampleOffset_));
  form->addRow(QObject::tr("First frame:"), sampleOffset_);
  ddpButton_ = new QPushButton(QObject::tr("DDP Compatible"));
  ddpButton_->setObjectName("setDDPCompatible");
  form->addRow(QString(), ddpButton_);
  connect(ddpButton_, &QPushButton::clicked, this, [this] { setDDPCompatible(); });
  connect(sampleRate_, &QLineEdit::editingFinished, this, [this] { sampleRateEdited(); });
  connect(sampleOffset_, &QLineEdit::editingFinished, this, [this] { sampleOffsetEdited(); });
  // Fills the fields, which are blank until here.
  setDDPCompatible();
}

void XImportBinaryAudioFileViewController::setDDPCompatible() { setChoices(Choices{}); }

void XImportBinaryAudioFileViewController::sampleRateEdited() {
  // Setting the text in code does not emit editingFinished, so this cannot call itself again.
  sampleRate_->setText(QString::number(clampedRate(sampleRate_->text())));
}

void XImportBinaryAudioFileViewController::sampleOffsetEdited() {
  sampleOffset_->setText(QString::number(positiveOffset(sampleOffset_->text())));
}

XImportBinaryAudioFileViewController::Choices XImportBinaryAudioFileViewController::choices() const {
  // The texts are taken as they stand, without clamping.
  return {bytesOrder_->currentIndex(), bitDepth_->currentData().toInt(), monoStereo_->currentIndex(),
          sampleRate_->text(), sampleOffset_->text()};
}

void XImportBinaryAudioFileViewController::setChoices(const Choices& c) {
  bytesOrder_->setCurrentIndex(c.bytesOrderItem);
  // An unknown tag leaves the current format selected instead of clearing the menu.
  if (const int at = bitDepth_->findData(c.bitDepthTag); at >= 0) bitDepth_->setCurrentIndex(at);
  monoStereo_->setCurrentIndex(c.monoStereoItem);
  // setText does not apply the validator, so any text can end up in the field; binaryAudioFilePrms
  // clamps it when reading.
  sampleRate_->setText(c.sampleRate);
  sampleOffset_->setText(c.sampleOffset);
}

Ref<XAudioFilePrms> XImportBinaryAudioFileViewController::binaryAudioFilePrms() const {
  const Format& f = formatOf(bitDepth_->currentData().toInt());
  const uint32_t channels = monoStereo_->currentIndex() == 0 ? 2 : 1;
  const int32_t byteOrder = bytesOrder_->currentIndex() == 0 ? kXAudioFilePrmsBigEndian : kXAudioFilePrmsLittleEndian;
  // After clamping, the rate is a whole number of at most 192000, which a float holds exactly.
  Ref<XAudioFilePrms> prms = makeRef<XAudioFilePrms>(channels, f.bits, float(clampedRate(sampleRate_->text())),
                                                     kXBinaryPhysicalFileType, byteOrder, f.isFloat, nullptr);
  prms->setEightBitsCoding(f.eightBitsCoding);
  // The offset is raised to at least 0 before the cast; a negative one would wrap to a huge
  // unsigned value.
  prms->setSampleOffset(uint64_t(positiveOffset(sampleOffset_->text())));
  return prms;
}
