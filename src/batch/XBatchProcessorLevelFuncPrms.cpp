/*
 * Holds the settings of the batch functions for level, channels, fades and effects. The
 * constructors register a function number and title, the setters go through changeField, and the
 * restore methods write the settings to a dictionary and read them back. The plug-ins function
 * differs: its settings live in an XAudioSendsManager that it creates, configures and disposes,
 * and to which it forwards rate, offline and restore calls. The audio work happens in the
 * processSelf methods, which use these values when a function runs.
 */
#include "batch/XBatchProcessorLevelFuncPrms.h"

#include "audiofile/XUndoStateValues.h"
#include "batch/XBatchProcessor.h"
#include "effects/XAudioSendsManager.h"
#include "project/XAudioDocsListController.h"
#include "platform/corefoundation/CfNumber.h"

namespace {

// CfNumber takes a signed 64-bit value, hence the cast; a setting keeps its value up to 2^63 - 1.
Ref<CfNumber> u64(uint64_t v) { return CfNumber::fromInt64(static_cast<int64_t>(v)); }

}  // namespace

XBatchProcessorDCRemovalFuncPrms::XBatchProcessorDCRemovalFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(1, "Remove DC");
}

XBatchProcessorSwapChannelsFuncPrms::XBatchProcessorSwapChannelsFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFuncPrms(b) {
  setFunction(7, "Swap Channels");
}

XBatchProcessorDeclickerFuncPrms::XBatchProcessorDeclickerFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(14, "Declick/Repair");
}

// ---------------------------------------------------------------------------
// Plug-ins

XBatchProcessorPluginsFuncPrms::XBatchProcessorPluginsFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(4, "Plug-ins");
  audioSendsManager_ = makeRef<XAudioSendsManager>(kNumOfChannels, kNumOfSlots);
  // Without a batch processor the chain still exists, but it gets no delegates and no documents
  // list here.
  if (b) {
    audioSendsManager_->setUndoRedoClientDelegate(b);
    audioSendsManager_->setCurrentSampleRateDelegate(b);
    audioSendsManager_->setDocsListController(b->docsListController());
  }
  // Connected without a file at this point; processSelf connects it again to the file being
  // processed.
  audioSendsManager_->connectAudioEffectControlsChain();
  audioSendsManager_->setAllowRealTimeFXs(false);
  audioSendsManager_->setIsON(true);
}

// Covers an owner that did not call dispose(); if it did, this second call finds no chain and does
// nothing.
XBatchProcessorPluginsFuncPrms::~XBatchProcessorPluginsFuncPrms() { dispose(); }

Ref<XAudioSendsManager> XBatchProcessorPluginsFuncPrms::audioSendsManager() const { return audioSendsManager_; }

void XBatchProcessorPluginsFuncPrms::dispose() {
  // exchange empties the member before the chain is disposed, so a repeated or nested call does
  // nothing. From then on the methods below take their null branches.
  if (Ref<XAudioSendsManager> chain = std::exchange(audioSendsManager_, {})) chain->dispose();
}

float XBatchProcessorPluginsFuncPrms::sampleRate() const {
  // The chain's rate counts while the chain exists. Afterwards the base class value is used, which
  // setSampleRate also writes.
  return audioSendsManager_ ? static_cast<float>(audioSendsManager_->sampleRate())
                            : XBatchProcessorFuncPrms::sampleRate();
}

void XBatchProcessorPluginsFuncPrms::setSampleRate(float rate) {
  XBatchProcessorFuncPrms::setSampleRate(rate);
  if (audioSendsManager_) audioSendsManager_->setSampleRate(rate);
}

bool XBatchProcessorPluginsFuncPrms::canRenderOffLine() const {
  // With no chain, nothing here can rule out offline rendering, so the answer is true.
  return audioSendsManager_ ? audioSendsManager_->canRenderOffLine() : true;
}

bool XBatchProcessorPluginsFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  // A null chain has no settings to save, so this counts as success; projectRestoreSelf follows
  // the same rule.
  return !audioSendsManager_ || audioSendsManager_->prepareUndoState(dict, nullptr, nullptr);
}

bool XBatchProcessorPluginsFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  return !audioSendsManager_ || audioSendsManager_->doUndoState(dict, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Fades

XBatchProcessorFadeInOutFuncPrms::XBatchProcessorFadeInOutFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(5, "Fade In/Out");
}

XBatchProcessorFadeInFuncPrms::XBatchProcessorFadeInFuncPrms(XBatchProcessor* b) : XBatchProcessorFadeInOutFuncPrms(b) {
  // The base constructor has already registered number 5. This call runs after it and puts 11 in
  // its place; the fade-out class does the same with 12.
  setFunction(11, "Fade In");
}

