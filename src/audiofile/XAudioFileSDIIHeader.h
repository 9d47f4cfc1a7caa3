#pragma once
// A placeholder header: reads and writes nothing (2394 from load and save).

#include "audiofile/XAudioFileBREVHeader.h"

class XAudioFileSDIIHeader : public XAudioFileBREVHeader {
public:
  using XAudioFileBREVHeader::XAudioFileBREVHeader;

protected:
  ~XAudioFileSDIIHeader() override = default;
};
