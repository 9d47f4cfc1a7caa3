/*
 * Drives the message bus in which controllers broadcast to registered receivers and a manager runs
 * commands before broadcasting them. Each registration is recorded on both sides, so the tests
 * check the controller's list and the receiver's list after adding, removing and destroying either
 * one. The receivers append to a log owned by the test, which makes the order of delivery visible.
 * Objects are created with new and given up through Release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CXController.h"
#include "core/CXManager.h"
#include "core/CXReceiver.h"
#include "platform/foundation/SystemLog.h"

namespace {

using Log = std::vector<std::string>;

// Records each delivery, then runs an optional hook and only afterwards reads its answer, so a
// test can change registrations or the answer in the middle of a broadcast. The log is borrowed
// and must outlive the receiver.
class TestCXReceiver : public CXReceiver {
public:
  TestCXReceiver(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  OSStatus Receive(uint64_t senderType, int32_t message, uint64_t parameter) override {
    log_->push_back(name_ + ":" + std::to_string(message));
    lastType = senderType;
    lastParameter = parameter;
    if (onReceive) onReceive();
    return answer;
  }
  // A nonzero result refuses to let go of the controller on the receiver's side.
  OSStatus OnControllerRemoving(CXController*) override { return removeVeto; }

  std::function<void()> onReceive;
  OSStatus answer = 0, removeVeto = 0;
  uint64_t lastType = 0, lastParameter = 0;

private:
  std::string name_;
  Log* log_;
};

// Fails message 13 and accepts the others, keeping the sender type so that a test can see which
// one reached the command step.
class TestManager : public CXManager {
public:
  OSStatus DoCommandSelf(uint64_t senderType, int32_t message, uint64_t) override {
    selfType = senderType;
    return message == 13 ? -50 : 0;
  }
  uint64_t selfType = 0;
};

}  // namespace

TEST(CXControllerBus, AddedOrderAndFirstNonZeroAnswerEndsTheBroadcast) {
  Log log;
  auto* ctl = new CXController;
  auto* a = new TestCXReceiver("A", &log);
  auto* b = new TestCXReceiver("B", &log);
  auto* c = new TestCXReceiver("C", &log);
  for (auto* r : {a, b, c}) ctl->AddReceiver(r);

  EXPECT_EQ(ctl->Broadcast(4, 0x1234567890ull), 0);
  EXPECT_EQ(log, (Log{"A:4", "B:4", "C:4"}));
  EXPECT_EQ(a->lastType, 1668825970u);
  EXPECT_EQ(c->lastParameter, 0x1234567890ull);

  log.clear();
  // B's nonzero answer becomes the result of Send and ends delivery, so C gets no message 5.
  b->answer = 7;
  EXPECT_EQ(ctl->Send(5, 0), 7);
  EXPECT_EQ(log, (Log{"A:5", "B:5"}));

  log.clear();
  b->answer = 0;
  // A receiver that has stopped receiving is passed over without ending the broadcast: C still
  // hears message 6.
  b->StopReceiving();
  EXPECT_EQ(ctl->Broadcast(6, 0), 0);
  EXPECT_EQ(log, (Log{"A:6", "C:6"}));

  log.clear();
  // The result is true only for the call that changes the state. One enable undoes both disables,
  // so this is a flag and not a nesting count.
  EXPECT_TRUE(ctl->DisableBroadcast());
  EXPECT_FALSE(ctl->DisableBroadcast());
  EXPECT_EQ(ctl->Broadcast(8, 0), 0);
  EXPECT_TRUE(log.empty());
  ctl->EnableBroadcast();
  EXPECT_TRUE(ctl->IsBroadcastEnabled());

  // Destroying the controller must clear it from each receiver's list. From here on ctl serves
  // only as an address to compare.
  ctl->Release();
  EXPECT_FALSE(a->HasController(ctl) || b->HasController(ctl) || c->HasController(ctl));
  for (auto* r : {a, b, c}) r->Release();
}

TEST(CXControllerBus, ReceiverRemovingItselfDuringBroadcastSkipsNobody) {
  Log log;
  auto* ctl = new CXController;
  std::vector<TestCXReceiver*> rs;
  for (const char* n : {"A", "B", "C", "D"}) {
    rs.push_back(new TestCXReceiver(n, &log));
    ctl->AddReceiver(rs.back());
  }
  auto* late = new TestCXReceiver("L", &log);
  // B leaves while the list is being walked. Stepping by index over the shrunken list would miss
  // C, and L, added during the same broadcast, must wait for the next one.
  rs[1]->onReceive = [&] {
    ctl->RemoveReceiver(rs[1]);
    ctl->AddReceiver(late);
  };
  EXPECT_EQ(ctl->Broadcast(1, 0), 0);
  EXPECT_EQ(log, (Log{"A:1", "B:1", "C:1", "D:1"}));

  // A receiver removing one that already heard, and itself.
  log.clear();
  // C removes A, which sits before it, as well as itself, so two entries vanish ahead of D and L.
  // Both must still hear message 2, and they are the two receivers left.
  rs[2]->onReceive = [&] {
    ctl->RemoveReceiver(rs[0]);
    ctl->RemoveReceiver(rs[2]);
  };
  EXPECT_EQ(ctl->Broadcast(2, 0), 0);
  EXPECT_EQ(log, (Log{"A:2", "C:2", "D:2", "L:2"}));
  EXPECT_EQ(ctl->GetNumReceivers(), 2);

  ctl->Release();
  for (auto* r : rs) r->Release();
  late->Release();
}

TEST(CXControllerBus, RegistrationIsTwoSided) {
  Log log;
  auto* ctl = new CXController;
  auto* a = new TestCXReceiver("A", &log);
  // Register and AddReceiver lead to the same link, and adding a receiver twice leaves one entry
  // on each side.
  ctl->Register(a);
  ctl->AddReceiver(a);
  EXPECT_EQ(ctl->GetNumReceivers(), 1);
  EXPECT_EQ(a->GetNumControllers(), 1);
  EXPECT_TRUE(a->HasController(ctl));

  auto* stranger = new TestCXReceiver("S", &log);
  EXPECT_EQ(ctl->RemoveReceiver(stranger), -50);
  {
    SystemLogCapture cap;
    // Removing null returns 0 yet logs a -50 failure, whereas the unknown receiver above returns
    // -50.
    EXPECT_EQ(ctl->RemoveReceiver(nullptr), 0);
    EXPECT_EQ(cap.lines().at(0), "[CXController::RemoveReceiver() FAILED] failed - err:'\xFF\xFF\xFF\xCE' - -50");
    ctl->AddReceiver(nullptr);
    // Each report takes two log lines, the second one empty, so the second report starts at index
    // 2.
    EXPECT_EQ(cap.lines().at(2), "[CXController::AddReceiver() FAILED] failed - err:'nilP' - 1852402768");
  }

  EXPECT_EQ(ctl->Unregister(a), 0);
  EXPECT_FALSE(ctl->HasReceiver(a));
  EXPECT_FALSE(a->HasController(ctl));
  EXPECT_FALSE(ctl->HasReceiver(nullptr));

  // The receiver's side alone: unknown controllers are refused with -50.
  {
    SystemLogCapture cap;
    EXPECT_EQ(a->RemoveController(ctl), -50);
    EXPECT_EQ(cap.lines().at(0), "[CXReceiver::RemoveController()] failed - err:'\xFF\xFF\xFF\xCE' - -50");
  }
  EXPECT_EQ(a->AddController(nullptr), 0);
  EXPECT_EQ(a->RemoveController(nullptr), 0);
  ctl->Release();
  a->Release();
  stranger->Release();
}

// The array holds a CXManager too, so the clean-up must also work for a controller of a derived
// class.
TEST(CXControllerBus, DestroyedReceiverLeavesAllThreeControllers) {
  Log log;
  CXController* ctls[3] = {new CXController, new CXController, new CXManager};
  auto* gone = new TestCXReceiver("G", &log);
  auto* stay = new TestCXReceiver("S", &log);
  for (auto* c : ctls) {
    c->AddReceiver(gone);
    c->AddReceiver(stay);
  }
  EXPECT_EQ(gone->GetNumControllers(), 3);
  gone->Release();
  for (auto* c : ctls) {
    EXPECT_EQ(c->GetNumReceivers(), 1);
    EXPECT_TRUE(c->HasReceiver(stay));
    EXPECT_EQ(c->Broadcast(3, 0), 0);
  }
  EXPECT_EQ(log, (Log{"S:3", "S:3", "S:3"}));
  for (auto* c : ctls) c->Release();
  EXPECT_EQ(stay->GetNumControllers(), 0);
  stay->Release();
}

TEST(CXControllerBus, DestroyedControllerCannotBeVetoedByItsReceiver) {
  Log log;
  auto* ctl = new CXController;
  auto* r = new TestCXReceiver("R", &log);
  ctl->AddReceiver(r);
  r->removeVeto = 3;
  EXPECT_EQ(ctl->RemoveReceiver(r), 0);  // the controller's side goes, the veto keeps the receiver's
  EXPECT_TRUE(r->HasController(ctl));
  // Registering again restores the controller's side, so the release below meets a complete link
  // with the veto still set.
  ctl->AddReceiver(r);
  {
    SystemLogCapture cap;
    ctl->Release();
  }
  // Destruction overrides the veto; a leftover entry would be a dangling pointer in the receiver.
  EXPECT_EQ(r->GetNumControllers(), 0);
  r->removeVeto = 0;
  r->Release();  // must not reach the destroyed controller
}

// DoCommand passes the manager's own type as sender, DoCommandFrom the caller's. The command step
// comes first: if it fails, as with 13, its status is returned and nothing is broadcast.
TEST(CXManagerBus, CommandsRunBeforeTheirBroadcast) {
  Log log;
  auto* m = new TestManager;
  auto* r = new TestCXReceiver("R", &log);
  m->AddReceiver(r);
  EXPECT_EQ(m->GetType(), 1835942770u);

  r->answer = 9;  // the broadcast's answer is dropped
  EXPECT_EQ(m->DoCommand(12, 5), 0);
  EXPECT_EQ(m->selfType, 1835942770u);
  EXPECT_EQ(log, (Log{"R:12"}));
  EXPECT_EQ(r->lastType, 1835942770u);

  log.clear();
  EXPECT_EQ(m->DoCommandFrom(42, 13, 0), -50);
  EXPECT_EQ(m->selfType, 42u);
  EXPECT_TRUE(log.empty());
  m->Release();
  r->Release();
}
