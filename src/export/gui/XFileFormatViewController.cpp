/*
 * Builds the format controls of an export and turns their state into export settings. The mixdown
 * mode, gain and quality are kept in fields that the change handlers and
 * resyncAudioFileFormatPCMPrms derive from the controls, while channels, bit depth, rate and the
 * extended-chunks choice are read from the widgets when commitTo runs. Code that sets the channel
 * menu itself therefore has to resync before committing. The subclasses reuse this machinery, some
 * with the PCM controls hidden, and the FLAC panel adds a depth of its own on top of the base
 * commit.
 */
#include "export/gui/XFileFormatViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "audiofile/XPhysicalAudioFile.h"
#include "core/XFrameworkManager.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/gui/XExportMenuItems.h"
#include "platform/foundation/StatusException.h"
#include "ui/controls/XControlNames.h"

namespace {

// Bounds in Hz for a typed rate; the preset menu does not go through them.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
// The preset-rate menu's rates by index; 0 where the item has none.
constexpr int kPresetRates[] = {0, 0, 8000, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
// The bit-depth menu's depths by index (negative: float; 0: the source's).
constexpr int32_t kBitDepths[] = {0, 0, 8, 16, 24, 32, -32, 64, -64};

using XExportMenuItems::popUp;

// QComboBox has no call to disable a single item, so this goes through the QStandardItemModel it
// uses by default; with another model, or an index without an item, nothing happens.
void setItemEnabled(QComboBox* box, int index, bool enabled) {
  if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
    if (QStandardItem* item = model->item(index)) item->setEnabled(enabled);
}

}  // namespace

XFileFormatViewController::XFileFormatViewController(QWidget* parent) : QWidget(parent) {
  build();
  // Set-up: everything as the source, the preset rate chosen, best quality.
  pcmBitDepth_->setCurrentIndex(0);
  pcmMonoStereo_->setCurrentIndex(0);
  pcmSRPresetValue_->setCurrentIndex(0);
  pcmMonoStereo3dB_->setVisible(false);
  pcmSRUsesPresetValue_->setChecked(true);
  pcmSRFreeValue_->setText("44100");
  // Item 3 is "Best" and matches the initial value of srcQuality_.
  pcmSRQuality_->setCurrentIndex(3);
  // Setting an index in code does not emit activated, so the derived fields are brought up to date
  // by hand.
  resyncAudioFileFormatPCMPrms();
}

// The PCM rows sit in a container of their own inside the outer layout, so that a subclass can
// hide them all at once and still add its own box to layout().
void XFileFormatViewController::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pcmControls_ = new QWidget(this);
  outer->addWidget(pcmControls_);
  auto* form = new QFormLayout(pcmControls_);
  form->setContentsMargins(0, 0, 0, 0);

  // Separators take up an index: "Stereo" is item 2 and "Mono" item 4, as in MonoStereoItem.
  // Adding or moving an entry means changing that enum too.
  pcmMonoStereo_ = popUp("pcmMonoStereo", {"As the source", nullptr, "Stereo", nullptr, "Mono", "First channel only",
                                           "Second channel only"});
  pcmMonoStereo_->setAccessibleDescription(QObject::tr("Channels"));
  pcmMonoStereo3dB_ = new QCheckBox(QObject::tr("-3 dB"));
  pcmMonoStereo3dB_->setObjectName("pcmMonoStereo3dB");
  auto* channels = new QHBoxLayout;
  channels->addWidget(pcmMonoStereo_, 1);
  channels->addWidget(pcmMonoStereo3dB_);
  form->addRow(QObject::tr("Channels:"), channels);

