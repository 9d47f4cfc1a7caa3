/*
 * Reads the host clock in nanoseconds and derives the coarser units by integer division, which
 * drops the remainder; waiting is passed straight on.
 */
#include "core/CXTimeUtilities.h"

#include "core/XTimeUtilities.h"

uint64_t CXTimeUtilities::CurrentTimeInNanos() { return XTimeUtilities::currentTimeInNanos(); }
uint64_t CXTimeUtilities::CurrentTimeInMicros() { return CurrentTimeInNanos() / 1000; }
uint64_t CXTimeUtilities::CurrentTimeInMSec() { return CurrentTimeInNanos() / 1000000; }
void CXTimeUtilities::Wait(uint32_t milliseconds) { XTimeUtilities::wait(milliseconds); }
