// Putting things into the documents list: audio files (the one way in),
// inputs and recorders with their mute warnings, instruments, reordering,
// and the loads into the batch processor.
#include <atomic>

#include "audiofile/XAudioFileOpenCheck.h"
#include "batch/XBatchProcessor.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "effects/XAUPluginsManager.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListAudioInputRecorderItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"

namespace {

// Cleared for the rest of the run when the warning's box is ticked.
std::atomic<bool> warnNewInputs{true};
// Kept apart from the inputs' flag, so ticking the box for one kind of module leaves the warning
// for the other in force.
std::atomic<bool> warnNewInputRecorders{true};

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text, ""); }

// Without a framework manager the warning is shown; a manager can only switch it off.
bool showInputMuteWarning() {
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return !fm || fm->showInputMuteWarning();
}

// The message is passed untranslated: the alert looks it up in the string table, while the system
// log gets it as it stands when no presenter is installed. The log path never touches the flag, so
// the line is logged again for the next module.
void muteWarning(std::atomic<bool>& flag, const char* message) {
  if (!flag || !showInputMuteWarning()) return;
  XAlertPresenter* p = XAlertPresenter::Installed();
  if (!p) {
    SystemLogf("%s", message);
    return;
  }
  bool ticked = false;
  p->runAlert(localized(message), localized("Go to the Mixer to turn the Mute OFF"), {localized("OK")}, true, &ticked);
  // An unticked box leaves the flag as it was. Once lowered, it is raised again by
  // resetMuteWarnings.
  if (ticked) flag = false;
}

}  // namespace

void XAudioDocsListController::resetMuteWarnings() {
  warnNewInputs = true;
  warnNewInputRecorders = true;
}

// Returns null and adds nothing for a null URL, a URL that already has a row, a file that fails
// the open check or a missing root. A duplicate gets no message here, so callers that want the
// existing row look it up first, as loadAudioFileIntoBatchProcessorByURL does. A negative index
// appends; any other is handed to the root as the position.
Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::insertAudioFile(const CfURL* url, int64_t index) {
  if (!url || audioFileItemByURL(url)) return {};
  // A file that cannot be opened gets no row; the person is told why.
  if (!XAudioFileOpenCheck::check(url->path()).report()) return {};
  // This is a further reference to the caller's URL object, not a duplicate of it. The cast is
  // there because the reference type is non-const.
  Ref<CfURL> copy = Ref<CfURL>::retain(const_cast<CfURL*>(url));
  // Files from different folders can share a name, so the row's name is made unique among the file
  // items.
  const std::string name = audioFileItemUniqueName(XFileUtilities::fileNameDeletingExtension(url));
  auto item = makeRef<XAudioDocsListAudioFileItem>(name, copy);
  Ref<XOutlineViewRootItem> root = audioFilesRoot();
  if (!root) return {};
  if (index < 0)
    root->addChild(item);
  else
    root->addChild(item, index);
  item->setAudioDocsListAudioFileItemDelegate(Ref<XAudioDocsListController>::retain(this));
  Ref<XAudioProjectDocument> project = audioProject();
  Ref<CfURL> folder = project ? project->audioFilesFolderURL() : Ref<CfURL>();
  Ref<CfURL> parent = XFileUtilities::parentFolder(url);
  // A file lying directly in the project's audio folder counts as imported from the start, with
  // its own URL as the imported one. Just the immediate parent is compared, so a file in a
  // subfolder does not match. Without a project or a folder the step is skipped.
  if (folder && parent && XFileUtilities::compareURLs(parent.get(), folder.get())) {
    item->setImportedFileURL(copy);
    noteProjectUrlToConfirm(copy);
  }
  reloadData();
  // Posted after the reload, so observers are told about a row that the root already holds.
  post(kXOutlineViewListControllerAddItemNotificationID, item.get());
  return item;
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::addAudioFile(const CfURL* url) {
  return insertAudioFile(url, -1);
}

// Takes a finished item as it is: the duplicate check, the open check, the test for the project
// folder, the reload and the notification of insertAudioFile are all left out. A caller that needs
// any of them has to see to it.
void XAudioDocsListController::addAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item) {
  Ref<XOutlineViewRootItem> root = audioFilesRoot();
  if (!item || !root) return;
  root->addChild(item);
  item->setAudioDocsListAudioFileItemDelegate(Ref<XAudioDocsListController>::retain(this));
}

// The warning comes up before the module is made. The overload that takes a name adds without
// warning, so code that supplies its own name stays silent.
Ref<XAudioDocsListItem> XAudioDocsListController::addDocItem(int32_t type) {
  if (type == 1) muteWarning(warnNewInputs, "The new Input module will be MUTED to avoid unwanted audio feedbacks");
  if (type == 3)
    muteWarning(warnNewInputRecorders, "The new Input Recorder module will be MUTED to avoid unwanted audio feedbacks");
  return addDocItem(type, itemUniqueName(nullptr, type));
}

