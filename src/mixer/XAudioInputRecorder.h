#pragma once
// A recorder of the audio inputs, one item of the documents list. It takes
// part in the project as a sound source and archives itself with the
// sound-source base's keys; it records nothing yet.

#include "engine/XAudioGenerator.h"

class XAudioInputRecorder : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XAudioInputRecorder";

  // init:numOfSendEfx:
  XAudioInputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx);
  static Ref<XAudioInputRecorder> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  bool isRecording() const noexcept { return false; }
  void doEndRecording() {}

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }

protected:
  explicit XAudioInputRecorder(DecodeTag tag) : XAudioGenerator(tag) {}
  ~XAudioInputRecorder() override;
};
