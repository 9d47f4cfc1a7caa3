#pragma once
// Float writes into integer files with the same scale libsndfile reads them
// with. libsndfile reads integers as value / 2^(bits-1) but writes floats as
// value * (2^(bits-1) - 1), so every save of an integer file would shrink the
// samples by one step. Writing pre-scaled values keeps a read-write round trip
// exact and clips out-of-range samples instead of wrapping them.

#include <sndfile.h>

#include <cstdint>

#include "platform/foundation/StatusException.h"

// Bits of the integer coding libsndfile converts floats to, 0 for float,
// compressed or unknown codings (those keep libsndfile's own scaling).
int SymmetricWriteBits(int sndFormat);

// Writes `frames` interleaved frames; `interleaved` is scaled in place
// (for a coding of bits 0 other than float, limited to full scale, NaN 0).
// Answers 0 when every frame was written, else why not: the system's errno
// (a full disk) where libsndfile met a failed call, else a status of
// libsndfile's error, never 0. Taken before any later call on the handle
// (every sf_command clears libsndfile's error).
OSStatus SymmetricWriteFloat(SNDFILE* file, int bits, float* interleaved, sf_count_t frames, int channels);

// Writes `frames` frames of planar channels into a 16-bit file as shorts:
// interleaved, scaled, clipped and rounded as SymmetricWriteFloat has
// libsndfile do it (the same samples), in one pass. Channels past
// `numOfChannels` or missing are silent; `scratch` holds frames * fileChannels.
// Answers as SymmetricWriteFloat does.
OSStatus SymmetricWrite16(SNDFILE* file, const float* const* channels, uint32_t numOfChannels, uint32_t fileChannels,
                          sf_count_t frames, int16_t* scratch);