// Handles types 1 and 3 only and returns null for the rest with nothing added. Instruments, type
// 2, come in through addVirtualInstrument instead.
Ref<XAudioDocsListItem> XAudioDocsListController::addDocItem(int32_t type, const std::string& name) {
  Ref<XAudioDocsListItem> item;
  if (type == 1)
    item = makeRef<XAudioDocsListAudioInputItem>(name);
  else if (type == 3)
    item = makeRef<XAudioDocsListAudioInputRecorderItem>(name);
  else
    return {};
  // The generator learns its list before the item is added, so it can already reach the list when
  // addItem runs.
  if (Ref<XAudioGenerator> source = item->audioGenerator())
    source->setDocsListController(Ref<XAudioDocsListController>::retain(this));
  addItem(type, item);
  reloadData();
  return item;
}

// The menu's title is the manufacturer and the entry's title the plug-in, which is how
// virtualInstrumentsMenu fills them.
void XAudioDocsListController::addVirtualInstruments(const XAudioDocsListMenuEntry& entry,
                                                     const std::string& menuTitle) {
  addVirtualInstrument(entry.title, menuTitle);
}

// Both names are needed to create the instrument. If either is empty or creation fails, the method
// returns before the main view is switched, so the person stays where they were.
void XAudioDocsListController::addVirtualInstrument(const std::string& plugInName, const std::string& manName) {
  if (plugInName.empty() || manName.empty()) return;
  Ref<XAudioDocsListVirtualInstrumentItem> item =
      XAudioDocsListVirtualInstrumentItem::initWithAUPlugin(itemUniqueName(nullptr, 2), manName, plugInName);
  if (!item) return;
  if (Ref<XAudioProjectDocument> project = audioProject()) project->switchProjectMainView(0);
  if (Ref<XAudioGenerator> source = item->audioGenerator())
    source->setDocsListController(Ref<XAudioDocsListController>::retain(this));
  addItem(2, item);
  reloadData();
}

// Makes one menu for each manufacturer and one entry for each of its instruments; without a
// plug-ins manager the result is empty. The titles double as lookup keys, since
// addVirtualInstruments hands them back to create the plug-in, so they must stay exactly as the
// manager gave them.
std::vector<XAudioDocsListMenu> XAudioDocsListController::virtualInstrumentsMenu() const {
  std::vector<XAudioDocsListMenu> menus;
  XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  if (!manager) return menus;
  for (uint32_t m = 0; m < manager->numOfSynthsManufacturers(); ++m) {
    XAudioDocsListMenu menu{manager->synthManufacturerName(m), {}};
    const uint32_t n = manager->numOfSynthsByManufacturer(menu.title);
    // Each entry retains the list as its target, so a menu that is kept also keeps the list alive.
    for (uint32_t i = 0; i < n; ++i)
      menu.entries.push_back({manager->synthNameByManufacturer(menu.title, i), "addVirtualInstruments:",
                              CfRef::retain(const_cast<XAudioDocsListController*>(this)), 0, true, ""});
    menus.push_back(std::move(menu));
  }
  return menus;
}

// Positions 0 to n are accepted, and a negative one means the end. With four files, -1 becomes 4
// and is used, while 5 changes nothing. An item that is not under the root also returns without a
// reload or a notification.
void XAudioDocsListController::reorderAudioFileItem(const XAudioDocsListAudioFileItem* item, int64_t destIndex) {
  Ref<XOutlineViewRootItem> root = audioFilesRoot();
  if (!root || !item) return;
  const auto n = static_cast<int64_t>(root->children().size());
  if (destIndex < 0) destIndex = n;
  int64_t from = -1;
  for (int64_t i = 0; i < n; ++i)
    if (root->children()[static_cast<size_t>(i)].get() == item) from = i;
  if (from < 0 || destIndex > n) return;
  root->moveChildFromIndex(from, destIndex);
  reloadData();
  post(kXAudioDocsListControllerReorderedItem, item);
}

// ---------------------------------------------------------------------------
// Batch loads

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoBatchProcessorByURL(const CfURL* url) {
  // The cast selects the overload with a pointer; the one with a plain bool returns a status
  // instead of the item.
  return loadAudioFileIntoBatchProcessorByURL(url, static_cast<bool*>(nullptr), -1, nullptr);
}

