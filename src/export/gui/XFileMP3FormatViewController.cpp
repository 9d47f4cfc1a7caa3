/*
 * Shows the process-wide MP3 encoder settings in menus and writes them back when the export is
 * confirmed. The constructor and the Revert button both fill the menus through loadMP3Prms, and
 * changes stay in the menus until commitTo calls saveMP3Prms. The encoder choices go to XLame_mp3
 * alone; the export settings receive what the base panel commits.
 */
#include "export/gui/XFileMP3FormatViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "export/XLame_mp3.h"

namespace {

// Stored for "Variable bit rate". Loading takes any nonzero type as variable, so another nonzero
// value turns into 4 at the next save.
constexpr int kVBRTypeOn = 4;
// The channels menu's items.
constexpr int kAsSourceItem = 0, kStereoItem = 1, kMonoItem = 2;
constexpr int kLevels = 10;  // the encoder's quality levels, 0 the best

// The item index is itself the quality level, so loading and saving need no table.
QComboBox* levels(const char* name) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  for (int i = 0; i < kLevels; ++i)
    box->addItem(i == 0 ? QObject::tr("0 (best)") : i == kLevels - 1 ? QObject::tr("9 (fastest)") : QString::number(i));
  return box;
}

}  // namespace

XFileMP3FormatViewController::XFileMP3FormatViewController(QWidget* parent) : XFileFormatViewController(parent) {
  setObjectName("XExportAudioFileCustomMP3View");
  hidePCMControls();
  auto* box = new QWidget(this);
  layout()->addWidget(box);
  auto* form = new QFormLayout(box);
  form->setContentsMargins(0, 0, 0, 0);
  mp3TypeCntrl_ = new QComboBox;
  mp3TypeCntrl_->setObjectName("mp3TypeCntrl");
  mp3TypeCntrl_->setAccessibleName(QObject::tr("Encoding"));
  mp3TypeCntrl_->setAccessibleDescription(QObject::tr("MP3 encoding"));
  mp3TypeCntrl_->addItems({QObject::tr("Constant bit rate"), QObject::tr("Variable bit rate")});
  form->addRow(QObject::tr("Encoding:"), mp3TypeCntrl_);
  mp3VBRQuality_ = levels("mp3VBRQuality");
  form->addRow(QObject::tr("VBR quality:"), mp3VBRQuality_);
  mp3MonoStereo_ = new QComboBox;
  mp3MonoStereo_->setObjectName("mp3MonoStereo");
  mp3MonoStereo_->addItems({QObject::tr("As the source"), QObject::tr("Stereo"), QObject::tr("Mono")});
  form->addRow(QObject::tr("Channels:"), mp3MonoStereo_);
  mp3BitRate_ = new QComboBox;
  mp3BitRate_->setObjectName("mp3BitRate");
  mp3BitRate_->setAccessibleName(QObject::tr("Bit rate"));
  // Items follow kBitRates one for one, because loading and saving convert between rate and index
  // by position.
  for (int rate : kBitRates) mp3BitRate_->addItem(QObject::tr("%1 kbit/s").arg(rate));
  form->addRow(QObject::tr("Bit rate:"), mp3BitRate_);
  mp3EngineQuality_ = levels("mp3EngineQuality");
  form->addRow(QObject::tr("Encoder quality:"), mp3EngineQuality_);
  mp3SetDefaults_ = new QPushButton(QObject::tr("Revert"));
  mp3SetDefaults_->setObjectName("mp3SetDefaults");
  form->addRow(QString(), mp3SetDefaults_);
  // Revert goes back to the settings last stored, not to fixed factory values.
  connect(mp3SetDefaults_, &QPushButton::clicked, this, [this] { loadMP3Prms(); });
  // Comes last because it needs all the menus filled: selecting an index that does not exist yet
  // would leave a menu without a selection.
  loadMP3Prms();
}

void XFileMP3FormatViewController::loadMP3Prms() {
  mp3TypeCntrl_->setCurrentIndex(XLame_mp3::lameDefaultVBRType() != 0 ? 1 : 0);
  mp3VBRQuality_->setCurrentIndex(XLame_mp3::lameDefaultVBRQuality());
  const int32_t mode = XLame_mp3::lameDefaultMPEGMode();
  mp3MonoStereo_->setCurrentIndex(mode == XLame_mp3::kMonoMPEGMode     ? kMonoItem
                                  : mode == XLame_mp3::kStereoMPEGMode ? kStereoItem
                                                                       : kAsSourceItem);
  const int* at = std::find(std::begin(kBitRates), std::end(kBitRates), XLame_mp3::lameDefaultBitRate());
  // A stored rate of 128 is found at index 10; a rate missing from the list leaves the menu where
  // it is.
  if (at != std::end(kBitRates)) mp3BitRate_->setCurrentIndex(int(at - std::begin(kBitRates)));
  mp3EngineQuality_->setCurrentIndex(XLame_mp3::lameDefaultEngineQuality());
}

void XFileMP3FormatViewController::saveMP3Prms() {
  XLame_mp3::setLameDefaultVBRType(mp3TypeCntrl_->currentIndex() == 1 ? kVBRTypeOn : 0);
  // currentIndex is -1 when nothing is selected, for instance after loading a level outside 0 to
  // 9; level 0 is stored then.
  XLame_mp3::setLameDefaultVBRQuality(std::max(0, mp3VBRQuality_->currentIndex()));
  const int channels = mp3MonoStereo_->currentIndex();
  XLame_mp3::setLameDefaultMPEGMode(channels == kMonoItem     ? XLame_mp3::kMonoMPEGMode
                                    : channels == kStereoItem ? XLame_mp3::kStereoMPEGMode
                                                              : XLame_mp3::kSourceMPEGMode);
  const int index = mp3BitRate_->currentIndex();
  // Without a selection the rate falls back to 128 kbit/s.
  XLame_mp3::setLameDefaultBitRate(index >= 0 && index < int(std::size(kBitRates)) ? kBitRates[index] : 128);
  XLame_mp3::setLameDefaultEngineQuality(std::max(0, mp3EngineQuality_->currentIndex()));
}

void XFileMP3FormatViewController::commitTo(XExportAudioFileCustomViewController* settings) {
  // Runs before the base class looks at settings, so the encoder settings are stored even when
  // settings is null.
  saveMP3Prms();
  XFileFormatViewController::commitTo(settings);
}
