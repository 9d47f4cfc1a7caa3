// The documents list's structure: a new list under the switches, disposal,
// the module and bus accessors, classification, lookups, unique names and
// the selection.
#include "project/XAudioDocsListController.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>

#include "core/XKeyEvent.h"
#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioMixer.h"
#include "mixer/XAudioOutputRecorder.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListAudioInputRecorderItem.h"
#include "project/XAudioDocsListBatchProcessorItem.h"
#include "project/XAudioDocsListEditorLoader.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

std::mutex switchesMutex;
std::array<XAudioDocsListController::RootSwitch, 8> switches;
std::atomic<bool> useCommonInputRecorder{false};
std::atomic<bool> useCommonOutputRecorder{false};
std::array<std::atomic<int64_t>, 8> seeds = {1, 1, 1, 1, 1, 1, 1, 1};
XAudioDocsListWorkspace* installedWorkspace = nullptr;

constexpr std::array<const char*, 8> kBaseWords = {"Untitled",  "AudioInput",    "INST",        "InputRec",
                                                   "AudioFile", "AudioCDLayout", "AudioEditor", "BatchProcessor"};

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text, ""); }

bool sameURL(const Ref<CfURL>& a, const CfURL* b) { return a && b && XFileUtilities::compareURLs(a.get(), b); }

}  // namespace

// ---------------------------------------------------------------------------
// Switches

XAudioDocsListController::RootSwitch XAudioDocsListController::appUseSwitch(int32_t type) {
  if (type < 0 || type > 7) return {false, false};
  std::lock_guard<std::mutex> g(switchesMutex);
  return switches[static_cast<size_t>(type)];
}

void XAudioDocsListController::setAppUse(int32_t type, bool use, bool showOnItemsTable) {
  if (type < 1 || type > 7) return;
  std::lock_guard<std::mutex> g(switchesMutex);
  switches[static_cast<size_t>(type)] = {use, showOnItemsTable};
}

void XAudioDocsListController::setAppUseCommonInputRecorder(bool use) { useCommonInputRecorder = use; }
void XAudioDocsListController::setAppUseCommonOutputRecorder(bool use) { useCommonOutputRecorder = use; }
bool XAudioDocsListController::appUseCommonInputRecorder() { return useCommonInputRecorder; }
bool XAudioDocsListController::appUseCommonOutputRecorder() { return useCommonOutputRecorder; }

void XAudioDocsListController::resetAppSwitches() {
  {
    std::lock_guard<std::mutex> g(switchesMutex);
    switches.fill({true, true});
  }
  useCommonInputRecorder = false;
  useCommonOutputRecorder = false;
}

// ---------------------------------------------------------------------------
// A new list

XAudioDocsListController::XAudioDocsListController(DecodeTag) {}

void XAudioDocsListController::installAsSourceList() {
  XAudioSourceList::installCast([](XAudioDocsListController* list) noexcept -> XAudioSourceList* { return list; });
}

