// The keyed archive of the documents list: the keys written, the versions
// read, and the order in which a list is rebuilt.
#include <algorithm>
#include <mutex>

#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XVirtualInstrumentAudioEffectControl.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioOutputManager.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioMixer.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListAudioInputRecorderItem.h"
#include "project/XAudioDocsListBatchProcessorItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

// These strings are stored in saved projects, so changing one makes existing entries look missing.
// "Audio Editor", "AudioCD Layout" and "Batch Processor" hold the rows of the list, while the
// similar keys further down hold the state dictionaries of the objects behind those rows.
constexpr const char kVersionKey[] = "Version";
// Holds the highest bus index, not the count: eight buses are written as 7.
constexpr const char kNumOfAuxBussesKey[] = "numOfAuxBusses";
constexpr const char kBusRestoresKey[] = "audioOutputManagersProjectRestores";
constexpr const char kAudioFilesKey[] = "AudioFileItems";
constexpr const char kCDLayoutKey[] = "AudioCD Layout";
constexpr const char kBatchProcessorKey[] = "Batch Processor";
constexpr const char kAudioEditorKey[] = "Audio Editor";
constexpr const char kAudioInputsKey[] = "AudioInputs";
constexpr const char kInputRecordersKey[] = "AudioInputRecorders";
constexpr const char kInstrumentsKey[] = "Virtual Instruments";
constexpr const char kEditorRestoreKey[] = "audioFileEditor";
constexpr const char kCDLayoutRestoreKey[] = "audioCDLayout";
constexpr const char kBatchRestoreKey[] = "batchProcessor";
constexpr const char kDriverDataKey[] = "audioDriverData";
constexpr const char kDriverProjectDataKey[] = "audioDriverProjectData";

// What the person builds in the layout and in the batch processor.
const XRefusedProjectEntry::Material kCDLayoutMaterial = XRefusedProjectEntry::valuesAt(
    {"XAudioCDLayout"}, {"listOfItemNames", "audioCDRegionProjectRestores", "cdTracksProjectRestores"});
const XRefusedProjectEntry::Material kBatchMaterial = XRefusedProjectEntry::valuesAt(
    {"XBatchProcessor", "XBatchProcessor"},
    {"listOfItemNames", "batchProcessorItemsProjectRestore", "funcArrayProjectRestores", "destAudioFileTypeID",
     "destAudioFileBitDepth", "destAudioFileSampleRate", "destAudioFileSrcQuality", "destAudioFileNumOfChannels",
     "replaceOrKeepExistingFiles", "addIDRowNumberToFileNames", "loadAudioFilesAfterProcessing",
     "saveAIFFExtendedChunks", "saveWAVEExtendedChunks"});

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text, ""); }

// A null client gives an empty dictionary rather than none, so the key is still written. On
// reading, restoreKeeping takes an empty dictionary to mean that nothing was stored.
Ref<CfDictionary> restoreOf(XAudioProjectClient* client) {
  Ref<CfDictionary> d = CfDictionary::make(true);
  if (client) client->prepareProjectRestore(*d, nullptr);
  return d;
}

// Whether a child of an archived root is of the class its root holds.
bool belongsTo(int32_t type, const XOutlineViewListItem* item) {
  // The numbers are the root types used in readRoots. A class derived from the expected one passes
  // too, and an unknown type accepts nothing.
  switch (type) {
    case 1: return dynamic_cast<const XAudioDocsListAudioInputItem*>(item);
    case 2: return dynamic_cast<const XAudioDocsListVirtualInstrumentItem*>(item);
    case 3: return dynamic_cast<const XAudioDocsListAudioInputRecorderItem*>(item);
    case 4: return dynamic_cast<const XAudioDocsListAudioFileItem*>(item);
    case 5: return dynamic_cast<const XAudioDocsListAudioCDLayoutItem*>(item);
    case 6: return dynamic_cast<const XAudioDocsListAudioEditorItem*>(item);
    case 7: return dynamic_cast<const XAudioDocsListBatchProcessorItem*>(item);
    default: return false;
  }
}

}  // namespace

