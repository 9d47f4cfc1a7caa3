/*
 * Decoded blocks travel through a ring of four slots from the decode to a writer thread, which
 * splits them into one float buffer per channel, adds them to the overview and writes them into
 * the new CAF file. begin must succeed before put is called; finish or abandon ends the run. A
 * mutex guards the ring's counters, while a slot's samples are read unlocked because only one side
 * holds a slot at a time. A failure on the writer thread is kept in failure_ and reaches the
 * decode as an errno value from put.
 */
#include "audiofile/XDecodedImportCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfURL.h"

namespace {

// Frames of a block, and the blocks between the decode and the writer.
constexpr uint32_t kBlock = 16384;
constexpr size_t kSlots = 4;

// An errno value for a failed write: the room's own, else EIO.
int errnoOf(OSStatus s) { return s == ENOSPC || s == EFBIG || s == EDQUOT ? int(s) : EIO; }

}  // namespace

// The look is held by reference and read in begin, so it must live at least that long. If the
// folder can't be opened, the descriptor stays negative and the destructor leaves it alone.
XDecodedImportCopy::XDecodedImportCopy(const XPhysicalAudioFile& look, const CfURL* url,
                                       const AudioStreamBasicDescription& asbd, const Ref<CfArray>& overviewFiles,
                                       const std::string& folder)
    : look_(look),
      url_(Ref<CfURL>::retain(const_cast<CfURL*>(url))),
      asbd_(asbd),
      overviewFiles_(overviewFiles),
      folder_(folder),
      folderFd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

XDecodedImportCopy::~XDecodedImportCopy() {
  // Destroying a std::thread that is still joinable ends the program, so the writer is joined here
  // even when neither finish nor abandon ran.
  abandon();
  if (folderFd_ >= 0) ::close(folderFd_);
}

bool XDecodedImportCopy::begin(const DecodedAudioInfo& info) {
  begun_ = true;
  // An Ogg stream whose last page tells another length than libsndfile
  // found, or whose length the look left uncounted (a damaged end), is left
  // to the look's own decode.
  const int64_t looked = int64_t(look_.numOfFrames());
  const bool ogg = info.fileType == uint32_t(FourCharCode("OggS"));
  // The Ogg tolerance is 4096 frames or one percent, whichever is larger: for a look of 1,000,000
  // frames an estimate of 1,010,000 still passes, and one frame more does not.
  if (double(info.sampleRate) != asbd_.mSampleRate || info.channels != asbd_.mChannelsPerFrame ||
      (ogg && (looked == 0 || std::abs(info.framesEstimated - looked) > std::max<int64_t>(4096, looked / 100)))) {
    formatDiffers_ = true;
    return false;
  }
  return guarded([&] {
    lossless_ = info.bitsPerSample != 0;
    channels_ = info.channels;
    slots_.assign(kSlots, Slot{std::vector<uint32_t>(size_t(kBlock) * channels_), 0});
    blocks_.assign(channels_, std::vector<float>(kBlock));
    at_.clear();
    // These pointers stay valid because the channel buffers are not resized after this.
    for (auto& b : blocks_) at_.push_back(b.data());
    writer_ = XAudioFileFactory::fileWriter(url_.get(), kXPhysicalAudioFileCAFType, &asbd_, true);
    ThrowIfNil(writer_.get());
    look_.copyParametersInto(*writer_);
    const OSStatus s = writer_->startWriting();
    ThrowIf(s != 0, s);
    if (overviewFiles_) {
      const int64_t length = info.framesAnnounced > 0 ? info.framesAnnounced : info.framesEstimated;
      overview_.emplace(overviewFiles_,
                        XAudioFileOverview::Builder::newRAMOverview(channels_, uint64_t(std::max<int64_t>(0, length))),
                        channels_);
    }
    // The thread starts last, so all it reads is set up and a throw further up leaves no thread
    // behind.
    thread_ = std::thread([this] { write(); });
  });
}

bool XDecodedImportCopy::guarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const CXException& e) {
    failure_ = e.GetCode();
  } catch (const std::exception&) {
    failure_ = kCXErrIErr;
  }
  return false;
}

int XDecodedImportCopy::put(const void* interleaved, int64_t frames) {
  const auto* words = static_cast<const uint32_t*>(interleaved);
  // With an empty slot, 40000 frames fill and hand over two slots of 16384; the other 7232 wait in
  // the third for the next put or for finish.
  for (int64_t done = 0; done < frames;) {
    Slot& slot = slots_[filling_];
    const uint32_t n = uint32_t(std::min<int64_t>(kBlock - slot.frames, frames - done));
    std::memcpy(slot.words.data() + size_t(slot.frames) * channels_, words + size_t(done) * channels_,
                size_t(n) * channels_ * sizeof(uint32_t));
    slot.frames += n;
    done += n;
    if (slot.frames == kBlock && !hand()) return errnoOf(failure_);
  }
  return failure_ ? errnoOf(failure_) : 0;
}

