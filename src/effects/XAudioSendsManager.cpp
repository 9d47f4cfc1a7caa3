/*
 * Runs a list of effect slots in series inside its consumer's buffers. wire() makes each slot pull
 * from the one before it, the first from the feeder and the chain itself from the last; it runs
 * again, under the chain's lock, after slots are added, moved or replaced. A pull takes that lock
 * once and enters at the last slot, or runs trailing slots in place. When the chain feeds itself,
 * the first slot's request comes back to it and is answered from a stored copy of the input. Undo
 * states and archives store the slots in list order with their count.
 */
#include "effects/XAudioSendsManager.h"

#include <algorithm>
#include <cstring>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XPullLock.h"
#include "engine/XSetGainMsg.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char kNumOfSendEfxKey[] = "numOfSendEfx";
constexpr const char kAllowRealTimeFXsKey[] = "allowRealTimeFXs";
constexpr const char kUndoNumOfEffectsKey[] = "numOfEffects";
constexpr const char kUndoSlotsKey[] = "audioEffectControlsData";
// In the user data of an undo point that changes the slot count: its undo
// and redo states restore the count too.
constexpr const char kUndoRestoresSlotCountKey[] = "XAudioSendsManagerRestoresSlotCount";

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

std::string slotKey(size_t i) { return "AudioEffectControl" + std::to_string(i); }
}  // namespace

// The chain runs in its consumer's buffers: its own are made only if it
// ever plays as a source.
XAudioSendsManager::XAudioSendsManager(uint32_t numOfChannels, uint32_t numOfAudioEffectControls)
    : XAudioSourceChain(numOfChannels, Storage::WhenPlayed) {
  commonInit();
  setTitle(CfString::fromUTF8("AudioSendsManager"));
  setNumOfAudioEffectControls(numOfAudioEffectControls);
}

XAudioSendsManager::XAudioSendsManager(DecodeTag tag) : XAudioSourceChain(tag) {}

XAudioSendsManager::~XAudioSendsManager() {
  // The ids are removed here as well as in dispose(), which empties the list, so no id is removed
  // twice. Slots can outlive the chain through other references, so their back pointer is cleared.
  for (auto& [slot, id] : slotObservers_) NotificationCenter::defaultCenter().removeObserver(id);
  for (auto& s : slots_) s->setOwningChain(nullptr);
}

// Shared by the normal constructor and initWithCoder(), and run after the base part is set up,
// since the input store is sized by numOfChannels(), with at least one channel even when that is
// 0.
void XAudioSendsManager::commonInit() {
  allowRealTimeFXs_ = false;
  canAddRemoveEffxSlot_ = true;
  dryChannelOn_ = true;
  audioSendsBufferHelper_ = makeRef<XAudioBufferUser>(1, std::max<uint32_t>(1, numOfChannels()), kInputStoreFrames);
}

void XAudioSendsManager::dispose() {
  for (auto& [slot, id] : slotObservers_) NotificationCenter::defaultCenter().removeObserver(id);
  slotObservers_.clear();
  try {
    removeAllAudioEffectControls();
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager dispose", e.GetCode());
  }
  XAudioIOProcessor::dispose();
}

// ---------------------------------------------------------------------------
// Structure

Ref<XAudioEffectControl> XAudioSendsManager::makeSlot(int64_t index) {
  Ref<XAudioEffectControl> slot = XAudioEffectControl::makeInsertSlot();
  ThrowIf(!slot, kCXErrNilP);
  slot->setCurrentSampleRateDelegate(this);
  slot->setMustCompensateLatency(mustCompensateLatency());
  // Indexes count from 1: callers pass k from 1 to n, or the current size plus one, so a slot
  // appended to three gets index 4.
  slot->setAudioEffectControlIndex(index);
  if (sampleRate() > 0) slot->setSampleRate(sampleRate());
  return slot;
}

void XAudioSendsManager::observeSlot(XAudioEffectControl& slot) {
  WeakRef<XAudioSendsManager> self(this);
  const XAudioEffectControl* key = &slot;
  uint64_t id = NotificationCenter::defaultCenter().addObserver(this, kXAudioEffectControlPluginLoaded, &slot,
                                                                [self, key](const Notification& n) {
                                                                  // Only the chain's own slots are of interest; nothing more is done.
                                                                  Ref<XAudioSendsManager> s = self.lock();
                                                                  (void)s;
                                                                  (void)key;
                                                                  (void)n;
                                                                });
  slotObservers_.emplace_back(&slot, id);
}