// Reads one archive into a list made with the base's plain init.
class XAudioDocsListArchiveReader {
public:
  // Both references are borrowed, so the list and the coder must outlive the reader. In
  // initWithCoder it lives for a single statement.
  XAudioDocsListArchiveReader(XAudioDocsListController& list, KeyedUnarchiver& coder) : list_(list), coder_(coder) {}

  // Rebuilds in a fixed order: driver, buses, roots, links back to the list, mixer and recorders,
  // saved states, and finally observation and driver start. A decoding failure throws out of any
  // step, and initWithCoder then does the cleaning up.
  void read() {
    Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
    if (driver) driver->doStop();
    // An archive without the key counts as version 0 and takes the old path. Versions from 508 on
    // bring driver settings and a bus count, and from 509 on also the state of each bus: 508 makes
    // its buses but leaves them at their defaults.
    const int64_t version = coder_.containsValueForKey(kVersionKey) ? coder_.decodeInt64ForKey(kVersionKey, 0) : 0;
    if (version >= 508) {
      if (Ref<CfDictionary> d = dictionary(kDriverProjectDataKey); d && driver) {
        driver->projectRestore(*d, nullptr);
        // Stopped again because the driver has just taken in restored settings, and the buses and
        // roots must be built while it is not running.
        driver->doStop();
      }
      makeBuses();
      if (version >= 509) restoreBuses();
    } else {
      // Although the result is dropped, decoding still runs the failure check, so a damaged entry
      // ends the read.
      dictionary(kDriverDataKey);  // read, not applied
      list_.makeOutputBuses(XAppGlobals::numOfAudioOutBusses());
    }
    readRoots();
    // The layout, batch processor and editor get their link to the list before their states are
    // restored below, so they can reach the list during projectRestore.
    Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(&list_);
    if (Ref<XAudioCDLayout> l = list_.audioCDLayout()) l->setDocsListController(self);
    if (Ref<XBatchProcessor> b = list_.batchProcessor()) b->setDocsListController(self);
    if (Ref<XAudioFileEditor> e = list_.audioFileEditor()) e->setDocsListController(self);
    list_.audioMixer_ = makeRef<XAudioMixer>();
    list_.audioMixer_->setDocsListController(self);
    if (XAudioDocsListController::appUseCommonOutputRecorder()) list_.initCommonAudioOutputRecorder();
    if (XAudioDocsListController::appUseCommonInputRecorder()) list_.initCommonAudioInputRecorder();
    // A state the editor refuses is neither reported nor kept for the next Save, unlike those of
    // the layout and the batch processor that follow.
    if (Ref<CfDictionary> d = dictionary(kEditorRestoreKey))
      if (Ref<XAudioFileEditor> e = list_.audioFileEditor()) e->projectRestore(*d, nullptr);
    if (Ref<XAudioCDLayout> l = list_.audioCDLayout())
      list_.refusedCDLayoutEntry_ = restoreKeeping(kCDLayoutRestoreKey, *l, kCDLayoutMaterial,
                                                   "Sorry, it was not possible to restore the AudioCD Layout of this "
                                                   "project. Its data is kept as it was read and saved unchanged until "
                                                   "you change the AudioCD Layout.");
    if (Ref<XBatchProcessor> b = list_.batchProcessor())
      list_.refusedBatchEntry_ = restoreKeeping(kBatchRestoreKey, *b, kBatchMaterial,
                                                "Sorry, it was not possible to restore the Batch Processor of this "
                                                "project. Its data is kept as it was read and saved unchanged until "
                                                "you change the Batch Processor.");
    // Runs after the restores so that plug-in windows opened by them are hidden too. Windows stay
    // up only when a framework manager exists and asks for it.
    Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
    if (!fm || !fm->restorePluginWindows()) {
      if (Ref<XAudioFileEditor> e = list_.audioFileEditor()) e->hideAllPlugInEditorWindows(true);
      if (Ref<XAudioCDLayout> l = list_.audioCDLayout()) l->hideAllPlugInEditorWindows(true);
      list_.audioMixer_->hideAllPlugInEditorWindows(true);
      if (Ref<XBatchProcessor> b = list_.batchProcessor()) b->hideAllPlugInEditorWindows(true);
    }
    // Observing starts once everything is in place, so this subscription does not bring in
    // notifications posted during the rebuild.
    list_.observeNotifications();
    if (driver) driver->doStart();
  }

private:
  // Restores the client from the entry under the key. An entry refused in
  // whole is told about; one refused in whole or in part is kept for the
  // next Save.
  template <class Client>
  XRefusedProjectEntry restoreKeeping(const char* key, Client& client, const XRefusedProjectEntry::Material& material,
                                      const char* message) {
    // An empty result means there is nothing to carry over: the key was missing, the dictionary
    // was empty, or the client took everything.
    if (!coder_.containsObjectForKey(key)) return {};
    CfRef read = coder_.decodeObject(key);
    // A failing coder means the archive itself is broken and ends the whole read. A client that
    // refuses its entry affects only that client, and the project still opens.
    ThrowIf(coder_.failed(), kCXErrIErr);
    auto* d = dynamic_cast<CfDictionary*>(read.get());
    if (d && d->count() == 0) return {};  // nothing was stored
    // An object that is not a dictionary counts as refused, so it brings up the alert and is kept
    // as well. A partial refusal, where projectRestore succeeds but refusedOnRestore is set, is
    // kept without an alert.
    const bool restored = d && client.projectRestore(*d, nullptr);
    if (restored && !client.refusedOnRestore()) return {};
    if (!restored) list_.showAlert(localized(message), kCXErrIErr);
    // The client's state is captured right after the refusal, next to the entry as read. It gives
    // a later Save something to compare with, to tell whether the person has changed anything
    // since.
    return XRefusedProjectEntry(read, restoreOf(&client), material);
  }

