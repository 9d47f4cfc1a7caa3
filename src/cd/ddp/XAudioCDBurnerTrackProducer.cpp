/*
 * Opens the disc data file when the service prepares a track, hands out the track's pregap and
 * audio in sequence, and compares blocks given for verification with the same file. Producing and
 * verifying share readRange, so both follow one rule for where silence begins. Of the two only
 * producing moves cursor_; verifying works from the block address. prepareTrack must come first,
 * since both fail without an open descriptor.
 */
#include "cd/ddp/XAudioCDBurnerTrackProducer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

XAudioCDBurnerTrackProducer::XAudioCDBurnerTrackProducer(const CfURL* url, XAudioCDTrack* audioCDTrack, uint64_t length)
    : url_(Ref<CfURL>::retain(const_cast<CfURL*>(url))),
      audioCDTrack_(Ref<XAudioCDTrack>::retain(audioCDTrack)),
      length_(length) {
  start_ = audioCDTrack ? audioCDTrack->cdTrackStart() : 0;
  // A pause longer than the audio before the track is cut to start_, because the unsigned start_ -
  // pause_ would wrap.
  pause_ = audioCDTrack ? std::min(audioCDTrack->cdTrackPause(), start_) : 0;
  rangeStartBlock_ = (start_ - pause_) / kFramesPerBlock;
  preGapEndBlock_ = start_ / kFramesPerBlock;
  cursor_ = rangeStart();
}

XAudioCDBurnerTrackProducer::~XAudioCDBurnerTrackProducer() {
  if (fd_ >= 0) ::close(fd_);
}

Ref<CfURL> XAudioCDBurnerTrackProducer::url() const { return url_; }
Ref<XAudioCDTrack> XAudioCDBurnerTrackProducer::audioCDTrack() const { return audioCDTrack_; }

uint64_t XAudioCDBurnerTrackProducer::dataEnd() const noexcept {
  const uint64_t end = start_ + length_;
  // A track starting at frame 1000 with 2000 frames ends at frame 3000: block 5 rounded down,
  // block 6 when padded. Its first frame lies in block 1, so its data is 4 or 5 blocks long.
  const uint64_t blocks = padsLastBlock_ ? (end + kFramesPerBlock - 1) / kFramesPerBlock : end / kFramesPerBlock;
  return std::max(blocks, preGapEndBlock_) * kDRAudioBlockSize;
}

DRMSF XAudioCDBurnerTrackProducer::lengthDRMSF() const noexcept { return byteSizeToDRMSF(dataEnd() - preGapEnd()); }
DRMSF XAudioCDBurnerTrackProducer::preGapDRMSF() const noexcept { return byteSizeToDRMSF(preGapEnd() - rangeStart()); }

bool XAudioCDBurnerTrackProducer::prepareTrack(DRTrack*, DRBurn*, const DRMediaInfo*) {
  try {
    if (!url_ || !audioCDTrack_) throw CXException(kCXErrNilP);
    // A track prepared again starts over: the earlier descriptor is closed here and the cursor
    // returns to the pregap below.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(url_->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw CXException(kCXErrNilP);
    // The data is read once, front to back.
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    cursor_ = rangeStart();
    return true;
  } catch (const CXException& e) {
    ReportError("prepareTrack", e.status());
    return false;
  }
}

bool XAudioCDBurnerTrackProducer::readRange(uint64_t offset, char* out, uint64_t n) const {
  // With padding on, audio ending at frame 3000 ends at byte 12000, so the block read at 11760
  // takes 240 bytes from the file and 2112 of silence.
  const uint64_t audioEnd = padsLastBlock_ ? framesToBytes(start_ + length_) : dataEnd();
  uint64_t fromFile = offset < audioEnd ? std::min(n, audioEnd - offset) : 0;
  std::memset(out + fromFile, 0, size_t(n - fromFile));
  // pread may return less than asked, so the loop runs until all is read; 0 means the file ends
  // before the track does.
  while (fromFile > 0) {
    const ssize_t got = ::pread(fd_, out, size_t(fromFile), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += uint64_t(got);
    fromFile -= uint64_t(got);
  }
  return true;
}

uint32_t XAudioCDBurnerTrackProducer::produce(const char* where, char* buffer, uint32_t length) {
  try {
    if (fd_ < 0) throw CXException(kCXErrNilP);
    uint64_t n = length / 4u * 4u;
    const uint64_t end = dataEnd();
    // Past the end of the range the caller still gets a full buffer, filled up with silence. The
    // block address plays no part, so the pregap and the data must be asked for in order.
    if (cursor_ + n > end) n = end > cursor_ ? end - cursor_ : 0;
    // Frames go out as they are in the file: left, then right sample.
    if (!readRange(cursor_, buffer, n)) throw CXException(kCXErrIErr);
    std::memset(buffer + n, 0, length - n);
    cursor_ += n;
    return length;
  } catch (const CXException& e) {
    ReportError(where, e.status());
    return 0;
  }
}

uint32_t XAudioCDBurnerTrackProducer::producePreGapForTrack(DRTrack*, char* buffer, uint32_t length, uint64_t, uint32_t,
                                                            uint32_t*) {
  return produce("producePreGap", buffer, length);
}

uint32_t XAudioCDBurnerTrackProducer::produceDataForTrack(DRTrack*, char* buffer, uint32_t length, uint64_t, uint32_t,
                                                          uint32_t*) {
  return produce("produceData", buffer, length);
}

bool XAudioCDBurnerTrackProducer::verify(uint64_t offset, const char* buffer, uint32_t length) const {
  // Unlike produce, this refuses a request that reaches past the range.
  if (fd_ < 0 || offset + length > dataEnd()) return false;
  std::vector<char> expected(length);
  return readRange(offset, expected.data(), length) && std::memcmp(expected.data(), buffer, length) == 0;
}

bool XAudioCDBurnerTrackProducer::verifyPreGapForTrack(DRTrack*, const char* buffer, uint32_t length, uint64_t address,
                                                       uint32_t, uint32_t*) {
  SystemLogf("VERIFYING address: %d", int(address));
  return verify(rangeStart() + address * kDRAudioBlockSize, buffer, length);
}

bool XAudioCDBurnerTrackProducer::verifyDataForTrack(DRTrack*, const char* buffer, uint32_t length, uint64_t address,
                                                     uint32_t, uint32_t*) {
  SystemLogf("VERIFYING address: %d", int(address));
  // Data addresses count blocks from the end of the pregap, pregap addresses from the start of the
  // range.
  return verify(preGapEnd() + address * kDRAudioBlockSize, buffer, length);
}

void XAudioCDBurnerTrackProducer::cleanupTrackAfterBurn(DRTrack*) {
  if (fd_ >= 0) ::close(fd_);
  // The reset keeps the destructor from closing a descriptor number that may by then belong to
  // another file.
  fd_ = -1;
}
