/*
 * Turns headerless interleaved sample data into one float buffer per channel and back, with the
 * parameter record as the only description of the layout. Preparing checks the record, opens the
 * file and keeps a copy of the record; the frame size computed from that copy then converts
 * between byte positions in the file and frame positions. Reads move the file marker to the wanted
 * frame and decode block by block, while writes encode at wherever the marker stands. Both
 * therefore share one marker, and a caller that writes has to place it first.
 */
#include "audiofile/XBinaryPhysicalFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "audiofile/RawSampleCoders.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Frames handled in one pass of the read and write loops. It bounds the scratch buffer whatever
// the size of the request: 24-bit stereo takes 4096 * 6 = 24576 bytes.
constexpr uint32_t kBlockFrames = 4096;

// The record's byte count may be negative, so only its magnitude gives the width: -2 and 2 both
// mean two bytes.
uint32_t widthOf(const XAudioFilePrms& p) {
  int32_t b = p.numOfBytesPerSample();
  return uint32_t(b < 0 ? -b : b);
}

// Only the four-byte width looks at the float flag, because isCodableFormat refuses float data of
// another width. The read and write paths make that check before they come here, so they do not
// meet the 0.
int32_t sampleTypeOf(const XAudioFilePrms& p) {
  switch (widthOf(p)) {
    case 1: return kRawSampleType8;
    case 2: return kRawSampleType16;
    case 3: return kRawSampleType24;
    case 4: return p.wordsAreFloats() ? kRawSampleTypeFloat32 : kRawSampleType32;
    default: return 0;
  }
}

}  // namespace

Ref<XBinaryPhysicalFile> XBinaryPhysicalFile::physicalFileByURL(const CfURL* url, const XAudioFilePrms* prms,
                                                                int32_t properties) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), kCXErrParam);
    Ref<XBinaryPhysicalFile> file = makeRef<XBinaryPhysicalFile>();
    ThrowIfNil(file.get());
    int32_t perms = properties;
    OSStatus err = file->prepare(url, prms, &perms);
    ThrowIf(err != 0, err);
    return file;
  } catch (const CXException& e) {
    ReportError("XBinaryPhysicalFile physicalFileByURL", e.GetCode());
    return {};
  }
}

XBinaryPhysicalFile::XBinaryPhysicalFile() : audioFilePrms_(makeRef<XAudioFilePrms>()) {}

// A virtual call in a destructor runs this class's own dispose, so an override in a subclass would
// not be reached from here.
XBinaryPhysicalFile::~XBinaryPhysicalFile() { dispose(); }

// Closes the file but keeps the reference, so xFile_ is still non-null afterwards and a later
// dispose, such as the destructor's, calls close again.
void XBinaryPhysicalFile::dispose() {
  if (xFile_) xFile_->close();
}

bool XBinaryPhysicalFile::isCodableFormat(const XAudioFilePrms& p) {
  if (!p.isPCM()) return false;
  // The work arrays in readSync and writeSync hold two pointers, so raising this limit means
  // enlarging them as well.
  if (p.numOfChannels() < 1 || p.numOfChannels() > 2) return false;
  const uint32_t width = widthOf(p);
  if (width < 1 || width > 4) return false;
  if (p.wordsAreFloats() && width != 4) return false;
  if (p.eightBitsCoding() < 0 || p.eightBitsCoding() > 3) return false;
  return true;
}

OSStatus XBinaryPhysicalFile::prepare(const CfURL* url, const XAudioFilePrms* prms, int32_t* sourceFilePerms) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), kCXErrParam);
    ThrowIfNil(prms);
    ThrowIf(!isCodableFormat(*prms), kCXErrParam);
    const int32_t perms = sourceFilePerms ? *sourceFilePerms : 1;
    Ref<XFile> file = makeRef<XFile>(url, perms);
    ThrowIf(!file || !file->isFileOpen(), kCXErrNilP);
    // A first frame past the end of the data: nothing is read outside it.
    const uint64_t frameBytes = uint64_t(prms->numOfChannels()) * widthOf(*prms);
    // An offset equal to the number of frames passes and leaves nothing to read. The divisor is at
    // least 1, since isCodableFormat has already refused zero channels and zero width.
    ThrowIf(prms->sampleOffset() > file->length() / frameBytes, kCXErrEOF);
    // The old file is closed only once the new one is open and accepted, so a prepare that fails
    // before this point leaves the previous file and record in use.
    if (xFile_) xFile_->close();
    xFile_ = file;
    audioFilePrms_ = prms->copy();
    // The count comes from the file and replaces whatever the caller's record held, so xFile_ and
    // audioFilePrms_ must both be set first. With 10000 bytes, 4-byte frames and an offset of 500
    // it becomes 2500 - 500 = 2000.
    audioFilePrms_->setNumOfSampleFrames(numOfFramesOnFile());
    setFilePrms(int8_t(perms));
    setCurrentState(1);
    return 0;
  } catch (const CXException& e) {
    ReportError("XBinaryPhysicalFile prepare", e.GetCode());
    return e.GetCode();
  }
}

