/*
 * Runs the life of a live input inside its document. init creates, connects and turns on the
 * input; setAudioGenerator is the single place where one input replaces another, and closing,
 * loading and destruction all pass through it. Saving and loading use the base class's archive
 * helpers.
 */
#include "project/XAudioInputDocument.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectControl.h"
#include "engine/XAudioInput.h"

Ref<XAudioInputDocument> XAudioInputDocument::init() {
  try {
    Ref<XAudioInputDocument> d = makeRef<XAudioInputDocument>();
    d->setDisplayName("AudioInput");
    d->setAudioGenerator(makeRef<XAudioInput>(kNumOfChannels, kNumOfSendEfx));
    // setAudioGenerator has no result and silently refuses an object of another class, so the held
    // input is checked before it is turned on.
    ThrowIfNil(d->audioInput_.get());
    d->audioInput_->doCommand(CfRef::retain(d.get()), kXAudioGeneratorTurnON, {});
    return d;
  } catch (const CXException& e) {
    // A failure becomes a reported code and a null document, so callers of init test for null.
    ReportError("init", e.GetCode());
    return {};
  }
}

XAudioInputDocument::XAudioInputDocument() : XAudioDocument(1) {}

XAudioInputDocument::~XAudioInputDocument() { setAudioGenerator({}); }

Ref<XAudioInput> XAudioInputDocument::audioInput() const { return audioInput_; }

CfRef XAudioInputDocument::audioGenerator() const { return audioInput_; }

void XAudioInputDocument::setAudioGenerator(const CfRef& object) {
  // The old input goes first, even when the new object is null or refused; it is turned off before
  // it is disposed of.
  if (Ref<XAudioInput> held = std::move(audioInput_)) {
    held->doCommand(CfRef::retain(this), kXAudioGeneratorTurnOFF, {});
    held->dispose();
  }
  Ref<XAudioInput> input = refCast<XAudioInput>(object);
  if (!input) return;
  audioInput_ = input;
  input->connectToAllOutputManagers();
  input->setUseVMeters(true);
}

std::optional<std::vector<uint8_t>> XAudioInputDocument::dataOfType(const std::string&, Ref<XError>* error) const {
  // With no input held, the source is null and the answer is the 512 error.
  return archiveOfSource(audioInput_, error);
}

bool XAudioInputDocument::readFromData(const std::vector<uint8_t>& data, const std::string&, Ref<XError>* error) {
  return takeSourceFromArchive(data, error);
}
