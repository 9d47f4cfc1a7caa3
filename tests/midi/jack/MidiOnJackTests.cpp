// MIDI in and out on JACK MIDI of a dummy server, with mido as the peer.
#include <gtest/gtest.h>

#include "core/XAlertPresenter.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "platform/foundation/NotificationCenter.h"
#include "midi/jack/MidiJackFixture.h"
#include "midi/MidiTestSupport.h"

using namespace brevtest;

namespace {

// Answers alerts with the suppression box ticked or not, and records them.
class ScriptedAlerts : public XAlertPresenter {
public:
  // Install hands back the presenter it replaces, and the destructor puts that one back. previous_
  // is declared last, so the other members are already set up when this object becomes reachable.
  ScriptedAlerts() : previous_(XAlertPresenter::Install(this)) {}
  ~ScriptedAlerts() override { XAlertPresenter::Install(previous_); }
  // Counts alerts that come without a suppression box; the device loss test expects none.
  void runAlert(std::string_view, std::string_view, OSStatus, std::string_view) override { ++plain; }
  int runAlert(std::string_view, std::string_view, const std::vector<std::string>&) override {
    ++plain;
    return kAlertFirstButtonReturn;
  }
  int runAlert(std::string_view message, std::string_view info, const std::vector<std::string>& buttons,
               bool showsSuppression, bool* ticked) override {
    // The views are copied into strings because the text behind them need not outlive the call.
    shown.push_back({std::string(message), std::string(info), buttons, showsSuppression});
    // The caller may pass no place for the answer.
    if (ticked) *ticked = tick;
    return kAlertFirstButtonReturn;
  }
  struct Shown {
    std::string message, info;
    std::vector<std::string> buttons;
    bool suppression;
  };
  std::vector<Shown> shown;
  int plain = 0;
  bool tick = false;

private:
  XAlertPresenter* previous_;
};

}  // namespace

TEST_F(MidiJackTest, ClientListsPeersButNotOurOwnPorts) {
  EXPECT_EQ(client_->numOfDevices(1), 0u);
  EXPECT_EQ(client_->numOfDevices(2), 0u);
  // The observer below holds this local by reference, so it has to be removed before the test
  // returns.
  int announced = 0;
  const uint64_t obs = NotificationCenter::defaultCenter().addObserver(
      this, kMIDIObjectAddRemoveNotification, client_.get(), [&](const Notification&) { ++announced; });
  startPeer();
  EXPECT_TRUE(spinUntil([&] { return announced >= 2; })) << "a source and a destination came";
  EXPECT_EQ(client_->numOfDevices(1), 1u);
  EXPECT_EQ(client_->numOfDevices(2), 1u);
  // Our own ports never show up.
  auto in = makeRef<XMIDIInPort>(client_, true, 1, 16);
  auto out = makeRef<XMIDIOutPort>(client_, false, 1, 0);
  EXPECT_EQ(client_->numOfDevices(1), 1u);
  EXPECT_EQ(client_->numOfDevices(2), 1u);
  EXPECT_EQ(in->midiDeviceIndex(), 1);
  EXPECT_EQ(out->midiDeviceIndex(), 1);
  EXPECT_TRUE(out->enableTx());

  // With one source present, -1 answers the same endpoint as 1, while 0 and an index past the end
  // both give 0.
  EXPECT_EQ(client_->sourceRefByIndex(-1, 1), client_->sourceRefByIndex(1, 1));
  EXPECT_NE(client_->sourceRefByIndex(1, 1), 0u);
  EXPECT_EQ(client_->sourceRefByIndex(2, 1), 0u);
  EXPECT_EQ(client_->sourceRefByIndex(0, 1), 0u);
  const int32_t id = client_->midiPortIDByIndex(1, 1);
  // The ID can be worked out from the port name alone, which is why a saved one still fits after
  // the port has gone and come back.
  EXPECT_EQ(id, MidiServices::uniqueIDOfPortName("peer-keys:keys"));
  EXPECT_EQ(in->portUniqueID(), id);
  EXPECT_EQ(client_->deviceIndexBy(1, id), 1);
  EXPECT_EQ(client_->deviceIndexBy(2, id), 0) << "sources and destinations are apart";
  int32_t type = 0;
  // Looks through both directions and reports which one matched; 1 stands for sources, as in the
  // calls above.
  EXPECT_EQ(client_->MIDIObjectFindByUniqueID(id, &type), client_->sourceRefByIndex(1, 1));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(client_->deviceNameByIndex(2, 1), "");

  // Device and endpoint of the same name show the name once.
  ASSERT_TRUE(peer_->openExtra("solo"));
  EXPECT_TRUE(spinUntil([&] { return deviceNamed(*client_, 1, "solo") != 0; }));
  EXPECT_EQ(client_->numOfDevices(1), 2u);
  EXPECT_EQ(in->midiDeviceIndex(), deviceNamed(*client_, 1, "peer-keys - keys")) << "followed by ID";
  NotificationCenter::defaultCenter().removeObserver(obs);

  // Signing in again ends the previous platform ports.
  EXPECT_EQ(client_->signInToMIDI(), 0);
  EXPECT_TRUE(client_->isSignedToMIDI());
}

