/*
 * Keeps six arrays of strips in step with the documents list and derives from them the solo flag
 * and the sources whose plug-in windows are handled. Setting the list controller starts
 * observation and rebuilds the strips; from then on add and remove notes lead to insertStrip and
 * removeStrip, which change one array, rescan solo and post a note of their own. Item types pass
 * through docTypeToRootIndex to find their array, so that mapping fixes the order of the arrays.
 * Play and stop go on to the master transport, whose position comes back by notification.
 */
#include "mixer/XAudioMixer.h"

#include "core/ReportError.h"
#include "editing/XMasterTransport.h"
#include "mixer/XAudioMixerArrayItem.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/controls/model/XOutlineViewListItem.h"

namespace {

constexpr OSStatus kParamErr = -50;
// The item types a rebuild visits, in order.
constexpr int32_t kRebuiltTypes[] = {6, 5, 1, 2, 3};
// Root indices whose sources count for solo, and those whose plug-in windows are handled.
constexpr size_t kSoloRoots[] = {0, 1, 2, 3, 4};
// Index 0, the list for type 6, counts for solo but is left out here; index 5, for type 4, is in
// neither set.
constexpr size_t kPlugInRoots[] = {1, 2, 3, 4};

// Gives null for a foreign object, for an entry whose item has gone and for an item without a
// source, so callers test one result.
Ref<XAudioGenerator> sourceOf(const CfObject* entryObject) {
  auto* entry = dynamic_cast<const XAudioMixerArrayItem*>(entryObject);
  if (!entry) return {};
  Ref<XAudioDocsListItem> item = entry->audioDocsListItem();
  return item ? item->audioGenerator() : Ref<XAudioGenerator>();
}

}  // namespace

XAudioMixer::XAudioMixer() : XAudioTransportUser(2) {
  setTitle(CfString::fromUTF8("Mixer"));
  audioDocsListItemsArray_ = CfArray::make(true);
  for (size_t i = 0; i < kNumOfStripLists; ++i) audioDocsListItemsArray_->appendObject(CfArray::make(true));
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  // Captured weakly so that a registered observer does not keep the mixer alive; a callback does
  // nothing once the mixer is gone.
  WeakRef<XAudioMixer> self(this);
  nc.addObserver(this, kXAudioGeneratorTurnedSoloOnOff, nullptr, [self](const Notification& n) {
    if (Ref<XAudioMixer> s = self.lock()) s->audioGeneratorTurnedSoloOnOff(n.object);
  });
  nc.addObserver(this, kXMasterTransportCurrentPosition, nullptr, [self](const Notification& n) {
    if (Ref<XAudioMixer> s = self.lock()) s->gotMasterTransportCurrentPosition(n.object);
  });
  addToTimePoller();
}

XAudioMixer::~XAudioMixer() { NotificationCenter::defaultCenter().removeObserversOf(this); }

// ---------------------------------------------------------------------------
// Strip lists

Ref<CfArray> XAudioMixer::listAt(size_t rootIndex) const {
  return Ref<CfArray>::retain(dynamic_cast<CfArray*>(audioDocsListItemsArray_->objectAt(rootIndex)));
}

// Not a plain offset: types 6 and 5 come first as 0 and 1, then types 1 to 4 follow as 2 to 5.
// kSoloRoots and kPlugInRoots depend on this order.
int64_t XAudioMixer::docTypeToRootIndex(int64_t type) const {
  switch (type) {
    case 6: return 0;
    case 5: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: ReportError("XAudioMixer docTypeToRootIndex", kParamErr); return kNotFound;
  }
}

Ref<CfArray> XAudioMixer::audioMixerRootItemByType(int32_t type) const {
  const int64_t root = docTypeToRootIndex(type);
  return root == kNotFound ? Ref<CfArray>() : listAt(size_t(root));
}

