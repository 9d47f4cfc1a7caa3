/*
 * Checks which observers a post reaches, in what order, and what happens when the set of observers
 * changes while a post is being delivered or from several threads at once. Each test makes its own
 * center, registers lambdas that write to local variables by reference, posts, and compares what
 * they recorded. The locals therefore have to outlive every post made through the center.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/corefoundation/CfString.h"

TEST(NotificationCenter, FiltersByNameAndSenderAndCarriesUserInfo) {
  NotificationCenter nc;
  auto a = CfString::fromUTF8("a");
  auto b = CfString::fromUTF8("b");
  std::vector<std::string> heard;
  nc.addObserver(this, "Ping", nullptr, [&](const Notification& n) { heard.push_back("any:" + n.name); });
  nc.addObserver(this, "Ping", a.get(),
                 [&](const Notification& n) { heard.push_back("a:" + n.object->description()); });
  nc.addObserver(this, "", nullptr, [&](const Notification& n) { heard.push_back("all:" + n.name); });
  Ref<CfDictionary> info = CfDictionary::make();
  info->setObject("k", CfString::fromUTF8("v"));
  nc.addObserver(this, "Info", nullptr, [&](const Notification& n) {
    ASSERT_TRUE(n.userInfo);
    heard.push_back("info:" + n.userInfo->objectForKey("k")->description());
  });

  // The sender decides who hears: posting with a reaches the observer bound to a, while the same
  // name posted with b passes it over, so "a:a" is expected only once.
  nc.post("Ping", a);
  nc.post("Ping", b);
  nc.post("Other");
  nc.post("Info", {}, info);
  // Within one post the calls come in order of registration, which is why "all:Info" stands before
  // "info:v".
  EXPECT_EQ(heard, (std::vector<std::string>{"any:Ping", "a:a", "all:Ping", "any:Ping", "all:Ping", "all:Other",
                                             "all:Info", "info:v"}));
}

TEST(NotificationCenter, RemovalDuringDeliveryStopsLaterCallsAndAddedObserversWait) {
  NotificationCenter nc;
  int first = 0, second = 0, third = 0, late = 0;
  // Declared before the lambdas because the first one captures both by reference: secondId is
  // still 0 when that lambda is registered and is read only once the post runs.
  uint64_t secondId = 0, firstId = 0;
  firstId = nc.addObserver(this, "N", nullptr, [&](const Notification&) {
    ++first;
    nc.removeObserver(firstId);   // itself
    nc.removeObserver(secondId);  // one not yet called
    nc.addObserver(this, "N", nullptr, [&](const Notification&) { ++late; });
  });
  secondId = nc.addObserver(this, "N", nullptr, [&](const Notification&) { ++second; });
  nc.addObserver(this, "N", nullptr, [&](const Notification&) { ++third; });
  nc.post("N");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 1);
  EXPECT_EQ(late, 0);
  // The first observer is gone by now, so it adds no further one: late ends at 1, and third goes
  // from 1 to 2.
  nc.post("N");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(third, 2);
  EXPECT_EQ(late, 1);
}

TEST(NotificationCenter, RemoveObserversOfOwnerDuringDelivery) {
  NotificationCenter nc;
  int ownerA = 0, ownerB = 0;
  int tagA, tagB;
  // This observer must be registered before those of tagA. Registered after them, it would remove
  // them only once both had been called, and ownerA would be 2.
  nc.addObserver(&tagB, "N", nullptr, [&](const Notification&) {
    nc.removeObserversOf(&tagA);
    ++ownerB;
  });
  nc.addObserver(&tagA, "N", nullptr, [&](const Notification&) { ++ownerA; });
  nc.addObserver(&tagA, "N", nullptr, [&](const Notification&) { ++ownerA; });
  nc.post("N");
  EXPECT_EQ(ownerA, 0);
  EXPECT_EQ(ownerB, 1);
  EXPECT_EQ(nc.observerCount(), 1u);
}

TEST(NotificationCenter, ConcurrentRegistrationAndPosting) {
  NotificationCenter nc;
  // Atomic because a post on one thread can call an observer that another thread registered, so
  // several threads may count at once.
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        uint64_t id = nc.addObserver(&calls, "T", nullptr, [&](const Notification&) { ++calls; });
        nc.post("T");
        nc.removeObserver(id);
      }
      (void)t;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(nc.observerCount(), 0u);
  EXPECT_GE(calls.load(), 2000);  // each post hears at least its own observer
}
