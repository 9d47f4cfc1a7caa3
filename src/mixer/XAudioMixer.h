#pragma once
// The project's mixer model: one strip list per kind of documents-list item
// (audio editor, CD layout, audio inputs, virtual instruments, input
// recorders, audio files), following the documents list's additions and
// removals and announcing its own; the strip-solo flag every source reads
// once per cycle; a transport whose play and stop drive the master
// transport; the plug-in editor windows of the sources on its strips.
//
// Threads: everything on the main thread. hasAStripSoloON is read by the
// audio I/O thread (through the documents list), and the master position
// may reach gotMasterTransportCurrentPosition on whatever thread set it.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "editing/XAudioTransportUser.h"
#include "mixer/XAudioMixerArrayItem.h"
#include "platform/corefoundation/CfArray.h"

class XAudioDocsListItem;

inline constexpr const char kXAudioMixerItemAdded[] = "kXAudioMixerItemAdded";
inline constexpr const char kXAudioMixerItemRemoved[] = "kXAudioMixerItemRemoved";
inline constexpr const char kXAudioMixerItemMoved[] = "kXAudioMixerItemMoved";
inline constexpr const char kXAudioMixerRebuildAll[] = "kXAudioMixerRebuildAll";

class XAudioMixer : public XAudioTransportUser {
public:
  static constexpr int64_t kNotFound = INT64_MAX;
  static constexpr size_t kNumOfStripLists = 6;

  XAudioMixer();

  // ---- Strip lists (arrays of XAudioMixerArrayItem) ----
  Ref<CfArray> audioMixerRootItemByType(int32_t type) const;
  Ref<CfArray> audioMixerAudioEditorItems() const { return audioMixerRootItemByType(6); }
  Ref<CfArray> audioMixerAudioCDLayoutItems() const { return audioMixerRootItemByType(5); }
  Ref<CfArray> audioMixerAudioInputItems() const { return audioMixerRootItemByType(1); }
  Ref<CfArray> audioMixerVirtualInstrumentItems() const { return audioMixerRootItemByType(2); }
  Ref<CfArray> audioMixerAudioInputRecorderItems() const { return audioMixerRootItemByType(3); }
  Ref<CfArray> audioMixerAudioFilesItems() const { return audioMixerRootItemByType(4); }
  // The six lists in root-index order.
  Ref<CfArray> audioMixerArrayItemsList() const { return audioDocsListItemsArray_; }
  // Reports -50 and answers kNotFound for a type without a strip list.
  int64_t docTypeToRootIndex(int64_t type) const;
  Ref<XAudioMixerArrayItem> audioMixerItemBy(const XAudioDocsListItem* item, int64_t* index) const;
  bool isAudioDocsListItemOnMixer(const XAudioDocsListItem* item) const;
  int64_t audioDocsListItemSubIndex(const XAudioDocsListItem* item) const;

  // ---- Changes ----
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;
  // A negative position, or one past the end, appends.
  Ref<XAudioMixerArrayItem> insertStrip(const Ref<XAudioDocsListItem>& item, int64_t index);
  Ref<XAudioMixerArrayItem> appendStrip(const Ref<XAudioDocsListItem>& item) { return insertStrip(item, -1); }
  void removeStrip(const XAudioDocsListItem* item);
  void moveStrip(const Ref<XAudioMixerArrayItem>& entry, uint64_t newIndex);
  void removeAllStrips() { removeAllStrips(true); }
  void removeAllStrips(bool announce);
  void rebuildAllStrips();

  // ---- Solo ----
  bool hasAStripSoloON() const noexcept { return stripSoloON_.load(std::memory_order_relaxed); }
  void updateHasAStripSoloON();
  void audioGeneratorTurnedSoloOnOff(const CfRef& sender);

  // ---- Transport ----
  void doPlay(int32_t direction) override;
  void doStop(bool goBack) override;
  using XAudioTransportUser::doStop;
  bool isValidMasterTransport(const XAudioTransportUser* sender) const override;
  void gotMasterTransportCurrentPosition(const CfRef& sender);

  // ---- Plug-in editor windows ----
  void restoreAllPlugInEditorWindowsState() override;
  void hideAllPlugInEditorWindows(bool hide) override;

protected:
  ~XAudioMixer() override;

private:
  void docsListControllerAddItem(const CfRef& object);
  void docsListControllerRemoveItem(const CfRef& object);
  // The item of a documents-list notification from our own list, or null.
  Ref<XAudioDocsListItem> itemOfOwnListNote(const CfRef& object) const;
  Ref<CfArray> listAt(size_t rootIndex) const;
  void setSoloFlag(bool on);
  void post(const char* name, const Ref<XAudioMixerArrayItem>& entry, int64_t index, int64_t newIndex);
  template <class F>
  void forEachPlugInSource(F&& f) const;

  Ref<CfArray> audioDocsListItemsArray_;
  std::atomic<bool> stripSoloON_{false};
  bool observingList_ = false;
};
