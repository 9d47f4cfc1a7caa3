#pragma once
// Pins threads to the cores the process may use, so that a program and the
// peer it alternates with (a thread, or a child process, which inherits the
// pinning) run where each other ran.

#include <pthread.h>
#include <sched.h>

#include <vector>

// The first n cores the process may use (fewer where it has fewer).
inline std::vector<int> allowedCores(int n) {
  std::vector<int> cores;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE && int(cores.size()) < n; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

// The calling thread onto one core.
inline void pinThisThread(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}
