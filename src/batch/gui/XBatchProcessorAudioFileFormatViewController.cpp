/*
 * Builds the option panels for the batch processor's destination formats and moves values between
 * their menus and the stored settings. The CAF panel handles channels, bit depth, conversion
 * quality and sample rate, and the PCM panel extends it with a checkbox for extended chunks. Both
 * write each choice to the batch processor at once and reread it in syncGUIToBatchProcessor. The
 * MP3 panel works on the encoder defaults in XLame_mp3 instead: it loads them when built and
 * writes them back in saveMp3Prms. Menu positions are turned into values by small paired functions
 * that depend on the order of the entries.
 */
#include "batch/gui/XBatchProcessorAudioFileFormatViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <iterator>

#include "batch/XBatchProcessor.h"
#include "export/XLame_mp3.h"
#include "export/gui/XExportMenuItems.h"
#include "export/gui/XFileMP3FormatViewController.h"
#include "ui/controls/XButton.h"

namespace {

const QColor kTitleColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

void lightText(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, kTitleColor);
  w->setPalette(p);
}

// Entry i stands for level i, so the MP3 panel can use the menu index directly as the quality
// value.
QStringList levels() {
  QStringList items;
  for (int i = 0; i < 10; ++i)
    items << (i == 0 ? QObject::tr("0 (best)") : i == 9 ? QObject::tr("9 (fastest)") : QString::number(i));
  return items;
}

// Selects the index when the menu has it; a negative one leaves the menu.
void select(QComboBox* menu, int index) {
  // The range check matters because setCurrentIndex clears the selection when given an index the
  // menu lacks. A change made here doesn't emit activated, so filling a menu from the settings
  // doesn't write back to them.
  if (index >= 0 && index < menu->count()) menu->setCurrentIndex(index);
}

}  // namespace

// ---- Base ----

XBatchProcessorAudioFileFormatViewController::XBatchProcessorAudioFileFormatViewController(const QString& nibName,
                                                                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(nibName);
  form_ = new QFormLayout(this);
  form_->setContentsMargins(8, 4, 8, 4);
}

Ref<XBatchProcessor> XBatchProcessorAudioFileFormatViewController::batchProcessor() const {
  return batchProcessor_.lock();
}

// Only a weak reference is kept, and nothing is refreshed here; the caller has to sync the panel
// afterwards.
void XBatchProcessorAudioFileFormatViewController::setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor) {
  batchProcessor_ = WeakRef<XBatchProcessor>(batchProcessor);
}

QComboBox* XBatchProcessorAudioFileFormatViewController::addMenu(const char* name, const char* labelName,
                                                                 const QString& title, const QStringList& items,
                                                                 QLabel** label) {
  // The menu, the label and the caption are made without a parent; adding the row to the form
  // hands them to this panel, which then deletes them.
  auto* menu = new QComboBox;
  menu->setObjectName(name);
  for (const QString& item : items) {
    // An empty string becomes a separator, and a separator takes up an index of its own. The list
    // "As the source", empty, "Mono", "Stereo" therefore puts Mono at 2 and Stereo at 3, and the
    // index functions count on that.
    if (item.isEmpty())
      menu->insertSeparator(menu->count());
    else
      menu->addItem(item);
  }
  *label = new QLabel;
  (*label)->setObjectName(labelName);
  lightText(*label);
  auto* row = new QHBoxLayout;
  row->addWidget(menu, 1);
  row->addWidget(*label);
  auto* caption = new QLabel(title);
  lightText(caption);
  form_->addRow(caption, row);
  return menu;
}

void XBatchProcessorAudioFileFormatViewController::showSelectedTitle(QComboBox* menu, QLabel* label) {
  // Copies the chosen entry into the label beside the menu. It has to be called after each change,
  // by the user or by code, as nothing else updates the label.
  if (menu && label) label->setText(menu->currentText());
}

