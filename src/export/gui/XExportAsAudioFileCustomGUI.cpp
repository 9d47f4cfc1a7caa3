/*
 * Builds the format settings views, shows the one that suits the chosen file type and turns the
 * menus and fields into export values. The constructor creates the widgets first, then fills them
 * from a process-wide set of remembered values, and sets the file type last. A type change goes
 * through setDestAudioFileTypeID, which also tells the save panel, while switchFileFormatView
 * swaps the visible view. The getters read the widgets on demand, and saveCurrentValues puts the
 * PCM choices back into the shared set and stores the MP3 ones.
 */
#include "export/gui/XExportAsAudioFileCustomGUI.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/XFrameworkManager.h"
#include "export/XLame_mp3.h"
#include "export/gui/XExportMenuItems.h"
#include "export/gui/XExportSavePanel.h"
#include "export/gui/XFileFormatViewController.h"
#include "export/gui/XFileMP3FormatViewController.h"
#include "ui/controls/XControlNames.h"

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
// Indexed by the item of the pcmBitDepth menu, so the order must match the titles in buildViews;
// -32 is 32-bit float.
constexpr int32_t kBitDepths[] = {8, 16, 24, 32, -32};
// The preset menu's rates by index (0 the source's); others 44100.
constexpr int kPresetRates[] = {0, 44100, 8000, 16000, 22050, 32000, 44100, 48000, 96000, 192000};

// What the views of the run open with.
struct Remembered {
  // Menu items are kept by index: 1 is 16-bit here, presetItem 0 is the source's rate and
  // qualityItem 3 is "Best".
  int bitDepthItem = 1;
  bool usesPreset = true;
  int presetItem = 0;
  int freeRate = 44100;
  int qualityItem = 3;
  bool dither = true;
};
// One instance for the whole process, returned by reference, so that changes through it reach
// every view created later.
Remembered& remembered() {
  static Remembered r;
  return r;
}

using XExportMenuItems::popUp;

QLabel* textOf(QComboBox* box) {
  auto* text = new QLabel(box->currentText());
  text->setObjectName(box->objectName() + "Text");
  // Keeps the label equal to the box's choice, whether the user or the code changes it.
  QObject::connect(box, &QComboBox::currentTextChanged, text, &QLabel::setText);
  return text;
}

}  // namespace

void XExportAsAudioFileCustomGUI::forgetRememberedValues() { remembered() = Remembered{}; }

XExportAsAudioFileCustomGUI::XExportAsAudioFileCustomGUI(int64_t sourceSampleRate, uint32_t preferredAudioFileTypeID,
                                                         uint64_t preferredSampleRate, bool withITunesPlus,
                                                         QWidget* parent)
    : XExportAsAudioFileGUI(withITunesPlus, parent), sourceSampleRate_(sourceSampleRate) {
  setObjectName("XExportAsAudioFileCustomGUI");
  buildViews();
  setUp();
  currentViewID_ = -1;
  Remembered& r = remembered();
  // r is the shared set itself, so a preferred rate is also what later views open with, even if
  // this one is never confirmed.
  if (preferredSampleRate != 0) {
    r.usesPreset = false;
    r.freeRate = int(preferredSampleRate);
  }
  preferredSampleRate_ = preferredSampleRate;
  pcmBitDepth_->setCurrentIndex(r.bitDepthItem);
  (r.usesPreset ? usesPreset_ : usesFree_)->setChecked(true);
  pcmSRPresetValue_->setCurrentIndex(r.presetItem);
  pcmSRFreeValue_->setText(QString::number(r.freeRate));
  pcmSRQuality_->setCurrentIndex(r.qualityItem);
  applyDither_->setChecked(r.dither);
  // Without a source rate, the remembered free rate stands in for it, so "As the source" still has
  // a rate to give.
  if (sourceSampleRate_ == 0) sourceSampleRate_ = r.freeRate;
  rateField_->setStringValue(QString::number(sourceSampleRate_));
  setMP3PrmsToDefaults();
  setDestAudioFileTypeID(preferredAudioFileTypeID != 0 ? preferredAudioFileTypeID : uint32_t(0x41494646u));
}

