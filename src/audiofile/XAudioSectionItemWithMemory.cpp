/*
 * Reads section frames straight from a shared in-memory file. The file is set before the
 * constructor body runs, so the setters can clamp against its frame count. Both reads add the
 * section offset to the caller's position and trim at the file's end, taking no lock on the file
 * here.
 */
#include "audiofile/XAudioSectionItemWithMemory.h"

#include "audiofile/XAudioFileBuffers.h"

XAudioSectionItemWithMemory::XAudioSectionItemWithMemory(const Ref<XMemoryPhysicalAudioFile>& file, uint64_t offset,
                                                         uint64_t length, uint64_t from)
    : file_(file) {
  setOffset(offset);
  setFrom(from);
  setLength(length);
}

uint64_t XAudioSectionItemWithMemory::maxLength() const { return file_ ? file_->numOfFrames() : 0; }

Ref<XAudioSectionItem> XAudioSectionItemWithMemory::copyWithZone() const {
  // Passing the same reference shares the samples instead of duplicating them.
  return makeRef<XAudioSectionItemWithMemory>(file_, offset(), length(), from());
}

OSStatus XAudioSectionItemWithMemory::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t x, uint32_t* O,
                                               bool accumulate) {
  // Cleared first so that the early error returns report zero frames.
  if (O) *O = 0;
  if (!B) return kCXErrParam;
  if (!file_) return kCXErrIErr;
  const uint64_t max = maxLength();
  const uint64_t pos = x + offset();
  if (pos >= max) return kCXErrIErr;
  // Offset 100 and x 50 in a 200-frame file give pos 150, so 80 frames become 50.
  if (pos + n >= max) n = uint32_t(max - pos);
  uint32_t got = 0;
  const OSStatus s = file_->readSync(B, C, n, pos, &got, accumulate);
  if (O) *O = got;
  return s;
}

OSStatus XAudioSectionItemWithMemory::readSync(XAudioFileBuffers* r) {
  if (!r) return kCXErrParam;
  r->setIoActCount(0);
  if (!file_) return kCXErrIErr;
  const uint64_t off = offset();
  const uint64_t max = maxLength();
  r->setIoOffset(off);
  const uint64_t m = r->ioMarker();
  // A marker past the end counts as success with zero frames.
  if (m + off >= max) return 0;
  if (m + off + r->ioReqCount() >= max) r->setIoReqCount(uint32_t(max - off - m));
  uint32_t got = 0;
  const OSStatus s =
      file_->readSync(r->bufferArray(), r->numOfChannels(), r->ioReqCount(), m + off, &got, r->accumulate());
  r->setIoActCount(got);
  r->setIoBusy(false);
  return s;
}