uint64_t XBinaryPhysicalFile::frameSize() const {
  return audioFilePrms_ ? uint64_t(audioFilePrms_->numOfChannels()) * widthOf(*audioFilePrms_) : 0;
}

// Whole frames in the file, including those skipped by sampleOffset; the division drops a partial
// frame at the end.
uint64_t XBinaryPhysicalFile::audioFileLength() const {
  const uint64_t fs = frameSize();
  if (!xFile_ || fs == 0) return 0;
  return xFile_->length() / fs;
}

uint64_t XBinaryPhysicalFile::numOfFramesOnFile() const {
  if (!xFile_ || !audioFilePrms_) return 0;
  const uint64_t len = audioFileLength(), skip = audioFilePrms_->sampleOffset();
  // The record can be replaced after preparation, so an offset beyond the end gives 0 here instead
  // of wrapping round.
  return len > skip ? len - skip : 0;
}

Ref<CfURL> XBinaryPhysicalFile::sourceFileURL() const { return xFile_ ? xFile_->url() : Ref<CfURL>(); }

// Counts from the start of the file, not from sampleOffset, and rounds down when the marker stands
// inside a frame.
uint64_t XBinaryPhysicalFile::sourceFileMarker() const {
  const uint64_t fs = frameSize();
  if (!xFile_ || fs == 0) return 0;
  return xFile_->marker() / fs;
}

void XBinaryPhysicalFile::setSourceFileMarker(uint64_t frames, int32_t mode) {
  try {
    ThrowIfNil(xFile_.get());
    const uint64_t length = audioFileLength();
    uint64_t target;
    bool negative = false;
    // Counting back 300 in a file of 1000 frames gives 700. Counting back 1200 is logged and lands
    // on 0, since the unsigned difference would wrap.
    if (mode == 2) {
      negative = frames > length;
      target = negative ? 0 : length - frames;
    } else if (mode == 3) {
      const uint64_t cur = sourceFileMarker();
      // Saturates instead of wrapping, so the clamp below turns an oversized step into the end of
      // the file.
      target = frames > UINT64_MAX - cur ? UINT64_MAX : cur + frames;
    } else {
      target = frames;
    }
    if (negative) SystemLog("Error in XBinaryPhysicalFile::SetOrgFileMarker() - where < 0");
    if (target > length) target = length;
    xFile_->setMarker(target * frameSize());
  } catch (const CXException& e) {
    ReportError("XBinaryPhysicalFile setSourceFileMarker", e.GetCode());
  }
}