void XAudioSendsManager::stopObservingSlot(XAudioEffectControl& slot) {
  auto it = std::find_if(slotObservers_.begin(), slotObservers_.end(), [&](const auto& p) { return p.first == &slot; });
  if (it == slotObservers_.end()) return;
  NotificationCenter::defaultCenter().removeObserver(it->second);
  slotObservers_.erase(it);
}

// Loops that open windows or dispose effects walk this copy, whose references keep the slots alive
// and whose iterators stay valid if the list changes meanwhile. It takes no lock itself.
std::vector<Ref<XAudioEffectControl>> XAudioSendsManager::snapshot() const { return slots_; }

// Callers hold the lock, because the links are inconsistent while the loop runs. With slots A, B,
// C and feeder F, A pulls from F, B from A and C from B, and the chain's own sample giver becomes
// C. An empty list leaves that sample giver as it was and clears firstSlot_.
void XAudioSendsManager::wire(CfObject* feeder) {
  CfRef feederRef = CfRef::retain(feeder);
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i]->setOwningChain(this);
    slots_[i]->setSampleGiver(i == 0 ? feederRef : CfRef(slots_[i - 1]));
  }
  if (!slots_.empty()) setSampleGiver(CfRef(slots_.back()));
  // Pulls compare their asker with this pointer before they take the lock, so it is published
  // atomically; the cast gives the XSampleGiver address that asker is compared with.
  firstSlot_.store(slots_.empty() ? nullptr : static_cast<XSampleGiver*>(slots_.front().get()),
                   std::memory_order_release);
  // Histories belong to the old order of slots. This call takes the chain's lock again while the
  // caller holds it, so the lock must allow nested locking by one thread.
  cleanAllEffectsAudioBuffers();
}

void XAudioSendsManager::connectAudioEffectControlsChain(CfObject* feeder) {
  // wire() overwrites sampleGiver() with the last slot, so the feeder is remembered apart for
  // later rewirings. The reference is weak: a chain that feeds itself must not keep itself alive.
  feeder_ = WeakRef<CfObject>(feeder);
  selfFed_.store(feeder == this, std::memory_order_release);
  XLockGuard g(*this);
  wire(feeder);
}

void XAudioSendsManager::rebuildMessage() {
  broadcastMessageToReceivers(kXAudioSendsRebuildEffectControls, CfRef::retain(this));
}

void XAudioSendsManager::setNumOfAudioEffectControls(uint32_t n) {
  try {
    // The new slots are built before the lock is taken here, so a failure in makeSlot() leaves the
    // present list untouched and building them does not hold up a pull.
    std::vector<Ref<XAudioEffectControl>> made;
    made.reserve(n);
    for (uint32_t k = 1; k <= n; ++k) made.push_back(makeSlot(k));
    lock();
    removeAllAudioEffectControls();
    slots_ = made;
    for (auto& s : slots_) observeSlot(*s);
    publishCount();
    CfRef feeder = sampleGiver();
    Ref<CfObject> stored = feeder_.lock();
    wire(stored ? stored.get() : feeder.get());
    unlock();
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager setNumOfAudioEffectControls", e.GetCode());
  }
}

void XAudioSendsManager::appendAudioEffectControl() {
  try {
    Ref<XAudioEffectControl> s = makeSlot(static_cast<int64_t>(slots_.size()) + 1);
    {
      XLockGuard g(*this);
      slots_.push_back(s);
      observeSlot(*s);
      publishCount();
      Ref<CfObject> feeder = feeder_.lock();
      wire(feeder.get());
    }
    rebuildMessage();
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager appendAudioEffectControl", e.GetCode());
  }
}

