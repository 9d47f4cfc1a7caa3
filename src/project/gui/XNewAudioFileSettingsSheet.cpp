/*
 * Builds the settings dialog for a new audio file and turns its controls into plain values: name,
 * sample rate, bit depth and channel count. Menu rows carry tags, which XNewAudioFileSettingsDLG
 * translates to and from values, so getters read the selected tag and setters look one up.
 * beginSheet() stores a completion and opens the dialog without blocking; OK, Cancel and a
 * rejected dialog all lead to end(), which delivers the response.
 */
#include "project/gui/XNewAudioFileSettingsSheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XBackSquareView.h"

namespace {

// The response codes passed to the completion, distinct from QDialog's own Accepted and Rejected.
constexpr int kOK = 1000;
constexpr int kCancel = 1001;
using DLG = XNewAudioFileSettingsDLG;

QString tr(const char* text) { return QString::fromStdString(LocalizedString(kDefaultLocalizationTable, text, "")); }

// The entries of a menu: (title, tag); tag 0 is the as-the-source item.
void fill(QComboBox* box, bool withAsSource, std::initializer_list<std::pair<const char*, int>> entries) {
  box->clear();
  for (const auto& [title, tag] : entries)
    if (tag != 0 || withAsSource) box->addItem(tr(title), tag);
}

// Selects the item of the tag, else the item of the fallback tag.
void selectTag(QComboBox* box, int tag, int fallback) {
  // Looked up by tag because row numbers shift with the as-the-source item: 8000 Hz (tag 2) is row
  // 1 with it and row 0 without. If neither tag is present, the selection stays as it was.
  int i = box->findData(tag);
  if (i < 0) i = box->findData(fallback);
  if (i >= 0) box->setCurrentIndex(i);
}

// The box takes ownership of the layout, and setLayout() also makes the layout's controls children
// of the box.
QWidget* group(QWidget* parent, QLayout* content) {
  auto* box = new QWidget(parent);
  box->setLayout(content);
  XBackSquareView::installBackSquareView(box);
  return box;
}

}  // namespace

XNewAudioFileSettingsSheet::XNewAudioFileSettingsSheet(QWidget* ownerWindow)
    : dialog_(std::make_unique<QDialog>(ownerWindow)) {
  dialog_->setObjectName("XNewAudioFileSettingsDLG");
  dialog_->setWindowTitle(tr("New Audio File"));
  // With an owner only that window is blocked; without one the whole application is.
  dialog_->setWindowModality(ownerWindow ? Qt::WindowModal : Qt::ApplicationModal);
  QPalette back = dialog_->palette();
  back.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
  dialog_->setPalette(back);
  dialog_->setAutoFillBackground(true);

  // The controls are created without a parent and get one when their layout is installed below, so
  // deleting dialog_ deletes them too.
  name_ = new QLineEdit;
  name_->setObjectName("fileName");
  auto* nameForm = new QFormLayout;
  nameForm->addRow(tr("File Name:"), name_);

  preset_ = new QComboBox;
  preset_->setObjectName("srcPresetValue");
  freeRate_ = new QLineEdit;
  freeRate_->setObjectName("sampleRate");
  // At most eight digits can be typed, which always fits an int32_t; the clamp in
  // sampleRateEdited() narrows the range further.
  freeRate_->setValidator(new QIntValidator(0, 99999999, freeRate_));
  usesPreset_ = new QRadioButton(tr("Preset:"));
  usesPreset_->setObjectName("srcUsesPresetValue");
  usesFree_ = new QRadioButton(tr("Other (Hz):"));
  usesFree_->setObjectName("srcSRUsesFreeValue");
  auto* radios = new QButtonGroup(dialog_.get());
  radios->addButton(usesPreset_);
  radios->addButton(usesFree_);
  auto* rateForm = new QFormLayout;
  rateForm->addRow(usesPreset_, preset_);
  rateForm->addRow(usesFree_, freeRate_);

  bits_ = new QComboBox;
  bits_->setObjectName("bitDepth");
  channels_ = new QComboBox;
  channels_->setObjectName("numOfChannels");
  auto* formatForm = new QFormLayout;
  formatForm->addRow(tr("Bit Depth:"), bits_);
  formatForm->addRow(tr("Channels:"), channels_);

  ok_ = new QPushButton(tr("OK"));
  ok_->setObjectName("okButton");
  ok_->setDefault(true);
  cancel_ = new QPushButton(tr("Cancel"));
  cancel_->setObjectName("cancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* all = new QVBoxLayout(dialog_.get());
  all->addWidget(group(dialog_.get(), nameForm));
  all->addWidget(group(dialog_.get(), rateForm));
  all->addWidget(group(dialog_.get(), formatForm));
  all->addLayout(buttons);
  fillMenus();

  // Load: the factory values, the preset rate, then each menu at its first item.
  setSampleRateValue(44100);
  setNumOfChannelsValue(2);
  setBitDepthValue(24);
  usesPreset_->setChecked(true);
  // Row 0 is As Source when that option is on, otherwise 8000 Hz, 8 bit and Mono. These calls
  // replace the menu selections made just above, while the free rate field keeps its own text.
  preset_->setCurrentIndex(0);
  bits_->setCurrentIndex(0);
  channels_->setCurrentIndex(0);

  QObject::connect(freeRate_, &QLineEdit::editingFinished, dialog_.get(), [this] { sampleRateEdited(); });
  QObject::connect(ok_, &QPushButton::clicked, dialog_.get(), [this] { end(kOK); });
  QObject::connect(cancel_, &QPushButton::clicked, dialog_.get(), [this] { end(kCancel); });
  // Covers Escape and closing the window. Once end() has taken the completion this does nothing,
  // so no second response is sent.
  QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), [this] {
    if (completion_) end(kCancel);
  });
}