TEST_F(MidiJackTest, WhatMidoSendsAgainstWhatListenersGet) {
  startPeer();
  const int32_t dev = source();
  auto omni = makeRef<XMIDIInPort>(client_, true, dev, 16);
  // Port channels count from zero, so 2 matches status bytes whose low four bits are 2, such as
  // 0x92, and not 0x90 or 0xBF.
  auto two = makeRef<XMIDIInPort>(client_, true, dev, 2);
  ASSERT_EQ(omni->midiDeviceIndex(), dev);
  ASSERT_EQ(two->midiDeviceIndex(), dev);
  Listening lo(*omni), l2(*two);

  const Bytes overlong = sysex(300, 0x33);
  Bytes split = sysex(200, 0x21);
  split[1] = 0x7E;
  struct Case {
    Bytes sent;
    bool omni, channel2;
  };
  // Messages without a channel, such as 0xF8 and system exclusive, reach both ports. 0xFE and the
  // overlong message reach neither, and the two rows after the overlong one show that input
  // carries on. The last row stays a note-on with velocity 0 and is not turned into a note-off.
  const std::vector<Case> table = {
      {{0x92, 0x3C, 0x64}, true, true},
      {{0x82, 0x3C, 0x00}, true, true},
      {{0xA2, 0x3C, 0x10}, true, true},
      {{0xB2, 0x07, 0x64}, true, true},
      {{0xC2, 0x05}, true, true},
      {{0xD2, 0x33}, true, true},
      {{0xE2, 0x00, 0x40}, true, true},
      {{0x90, 0x3C, 0x64}, true, false},
      {{0xBF, 0x01, 0x02}, true, false},
      {{0xF8}, true, true},
      {{0xFA}, true, true},
      {{0xFC}, true, true},
      {{0xFE}, false, false},
      {sysex(6), true, true},
      {split, true, true},
      {overlong, false, false},
      {{0x80, 0x3C, 0x00}, true, false},
      {{0x92, 0x3D, 0x00}, true, true},
  };
  // The expected lists keep the sending order. Of the 18 rows, 16 are meant for the first port and
  // 13 for the second.
  std::vector<Bytes> wantOmni, want2;
  for (const Case& c : table) {
    if (c.sent == split) {
      // Over many messages: 90 bytes, then pieces of three.
      ASSERT_TRUE(peer_->sendSplit(split, 90));
    } else {
      ASSERT_TRUE(peer_->send(c.sent));
    }
    if (c.omni) wantOmni.push_back(c.sent);
    if (c.channel2) want2.push_back(c.sent);
  }
  ASSERT_TRUE(spinUntil([&] { return lo.heard->messages().size() >= wantOmni.size(); }));
  // The wait above ends as soon as enough messages are in; this extra time lets an unwanted one
  // arrive and spoil the comparison.
  spinFor(200);
  EXPECT_EQ(lo.heard->bytes(), wantOmni);
  EXPECT_EQ(l2.heard->bytes(), want2);
  // Time stamps are steady-clock nanoseconds for channel messages, 0 for sysex.
  const auto got = lo.heard->messages();
  EXPECT_GT(got.front().timeStamp, 0u);
  // Entry 13 is the split message: nine channel messages, three real-time bytes and the short
  // system exclusive come before it, and 0xFE was dropped.
  EXPECT_EQ(got[13].timeStamp, 0u);
}

