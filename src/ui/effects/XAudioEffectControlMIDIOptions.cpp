/*
 * Builds a small MIDI settings dialog by hand and shows it as a window-modal sheet. The port
 * controller exists from construction, while the widgets are made by the first beginSheet and
 * handed to that controller as its outlets. A port can therefore be set before the dialog exists.
 * The OK button and the Qt finished signal end a session, but the dialog is kept for the next one.
 */
#include "ui/effects/XAudioEffectControlMIDIOptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "midi/gui/XMIDIPortController.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XBackSquareView.h"

XAudioEffectControlMIDIOptions::XAudioEffectControlMIDIOptions()
    : midiPortController_(std::make_unique<XMIDIPortController>()) {}

XAudioEffectControlMIDIOptions::~XAudioEffectControlMIDIOptions() {
  // The port is let go while the widgets given to the controller still exist. The dialog may
  // already have been destroyed with its host, in which case the QPointer is null and the delete
  // does nothing.
  midiPortController_->setMidiPort({});
  delete window_.data();
}

void XAudioEffectControlMIDIOptions::windowDidLoad() {
  window_ = new QDialog(nullptr);
  window_->setObjectName("XAudioEffectControlMIDIOptions");
  window_->setWindowTitle(QStringLiteral("MIDI Options"));
  auto* outer = new QVBoxLayout(window_);
  backSquareContainer1_ = new QWidget(window_);
  backSquareContainer1_->setObjectName("backSquareContainer1");
  auto* form = new QFormLayout(backSquareContainer1_);
  auto* device = new QComboBox(backSquareContainer1_);
  device->setObjectName("midiPortMenu");
  device->setAccessibleName(QStringLiteral("MIDI Input"));
  auto* channel = new QComboBox(backSquareContainer1_);
  channel->setObjectName("midiChannelMenu");
  channel->setAccessibleName(QStringLiteral("MIDI Channel"));
  auto* stepper = new QSpinBox(backSquareContainer1_);
  stepper->setObjectName("midiChannelStepper");
  stepper->setAccessibleName(QStringLiteral("MIDI Channel Stepper"));
  auto* channelText = new QLabel(backSquareContainer1_);
  channelText->setObjectName("midiChannel");
  form->addRow(QStringLiteral("MIDI Input"), device);
  form->addRow(QStringLiteral("Channel"), channel);
  form->addRow(channelText, stepper);
  outer->addWidget(backSquareContainer1_);
  closeButton_ = new QPushButton(QStringLiteral("OK"), window_);
  closeButton_->setObjectName("closeButton");
  closeButton_->setDefault(true);
  outer->addWidget(closeButton_, 0, Qt::AlignRight);
  // The dialog is the connection's context, and the destructor deletes the dialog, so the captured
  // pointer cannot be used after this object is gone.
  QObject::connect(closeButton_, &QPushButton::clicked, window_, [this] { closeButton(); });
  midiPortController_->setMidiPortMenu(device);
  midiPortController_->setMidiChannelMenu(channel);
  midiPortController_->setMidiChannelStepper(stepper);
  midiPortController_->setMidiChannel(channelText);
  XBackSquareView::installBackSquareView(backSquareContainer1_, std::nullopt);
}

void XAudioEffectControlMIDIOptions::beginSheet(QWidget* host) {
  if (!host) return;
  if (!window_) windowDidLoad();
  // The sheet becomes a child of the host's top-level window and is destroyed with it. The
  // QPointer then reads null, and the next call builds a new dialog.
  window_->setParent(host->window(), Qt::Sheet | Qt::Dialog);
  window_->setWindowModality(Qt::WindowModal);
  // The dialog is reused, so the earlier handler is dropped first; otherwise the third opening
  // would log three times on closing.
  QObject::disconnect(window_, &QDialog::finished, nullptr, nullptr);
  QObject::connect(window_, &QDialog::finished, window_, [](int) { SystemLog("OK, done."); });
  window_->open();
}

void XAudioEffectControlMIDIOptions::setMidiPort(const Ref<XMIDIPort>& port) { midiPortController_->setMidiPort(port); }

void XAudioEffectControlMIDIOptions::closeButton() {
  if (window_) window_->done(1);
}
