#pragma once
// The stand-alone live-input document: one live input with four send-effect
// slots, on every output bus, turned on at creation and turned off and
// disposed of when the document closes. Its content is the keyed archive of
// the input. Main thread only.

#include "project/XAudioDocument.h"

class XAudioInput;

class XAudioInputDocument : public XAudioDocument {
public:
  static constexpr const char kDocumentType[] = "com.BREV.AudioInput";
  static constexpr uint32_t kNumOfChannels = 2;
  static constexpr uint32_t kNumOfSendEfx = 4;

  // Named "AudioInput", holding a turned-on input; null when that failed
  // (reported under "init").
  static Ref<XAudioInputDocument> init();

  std::string documentType() const override { return kDocumentType; }
  std::string windowNibName() const override { return "XAudioInputDocument"; }

  Ref<XAudioInput> audioInput() const;
  // Turns the held input off and disposes of it, then holds the object when
  // it is a live input (connected to every bus, with meters).
  void setAudioGenerator(const CfRef& object) override;
  CfRef audioGenerator() const override;

  // The archive of the input; nullopt with error 512 when it cannot be
  // archived.
  std::optional<std::vector<uint8_t>> dataOfType(const std::string& type, Ref<XError>* error) const override;
  bool readFromData(const std::vector<uint8_t>& data, const std::string& type, Ref<XError>* error) override;

  XAudioInputDocument();

protected:
  ~XAudioInputDocument() override;

private:
  Ref<XAudioInput> audioInput_;
};