void XAudioSendsManager::removeAudioEffectControl(uint32_t index) {
  Ref<XAudioEffectControl> removed;
  {
    XLockGuard g(*this);
    if (index >= slots_.size()) return;
    // This reference keeps the slot alive after it leaves the list, so its dispose() can run after
    // the guard has ended and the neighbours are rewired. Removing index 1 of A, B, C leaves C
    // pulling from A.
    removed = slots_[index];
    removed->setOwningChain(nullptr);
    stopObservingSlot(*removed);
    slots_.erase(slots_.begin() + index);
    publishCount();
    Ref<CfObject> feeder = feeder_.lock();
    wire(feeder.get());
  }
  removed->dispose();
  rebuildMessage();
}

void XAudioSendsManager::removeAllAudioEffectControls() {
  resetAllEffects();
  std::vector<Ref<XAudioEffectControl>> removed;
  {
    XLockGuard g(*this);
    removed.assign(slots_.rbegin(), slots_.rend());
    for (auto& s : removed) {
      s->setOwningChain(nullptr);
      stopObservingSlot(*s);
    }
    slots_.clear();
    publishCount();
    // wire() is not run here, so the cached head is cleared by hand; otherwise an asker could
    // still match a slot that has left the list.
    firstSlot_.store(nullptr, std::memory_order_release);
  }
  for (auto& s : removed) s->dispose();
  if (!removed.empty()) rebuildMessage();
}

void XAudioSendsManager::moveAudioEffectControls(const std::vector<uint32_t>& indexes, uint32_t to) {
  // Sorted unique indexes are needed by binary_search below and by the count of rows above the
  // drop, where a repeated index would count twice. Indexes past the list are dropped, and a drop
  // row past the end appends.
  std::vector<uint32_t> s(indexes);
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end()), s.end());
  {
    XLockGuard g(*this);
    while (!s.empty() && s.back() >= slots_.size()) s.pop_back();
    if (s.empty()) return;
    // The drop row counts the rows of the list before the move: the moved
    // slots above it leave it first.
    const uint32_t above = static_cast<uint32_t>(std::count_if(s.begin(), s.end(), [&](uint32_t i) { return i < to; }));
    // Example: with A, B, C, D, moving rows 0 and 1 to row 3 gives above 2 and d 1; the rest is C,
    // D and the result C, A, B, D. The subtraction cannot go below zero, as there are at most to
    // distinct indexes under to.
    uint32_t d = to - above;
    std::vector<Ref<XAudioEffectControl>> moved, rest;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      if (std::binary_search(s.begin(), s.end(), i))
        moved.push_back(slots_[i]);
      else
        rest.push_back(slots_[i]);
    }
    d = std::min<uint32_t>(d, static_cast<uint32_t>(rest.size()));
    rest.insert(rest.begin() + d, moved.begin(), moved.end());
    slots_ = rest;
    Ref<CfObject> feeder = feeder_.lock();
    wire(feeder.get());
  }
  rebuildMessage();
}

void XAudioSendsManager::copyAudioEffectControlsFromArray(const std::vector<Ref<XAudioEffectControl>>& from,
                                                          uint32_t first) {
  if (from.empty()) return;
  // The copies are made outside the lock and swapped in under it.
  std::vector<Ref<XAudioEffectControl>> copies;
  // Copies that would fall past the last slot are not made: three sources at first 2 of a
  // four-slot chain give two copies. A null source keeps its place in the list, so later ones
  // still land at their own offset.
  for (size_t i = 0; i < from.size() && first + i < numOfEffects(); ++i)
    copies.push_back(from[i] ? from[i]->copy() : Ref<XAudioEffectControl>());
  std::vector<Ref<XAudioEffectControl>> replaced;
  {
    XLockGuard g(*this);
    for (size_t i = 0; i < copies.size(); ++i) {
      const size_t d = first + i;
      if (d >= slots_.size()) break;
      if (!copies[i]) continue;
      Ref<XAudioEffectControl> old = slots_[d];
      copies[i]->setAudioEffectControlIndex(old->audioEffectControlIndex());
      old->setOwningChain(nullptr);
      stopObservingSlot(*old);
      copies[i]->setCurrentSampleRateDelegate(this);
      slots_[d] = copies[i];
      replaced.push_back(old);
    }
    Ref<CfObject> feeder = feeder_.lock();
    wire(feeder.get());
  }
  for (auto& old : replaced) old->dispose();
  rebuildMessage();
}

