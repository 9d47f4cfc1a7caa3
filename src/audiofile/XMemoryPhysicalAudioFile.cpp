/*
 * Stores audio samples as planar floats in memory blocks whose bytes are entered in one
 * process-wide atomic count. make() takes a block within the budget and the constructor describes
 * an empty file over it. Writes pass through store(), which quantizes for integer formats, and
 * reads copy the stored floats back. A write past the capacity moves every channel to a larger
 * block, and that growth is not held to the budget. The file's position, length and block are used
 * here without a lock; only the byte count is shared between threads.
 */
#include "audiofile/XMemoryPhysicalAudioFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "core/CXException.h"

namespace {

using Block = XMemoryPhysicalAudioFile::Block;

std::atomic<int64_t>& budgetUsed() {
  static std::atomic<int64_t> used{0};
  return used;
}

// Gives back exactly what takeBlock() counted. A moved-from Block has null data but still its old
// float count, so the null check is what keeps its bytes from being subtracted twice.
void freeBlock(Block& b) noexcept {
  if (!b.data) return;
  b.data.reset();
  budgetUsed().fetch_sub(int64_t(b.floats * sizeof(float)), std::memory_order_relaxed);
  b.floats = 0;
}

// The blocks a thread keeps (a step's input and output: two), given back
// to the budget when the thread ends.
struct Spares {
  Block blocks[2];
  ~Spares() {
    for (Block& b : blocks) freeBlock(b);
  }
};
thread_local Spares tSpares;

// A block of at least `floats`: one this thread kept when it is not far
// larger, else a new one; with `withinBudget`, none past the budget.
Block takeBlock(uint64_t floats, bool withinBudget) {
  // A kept block of 4000 floats serves requests from 1000 to 4000 floats; one for 999 is refused
  // because 4000 / 4 exceeds it. Its bytes are still counted, so reuse leaves the count alone.
  for (Block& kept : tSpares.blocks)
    if (kept.data && kept.floats >= floats && kept.floats / 4 <= floats) return std::exchange(kept, {});
  if (withinBudget && floats > uint64_t(XMemoryPhysicalAudioFile::budgetBytes()) / sizeof(float)) return {};
  const int64_t bytes = int64_t(floats * sizeof(float));
  auto& used = budgetUsed();
  int64_t now = used.load(std::memory_order_relaxed);
  // A failed exchange reloads `now`, so the budget is tested again on the fresh count and two
  // threads cannot both take the last bytes.
  do {
    if (withinBudget && now + bytes > XMemoryPhysicalAudioFile::budgetBytes()) return {};
  } while (!used.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  Block b;
  b.floats = floats;
  try {
    // At least one float is allocated, because null data means refusal and a file of zero expected
    // frames is valid.
    b.data.reset(new float[size_t(std::max<uint64_t>(floats, 1))]);
  } catch (const std::bad_alloc&) {
    used.fetch_sub(bytes, std::memory_order_relaxed);
    if (withinBudget) return {};
    throw;
  }
  return b;
}

// A block that goes is kept in place of the smaller kept one, when larger.
void keepBlock(Block& b) noexcept {
  if (!b.data) return;
  // An empty slot has 0 floats and is filled first. With 100 and 300 kept, an arriving 200
  // replaces the 100, which is then freed.
  Block& smaller = tSpares.blocks[0].floats <= tSpares.blocks[1].floats ? tSpares.blocks[0] : tSpares.blocks[1];
  if (b.floats > smaller.floats) std::swap(b, smaller);
  freeBlock(b);
}

// Scaled and clipped as the platform file's writer does (NaN as silence),
// rounded to the nearest, ties to even, then read back as the file's reader
// scales. The magnitude is rounded by adding and taking away 2^23 (exact
// below 2^23; 2^23 stays itself); adding 0 makes a negative zero positive.
// Written without branches so that the loop is vectorised.
void quantize(const float* src, float* dst, uint32_t n, float scale) noexcept {
  const float lo = -scale;
  // The top is one step short of full scale: at scale 32768, 1.0 is cut to 32767 and reads back as
  // about 0.99997, while -1.0 stays -1.0.
  const float hi = scale - 1.0f;
  const float back = 1.0f / scale;
  for (uint32_t i = 0; i < n; ++i) {
    float v = src[i] * scale;
    v = v == v ? v : 0.0f;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    // 2.5 becomes 2 and 3.5 becomes 4. Compiler options that reorder float arithmetic would cancel
    // the two constants and lose the rounding.
    const float r = (std::fabs(v) + 8388608.0f) - 8388608.0f;
    dst[i] = (std::copysign(r, v) + 0.0f) * back;
  }
}

}  // namespace

int64_t XMemoryPhysicalAudioFile::budgetBytes() noexcept {
  static const int64_t budget = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // A failed query counts as 0 and so ends at the lower limit. 8 GiB of memory gives 2 GiB, and
    // 32 GiB is cut to 4 GiB.
    const int64_t quarter = pages > 0 && pageSize > 0 ? int64_t(pages) * int64_t(pageSize) / 4 : 0;
    return std::clamp<int64_t>(quarter, int64_t(256) << 20, int64_t(4) << 30);
  }();
  return budget;
}