  // A dictionary under the key; anything else counts as missing.
  Ref<CfDictionary> dictionary(const char* key) {
    if (!coder_.containsObjectForKey(key)) return {};
    CfRef o = coder_.decodeObject(key);
    ThrowIf(coder_.failed(), kCXErrIErr);
    return refCast<CfDictionary>(o);
  }

  // Buses 0 to "numOfAuxBusses": absent makes bus 0 only, negative makes
  // none, and no archive asks for more buses than the application has.
  void makeBuses() {
    // A missing key gives 0, which makes one bus. A negative number returns with no bus made.
    int64_t n = coder_.containsValueForKey(kNumOfAuxBussesKey) ? coder_.decodeInt64ForKey(kNumOfAuxBussesKey, 0) : 0;
    if (n < 0) return;
    // At least 1, so that the subtraction below cannot wrap around when the application reports no
    // buses. With 8 application buses and a stored 11, the index is clamped to 7 and 8 buses are
    // made.
    const uint64_t appBuses = std::max<uint64_t>(XAppGlobals::numOfAudioOutBusses(), 1);
    if (static_cast<uint64_t>(n) > appBuses - 1) {
      SystemLogf("[XAudioDocsListController initWithCoder] numOfAuxBusses %lld clamped to %llu",
                 static_cast<long long>(n), static_cast<unsigned long long>(appBuses - 1));
      n = static_cast<int64_t>(appBuses - 1);
    }
    list_.makeOutputBuses(static_cast<uint64_t>(n) + 1);
  }

  void restoreBuses() {
    if (!coder_.containsObjectForKey(kBusRestoresKey)) return;
    Ref<CfArray> entries = refCast<CfArray>(coder_.decodeObject(kBusRestoresKey));
    ThrowIf(coder_.failed(), kCXErrIErr);
    const auto& buses = list_.audioOutputManagerList_;
    // With fewer entries than buses none is restored, and the buses keep their defaults without an
    // alert. A longer array is accepted, since makeBuses may have clamped the count; the surplus
    // entries are ignored.
    if (!entries || entries->count() < buses.size()) return;
    bool allRestored = true;
    for (size_t i = 0; i < buses.size(); ++i) {
      auto* d = dynamic_cast<CfDictionary*>(entries->objectAt(i));
      // One bad entry does not stop the loop: the other buses are still restored, and the person
      // gets a single alert at the end.
      if (!d || !buses[i]->projectRestore(*d, nullptr)) allRestored = false;
    }
    if (!allRestored)
      list_.showAlert(localized("Sorry, it was not possible to restore the Output Channel Strips. Please check the "
                                "output ports, FX inserts or other settings."),
                      0);
  }