// Uses the file's existing row or adds one, then queues it. The stop flag is set only when the
// batch processor refuses the entry and is never cleared here, so the caller must start it at
// false. Earlier failures leave it alone. A row added on the way stays in the list even if
// queueing fails.
Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoBatchProcessorByURL(
    const CfURL* url, bool* stop, int64_t index, const XAudioSelection* selection) {
  try {
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(url);
    if (!item) item = addAudioFile(url);
    ThrowIfNil(item.get());
    Ref<CfURL> source = item->sourceFileURL();
    ThrowIfNil(source.get());
    Ref<XBatchProcessor> batch = batchProcessor();
    ThrowIfNil(batch.get());
    if (!batch->addBatchProcessorItemByURL(source.get(), index, selection, item->nameString())) {
      if (stop) *stop = true;
      ThrowCX(kCXErrIErr);
    }
    post(kXAudioDocsListControllerLoadOnBatchProcessor, item.get());
    return item;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController loadAudioFileIntoBatchProcessorByURL", e.GetCode());
    return {};
  }
}

OSStatus XAudioDocsListController::loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item) {
  return loadItemIntoBatchProcessor(item, static_cast<bool*>(nullptr), -1, nullptr);
}

// Here the row must already exist: an item that fails the validity check gives kCXErrParam, and
// nothing is added to the list. The stop flag follows the same rule as in the version by URL.
OSStatus XAudioDocsListController::loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item, bool* stop,
                                                              int64_t index, const XAudioSelection* selection) {
  try {
    ThrowIfNil(item.get());
    ThrowIf(!checkIfAudioFileItemIsValid(item.get()), kCXErrParam);
    Ref<CfURL> source = item->sourceFileURL();
    ThrowIfNil(source.get());
    Ref<XBatchProcessor> batch = batchProcessor();
    ThrowIfNil(batch.get());
    if (!batch->addBatchProcessorItemByURL(source.get(), index, selection, item->nameString())) {
      if (stop) *stop = true;
      ThrowCX(kCXErrIErr);
    }
    post(kXAudioDocsListControllerLoadOnBatchProcessor, item.get());
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController loadItemIntoBatchProcessor", e.GetCode());
    return e.GetCode();
  }
}

// The bool is ignored, so a refusal cannot be passed back through it. The call beneath returns
// just an item or null, so a failure becomes kCXErrIErr here, while the specific code goes to
// ReportError.
OSStatus XAudioDocsListController::loadAudioFileIntoBatchProcessorByURL(const CfURL* url, bool, int64_t index,
                                                                        const XAudioSelection* selection) {
  return loadAudioFileIntoBatchProcessorByURL(url, static_cast<bool*>(nullptr), index, selection) ? 0 : kCXErrIErr;
}

// Unlike the URL version with a plain bool, this one passes the original error code through.
OSStatus XAudioDocsListController::loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item, bool,
                                                              int64_t index, const XAudioSelection* selection) {
  return loadItemIntoBatchProcessor(item, static_cast<bool*>(nullptr), index, selection);
}

namespace {

// Shared body of the two methods below: finds or adds the row, gets a file inside the project,
// then runs the split. The split returns false to signal failure, and the operation name serves
// only the error report.
template <class Split>
OSStatus splitIntoBatch(XAudioDocsListController& list, const CfURL* url, const char* operation, Split split) {
  try {
    Ref<XAudioDocsListAudioFileItem> item = list.audioFileItemByImportedURL(url);
    if (!item) item = list.addAudioFile(url);
    ThrowIfNil(item.get());
    // The split works on the project's own file. A row already imported supplies its current URL;
    // otherwise the file is imported now, and a failed import ends the operation before the view
    // changes.
    Ref<CfURL> file = item->importedIntoProject() ? item->currentURL() : list.importAudioFileIntoProject(url);
    ThrowIfNil(file.get());
    // The view switches before the split runs, so it stays switched even if the split then fails.
    if (Ref<XAudioProjectDocument> project = list.audioProject()) project->switchProjectMainView(3);
    Ref<XBatchProcessor> batch = list.batchProcessor();
    ThrowIfNil(batch.get());
    ThrowIf(!split(*batch, file.get()), kCXErrIErr);
    return 0;
  } catch (const CXException& e) {
    ReportError(std::string("XAudioDocsListController ") + operation, e.GetCode());
    return e.GetCode();
  }
}

}  // namespace

OSStatus XAudioDocsListController::audioFileMarkersToBatchProcessor(const CfURL* url) {
  return splitIntoBatch(*this, url, "audioFileMarkersToBatchProcessor",
                        [](XBatchProcessor& b, const CfURL* u) { return b.audioFileMarkersToBatchProcessor(u); });
}

OSStatus XAudioDocsListController::audioFileRegionsToBatchProcessor(const CfURL* url) {
  return splitIntoBatch(*this, url, "audioFileRegionsToBatchProcessor",
                        [](XBatchProcessor& b, const CfURL* u) { return b.audioFileRegionsToBatchProcessor(u); });
}
