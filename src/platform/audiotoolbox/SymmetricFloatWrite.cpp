#include "platform/audiotoolbox/SymmetricFloatWrite.h"

#include <cerrno>

#include "platform/audiotoolbox/SndAudioFile.h"

int SymmetricWriteBits(int sndFormat) {
  switch (sndFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
      return 32;
    default:
      return 0;
  }
}

OSStatus SymmetricWriteFloat(SNDFILE* file, int bits, float* interleaved, sf_count_t frames, int channels) {
  errno = 0;
  if (bits == 0) {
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