XAudioDocsListController::XAudioDocsListController() {
  if (XAudioDriver::currentAudioDriver()) makeOutputBuses(XAppGlobals::numOfAudioOutBusses());
  Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
  std::vector<Ref<XOutlineViewRootItem>> roots;

  if (RootSwitch s = appUseSwitch(6); s.use) {
    auto root = makeRef<XAudioDocsListRootItem>("Audio Editor", 6);
    auto item = makeRef<XAudioDocsListAudioEditorItem>("AudioEditor");
    root->addChild(item);
    item->audioFileEditor()->setDocsListController(self);
    if (s.showOnItemsTable)
      roots.push_back(root);
    else
      audioFileEditorRootItem_ = root;
  }
  if (RootSwitch s = appUseSwitch(5); s.use) {
    auto root = makeRef<XAudioDocsListRootItem>("AudioCD Layout", 5);
    auto item = makeRef<XAudioDocsListAudioCDLayoutItem>();
    root->addChild(item);
    item->audioCDLayout()->setDocsListController(self);
    if (s.showOnItemsTable)
      roots.push_back(root);
    else
      audioCDLayoutRootItem_ = root;
  }
  Ref<XAudioDocsListBatchProcessorItem> batchItem;
  if (RootSwitch s = appUseSwitch(7); s.use) {
    if (s.showOnItemsTable) {
      roots.push_back(makeRef<XAudioDocsListRootItem>("Batch Processor", 7));
      batchItem = makeRef<XAudioDocsListBatchProcessorItem>("BatchProcessor");
      batchItem->batchProcessor()->setDocsListController(self);
    } else {
      batchProcessor_ = makeRef<XBatchProcessor>(2);
      batchProcessor_->setDocsListController(self);
    }
  }
  if (appUseAudioFiles()) roots.push_back(makeRef<XAudioDocsListRootItem>("AudioFiles", 4));
  if (appUseAudioInputs()) roots.push_back(makeRef<XAudioDocsListRootItem>("AudioInputs", 1));
  if (appUseAudioInputRecorders()) roots.push_back(makeRef<XAudioDocsListRootItem>("AudioInputRecorders", 3));
  if (appUseVirtualInstruments()) roots.push_back(makeRef<XAudioDocsListRootItem>("Virtual Instruments", 2));
  setItems(std::move(roots));
  if (batchItem) addItem(7, batchItem);

  if (appUseCommonOutputRecorder()) initCommonAudioOutputRecorder();
  if (appUseCommonInputRecorder()) initCommonAudioInputRecorder();
  makeMixerAndObserve();
}

XAudioDocsListController::~XAudioDocsListController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (Ref<XAudioFileEditor> editor = audioFileEditor()) editor->dispose();
}

void XAudioDocsListController::makeOutputBuses(uint64_t count) {
  const uint32_t sends = XAppGlobals::defaultNumOfEffxSlots();
  for (uint64_t b = 0; b < count; ++b) {
    Ref<XAudioOutputManager> bus = XAudioOutputManager::create(2, sends, static_cast<int32_t>(b));
    if (!bus) continue;
    bus->signInAudioDriver();
    audioOutputManagerList_.push_back(bus);
  }
}

void XAudioDocsListController::makeMixerAndObserve() {
  audioMixer_ = makeRef<XAudioMixer>();
  audioMixer_->setDocsListController(Ref<XAudioDocsListController>::retain(this));
  observeNotifications();
}

void XAudioDocsListController::observeNotifications() {
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  nc.addObserver(this, kXAudioProjectDocumentProjectFolderChanged, nullptr,
                 [this](const Notification& n) { projectFolderChanged(n); });
  nc.addObserver(this, kXAudioEffectControlPluginLoaded, nullptr,
                 [this](const Notification& n) { audioEffectControlPluginLoaded(n); });
}

void XAudioDocsListController::initCommonAudioOutputRecorder() {
  audioOutputRecorder_ = makeRef<XAudioOutputRecorder>(2);
  audioOutputRecorder_->setUseVMeters(true);
  audioOutputRecorder_->setDocsListController(Ref<XAudioDocsListController>::retain(this));
  audioOutputRecorder_->setSignedToAudioDriver(true);
  audioOutputRecorder_->setIsON(true);
}

void XAudioDocsListController::initCommonAudioInputRecorder() {
  audioInputOutputRecorder_ = makeRef<XAudioInputOutputRecorder>(2, XAppGlobals::defaultNumOfEffxSlots());
  audioInputOutputRecorder_->connectToAllOutputManagers();
  audioInputOutputRecorder_->setUseVMeters(true);
  audioInputOutputRecorder_->setDocsListController(Ref<XAudioDocsListController>::retain(this));
  audioInputOutputRecorder_->setMuted(true);
  audioInputOutputRecorder_->setCanDoPause(false);
  audioInputOutputRecorder_->setSignedToAudioDriver(true);
  audioInputOutputRecorder_->setIsON(true);
}