  // The order must match kBitDepths, with the separator at index 1: item 4 is 24-bit integer and
  // kBitDepths[4] is 24.
  pcmBitDepth_ = popUp("pcmBitDepth", {"As the source", nullptr, "8-bit integer", "16-bit integer", "24-bit integer",
                                       "32-bit integer", "32-bit float", "64-bit integer", "64-bit float"});
  pcmBitDepth_->setAccessibleDescription(QObject::tr("Bit depth"));
  form->addRow(QObject::tr("Bit depth:"), pcmBitDepth_);

  pcmSRUsesPresetValue_ = new QRadioButton(QObject::tr("Preset:"));
  pcmSRUsesPresetValue_->setObjectName("pcmSRUsesPresetValue");
  pcmSRUsesFreeValue_ = new QRadioButton(QObject::tr("Other (Hz):"));
  pcmSRUsesFreeValue_->setObjectName("pcmSRUsesFreeValue");
  rateChoice_ = new QButtonGroup(this);
  rateChoice_->addButton(pcmSRUsesPresetValue_);
  rateChoice_->addButton(pcmSRUsesFreeValue_);
  // The order must match kPresetRates, separator included.
  pcmSRPresetValue_ = popUp("pcmSRPresetValue", {"As the source", nullptr, "8000 Hz", "16000 Hz", "22050 Hz",
                                                 "32000 Hz", "44100 Hz", "48000 Hz", "96000 Hz", "192000 Hz"});
  pcmSRFreeValue_ = new QLineEdit;
  pcmSRFreeValue_->setObjectName("pcmSRFreeValue");
  // The validator admits more than the allowed range, so that an out-of-range number still ends
  // the edit and pcmSRFreeValueEdited can pull it in. An empty field is not acceptable to it and
  // emits no editingFinished.
  pcmSRFreeValue_->setValidator(new QIntValidator(0, 9999999, pcmSRFreeValue_));
  XControlNames::nameAfter(pcmSRUsesFreeValue_->text(), {pcmSRFreeValue_});
  auto* preset = new QHBoxLayout;
  preset->addWidget(pcmSRUsesPresetValue_);
  preset->addWidget(pcmSRPresetValue_, 1);
  auto* free = new QHBoxLayout;
  free->addWidget(pcmSRUsesFreeValue_);
  free->addWidget(pcmSRFreeValue_, 1);
  form->addRow(QObject::tr("Sample rate:"), preset);
  form->addRow(QString(), free);

  pcmSRQuality_ = popUp("pcmSRQuality", {"Low", "Medium", "High", "Best"});
  form->addRow(QObject::tr("Conversion quality:"), pcmSRQuality_);
  saveExtendedChunks_ = new QCheckBox(QObject::tr("Save extended chunks"));
  saveExtendedChunks_->setObjectName("saveExtendedChunks");
  form->addRow(QString(), saveExtendedChunks_);

  // activated comes from a user's choice only, so the setCurrentIndex calls inside the resync do
  // not start it again.
  connect(pcmMonoStereo_, &QComboBox::activated, this, [this] { resyncAudioFileFormatPCMPrms(); });
  connect(pcmMonoStereo3dB_, &QCheckBox::toggled, this, [this] { pcmMonoStereo3dBChanged(); });
  connect(pcmSRFreeValue_, &QLineEdit::editingFinished, this, [this] { pcmSRFreeValueEdited(); });
  connect(pcmSRQuality_, &QComboBox::activated, this, [this] { pcmSRQualityChanged(); });
}

// The extended-chunks box is in this container as well and disappears with it, but commitTo still
// reads it and the other hidden controls.
void XFileFormatViewController::hidePCMControls() { pcmControls_->setVisible(false); }

void XFileFormatViewController::setSourceAudioFile(XPhysicalAudioFile* file) {
  // The panel holds its own reference until another file is set; null is accepted and means no
  // source is known.
  source_ = Ref<XPhysicalAudioFile>::retain(file);
  resyncAudioFileFormatPCMPrms();
}

