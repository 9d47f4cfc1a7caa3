#pragma once
// Debug sinks: diagnostics that the shipping system discards.

#include <cstdint>

int32_t DebugMessage(const char* text) noexcept;
void DebugPrint(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
void DebugHook1() noexcept;
void DebugHook2() noexcept;
void DebugHook3() noexcept;
void DebugHook4() noexcept;