void XExportAsAudioFileCustomGUI::buildViews() {
  auto* pcm = new QWidget;
  pcm->setObjectName("pcmFileFormatView");
  auto* form = new QFormLayout(pcm);
  pcmBitDepth_ = popUp("pcmBitDepth", {"8-bit", "16-bit", "24-bit", "32-bit integer", "32-bit float"});
  pcmBitDepthText_ = textOf(pcmBitDepth_);
  form->addRow(QObject::tr("Bit depth:"), pcmBitDepth_);
  usesPreset_ = new QRadioButton(QObject::tr("Preset:"));
  usesPreset_->setObjectName("pcmSRUsesPresetValue");
  usesFree_ = new QRadioButton(QObject::tr("Other (Hz):"));
  usesFree_->setObjectName("pcmSRUsesFreeValue");
  // The two buttons sit in different form rows; the group makes them exclude each other whatever
  // their parents are.
  auto* radios = new QButtonGroup(this);
  radios->addButton(usesPreset_);
  radios->addButton(usesFree_);
  // The null entry holds index 1, so "8000 Hz" is item 2, as in kPresetRates. Adding or moving an
  // entry means changing both lists.
  pcmSRPresetValue_ = popUp("pcmSRPresetValue", {"As the source", nullptr, "8000 Hz", "16000 Hz", "22050 Hz",
                                                 "32000 Hz", "44100 Hz", "48000 Hz", "96000 Hz", "192000 Hz"});
  form->addRow(usesPreset_, pcmSRPresetValue_);
  pcmSRFreeValue_ = new QLineEdit;
  pcmSRFreeValue_->setObjectName("pcmSRFreeValue");
  // Wider than the accepted 8000 to 192000, so that out-of-range numbers can be typed in full;
  // pcmSRFreeValueEdited corrects them once editing ends.
  pcmSRFreeValue_->setValidator(new QIntValidator(0, 99999999, pcmSRFreeValue_));
  XControlNames::nameAfter(usesFree_->text(), {pcmSRFreeValue_});
  rateField_ = new XTextControl;
  rateField_->setObjectName("pcmSampleRateTextControl");
  rateField_->setTextControlDelegate(this);
  auto* free = new QHBoxLayout;
  free->addWidget(pcmSRFreeValue_, 1);
  free->addWidget(rateField_);
  form->addRow(usesFree_, free);
  pcmSRQuality_ = popUp("pcmSRQuality", {"Low", "Medium", "High", "Best"});
  pcmSRQualityText_ = textOf(pcmSRQuality_);
  form->addRow(QObject::tr("Conversion quality:"), pcmSRQuality_);
  applyDither_ = new QCheckBox(QObject::tr("Dither"));
  applyDither_->setObjectName("applyDither");
  saveExtendedChunks_ = new QCheckBox(QObject::tr("Save extended chunks"));
  saveExtendedChunks_->setObjectName("saveExtendedChunks");
  form->addRow(QString(), applyDither_);
  form->addRow(QString(), saveExtendedChunks_);

  mp3View_ = new XFileMP3FormatViewController;
  auto* texts = new QWidget;
  auto* textRow = new QHBoxLayout(texts);
  // Same order as in updateMp3CntrlTexts, which fills the labels by the same index.
  QComboBox* mp3Menus[] = {mp3View_->mp3TypeCntrl(), mp3View_->mp3VBRQuality(), mp3View_->mp3MonoStereo(),
                           mp3View_->mp3BitRate(), mp3View_->mp3EngineQuality()};
  for (size_t i = 0; i < mp3Texts_.size(); ++i) {
    mp3Texts_[i] = new QLabel;
    mp3Texts_[i]->setObjectName(mp3Menus[i]->objectName() + "Text");
    mp3Texts_[i]->setVisible(false);
    textRow->addWidget(mp3Texts_[i]);
    // activated fires only for the user's choices, so code that sets these menus has to call
    // updateMp3CntrlTexts itself, as setMP3PrmsToDefaults does.
    QObject::connect(mp3Menus[i], &QComboBox::activated, this, [this] { updateMp3CntrlTexts(); });
  }
  mp3View_->layout()->addWidget(texts);
  auto* empty = new QWidget;
  empty->setObjectName("emptyFileFormatView");
  // Slot 2 stays null, and viewFor never picks it. The FLAC view is kept outside the array because
  // it shares kEmptyView with the empty one.
  views_ = {pcm, mp3View_, nullptr, empty};
  flacView_ = new XFileFLACFormatViewController;
  for (QWidget* v : {pcm, static_cast<QWidget*>(mp3View_), empty, static_cast<QWidget*>(flacView_)}) {
    audioFilePrmsViewContainer()->addWidget(v);
    v->setVisible(false);
  }

  // As activated ignores changes made by code, restoring a remembered 24-bit depth with dither on
  // does not clear the dither box.
  QObject::connect(pcmBitDepth_, &QComboBox::activated, this, [this] { pcmBitDepthChosen(); });
  QObject::connect(pcmSRFreeValue_, &QLineEdit::editingFinished, this, [this] { pcmSRFreeValueEdited(); });
}