XBatchProcessorAudioFileEmptyFormatGUI::XBatchProcessorAudioFileEmptyFormatGUI(QWidget* parent)
    : XBatchProcessorAudioFileFormatViewController(kNibName, parent) {
  auto* note = new QLabel(QObject::tr("No options for this type."));
  lightText(note);
  form()->addRow(note);
}

// ---- CAF ----

int64_t XBatchProcessorAudioFileCAFFormatGUI::numOfChannelsForIndex(int index) {
  // Index 2 is Mono and 3 is Stereo. Index 0, the separator at 1 and an empty selection at -1 all
  // give 0, as the source.
  return index == 2 ? 1 : index == 3 ? 2 : 0;
}
int XBatchProcessorAudioFileCAFFormatGUI::indexForNumOfChannels(int64_t channels) {
  // Goes the other way: 1 selects entry 2, 2 selects entry 3, and any other count selects "As the
  // source".
  return channels == 1 ? 2 : channels == 2 ? 3 : 0;
}

int64_t XBatchProcessorAudioFileCAFFormatGUI::bitDepthForIndex(int index) {
  static const int64_t kBits[] = {8, 16, 24, 32, -32};
  // The first two positions hold "As the source" and the separator, hence the shift by 2: index 3
  // reads kBits[1], which is 16, and index 6 gives -32 for 32-bit float. Positions outside 2 to 6
  // give 0.
  return index >= 2 && index <= 6 ? kBits[index - 2] : 0;
}
int XBatchProcessorAudioFileCAFFormatGUI::indexForBitDepth(int64_t bits) {
  // Must mirror the table in bitDepthForIndex. A depth the menu doesn't offer, such as 20, shows
  // as "As the source".
  switch (bits) {
    case 8: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    case -32: return 6;
    default: return 0;
  }
}

int64_t XBatchProcessorAudioFileCAFFormatGUI::srcQualityForIndex(int index) {
  // This menu has no separator, so index and quality are the same number. Anything outside 0 to 2,
  // an empty selection included, counts as 3, the "Best" entry.
  return index >= 0 && index <= 2 ? index : 3;
}
int XBatchProcessorAudioFileCAFFormatGUI::indexForSrcQuality(int64_t quality) {
  // The same rule as above in the other direction: a stored quality of 7 selects entry 3.
  return quality >= 0 && quality <= 2 ? static_cast<int>(quality) : 3;
}

XBatchProcessorAudioFileCAFFormatGUI::XBatchProcessorAudioFileCAFFormatGUI(const QString& nibName, QWidget* parent)
    : XBatchProcessorAudioFileFormatViewController(nibName, parent) {
  // The order of the entries in these three menus is fixed by the index functions above. Inserting
  // or moving an entry changes what a choice stores unless the functions change with it.
  pcmNumOfChannels_ = addMenu("pcmNumOfChannels", "pcmNumOfChannelsText", QObject::tr("Channels:"),
                              {QObject::tr("As the source"), QString(), QObject::tr("Mono"), QObject::tr("Stereo")},
                              &pcmNumOfChannelsText_);
  pcmBitDepth_ = addMenu("pcmBitDepth", "pcmBitDepthText", QObject::tr("Bit depth:"),
                         {QObject::tr("As the source"), QString(), QObject::tr("8-bit"), QObject::tr("16-bit"),
                          QObject::tr("24-bit"), QObject::tr("32-bit"), QObject::tr("32-bit float")},
                         &pcmBitDepthText_);
  pcmSRQuality_ = addMenu("pcmSRQuality", "pcmSRQualityText", QObject::tr("Conversion quality:"),
                          {QObject::tr("Low"), QObject::tr("Medium"), QObject::tr("High"), QObject::tr("Best")},
                          &pcmSRQualityText_);
  pcmBitDepth_->setCurrentIndex(0);
  pcmSampleRateTextControl_ = new XTextControl;
  pcmSampleRateTextControl_->setObjectName("pcmSampleRateTextControl");
  pcmSampleRateTextControl_->setTitleTextColor(kTitleColor);
  // Makes this panel the receiver of the edited text, which arrives in textControlDone.
  pcmSampleRateTextControl_->setTextControlDelegate(this);
  // Shown until the first sync replaces it with the batch processor's rate.
  pcmSampleRateTextControl_->setTitle(QStringLiteral("44100"));
  auto* caption = new QLabel(QObject::tr("Sample rate (Hz):"));
  lightText(caption);
  form()->addRow(caption, pcmSampleRateTextControl_);
  // The activated signal comes only from a choice by the user, so syncGUIToBatchProcessor can set
  // these menus without storing anything.
  QObject::connect(pcmBitDepth_, &QComboBox::activated, this, [this] { pcmBitDepth(); });
  QObject::connect(pcmSRQuality_, &QComboBox::activated, this, [this] { pcmSRQuality(); });
  QObject::connect(pcmNumOfChannels_, &QComboBox::activated, this, [this] { pcmNumOfChannels(); });
}