void XFileFormatViewController::setDestinationAudioFileTypeID(uint32_t type) {
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  // Types other than AIFF, AIFC and WAVE get the box checked; for these three it is unchecked when
  // there is no manager to ask.
  bool on = true;
  if (type == uint32_t(FourCharCode("AIFF")) || type == uint32_t(FourCharCode("AIFC")))
    on = manager ? manager->audioFileAIFFSaveExtendedChunks() : false;
  else if (type == uint32_t(FourCharCode("WAVE")))
    on = manager ? manager->audioFileWAVESaveExtendedChunks() : false;
  saveExtendedChunks_->setChecked(on);
}

void XFileFormatViewController::setMultiMonoOnly(bool on) {
  multiMonoOnly_ = on;
  if (on) {
    monoStereoMixMode_ = XAudioFileExportPrms::kMixModeSplitToMonoFiles;
    pcmMonoStereo_->setCurrentIndex(kMono);
  } else {
    monoStereoMixMode_ = 0;
    pcmMonoStereo_->setCurrentIndex(kAsSource);
  }
  pcmMonoStereo_->setEnabled(!on);
}

// Works out the mixdown mode from the channel menu and the source's channel count. Without a
// source, the items keep their enabled state and the source is treated as not mono.
void XFileFormatViewController::resyncAudioFileFormatPCMPrms() {
  const uint32_t channels = source_ ? source_->numOfChannels() : 0;
  if (source_) {
    setItemEnabled(pcmMonoStereo_, kMono, channels > 1);
    setItemEnabled(pcmMonoStereo_, kSecondChannel, channels > 1);
  }
  pcmMonoStereo3dB_->setVisible(false);
  if (multiMonoOnly_) {
    monoStereoMixMode_ = XAudioFileExportPrms::kMixModeSplitToMonoFiles;
    pcmMonoStereo_->setCurrentIndex(kAsSource);
    pcmMonoStereo_->setEnabled(false);
  } else {
    const bool mono = source_ && channels == 1;
    switch (pcmMonoStereo_->currentIndex()) {
      case kAsSource: monoStereoMixMode_ = 0; break;
      // The mode depends on both sides: "Stereo" from a mono source gives 2 but from a stereo
      // source 0, and "Mono" from a stereo source gives 1 but from a mono source 0, since nothing
      // has to be mixed.
      case kStereo: monoStereoMixMode_ = mono ? 2 : 0; break;
      case kMono: monoStereoMixMode_ = mono ? 0 : 1; break;
      case kFirstChannel: monoStereoMixMode_ = 4; break;
      case kSecondChannel:
        // A mono source has no second channel, so a choice left over from an earlier source falls
        // back to the first item.
        if (mono) {
          pcmMonoStereo_->setCurrentIndex(kAsSource);
          monoStereoMixMode_ = 0;
        } else {
          monoStereoMixMode_ = 5;
        }
        break;
      // A separator or an empty selection leaves the previous mode in place.
      default: break;
    }
  }
  pcmMonoStereo3dBChanged();
  pcmSRQualityChanged();
}

void XFileFormatViewController::pcmMonoStereo3dBChanged() {
  monoStereoMixToMonoGain_ = pcmMonoStereo3dB_->isChecked() ? 0.5f : 1.0f;
}

void XFileFormatViewController::pcmSRFreeValueEdited() {
  // Text that is no number reads as 0 and so becomes 8000; 500 also becomes 8000, and 200000
  // becomes 192000.
  const int rate = pcmSRFreeValue_->text().toInt();
  if (rate < kMinRate)
    pcmSRFreeValue_->setText(QString::number(kMinRate));
  else if (rate > kMaxRate)
    pcmSRFreeValue_->setText(QString::number(kMaxRate));
}

void XFileFormatViewController::pcmSRQualityChanged() {
  // An index of -1, with nothing selected, keeps the last quality.
  if (const int q = pcmSRQuality_->currentIndex(); q >= 0 && q < kQualityItems) srcQuality_ = q;
}

