/*
 * Reads the caller's allowed CPUs, takes out the current one and applies the rest to the thread.
 */
#include "core/XThreadPlacement.h"

#include <pthread.h>
#include <sched.h>

namespace XThreadPlacement {

void moveOffCallersCPU(std::thread& thread) noexcept {
  if (!thread.joinable()) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int here = sched_getcpu();
  // Fewer than two allowed CPUs would leave an empty set.
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(here, &allowed);
  pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

}  // namespace XThreadPlacement
