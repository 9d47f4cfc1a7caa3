// The raw sample coders and peak scanners. The first four bytes choose the
// channel count, sample type, byte order and 8-bit coding (each a little
// past the valid range, so the refusals run too); the rest is sample data.
#include <vector>

#include "audiofile/RawSampleCoders.h"
#include "fuzz/FuzzHarnesses.h"

int brevFuzzRawCoders(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t channels = 1u + data[0] % 3u;       // 3 is refused
  const int32_t sampleType = int32_t(data[1] % 7u);  // 0 and 6 convert nothing
  const int32_t byteOrder = 1 + int32_t(data[2] & 1u);
  const int32_t coding = int32_t(data[3] % 5u);
  const bool accumulate = (data[2] & 2u) != 0;
  const uint8_t* raw = data + 4;
  const size_t bytes = size - 4;
  const uint32_t width = RawSampleWidth(sampleType);
  const uint32_t frames = width ? uint32_t(bytes / (width * channels)) : uint32_t(bytes);
  const uint32_t offset = data[2] >> 4;

  std::vector<std::vector<float>> buffers(2, std::vector<float>(size_t(frames) + offset));
  float* ptrs[2] = {buffers[0].data(), buffers[1].data()};
  if (width) {
    (void)DecodeSamples(raw, channels, frames, ptrs, offset, sampleType, byteOrder, accumulate, coding);
    if (channels <= 2) {
      for (uint32_t numOfBuffers = 1; numOfBuffers <= channels; ++numOfBuffers)
        (void)DecodeInterleavedSamples(raw, channels, numOfBuffers, frames, ptrs, offset, sampleType, byteOrder,
                                       accumulate, coding);
      // And back: the decoded values encode into a block of the same size.
      std::vector<uint8_t> again(size_t(frames) * width * channels + 1);
      (void)EncodeSamples(ptrs, channels, frames, offset, again.data(), sampleType, byteOrder, coding);
    }
  }
  int16_t peaks16[4] = {0, 0, 0, 0};
  float peaksFloat[4] = {0, 0, 0, 0};
  if (width) {
    ScanPeaks16(raw, channels, frames, sampleType, byteOrder, coding, peaks16);
    ScanPeaksFloat(raw, channels, frames, sampleType, byteOrder, coding, peaksFloat);
  }
  // Whole-byte conversions and the 24-bit access over every position.
  for (size_t i = 0; i < bytes; ++i) {
    (void)ALawToMuLaw(raw[i]);
    (void)MuLawToALaw(raw[i]);
    (void)LinearToALaw(ALawToLinear(raw[i]));
    (void)LinearToMuLaw(MuLawToLinear(raw[i]));
  }
  for (size_t i = 0; i + 3 <= bytes; i += 3) (void)Read24BitsAsFloat(raw + i, byteOrder);
  return 0;
}