// Compares item identity, walking the lists in root order. The index written is the position
// inside the list where the item was found, not a position among all strips: the first strip of
// type 1 gives 0 even when the lists for types 6 and 5 are filled.
Ref<XAudioMixerArrayItem> XAudioMixer::audioMixerItemBy(const XAudioDocsListItem* item, int64_t* index) const {
  if (index) *index = kNotFound;
  if (!item) return {};
  for (size_t r = 0; r < kNumOfStripLists; ++r) {
    Ref<CfArray> list = listAt(r);
    for (size_t i = 0; list && i < list->count(); ++i) {
      auto* entry = dynamic_cast<XAudioMixerArrayItem*>(list->objectAt(i));
      if (entry && entry->audioDocsListItem().get() == item) {
        if (index) *index = int64_t(i);
        return Ref<XAudioMixerArrayItem>::retain(entry);
      }
    }
  }
  return {};
}

bool XAudioMixer::isAudioDocsListItemOnMixer(const XAudioDocsListItem* item) const {
  return static_cast<bool>(audioMixerItemBy(item, nullptr));
}

int64_t XAudioMixer::audioDocsListItemSubIndex(const XAudioDocsListItem* item) const {
  int64_t index = kNotFound;
  audioMixerItemBy(item, &index);
  return index;
}

// ---------------------------------------------------------------------------
// Changes

void XAudioMixer::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioTransportUser::setDocsListController(list);
  // These observers are added once, even when the list is replaced later; itemOfOwnListNote
  // compares the sender with the current list, so notes from a former one are dropped.
  if (list && !observingList_) {
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    WeakRef<XAudioMixer> self(this);
    nc.addObserver(this, kXOutlineViewListControllerAddItemNotificationID, nullptr, [self](const Notification& n) {
      if (Ref<XAudioMixer> s = self.lock()) s->docsListControllerAddItem(n.object);
    });
    nc.addObserver(this, kXOutlineViewListControllerRemoveItemNotificationID, nullptr, [self](const Notification& n) {
      if (Ref<XAudioMixer> s = self.lock()) s->docsListControllerRemoveItem(n.object);
    });
    observingList_ = true;
  }
  if (list) rebuildAllStrips();
}

// Receivers must treat index and newIndex as optional: kNotFound leaves the key out, so a rebuild
// note carries the sender alone.
void XAudioMixer::post(const char* name, const Ref<XAudioMixerArrayItem>& entry, int64_t index, int64_t newIndex) {
  Ref<CfDictionary> d = CfDictionary::make(true);
  if (entry) d->setObject("item", entry);
  d->setObject("sender", CfRef::retain(this));
  if (index != kNotFound) d->setObject("index", CfNumber::fromInt64(index, CfNumberType::SInt64));
  if (newIndex != kNotFound) d->setObject("newIndex", CfNumber::fromInt64(newIndex, CfNumberType::SInt64));
  NotificationCenter::defaultCenter().post(name, d);
}

Ref<XAudioMixerArrayItem> XAudioMixer::insertStrip(const Ref<XAudioDocsListItem>& item, int64_t index) {
  if (!item) return {};
  // A repeated insert returns the present entry, neither moving it nor posting again.
  if (Ref<XAudioMixerArrayItem> existing = audioMixerItemBy(item.get(), nullptr)) return existing;
  Ref<XAudioDocsListController> list = docsListController();
  const int32_t type = list ? list->itemType(item.get()) : -1;
  if (type < 0) {
    ReportError("XAudioMixer insertStrip", kParamErr);
    return {};
  }
  Ref<XAudioMixerArrayItem> entry = makeRef<XAudioMixerArrayItem>(item);
  if (Ref<CfArray> strips = audioMixerRootItemByType(type)) {
    const int64_t count = int64_t(strips->count());
    // With three strips, -1 and 7 both become 3, while 3 itself is valid and also appends. The
    // corrected index is the one posted.
    if (index < 0 || index > count) index = count;
    strips->insert(size_t(index), entry.get());
    post(kXAudioMixerItemAdded, entry, index, kNotFound);
  }
  updateHasAStripSoloON();
  return entry;
}