void XAudioSendsManager::reorderInsertEffects(const std::vector<uint32_t>& indexes, uint32_t to) {
  // The undo point comes before the change, so that it can record the old order; copying and
  // removing follow the same sequence.
  setupUndo(localized("Reorder Insert Fx"), false, nullptr);
  moveAudioEffectControls(indexes, to);
}

void XAudioSendsManager::copyInsertEffects(const std::vector<CfRef>& controls, uint32_t from) {
  std::vector<Ref<XAudioEffectControl>> copied;
  for (const CfRef& c : controls) copied.push_back(refCast<XAudioEffectControl>(c));
  copyInsertEffectsFromArray(copied, from);
}

void XAudioSendsManager::copyInsertEffectsFromArray(const std::vector<Ref<XAudioEffectControl>>& slotList,
                                                    uint32_t from) {
  setupUndo(localized("Copy Insert Fx"), false, nullptr);
  copyAudioEffectControlsFromArray(slotList, from);
}

void XAudioSendsManager::removeInsertEffect(uint32_t index) {
  // An index past the list returns before setupUndo(), so no undo point is made for a removal that
  // does nothing.
  if (index >= slots_.size()) return;
  Ref<CfDictionary> userData = CfDictionary::make();
  // doUndoState() leaves the slots alone when the saved count differs, unless this flag is in the
  // user data. Reordering and copying keep the count and pass none.
  userData->setObject(kUndoRestoresSlotCountKey, CfBoolean::from(true));
  setupUndo(localized("Remove Insert Fx"), false, userData.get());
  removeAudioEffectControl(index);
}

// Changes the length at the end only, wherever a slot was removed before: going from 3 to 4 slots
// appends one with index 4, and doUndoState() then refills every slot from its saved state. New
// slots are built before the lock and dropped ones disposed after it.
void XAudioSendsManager::resizeSlotList(uint32_t n) {
  std::vector<Ref<XAudioEffectControl>> made, removed;
  for (size_t k = slots_.size() + 1; k <= n; ++k) made.push_back(makeSlot(static_cast<int64_t>(k)));
  {
    XLockGuard g(*this);
    while (slots_.size() > n) {
      removed.push_back(slots_.back());
      stopObservingSlot(*slots_.back());
      slots_.pop_back();
    }
    for (auto& s : made) {
      slots_.push_back(s);
      observeSlot(*s);
    }
    publishCount();
    Ref<CfObject> feeder = feeder_.lock();
    wire(feeder.get());
  }
  for (auto& s : removed) s->dispose();
}

void XAudioSendsManager::resetAllEffects() {
  for (auto& s : snapshot()) s->disposeAudioEffect();
}

void XAudioSendsManager::resetEffect(uint32_t index) {
  Ref<XAudioEffectControl> s = slot(index);
  if (s) s->disposeAudioEffect();
}

// ---------------------------------------------------------------------------
// Queries and settings

CfRef XAudioSendsManager::audioEffectControl(uint32_t index) const { return CfRef(slot(index)); }

Ref<XAudioEffectControl> XAudioSendsManager::slot(uint32_t index) const {
  return index < slots_.size() ? slots_[index] : Ref<XAudioEffectControl>();
}

// Slots in series add up their latency, and slots that are off add none: 64, 128 switched off and
// 32 give 96.
uint32_t XAudioSendsManager::IOLatency() const {
  uint32_t total = 0;
  for (const auto& s : slots_)
    if (s->isON()) total += s->IOLatency();
  return total;
}

bool XAudioSendsManager::willProcessAudioBuffers() const {
  if (!XAudioIOProcessor::willProcessAudioBuffers()) return false;
  return std::any_of(slots_.begin(), slots_.end(), [](const auto& s) { return s->willProcessAudioBuffers(); });
}

bool XAudioSendsManager::canRenderOffLine() const {
  return std::none_of(slots_.begin(), slots_.end(),
                      [](const auto& s) { return s->willProcessAudioBuffers() && !s->canRenderOffLine(); });
}

void XAudioSendsManager::setAllowRealTimeFXs(bool allow) {
  allowRealTimeFXs_ = allow;
  for (auto& s : slots_) s->setAllowRealTimeFXs(allow);
}

