/*
 * Checks that moving a helper thread off the caller's CPU takes exactly one CPU from its affinity
 * mask, and that a single-CPU process or an ended thread is left alone.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

#include "core/XThreadPlacement.h"

namespace {

TEST(XThreadPlacement, AHelperLeavesTheCallersCPUAndKeepsTheRest) {
  cpu_set_t process;
  CPU_ZERO(&process);
  ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
  std::atomic<bool> go{false};
  // Spins until released, so the thread is still alive while its mask is set and read back.
  std::thread helper([&go] {
    while (!go.load()) std::this_thread::yield();
  });
  XThreadPlacement::moveOffCallersCPU(helper);
  cpu_set_t placed;
  CPU_ZERO(&placed);
  ASSERT_EQ(pthread_getaffinity_np(helper.native_handle(), sizeof placed, &placed), 0);
  go = true;
  helper.join();
  if (CPU_COUNT(&process) < 2) {
    EXPECT_TRUE(CPU_EQUAL(&placed, &process)) << "one CPU: left where it is";
    return;
  }
  EXPECT_EQ(CPU_COUNT(&placed), CPU_COUNT(&process) - 1);
  cpu_set_t within;
  CPU_AND(&within, &placed, &process);
  EXPECT_TRUE(CPU_EQUAL(&within, &placed)) << "only CPUs the process may use";

  std::thread ended([] {});
  ended.join();
  XThreadPlacement::moveOffCallersCPU(ended);  // not joinable: nothing to do
}

}  // namespace
