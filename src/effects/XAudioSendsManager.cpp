#include "effects/XAudioSendsManager.h"

#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/KeyedArchiver.h"
#include "midi/XMIDIInPort.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
constexpr const char kNumOfSlotsKey[] = "numOfAudioEffectControls";
// More controls than this in an archive is damage, not a chain.
constexpr int32_t kMaxSlots = 64;
}  // namespace

XAudioSendsManager::XAudioSendsManager(uint32_t numOfChannels, uint32_t numOfAudioEffectControls)
    : XAudioIOProcessor(numOfChannels), slots_(numOfAudioEffectControls) {
  setTitle(CfString::fromUTF8("AudioSendsManager"));
}

void XAudioSendsManager::setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate) {
  undoDelegate_ = WeakRef<CfObject>(dynamic_cast<CfObject*>(delegate));
}

void XAudioSendsManager::connectAudioEffectControlsChain(XAudioGenerator* feeder) {
  setSampleGiver(CfRef::retain(feeder));
  cleanProcessorHistory();
}

bool XAudioSendsManager::willProcessAudioBuffers() const {
  if (!XAudioIOProcessor::willProcessAudioBuffers()) return false;
  // Only effect controls process; an empty chain passes the audio through.
  return std::any_of(slots_.begin(), slots_.end(), [](const CfRef& s) { return static_cast<bool>(s); });
}

void XAudioSendsManager::setSampleRate(double rate) {
  if (rate == sampleRate()) return;
  XAudioIOProcessor::setSampleRate(rate);
}

uint32_t XAudioSendsManager::numOfEffects() const {
  return static_cast<uint32_t>(std::count_if(slots_.begin(), slots_.end(), [](const CfRef& s) { return bool(s); }));
}

CfRef XAudioSendsManager::audioEffectControl(uint32_t index) const {
  return index < slots_.size() ? slots_[index] : CfRef();
}

void XAudioSendsManager::moveAudioEffectControls(const std::vector<CfRef>& controls, uint32_t to) {
  std::vector<CfRef> rest;
  size_t insertAt = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    bool moving = slots_[i] && std::find(controls.begin(), controls.end(), slots_[i]) != controls.end();
    if (i < to && !moving) ++insertAt;
    if (!moving) rest.push_back(slots_[i]);
  }
  std::vector<CfRef> moved;
  for (const CfRef& s : controls)
    if (s && std::find(slots_.begin(), slots_.end(), s) != slots_.end()) moved.push_back(s);
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(std::min(insertAt, rest.size())), moved.begin(), moved.end());
  XLockGuard g(*this);
  slots_.assign(rest.begin(), rest.end());
}

void XAudioSendsManager::copyAudioEffectControlsFromArray(const std::vector<CfRef>& controls, uint32_t from) {
  XLockGuard g(*this);
  for (size_t i = 0; i < controls.size() && from + i < slots_.size(); ++i) slots_[from + i] = controls[i];
}

void XAudioSendsManager::resetAllEffects() { cleanProcessorHistory(); }

uint32_t XAudioSendsManager::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                              uint32_t frames, uint64_t position, bool async) {
  (void)asker;
  if (!isON()) return 0;
  CfRef feederObj = sampleGiver();
  XSampleGiver* feeder = asSampleGiver(feederObj);
  if (!feeder) return 0;
  bool held = async ? tryLock() : (lock(), true);
  if (!held) {
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  uint32_t got = feeder->XSampleGiverGive(this, buffers, channels, frames, position, async);
  unlock();
  setXSampleGiverLastNumOfFramesIGot(got);
  if (xSampleGiverLastOffsetValue() != kXSampleGiverNoOffset)
    setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + got);
  return got;
}

void XAudioSendsManager::encodeWithCoder(KeyedArchiver& coder) const {
  XAudioIOProcessor::encodeWithCoder(coder);
  coder.encodeInt32(kNumOfSlotsKey, static_cast<int32_t>(slots_.size()));
}

Ref<XAudioSendsManager> XAudioSendsManager::initWithCoder(KeyedUnarchiver& coder) {
  int32_t controls = coder.decodeInt32ForKey(kNumOfSlotsKey, 0);
  if (controls < 0 || controls > kMaxSlots) {
    ReportError("XAudioSendsManager initWithCoder", kCXErrIErr);
    coder.failWithError("XAudioSendsManager: unusable slot count");
    return {};
  }
  Ref<XAudioSendsManager> chain = Ref<XAudioSendsManager>::adopt(new XAudioSendsManager(DecodeTag{}));
  if (!chain->decodeProcessorWithCoder(coder)) return {};
  chain->slots_.resize(static_cast<size_t>(controls));
  return chain;
}

void XAudioSendsManager::registerArchiveClass() {
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}
