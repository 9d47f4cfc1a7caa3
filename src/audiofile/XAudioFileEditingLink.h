#pragma once
// What the audio-file model asks of the editing and export layers built on
// it: the common clipboard, the resampler and silence of offline processing,
// and the MP3 decoder of the import. Those layers install it at start-up (the
// tests in their set-up); without it each call fails with kCXErrNilP.

#include <cstdint>

#include "core/XError.h"
#include "platform/corefoundation/CfRef.h"

class CfURL;
class XAudioSelection;
class XPhysicalAudioFile;

class XAudioFileEditingLink {
public:
  virtual ~XAudioFileEditingLink();
  virtual OSStatus fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* selection) = 0;
  virtual OSStatus resample(XPhysicalAudioFile* in, XPhysicalAudioFile* out, int64_t qualityID) = 0;
  virtual OSStatus fillDummyAudioFile(XPhysicalAudioFile* out, uint64_t numOfFrames) = 0;
  virtual bool importMP3(const CfURL* mp3URL, const CfURL* destURL, uint32_t audioFileTypeID, Ref<XError>* error) = 0;

  static XAudioFileEditingLink* installed() noexcept;
  // Answers the link installed before.
  static XAudioFileEditingLink* install(XAudioFileEditingLink* link) noexcept;
};
