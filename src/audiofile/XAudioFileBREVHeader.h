#pragma once
// A header bound to an open file, with the position of the chunk being read.

#include <cstdint>

#include "audiofile/XAudioFileHeader.h"
#include "audiofile/XFile.h"

class XAudioFileBREVHeader : public XAudioFileHeader {
public:
  explicit XAudioFileBREVHeader(const Ref<XFile>& file);

  Ref<XFile> file() const { return file_.lock(); }
  // Binds the header to the file and loads the header at once.
  void setFile(const Ref<XFile>& file);
  uint64_t chunkMarker() const noexcept { return chunkMarker_; }
  void setChunkMarker(uint64_t v) noexcept { chunkMarker_ = v; }

protected:
  ~XAudioFileBREVHeader() override;

private:
  WeakRef<XFile> file_;
  uint64_t chunkMarker_ = 0;
};