  // The root under the key, with the key's type and only the children that
  // belong there; null when the key holds no root.
  Ref<XOutlineViewRootItem> root(const char* key, int32_t type) {
    if (!coder_.containsObjectForKey(key)) return {};
    CfRef o = coder_.decodeObject(key);
    ThrowIf(coder_.failed(), kCXErrIErr);
    auto* archived = dynamic_cast<XOutlineViewRootItem*>(o.get());
    if (!archived) return {};
    // The children move to a new root whose type comes from the key, so a wrong type in the
    // archive has no effect. Only the name is carried over.
    auto fresh = makeRef<XAudioDocsListRootItem>(archived->name(), type);
    // The layout, editor and batch processor roots hold one row each, so the first child that fits
    // is kept and later ones are dropped.
    const bool single = type >= 5;
    for (const auto& child : archived->children()) {
      if (belongsTo(type, child.get()) && !(single && !fresh->children().empty())) {
        fresh->addChild(child);
        continue;
      }
      SystemLogf("[XAudioDocsListController initWithCoder] dropped a %s under \"%s\"", child->archiveClassName(), key);
      // A dropped item was already decoded and may own a generator, which is disposed of here
      // because the item never reaches the list. Editor items are passed over and keep theirs.
      if (auto* item = dynamic_cast<XAudioDocsListItem*>(child.get())) {
        if (dynamic_cast<XAudioDocsListAudioEditorItem*>(item)) continue;
        XAudioDocsListItem::disposeAudioGenerator(item->audioGenerator());
      }
    }
    return fresh;
  }

  // The given name is used only for a new root; an archived root keeps its own.
  Ref<XOutlineViewRootItem> rootOrNew(const char* key, const char* name, int32_t type) {
    Ref<XOutlineViewRootItem> r = root(key, type);
    return r ? r : makeRef<XAudioDocsListRootItem>(name, type);
  }

  // The index is capped at the current size, so a fixed position still works when earlier roots
  // are switched off. With only the files root present, asking for position 2 inserts at 1.
  static void insertAt(std::vector<Ref<XOutlineViewRootItem>>& roots, size_t index,
                       const Ref<XOutlineViewRootItem>& r) {
    roots.insert(roots.begin() + static_cast<ptrdiff_t>(std::min(index, roots.size())), r);
  }

  void tellSources(const Ref<XOutlineViewRootItem>& root) {
    Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(&list_);
    for (const auto& c : root->children())
      if (auto* item = dynamic_cast<XAudioDocsListItem*>(c.get()))
        if (Ref<XAudioGenerator> g = item->audioGenerator()) g->setDocsListController(self);
  }