void XAudioDocsListController::dispose() {
  try {
    if (audioOutputRecorder_) audioOutputRecorder_->doEndRecording();
    if (audioInputOutputRecorder_) audioInputOutputRecorder_->doEndRecording();
    Ref<XAudioCDLayout> layout = audioCDLayout();
    Ref<XAudioFileEditor> editor = audioFileEditor();
    Ref<XBatchProcessor> batch = batchProcessor();
    if (layout) layout->doStop();
    if (editor) editor->doStop();
    if (audioOutputRecorder_) audioOutputRecorder_->dispose();
    if (audioInputOutputRecorder_) audioInputOutputRecorder_->dispose();
    for (const auto& root : items()) {
      for (const auto& child : root->children())
        if (auto* item = dynamic_cast<XAudioDocsListItem*>(child.get())) {
          // The editor and the batch processor go below, with the modules.
          if (dynamic_cast<XAudioDocsListAudioEditorItem*>(item) ||
              dynamic_cast<XAudioDocsListBatchProcessorItem*>(item) ||
              dynamic_cast<XAudioDocsListAudioCDLayoutItem*>(item))
            continue;
          if (Ref<XAudioGenerator> source = item->audioGenerator()) source->dispose();
        }
    }
    if (editor) editor->dispose();
    if (layout) layout->dispose();
    if (batch) batch->dispose();
    if (audioMixer_) audioMixer_->dispose();
    // The outline lets go of its rows (it may hold the current one) while
    // they still live; only then are the roots emptied.
    const std::vector<Ref<XOutlineViewRootItem>> roots = items();
    setItems({});
    for (const auto& root : roots) {
      std::vector<Ref<XOutlineViewListItem>> children = root->children();
      for (const auto& c : children) root->removeChild(c.get());
    }
    for (const auto& bus : audioOutputManagerList_) bus->dispose();
    audioOutputManagerList_.clear();
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController dispose", e.GetCode());
  }
}

// ---------------------------------------------------------------------------
// Roots, modules and buses

Ref<XOutlineViewRootItem> XAudioDocsListController::rootItemByType(int64_t type) const {
  if (type == 6) {
    RootSwitch s = appUseSwitch(6);
    if (!s.use && !audioFileEditorRootItem_) return {};
    if (audioFileEditorRootItem_) return audioFileEditorRootItem_;
  } else if (type == 5) {
    RootSwitch s = appUseSwitch(5);
    if (!s.use && !audioCDLayoutRootItem_) return {};
    if (audioCDLayoutRootItem_) return audioCDLayoutRootItem_;
  }
  if (type < INT32_MIN || type > INT32_MAX) return {};
  return XOutlineViewListController::rootItemByType(static_cast<int32_t>(type));
}

namespace {

template <class Item>
Item* firstChild(const Ref<XOutlineViewRootItem>& root) {
  if (!root || root->children().empty()) return nullptr;
  return dynamic_cast<Item*>(root->children().front().get());
}

}  // namespace

Ref<XAudioFileEditor> XAudioDocsListController::audioFileEditor() const {
  auto* item = firstChild<XAudioDocsListAudioEditorItem>(rootItemByType(6));
  return item ? item->audioFileEditor() : Ref<XAudioFileEditor>();
}

Ref<XAudioCDLayout> XAudioDocsListController::audioCDLayout() const {
  auto* item = firstChild<XAudioDocsListAudioCDLayoutItem>(rootItemByType(5));
  return item ? item->audioCDLayout() : Ref<XAudioCDLayout>();
}

Ref<XBatchProcessor> XAudioDocsListController::batchProcessor() const {
  auto* item = firstChild<XAudioDocsListBatchProcessorItem>(rootItemByType(7));
  return item ? item->batchProcessor() : batchProcessor_;
}

Ref<XAudioOutputRecorder> XAudioDocsListController::audioOutputRecorder() const { return audioOutputRecorder_; }
Ref<XAudioInputOutputRecorder> XAudioDocsListController::audioInputOutputRecorder() const {
  return audioInputOutputRecorder_;
}
Ref<XAudioMixer> XAudioDocsListController::audioMixer() const { return audioMixer_; }

Ref<XAudioOutputManager> XAudioDocsListController::audioOutputManagerByIndex(uint64_t index) const {
  return index < audioOutputManagerList_.size() ? audioOutputManagerList_[index] : Ref<XAudioOutputManager>();
}