XBatchProcessorFadeOutFuncPrms::XBatchProcessorFadeOutFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFadeInOutFuncPrms(b) {
  setFunction(12, "Fade Out");
}

void XBatchProcessorFadeInOutFuncPrms::setFadeInLength(uint64_t v) {
  // The length is in milliseconds. processFadeIn converts it at the file's rate, so 500 becomes
  // 22050 frames at 44100 Hz and 24000 at 48000 Hz.
  changeField(fadeInLength_, v, "Set FadeIn Length", kXBatchProcessorFadeInOutPrmsChanged);
}

void XBatchProcessorFadeInOutFuncPrms::setFadeInCurve(uint64_t v) {
  // Codes 0 and 2 have curves of their own in setFadeCurve; other values give the middle curve.
  changeField(fadeInCurve_, v, "Set FadeIn Curve", kXBatchProcessorFadeInOutPrmsChanged);
}

void XBatchProcessorFadeInOutFuncPrms::setFadeOutLength(uint64_t v) {
  changeField(fadeOutLength_, v, "Set FadeOut Length", kXBatchProcessorFadeInOutPrmsChanged);
}

void XBatchProcessorFadeInOutFuncPrms::setFadeOutCurve(uint64_t v) {
  changeField(fadeOutCurve_, v, "Set FadeOut Curve", kXBatchProcessorFadeInOutPrmsChanged);
}

bool XBatchProcessorFadeInOutFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("fadeInLength", u64(fadeInLength_));
  dict.setObject("fadeInCurve", u64(fadeInCurve_));
  dict.setObject("fadeOutLength", u64(fadeOutLength_));
  dict.setObject("fadeOutCurve", u64(fadeOutCurve_));
  return true;
}

bool XBatchProcessorFadeInOutFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  // All four entries are read before a field changes, so a read that throws leaves the old fade
  // settings complete. The fields are then set directly, without changeField.
  const uint64_t inLength = readUnsigned(dict, "fadeInLength", kMaxLength, fadeInLength_);
  const uint64_t inCurve = readUnsigned(dict, "fadeInCurve", kMaxCurve, fadeInCurve_);
  const uint64_t outLength = readUnsigned(dict, "fadeOutLength", kMaxLength, fadeOutLength_);
  const uint64_t outCurve = readUnsigned(dict, "fadeOutCurve", kMaxCurve, fadeOutCurve_);
  fadeInLength_ = inLength;
  fadeInCurve_ = inCurve;
  fadeOutLength_ = outLength;
  fadeOutCurve_ = outCurve;
  return true;
}

// ---------------------------------------------------------------------------
// Normalise and dither

XBatchProcessorNormalizeToFuncPrms::XBatchProcessorNormalizeToFuncPrms(XBatchProcessor* b)
    : XBatchProcessorFuncPrms(b) {
  setFunction(6, "NormalizeTo");
}

void XBatchProcessorNormalizeToFuncPrms::setNormalizeTodBValue(float v) {
  changeField(normalizeTodBValue_, v, "Set Normalize To", kXBatchProcessorNormalizeToPrmsChanged);
}

bool XBatchProcessorNormalizeToFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  // The level is saved in decibels, as it was set; processSelf turns it into an amplitude when it
  // runs.
  dict.setObject("normalizeTodBValue", CfNumber::fromDouble(normalizeTodBValue_, CfNumberType::Float32));
  return true;
}

bool XBatchProcessorNormalizeToFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  normalizeTodBValue_ = static_cast<float>(readReal(dict, "normalizeTodBValue", kMinDb, kMaxDb, normalizeTodBValue_));
  return true;
}

XBatchProcessorDitherFuncPrms::XBatchProcessorDitherFuncPrms(XBatchProcessor* b) : XBatchProcessorFuncPrms(b) {
  setFunction(8, "Dither");
  // 16 is the depth in force until a setter call or a restore changes it.
  setBitDepth(16);
}

void XBatchProcessorDitherFuncPrms::setBitDepth(uint32_t v) {
  changeField(bitDepth_, v, "Set Dither Bit Depth", kXBatchProcessorApplyDitherPrmsChanged);
}

bool XBatchProcessorDitherFuncPrms::prepareProjectRestoreSelf(CfDictionary& dict) {
  dict.setObject("bitDepth", CfNumber::fromInt64(bitDepth_));
  return true;
}

bool XBatchProcessorDitherFuncPrms::projectRestoreSelf(const CfDictionary& dict) {
  // With no entry the current depth stays, and the restore still succeeds.
  if (!dict.objectForKey("bitDepth")) return true;
  const int64_t v = xundostate::integer(dict, "bitDepth");
  // The editor offers 8, 12 and 16 bits and shows anything else as 16.
  bitDepth_ = v == 8 || v == 12 ? static_cast<uint32_t>(v) : 16;
  return true;
}
