/*
 * Mixes or copies separate channel buffers according to the two channel counts. Arguments are
 * checked first; then either all channels are combined or one chosen input is used. Each failed
 * check is thrown, reported and returned as a status before a sample is written.
 */
#include "core/CAudioFile.h"

#include <algorithm>
#include <cstring>

#include "core/CXException.h"
#include "core/ReportError.h"

namespace {

// memmove allows the two buffers to overlap, and a buffer copied onto itself is skipped.
inline void copyOrAdd(const float* src, float* dst, uint32_t n, bool accumulate) {
  if (accumulate) {
    for (uint32_t i = 0; i < n; ++i) dst[i] += src[i];
  } else if (src != dst) {
    memmove(dst, src, static_cast<size_t>(n) * sizeof(float));
  }
}

}  // namespace

OSStatus CAudioFile::MixBufferArray(const float* const* input, float* const* output, uint32_t length,
                                    uint32_t inChannels, uint32_t outChannels, int32_t channel, bool average,
                                    bool accumulate) {
  try {
    if (length == 0) return 0;
    ThrowIfNil(input);
    ThrowIfNil(output);
    ThrowIf(inChannels == 0 || outChannels == 0, kCXErrParam);
    const bool sameArray = static_cast<const void*>(input) == output;
    // Adding an array to itself would count its samples twice.
    ThrowIf(sameArray && accumulate, kCXErrParam);

    if (channel == -1) {
      if (inChannels == outChannels) {
        if (!sameArray)
          for (uint32_t c = 0; c < outChannels; ++c) copyOrAdd(input[c], output[c], length, accumulate);
      } else if (inChannels == 1) {
        for (uint32_t c = 0; c < outChannels; ++c) copyOrAdd(input[0], output[c], length, accumulate);
      } else if (outChannels == 1) {
        // Formed sample by sample, so the output may be one of the inputs.
        float* o = output[0];
        const uint32_t n = inChannels;
        for (uint32_t i = 0; i < length; ++i) {
          float s = input[0][i];
          for (uint32_t c = 1; c < n; ++c) s += input[c][i];
          // Averaging applies only to this mix down to one channel: inputs 0.3, 0.6 and 0.9 give
          // 0.6, or 1.8 without it.
          if (average) s = n == 2 ? s * 0.5f : s / static_cast<float>(n);
          o[i] = accumulate ? o[i] + s : s;
        }
      } else {
        // With 2 inputs and 4 outputs, channels 0 and 1 are copied and 2 and 3 become silent; when
        // accumulating, the extra outputs keep their content.
        const uint32_t n = std::min(inChannels, outChannels);
        for (uint32_t c = 0; c < n; ++c) copyOrAdd(input[c], output[c], length, accumulate);
        if (!accumulate)
          for (uint32_t c = n; c < outChannels; ++c) memset(output[c], 0, static_cast<size_t>(length) * sizeof(float));
      }
      return 0;
    }

    // The cast also rejects negative channels other than -1: -2 becomes 4294967294, beyond any
    // valid index.
    ThrowIf(static_cast<uint32_t>(channel) >= inChannels, kCXErrParam);
    if (!sameArray)
      for (uint32_t c = 0; c < outChannels; ++c) copyOrAdd(input[channel], output[c], length, accumulate);
    return 0;
  } catch (const CXException& e) {
    ReportError("CAudioFile::MixBufferArray() failed", e.GetCode());
    return e.GetCode();
  }
}
