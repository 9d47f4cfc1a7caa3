#include "platform/audiotoolbox/SymmetricFloatWrite.h"

#include <bit>
#include <cerrno>

#include "platform/audiotoolbox/PackedSampleKernels.h"
#include "platform/audiotoolbox/SampleLimits.h"
#include "platform/audiotoolbox/SndAudioFile.h"

int SymmetricWriteBits(int sndFormat) {
  switch (sndFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
  }
}

OSStatus SymmetricWriteFloat(SNDFILE* file, int bits, float* interleaved, sf_count_t frames, int channels) {
  errno = 0;
  if (bits == 0) {
    // A float file keeps its samples; a coding (µ-law, A-law, an encoder)
    // gets numbers within full scale.
    SF_INFO info{};
    sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    const int sub = info.format & SF_FORMAT_SUBMASK;
    if (sub != SF_FORMAT_FLOAT && sub != SF_FORMAT_DOUBLE)
      LimitToFullScale(interleaved, size_t(frames) * size_t(channels));
    errno = 0;
    const sf_count_t put = sf_writef_float(file, interleaved, frames);
    return put == frames ? 0 : SndFailureStatus(sf_error(file), errno);
  }
  const float scale = float(1u << (bits - 1));
  const float lo = -scale;
  // The largest float below 2^31 for 32-bit data; exact limits otherwise.
  const float hi = bits == 32 ? 2147483520.0f : scale - 1.0f;
  const sf_count_t n = frames * channels;
  for (sf_count_t i = 0; i < n; ++i) {
    float v = interleaved[i] * scale;
    if (!(v >= lo)) v = (v != v) ? 0.0f : lo;  // NaN gives silence
    if (v > hi) v = hi;
    interleaved[i] = v;
  }
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
  errno = 0;
  const sf_count_t put = sf_writef_float(file, interleaved, frames);
  const OSStatus status = put == frames ? 0 : SndFailureStatus(sf_error(file), errno);
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  return status;
}

OSStatus SymmetricWrite16(SNDFILE* file, const float* const* channels, uint32_t numOfChannels, uint32_t fileChannels,
                          sf_count_t frames, int16_t* scratch) {
  // Adding and taking away 1.5 * 2^23 rounds to the nearest, ties to even, as
  // lrintf does, for the clipped range.
  constexpr float kRound = 12582912.0f;
  // One or two channels of the file's, all given: the block loops, same bits.
  if (fileChannels >= 1 && fileChannels <= 2 && numOfChannels >= fileChannels && channels[0] &&
      (fileChannels == 1 || channels[1])) {
    PackFloatSamples(channels[0], fileChannels == 2 ? channels[1] : nullptr, uint32_t(frames), scratch, 2,
                     std::endian::native == std::endian::big, SampleQuantizing::kNearestPowerOfTwo);
  } else {
    for (uint32_t c = 0; c < fileChannels; ++c) {
      const float* src = c < numOfChannels ? channels[c] : nullptr;
      int16_t* dst = scratch + c;
      if (!src) {
        for (sf_count_t f = 0; f < frames; ++f) dst[f * fileChannels] = 0;
        continue;
      }
      for (sf_count_t f = 0; f < frames; ++f) {
        float v = src[f] * 32768.0f;
        if (!(v >= -32768.0f)) v = (v != v) ? 0.0f : -32768.0f;  // NaN gives silence
        if (v > 32767.0f) v = 32767.0f;
        dst[f * fileChannels] = int16_t((v + kRound) - kRound);
      }
    }
  }
  errno = 0;
  const sf_count_t put = sf_writef_short(file, scratch, frames);
  return put == frames ? 0 : SndFailureStatus(sf_error(file), errno);
}
