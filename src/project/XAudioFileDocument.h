#pragma once
// An empty audio-file document with a window of its own and no content:
// writing and reading it fail (-4). Nothing in the application makes one.

#include "project/XAudioDocument.h"

class XAudioFileDocument : public XAudioDocument {
public:
  XAudioFileDocument() : XAudioDocument(0) {}
  std::string windowNibName() const override { return "XAudioFileDocument"; }

protected:
  ~XAudioFileDocument() override;
};
