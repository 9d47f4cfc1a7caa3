/*
 * Ties a device pop-up, a channel pop-up, a channel stepper and two labels to a weakly held port.
 * Menu items carry tags, the 1-based device index or the channel plus one, and selection goes by
 * tag because separators shift the positions. Assigning the port fills the widgets present at that
 * time; assigning a widget does not fill it, so set the widgets first. User choices go straight to
 * the port and, from the pop-ups, to the saved defaults when mustSaveAsDefault_ is set. The
 * client's add or remove notification rebuilds the device list.
 */
#include "midi/gui/XMIDIPortController.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "core/ReportError.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
QString channelText(int32_t channel) {
  // Channels are 0-based inside and 1-based on screen: 0 gives "01", 15 gives "16".
  return channel == kXMIDIAllChannels ? QStringLiteral("ALL")
                                      : QString::asprintf("%02ld", static_cast<long>(channel + 1));
}
}  // namespace

XMIDIPortController::XMIDIPortController(QObject* parent) : QObject(parent) {
  observer_ = NotificationCenter::defaultCenter().addObserver(
      this, kMIDIObjectAddRemoveNotification, nullptr,
      [this](const Notification& n) { midiClientMIDIObjectAddRemove(n.object.get()); });
}

XMIDIPortController::~XMIDIPortController() { NotificationCenter::defaultCenter().removeObserver(observer_); }

void XMIDIPortController::setMidiPortMenu(QComboBox* menu) {
  // A replaced pop-up, or the same one set again, must not keep its old connection, or a choice
  // would act twice.
  if (midiPortMenu_) midiPortMenu_->disconnect(this);
  midiPortMenu_ = menu;
  if (menu) connect(menu, &QComboBox::activated, this, [this] { midiPortMenuAction(); });
}

void XMIDIPortController::setMidiChannelMenu(QComboBox* menu) {
  if (midiChannelMenu_) midiChannelMenu_->disconnect(this);
  midiChannelMenu_ = menu;
  if (menu) connect(menu, &QComboBox::activated, this, [this] { midiChannelMenuAction(); });
}

void XMIDIPortController::setMidiChannelStepper(QSpinBox* stepper) {
  if (midiChannelStepper_) midiChannelStepper_->disconnect(this);
  midiChannelStepper_ = stepper;
  if (stepper) {
    stepper->setRange(0, 16);
    connect(stepper, &QSpinBox::valueChanged, this, [this] {
      // updating_ is raised while this controller sets the value itself, so that change is not
      // written back to the port.
      if (!updating_) midiChannelStepperAction();
    });
  }
}

void XMIDIPortController::setMidiPort(const Ref<XMIDIPort>& port) {
  midiPort_ = WeakRef<XMIDIPort>(port);
  populateMidiPortMenu();
  populateMidiChannelMenu();
  if (midiChannelStepper_ && port) {
    updating_ = true;
    midiChannelStepper_->setValue(port->midiChannel());
    updating_ = false;
  }
  updateMidiChannelText();
}

void XMIDIPortController::selectTag(QComboBox* menu, int tag) {
  const int i = menu->findData(tag);
  // With no matching tag findData gives -1 and the selection stays.
  if (i >= 0) menu->setCurrentIndex(i);
}

void XMIDIPortController::addMidiPortMenuItem(const QString& title, int tag) {
  if (midiPortMenu_) midiPortMenu_->addItem(title, tag);
}

void XMIDIPortController::addMidiChannelMenuItem(int channel) {
  if (!midiChannelMenu_) return;
  const QString title = channel >= 16 ? QStringLiteral("All MIDI Channels (OMNI)")
                                      : QString::asprintf("MIDI Channel %02ld", static_cast<long>(channel + 1));
  // The offset keeps 0 free, which is what a missing tag reads as: channel 0 carries 1 and OMNI,
  // passed as 16, carries 17.
  midiChannelMenu_->addItem(title, channel + 1);
}

void XMIDIPortController::populateMidiPortMenu() {
  if (!midiPortMenu_) return;
  {
    // Listeners to the pop-up would otherwise see the selection jump while the list is rebuilt.
    QSignalBlocker block(midiPortMenu_);
    midiPortMenu_->clear();
    if (Ref<XMIDIPort> port = midiPort()) {
      const uint32_t count = port->numOfDevices();
      addMidiPortMenuItem(QStringLiteral("MIDI OFF"), 0);
      if (count > 0) midiPortMenu_->insertSeparator(midiPortMenu_->count());
      Ref<XMIDIClient> client = XMIDIClient::sharedMIDIClient();
      if (!client) client = port->midiClient();
      // Tags start at 1 because 0 is "MIDI OFF". Without a client the names are empty but the tags
      // still count.
      for (uint32_t i = 1; i <= count; ++i)
        addMidiPortMenuItem(
            QString::fromStdString(client ? client->deviceNameByIndex(static_cast<int32_t>(i), port->midiPortType())
                                          : std::string()),
            static_cast<int>(i));
    }
  }
  updateMidiPortMenuSelection();
}