void XBatchProcessorAudioFileCAFFormatGUI::syncGUIToBatchProcessor() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  select(pcmNumOfChannels_, indexForNumOfChannels(b->destAudioFileNumOfChannels()));
  select(pcmBitDepth_, indexForBitDepth(b->destAudioFileBitDepth()));
  select(pcmSRQuality_, indexForSrcQuality(b->destAudioFileSrcQuality()));
  // The labels are updated by hand because selecting an entry from code runs none of the menu
  // actions.
  showSelectedTitle(pcmNumOfChannels_, pcmNumOfChannelsText_);
  showSelectedTitle(pcmBitDepth_, pcmBitDepthText_);
  showSelectedTitle(pcmSRQuality_, pcmSRQualityText_);
  // The stored rate is shown as it is, without the limits that apply to typed text, so a rate of 0
  // appears as "0".
  pcmSampleRateTextControl_->setTitle(QString::asprintf("%ld", static_cast<long>(b->destAudioFileSampleRate())));
}

int64_t XBatchProcessorAudioFileCAFFormatGUI::bitDepth() const {
  return bitDepthForIndex(pcmBitDepth_->currentIndex());
}
int64_t XBatchProcessorAudioFileCAFFormatGUI::numOfChannels() const {
  return numOfChannelsForIndex(pcmNumOfChannels_->currentIndex());
}
int64_t XBatchProcessorAudioFileCAFFormatGUI::srcQuality() const {
  return srcQualityForIndex(pcmSRQuality_->currentIndex());
}
int64_t XBatchProcessorAudioFileCAFFormatGUI::sampleRate() const {
  // Text that isn't entirely a whole number gives 0, as toLongLong does on failure.
  return pcmSampleRateTextControl_->text().trimmed().toLongLong();
}

void XBatchProcessorAudioFileCAFFormatGUI::pcmBitDepth() {
  showSelectedTitle(pcmBitDepth_, pcmBitDepthText_);
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setDestAudioFileBitDepth(bitDepth());
}

void XBatchProcessorAudioFileCAFFormatGUI::pcmSRQuality() {
  showSelectedTitle(pcmSRQuality_, pcmSRQualityText_);
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setDestAudioFileSrcQuality(srcQuality());
}

void XBatchProcessorAudioFileCAFFormatGUI::pcmNumOfChannels() {
  showSelectedTitle(pcmNumOfChannels_, pcmNumOfChannelsText_);
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setDestAudioFileNumOfChannels(numOfChannels());
}

void XBatchProcessorAudioFileCAFFormatGUI::textControlDone(XTextControl* field, const QString& stringValue) {
  if (field != pcmSampleRateTextControl_) return;
  // The bytes are kept in a named variable so that the pointer given to strtoll stays valid.
  const QByteArray typed = stringValue.trimmed().toLatin1();
  // strtoll reads the leading digits and stops at the first other character, so "48000 Hz" gives
  // 48000. Text without leading digits gives 0, which the clamp raises to kMinSampleRate.
  const int64_t rate =
      std::clamp<int64_t>(std::strtoll(typed.constData(), nullptr, 10), kMinSampleRate, kMaxSampleRate);
  // The limited rate replaces the typed text, so the field shows the same number that is stored
  // below.
  pcmSampleRateTextControl_->setTitle(QString::asprintf("%ld", static_cast<long>(rate)));
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setDestAudioFileSampleRate(rate);
}

