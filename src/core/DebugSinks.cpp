/*
 * Accepts diagnostics and drops them; DebugMessage answers 0 whatever the text.
 */
#include "core/DebugSinks.h"

int32_t DebugMessage(const char*) noexcept { return 0; }
void DebugPrint(const char*, ...) noexcept {}
void DebugHook1() noexcept {}
void DebugHook2() noexcept {}
void DebugHook3() noexcept {}
void DebugHook4() noexcept {}