void XMIDIPortController::updateMidiPortMenuSelection() {
  Ref<XMIDIPort> port = midiPort();
  if (!port || !midiPortMenu_) {
    if (miniPortName_) miniPortName_->setText(QStringLiteral("MIDI OFF"));
    return;
  }
  int tag = 0;
  // No devices, or a negative index, selects "MIDI OFF".
  if (port->numOfDevices() != 0) tag = std::max(0, port->midiDeviceIndex());
  {
    QSignalBlocker block(midiPortMenu_);
    selectTag(midiPortMenu_, tag);
  }
  if (miniPortName_) miniPortName_->setText(midiPortMenu_->currentText());
}

void XMIDIPortController::midiPortMenuAction() {
  Ref<XMIDIPort> port = midiPort();
  if (!port || !midiPortMenu_) return;
  const int tag = midiPortMenu_->currentData().toInt();
  port->setMidiDeviceIndex(tag);
  if (miniPortName_) miniPortName_->setText(midiPortMenu_->currentText());
  if (!mustSaveAsDefault_) return;
  try {
    // The default is stored as a port ID looked up from the index; "MIDI OFF" or a port without a
    // client stores 0.
    const int32_t id =
        tag == 0 || !port->midiClient() ? 0 : port->midiClient()->midiPortIDByIndex(tag, port->midiPortType());
    if (port->midiPortType() == kXMIDIPortTypeInput)
      XMIDIClient::setDefaultMIDIInPortID(id);
    else
      XMIDIClient::setDefaultMIDIOutPortID(id);
  } catch (const CXException& e) {
    // The port was given the new device before this, so a failure here concerns the saved default
    // alone.
    ReportError("XMIDIPortController midiPortMenu", e.GetCode());
  }
}

void XMIDIPortController::populateMidiChannelMenu() {
  if (!midiChannelMenu_) return;
  {
    QSignalBlocker block(midiChannelMenu_);
    midiChannelMenu_->clear();
    addMidiChannelMenuItem(16);
    midiChannelMenu_->insertSeparator(midiChannelMenu_->count());
    for (int c = 0; c < 16; ++c) addMidiChannelMenuItem(c);
  }
  updateMidiChannelMenuSelection();
  updateMidiChannelText();
}

void XMIDIPortController::updateMidiChannelMenuSelection() {
  if (!midiChannelMenu_) return;
  int tag = 17;
  Ref<XMIDIPort> port = midiPort();
  // With the device off the pop-up shows OMNI, whatever channel the port holds; otherwise channel
  // 9 selects tag 10.
  if (port && port->midiDeviceIndex() != 0) {
    const int32_t c = port->midiChannel();
    tag = c >= 0 && c <= 15 ? c + 1 : 17;
  }
  QSignalBlocker block(midiChannelMenu_);
  selectTag(midiChannelMenu_, tag);
}

void XMIDIPortController::updateMidiChannelText() {
  Ref<XMIDIPort> port = midiPort();
  if (midiChannel_ && port) midiChannel_->setText(channelText(port->midiChannel()));
}

void XMIDIPortController::midiChannelMenuAction() {
  Ref<XMIDIPort> port = midiPort();
  if (!port || !midiChannelMenu_) return;
  const int tag = midiChannelMenu_->currentData().toInt();
  // OMNI's tag 17 sends 16 to the port.
  if (tag > 0) port->setMidiChannel(tag - 1);
  if (midiChannel_) midiChannel_->setText(midiChannelMenu_->currentText());
  if (midiChannelStepper_) {
    updating_ = true;
    // Read back from the port, so the stepper follows the channel the port reports.
    midiChannelStepper_->setValue(port->midiChannel());
    updating_ = false;
  }
  if (!mustSaveAsDefault_) return;
  if (port->midiPortType() == kXMIDIPortTypeInput)
    XMIDIClient::setDefaultMIDIInChannel(port->midiChannel());
  else
    XMIDIClient::setDefaultMIDIOutChannel(port->midiChannel());
}

void XMIDIPortController::midiChannelStepperAction() {
  Ref<XMIDIPort> port = midiPort();
  if (!port || !midiChannelStepper_) return;
  // The stepper value is the 0-based channel itself, without the pop-up's offset: channel 9 reads
  // "10" in the label.
  port->setMidiChannel(midiChannelStepper_->value());
  updateMidiChannelText();
}

void XMIDIPortController::midiClientMIDIObjectAddRemove(const CfObject* sender) {
  Ref<XMIDIPort> port = midiPort();
  // Only the sender's identity is compared. The rebuild selects the port's current device again.
  if (port && port->midiClient() && sender == port->midiClient().get()) populateMidiPortMenu();
}

// The label keeps its text until the device selection is next updated or changed.
void XMIDIPortController::setMiniPortName(QLabel* field) { miniPortName_ = field; }

void XMIDIPortController::setMidiChannel(QLabel* field) { midiChannel_ = field; }

QComboBox* XMIDIPortController::midiPortMenu() const { return midiPortMenu_; }

QComboBox* XMIDIPortController::midiChannelMenu() const { return midiChannelMenu_; }

QLabel* XMIDIPortController::miniPortName() const { return miniPortName_; }

QLabel* XMIDIPortController::midiChannel() const { return midiChannel_; }

QSpinBox* XMIDIPortController::midiChannelStepper() const { return midiChannelStepper_; }