TEST_F(MidiJackTest, OurPacketsPanicAndSysexReachMido) {
  startPeer();
  auto out = makeRef<XMIDIOutPort>(client_, true, destination(), 0);
  ASSERT_TRUE(out->enableTx());
  std::vector<Bytes> sent = {
      {0x90, 0x40, 0x7F}, {0xB3, 0x0A, 0x20}, {0xC1, 0x09}, {0xE0, 0x7F, 0x7F}, {0x80, 0x40, 0x00}};
  for (const Bytes& b : sent) {
    const MIDIPacket p = packetOf(b);
    ASSERT_EQ(out->txMessage(&p), 0);
  }
  ASSERT_EQ(out->txMidiByte(0xF8), 0);
  sent.push_back({0xF8});
  // The input port's panic, sent on as it was heard.
  auto loose = makeRef<XMIDIInPort>(Ref<XMIDIClient>(), false, 0, 16);
  // This port has no client or device; its panic goes to its listeners, and the recorded messages
  // are then sent through the real output.
  Listening heard(*loose);
  loose->midiPanic();
  for (const Bytes& b : heard.heard->bytes()) {
    const MIDIPacket p = packetOf(b);
    ASSERT_EQ(out->txMessage(&p), 0);
    sent.push_back(b);
  }
  // One receiver serves the whole test because it remembers the last message: a late repeat of the
  // final panic message is dropped instead of being taken for the system exclusive.
  RepeatlessReceiver received(*peer_);
  // The 3000 ms cover the whole list, not each message.
  EXPECT_EQ(received.receive(sent.size(), 3000), sent);

  // Asynchronous system exclusive: one at a time, byte for byte.
  Bytes big = sysex(256, 0x55);
  big[1] = 0x7D;
  const MIDIPacket sx = packetOf(big);
  ASSERT_EQ(out->txSysExMessage(&sx), 0);
  // The first message is still on its way, so a second is refused, not queued.
  EXPECT_EQ(out->txSysExMessage(&sx), kXMIDIOutPortSysexBusyErr);
  ASSERT_TRUE(spinUntil([&] { return out->readyToTxSysExMessage(); }));
  // 256 bytes is the longest message the port takes; the 300 tried at the end is refused.
  EXPECT_EQ(received.receive(1, 3000), std::vector<Bytes>{big});

  // Aborted part-way: the next one is accepted at once and arrives whole.
  ASSERT_EQ(out->txSysExMessage(&sx), 0);
  out->abortTxSysExMessage();
  EXPECT_TRUE(out->readyToTxSysExMessage());
  const Bytes small = sysex(12, 0x01);
  const MIDIPacket sm = packetOf(small);
  ASSERT_EQ(out->txSysExMessage(&sm), 0);
  ASSERT_TRUE(spinUntil([&] { return out->readyToTxSysExMessage(); }));
  // Asks for two because something of the aborted message may still come first. When nothing does,
  // the call returns with one after its time is up, so just the last entry is compared.
  const auto last = received.receive(2, 2000);
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), small);

  // A message above 256 bytes is refused.
  MIDIPacket bad = sm;
  bad.length = 300;
  EXPECT_EQ(out->txSysExMessage(&bad), kCXErrAsrt);
}

TEST_F(MidiJackTest, DeviceLossAlertsOnceAndTheSavedIDFindsItAgain) {
  ScriptedAlerts alerts;
  // The setting is static and outlives the test, so it is switched on here and again at the end,
  // after the ticked box has turned it off.
  XMIDIInPort::setDeviceLossWarningEnabled(true);
  startPeer();
  auto port = makeRef<XMIDIInPort>(client_, false, source(), 16);
  const int32_t id = port->portUniqueID();
  ASSERT_NE(id, 0);
  // Saved for the ports made further down without a device, which look this default up.
  XMIDIClient::setDefaultMIDIInPortID(id);

  ASSERT_TRUE(peer_->closeOut());
  // Needs both the port switched off and the alert recorded, as they need not happen in the same
  // turn of the event loop.
  ASSERT_TRUE(spinUntil([&] { return port->midiDeviceIndex() == 0 && !alerts.shown.empty(); }));
  // Time for a second alert to show up before they are counted.
  spinFor(600);
  ASSERT_EQ(alerts.shown.size(), 1u) << "one alert for the port";
  EXPECT_EQ(alerts.shown[0].message, kXMIDIInPortDeviceLostMessage);
  EXPECT_EQ(alerts.shown[0].info, kXMIDIInPortDeviceLostExplanation);
  EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(alerts.shown[0].suppression);
  // With its ID cleared, this port has nothing left to recognise the returning device by.
  EXPECT_EQ(port->portUniqueID(), 0);

  // Back under the same name: the old port stays off, a new one finds it.
  ASSERT_TRUE(peer_->openOut());
  ASSERT_TRUE(spinUntil([&] { return source() != 0; }));
  EXPECT_EQ(port->midiDeviceIndex(), 0);
  // The same name gives the same ID, so the saved default leads to the device again, whatever its
  // index is now.
  EXPECT_EQ(client_->indexOfDefaultMIDIInPort(), source());
  auto again = makeRef<XMIDIInPort>(client_, false);
  EXPECT_EQ(again->midiDeviceIndex(), source());
  Listening l(*again);
  // Shows that the new port is connected and has not merely found the index.
  ASSERT_TRUE(peer_->send({0x90, 0x30, 0x40}));
  EXPECT_TRUE(spinUntil([&] { return !l.heard->messages().empty(); }));

  // The suppression box turns the warning off for the rest of the run.
  alerts.tick = true;
  ASSERT_TRUE(peer_->closeOut());
  // The first port is already off, so just the second one loses its device, and the count goes
  // from 1 to 2.
  ASSERT_TRUE(spinUntil([&] { return alerts.shown.size() == 2; }));
  EXPECT_FALSE(XMIDIInPort::deviceLossWarningEnabled());
  ASSERT_TRUE(peer_->openOut());
  ASSERT_TRUE(spinUntil([&] { return source() != 0; }));
  auto third = makeRef<XMIDIInPort>(client_, false);
  ASSERT_EQ(third->midiDeviceIndex(), source());
  ASSERT_TRUE(peer_->closeOut());
  // No alert is due this time, so the wait watches the port itself; the pause after it gives a
  // wrong third alert time to appear.
  ASSERT_TRUE(spinUntil([&] { return third->midiDeviceIndex() == 0 && third->portUniqueID() == 0; }));
  spinFor(400);
  EXPECT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.plain, 0);
  XMIDIInPort::setDeviceLossWarningEnabled(true);
}
