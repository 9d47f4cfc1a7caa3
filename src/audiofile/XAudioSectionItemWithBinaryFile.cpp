/*
 * Builds a section that keeps its parameters and timeline position, while offset and length stay 0
 * because the setters clamp to a maxLength() of 0.
 */
#include "audiofile/XAudioSectionItemWithBinaryFile.h"

XAudioSectionItemWithBinaryFile::XAudioSectionItemWithBinaryFile(const CfURL*, uint64_t offset, uint64_t length,
                                                                 const XAudioFilePrms* prms, uint64_t from) {
  if (prms) audioFilePrms_ = prms->copy();
  setOffset(offset);
  setFrom(from);
  setLength(length);
}

Ref<XAudioSectionItem> XAudioSectionItemWithBinaryFile::copyWithZone() const {
  // The constructor ignores its URL, so passing null loses nothing.
  return makeRef<XAudioSectionItemWithBinaryFile>(nullptr, offset(), length(), audioFilePrms_.get(), from());
}
