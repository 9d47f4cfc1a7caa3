/*
 * Defines the pull counters shared by all stages, starting at zero.
 */
#include "effects/XPullLock.h"

std::atomic<uint64_t> XPullLockCounts::asyncAttempts{0};
std::atomic<uint64_t> XPullLockCounts::asyncContentions{0};