void XFileFormatViewController::commitTo(XExportAudioFileCustomViewController* settings) {
  if (!settings) return;
  Ref<XAudioFileExportPrms> prms = settings->outputPrms();
  // The mode comes from the field, not from the menu, so it is as current as the last resync or
  // setMultiMonoOnly call.
  prms->setMonoStereoMixMode(int32_t(monoStereoMixMode_));
  prms->setMonoStereoMixToMonoGain(monoStereoMixToMonoGain_);
  prms->setSrcQuality(srcQuality_);
  prms->setSaveExtendedAudioFilePrms(saveExtendedChunks_->isChecked());
  settings->setOutputPrms(prms);

  uint32_t channels = 0;
  switch (pcmMonoStereo_->currentIndex()) {
    case kStereo: channels = 2; break;
    case kMono:
    case kFirstChannel:
    case kSecondChannel: channels = 1; break;
    default: break;
  }
  // Splitting into mono files means one channel per file, whatever item the disabled menu shows.
  settings->setNumOfChannels(multiMonoOnly_ ? 1 : channels);
  const int bitsItem = pcmBitDepth_->currentIndex();
  settings->setBitDepth(bitsItem >= 0 && bitsItem < int(std::size(kBitDepths)) ? kBitDepths[bitsItem] : 0);
  uint32_t rate = 0;
  if (pcmSRUsesFreeValue_->isChecked()) {
    const int free = pcmSRFreeValue_->text().toInt();
    // A rate typed but not yet corrected by pcmSRFreeValueEdited is not clamped here: 500 leaves
    // rate at 0, the source's.
    if (free >= kMinRate && free <= kMaxRate) rate = uint32_t(free);
  } else if (const int item = pcmSRPresetValue_->currentIndex(); item >= 0 && item < int(std::size(kPresetRates))) {
    rate = uint32_t(kPresetRates[item]);
  }
  settings->setSampleRate(rate);
}

XFilePCMFormatViewController::XFilePCMFormatViewController(QWidget* parent) : XFileFormatViewController(parent) {
  setObjectName("XExportAudioFileCustomPCMView");
}

XFileCAFFormatViewController::XFileCAFFormatViewController(QWidget* parent) : XFileFormatViewController(parent) {
  setObjectName("XExportAudioFileCustomCAFView");
}

XFileEmptyFormatViewController::XFileEmptyFormatViewController(QWidget* parent) : XFileFormatViewController(parent) {
  setObjectName("XExportAudioFileCustomEmptyView");
  // The hidden menus stay at their set-up items, so the base commit passes 0 for depth and rate.
  hidePCMControls();
}

XFileFLACFormatViewController::XFileFLACFormatViewController(QWidget* parent) : XFileFormatViewController(parent) {
  setObjectName("XExportAudioFileCustomFLACView");
  hidePCMControls();
  // The box is a sibling of pcmControls_; placed inside it, it would be hidden too.
  auto* box = new QWidget(this);
  layout()->addWidget(box);
  auto* form = new QFormLayout(box);
  form->setContentsMargins(0, 0, 0, 0);
  flacBitDepth_ = popUp("flacBitDepth", {"As the source", nullptr, "16-bit integer", "24-bit integer"});
  flacBitDepth_->setAccessibleName(QObject::tr("Bit depth"));
  form->addRow(QObject::tr("Bit depth:"), flacBitDepth_);
}

int32_t XFileFLACFormatViewController::bitDepth() const {
  switch (flacBitDepth_->currentIndex()) {
    case 2: return 16;
    case 3: return 24;
    default: return 0;
  }
}

void XFileFLACFormatViewController::commitTo(XExportAudioFileCustomViewController* settings) {
  // The base commit writes the depth of the hidden PCM menu, so the FLAC depth must be set after
  // it.
  XFileFormatViewController::commitTo(settings);
  if (settings) settings->setBitDepth(bitDepth());
}