void XAudioSendsManager::setMustCompensateLatency(bool v) {
  XAudioIOProcessor::setMustCompensateLatency(v);
  for (auto& s : slots_) s->setMustCompensateLatency(v);
}

void XAudioSendsManager::setSampleRate(double rate) {
  if (rate == sampleRate()) return;
  XAudioIOProcessor::setSampleRate(rate);
  // Passes on sampleRate() instead of the argument, so the slots get the value the base class
  // really holds.
  for (auto& s : slots_) s->setSampleRate(sampleRate());
}

void XAudioSendsManager::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioIOProcessor::setDocsListController(list);
  for (auto& s : slots_) s->setDocsListController(list);
}

void XAudioSendsManager::followDocsListOf(const XAudioGenerator& owner) {
  XAudioSourceChain::followDocsListOf(owner);
  for (auto& s : slots_) s->followDocsListOf(*this);
}

XUndoRedoClientDelegate* XAudioSendsManager::undoRedoClientDelegate() const {
  Ref<CfObject> d = undoDelegate_.lock();
  return dynamic_cast<XUndoRedoClientDelegate*>(d.get());
}

void XAudioSendsManager::setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate) {
  // Held weakly, and only if the delegate is also a CfObject; otherwise undoRedoClientDelegate()
  // answers null and setupUndo() uses the base class.
  undoDelegate_ = WeakRef<CfObject>(dynamic_cast<CfObject*>(delegate));
  for (auto& s : slots_) s->setUndoRedoClientDelegate(delegate);
}

void XAudioSendsManager::resetVMeterLevels() {
  XAudioIOProcessor::resetVMeterLevels();
  // From the audio thread too: the slot list is only read when the lock is free.
  if (!tryLock()) return;
  for (auto& s : slots_) s->resetVMeterLevels();
  unlock();
}

OSStatus XAudioSendsManager::cleanProcessorHistory() {
  XAudioIOProcessor::cleanProcessorHistory();
  XLockGuard g(*this);
  for (auto& s : slots_) s->cleanProcessorHistory();
  return 0;
}

void XAudioSendsManager::cleanAllEffectsAudioBuffers() {
  XLockGuard g(*this);
  for (auto& s : slots_) s->cleanProcessorHistory();
}

void XAudioSendsManager::hideAllPlugInEditorWindows(bool saveState) {
  for (auto& s : snapshot()) s->hidePlugInEditorWindow(saveState);
}

void XAudioSendsManager::restoreAllPlugInEditorWindowsState() {
  for (auto& s : snapshot()) {
    if (s->shouldShowAudioEffectWindow())
      s->showPlugInEditorWindow(true, false);
    else
      s->hidePlugInEditorWindow(false);
  }
}

void XAudioSendsManager::projectRestored() {
  XAudioIOProcessor::projectRestored();
  for (auto& s : snapshot())
    if (Ref<XAudioEffect> e = s->audioEffect()) e->resetComparePreset();
}

// ---------------------------------------------------------------------------
// Pull

