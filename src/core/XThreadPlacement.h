#pragma once
// Where a short-lived helper thread runs. A thread made while its process has
// barely run is queued on its creator's CPU (which looks idle to the
// scheduler) and the two share it for several milliseconds before the load
// balancer parts them; a start-up helper is moved off at once instead.

#include <thread>

namespace XThreadPlacement {

// Keeps the thread off the CPU the caller runs on now, for its whole life.
// Nothing happens with a single usable CPU or when the thread is not running.
// For threads that end within the start-up, not for lasting workers.
void moveOffCallersCPU(std::thread& thread) noexcept;

}  // namespace XThreadPlacement
