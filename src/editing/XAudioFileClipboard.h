#pragma once
// The one shared audio clipboard: the frames last copied or cut, per channel,
// with the rate they were taken at.

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"

class XPhysicalAudioFile;
class XAudioSelection;

class XAudioFileClipboard : public CfObject {
public:
  static Ref<XAudioFileClipboard> commonAudioFileClipboard();

  // Copies the selected frames (all channels, or the selection's one channel).
  OSStatus fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* selection);

  uint32_t numOfChannels() const;
  uint64_t numOfFrames() const;
  float sampleRate() const;
  std::vector<float> channel(uint32_t c) const;

private:
  mutable std::mutex guard_;
  std::vector<std::vector<float>> channels_;
  float sampleRate_ = 44100;
};
