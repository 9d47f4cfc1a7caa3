/*
 * Checks a guard that its owning thread may lock again without blocking, using a second thread as
 * the contender, and then its timed wait and its notify.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/RecursiveGuard.h"

TEST(RecursiveGuard, NestedLockAnswersFalseAndTryFromOtherThreadFails) {
  RecursiveGuard g("test");
  EXPECT_FALSE(g.IsLocked());
  EXPECT_TRUE(g.Lock());
  EXPECT_FALSE(g.Lock());  // already held by this thread
  EXPECT_TRUE(g.IsLocked());
  bool otherGot = true;
  std::thread([&] {
    bool acquired = false;
    otherGot = g.Try(acquired);
  }).join();
  EXPECT_FALSE(otherGot);
  // One Unlock frees the guard although Lock ran twice: the nested call answered false and so left
  // nothing of its own to give back.
  g.Unlock();
  EXPECT_FALSE(g.IsLocked());
  std::thread([&] {
    bool acquired = false;
    otherGot = g.Try(acquired) && acquired;
    if (acquired) g.Unlock();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(RecursiveGuard, WaitForTimesOutAndNotifyWakes) {
  RecursiveGuard g;
  ASSERT_TRUE(g.Lock());
  EXPECT_FALSE(g.WaitFor(1000000));  // 1 ms, nobody notifies
  EXPECT_TRUE(g.IsOwnedByCurrentThread());
  bool flag = false;
  std::thread t([&] {
    GuardLocker l(g);
    flag = true;
    g.Notify();
  });
  while (!flag) g.WaitFor(100000000);
  g.Unlock();
  t.join();
  EXPECT_TRUE(flag);
}
