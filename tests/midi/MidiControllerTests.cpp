// The numeric MIDI controllers over a port adapter on a real input port fed
// with packet lists: pending reads, the waits, sending, and the interrupt
// controller's registration.
#include <gtest/gtest.h>

#include <vector>

#include "midi/CXMIDIControlChange.h"
#include "midi/CXMIDINote.h"
#include "midi/CXMIDIPortAdapter.h"
#include "midi/CXMIDIReceiver.h"
#include "midi/CXMIDI_IRQController.h"
#include "MidiTestSupport.h"

using namespace brevtest;

namespace {

// The parameter holds the address of a MIDIPacket. Its bytes are copied, so heard does not depend
// on how long the packet lives; other messages and null are passed over with 0.
class Collecting : public CXMIDIReceiver {
public:
  OSStatus Receive(uint64_t, int32_t message, uint64_t parameter) override {
    const auto* p = reinterpret_cast<const MIDIPacket*>(parameter);
    if (message == kCXMIDIControllerMessage && p) heard.emplace_back(p->data, p->data + p->length);
    return 0;
  }
  std::vector<Bytes> heard;
};

struct Fixture {
  Ref<XMIDIInPort> port = makeRef<XMIDIInPort>(Ref<XMIDIClient>(), false, 0, 16);
  // Held through its reference count: the controllers take their own.
  CXMIDIPortAdapter* adapter = new CXMIDIPortAdapter(port);
  // Drops only the reference made by new; a delete here would pull the adapter from under a
  // controller still holding one.
  ~Fixture() { adapter->Dereference(); }
};

}  // namespace

TEST(CXMIDIControllerTests, ReadPendingBroadcastsEachPacket) {
  Fixture f;
  CXMIDIController controller(f.adapter);
  Collecting r;
  r.StartReceiving();
  controller.AddReceiver(&r);
  EXPECT_EQ(controller.ReadPendingMessages(), 0) << "nothing waiting";
  // Feeding only queues the packets at the port; the receiver hears them, in order, when
  // ReadPendingMessages drains the queue.
  feed(*f.port, PacketListBuilder().add({0x90, 1, 1}).add({0x90, 2, 2}).add({0xF8}));
  EXPECT_EQ(controller.ReadPendingMessages(), kCXMIDIPortReceiveLast);
  EXPECT_EQ(r.heard, (std::vector<Bytes>{{0x90, 1, 1}, {0x90, 2, 2}, {0xF8}}));
  // The receiver is declared after the controller and so destroyed before it; it must be taken off
  // the list first.
  controller.RemoveReceiver(&r);

  CXMIDIController none;
  MIDIPacket p{};
  p.length = 9;
  // With no port, reading and receiving answer 0, and the packet's length goes from 9 to 0 so that
  // old contents do not pass for a message. Only the send is an error.
  EXPECT_EQ(none.ReadPendingMessages(), 0);
  EXPECT_EQ(none.ReceiveMessage(&p), 0);
  EXPECT_EQ(p.length, 0);
  EXPECT_EQ(none.SendMessage(&p), -50);
  EXPECT_FALSE(none.WaitForAnyMessage(0));
}

TEST(CXMIDIControllerTests, WaitsDropOtherKindsAndTimeOut) {
  Fixture f;
  CXMIDIController controller(f.adapter);
  CXMIDINote note(0, 0, 0);
  feed(*f.port, PacketListBuilder().add({0xB0, 7, 1}).add({0x93, 64, 9}));
  // The control change in front is taken and thrown away, not left for a later wait; the note-on
  // then fills the note object, whose 0 becomes 64.
  EXPECT_TRUE(controller.WaitForMessage(&note, 20));
  EXPECT_EQ(note.GetNote(), 64);
  feed(*f.port, PacketListBuilder().add({0xB0, 7, 1}));
  EXPECT_FALSE(controller.WaitForMessage(&note, 10)) << "the control change is dropped, no note comes";
  EXPECT_FALSE(controller.WaitForAnyMessage(0));
  feed(*f.port, PacketListBuilder().add({0xB0, 7, 1}));
  EXPECT_TRUE(controller.WaitForAnyMessage(0)) << "a zero time-out still reads once";
  EXPECT_FALSE(controller.WaitForMessage(nullptr, 10));
  // No output port: the adapter refuses the send.
  MIDIPacket p{};
  EXPECT_EQ(controller.SendMessage(&p), -50);
}

TEST(CXMIDIControllerTests, InterruptControllerIsCalledOnArrival) {
  Fixture f;
  Collecting r;
  r.StartReceiving();
  {
    // The inner scope ends the controller's life before the last feed, which checks that its
    // destructor unregistered it.
    CXMIDI_IRQController irq(f.adapter);
    irq.AddReceiver(&r);
    feed(*f.port, PacketListBuilder().add({0x91, 5, 5}));
    EXPECT_EQ(r.heard, (std::vector<Bytes>{{0x91, 5, 5}})) << "the port called the controller";

    // Moving to another port unregisters from the first.
    Fixture g;
    irq.SetMIDIPort(g.adapter);
    feed(*f.port, PacketListBuilder().add({0x91, 6, 6}));
    EXPECT_EQ(r.heard.size(), 1u);
    feed(*g.port, PacketListBuilder().add({0x91, 7, 7}));
    EXPECT_EQ(r.heard.size(), 2u);
    // The second fixture is destroyed before the controller at the end of the scope, so the
    // controller goes back to the first adapter beforehand.
    irq.SetMIDIPort(f.adapter);
    irq.RemoveReceiver(&r);
  }
  // Gone: no registration is left behind.
  feed(*f.port, PacketListBuilder().add({0x91, 8, 8}));
  EXPECT_EQ(r.heard.size(), 2u);
}