// ---- PCM ----

XBatchProcessorAudioFilePCMFormatGUI::XBatchProcessorAudioFilePCMFormatGUI(QWidget* parent)
    : XBatchProcessorAudioFileCAFFormatGUI(kNibName, parent) {
  saveExtendedChunks_ = new QCheckBox(QObject::tr("Save extended chunks"));
  saveExtendedChunks_->setObjectName("saveExtendedChunks");
  lightText(saveExtendedChunks_);
  form()->addRow(QString(), saveExtendedChunks_);
  // One checkbox stands for two settings, chosen by the destination type. The clicked signal isn't
  // emitted by setChecked, so a sync doesn't store the value again.
  QObject::connect(saveExtendedChunks_, &QCheckBox::clicked, this, [this] { saveExtendedChunks(); });
}

void XBatchProcessorAudioFilePCMFormatGUI::syncGUIToBatchProcessor() {
  XBatchProcessorAudioFileCAFFormatGUI::syncGUIToBatchProcessor();
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  // The type decides which of the two settings is shown. For any other type the checkbox keeps its
  // state.
  if (b->destAudioFileTypeID() == XExportMenuItems::code("WAVE"))
    saveExtendedChunks_->setChecked(b->saveWAVEExtendedChunks());
  else if (b->destAudioFileTypeID() == XExportMenuItems::code("AIFF"))
    saveExtendedChunks_->setChecked(b->saveAIFFExtendedChunks());
}

void XBatchProcessorAudioFilePCMFormatGUI::saveExtendedChunks() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  // The checkbox is read once and stored for the current type only; the setting of the other type
  // isn't touched.
  const bool on = saveExtendedChunks_->isChecked();
  if (b->destAudioFileTypeID() == XExportMenuItems::code("WAVE"))
    b->setSaveWAVEExtendedChunks(on);
  else if (b->destAudioFileTypeID() == XExportMenuItems::code("AIFF"))
    b->setSaveAIFFExtendedChunks(on);
}

// ---- MP3 ----

XBatchProcessorAudioFileMP3FormatGUI::XBatchProcessorAudioFileMP3FormatGUI(QWidget* parent)
    : XBatchProcessorAudioFileFormatViewController(kNibName, parent) {
  QStringList rates;
  // The menu follows the order of kBitRates, so an index in the menu is also an index in that
  // table, both when loading and when saving.
  for (int rate : XFileMP3FormatViewController::kBitRates) rates << QObject::tr("%1 kbit/s").arg(rate);
  mp3TypeCntrl_ = addMenu("mp3TypeCntrl", "mp3TypeCntrlText", QObject::tr("Encoding:"),
                          {QObject::tr("Constant bit rate"), QObject::tr("Variable bit rate")}, &mp3TypeCntrlText_);
  mp3VBRQuality_ =
      addMenu("mp3VBRQuality", "mp3VBRQualityText", QObject::tr("VBR quality:"), levels(), &mp3VBRQualityText_);
  mp3MonoStereo_ = addMenu("mp3MonoStereo", "mp3MonoStereoText", QObject::tr("Channels:"),
                           {QObject::tr("Stereo"), QObject::tr("Mono")}, &mp3MonoStereoText_);
  mp3BitRate_ = addMenu("mp3BitRate", "mp3BitRateText", QObject::tr("Bit rate:"), rates, &mp3BitRateText_);
  mp3EngineQuality_ = addMenu("mp3EngineQuality", "mp3EngineQualityText", QObject::tr("Encoder quality:"), levels(),
                              &mp3EngineQualityText_);
  mp3SetDefaults_ = new XButton(QObject::tr("Defaults"));
  mp3SetDefaults_->setObjectName("mp3SetDefaults");
  mp3SetDefaults_->setTitleTextColor(kTitleColor);
  form()->addRow(QString(), mp3SetDefaults_);
  mp3SetDefaults_->setAction([this](XButton*) { mp3SetDefaults(); });
  // Choosing an entry only updates the labels. The encoder defaults change when saveMp3Prms runs,
  // not with each choice.
  for (QComboBox* menu : {mp3TypeCntrl_, mp3VBRQuality_, mp3MonoStereo_, mp3BitRate_, mp3EngineQuality_})
    QObject::connect(menu, &QComboBox::activated, this, [this] { updateMp3CntrlTexts(); });
  loadMp3Prms();
}