// The offset counts from the first frame after sampleOffset. A request that runs past the end is
// shortened and still delivered, with the end-of-file code as its status: with 1000 frames on
// file, asking for 200 at offset 900 yields 100 frames and kCXErrEOF. Callers need numOfFramesOut
// as well as the status.
OSStatus XBinaryPhysicalFile::readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                       uint64_t offset, uint32_t* numOfFramesOut, bool accumulate) {
  if (!bufferArray || !numOfFramesOut) return kCXErrParam;
  *numOfFramesOut = 0;
  try {
    ThrowIfNil(xFile_.get());
    ThrowIfNil(audioFilePrms_.get());
    const XAudioFilePrms& prms = *audioFilePrms_;
    const uint32_t channels = prms.numOfChannels();
    uint64_t sampleOffset = prms.sampleOffset();
    if (sampleOffset >= (uint64_t(1) << 63)) {
      ReportError("XBinaryPhysicalFile - fileSampleOffset < 0", kCXErrParam);
      sampleOffset = 0;
    }
    // Stereo data needs both buffers, while mono data fills only the first, however many the
    // caller offers.
    if (numOfChannels == 0 || (channels == 2 && numOfChannels < 2)) return kCXErrParam;
    const uint64_t fs = frameSize();
    ThrowIf(fs == 0, kCXErrAsrt);
    // Refused at preparation too; a record changed since then is checked here.
    ThrowIf(!isCodableFormat(prms), kCXErrParam);

    OSStatus result = 0;
    const uint64_t onFile = numOfFramesOnFile();
    uint64_t wanted = numOfFramesIn;
    if (offset + wanted > onFile) {
      if (offset >= onFile) return kCXErrEOF;
      wanted = onFile - offset;
      result = kCXErrEOF;
    }
    std::vector<uint8_t> block(size_t(kBlockFrames * fs));
    // Consecutive reads find the marker already in place and do without the seek.
    if (sourceFileMarker() != sampleOffset + offset) setSourceFileMarker(sampleOffset + offset);

    const int32_t type = sampleTypeOf(prms);
    const int32_t order = XAudioFilePrmsByteOrderToCoderByteOrder(prms.byteOrder());
    float* work[2] = {bufferArray[0], channels == 2 ? bufferArray[1] : nullptr};
    uint32_t delivered = 0;
    while (wanted > 0) {
      const uint64_t ask = std::min<uint64_t>(wanted, kBlockFrames);
      const uint64_t bytes = xFile_->readBytes(block.data(), ask * fs);
      const uint32_t frames = uint32_t(std::min<uint64_t>(bytes / fs, ask));
      // Less than one whole frame came back, so the loop ends with the status decided above and
      // only the count shows the shortfall.
      if (frames == 0) break;
      OSStatus err =
          DecodeSamples(block.data(), channels, frames, work, 0, type, order, accumulate, prms.eightBitsCoding());
      ThrowIf(err != 0, err);
      wanted -= frames;
      delivered += frames;
      *numOfFramesOut = delivered;
      work[0] = bufferArray[0] + delivered;
      if (channels == 2) work[1] = bufferArray[1] + delivered;
    }
    return result;
  } catch (const CXException& e) {
    SystemLogf("XBinaryPhysicalFile readSync - %d", int(e.GetCode()));
    return e.GetCode();
  }
}

// Finishes the transfer before it returns, so numOfFramesOut is already final.
OSStatus XBinaryPhysicalFile::readASync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                        uint64_t offset, uint32_t* numOfFramesOut, bool accumulate) {
  return readSync(bufferArray, numOfChannels, numOfFramesIn, offset, numOfFramesOut, accumulate);
}

// Writes at the current marker without seeking and holds this object's lock for the whole
// transfer. Unlike in readSync, the channel count must equal the record's. After a failure
// numOfFramesOut still tells how many frames earlier passes wrote.
OSStatus XBinaryPhysicalFile::writeSync(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                        uint32_t* numOfFramesOut) {
  if (!bufferArray || !numOfFramesOut) return kCXErrParam;
  *numOfFramesOut = 0;
  XLockGuard guard(*this);
  try {
    ThrowIfNil(audioFilePrms_.get());
    const XAudioFilePrms& prms = *audioFilePrms_;
    const uint32_t channels = prms.numOfChannels();
    ThrowIf(numOfChannels != channels, kCXErrParam);
    ThrowIfNil(xFile_.get());
    const uint64_t fs = frameSize();
    ThrowIf(fs == 0, kCXErrAsrt);
    ThrowIf(!isCodableFormat(prms), kCXErrParam);

    std::vector<uint8_t> block(size_t(kBlockFrames * fs));
    const int32_t type = sampleTypeOf(prms);
    const int32_t order = XAudioFilePrmsByteOrderToCoderByteOrder(prms.byteOrder());
    const float* work[2] = {bufferArray[0], channels == 2 ? bufferArray[1] : nullptr};
    uint64_t remaining = numOfFramesIn;
    uint32_t written = 0;
    while (remaining > 0) {
      const uint32_t frames = uint32_t(std::min<uint64_t>(remaining, kBlockFrames));
      OSStatus err = EncodeSamples(work, channels, frames, 0, block.data(), type, order, prms.eightBitsCoding());
      ThrowIf(err != 0, err);
      // Cleared so that a value left by an earlier call is not reported as the cause of this
      // failure.
      errno = 0;
      const uint64_t bytes = xFile_->writeBytes(block.data(), frames * fs);
      const uint32_t done = uint32_t(bytes / fs);
      // The system's cause (a full disk) where a call failed.
      if (done == 0) return errno > 0 ? OSStatus(errno) : kXBinaryErrWrite;
      remaining -= done;
      written += done;
      *numOfFramesOut = written;
      work[0] = bufferArray[0] + written;
      if (channels == 2) work[1] = bufferArray[1] + written;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("writeSync", e.GetCode());
    return e.GetCode();
  }
}