void XAudioMixer::removeStrip(const XAudioDocsListItem* item) {
  Ref<XAudioDocsListController> list = docsListController();
  // The list has to know the item's type at this point; a negative answer ends the call with the
  // strip untouched.
  const int32_t type = (list && item) ? list->itemType(item) : -1;
  if (type < 0) return;
  Ref<CfArray> strips = audioMixerRootItemByType(type);
  for (size_t i = 0; strips && i < strips->count(); ++i) {
    auto* entry = dynamic_cast<XAudioMixerArrayItem*>(strips->objectAt(i));
    if (!entry || entry->audioDocsListItem().get() != item) continue;
    // The array may hold the last reference, and the note still has to carry the entry after its
    // removal.
    Ref<XAudioMixerArrayItem> removed = Ref<XAudioMixerArrayItem>::retain(entry);
    strips->removeAt(i);
    updateHasAStripSoloON();
    post(kXAudioMixerItemRemoved, removed, int64_t(i), kNotFound);
    return;
  }
}

void XAudioMixer::moveStrip(const Ref<XAudioMixerArrayItem>& entry, uint64_t newIndex) {
  if (!entry) return;
  Ref<XAudioDocsListItem> item = entry->audioDocsListItem();
  Ref<XAudioDocsListController> list = docsListController();
  if (!item || !list) return;
  const int32_t type = list->itemType(item.get());
  if (type < 0) return;
  Ref<CfArray> strips = audioMixerRootItemByType(type);
  if (!strips) return;
  const ptrdiff_t old = strips->indexOf(entry.get());
  if (old < 0 || newIndex >= strips->count()) return;
  uint64_t to = newIndex;
  if (uint64_t(old) < to) --to;
  // Holds the entry across the removal, when the array gives up its own reference.
  Ref<XAudioMixerArrayItem> keep = entry;
  strips->removeAt(size_t(old));
  strips->insert(size_t(to), keep.get());
  post(kXAudioMixerItemMoved, keep, int64_t(old), int64_t(to));
}

void XAudioMixer::removeAllStrips(bool announce) {
  for (size_t r = 0; r < kNumOfStripLists; ++r)
    if (Ref<CfArray> strips = listAt(r)) strips->removeAll();
  // Emptied lists cannot hold a soloed source, so the flag is cleared without a scan.
  setSoloFlag(false);
  if (announce) post(kXAudioMixerRebuildAll, {}, kNotFound, kNotFound);
}

// Fills the arrays directly instead of through insertStrip, so observers get one
// kXAudioMixerRebuildAll at the end and no note per strip. Without a list controller it leaves the
// mixer empty and still announces.
void XAudioMixer::rebuildAllStrips() {
  removeAllStrips(false);
  if (Ref<XAudioDocsListController> list = docsListController()) {
    for (int32_t type : kRebuiltTypes) {
      Ref<XOutlineViewRootItem> root = list->rootItemByType(type);
      Ref<CfArray> strips = audioMixerRootItemByType(type);
      if (!root || !strips) continue;
      for (const auto& child : root->children()) {
        Ref<XAudioDocsListItem> item = Ref<XAudioDocsListItem>::retain(dynamic_cast<XAudioDocsListItem*>(child.get()));
        if (item) strips->appendObject(makeRef<XAudioMixerArrayItem>(item));
      }
    }
  }
  updateHasAStripSoloON();
  post(kXAudioMixerRebuildAll, {}, kNotFound, kNotFound);
}

