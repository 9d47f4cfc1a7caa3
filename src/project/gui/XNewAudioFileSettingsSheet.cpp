#include "project/gui/XNewAudioFileSettingsSheet.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/foundation/LocalizedStrings.h"

namespace {

constexpr int kOK = 1000;
constexpr int kCancel = 1001;

QString tr(const char* text) { return QString::fromStdString(LocalizedString(kDefaultLocalizationTable, text, "")); }

// The entries of a choice: (title, value); -1 is the source's value.
void fill(QComboBox* box, std::initializer_list<std::pair<const char*, int32_t>> entries) {
  for (const auto& [title, value] : entries) box->addItem(tr(title), value);
}

// Selects the value, adding it when the list lacks it (a source's odd rate).
void select(QComboBox* box, int32_t value) {
  int i = box->findData(value);
  if (i < 0) {
    box->addItem(QString::number(value), value);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

}  // namespace

XNewAudioFileSettingsSheet::XNewAudioFileSettingsSheet(QWidget* ownerWindow)
    : dialog_(std::make_unique<QDialog>(ownerWindow)) {
  dialog_->setWindowTitle(tr("New Audio File"));
  dialog_->setWindowModality(ownerWindow ? Qt::WindowModal : Qt::ApplicationModal);
  name_ = new QLineEdit(dialog_.get());
  name_->setObjectName("fileName");
  rate_ = new QComboBox(dialog_.get());
  rate_->setObjectName("sampleRate");
  fill(rate_, {{"As Source", -1}, {"22050", 22050}, {"32000", 32000}, {"44100", 44100}, {"48000", 48000},
               {"88200", 88200}, {"96000", 96000}, {"176400", 176400}, {"192000", 192000}});
  bits_ = new QComboBox(dialog_.get());
  bits_->setObjectName("bitDepth");
  fill(bits_, {{"As Source", -1}, {"16 bit", 16}, {"24 bit", 24}, {"32 bit", 32}, {"32 bit float", -32}});
  channels_ = new QComboBox(dialog_.get());
  channels_->setObjectName("numOfChannels");
  fill(channels_, {{"As Source", -1}, {"Mono", 1}, {"Stereo", 2}});
  auto* form = new QFormLayout;
  form->addRow(tr("File Name:"), name_);
  form->addRow(tr("Sample Rate:"), rate_);
  form->addRow(tr("Bit Depth:"), bits_);
  form->addRow(tr("Channels:"), channels_);
  ok_ = new QPushButton(tr("OK"), dialog_.get());
  ok_->setDefault(true);
  cancel_ = new QPushButton(tr("Cancel"), dialog_.get());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* all = new QVBoxLayout(dialog_.get());
  all->addLayout(form);
  all->addLayout(buttons);
  QObject::connect(ok_, &QPushButton::clicked, dialog_.get(), [this] { end(kOK); });
  QObject::connect(cancel_, &QPushButton::clicked, dialog_.get(), [this] { end(kCancel); });
  QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), [this] {
    if (completion_) end(kCancel);
  });
}

XNewAudioFileSettingsSheet::~XNewAudioFileSettingsSheet() = default;

void XNewAudioFileSettingsSheet::registerSheet(QWidget* ownerWindow) {
  QPointer<QWidget> owner(ownerWindow);
  setFactory([owner] { return Ref<XNewAudioFileSettingsDLG>(makeRef<XNewAudioFileSettingsSheet>(owner.data())); });
}

void XNewAudioFileSettingsSheet::setSheetOwner(const CfRef&) {}

std::string XNewAudioFileSettingsSheet::fileName() const { return name_->text().toStdString(); }
void XNewAudioFileSettingsSheet::setFileName(const std::string& name) { name_->setText(QString::fromStdString(name)); }
int32_t XNewAudioFileSettingsSheet::numOfChannelsValue() const { return channels_->currentData().toInt(); }
int32_t XNewAudioFileSettingsSheet::bitDepthValue() const { return bits_->currentData().toInt(); }
int32_t XNewAudioFileSettingsSheet::sampleRateValue() const { return rate_->currentData().toInt(); }
void XNewAudioFileSettingsSheet::setSampleRateValue(int32_t value) { select(rate_, value); }
void XNewAudioFileSettingsSheet::setBitDepthValue(int32_t value) { select(bits_, value); }
void XNewAudioFileSettingsSheet::setNumOfChannelsValue(int32_t value) { select(channels_, value); }

void XNewAudioFileSettingsSheet::beginSheet(std::function<void(int response)> completion) {
  completion_ = std::move(completion);
  dialog_->open();
}

void XNewAudioFileSettingsSheet::end(int response) {
  response_ = response;
  // Kept alive until the completion has run: it may drop the last reference.
  Ref<XNewAudioFileSettingsSheet> keep = Ref<XNewAudioFileSettingsSheet>::retain(this);
  std::function<void(int)> completion = std::move(completion_);
  completion_ = nullptr;
  dialog_->hide();
  if (completion) completion(response);
}
