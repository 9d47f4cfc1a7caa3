#include "audiofile/XAudioSectionItem.h"

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSectionItemWithBinaryFile.h"
#include "audiofile/XAudioSectionItemWithExtAF.h"
#include "audiofile/XPhysicalAudioFile.h"

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithAudioFile(const CfURL* url) {
  return makeRef<XAudioSectionItemWithExtAF>(url);
}

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithAudioFile(const CfURL* url, uint64_t offset,
                                                                        uint64_t length, uint64_t from) {
  return makeRef<XAudioSectionItemWithExtAF>(url, offset, length, from);
}

Ref<XAudioSectionItem> XAudioSectionItem::audioSectionItemWithBynaryFile(const CfURL* url, uint64_t offset,
                                                                         uint64_t length,
                                                                         const XAudioFilePrms* prms,
                                                                         uint64_t from) {
  return makeRef<XAudioSectionItemWithBinaryFile>(url, offset, length, prms, from);
}

uint64_t XAudioSectionItem::offset() const {
  auto* self = const_cast<XAudioSectionItem*>(this);
  XLockGuard g(*self);
  return offset_;
}
uint64_t XAudioSectionItem::length() const {
  auto* self = const_cast<XAudioSectionItem*>(this);
  XLockGuard g(*self);
  return length_;
}
uint64_t XAudioSectionItem::from() const {
  auto* self = const_cast<XAudioSectionItem*>(this);
  XLockGuard g(*self);
  return from_;
}

void XAudioSectionItem::setFrom(uint64_t v) {
  XLockGuard g(*this);
  from_ = v;
}

void XAudioSectionItem::setOffset(uint64_t v) {
  XLockGuard g(*this);
  const uint64_t max = maxLength();
  if (v >= max) return;
  offset_ = v;
  if (v + length_ >= max) length_ = max - v;
}

void XAudioSectionItem::setLength(uint64_t n) {
  XLockGuard g(*this);
  const uint64_t max = maxLength();
  // offset_ < max unless both are 0, so the difference never wraps.
  length_ = offset_ + n > max ? (max > offset_ ? max - offset_ : 0) : n;
}

Ref<CfURL> XAudioSectionItem::url() const {
  Ref<XPhysicalAudioFile> f = audioSectionPhysicalAudioFile();
  return f ? f->sourceFileURL() : Ref<CfURL>();
}

Ref<XAudioSectionItem> XAudioSectionItem::copyWithZone() const {
  Ref<XAudioSectionItem> c = makeRef<XAudioSectionItem>();
  c->offset_ = offset();
  c->length_ = length();
  c->from_ = from();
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
