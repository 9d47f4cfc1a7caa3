#include <gtest/gtest.h>

#include <sys/resource.h>

#include <thread>
#include <vector>

#include "platform/audiotoolbox/FloatRing.h"

namespace {
long threadMinorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}
}  // namespace

// The producer is the audio thread: filling a ring made on another thread
// must not fault its pages in there.
TEST(FloatRing, TheProducersFirstPassTakesNoPageFaults) {
  FloatRing ring(size_t(1) << 20);  // 4 MiB: a thousand pages
  const std::vector<float> block(512, 0.25f);
  long faults = -1;
  size_t pushed = 0;
  std::thread producer([&] {
    const long before = threadMinorFaults();
    while (ring.push(block.data(), block.size())) pushed += block.size();
    faults = threadMinorFaults() - before;
  });
  producer.join();
  EXPECT_EQ(pushed, ring.capacity());
  EXPECT_LE(faults, 2) << "pages faulted in on the producer";
  std::vector<float> out(512);
  ASSERT_EQ(ring.pop(out.data(), out.size()), out.size());
  EXPECT_EQ(out[511], 0.25f);
}