  // Files are pushed first, then the editor, layout and batch roots are inserted at 0, 1 and 2
  // ahead of them. With all shown, the order grows from files to editor, files, then editor,
  // layout, files, and ends as editor, layout, batch, files. Inputs, recorders and instruments
  // follow at the end.
  void readRoots() {
    using C = XAudioDocsListController;
    std::vector<Ref<XOutlineViewRootItem>> roots;
    if (C::appUseAudioFiles()) {
      Ref<XOutlineViewRootItem> files = rootOrNew(kAudioFilesKey, "AudioFiles", 4);
      Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(&list_);
      // The static cast holds because root() let only file items through and a new root has no
      // children.
      for (const auto& c : files->children())
        static_cast<XAudioDocsListAudioFileItem*>(c.get())->setAudioDocsListAudioFileItemDelegate(self);
      roots.push_back(files);
    }
    if (C::RootSwitch s = C::appUseSwitch(6); s.use) {
      Ref<XOutlineViewRootItem> r = rootOrNew(kAudioEditorKey, "Audio Editor", 6);
      // An empty root gets its one row here, so the editor exists even when the archive has none.
      if (r->children().empty()) r->addChild(makeRef<XAudioDocsListAudioEditorItem>("AudioEditor"));
      // When the root is not to be shown, it goes into a member of the list instead of among the
      // visible roots. The layout is handled the same way.
      if (s.showOnItemsTable)
        insertAt(roots, 0, r);
      else
        list_.audioFileEditorRootItem_ = r;
    }
    if (C::RootSwitch s = C::appUseSwitch(5); s.use) {
      Ref<XOutlineViewRootItem> r = rootOrNew(kCDLayoutKey, "AudioCD Layout", 5);
      if (r->children().empty()) r->addChild(makeRef<XAudioDocsListAudioCDLayoutItem>());
      if (s.showOnItemsTable)
        insertAt(roots, 1, r);
      else
        list_.audioCDLayoutRootItem_ = r;
    }
    // Unlike the editor's and layout's rows, a new batch row is held back and added after
    // setItems, through the list's own addItem instead of directly into the root.
    Ref<XAudioDocsListBatchProcessorItem> newBatchItem;
    if (C::RootSwitch s = C::appUseSwitch(7); s.use) {
      if (s.showOnItemsTable) {
        Ref<XOutlineViewRootItem> r = root(kBatchProcessorKey, 7);
        if (!r || r->children().empty()) {
          if (!r) r = makeRef<XAudioDocsListRootItem>("Batch Processor", 7);
          newBatchItem = makeRef<XAudioDocsListBatchProcessorItem>("BatchProcessor");
        }
        insertAt(roots, 2, r);
      } else {
        // With no visible root there is no row either: the list owns the processor directly, and
        // the archived root is not read.
        list_.batchProcessor_ = makeRef<XBatchProcessor>(2);
      }
    }
    if (C::appUseAudioInputs()) roots.push_back(rootOrNew(kAudioInputsKey, "AudioInputs", 1));
    if (C::appUseAudioInputRecorders()) roots.push_back(rootOrNew(kInputRecordersKey, "AudioInputRecorders", 3));
    if (C::appUseVirtualInstruments()) {
      // In recovery mode the archived instruments are not even decoded, so none of their plug-ins
      // is created from this key; the person gets an empty root.
      roots.push_back(XAudioProjectDocument::loadInRecoveryMode() != 0
                          ? makeRef<XAudioDocsListRootItem>("Virtual Instruments", 2)
                          : rootOrNew(kInstrumentsKey, "Virtual Instruments", 2));
    }
    // Only inputs, instruments and recorders are covered here. It happens before setItems, so the
    // generators know their list by the time the roots are installed.
    for (const auto& r : roots)
      if (r->type() == 1 || r->type() == 2 || r->type() == 3) tellSources(r);
    list_.setItems(std::move(roots));
    if (newBatchItem) list_.addItem(7, newBatchItem);
  }

  XAudioDocsListController& list_;
  KeyedUnarchiver& coder_;
};

// Writes what XAudioDocsListArchiveReader reads, so a change to a key or its meaning has to be
// made in both, with a version check for projects already saved.
void XAudioDocsListController::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt32(kVersionKey, kArchiveVersion);
  const uint64_t buses = audioOutputManagerList_.size();
  coder.encodeInt32(kNumOfAuxBussesKey, buses ? static_cast<int32_t>(buses - 1) : 0);
  Ref<CfArray> busRestores = CfArray::make(true);
  // One entry for each bus in list order, because restoreBuses matches entries to buses by index
  // alone.
  for (const auto& bus : audioOutputManagerList_) busRestores->appendObject(restoreOf(bus.get()));
  coder.encodeObject(kBusRestoresKey, busRestores);
  if (appUseAudioFiles()) coder.encodeObject(kAudioFilesKey, rootItemByType(4));
  if (appUseAudioCDLayout())
    if (Ref<XOutlineViewRootItem> r = rootItemByType(5)) coder.encodeObject(kCDLayoutKey, r);
  coder.encodeObject(kBatchProcessorKey, rootItemByType(7));
  coder.encodeObject(kAudioEditorKey, rootItemByType(6));
  coder.encodeObject(kAudioInputsKey, rootItemByType(1));
  coder.encodeObject(kInputRecordersKey, rootItemByType(3));
  coder.encodeObject(kInstrumentsKey, rootItemByType(2));
  coder.encodeObject(kEditorRestoreKey, restoreOf(audioFileEditor().get()));
  // The current state is offered to the refused entry, which decides what gets written. That is
  // how data the layout could not take in survives a Save, as the alert in read() promises; the
  // batch processor works likewise.
  coder.encodeObject(kCDLayoutRestoreKey, refusedCDLayoutEntry_.entryToSave(restoreOf(audioCDLayout().get())));
  coder.encodeObject(kBatchRestoreKey, refusedBatchEntry_.entryToSave(restoreOf(batchProcessor().get())));
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  Ref<CfDictionary> driverData = restoreOf(driver.get());
  // The same dictionary goes under both keys. The reader applies the second from version 508 on;
  // the first is the one it looks up in older archives.
  coder.encodeObject(kDriverDataKey, driverData);
  coder.encodeObject(kDriverProjectDataKey, driverData);
}

