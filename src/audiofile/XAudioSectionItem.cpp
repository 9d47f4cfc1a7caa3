/*
 * Creates the concrete section for a given source and keeps the section's place on the timeline.
 * The factories choose the subclass, and the range logic here serves the subclasses by asking the
 * virtual maxLength() how many frames the source holds. Setters run under the section's lock and
 * publish with release stores, while getters load without it. Reads on the base report zero frames
 * and an error, so real reading needs an overriding subclass.
 */
#include "audiofile/XAudioSectionItem.h"

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSectionItemWithBinaryFile.h"
#include "audiofile/XAudioSectionItemWithExtAF.h"
#include "audiofile/XAudioSectionItemWithMemory.h"
#include "audiofile/XPhysicalAudioFile.h"

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithAudioFile(const CfURL* url) {
  return makeRef<XAudioSectionItemWithExtAF>(url);
}

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithAudioFile(const CfURL* url, uint64_t offset,
                                                                        uint64_t length, uint64_t from) {
  return makeRef<XAudioSectionItemWithExtAF>(url, offset, length, from);
}

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithPhysicalFile(XPhysicalAudioFile* file) {
  if (auto* memory = dynamic_cast<XMemoryPhysicalAudioFile*>(file))
    return makeRef<XAudioSectionItemWithMemory>(Ref<XMemoryPhysicalAudioFile>::retain(memory), 0, memory->numOfFrames(),
                                                0);
  // A null file fails the cast above and continues as a null URL, giving a section without frames.
  // The temporary from sourceFileURL() lives until the call returns, so its raw pointer stays
  // valid.
  return audioSectionItemWithAudioFile(file ? file->sourceFileURL().get() : nullptr);
}

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithBynaryFile(const CfURL* url, uint64_t offset,
                                                                         uint64_t length, const XAudioFilePrms* prms,
                                                                         uint64_t from) {
  return makeRef<XAudioSectionItemWithBinaryFile>(url, offset, length, prms, from);
}

uint64_t XAudioSectionItem::offset() const { return offset_.load(std::memory_order_acquire); }
uint64_t XAudioSectionItem::length() const { return length_.load(std::memory_order_acquire); }
uint64_t XAudioSectionItem::from() const { return from_.load(std::memory_order_acquire); }

void XAudioSectionItem::setFrom(uint64_t v) {
  XLockGuard g(*this);
  from_.store(v, std::memory_order_release);
}

void XAudioSectionItem::setOffset(uint64_t v) {
  XLockGuard g(*this);
  // Overrides of maxLength() run with this section's lock held.
  const uint64_t max = maxLength();
  // An offset at or past the end is ignored and the old one stays.
  if (v >= max) return;
  offset_.store(v, std::memory_order_release);
  // With 1000 frames and length 400, offset 700 would end at 1100, so the length shrinks to 300.
  if (v + length_.load(std::memory_order_relaxed) >= max) length_.store(max - v, std::memory_order_release);
}

void XAudioSectionItem::setLength(uint64_t n) {
  XLockGuard g(*this);
  const uint64_t max = maxLength();
  // offset < max unless both are 0, so the difference never wraps.
  const uint64_t off = offset_.load(std::memory_order_relaxed);
  length_.store(off + n > max ? (max > off ? max - off : 0) : n, std::memory_order_release);
}

Ref<CfURL> XAudioSectionItem::url() const {
  Ref<XPhysicalAudioFile> f = audioSectionPhysicalAudioFile();
  return f ? f->sourceFileURL() : Ref<CfURL>();
}

Ref<XAudioSectionItem> XAudioSectionItem::copyWithZone() const {
  Ref<XAudioSectionItem> c = makeRef<XAudioSectionItem>();
  // Stored directly: the copy's maxLength() is 0, so setOffset() would ignore the value and
  // setLength() would store 0.
  c->offset_.store(offset());
  c->length_.store(length());
  c->from_.store(from());
  return c;
}

OSStatus XAudioSectionItem::readSync(float* const*, uint32_t, uint32_t, uint64_t, uint32_t* numOfFramesOut, bool) {
  if (numOfFramesOut) *numOfFramesOut = 0;
  return kCXErrUnimplemented;
}

OSStatus XAudioSectionItem::readSync(XAudioFileBuffers* request) {
  if (request) request->setIoActCount(0);
  return kCXErrUnimplemented;
}
