#include "audiofile/XMemoryPhysicalAudioFile.h"

#include <algorithm>

#include "core/CXException.h"

namespace {

std::atomic<int64_t>& budgetUsed() {
  static std::atomic<int64_t> used{0};
  return used;
}

}  // namespace

int64_t XMemoryPhysicalAudioFile::bytesInUse() noexcept { return budgetUsed().load(std::memory_order_relaxed); }

Ref<XMemoryPhysicalAudioFile> XMemoryPhysicalAudioFile::make(uint32_t numOfChannels, float sampleRate,
                                                             int32_t bitDepth, uint64_t expectedFrames) {
  if (numOfChannels == 0) return {};
  if (bitDepth != -32 && bitDepth != 16 && bitDepth != 24) return {};
  if (expectedFrames > uint64_t(kBudgetBytes) / (sizeof(float) * numOfChannels)) return {};
  const int64_t bytes = int64_t(expectedFrames * numOfChannels * sizeof(float));
  auto& used = budgetUsed();
  int64_t now = used.load(std::memory_order_relaxed);
  do {
    if (now + bytes > kBudgetBytes) return {};
  } while (!used.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  Ref<XMemoryPhysicalAudioFile> f = makeRef<XMemoryPhysicalAudioFile>(numOfChannels, sampleRate, bitDepth, bytes);
  for (auto& c : f->channels_) c.reserve(size_t(expectedFrames));
  return f;
}

XMemoryPhysicalAudioFile::XMemoryPhysicalAudioFile(uint32_t numOfChannels, float sampleRate, int32_t bitDepth,
                                                   int64_t reservedBytes)
    : prms_(makeRef<XAudioFilePrms>()), channels_(numOfChannels), reservedBytes_(reservedBytes) {
  prms_->setNumOfChannels(numOfChannels);
  prms_->setSampleRate(sampleRate);
  prms_->setBitsPerSample(bitDepth < 0 ? -bitDepth : bitDepth);
  prms_->setWordsAreFloats(bitDepth < 0);
  prms_->setFileType(kXPhysicalAudioFileCAFType);
  prms_->setNumOfSampleFrames(0);
  if (bitDepth > 0) scale_ = float(uint32_t(1) << (bitDepth - 1));
}

XMemoryPhysicalAudioFile::~XMemoryPhysicalAudioFile() {
  budgetUsed().fetch_sub(reservedBytes_, std::memory_order_relaxed);
}

OSStatus XMemoryPhysicalAudioFile::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t o, uint32_t* O,
                                            bool accumulate) {
  if (!B || !O) return -50;
  *O = 0;
  const uint64_t L = prms_->numOfSampleFrames();
  OSStatus s = 0;
  if (o + n > L) {
    if (L <= o) return kCXErrEOF;
    n = uint32_t(L - o);
    s = kCXErrEOF;
  }
  for (uint32_t c = 0; c < C; ++c) {
    float* dst = B[c];
    if (!dst) continue;
    if (c >= channels_.size()) {
      if (!accumulate) std::fill(dst, dst + n, 0.0f);
      continue;
    }
    const float* src = channels_[c].data() + o;
    if (accumulate)
      for (uint32_t i = 0; i < n; ++i) dst[i] += src[i];
    else
      std::copy(src, src + n, dst);
  }
  *O = n;
  return s;
}

OSStatus XMemoryPhysicalAudioFile::readASync(float* const* B, uint32_t C, uint32_t n, uint64_t o, uint32_t* O,
                                             bool accumulate) {
  return readSync(B, C, n, o, O, accumulate);
}

void XMemoryPhysicalAudioFile::store(const float* src, float* dst, uint32_t n) const noexcept {
  if (!src) {
    std::fill(dst, dst + n, 0.0f);
    return;
  }
  if (scale_ == 0) {
    std::copy(src, src + n, dst);
    return;
  }
  // Scaled, clipped to the format's range (NaN as silence) and rounded to
  // the nearest, ties to even (adding and taking away 1.5 * 2^52 in double),
  // then read back as the file's reader scales.
  constexpr double kRound = 6755399441055744.0;
  const float lo = -scale_;
  const float hi = scale_ - 1.0f;
  const float back = 1.0f / scale_;
  for (uint32_t i = 0; i < n; ++i) {
    float v = src[i] * scale_;
    if (!(v >= lo)) v = (v != v) ? 0.0f : lo;
    if (v > hi) v = hi;
    dst[i] = float((double(v) + kRound) - kRound) * back;
  }
}

OSStatus XMemoryPhysicalAudioFile::writeSync(const float* const* B, uint32_t C, uint32_t n, uint32_t* O) {
  if (!B || !O) return -50;
  *O = 0;
  try {
    const uint64_t end = position_ + n;
    for (uint32_t c = 0; c < channels_.size(); ++c) {
      std::vector<float>& ch = channels_[c];
      if (ch.size() < end) ch.resize(size_t(end));
      store(c < C ? B[c] : nullptr, ch.data() + position_, n);
    }
    position_ = end;
    if (end > prms_->numOfSampleFrames()) prms_->setNumOfSampleFrames(end);
  } catch (const std::bad_alloc&) {
    return kCXErrMemFull;
  }
  *O = n;
  return 0;
}

OSStatus XMemoryPhysicalAudioFile::writeASync(const float* const* B, uint32_t C, uint32_t n, uint32_t* O) {
  return writeSync(B, C, n, O);
}

OSStatus XMemoryPhysicalAudioFile::startWriting() {
  position_ = 0;
  return 0;
}

OSStatus XMemoryPhysicalAudioFile::endWriting(uint64_t numOfFrames) {
  for (auto& c : channels_)
    if (c.size() > numOfFrames) c.resize(size_t(numOfFrames));
  prms_->setNumOfSampleFrames(std::min<uint64_t>(numOfFrames, channels_.empty() ? 0 : channels_[0].size()));
  return 0;
}