void XBatchProcessorAudioFileMP3FormatGUI::loadMp3Prms() {
  const auto& rates = XFileMP3FormatViewController::kBitRates;
  // Any type other than 0 selects "Variable bit rate", the second entry.
  select(mp3TypeCntrl_, XLame_mp3::lameDefaultVBRType() != 0 ? 1 : 0);
  select(mp3VBRQuality_, XLame_mp3::lameDefaultVBRQuality());
  select(mp3MonoStereo_, XLame_mp3::lameDefaultMPEGMode() == XLame_mp3::kMonoMPEGMode ? 1 : 0);
  // The rate is looked up by value, and its position becomes the menu index. A default that isn't
  // in the table leaves the selection as it was.
  const int* at = std::find(std::begin(rates), std::end(rates), XLame_mp3::lameDefaultBitRate());
  if (at != std::end(rates)) select(mp3BitRate_, static_cast<int>(at - std::begin(rates)));
  select(mp3EngineQuality_, XLame_mp3::lameDefaultEngineQuality());
  updateMp3CntrlTexts();
}

void XBatchProcessorAudioFileMP3FormatGUI::saveMp3Prms() {
  const auto& rates = XFileMP3FormatViewController::kBitRates;
  // An empty menu selection has the index -1, so the index is checked against the table before it
  // is used below.
  const int rate = mp3BitRate_->currentIndex();
  XLame_mp3::setLameDefaultVBRType(mp3TypeCntrl_->currentIndex() == 1 ? kVBRTypeOn : 0);
  // With nothing selected, -1 is raised to 0, the best level. The encoder quality is treated the
  // same way.
  XLame_mp3::setLameDefaultVBRQuality(std::max(0, mp3VBRQuality_->currentIndex()));
  XLame_mp3::setLameDefaultEngineQuality(std::max(0, mp3EngineQuality_->currentIndex()));
  // Stereo is stored as kModeNotSet, not as a stereo mode of its own. loadMp3Prms matches this by
  // selecting Stereo for every mode that isn't mono.
  XLame_mp3::setLameDefaultMPEGMode(mp3MonoStereo_->currentIndex() == 1 ? XLame_mp3::kMonoMPEGMode : kModeNotSet);
  XLame_mp3::setLameDefaultBitRate(rate >= 0 && rate < static_cast<int>(std::size(rates)) ? rates[rate]
                                                                                          : kNoBitRateBitRate);
}

void XBatchProcessorAudioFileMP3FormatGUI::updateMp3CntrlTexts() {
  // Refreshes all five labels whichever menu changed, so the menus can share a single handler and
  // loadMp3Prms can use it too.
  showSelectedTitle(mp3TypeCntrl_, mp3TypeCntrlText_);
  showSelectedTitle(mp3VBRQuality_, mp3VBRQualityText_);
  showSelectedTitle(mp3MonoStereo_, mp3MonoStereoText_);
  showSelectedTitle(mp3BitRate_, mp3BitRateText_);
  showSelectedTitle(mp3EngineQuality_, mp3EngineQualityText_);
}
