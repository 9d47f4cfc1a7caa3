#pragma once
// The state of one section-list read, handed from one queued read step to
// the next. The request is held weakly: a step whose request is gone reads
// nothing. Each section's place and length are captured when the read is
// set up, so a later edit that renumbers live sections does not move it.
// currentBufferArray moves on by the frames each step delivers.

#include <cstdint>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSectionItem.h"

class XMAFManagerBuffers : public CfObject {
public:
  struct Section {
    Ref<XAudioSectionItem> item;
    uint64_t from = 0;
    uint64_t length = 0;
  };

  explicit XMAFManagerBuffers(XAudioFileBuffers* request);

  WeakRef<XAudioFileBuffers> audioFileBuffers;
  std::vector<Section> sectArray;
  uint32_t currentSectIndex = 0;
  uint32_t currentNumOfFramesToRead = 0;
  std::vector<float*> currentBufferArray;
};