// One lock for the whole pull: the slots of the chain take none of their own
// and read their wiring unreferenced, while the chain holds the first slot's
// upstream (it owns the slots themselves). A slot that does not process
// costs a branch.
uint32_t XAudioSendsManager::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                              uint32_t frames, uint64_t position, bool async) {
  // A chain that is off claims all frames and leaves the buffers untouched, so what they hold
  // passes unchanged.
  if (!isON()) {
    setXSampleGiverLastNumOfFramesIGot(frames);
    return frames;
  }
  float** store = audioSendsBufferHelper_->audioBuffersByID(0);
  const uint32_t ch = std::min(audioSendsBufferHelper_->numOfChannels(), channels);
  // In a self-fed chain this request arrives from inside a pull that already holds the lock, so it
  // is answered before the lock is tried. The copy goes from the store to the slot's buffers; a
  // request longer than the store gets kInputStoreFrames.
  if (asker && asker == firstSlot_.load(std::memory_order_acquire)) {
    // The head of a self-fed chain asks for the block the chain was handed.
    const uint32_t answer = std::min(kInputStoreFrames, frames);
    XNumericalUtilities::copyBufferArray(store, buffers, ch, answer, false);
    setXSampleGiverLastNumOfFramesIGot(answer);
    return answer;
  }
  if (!lockForPull(*this, async)) {
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  // The first slot's upstream, held for the pull (the chain itself when self-fed).
  const CfRef head = slots_.empty() ? CfRef() : slots_.front()->sampleGiver();
  if (!head) {
    // Nothing to pull through: the buffers pass as they are.
    unlock();
    setXSampleGiverLastNumOfFramesIGot(frames);
    return frames;
  }
  // A position other than the expected one is a jump. After 512 frames at 1024 the expected offset
  // is 1536, so a pull at 1536 goes on and one at 4096 clears the stored input. Both branches set
  // the offset to position, which the addition after the pull relies on.
  if (position != xSampleGiverLastOffsetValue()) {
    audioSendsBufferHelper_->cleanAllAudioBuffers();
    // Upstream pre-fills may wait: on the audio thread the effects prime
    // themselves when they see the jump.
    if (!async)
      XSampleGiverPreFill(this, position);
    else
      setXSampleGiverLastOffsetValue(position);
  }
  // The slots write into buffers, so the input must be saved before the first of them runs; the
  // head fetches it from the store during the pull.
  if (selfFed_.load(std::memory_order_acquire))
    XNumericalUtilities::copyBufferArray(buffers, store, ch, std::min(kInputStoreFrames, frames), false);
  // In real time the slots after the last one whose effect pulls its own
  // input take the block in place, one after the other; the slots up to
  // that one are pulled through each other.
  const size_t count = slots_.size();
  // flat ends as the index of the first slot run in place. With four slots where slot 1 is the
  // last that cannot, it is 2: slot 1 is pulled, with slot 0 as its sample giver, and slots 2 and
  // 3 then process its output. Offline it stays at count, and at 0 the first slot only fetches the
  // input.
  size_t flat = count;
  while (async && flat > 0 && slots_[flat - 1]->processesBlockInPlace(frames)) --flat;
  uint32_t answer = 0;
  if (flat == count)
    answer = slots_.back()->XSampleGiverGive(this, buffers, channels, frames, position, async);
  else if (flat > 0)
    answer = slots_[flat - 1]->XSampleGiverGive(this, buffers, channels, frames, position, async);
  else
    answer = slots_.front()->giveUpstream(buffers, channels, frames, position, async);
  for (size_t i = flat; i < count; ++i)
    answer = slots_[i]->processBlockInPlace(buffers, channels, frames, answer, position);
  setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  unlock();
  setXSampleGiverLastNumOfFramesIGot(answer);
  return answer;
}

uint32_t XAudioSendsManager::XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                  uint32_t frames, uint64_t position, bool async) {
  // A chain that is off adds no tail, and neither does the input store, so both cases answer 0.
  if (!isON()) return 0;
  if (asker && asker == firstSlot_.load(std::memory_order_acquire)) return 0;
  if (!lockForPull(*this, async)) return 0;
  const CfRef head = slots_.empty() ? CfRef() : slots_.front()->sampleGiver();
  uint32_t answer = 0;
  if (head) {
    answer = slots_.back()->XSampleGiverGiveTail(this, buffers, channels, frames, position, async);
    setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  }
  unlock();
  setXSampleGiverLastNumOfFramesIGot(answer);
  return answer;
}

// Pre-filling starts at the last slot, and only if the chain has a sample giver and needs frames.
// The position is recorded in either case, so the next pull there is not taken for a jump.
void XAudioSendsManager::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  XLockGuard g(*this);
  CfRef lastObj = sampleGiver();
  if (asSampleGiver(lastObj) && !slots_.empty() && XSampleGiverNumOfRequiredFrames(this) != 0)
    slots_.back()->XSampleGiverPreFill(this, position);
  setXSampleGiverLastOffsetValue(position);
}

uint32_t XAudioSendsManager::XSampleGiverNumOfRequiredFrames(XSampleGiver*) {
  return XSampleGiverTotNumOfRequiredFrames(this, 0);
}

