/*
 * Decodes interleaved raw samples into float channel buffers, following a parameter record held
 * only by weak reference. setAudioFilePrms has to run first: it sets the type code and, through
 * allocDither, the depth from which readData works out its sample width. readData then checks the
 * two against each other, limits the request to whole frames in the data and hands over to
 * DecodeInterleavedSamples.
 */
#include "audiofile/XAudioFileDataCoder.h"

#include <algorithm>

#include "audiofile/RawSampleCoders.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

XAudioFileDataCoder::XAudioFileDataCoder() = default;

XAudioFileDataCoder::XAudioFileDataCoder(const Ref<XAudioFilePrms>& audioFilePrms) { setAudioFilePrms(audioFilePrms); }

XAudioFileDataCoder::~XAudioFileDataCoder() {
  lock();
  deallocDither();
  unlock();
}

void XAudioFileDataCoder::setAudioFilePrms(const Ref<XAudioFilePrms>& prms) {
  XLockGuard guard(*this);
  audioFilePrms_ = prms ? WeakRef<XAudioFilePrms>(prms) : WeakRef<XAudioFilePrms>();
  // With no record the type code and generators of the last one stay, but readData finds the weak
  // reference empty, reports it and gives 0.
  if (!prms) return;
  bitCode_ = RawSampleTypeForBits(prms->bitsPerSample());
  // Float records report negative depths; the generators and the sample
  // width work on the magnitude.
  int32_t bits = prms->bitsPerSample();
  // Widened before negating, so even the lowest int32 value has a magnitude; -32 gives 32.
  uint64_t depth = uint64_t(bits < 0 ? -int64_t(bits) : int64_t(bits));
  if (ditherNumOfChannels_ != prms->numOfChannels() || ditherBitsPerSample_ != depth)
    allocDither(prms->numOfChannels(), depth);
}

void XAudioFileDataCoder::allocDither(uint64_t numOfChannels, uint64_t bitsPerSample) {
  deallocDither();
  dither_.reserve(size_t(numOfChannels));
  for (uint64_t i = 0; i < numOfChannels; ++i) {
    auto d = std::make_unique<CDither>();
    d->Initialize(1, int32_t(bitsPerSample));
    dither_.push_back(std::move(d));
  }
  // Set last: if a generator cannot be made, both stay 0 and the next setAudioFilePrms builds them
  // again.
  ditherNumOfChannels_ = numOfChannels;
  ditherBitsPerSample_ = bitsPerSample;
}

void XAudioFileDataCoder::deallocDither() {
  dither_.clear();
  ditherNumOfChannels_ = 0;
  ditherBitsPerSample_ = 0;
}

uint32_t XAudioFileDataCoder::readData(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfRequestedFrames,
                                       uint32_t offset, const void* dataBuffer, uint64_t dataBufferLength,
                                       uint64_t dataOffset, bool accumulate) {
  try {
    Ref<XAudioFilePrms> prms = audioFilePrms_.lock();
    ThrowIfNil(prms.get());
    ThrowIf(!bufferArray || !dataBuffer, kCXErrParam);
    if (numOfRequestedFrames == 0) return 0;
    // Rounds up to whole bytes: 24 bits give 31 / 8 = 3, 20 bits give 27 / 8 = 3.
    const uint64_t width = (ditherBitsPerSample_ + 7) / 8;
    if (numOfChannels == 0 || width == 0 || bitCode_ == 0) {
      SystemLog("ERROR in XAudioFileDataCoder readData");
      return 0;
    }
    // The frame size is the record's; decoding stereo pairs out of data of
    // more channels would give noise.
    const uint32_t fileChannels = prms->numOfChannels();
    // setBitCode and allocDither can each change one side alone, hence the width comparison.
    ThrowIf(fileChannels == 0 || fileChannels > 2 || width != RawSampleWidth(bitCode_), kCXErrParam);
    const uint32_t channels = std::min(numOfChannels, fileChannels);
    if (dataOffset >= dataBufferLength) return 0;
    // Drops a partial last frame: 904 bytes left of 3-byte stereo give 904 / 6 = 150 frames.
    const uint64_t available = (dataBufferLength - dataOffset) / (width * fileChannels);
    const uint32_t frames = uint32_t(std::min<uint64_t>(numOfRequestedFrames, available));
    if (frames > 0) {
      const int32_t order = XAudioFilePrmsByteOrderToCoderByteOrder(prms->byteOrder());
      OSStatus err =
          DecodeInterleavedSamples(static_cast<const uint8_t*>(dataBuffer) + dataOffset, fileChannels, channels, frames,
                                   bufferArray, offset, bitCode_, order, accumulate, encodingCode_);
      ThrowIf(err != 0, err);
    }
    return frames;
  } catch (const CXException& e) {
    ReportError("XAudioFileDataCoder readData", e.GetCode());
    return 0;
  }
}

uint32_t XAudioFileDataCoder::writeData(const float* const*, uint32_t, uint32_t, uint32_t, void*, uint64_t, bool) {
  return 0;
}
