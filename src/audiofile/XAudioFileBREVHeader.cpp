/*
 * Binds a header to a file through a weak reference; setFile also loads the header.
 */
#include "audiofile/XAudioFileBREVHeader.h"

XAudioFileBREVHeader::XAudioFileBREVHeader(const Ref<XFile>& file) : file_(file) {}

XAudioFileBREVHeader::~XAudioFileBREVHeader() = default;

void XAudioFileBREVHeader::setFile(const Ref<XFile>& file) {
  file_ = WeakRef<XFile>(file);
  loadHeader();
}