void XExportAsAudioFileCustomGUI::setDestAudioFileTypeID(uint32_t type) {
  XExportAsAudioFileGUI::setDestAudioFileTypeID(type);
  // Passes on the type the base class now reports rather than the argument. The panel is held in a
  // QPointer, so one already deleted reads as null.
  if (savePanel_) savePanel_->followType(destAudioFileTypeID());
}

QWidget* XExportAsAudioFileCustomGUI::viewFor(int viewID) const {
  if (viewID == kMP3View) return views_[kMP3View];
  // kEmptyView stands for two widgets, told apart by the current type, so the type must be set
  // before the view is looked up. An ID that is neither this nor kMP3View gets the PCM view.
  if (viewID == kEmptyView)
    return destAudioFileTypeID() == uint32_t(FourCharCode("flac")) ? flacView_ : views_[kEmptyView];
  return views_[kPCMView];
}

void XExportAsAudioFileCustomGUI::switchFileFormatView(int viewID) {
  // Until buildViews has run there is nothing to show, and the call changes nothing.
  if (views_[0] == nullptr) return;
  QWidget* next = viewFor(viewID);
  currentViewID_ = viewID;
  // Widgets are compared, not IDs: going from FLAC to another type under kEmptyView keeps the ID
  // but still has to swap the view.
  if (next == shownView_) return;
  if (shownView_) shownView_->setVisible(false);
  shownView_ = next;
  next->setVisible(true);
}

void XExportAsAudioFileCustomGUI::setPreferredSampleRate(uint64_t rate) {
  preferredSampleRate_ = rate;
  // 0 means no preference and leaves the controls as they are. Another rate selects the free field
  // and is remembered for later views at once.
  if (rate == 0) return;
  remembered().freeRate = int(rate);
  usesFree_->setChecked(true);
  pcmSRFreeValue_->setText(QString::number(rate));
  rateField_->setStringValue(QString::number(rate));
}

void XExportAsAudioFileCustomGUI::setPreferredAudioFileTypeID(uint32_t type) { setDestAudioFileTypeID(type); }

void XExportAsAudioFileCustomGUI::setSavePanel(XExportSavePanel* panel) {
  savePanel_ = panel;
  if (!savePanel_) return;
  savePanel_->setTypeMenu(audioFileFormatCntrl(), [this](uint32_t t) { setDestAudioFileTypeID(t); });
  // Setting the current type again makes the newly attached panel follow it straight away.
  setDestAudioFileTypeID(destAudioFileTypeID());
}

int64_t XExportAsAudioFileCustomGUI::bitDepth() const {
  // The FLAC view has its own depth menu, which counts only while that view is shown.
  if (shownView_ && shownView_ == flacView_) return flacView_->bitDepth();
  const int i = pcmBitDepth_->currentIndex();
  // A menu without a selection has index -1 and gives 16.
  return i >= 0 && i < int(std::size(kBitDepths)) ? kBitDepths[i] : 16;
}

