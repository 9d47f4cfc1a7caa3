// The port menus on the offscreen platform, driven with Qt Test, over real
// MIDI: a JACK dummy server with mido ports coming and going.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "midi/CXMIDIPortAdapter.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "midi/gui/CXMIDIPortController.h"
#include "midi/gui/CXMIDIPortViewController.h"
#include "midi/gui/XMIDIPortController.h"
#include "midi/jack/MidiJackFixture.h"
#include "midi/MidiTestSupport.h"

using namespace brevtest;

namespace {

// Drives the port and channel menus by key presses and checks them against the port and the stored
// defaults. Changes run both ways: a JACK port that comes or goes reaches the menus through the
// client's notifications, and a choice in a menu goes through its controller to the port.
// Notifications need a running event loop, so the tests spin until a menu or the client shows the
// expected state. The application object is created once and kept until the process ends, and its
// arguments are static because Qt refers to them for as long as it lives.
QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "brev_midi_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Titles with their item data; separators as "---".
QStringList entries(const QComboBox& box) {
  QStringList out;
  for (int i = 0; i < box.count(); ++i) {
    // Qt marks a combo box separator with this role and text. An item without data yields an empty
    // string after the equals sign, as in "MIDI OFF=".
    if (box.itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
      out << QStringLiteral("---");
    else
      out << box.itemText(i) + "=" + box.itemData(i).toString();
  }
  return out;
}

class MidiMenuTest : public MidiJackTest {
protected:
  void SetUp() override {
    // Must come before the base SetUp, which takes an existing application but would otherwise
    // create a QCoreApplication, and widgets cannot live under that.
    guiApp();
    MidiJackTest::SetUp();
  }
  // The controls of a preferences pane, bound to a port.
  struct Pane {
    // Parent and owner of the controls below. Members are destroyed in reverse order, so the
    // controller goes first, while its widgets still exist, and the window then deletes them.
    QWidget window;
    QComboBox* devices = new QComboBox(&window);
    QComboBox* channels = new QComboBox(&window);
    QSpinBox* stepper = new QSpinBox(&window);
    QLabel* name = new QLabel(&window);
    QLabel* channel = new QLabel(&window);
    XMIDIPortController controller;
    Pane() {
      controller.setMidiPortMenu(devices);
      controller.setMidiChannelMenu(channels);
      controller.setMidiChannelStepper(stepper);
      controller.setMiniPortName(name);
      controller.setMidiChannel(channel);
      window.show();
    }
  };
};

}  // namespace

TEST_F(MidiMenuTest, DeviceMenuListsWhatIsPresent) {
  auto port = makeRef<XMIDIInPort>(client_, false, 0, 4);
  Pane pane;
  pane.controller.setMidiPort(port);
  EXPECT_EQ(entries(*pane.devices), QStringList{"MIDI OFF=0"}) << "no devices: no separator";
  EXPECT_EQ(pane.name->text(), "MIDI OFF");
  // Item data is the port's channel plus one: 0 to 15 become 1 to 16, and 16, all channels,
  // becomes 17.
  QStringList channels{"All MIDI Channels (OMNI)=17", "---"};
  for (int c = 1; c <= 16; ++c) channels << QString::asprintf("MIDI Channel %02d=%d", c, c);
  EXPECT_EQ(entries(*pane.channels), channels);
  EXPECT_EQ(pane.channels->currentText(), "All MIDI Channels (OMNI)") << "a port without a device";
  // The port keeps its channel 4 although the menu shows OMNI; the label counts from one and the
  // stepper from zero.
  EXPECT_EQ(pane.channel->text(), "05");
  EXPECT_EQ(pane.stepper->value(), 4);

  startPeer();
  // Three entries: "MIDI OFF", the separator and one device.
  ASSERT_TRUE(spinUntil([&] { return pane.devices->count() == 3; }));
  EXPECT_EQ(entries(*pane.devices), (QStringList{"MIDI OFF=0", "---", "peer-keys - keys=1"}));
  ASSERT_TRUE(peer_->openExtra("solo"));
  ASSERT_TRUE(spinUntil([&] { return pane.devices->count() == 4; }));
  QStringList two = entries(*pane.devices);
  // The order of the two devices is not fixed, so they are sorted by their last character, the
  // one-digit index, and the expected indexes are asked of the client.
  std::sort(two.begin() + 2, two.end(), [](const QString& a, const QString& b) { return a.right(1) < b.right(1); });
  EXPECT_EQ(two.mid(0, 2), (QStringList{"MIDI OFF=0", "---"}));
  EXPECT_TRUE(two.contains("solo=" + QString::number(deviceNamed(*client_, 1, "solo"))));
  EXPECT_TRUE(two.contains("peer-keys - keys=" + QString::number(source())));
  EXPECT_EQ(pane.devices->currentText(), "MIDI OFF");
}

TEST_F(MidiMenuTest, PreferencesChoicesStoreTheDefaults) {
  startPeer();
  ASSERT_TRUE(peer_->openExtra("solo"));
  // Waits on the client, as there is no menu yet; both devices must be known before the pane is
  // filled.
  ASSERT_TRUE(spinUntil([&] { return client_->numOfDevices(1) == 2; }));
  auto port = makeRef<XMIDIInPort>(client_, false, 0, 16);
  Pane pane;
  pane.controller.setMidiPort(port);
  pane.controller.setMustSaveAsDefault(true);
  // Start values that differ from what the first choices store, so a missing write shows up.
  XMIDIClient::setDefaultMIDIInPortID(-1);
  XMIDIClient::setDefaultMIDIInChannel(0);

  // Down twice from "MIDI OFF" skips the separator: device 1, then 2.
  pane.devices->setFocus();
  QTest::keyClick(pane.devices, Qt::Key_Down);
  QTest::keyClick(pane.devices, Qt::Key_Down);
  EXPECT_EQ(pane.devices->currentData().toInt(), 2);
  EXPECT_EQ(port->midiDeviceIndex(), 2);
  // The default holds the port's ID, not the menu index 2, which can change as devices come and
  // go.
  EXPECT_EQ(XMIDIClient::defaultMIDIInPortID(), client_->midiPortIDByIndex(2, 1));
  EXPECT_EQ(pane.name->text(), pane.devices->currentText());

  // Channel 3, then all channels.
  for (int i = 0; i < 3; ++i) QTest::keyClick(pane.channels, Qt::Key_Down);
  EXPECT_EQ(pane.channels->currentText(), "MIDI Channel 03");
  // Three steps from OMNI pass over the separator to channels 01, 02 and 03; the port stores 3 - 1
  // = 2.
  EXPECT_EQ(port->midiChannel(), 2);
  EXPECT_EQ(XMIDIClient::defaultMIDIInChannel(), 2);
  EXPECT_EQ(pane.channel->text(), "MIDI Channel 03");
  QTest::keyClick(pane.channels, Qt::Key_Home);
  EXPECT_EQ(port->midiChannel(), 16);
  EXPECT_EQ(XMIDIClient::defaultMIDIInChannel(), 16);
  EXPECT_EQ(pane.channel->text(), "All MIDI Channels (OMNI)");
  // A menu choice copies the item's text into the label, while this call writes the short form:
  // "ALL" or a two-digit number.
  pane.controller.updateMidiChannelText();
  EXPECT_EQ(pane.channel->text(), "ALL");

  // The stepper sets the port only.
  pane.stepper->setFocus();
  QTest::keyClick(pane.stepper, Qt::Key_Down);
  // One step down from 16, all channels, is 15, the last single channel, which the label shows as
  // 16. The stored default is also 16, but there it still means all channels.
  EXPECT_EQ(port->midiChannel(), 15);
  EXPECT_EQ(pane.channel->text(), "16");
  EXPECT_EQ(XMIDIClient::defaultMIDIInChannel(), 16);

  // "MIDI OFF" stores 0; an output controller writes the output defaults.
  QTest::keyClick(pane.devices, Qt::Key_Home);
  EXPECT_EQ(port->midiDeviceIndex(), 0);
  EXPECT_EQ(XMIDIClient::defaultMIDIInPortID(), 0);
  auto out = makeRef<XMIDIOutPort>(client_, false, 0, 0);
  Pane outPane;
  outPane.controller.setMidiPort(out);
  outPane.controller.setMustSaveAsDefault(true);
  QTest::keyClick(outPane.devices, Qt::Key_Down);
  // The ID is derived from the JACK port name with its colon, not from the menu title "peer-synth
  // - synth".
  EXPECT_EQ(XMIDIClient::defaultMIDIOutPortID(), MidiServices::uniqueIDOfPortName("peer-synth:synth"));
  EXPECT_EQ(XMIDIClient::defaultMIDIInPortID(), 0);
}

TEST_F(MidiMenuTest, APortAddedWhileShownAppearsAndTheChoiceStays) {
  startPeer();
  auto port = makeRef<XMIDIInPort>(client_, false, source(), 16);
  Pane pane;
  pane.controller.setMidiPort(port);
  ASSERT_EQ(pane.devices->currentText(), "peer-keys - keys");
  // A second source may renumber the first, so the selection is compared with the port's current
  // index and not with a fixed number.
  ASSERT_TRUE(peer_->openExtra("aaa"));
  ASSERT_TRUE(spinUntil([&] { return pane.devices->count() == 4; }));
  EXPECT_EQ(pane.devices->currentText(), "peer-keys - keys");
  EXPECT_EQ(pane.devices->currentData().toInt(), port->midiDeviceIndex());
  EXPECT_EQ(pane.name->text(), "peer-keys - keys");
  ASSERT_TRUE(peer_->closeExtra());
  ASSERT_TRUE(spinUntil([&] { return pane.devices->count() == 3; }));
  EXPECT_EQ(pane.devices->currentText(), "peer-keys - keys");
}

TEST_F(MidiMenuTest, NumericControllersChooseARealDevice) {
  startPeer();
  auto port = makeRef<XMIDIInPort>(client_, false, 0, 16);
  // Made with a reference that belongs to the test and is given back by the Dereference at the
  // end.
  auto* adapter = new CXMIDIPortAdapter(port);
  QComboBox box;
  box.show();
  CXMIDIPortController controller;
  // A null menu or port is refused with -50 here, whereas the view controller further down answers
  // kCXErrNilP.
  EXPECT_EQ(controller.assignMidiPortMenu(nullptr), -50);
  EXPECT_EQ(controller.assignMidiPort(nullptr), -50);
  ASSERT_EQ(controller.assignMidiPortMenu(&box), 0);
  EXPECT_EQ(entries(box), QStringList{"MIDI OFF="}) << "no port yet";
  ASSERT_EQ(controller.assignMidiPort(adapter), 0);
  EXPECT_EQ(entries(box), (QStringList{"MIDI OFF=", "---", "peer-keys - keys="}));
  EXPECT_EQ(box.currentIndex(), 0);
  QTest::keyClick(&box, Qt::Key_Down);
  // The entry is at position 2 of the box, after "MIDI OFF" and the separator, but the device
  // index is 1. These items carry no data, so the index has to come from the position.
  EXPECT_EQ(port->midiDeviceIndex(), source());
  Listening l(*port);
  // A note-on for the tenth channel: the port listens on 16, all channels, so its arrival proves
  // that the choice made a real connection.
  ASSERT_TRUE(peer_->send({0x99, 0x24, 0x50}));
  EXPECT_TRUE(spinUntil([&] { return !l.heard->messages().empty(); }));
  // Back to "MIDI OFF", so that the view below starts there and a single step down reaches the
  // device.
  QTest::keyClick(&box, Qt::Key_Home);
  EXPECT_EQ(port->midiDeviceIndex(), 0);

  CXMIDIPortViewController view;
  EXPECT_EQ(view.assignMidiPort(nullptr), kCXErrNilP);
  ASSERT_EQ(view.assignMidiPort(adapter), 0);
  view.show();
  EXPECT_EQ(entries(*view.midiPortMenu()), (QStringList{"MIDI OFF=", "---", "peer-keys - keys="}));
  QTest::keyClick(view.midiPortMenu(), Qt::Key_Down);
  EXPECT_EQ(port->midiDeviceIndex(), source());
  view.updateMidiPortMenuSelection();
  EXPECT_EQ(view.midiPortMenu()->currentIndex(), 2);
  adapter->Dereference();
}