// Returns the complete list or null, never a partial one. On failure it reports the code, shows an
// alert, restarts the driver, disposes of the list and marks the coder as failed.
Ref<XAudioDocsListController> XAudioDocsListController::initWithCoder(KeyedUnarchiver& coder) {
  SystemLog("XAudioDocsListController initWithCoder");
  Ref<XAudioDocsListController> list = Ref<XAudioDocsListController>::adopt(new XAudioDocsListController(DecodeTag{}));
  try {
    XAudioDocsListArchiveReader(*list, coder).read();
    return list;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController initWithCoder", e.GetCode());
    list->showAlert(localized("Sorry, an internal error occurred. It was not possible to restore this Project."),
                    e.GetCode());
    // The reader stopped the driver at its start, and the exception skipped the start at its end.
    if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) driver->doStart();
    // What was built goes: a half-read list must never be saved over the
    // complete archive.
    list->dispose();
    // An error the coder already holds is left in place, as it says more about the cause than this
    // general one.
    if (!coder.failed()) coder.failWithError("XAudioDocsListController: the project could not be read");
    return {};
  }
}

// Runs once per process however often it is called, so unarchive can call it before each read. The
// last registration ties the list's class name to initWithCoder, which is how decoding the root
// object arrives there.
void XAudioDocsListController::registerArchiveClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    XOutlineViewListController::registerArchiveClasses();
    XAudioDocsListRootItem::registerArchiveClass();
    XAudioDocsListAudioFileItem::registerArchiveClass();
    XAudioDocsListAudioInputItem::registerArchiveClass();
    XAudioDocsListAudioInputRecorderItem::registerArchiveClass();
    XAudioDocsListVirtualInstrumentItem::registerArchiveClass();
    XAudioDocsListAudioCDLayoutItem::registerArchiveClass();
    XAudioDocsListAudioEditorItem::registerArchiveClass();
    XAudioDocsListBatchProcessorItem::registerArchiveClass();
    XAudioSendsManager::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

// The class names unarchive allows in a project archive. A new kind of item needs an entry here, a
// registration above and a case in belongsTo, or its rows will not come back.
std::set<std::string> XAudioDocsListController::archiveClasses() {
  return {kClassName,
          XAudioDocsListRootItem::kClassName,
          XOutlineViewRootItem::kClassName,
          XAudioDocsListAudioFileItem::kClassName,
          XAudioDocsListAudioInputItem::kClassName,
          XAudioDocsListAudioInputRecorderItem::kClassName,
          XAudioDocsListVirtualInstrumentItem::kClassName,
          XAudioDocsListAudioCDLayoutItem::kClassName,
          XAudioDocsListAudioEditorItem::kClassName,
          XAudioDocsListBatchProcessorItem::kClassName,
          XAudioInput::kClassName,
          XAudioInputRecorder::kClassName,
          XAudioMarker::kClassName,
          XAudioSelection::kClassName,
          XAudioRegion::kClassName,
          XBatchProcessor::kClassName,
          XAudioFileEditor::kClassName,
          XAudioSendsManager::kClassName,
          XAudioEffectControl::kClassName,
          XVirtualInstrumentAudioEffectControl::kClassName};
}

