#pragma once
// A placeholder header: reads and writes nothing (2394 from load and save).

#include "audiofile/XAudioFileBREVHeader.h"

class XAudioFileWAVEHeader : public XAudioFileBREVHeader {
public:
  using XAudioFileBREVHeader::XAudioFileBREVHeader;

protected:
  ~XAudioFileWAVEHeader() override = default;
};