std::string XAudioDocsListController::audioOutputManagerNameByIndex(uint64_t index) const {
  if (index >= audioOutputManagerList_.size()) return "";
  return index == 0 ? std::string("MainOUTs") : "AUX-" + std::to_string(index);
}

int64_t XAudioDocsListController::audioOutputManagerIndex(const XAudioOutputManager* bus) const {
  for (size_t i = 0; i < audioOutputManagerList_.size(); ++i)
    if (bus && audioOutputManagerList_[i]->isEqual(bus)) return static_cast<int64_t>(i);
  return kNotFound;
}

Ref<UndoManager> XAudioDocsListController::undoManager() const {
  Ref<XAudioProjectDocument> p = audioProject();
  return p ? p->undoManager() : Ref<UndoManager>();
}

Ref<XAudioFileFactory> XAudioDocsListController::audioFileFactory() const {
  Ref<XAudioProjectDocument> p = audioProject();
  return p ? p->audioFileFactory() : Ref<XAudioFileFactory>();
}

void XAudioDocsListController::expandRootItemByType(int32_t type, bool expand) {
  Ref<XOutlineViewRootItem> root = rootItemByType(type);
  if (root && outlineTable()) outlineTable()->expandItem(root.get(), expand);
}

bool XAudioDocsListController::isRootItemExpanded(int32_t type) const {
  Ref<XOutlineViewRootItem> root = rootItemByType(type);
  return root && outlineTable() && outlineTable()->isItemExpanded(root.get());
}

// ---------------------------------------------------------------------------
// Classification

int32_t XAudioDocsListController::itemType(const CfObject* item) const {
  if (!item) return -1;
  if (dynamic_cast<const XAudioDocsListAudioCDLayoutItem*>(item)) return 5;
  if (dynamic_cast<const XAudioDocsListAudioFileItem*>(item)) return 4;
  if (dynamic_cast<const XAudioDocsListAudioInputItem*>(item)) return 1;
  if (dynamic_cast<const XAudioDocsListAudioInputRecorderItem*>(item)) return 3;
  if (dynamic_cast<const XAudioDocsListVirtualInstrumentItem*>(item)) return 2;
  if (dynamic_cast<const XAudioDocsListAudioEditorItem*>(item)) return 6;
  if (dynamic_cast<const XAudioDocsListBatchProcessorItem*>(item)) return 7;
  return -1;
}

bool XAudioDocsListController::alwaysShowSourceFilePath() {
  return delegate_ ? delegate_->alwaysShowSourceFilePath(this) : false;
}

// ---------------------------------------------------------------------------
// Audio-file lookups

std::vector<Ref<XAudioDocsListAudioFileItem>> XAudioDocsListController::audioFileItemsList() const {
  std::vector<Ref<XAudioDocsListAudioFileItem>> list;
  if (Ref<XOutlineViewRootItem> root = audioFilesRoot())
    for (const auto& c : root->children())
      if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(c.get()))
        list.push_back(Ref<XAudioDocsListAudioFileItem>::retain(f));
  return list;
}

std::vector<Ref<XAudioDocsListAudioFileItem>> XAudioDocsListController::audioFileItems() const {
  return audioFileItemsList();
}

bool XAudioDocsListController::isAudioFileOnList(const CfURL* url) const {
  return static_cast<bool>(audioFileItemByURL(url));
}

namespace {

// The first audio file of the list's folder that answers to pred, looked up
// without a copy of the list: rows ask for it as they are drawn.
template <class Pred>
Ref<XAudioDocsListAudioFileItem> findFile(const Ref<XOutlineViewRootItem>& root, Pred pred) {
  if (root)
    for (const auto& c : root->children())
      if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(c.get()); f && pred(*f))
        return Ref<XAudioDocsListAudioFileItem>::retain(f);
  return {};
}

}  // namespace

int64_t XAudioDocsListController::audioFileItemIndex(const XAudioDocsListAudioFileItem* item) const {
  const auto list = audioFileItemsList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == item) return static_cast<int64_t>(i);
  return kNotFound;
}

