/*
 * Builds the dialog common to both directions of a sample dump and moves values between its
 * controls and the sampler. Handing it a sampler builds the window and fills the controls; edits
 * then stay in the dialog until the go-ahead button runs the subclass's write-back and, after it,
 * confirm(). Cancelling skips the write-back. The window is built once, on demand, so the methods
 * that read a pop-up without a null check need loadWindow() to have run.
 */
#include "midi/gui/XMIDISDSDLG.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "midi/XSDSSampler.h"
#include "midi/gui/XMIDIPortController.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XControlNames.h"

XMIDISDSDLG::XMIDISDSDLG(const QString& title, const QString& actionTitle)
    : title_(title),
      actionTitle_(actionTitle),
      inController_(std::make_unique<XMIDIPortController>()),
      outController_(std::make_unique<XMIDIPortController>()) {}

// The port controllers go before the window that owns their pop-ups. The destructor lives here
// because the header only forward-declares QDialog and XMIDIPortController, and unique_ptr needs
// the full types to delete them.
XMIDISDSDLG::~XMIDISDSDLG() {
  inController_.reset();
  outController_.reset();
  window_.reset();
}

// Repeat calls return at once, so callers need not check. The controls are children of window_ and
// die with it; the raw pointers kept here own nothing.
bool XMIDISDSDLG::loadWindow() {
  if (window_) return true;
  window_ = std::make_unique<QDialog>();
  window_->setWindowTitle(title_);
  auto* root = new QVBoxLayout(window_.get());
  for (auto*& c : containers_) {
    c = new QWidget(window_.get());
    root->addWidget(c);
    XBackSquareView::installBackSquareView(c);
  }
  auto portRow = [&](QWidget* panel, const QString& label, QComboBox*& devices, QComboBox*& channels) {
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(label, panel));
    devices = new QComboBox(panel);
    channels = new QComboBox(panel);
    row->addWidget(devices);
    row->addWidget(channels);
    // chopped(1) drops the colon of the label, so "MIDI In:" names the box "MIDI In device".
    XControlNames::nameAfter(tr("%1 device").arg(label.chopped(1)), {devices});
    XControlNames::nameAfter(tr("%1 channel").arg(label.chopped(1)), {channels});
  };
  portRow(containers_[0], tr("MIDI In:"), inDevices_, inChannels_);
  portRow(containers_[1], tr("MIDI Out:"), outDevices_, outChannels_);

  auto* numberRow = new QHBoxLayout(containers_[2]);
  numberRow->addWidget(new QLabel(tr("Sample number:"), containers_[2]));
  sampleNumberValueCntrl_ = new XTextControl(containers_[2]);
  sampleNumberValueCntrl_->setTextControlType(XTextControl::kIntegerType);
  sampleNumberValueCntrl_->setTextControlDelegate(this);
  sampleNumberValueText_ = new QLabel(containers_[2]);
  sampleNumberValueStepper_ = new QSpinBox(containers_[2]);
  sampleNumberValueStepper_->setRange(0, 127);
  numberRow->addWidget(sampleNumberValueCntrl_);
  numberRow->addWidget(sampleNumberValueText_);
  numberRow->addWidget(sampleNumberValueStepper_);
  XControlNames::nameAfter(tr("Sample number:"), {sampleNumberValueCntrl_, sampleNumberValueStepper_});
  connect(sampleNumberValueStepper_, &QSpinBox::valueChanged, this, [this](int v) {
    // filling_ tells a step made by the user from one that setSampleNumberValue() makes itself.
    if (!filling_) setSampleNumberValue(static_cast<uint32_t>(v));
  });

  auto* own = new QVBoxLayout(containers_[3]);
  auto* deviceRow = new QHBoxLayout;
  deviceRow->addWidget(new QLabel(tr("Device ID:"), containers_[3]));
  deviceIDCntrl_ = new QComboBox(containers_[3]);
  // The item index is the device ID, which lets the fill and the write-back use currentIndex()
  // directly.
  for (int i = 0; i < 128; ++i) deviceIDCntrl_->addItem(QString::number(i));
  deviceRow->addWidget(deviceIDCntrl_);
  deviceRow->addWidget(new QLabel(tr("Loop offset:"), containers_[3]));
  loopOffsetCntrl_ = new QComboBox(containers_[3]);
  loopOffsetCntrl_->addItems({"-1", "0", "+1"});
  deviceRow->addWidget(loopOffsetCntrl_);
  XControlNames::nameAfter(tr("Device ID:"), {deviceIDCntrl_});
  XControlNames::nameAfter(tr("Loop offset:"), {loopOffsetCntrl_});
  own->addLayout(deviceRow);
  // Called while the window is built and not from the constructor, where the subclass's override
  // would not be reached yet.
  addOwnControls(own);

  auto* buttons = new QHBoxLayout(containers_[4]);
  cancelButton_ = new QPushButton(tr("Cancel"), containers_[4]);
  actionButton_ = new QPushButton(actionTitle_, containers_[4]);
  actionButton_->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(actionButton_);
  connect(actionButton_, &QPushButton::clicked, this, [this] { goButton(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
  // Escape or the close box counts as a cancel too.
  connect(window_.get(), &QDialog::rejected, this, [this] { cancel(); });

  inController_->setMidiPortMenu(inDevices_);
  inController_->setMidiChannelMenu(inChannels_);
  outController_->setMidiPortMenu(outDevices_);
  outController_->setMidiChannelMenu(outChannels_);
  return true;
}

void XMIDISDSDLG::setSDSSampler(XSDSSampler* sampler) {
  sampler_ = sampler;
  loadWindow();
  // A null sampler is allowed: the window exists, but its controls keep what they show. Past this
  // line fillOwnControls() may use the sampler unchecked.
  if (!sampler_) return;
  setSampleNumberValue(sampler_->sampleNumber());
  deviceIDCntrl_->setCurrentIndex(sampler_->deviceID());
  fillOwnControls();
  const int32_t offset = sampler_->loopOffset();
  // Maps the offset to its item: -1 to index 0, 1 to index 2, and 0 or another value to index 1.
  // writeLoopOffset() holds the reverse table.
  loopOffsetCntrl_->setCurrentIndex(offset == -1 ? 0 : offset == 1 ? 2 : 1);
}

void XMIDISDSDLG::setMidiPorts(const Ref<XMIDIInPort>& in, const Ref<XMIDIOutPort>& out) {
  // Works before the window is built, as both controllers exist from the constructor on.
  inController_->setMidiPort(in);
  outController_->setMidiPort(out);
}

void XMIDISDSDLG::showWindow() {
  loadWindow();
  window_->setWindowModality(Qt::ApplicationModal);
  window_->show();
}

void XMIDISDSDLG::closeWindow() {
  if (window_ && window_->isVisible()) {
    // Hiding a dialog is no cancel.
    const QSignalBlocker block(window_.get());
    window_->hide();
  }
}

bool XMIDISDSDLG::isVisible() const { return window_ && window_->isVisible(); }

void XMIDISDSDLG::setSampleNumberValue(uint32_t v) {
  sampleNumberValue_ = v;
  if (sampleNumberValueText_) sampleNumberValueText_->setText(QString::asprintf("%d", static_cast<int>(v)));
  // A number above the stepper's range shows in the text alone: 300 reads "300" while the stepper
  // stays where it was, instead of being clamped to 127.
  if (sampleNumberValueStepper_ && v <= 127) {
    filling_ = true;
    sampleNumberValueStepper_->setValue(static_cast<int>(v));
    filling_ = false;
  }
}

void XMIDISDSDLG::goButton() {
  // The values must reach the sampler first, because confirm() starts the transfer with them.
  sendCntrlValuesToSDSSampler();
  confirm();
}

void XMIDISDSDLG::cancel() { cancelled(); }

void XMIDISDSDLG::writeSampleNumber() {
  // Keeps the low 16 bits, so 70000 would be written as 4464.
  if (sampler_) sampler_->setSampleNumber(static_cast<uint16_t>(sampleNumberValue_ & 0xFFFF));
}

void XMIDISDSDLG::writeDeviceID() {
  // The index is -1 when nothing is selected; the sampler then keeps its device ID.
  if (sampler_ && deviceIDCntrl_->currentIndex() >= 0)
    sampler_->setDeviceID(static_cast<uint8_t>(deviceIDCntrl_->currentIndex() & 0xFF));
}

void XMIDISDSDLG::writeLoopOffset() {
  static constexpr int32_t kOffsets[] = {-1, 0, 1};
  const int i = loopOffsetCntrl_->currentIndex();
  if (sampler_ && i >= 0 && i <= 2) sampler_->setLoopOffset(kOffsets[i]);
}

int64_t XMIDISDSDLG::textControlType(XTextControl*) { return XTextControl::kIntegerType; }

void XMIDISDSDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  // toInt() gives 0 for text that is no number, so "12a" sets sample number 0.
  if (field == sampleNumberValueCntrl_) setSampleNumberValue(static_cast<uint32_t>(stringValue.toInt()));
}

std::optional<QString> XMIDISDSDLG::textControlStringValue(XTextControl* field) {
  // Without a sampler, or for another field, the result is an engaged optional with an empty
  // string, not nullopt.
  if (field == sampleNumberValueCntrl_ && sampler_) return QString::asprintf("%d", sampler_->sampleNumber());
  return QString();
}

std::optional<bool> XMIDISDSDLG::textControlUseTitle(XTextControl*) { return false; }