uint32_t XAudioSendsManager::XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) {
  // The head of a self-fed chain ends the walk with what it accumulated.
  if (asker && asker == firstSlot_.load(std::memory_order_acquire)) return prevFrames;
  // Reached from real-time pulls too (a nested chain): the lock is only
  // tried, and a busy chain answers its last total.
  if (!tryLock()) return lastRequiredFrames_.load(std::memory_order_relaxed);
  const uint32_t total = slots_.empty() ? 0 : slots_.back()->XSampleGiverTotNumOfRequiredFrames(this, 0);
  lastRequiredFrames_.store(total, std::memory_order_relaxed);
  unlock();
  return total;
}

// ---------------------------------------------------------------------------
// Mixer-component queries

OSStatus XAudioSendsManager::mixerComponentChGain(int64_t index, XSetGainMsg* msg, int32_t channelCode) const {
  try {
    ThrowIf(!msg, kCXErrParam);
    // Component 0 is the chain and 1 to size are its slots, so index 2 reads slots_[1]. An index
    // outside that range answers 0 with msg untouched, while a null msg is an error.
    if (index < 0 || index > static_cast<int64_t>(slots_.size())) return 0;
    msg->setChannelID(channelCode);
    msg->setChannelGain(index == 0 ? channelGain(channelCode) : slots_[index - 1]->channelGain(channelCode));
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager::GetMixerComponentSndChGain", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioSendsManager::mixerComponentChInputGain(int64_t index, XSetGainMsg* msg, int32_t channelCode) const {
  try {
    ThrowIf(!msg, kCXErrParam);
    if (index < 0 || index > static_cast<int64_t>(slots_.size())) return 0;
    msg->setChannelID(channelCode);
    msg->setChannelGain(index == 0 ? channelGain(channelCode) : slots_[index - 1]->inputChannelGain(channelCode));
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager::GetMixerComponentSndChGain", e.GetCode());
    return e.GetCode();
  }
}

int32_t XAudioSendsManager::mixerComponentVMeterMon(int64_t index) const {
  // Unlike in the gain queries, index 0 is refused here and a bad index is reported.
  if (index < 1 || index > static_cast<int64_t>(slots_.size())) {
    ReportError("XAudioSendsManager::GetMixerComponentVMeterMon", kCXErrParam);
    return 0;
  }
  return slots_[index - 1]->vMeterMonitorFlag();
}

// ---------------------------------------------------------------------------
// Undo and archive

void XAudioSendsManager::setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData) {
  // With an XAudioGenerator as delegate the undo point is made there, so chain edits join the
  // owner's undo; the chain makes its own only without one.
  if (auto* owner = dynamic_cast<XAudioGenerator*>(undoRedoClientDelegate())) {
    owner->setupUndo(actionName, discardable, userData);
    return;
  }
  XAudioIOProcessor::setupUndo(actionName, discardable, userData);
}

