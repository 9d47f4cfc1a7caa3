#pragma once
// Extension point of the application chunk: a client object set as the
// physical file's appChunkDelegate may add entries of its own to the root
// dictionary before it is written, and sees the root as read.

#include "platform/corefoundation/CfDictionary.h"

class XPhysicalAudioFile;

class XPhysicalAudioFileAppChunkDelegate {
public:
  virtual ~XPhysicalAudioFileAppChunkDelegate() = default;
  virtual void physicalAudioFileSaveAppChunk(XPhysicalAudioFile* physicalAudioFile, CfDictionary* appSpecificChunk) = 0;
  virtual void physicalAudioFileLoadAppChunk(XPhysicalAudioFile* physicalAudioFile,
                                             const CfDictionary* appSpecificChunk) = 0;
};
