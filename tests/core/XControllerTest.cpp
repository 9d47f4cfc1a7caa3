/*
 * Checks message passing between a controller and its receivers: registration on both sides, the
 * order of a broadcast, list changes while one is running, vetoes, lifetimes and the lock. A
 * command goes to the controller's own hook first and reaches the receivers only if that hook
 * returns 0. Neither side keeps the other alive through registration, so the tests hold their own
 * references. The helper classes write what they hear to a shared log and return whatever status a
 * test has set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/CXException.h"
#include "core/XController.h"
#include "core/XReceiver.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {

using Log = std::vector<std::string>;

// Logs each message as "name:message" and keeps the sender and parameters for later checks. The
// log is a plain pointer and must outlive the receiver.
class TestReceiver : public XReceiver {
public:
  TestReceiver(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message,
                                         const CfRef& prms) override {
    log_->push_back(name_ + ":" + std::string(message));
    lastSender = controller;
    lastPrms = prms;
    // Runs after the log entry is written, so a listener that throws or removes itself still shows
    // up as having heard the message.
    if (onListen) onListen();
    return XReceiver::listenToMessageFromController(controller, message, prms);
  }
  // A nonzero answer keeps the receiver from changing its own list of controllers; it does not
  // stop the controller's side.
  OSStatus addControllerSelf(XController*) override { return addVeto; }
  OSStatus removeControllerSelf(XController*) override { return removeVeto; }

  std::function<void()> onListen;
  CfRef lastSender, lastPrms;
  OSStatus addVeto = 0, removeVeto = 0;

private:
  std::string name_;
  Log* log_;
};

// Lets a test choose the status each controller hook returns. A nonzero status vetoes the add or
// remove, or ends the command before it is broadcast.
class TestController : public XController {
public:
  OSStatus addReceiverSelf(XReceiverProtocol*) override { return addStatus; }
  OSStatus removeReceiverSelf(XReceiverProtocol*) override { return removeStatus; }
  OSStatus doCommandSelf(const CfRef&, std::string_view message, const CfRef&) override {
    // Recorded before the possible throw, so a command that fails this way is still listed.
    commands.emplace_back(message);
    if (message == "kThrowCmd") ThrowCX(kCXErrAsrt);
    return commandStatus;
  }
  OSStatus addStatus = 0, removeStatus = 0, commandStatus = 0;
  std::vector<std::string> commands;
};

// A listener that only adopts the protocol: it never deregisters itself.
class BareReceiver : public CfObject, public XReceiverProtocol {
public:
  explicit BareReceiver(Log* log) : log_(log) {}
  void addController(XController*) override {}
  void removeController(XController*) override {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view m, const CfRef&) override {
    log_->push_back("bare:" + std::string(m));
    return 0;
  }
  bool isReceiving() const override { return true; }

private:
  Log* log_;
};

// Stands behind a plain XReceiver and supplies the status that the receiver returns for a
// forwarded message.
class TestDelegate : public CfObject, public XReceiverDelegate {
public:
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    heard.emplace_back(message);
    return answer;
  }
  std::vector<std::string> heard;
  OSStatus answer = 0;
};

// A controller with a log for its receivers. Tests declare the bus before their receivers, so the
// receivers are destroyed before the log they point to.
struct Bus {
  Log log;
  Ref<TestController> ctl = makeRef<TestController>();
  // The caller must keep the returned reference even if it never uses it: the controller does not
  // hold the receiver, which would otherwise be destroyed at once and drop out of the list.
  Ref<TestReceiver> add(const std::string& name) {
    auto r = makeRef<TestReceiver>(name, &log);
    EXPECT_EQ(ctl->addReceiver(r), 0);
    return r;
  }
};

}  // namespace

TEST(XControllerBroadcast, LastAddedHearsFirstAndNonReceivingIsSkipped) {
  Bus bus;
  // The declarators run from left to right, so A is added first and C last.
  auto a = bus.add("A"), b = bus.add("B"), c = bus.add("C");
  bus.ctl->broadcastMessageToReceivers("kMsg");
  EXPECT_EQ(bus.log, (Log{"C:kMsg", "B:kMsg", "A:kMsg"}));
  // A broadcast that names no sender passes the controller itself.
  EXPECT_EQ(a->lastSender.get(), bus.ctl.get());

  bus.log.clear();
  // B stays registered and is merely passed over.
  b->setIsReceiving(false);
  auto prms = CfString::fromUTF8("p");
  bus.ctl->broadcastMessageToReceivers("kMsg", prms);
  EXPECT_EQ(bus.log, (Log{"C:kMsg", "A:kMsg"}));
  EXPECT_EQ(c->lastPrms.get(), prms.get());
}

TEST(XControllerBroadcast, ListenersChangingTheListSkipNoRemainingReceiver) {
  Bus bus;
  auto a = bus.add("A"), b = bus.add("B"), c = bus.add("C"), d = bus.add("D");
  TestController* ctl = bus.ctl.get();
  Ref<TestReceiver> late;

  // C removes itself and releases its last outside reference; D removes A
  // (not yet reached); B adds a new receiver.
  c->onListen = [&] {
    ctl->removeReceiver(c);
    // This drops the last outside reference while C is still inside its own listener. The
    // broadcast has to hold the receiver it is calling, or the rest of that call would run on a
    // destroyed object.
    c.reset();
  };
  d->onListen = [&] { ctl->removeReceiver(a); };
  b->onListen = [&] {
    late = makeRef<TestReceiver>("L", &bus.log);
    ctl->addReceiver(late);
  };
  ctl->broadcastMessageToReceivers("kMsg");
  // D hears first and takes A out before its turn, C hears and leaves, and B hears and adds L. L
  // was not in the list when the broadcast began, so it waits for the next one.
  EXPECT_EQ(bus.log, (Log{"D:kMsg", "C:kMsg", "B:kMsg"}));

  bus.log.clear();
  // The hooks are cleared so that the second broadcast leaves the list as it is; B's would
  // otherwise add yet another receiver.
  d->onListen = nullptr;
  b->onListen = nullptr;
  ctl->broadcastMessageToReceivers("kMsg");
  // L was added last and therefore leads now, while C and A are gone.
  EXPECT_EQ(bus.log, (Log{"L:kMsg", "D:kMsg", "B:kMsg"}));
}

TEST(XControllerBroadcast, ReleasedReceiverLeavesAnEmptySlot) {
  Log log;
  auto ctl = makeRef<XController>();
  auto bare = makeRef<BareReceiver>(&log);
  auto r = makeRef<TestReceiver>("R", &log);
  ASSERT_EQ(ctl->addReceiver(bare), 0);
  ASSERT_EQ(ctl->addReceiver(r), 0);
  bare.reset();
  EXPECT_EQ(ctl->numReceiverSlots(), 2u);
  EXPECT_EQ(ctl->receiverIndex(r.get()), 1);  // the empty slot is counted
  ctl->broadcastMessageToReceivers("kMsg");
  EXPECT_EQ(log, (Log{"R:kMsg"}));
  // Collecting the receivers also removes the empty slots: the count goes from 2 to 1 and R moves
  // from index 1 to 0.
  auto all = ctl->allReceivers();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].get(), r.get());
  EXPECT_EQ(ctl->numReceiverSlots(), 1u);
  EXPECT_EQ(ctl->receiverIndex(r.get()), 0);

  // A real receiver takes itself out of the list when it goes.
  all.clear();
  // The collected list held a reference to R as well, so only after clearing it does this reset
  // destroy R.
  r.reset();
  EXPECT_EQ(ctl->numReceiverSlots(), 0u);
}

TEST(XControllerBroadcast, ListenerFailureIsReportedAndEndsTheBroadcast) {
  Bus bus;
  auto a = bus.add("A"), b = bus.add("B");
  // B was added last and hears first, so its exception keeps the message from A. The broadcast
  // catches it and logs it; nothing reaches the caller.
  b->onListen = [] { ThrowCX(kCXErrNilP); };
  SystemLogCapture cap;
  bus.ctl->broadcastMessageToReceivers("kMsg");
  EXPECT_EQ(bus.log, (Log{"B:kMsg"}));
  ASSERT_FALSE(cap.lines().empty());
  // The code is four characters packed into one number: 'nilP' is 0x6E696C50, which is 1852402768.
  EXPECT_EQ(cap.lines()[0], "[broadcastMessageToReceivers] failed - err:'nilP' - 1852402768");
}

TEST(XControllerBroadcast, AllowBroadcastGatesBroadcastsAndNotifications) {
  Bus bus;
  auto a = bus.add("A");
  std::vector<const CfObject*> posted;
  // The default center outlives this test and the callback refers to a local vector, so the
  // observer has to be removed before the test ends.
  auto id = NotificationCenter::defaultCenter().addObserver(
      &posted, "kTestXControllerNote", nullptr, [&](const Notification& n) { posted.push_back(n.object.get()); });

  // The setter returns the previous value: true here, since broadcasting starts switched on, and
  // false at the second call.
  EXPECT_TRUE(bus.ctl->setAllowBroadcast(false));
  bus.ctl->broadcastMessageToReceivers("kMsg");
  bus.ctl->doCommand("kCmd");
  bus.ctl->notifyMessage("kTestXControllerNote");
  EXPECT_TRUE(bus.log.empty());
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(bus.ctl->setAllowBroadcast(true));

  auto other = CfString::fromUTF8("o");
  // A note posted without an object carries the controller as its object; with one, that object is
  // passed instead.
  bus.ctl->notifyMessage("kTestXControllerNote");
  bus.ctl->notifyMessage("kTestXControllerNote", other);
  NotificationCenter::defaultCenter().removeObserver(id);
  EXPECT_EQ(posted, (std::vector<const CfObject*>{bus.ctl.get(), other.get()}));
}

TEST(XControllerCommand, BroadcastsUnlessTheControllerFails) {
  Bus bus;
  auto a = bus.add("A");
  auto sender = CfString::fromUTF8("sender");
  auto prms = CfString::fromUTF8("prms");

  // Unknown (0) commands reach the receivers with the given sender and parameters.
  EXPECT_EQ(bus.ctl->doCommand(sender, "kUnknownCmd", prms), 0);
  EXPECT_EQ(bus.log, (Log{"A:kUnknownCmd"}));
  EXPECT_EQ(a->lastSender.get(), sender.get());
  EXPECT_EQ(a->lastPrms.get(), prms.get());
  // The short form fills in the controller as sender and null as parameters.
  EXPECT_EQ(bus.ctl->doCommand("kSelfCmd"), 0);
  EXPECT_EQ(a->lastSender.get(), bus.ctl.get());
  EXPECT_EQ(a->lastPrms.get(), nullptr);

  bus.log.clear();
  // A nonzero status from the controller's hook becomes the result of the command and stops the
  // broadcast.
  bus.ctl->commandStatus = -50;
  EXPECT_EQ(bus.ctl->doCommand("kFailCmd", prms), -50);
  EXPECT_TRUE(bus.log.empty());

  SystemLogCapture cap;
  // An exception in the hook is caught, logged and turned into its error code, with the same
  // effect as a returned failure.
  EXPECT_EQ(bus.ctl->doCommand("kThrowCmd"), kCXErrAsrt);
  EXPECT_TRUE(bus.log.empty());
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_EQ(cap.lines()[0], "[doCommand] failed - err:'asrt' - 1634955892");
}

TEST(XControllerRegistration, TwoSidedWithoutDuplicates) {
  Bus bus;
  auto a = makeRef<TestReceiver>("A", &bus.log);
  EXPECT_EQ(bus.ctl->addReceiver(a), 0);
  // Adding the same receiver twice succeeds without creating a second entry.
  EXPECT_EQ(bus.ctl->addReceiver(a), 0);
  EXPECT_EQ(bus.ctl->allReceivers().size(), 1u);
  EXPECT_TRUE(a->hasController(bus.ctl.get()));
  EXPECT_EQ(a->controllerIndex(bus.ctl.get()), 0);

  auto stranger = makeRef<TestReceiver>("S", &bus.log);
  // Removing a receiver that was never added is not an error either.
  EXPECT_EQ(bus.ctl->removeReceiver(stranger), 0);
  EXPECT_EQ(bus.ctl->receiverIndex(stranger.get()), -1);
  EXPECT_EQ(bus.ctl->receiverIndex(nullptr), -1);

  EXPECT_EQ(bus.ctl->removeReceiver(a), 0);
  EXPECT_FALSE(bus.ctl->hasReceiver(a.get()));
  EXPECT_FALSE(a->hasController(bus.ctl.get()));
}

TEST(XControllerRegistration, NilReceiverIsRefused) {
  auto ctl = makeRef<XController>();
  SystemLogCapture cap;
  EXPECT_EQ(ctl->addReceiver(nullptr), kCXErrNilP);
  EXPECT_EQ(ctl->removeReceiver(nullptr), kCXErrNilP);
  auto lines = cap.lines();
  // Each failure writes two lines, so the second message is found at index 2.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[addReceiver] failed - err:'nilP' - 1852402768");
  EXPECT_EQ(lines[2], "[removeReceiver] failed - err:'nilP' - 1852402768");
  // A refused add or remove must leave broadcasting switched on.
  EXPECT_TRUE(ctl->allowBroadcast());
}

TEST(XControllerRegistration, HookVetoes) {
  Bus bus;
  auto a = makeRef<TestReceiver>("A", &bus.log);

  bus.ctl->addStatus = 5;
  {
    SystemLogCapture cap;
    // The hook's status is passed through unchanged, and neither side keeps a link.
    EXPECT_EQ(bus.ctl->addReceiver(a), 5);
    EXPECT_EQ(cap.lines().at(0), "[addReceiver] failed - err:'' - 5");
  }
  EXPECT_FALSE(bus.ctl->hasReceiver(a.get()));
  EXPECT_FALSE(a->hasController(bus.ctl.get()));
  EXPECT_TRUE(bus.ctl->allowBroadcast());

  bus.ctl->addStatus = 0;
  ASSERT_EQ(bus.ctl->addReceiver(a), 0);
  bus.ctl->removeStatus = 7;
  {
    SystemLogCapture cap;
    // A vetoed removal leaves both sides linked, just as before the call.
    EXPECT_EQ(bus.ctl->removeReceiver(a), 7);
  }
  EXPECT_TRUE(bus.ctl->hasReceiver(a.get()));
  EXPECT_TRUE(a->hasController(bus.ctl.get()));
  bus.ctl->removeStatus = 0;

  // The receiver's own hooks veto its side only.
  a->removeVeto = 1;
  EXPECT_EQ(bus.ctl->removeReceiver(a), 0);
  EXPECT_FALSE(bus.ctl->hasReceiver(a.get()));
  EXPECT_TRUE(a->hasController(bus.ctl.get()));
  a->removeVeto = 0;
  // The veto left a one-sided link: the controller had dropped A, but A still listed the
  // controller. With the veto lifted, this clears A's side before the next check.
  a->removeController(bus.ctl.get());

  auto ctl2 = makeRef<XController>();
  a->addVeto = 1;
  EXPECT_EQ(ctl2->addReceiver(a), 0);
  EXPECT_TRUE(ctl2->hasReceiver(a.get()));
  EXPECT_FALSE(a->hasController(ctl2.get()));
}

TEST(XControllerLifecycle, DestroyedControllerLeavesItsReceivers) {
  Log log;
  auto a = makeRef<TestReceiver>("A", &log);
  auto ctl = makeRef<XController>();
  auto keep = makeRef<XController>();
  ASSERT_EQ(ctl->addReceiver(a), 0);
  ASSERT_EQ(keep->addReceiver(a), 0);
  // The dying controller takes itself out of A's list, so keep moves from index 1 to 0.
  ctl.reset();
  EXPECT_EQ(a->controllerIndex(keep.get()), 0);
  EXPECT_TRUE(a->hasController(keep.get()));
}

TEST(XControllerLifecycle, DestroyedReceiverLeavesEveryController) {
  Log log;
  // With three controllers, a receiver that skipped entries while walking its shrinking list would
  // leave itself behind in one of them.
  std::vector<Ref<XController>> ctls{makeRef<XController>(), makeRef<XController>(), makeRef<XController>()};
  auto stay = makeRef<TestReceiver>("S", &log);
  auto gone = makeRef<TestReceiver>("G", &log);
  for (auto& c : ctls) {
    ASSERT_EQ(c->addReceiver(gone), 0);
    ASSERT_EQ(c->addReceiver(stay), 0);
  }
  gone.reset();
  for (auto& c : ctls) {
    EXPECT_EQ(c->numReceiverSlots(), 1u);
    // The destroyed receiver was added first, so the remaining one moves from index 1 to 0 with no
    // empty slot before it.
    EXPECT_EQ(c->receiverIndex(stay.get()), 0);
    c->broadcastMessageToReceivers("kMsg");
  }
  EXPECT_EQ(log, (Log{"S:kMsg", "S:kMsg", "S:kMsg"}));
}

TEST(XReceiverDelegateTest, ForwardsToTheDelegateWhileItLives) {
  Log log;
  auto ctl = makeRef<XController>();
  auto r = makeRef<XReceiver>();
  auto d = makeRef<TestDelegate>();
  d->answer = 9;
  r->setDelegate(d);
  ASSERT_EQ(ctl->addReceiver(r), 0);
  ctl->broadcastMessageToReceivers("kMsg");
  EXPECT_EQ(d->heard, std::vector<std::string>{"kMsg"});
  EXPECT_EQ(r->listenToMessageFromController(ctl, "kDirect", {}), 9);
  EXPECT_EQ(r->delegate().get(), d.get());
  // The receiver does not keep its delegate alive. Once the delegate is gone, messages are
  // answered with 0.
  d.reset();
  EXPECT_EQ(r->delegate().get(), nullptr);
  EXPECT_EQ(r->listenToMessageFromController(ctl, "kDirect", {}), 0);
}

TEST(XLockableTest, NumLocksCountsAcquisitions) {
  auto l = makeRef<XController>();
  l->lock();
  l->unlock();
  l->lock();
  // The count is the total of successful acquisitions, not the current depth: lock, unlock, lock
  // gives 2 although the lock is held once.
  EXPECT_EQ(l->numLocks(), 2);
  EXPECT_TRUE(l->tryLock());  // recursive for the holder
  EXPECT_EQ(l->numLocks(), 3);
  bool other = true;
  // The try has to come from another thread, because the holder itself would succeed. A failed try
  // leaves the count unchanged.
  std::thread([&] { other = l->tryLock(); }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(l->numLocks(), 3);
  // Two unlocks are needed, one for lock and one for the successful tryLock.
  l->unlock();
  l->unlock();
  std::thread([&] {
    other = l->tryLock();
    // The thread that took the lock must release it before it ends.
    if (other) l->unlock();
  }).join();
  EXPECT_TRUE(other);
}
