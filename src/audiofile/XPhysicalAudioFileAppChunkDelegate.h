#pragma once
// Extension point of the application chunk: a client object set as the
// physical file's appChunkDelegate may add entries of its own to the root
// dictionary before it is written, and sees the root as read.

#include "platform/corefoundation/CfDictionary.h"

class XPhysicalAudioFile;

class XPhysicalAudioFileAppChunkDelegate {
public:
  virtual ~XPhysicalAudioFileAppChunkDelegate() = default;
  virtual void physicalAudioFileSaveAppChunk(XPhysicalAudioFile* physicalAudioFile, CfDictionary* appChunk) = 0;
  virtual void physicalAudioFileLoadAppChunk(XPhysicalAudioFile* physicalAudioFile, const CfDictionary* appChunk) = 0;
};