Ref<CfURL> XAudioDocsListController::audioFileURL(int64_t index) const {
  const auto list = audioFileItemsList();
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return {};
  return list[static_cast<size_t>(index)]->currentURL();
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::audioFileItemByURL(const CfURL* url) const {
  if (!url) return {};
  return findFile(audioFilesRoot(), [url](const XAudioDocsListAudioFileItem& i) {
    return sameURL(i.sourceFileURL(), url) || sameURL(i.importedFileURL(), url);
  });
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::audioFileItemBySourceURL(const CfURL* url) const {
  if (!url) return {};
  return findFile(audioFilesRoot(),
                  [url](const XAudioDocsListAudioFileItem& i) { return sameURL(i.sourceFileURL(), url); });
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::audioFileItemByImportedURL(const CfURL* url) const {
  if (!url) return {};
  return findFile(audioFilesRoot(),
                  [url](const XAudioDocsListAudioFileItem& i) { return sameURL(i.importedFileURL(), url); });
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::audioFileItemByFileName(const std::string& name) const {
  return findFile(audioFilesRoot(), [&name](const XAudioDocsListAudioFileItem& i) { return i.name() == name; });
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::audioFileItemByUniqueID(int64_t uniqueID) const {
  return findFile(audioFilesRoot(),
                  [uniqueID](const XAudioDocsListAudioFileItem& i) { return i.uniqueID() == uniqueID; });
}

Ref<CfString> XAudioDocsListController::audioFileItemNameByURL(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByURL(url);
  return i ? i->nameString() : Ref<CfString>();
}

Ref<CfString> XAudioDocsListController::audioFileItemNameByImportedURL(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByImportedURL(url);
  return i ? i->nameString() : Ref<CfString>();
}

Ref<CfURL> XAudioDocsListController::audioFileURLByFileName(const Ref<CfString>& name) const {
  if (!name) return {};
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByFileName(name->toUTF8());
  return i ? i->currentURL() : Ref<CfURL>();
}

Ref<CfURL> XAudioDocsListController::sourceAudioFileURLByCurrentURL(const CfURL* url) const {
  if (!url) return {};
  Ref<XAudioDocsListAudioFileItem> i =
      findFile(audioFilesRoot(), [url](const XAudioDocsListAudioFileItem& f) { return sameURL(f.currentURL(), url); });
  return i ? i->sourceFileURL() : Ref<CfURL>();
}

Ref<CfURL> XAudioDocsListController::sourceAudioFileURLByImportedURL(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByImportedURL(url);
  return i ? i->sourceFileURL() : Ref<CfURL>();
}

bool XAudioDocsListController::setSourceAudioFileURLtoImportedURL(const CfURL* url) {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByImportedURL(url);
  if (!i) return false;
  i->setSourceFileURL(i->importedFileURL());
  return true;
}

bool XAudioDocsListController::sourceAudioFileIsATempFile(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByURL(url);
  Ref<CfURL> source = i ? i->sourceFileURL() : Ref<CfURL>();
  if (!source) return false;
  Ref<CfURL> parent = XFileUtilities::parentFolder(source.get());
  return sameURL(parent, XAudioFileFactory::tempFolderURL().get());
}

bool XAudioDocsListController::isItANewAudioFile(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByURL(url);
  return i && i->itIsANewFile();
}

void XAudioDocsListController::setItIsANewAudioFile(const CfURL* url, bool flag) {
  if (Ref<XAudioDocsListAudioFileItem> i = audioFileItemByURL(url)) i->setItIsANewFile(flag);
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::isAudioFileImportedIntoProject(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByURL(url);
  return i && i->importedIntoProject() ? i : Ref<XAudioDocsListAudioFileItem>();
}

bool XAudioDocsListController::isAudioFileItemOnList(const XAudioDocsListAudioFileItem* item) const {
  if (!item) return false;
  for (const auto& i : audioFileItemsList())
    if (i->isEqual(item)) return true;
  return false;
}

bool XAudioDocsListController::isAudioFileItemDirty(const XAudioDocsListAudioFileItem* item) const {
  if (!isAudioFileItemOnList(item)) return false;
  Ref<XAudioFileEditor> editor = audioFileEditor();
  Ref<CfURL> url = item->currentURL();
  return editor && url && editor->isAudioFilePlayerDirty(url.get());
}

Ref<CfURL> XAudioDocsListController::projectBundleURL() const {
  if (projectBundleURL_) return projectBundleURL_;
  Ref<XAudioProjectDocument> p = audioProject();
  // An untitled project's package lies in the temporary projects folder.
  return p ? p->projectURL() : Ref<CfURL>();
}

bool XAudioDocsListController::isSourceAudioFileURLIntoProjectBundle(const CfURL* url) const {
  Ref<CfURL> bundleURL = projectBundleURL();
  if (!url || !bundleURL || !url->isFileURL()) return false;
  namespace fs = std::filesystem;
  const fs::path bundle = fs::path(bundleURL->path()).lexically_normal();
  const fs::path file = fs::path(url->path()).lexically_normal();
  const fs::path rel = file.lexically_relative(bundle);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// ---------------------------------------------------------------------------
// Lookups over all kinds

Ref<XAudioDocsListItem> XAudioDocsListController::itemByAudioGenerator(const XAudioGenerator* source) const {
  if (!source) return {};
  for (const auto& root : items())
    for (const auto& c : root->children())
      if (auto* item = dynamic_cast<XAudioDocsListItem*>(c.get()))
        if (Ref<XAudioGenerator> g = item->audioGenerator(); g && g->isEqual(source))
          return Ref<XAudioDocsListItem>::retain(item);
  return {};
}

Ref<XAudioDocsListItem> XAudioDocsListController::itemByUniqueID(int64_t uniqueID) const {
  for (const auto& root : items())
    for (const auto& c : root->children())
      if (auto* item = dynamic_cast<XAudioDocsListItem*>(c.get()))
        if (Ref<XAudioGenerator> g = item->audioGenerator(); g && static_cast<int64_t>(g->uniqueID()) == uniqueID)
          return Ref<XAudioDocsListItem>::retain(item);
  return {};
}

// ---------------------------------------------------------------------------
// Names

bool XAudioDocsListController::isItemNameUsed(const std::string& name, int32_t docType) const {
  Ref<XOutlineViewRootItem> root = rootItemByType(docType);
  if (!root) return false;
  for (const auto& c : root->children())
    if (c->name() == name) return true;
  return false;
}

bool XAudioDocsListController::isItemNameUsed(const XOutlineViewListItem* item, const std::string& name) const {
  Ref<XOutlineViewRootItem> root = rootItemByType(itemType(item));
  if (!root) return false;
  for (const auto& c : root->children())
    if (c.get() != item && c->name() == name) return true;
  return false;
}

int64_t XAudioDocsListController::numOfDocsSeedIDByDocType(int32_t docType) {
  if (docType < 0 || docType > 7) return static_cast<int64_t>(XUtilities::requestUniqueID());
  return seeds[static_cast<size_t>(docType)].fetch_add(1);
}

void XAudioDocsListController::resetDocsSeedIDs() {
  for (auto& s : seeds) s = 1;
}

std::string XAudioDocsListController::itemUniqueName(const std::string* name, int32_t docType) {
  const std::string base = name ? *name : (docType >= 0 && docType <= 7 ? kBaseWords[size_t(docType)] : "");
  auto next = [&] { return base + " - " + std::to_string(numOfDocsSeedIDByDocType(docType)); };
  std::string candidate = name ? *name : next();
  Ref<XOutlineViewRootItem> root = rootItemByType(docType);
  if (!root) return candidate;
  for (bool taken = true; taken;) {
    taken = false;
    for (const auto& c : root->children())
      if (c->name() == candidate) {
        candidate = next();
        taken = true;
        break;
      }
  }
  return candidate;
}

// ---------------------------------------------------------------------------
// Selection

std::vector<Ref<XOutlineViewListItem>> XAudioDocsListController::selectedItemsByType(int32_t type) const {
  std::vector<Ref<XOutlineViewListItem>> list;
  Ref<XOutlineViewRootItem> root = rootItemByType(type);
  XOutlineViewListOutline* view = outlineTable();
  if (!root || !view) return list;
  for (const auto& c : root->children()) {
    const int64_t row = view->rowForItem(c.get());
    if (row >= 0 && view->isRowSelected(row)) list.push_back(c);
  }
  return list;
}

std::vector<Ref<XOutlineViewListItem>> XAudioDocsListController::selectedItems() const {
  std::vector<Ref<XOutlineViewListItem>> list;
  for (int32_t type : {0, 1, 3, 2, 4}) {
    auto part = selectedItemsByType(type);
    list.insert(list.end(), part.begin(), part.end());
  }
  return list;
}

int64_t XAudioDocsListController::numOfSelectedItemsByType(int32_t type) const {
  return static_cast<int64_t>(selectedItemsByType(type).size());
}

// ---------------------------------------------------------------------------
// Validity and the file manager

bool XAudioDocsListController::checkIfAudioFileItemIsValid(const XAudioDocsListAudioFileItem* item) {
  if (item && item->isValid()) return true;
  Ref<XError> error = XError::make(kCXErrIErr, localized("Sorry, this audio file does not exists anymore."));
  const std::string reason = localized(
      "It was never imported into the Project, or it may have been deleted, renamed, or it was located on an "
      "external device which is currently not available.");
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(error->localizedDescription(), reason, kCXErrIErr, "");
  else
    SystemLogf("%s %s", error->localizedDescription().c_str(), reason.c_str());
  return false;
}

void XAudioDocsListController::setWorkspace(XAudioDocsListWorkspace* w) { installedWorkspace = w; }

XAudioDocsListWorkspace* XAudioDocsListController::workspace() { return installedWorkspace; }

void XAudioDocsListController::showSourceURLOnTheFinder(const XAudioDocsListAudioFileItem* item) {
  if (!item) return;
  XAlertPresenter* p = XAlertPresenter::Installed();
  Ref<CfURL> source = item->sourceFileURL();
  auto reveal = [&] {
    if (installedWorkspace) installedWorkspace->activateFileViewerSelectingURLs({source});
  };
  if (!source || !XFileUtilities::existsOnDisk(source.get())) {
    if (p)
      p->runAlert(localized("Sorry, it was not possible to locate the source audio file on the file manager."),
                  localized("It may have been deleted, renamed, or it was located on an external device which is "
                            "currently not available."),
                  0, localized("OK"));
  } else if (!item->importedIntoProject()) {
    reveal();
  } else if (sameURL(source, item->importedFileURL().get()) || sourceAudioFileIsATempFile(source.get())) {
    if (p) p->runAlert(localized("The source audio file has been imported into the Project."), "", 0, localized("OK"));
  } else {
    reveal();
  }
}

void XAudioDocsListController::post(const char* name, const CfObject* item) {
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject("sender", CfRef::retain(this));
  if (item) d->setObject("item", CfRef::retain(const_cast<CfObject*>(item)));
  NotificationCenter::defaultCenter().post(name, d);
}

void XAudioDocsListController::noteProjectUrlToDelete(const Ref<CfURL>& url) {
  if (!url) return;
  for (const auto& u : projectUrlsToDelete_)
    if (sameURL(u, url.get())) return;
  projectUrlsToDelete_.push_back(url);
}

void XAudioDocsListController::noteProjectUrlToConfirm(const Ref<CfURL>& url) {
  if (!url) return;
  auto waiting = std::find_if(projectUrlsToDelete_.begin(), projectUrlsToDelete_.end(),
                              [&](const Ref<CfURL>& u) { return sameURL(u, url.get()); });
  // A copy the list stopped using and now uses again: it is simply kept,
  // on neither list, so neither a save nor a close touches it.
  if (waiting != projectUrlsToDelete_.end()) {
    projectUrlsToDelete_.erase(waiting);
    return;
  }
  projectUrlsToConfirm_.push_back(url);
}

bool XAudioDocsListController::keyDown(const CfRef&, const XKeyEvent&) { return false; }
bool XAudioDocsListController::keyUp(const CfRef&, const XKeyEvent&) { return false; }