namespace {

KeyedUnarchiver::Limits modelArchiveLimits() {
  // Measured: a region of an imported disc with its CD track costs about
  // 860 archive objects of about 20 bytes each (1,715,000 objects and
  // 35,042,262 bytes at 2,000 regions and tracks, no item over 84 bytes);
  // room for a track more per region and a million objects for the other
  // items of the project.
  constexpr size_t kObjectsPerRegion = 1000, kObjectsPerTrack = 100, kObjectsBesides = 1'000'000;
  // Bytes: twice the measured 17.5 KB of a region with its track, and room
  // besides for the plug-in states of the mixer (8 of the largest).
  constexpr size_t kBytesPerRegion = 36 * 1024, kBytesBesides = size_t(64) << 20;
  // Texts and data once every shared reference is followed: 15,085,092
  // bytes at 2,000 regions and tracks (4,330,727 nodes), about 7.5 KB a
  // region; twice that, and twice the room besides, as equal plug-in states
  // are stored once and shared.
  constexpr size_t kExpandedBytesPerRegion = 16 * 1024;
  KeyedUnarchiver::Limits l;
  // Built from the layout's own maximums, so raising those raises the limits as well. For the
  // measured 2,000 regions and tracks, the first two terms give 2,200,000 objects against
  // 1,715,000 found.
  l.maxObjects = size_t(XAudioCDLayout::kMaxNumOfAudioCDRegions) * kObjectsPerRegion +
                 size_t(XAudioCDLayout::kMaxNumOfCDTracks) * kObjectsPerTrack + kObjectsBesides;
  // At 2,000 regions the first term is 73,728,000 bytes, about twice the 35,042,262 measured,
  // before the 64 MiB set aside for the rest.
  l.maxBytes = size_t(XAudioCDLayout::kMaxNumOfAudioCDRegions) * kBytesPerRegion + kBytesBesides;
  l.maxExpandedBytes = size_t(XAudioCDLayout::kMaxNumOfAudioCDRegions) * kExpandedBytesPerRegion + 2 * kBytesBesides;
  return l;
}

// Holds the one set of limits in force, computed on first use. archiveLimits returns a reference
// to it, so a later setArchiveLimits shows through references already handed out.
KeyedUnarchiver::Limits& currentArchiveLimits() {
  static KeyedUnarchiver::Limits limits = modelArchiveLimits();
  return limits;
}

}  // namespace

const KeyedUnarchiver::Limits& XAudioDocsListController::archiveLimits() { return currentArchiveLimits(); }

// The limits are copied, so the caller's object may go away afterwards. Null brings back the
// computed defaults.
void XAudioDocsListController::setArchiveLimits(const KeyedUnarchiver::Limits* limits) {
  currentArchiveLimits() = limits ? *limits : modelArchiveLimits();
}

// Saving is given the same limits as loading, so both sides measure a project by one standard. The
// const_cast only serves to obtain a reference; encodeWithCoder itself is const.
std::vector<uint8_t> XAudioDocsListController::archivedData(std::string* error,
                                                            const KeyedArchiver::Progress& progress) const {
  return KeyedArchiver::archivedData(Ref<XAudioDocsListController>::retain(const_cast<XAudioDocsListController*>(this)),
                                     error, &archiveLimits(), progress);
}

Ref<XAudioDocsListController> XAudioDocsListController::unarchive(const std::vector<uint8_t>& bytes,
                                                                  std::string* error) {
  // Registration must come first, since the unarchiver needs the classes to build the objects it
  // meets.
  registerArchiveClasses();
  CfRef root = KeyedUnarchiver::unarchive(bytes, archiveClasses(), error, archiveLimits());
  Ref<XAudioDocsListController> list = refCast<XAudioDocsListController>(root);
  // A null root means unarchiving failed, and the error text is left as it was. Only an archive
  // that was read but has some other object at its root gets this message.
  if (!list && root) {
    if (error) *error = "the archive's root is not a documents list";
    if (auto* other = dynamic_cast<XAudioDocsListController*>(root.get())) other->dispose();
  }
  return list;
}
