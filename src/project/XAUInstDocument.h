#pragma once
// The stand-alone instrument document: one instrument slot with four
// send-effect slots on every output bus; the document controller loads the
// instrument into the slot right after creation. Its content is the keyed
// archive of the slot. Main thread only.

#include "project/XAudioDocument.h"

class XAudioEffectControl;

class XAUInstDocument : public XAudioDocument {
public:
  static constexpr const char kDocumentType[] = "com.BREV.AUInstrument";
  static constexpr uint32_t kNumOfChannels = 2;
  static constexpr uint32_t kNumOfSendEfx = 4;

  // Named "AU Instrument", holding an empty slot; null when that failed
  // (reported under "init").
  static Ref<XAUInstDocument> init();

  std::string documentType() const override { return kDocumentType; }
  std::string windowNibName() const override { return "XAUInstDocument"; }

  Ref<XAudioEffectControl> auPluginController() const;
  void setAudioGenerator(const CfRef& object) override;
  CfRef audioGenerator() const override;

  // Loads the instrument into the slot and shows its editor: 0 or the
  // slot's status.
  OSStatus loadAUPlugin(const std::string& manufacturer, const std::string& pluginName);
  // The instrument's name while there is a slot, else "Untitled".
  std::string defaultDraftName() const;

  std::optional<std::vector<uint8_t>> dataOfType(const std::string& type, Ref<XError>* error) const override;
  bool readFromData(const std::vector<uint8_t>& data, const std::string& type, Ref<XError>* error) override;

  XAUInstDocument();

protected:
  ~XAUInstDocument() override;

private:
  Ref<XAudioEffectControl> auPluginController_;
};