bool XDecodedImportCopy::hand() {
  std::unique_lock<std::mutex> lock(guard_);
  ++handed_;
  filling_ = (filling_ + 1) % kSlots;
  handedSlot_.notify_one();
  // If the writer still holds all four slots, the one to fill next is the one it is reading, so
  // its frame count may not be cleared before this wait ends.
  freedSlot_.wait(lock, [this] { return handed_ < kSlots; });
  slots_[filling_].frames = 0;
  return failure_ == 0;
}

void XDecodedImportCopy::write() {
  for (;;) {
    std::unique_lock<std::mutex> lock(guard_);
    handedSlot_.wait(lock, [this] { return handed_ > 0 || ending_; });
    // Testing the count and not ending_ lets the slots still waiting be dealt with before the
    // thread ends.
    if (handed_ == 0) return;
    const Slot& slot = slots_[next_];
    lock.unlock();
    // After a failure, or once abandoned, what is handed is let go unwritten.
    if (failure_ == 0 && !discard_) store(slot);
    lock.lock();
    next_ = (next_ + 1) % kSlots;
    // The slot is given back only now, after its samples were used, and also when it was dropped,
    // as hand would otherwise wait forever.
    --handed_;
    freedSlot_.notify_one();
  }
}

bool XDecodedImportCopy::store(const Slot& slot) {
  const uint32_t n = slot.frames;
  if (!lossless_ && channels_ == 2) {
    // Stereo floats in one sequential pass.
    float* left = blocks_[0].data();
    float* right = blocks_[1].data();
    const uint32_t* from = slot.words.data();
    for (uint32_t i = 0; i < n; ++i) {
      std::memcpy(left + i, from + 2 * size_t(i), sizeof(float));
      std::memcpy(right + i, from + 2 * size_t(i) + 1, sizeof(float));
    }
  } else {
    for (uint32_t c = 0; c < channels_; ++c) {
      float* to = blocks_[c].data();
      const uint32_t* from = slot.words.data() + c;
      if (lossless_) {
        // Full-scale integers map to -1.0 up to about 1.0: the word 1073741824 becomes 0.5.
        for (uint32_t i = 0; i < n; ++i) to[i] = float(double(int32_t(from[size_t(i) * channels_])) / 2147483648.0);
      } else {
        for (uint32_t i = 0; i < n; ++i) std::memcpy(to + i, from + size_t(i) * channels_, sizeof(float));
      }
    }
  }
  if (!guarded([&] {
        if (overview_) overview_->add(at_.data(), n);
        uint32_t written = 0;
        const OSStatus s = writer_->writeSync(at_.data(), channels_, n, &written);
        ThrowIf(s != 0, s);
        ThrowIf(written != n, kCXErrIErr);
      }))
    return false;
  written_ += n;
  return true;
}

void XDecodedImportCopy::stopWriter() {
  if (!thread_.joinable()) return;
  {
    // Setting the flag under the lock keeps the writer from missing it between its test and its
    // sleep.
    std::lock_guard<std::mutex> lock(guard_);
    ending_ = true;
  }
  handedSlot_.notify_one();
  thread_.join();
}

int64_t XDecodedImportCopy::bytesPerFrame(const DecodedAudioInfo& info) const {
  return int64_t(info.channels) * int64_t(asbd_.mBitsPerChannel / 8);
}

OSStatus XDecodedImportCopy::finish() {
  if (!writer_) return failure_ ? failure_.load() : kCXErrNilP;
  // The last, partly filled slot is handed over without waiting for a free one, since nothing more
  // will be filled.
  if (slots_[filling_].frames > 0) {
    std::lock_guard<std::mutex> lock(guard_);
    ++handed_;
    filling_ = (filling_ + 1) % kSlots;
  }
  stopWriter();
  OSStatus s = failure_ ? failure_.load() : writer_->endWriting(written_);
  const OSStatus closed = writer_->closeAndDispose();
  writer_ = {};
  if (s == 0) s = closed;
  if (s == 0 && overview_) {
    try {
      overview_->finish();
    } catch (const CXException& e) {
      s = e.GetCode();
    }
  }
  if (s != 0 && failure_ == 0) failure_ = s;
  return s;
}

void XDecodedImportCopy::abandon() {
  // Set before the join, so that waiting slots are dropped and not written; a slot already being
  // stored is completed.
  discard_ = true;
  stopWriter();
  if (writer_) (void)writer_->closeAndDispose();
  writer_ = {};
}