int64_t XMemoryPhysicalAudioFile::bytesInUse() noexcept { return budgetUsed().load(std::memory_order_relaxed); }

void XMemoryPhysicalAudioFile::releaseSpare() noexcept {
  for (Block& b : tSpares.blocks) freeBlock(b);
}

Ref<XMemoryPhysicalAudioFile> XMemoryPhysicalAudioFile::make(uint32_t numOfChannels, float sampleRate, int32_t bitDepth,
                                                             uint64_t expectedFrames) {
  if (numOfChannels == 0) return {};
  if (bitDepth != -32 && bitDepth != 16 && bitDepth != 24) return {};
  // Dividing the budget keeps the product on the next line from overflowing; the channel count is
  // known to be nonzero by now.
  if (expectedFrames > uint64_t(budgetBytes()) / (sizeof(float) * numOfChannels)) return {};
  Block b = takeBlock(expectedFrames * numOfChannels, true);
  if (!b.data) return {};
  return makeRef<XMemoryPhysicalAudioFile>(numOfChannels, sampleRate, bitDepth, std::move(b));
}

XMemoryPhysicalAudioFile::XMemoryPhysicalAudioFile(uint32_t numOfChannels, float sampleRate, int32_t bitDepth,
                                                   Block block)
    : prms_(makeRef<XAudioFilePrms>()), channels_(numOfChannels), block_(std::move(block)) {
  // Taken from the block, not from the frames asked for, since a reused block may be larger. 1000
  // floats for 3 channels give 333 frames each.
  capacity_ = channels_ ? block_.floats / channels_ : 0;
  prms_->setNumOfChannels(numOfChannels);
  prms_->setSampleRate(sampleRate);
  prms_->setBitsPerSample(bitDepth < 0 ? -bitDepth : bitDepth);
  prms_->setWordsAreFloats(bitDepth < 0);
  prms_->setFileType(kXPhysicalAudioFileCAFType);
  prms_->setNumOfSampleFrames(0);
  if (bitDepth > 0) scale_ = float(uint32_t(1) << (bitDepth - 1));
}

// The new block is taken first, so a failed allocation leaves the file as it was. channel()
// depends on both block_ and capacity_, so they change only after the copy.
void XMemoryPhysicalAudioFile::grow(uint64_t frames) {
  if (frames <= capacity_) return;
  Block grown = takeBlock(frames * channels_, false);
  const uint64_t held = prms_->numOfSampleFrames();
  const uint64_t capacity = grown.floats / channels_;
  for (uint32_t c = 0; c < channels_; ++c) std::copy(channel(c), channel(c) + held, grown.data.get() + c * capacity);
  freeBlock(block_);
  block_ = std::move(grown);
  capacity_ = capacity;
}

XMemoryPhysicalAudioFile::~XMemoryPhysicalAudioFile() { keepBlock(block_); }

OSStatus XMemoryPhysicalAudioFile::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t o, uint32_t* O,
                                            bool accumulate) {
  if (!B || !O) return -50;
  *O = 0;
  const uint64_t L = prms_->numOfSampleFrames();
  OSStatus s = 0;
  if (o + n > L) {
    if (L <= o) return kCXErrEOF;
    // Reading 200 frames at 900 of 1000 delivers 100 together with kCXErrEOF, so callers must look
    // at the count as well as the status.
    n = uint32_t(L - o);
    s = kCXErrEOF;
  }
  for (uint32_t c = 0; c < C; ++c) {
    float* dst = B[c];
    if (!dst) continue;
    if (c >= channels_) {
      if (!accumulate) std::fill(dst, dst + n, 0.0f);
      continue;
    }
    const float* src = channel(c) + o;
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
  } else if (scale_ == 0) {
    std::copy(src, src + n, dst);
  } else {
    quantize(src, dst, n, scale_);
  }
}

OSStatus XMemoryPhysicalAudioFile::writeSync(const float* const* B, uint32_t C, uint32_t n, uint32_t* O) {
  if (!B || !O) return -50;
  *O = 0;
  try {
    const uint64_t end = position_ + n;
    // Growing by at least half keeps many small writes from copying each time: at capacity 1000, a
    // write ending at 1001 makes room for 1500.
    if (end > capacity_) grow(std::max(end, capacity_ + capacity_ / 2));
    for (uint32_t c = 0; c < channels_; ++c) store(c < C ? B[c] : nullptr, channel(c) + position_, n);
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
  // The length stays, so frames of an earlier pass remain readable until endWriting() cuts them
  // off.
  position_ = 0;
  return 0;
}

OSStatus XMemoryPhysicalAudioFile::endWriting(uint64_t numOfFrames) {
  // Frames beyond what was ever written do not exist.
  prms_->setNumOfSampleFrames(std::min(numOfFrames, prms_->numOfSampleFrames()));
  return 0;
}