int64_t XExportAsAudioFileCustomGUI::sampleRate() const {
  // A free rate out of range is not clamped here but replaced by the source's: 96000 is returned
  // as it is, while 5000 or an empty field gives sourceSampleRate_.
  if (usesFree_->isChecked()) {
    const int free = pcmSRFreeValue_->text().toInt();
    return free >= kMinRate && free <= kMaxRate ? free : sourceSampleRate_;
  }
  const int i = pcmSRPresetValue_->currentIndex();
  if (i == 0) return sourceSampleRate_;
  return i > 0 && i < int(std::size(kPresetRates)) ? kPresetRates[i] : 44100;
}

int64_t XExportAsAudioFileCustomGUI::srcQuality() const {
  return std::min(3, std::max(0, pcmSRQuality_->currentIndex()));
}

bool XExportAsAudioFileCustomGUI::mustApplyDither() const { return applyDither_->isChecked(); }

// Only ever switches dither off: going from 24-bit back to 16-bit does not tick the box again.
void XExportAsAudioFileCustomGUI::pcmBitDepthChosen() {
  // 24 bits and more need no dither.
  if (pcmBitDepth_->currentIndex() >= 2) applyDither_->setChecked(false);
}

// 500 becomes 8000 and 200000 becomes 192000. rateField_ keeps its own value here, whereas
// textControlDone sets both.
void XExportAsAudioFileCustomGUI::pcmSRFreeValueEdited() {
  const int rate = pcmSRFreeValue_->text().toInt();
  if (rate < kMinRate)
    pcmSRFreeValue_->setText(QString::number(kMinRate));
  else if (rate > kMaxRate)
    pcmSRFreeValue_->setText(QString::number(kMaxRate));
}

int64_t XExportAsAudioFileCustomGUI::textControlType(XTextControl*) { return XTextControl::kIntegerType; }

void XExportAsAudioFileCustomGUI::textControlDone(XTextControl* field, const QString& stringValue) {
  if (field != rateField_) return;
  // Text that is no number parses as 0 and so ends up as 8000.
  const QString rate = QString::number(std::clamp(stringValue.toLongLong(), 8000LL, 192000LL));
  rateField_->setStringValue(rate);
  pcmSRFreeValue_->setText(rate);
}

void XExportAsAudioFileCustomGUI::setMP3PrmsToDefaults() {
  // Loading sets the menus first; the labels are then refreshed from them.
  mp3View_->loadMP3Prms();
  updateMp3CntrlTexts();
}

void XExportAsAudioFileCustomGUI::saveMP3PrmsToDefaults() {
  mp3View_->saveMP3Prms();
  // Written to the user defaults at once.
  if (Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager()) manager->saveDefaultSettings();
}

void XExportAsAudioFileCustomGUI::updateMp3CntrlTexts() {
  QComboBox* menus[] = {mp3View_->mp3TypeCntrl(), mp3View_->mp3VBRQuality(), mp3View_->mp3MonoStereo(),
                        mp3View_->mp3BitRate(), mp3View_->mp3EngineQuality()};
  for (size_t i = 0; i < mp3Texts_.size(); ++i) mp3Texts_[i]->setText(menus[i]->currentText());
}

void XExportAsAudioFileCustomGUI::saveCurrentValues() {
  // Writes into the shared set. Views already open keep their values, as the set is read only
  // during construction.
  Remembered& r = remembered();
  r.bitDepthItem = pcmBitDepth_->currentIndex();
  r.usesPreset = usesPreset_->isChecked();
  r.presetItem = pcmSRPresetValue_->currentIndex();
  r.freeRate = pcmSRFreeValue_->text().toInt();
  r.qualityItem = pcmSRQuality_->currentIndex();
  r.dither = applyDither_->isChecked();
  saveMP3PrmsToDefaults();
}
