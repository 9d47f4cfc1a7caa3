#pragma once
// Plain passes over float samples before they leave for an integer file or
// an encoder: nothing that is not a number, nothing past full scale. They
// allocate nothing and may run on any thread.

#include <cstddef>

// NaN becomes 0; infinities and values past full scale become -1 or 1.
void LimitToFullScale(float* samples, size_t count) noexcept;

// Each sample on the grid of a signed integer of `bits` bits (2 to 24):
// x * 2^(bits - 1) rounded to the nearest (ties to even), limited to the
// integer range, NaN to 0, and scaled back. A writer of that depth then
// holds exactly these values whether it rounds or truncates. Other depths
// leave the samples as they are.
void RoundToDepth(float* samples, size_t count, int bits) noexcept;