// Defined here, where QDialog is a complete type, as the unique_ptr needs to delete it.
XNewAudioFileSettingsSheet::~XNewAudioFileSettingsSheet() = default;

void XNewAudioFileSettingsSheet::fillMenus() {
  fill(preset_, withAsSourceOption_,
       {{"As Source", 0},
        {"8000 Hz", 2},
        {"16000 Hz", 3},
        {"22050 Hz", 4},
        {"32000 Hz", 5},
        {"44100 Hz", 6},
        {"48000 Hz", 7},
        {"96000 Hz", 8},
        {"192000 Hz", 9}});
  fill(bits_, withAsSourceOption_,
       {{"As Source", 0},
        {"8 bit", 2},
        {"16 bit", 3},
        {"24 bit", 4},
        {"32 bit", 5},
        {"32 bit float", 6},
        {"64 bit", 7},
        {"64 bit float", 8}});
  fill(channels_, withAsSourceOption_, {{"As Source", 0}, {"Mono", 2}, {"Stereo", 3}});
}

void XNewAudioFileSettingsSheet::setWithAsSourceOption(bool on) {
  if (on == withAsSourceOption_) return;
  // Read before fillMenus(), because clearing the menus loses their selections. A value whose tag
  // is missing from the rebuilt menu then lands on the fallback given to selectTag().
  const int32_t rate = sampleRateValue(), bits = bitDepthValue(), channels = numOfChannelsValue();
  withAsSourceOption_ = on;
  fillMenus();
  setSampleRateValue(rate);
  setBitDepthValue(bits);
  setNumOfChannelsValue(channels);
}

void XNewAudioFileSettingsSheet::registerSheet(QWidget* ownerWindow) {
  // A factory call may come after the window has been destroyed; the QPointer is null by then, and
  // the sheet is made without an owner.
  QPointer<QWidget> owner(ownerWindow);
  setFactory([owner] { return Ref<XNewAudioFileSettingsDLG>(makeRef<XNewAudioFileSettingsSheet>(owner.data())); });
}

// The argument is ignored: the owner is fixed when the dialog is constructed.
void XNewAudioFileSettingsSheet::setSheetOwner(const CfRef&) {}

std::string XNewAudioFileSettingsSheet::fileName() const { return name_->text().toStdString(); }
void XNewAudioFileSettingsSheet::setFileName(const std::string& name) { name_->setText(QString::fromStdString(name)); }

int32_t XNewAudioFileSettingsSheet::sampleRateValue() const {
  // The checked radio button decides which control counts; the other one keeps its content but is
  // not read.
  if (usesFree_->isChecked()) return freeRate_->text().toInt();
  return DLG::sampleRateForTag(preset_->currentData().toInt());
}

void XNewAudioFileSettingsSheet::setSampleRateValue(int32_t value) {
  // Fills both the free field and the preset menu but leaves the radio buttons alone. For 48000
  // the field reads 48000 and tag 7 is looked up; a rate with no preset row selects 44100 Hz (tag
  // 6) in the menu, while the field shows the clamped rate.
  freeRate_->setText(value == -1 ? QStringLiteral("44100") : QString::number(DLG::clampedSampleRate(value)));
  selectTag(preset_, DLG::tagForSampleRate(value), 6);
}

void XNewAudioFileSettingsSheet::sampleRateEdited() {
  freeRate_->setText(QString::number(DLG::clampedSampleRate(freeRate_->text().toLongLong())));
}

int32_t XNewAudioFileSettingsSheet::bitDepthValue() const { return DLG::bitDepthForTag(bits_->currentData().toInt()); }
// Tag 4, 24 bit, is the fallback.
void XNewAudioFileSettingsSheet::setBitDepthValue(int32_t value) { selectTag(bits_, DLG::tagForBitDepth(value), 4); }

int32_t XNewAudioFileSettingsSheet::numOfChannelsValue() const {
  return DLG::numOfChannelsForTag(channels_->currentData().toInt());
}
void XNewAudioFileSettingsSheet::setNumOfChannelsValue(int32_t value) {
  // Tag 3, Stereo, is the fallback.
  selectTag(channels_, DLG::tagForNumOfChannels(value), 3);
}

void XNewAudioFileSettingsSheet::beginSheet(std::function<void(int response)> completion) {
  // Must be set before the dialog opens, since the rejected handler acts only while a completion
  // is stored.
  completion_ = std::move(completion);
  dialog_->open();
}

void XNewAudioFileSettingsSheet::end(int response) {
  response_ = response;
  // Kept alive until the completion has run: it may drop the last reference.
  Ref<XNewAudioFileSettingsSheet> keep = Ref<XNewAudioFileSettingsSheet>::retain(this);
  // Moved out and cleared before it runs, so the completion can call beginSheet() again without
  // its new completion being wiped afterwards.
  std::function<void(int)> completion = std::move(completion_);
  completion_ = nullptr;
  // Hidden first, so the sheet is no longer on screen if the completion opens another window.
  dialog_->hide();
  if (completion) completion(response);
}
