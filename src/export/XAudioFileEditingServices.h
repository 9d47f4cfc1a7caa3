#pragma once
// The audio-file model's link to the layers built on it: the common clipboard
// and the offline processor of editing, the MP3 decoder of export. install()
// puts the one instance in place (start-up and the tests' set-up).

#include "audiofile/XAudioFileEditingLink.h"

class XAudioFileEditingServices final : public XAudioFileEditingLink {
public:
  OSStatus fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* selection) override;
  OSStatus resample(XPhysicalAudioFile* in, XPhysicalAudioFile* out, int64_t qualityID) override;
  OSStatus fillDummyAudioFile(XPhysicalAudioFile* out, uint64_t numOfFrames) override;
  bool importMP3(const CfURL* mp3URL, const CfURL* destURL, uint32_t audioFileTypeID, Ref<XError>* error) override;

  static void install() noexcept;
};
