/*
 * Moves audio from a producer thread to a libsndfile handle through a ring of interleaved samples.
 * write() copies whole frames in or refuses them, and run(), on the writer's own thread, polls the
 * ring, stores blocks and refreshes the header. The first error stays in an atomic that any thread
 * can read. The handle is used until drain() has joined the thread and is not closed here, so it
 * must stay open until then.
 */
#include "platform/audiotoolbox/AsyncFileWriter.h"
#include "platform/audiotoolbox/SymmetricFloatWrite.h"

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/SndAudioFile.h"

namespace {

std::atomic<uint32_t> gStallMillis{0};
constexpr auto kHeaderRefreshInterval = std::chrono::seconds(1);
// How often the writer looks at the ring: each look is a wake-up of its own,
// and the ring holds seconds.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

}  // namespace

void AsyncFileWriter::setStallBeforeEachStoreForTesting(uint32_t milliseconds) noexcept {
  gStallMillis.store(milliseconds, std::memory_order_relaxed);
}

AsyncFileWriter::AsyncFileWriter(SNDFILE* file, uint32_t channels, size_t capacityFrames)
    : file_(file), channels_(channels ? channels : 1), ring_(capacityFrames * (channels ? channels : 1)) {
  // Started in the body, not the initializer list: the mutex, condition variable and atomics are
  // declared after thread_, and run() needs them constructed.
  thread_ = std::thread([this] { run(); });
}

AsyncFileWriter::~AsyncFileWriter() { drain(); }

OSStatus AsyncFileWriter::write(const float* const* channels, uint32_t numOfChannels, uint32_t frames) noexcept {
  const size_t n = size_t(frames) * channels_;
  float *a, *b;
  size_t la, lb;
  ring_.writeRegions(&a, &la, &b, &lb);
  // All or nothing: a refused call leaves no partial frame in the ring.
  if (la + lb < n) return kAudioFileAsyncWriteBufferOverflow;
  // The free space may wrap inside a frame, so samples go through both runs.
  size_t k = 0;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t c = 0; c < channels_; ++c, ++k) {
      const float v = (c < numOfChannels && channels[c]) ? channels[c][f] : 0.0f;
      // With two channels, three frames and la = 5, sample 5 (the last frame's right channel)
      // lands in b[0].
      if (k < la)
        a[k] = v;
      else
        b[k - la] = v;
    }
  }
  ring_.commit(n);
  // The writer looks every kPollInterval; a wake-up (a system call) only
  // when the ring fills faster than that.
  if (ring_.readable() * 4 > ring_.capacity()) wake_.notify_one();
  return 0;
}

void AsyncFileWriter::run() {
  std::vector<float> block(size_t(4096) * channels_);
  SF_INFO info{};
  sf_command(file_, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
  const int bits = SymmetricWriteBits(info.format);
  auto lastHeader = std::chrono::steady_clock::now();
  bool headerStale = false;
  for (;;) {
    if (headerStale && std::chrono::steady_clock::now() - lastHeader >= kHeaderRefreshInterval) {
      // Cleared so that the errno passed on below comes from this call.
      errno = 0;
      sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
      if (const int e = sf_error(file_); e && failure_.load(std::memory_order_relaxed) == 0)
        failure_.store(SndFailureStatus(e, errno), std::memory_order_release);
      lastHeader = std::chrono::steady_clock::now();
      headerStale = false;
    }
    // Rounded down to whole frames: 7 readable samples of a stereo stream give 6.
    const size_t want = ring_.readable() / channels_ * channels_;
    if (want == 0) {
      // The ring is read again after stop_ because frames may have arrived since want was
      // computed. The acquire pairs with the release in drain().
      if (stop_.load(std::memory_order_acquire) && ring_.readable() < channels_) return;
      std::unique_lock<std::mutex> lk(wakeGuard_);
      // A notification missed just before this wait costs at most one poll interval.
      wake_.wait_for(lk, kPollInterval);
      continue;
    }
    if (const uint32_t stall = gStallMillis.load(std::memory_order_relaxed))
      std::this_thread::sleep_for(std::chrono::milliseconds(stall));
    const size_t n = ring_.pop(block.data(), std::min(want, block.size()));
    const sf_count_t frames = sf_count_t(n / channels_);
    // After a failure blocks are still popped but no longer written, so the ring keeps emptying
    // and drain() can finish.
    if (failure_.load(std::memory_order_relaxed) == 0) {
      if (const OSStatus s = SymmetricWriteFloat(file_, bits, block.data(), frames, int(channels_)))
        failure_.store(s, std::memory_order_release);
      headerStale = true;
    }
    framesStored_.fetch_add(uint64_t(frames), std::memory_order_release);
  }
}

OSStatus AsyncFileWriter::drain() {
  // A second call, such as the destructor's after an explicit drain, finds nothing to join and
  // just answers the failure.
  if (thread_.joinable()) {
    stop_.store(true, std::memory_order_release);
    wake_.notify_one();
    thread_.join();
  }
  return failure_.load();
}