Ref<XAudioDocsListItem> XAudioMixer::itemOfOwnListNote(const CfRef& object) const {
  auto* d = dynamic_cast<CfDictionary*>(object.get());
  Ref<XAudioDocsListController> list = docsListController();
  // A note from another list, or an object that is not a dictionary, yields null, and the callers
  // then do nothing.
  if (!d || !list || d->objectForKey("sender") != static_cast<CfObject*>(list.get())) return {};
  return Ref<XAudioDocsListItem>::retain(dynamic_cast<XAudioDocsListItem*>(d->objectForKey("item")));
}

void XAudioMixer::docsListControllerAddItem(const CfRef& object) {
  Ref<XAudioDocsListItem> item = itemOfOwnListNote(object);
  if (!item) return;
  const int64_t index = docsListController()->itemIndex(item.get());
  // The strip is inserted at the position the documents list reports for the item; an item the
  // list cannot place is skipped.
  if (index != XOutlineViewListController::kNotFound) insertStrip(item, index);
}

void XAudioMixer::docsListControllerRemoveItem(const CfRef& object) {
  if (Ref<XAudioDocsListItem> item = itemOfOwnListNote(object)) removeStrip(item.get());
}

// ---------------------------------------------------------------------------
// Solo

void XAudioMixer::setSoloFlag(bool on) {
  // Relaxed order is enough because the flag stands alone: no other data is published with it.
  stripSoloON_.store(on, std::memory_order_relaxed);
  if (Ref<XAudioDocsListController> list = docsListController()) list->setHasAStripSoloON(on);
}

void XAudioMixer::updateHasAStripSoloON() {
  bool on = false;
  for (size_t r : kSoloRoots) {
    Ref<CfArray> strips = listAt(r);
    for (size_t i = 0; !on && strips && i < strips->count(); ++i) {
      Ref<XAudioGenerator> source = sourceOf(strips->objectAt(i));
      on = source && source->soloMode();
    }
    if (on) break;
  }
  // Only the final value is stored: the audio thread never sees a passing NO.
  setSoloFlag(on);
}

// The sender is ignored and the solo lists are scanned again: if two sources are soloed and one is
// turned off, the other must keep the flag set.
void XAudioMixer::audioGeneratorTurnedSoloOnOff(const CfRef&) { updateHasAStripSoloON(); }

// ---------------------------------------------------------------------------
// Transport

void XAudioMixer::doPlay(int32_t direction) {
  XAudioTransportUser::doPlay(direction);
  XMasterTransport::masterTransport()->doPlay(direction);
}

void XAudioMixer::doStop(bool goBack) {
  XAudioTransportUser::doStop(goBack);
  XMasterTransport::masterTransport()->doStop(goBack);
}

bool XAudioMixer::isValidMasterTransport(const XAudioTransportUser* sender) const {
  return sender && sender == XMasterTransport::masterTransport().get();
}

void XAudioMixer::gotMasterTransportCurrentPosition(const CfRef& sender) {
  // The note's object is expected to be the transport itself, not a dictionary; anything else is
  // ignored.
  auto* master = dynamic_cast<XMasterTransport*>(sender.get());
  if (!master) return;
  setCurrentPosition(master->currentPosition());
}

// ---------------------------------------------------------------------------
// Plug-in editor windows

template <class F>
void XAudioMixer::forEachPlugInSource(F&& f) const {
  for (size_t r : kPlugInRoots) {
    Ref<CfArray> strips = listAt(r);
    // The reference keeps the source alive while f runs, and count is read again on each turn, so
    // a shrinking list does not lead past its end.
    for (size_t i = 0; strips && i < strips->count(); ++i)
      if (Ref<XAudioGenerator> source = sourceOf(strips->objectAt(i))) f(*source);
  }
}

void XAudioMixer::restoreAllPlugInEditorWindowsState() {
  forEachPlugInSource([](XAudioGenerator& s) { s.restoreAllPlugInEditorWindowsState(); });
}

void XAudioMixer::hideAllPlugInEditorWindows(bool hide) {
  forEachPlugInSource([hide](XAudioGenerator& s) { s.hideAllPlugInEditorWindows(hide); });
}