bool XAudioSendsManager::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioIOProcessor::prepareUndoState(state, error, userData)) return false;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    // The count is stored even when it is 0, so doUndoState() can tell an empty chain from a state
    // without an entry for it.
    mine->setObject(kUndoNumOfEffectsKey, CfNumber::fromInt64(static_cast<int64_t>(slots_.size())));
    if (!slots_.empty()) {
      Ref<CfArray> list = CfArray::make();
      for (auto& s : slots_) {
        Ref<CfDictionary> d = CfDictionary::make();
        ThrowIf(!s->prepareUndoState(*d, nullptr, userData), kCXErrAsrt);
        list->appendObject(d);
      }
      mine->setObject(kUndoSlotsKey, list);
    }
    state.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager prepareUndoStateSelf", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioSendsManager::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioIOProcessor::doUndoState(state, error, userData)) return false;
  try {
    const CfDictionary* mine = xundostate::entry(state, kClassName);
    if (!mine) return true;
    const int64_t n = xundostate::integer(*mine, kUndoNumOfEffectsKey, 0, kMaxSlots);
    if (n != static_cast<int64_t>(slots_.size())) {
      auto* flag = userData ? dynamic_cast<CfBoolean*>(userData->objectForKey(kUndoRestoresSlotCountKey)) : nullptr;
      // A different count without the flag leaves the slots as they are and counts as success: a
      // state with 4 slots changes no slot in a chain of 3.
      if (!flag || !flag->value()) return true;
      resizeSlotList(static_cast<uint32_t>(n));
    }
    auto* list = dynamic_cast<CfArray*>(mine->objectForKey(kUndoSlotsKey));
    // For n 0 the list may be missing, since prepareUndoState() writes none; the loop below then
    // has no slots to visit and does not touch list.
    ThrowIf(n > 0 && (!list || list->count() != static_cast<size_t>(n)), kCXErrIErr);
    std::vector<Ref<XAudioEffectControl>> slotList = snapshot();
    for (size_t i = 0; i < slotList.size(); ++i) {
      auto* d = dynamic_cast<CfDictionary*>(list->objectAt(i));
      ThrowIf(!d, kCXErrIErr);
      ThrowIf(!slotList[i]->doUndoState(*d, nullptr, userData), kCXErrAsrt);
    }
    // Slot labels and bindings shown in the editors follow the restored slots.
    rebuildMessage();
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioSendsManager doUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

void XAudioSendsManager::encodeWithCoder(KeyedArchiver& coder) const {
  XAudioIOProcessor::encodeWithCoder(coder);
  // The count is archived as a number of its own because the slots are stored under separate keys,
  // AudioEffectControl0 onwards; initWithCoder() needs it to know which keys to read.
  coder.encodeInt32(kNumOfSendEfxKey, static_cast<int32_t>(slots_.size()));
  coder.encodeObject(kAllowRealTimeFXsKey, CfBoolean::from(allowRealTimeFXs_));
  for (size_t i = 0; i < slots_.size(); ++i) coder.encodeObject(slotKey(i), CfRef(slots_[i]));
}

Ref<XAudioSendsManager> XAudioSendsManager::initWithCoder(KeyedUnarchiver& coder) {
  const int32_t n = coder.decodeInt32ForKey(kNumOfSendEfxKey, 0);
  // A missing count decodes as 0 and gives an empty chain; a negative one or one above kMaxSlots
  // is refused before anything is built.
  if (n < 0 || n > kMaxSlots) {
    ReportError("XAudioSendsManager initWithCoder", kCXErrIErr);
    coder.failWithError("XAudioSendsManager: unusable slot count");
    return {};
  }
  Ref<XAudioSendsManager> chain = Ref<XAudioSendsManager>::adopt(new XAudioSendsManager(DecodeTag{}));
  if (!chain->decodeProcessorWithCoder(coder)) return {};
  chain->commonInit();
  for (int32_t i = 0; i < n; ++i) {
    Ref<XAudioEffectControl> s = refCast<XAudioEffectControl>(
        coder.decodeObject(slotKey(static_cast<size_t>(i)), {XAudioEffectControl::kClassName}));
    if (!s || coder.failed()) {
      ReportError("XAudioSendsManager initWithCoder", kCXErrNilP);
      if (!coder.failed()) coder.failWithError("XAudioSendsManager: a slot is missing");
      for (auto& made : chain->slots_) made->dispose();
      return {};
    }
    s->setCurrentSampleRateDelegate(chain.get());
    // The slots are only stored here: links and the cached head come later, when
    // connectAudioEffectControlsChain() or an edit runs wire().
    chain->slots_.push_back(s);
  }
  chain->publishCount();
  // A missing value, or one that is neither boolean nor number, leaves true, although commonInit()
  // set the member to false. The setter also passes the result to the slots decoded above.
  bool allow = true;
  if (CfRef v = coder.decodeObject(kAllowRealTimeFXsKey)) {
    auto* b = dynamic_cast<CfBoolean*>(v.get());
    auto* num = dynamic_cast<CfNumber*>(v.get());
    if (b)
      allow = b->value();
    else if (num)
      allow = num->int64Value() != 0;
  }
  chain->setAllowRealTimeFXs(allow);
  return chain;
}

void XAudioSendsManager::registerArchiveClass() {
  XAudioEffectControl::registerArchiveClass();
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

void XAudioSendsManager::installAsSourceChain() {
  // The chain's archive name must equal the one XAudioSourceChain uses; a mismatch stops the
  // build.
  static_assert(std::string_view(kClassName) == XAudioSourceChain::kChainClassName);
  registerArchiveClass();
  XAudioSourceChain::installMaker([](uint32_t numOfChannels, uint32_t numOfSlots) -> Ref<XAudioSourceChain> {
    return makeRef<XAudioSendsManager>(numOfChannels, numOfSlots);
  });
}
