// The project's copies of its audio files: importing a listed file into the
// package's "AudioFiles" folder, replacing or reloading an item's file, and
// keeping the copies right when the package moves.
#include <algorithm>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOpenCheck.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAlerts.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

using docslistalerts::localized;

namespace {

// Reaches callers either as the code of an XError or as the status returned by
// importAudioFileItemIntoProject.
constexpr OSStatus kSampleRateConflict = 2407;
// Dictionary keys of the notifications posted below. Listeners look values up by these exact
// strings.
constexpr const char kPrevSourceKey[] = "kXAudioDocsListControllerPrevSourceFileURLKey";
constexpr const char kImportedKey[] = "kXAudioDocsListControllerImportedFileURLKey";

constexpr const char kImportFailedText[] = "Sorry, it was not possible to import the audio file into the project.";
constexpr const char kImportFailedExplanation[] =
    "The source audio file is corrupted, it is not supported or this application has not the privileges to read it";
constexpr const char kOtherRateAlertText[] =
    "Sorry, this audio file is already loaded into the Project but it has a sample rate which is different of the one "
    "requested.";
// The error object's text is the one the callers show as it stands.
constexpr const char kOtherRateErrorText[] =
    "Sorry, this audio file is already loaded into the Project but it has a sample rate whic his different of the "
    "one requested.";
constexpr const char kOtherRateExplanation[] =
    "It is not possible to have two files addressing the same source audio file but with different sample rates.";
constexpr const char kLayoutRateText[] =
    "Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones already loaded.";

// A null on either side counts as different, even when both are null, so eraseURL with a null URL
// removes nothing.
bool sameURL(const CfURL* a, const CfURL* b) { return a && b && XFileUtilities::compareURLs(a, b); }

void eraseURL(std::vector<Ref<CfURL>>& list, const CfURL* url) {
  std::erase_if(list, [url](const Ref<CfURL>& u) { return sameURL(u.get(), url); });
}

// The registered file of the URL, whether or not the URL's file is still there.
Ref<XPhysicalAudioFile> registeredPhysicalFile(XAudioFileFactory& factory, const CfURL* url) {
  // Walks the factory's own list and compares URLs with isEqual. Entries of another type or
  // without a source URL are passed over, and the first match wins.
  Ref<CfArray> files = factory.physicalFilesArray();
  for (size_t i = 0; files && i < files->count(); ++i) {
    auto* file = dynamic_cast<XPhysicalAudioFile*>(files->objectAt(i));
    Ref<CfURL> source = file ? file->sourceFileURL() : Ref<CfURL>();
    if (source && source->isEqual(url)) return Ref<XPhysicalAudioFile>::retain(file);
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Where copies go

Ref<CfURL> XAudioDocsListController::projectAudioFilesFolderURL() const {
  // The list's own project comes first. The current project stands in when there is none, or when
  // it has no audio files folder. The result can still be empty, which callers check.
  Ref<XAudioProjectDocument> project = audioProject();
  Ref<CfURL> folder = project ? project->audioFilesFolderURL() : Ref<CfURL>();
  if (folder) return folder;
  Ref<XAudioProjectDocument> current = XAudioProjectDocument::currentAudioProject();
  return current ? current->audioFilesFolderURL() : Ref<CfURL>();
}

// Same order as for the folder: the list's own factory, then the current project's, then an empty
// reference.
Ref<XAudioFileFactory> XAudioDocsListController::projectAudioFileFactory() const {
  if (Ref<XAudioFileFactory> f = audioFileFactory()) return f;
  Ref<XAudioProjectDocument> current = XAudioProjectDocument::currentAudioProject();
  return current ? current->audioFileFactory() : Ref<XAudioFileFactory>();
}

// ---------------------------------------------------------------------------
// Importing

Ref<CfURL> XAudioDocsListController::importAudioFileIntoProject(const CfURL* url) {
  // A rate of 0 asks for no particular rate, so an already imported file is accepted at whatever
  // rate it has. Without an error object, failures of the import are shown in an alert.
  return importAudioFileIntoProject(url, 0.0f, nullptr);
}

Ref<CfURL> XAudioDocsListController::importAudioFileIntoProject(const CfURL* url, float destSampleRate) {
  return importAudioFileIntoProject(url, destSampleRate, nullptr);
}

Ref<CfURL> XAudioDocsListController::importAudioFileIntoProject(const CfURL* url, float destSampleRate,
                                                                Ref<XError>* error) {
  Ref<XAudioProjectDocument> project = audioProject();
  // The change count is read before and after the listing, so that withdrawAudioFileItem can later
  // tell how many changes the listing itself made.
  const int64_t changesBefore = project ? project->changeCount() : 0;
  // True just when this call added the file. A file that was listed before must stay listed if the
  // import fails.
  const bool listedHere = url && !isAudioFileOnList(url) && addAudioFile(url);
  const int64_t changesListed = project ? project->changeCount() : 0;
  // Looked up by URL again, which serves both a file listed just now and one listed earlier. A
  // null URL or a refused listing ends here.
  Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(url);
  if (!item) {
    SystemLog("ERROR: importAudioFileIntoProject - audioFileURL is not on list");
    return {};
  }
  // A second import of the same file makes no new copy: the existing one is returned if its rate
  // suits the request.
  if (item->importedIntoProject()) {
    Ref<CfURL> current = item->currentURL();
    Ref<XAudioFileFactory> factory = projectAudioFileFactory();
    const float rate = factory ? factory->audioFileSampleRate(current.get()) : 0.0f;
    // Rates are compared exactly. With a copy at 44100, a request for 48000 is a conflict, while
    // 44100 or 0 returns the copy. An error object takes the message in place of the alert.
    if (destSampleRate > 0 && destSampleRate != rate) {
      if (error)
        *error = XError::make(kSampleRateConflict, localized(kOtherRateErrorText));
      else
        docslistalerts::warn(localized(kOtherRateAlertText), localized(kOtherRateExplanation), kSampleRateConflict);
      return {};
    }
    return current;
  }
  Ref<CfURL> copy = copyIntoProject(item, item->currentURL().get(), destSampleRate, error);
  // A file listed for this import alone leaves with it when it does not finish.
  if (!copy && listedHere) withdrawAudioFileItem(item, changesBefore, changesListed);
  return copy;
}

// Undoes the listing made by importAudioFileIntoProject: the item, its registered physical file,
// its resource access and its audio generator go, and then the change count is put back.
void XAudioDocsListController::withdrawAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item,
                                                     int64_t changesBefore, int64_t changesListed) {
  Ref<XAudioProjectDocument> project = audioProject();
  // Example: the count is 5 before listing and 6 after it. If it is 6 here and the removal makes
  // it 7, then 6 - 5 + 7 - 6 = 2 changes are taken back, giving 5. With two other edits meanwhile
  // it is 8 here and 9 after removal, and taking back 2 leaves 7, so those edits still count. A
  // count below changesListed is read as a save in between.
  const int64_t changesAtWithdrawal = project ? project->changeCount() : 0;
  // Read while the item is still listed, since the steps after the removal need it.
  Ref<CfURL> source = item->currentURL();
  // If the list does not let the item go, nothing else is undone: the file stays registered and
  // its changes still count.
  if (!XOutlineViewListController::removeItem(kXAudioDocsListAudioFilesType, item)) return;
  if (Ref<XAudioFileFactory> factory = audioFileFactory(); factory && source)
    factory->removePhysicalFileFromListByURL(source.get());
  XAudioFileFactory::stopAccessingSecurityScopedResource(source.get());
  XAudioDocsListItem::disposeAudioGenerator(item->audioGenerator());
  reloadData();
  // The listing's and the withdrawal's changes are taken back, unless the
  // project was saved with the item meanwhile.
  if (project && changesAtWithdrawal >= changesListed)
    project->takeBackChanges(changesListed - changesBefore + project->changeCount() - changesAtWithdrawal);
}

// The shared copying step behind both import methods. On success the item is switched to the copy.
// On failure it returns an empty reference and leaves the item as it was. status is written for a
// cancelled or repeated request alone, so a caller presets it with the code it wants for other
// failures.
Ref<CfURL> XAudioDocsListController::copyIntoProject(const Ref<XAudioDocsListAudioFileItem>& item, const CfURL* from,
                                                     float destSampleRate, Ref<XError>* error, OSStatus* status) {
  // The window answers while the copy is made: this list outlives whatever
  // a person does there meanwhile (a closed project).
  Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(this);
  Ref<XAudioFileFactory> factory = projectAudioFileFactory();
  Ref<CfURL> folder = projectAudioFilesFolderURL();
  // A second request for a copy under way (a double-click repeated while it
  // is made) is dropped without a word; the first one goes on.
  if (std::find(itemsBeingCopied_.begin(), itemsBeingCopied_.end(), item.get()) != itemsBeingCopied_.end()) {
    // A repeated request leaves error untouched. status is the one sign of what happened.
    if (status) *status = kCXErrUserCanceled;
    return {};
  }
  // The pointer serves as a mark for the item while its copy is made. It comes out again right
  // after the factory returns, ahead of the early returns below, or later requests for this item
  // would be dropped as repeats.
  itemsBeingCopied_.push_back(item.get());
  Ref<XError> failure;
  // Without a factory or a folder the copy stays empty and failure stays unset, which leads to the
  // general explanation below.
  Ref<CfURL> copy = factory && folder
                        ? factory->importAudioFile(from, folder.get(), item->name(), destSampleRate, &failure)
                        : Ref<CfURL>();
  std::erase(itemsBeingCopied_, item.get());
  // A Cancel in the progress window leaves the item as it was, without a word.
  if (!copy && failure && failure->code() == kCXErrUserCanceled) {
    if (error) *error = failure;
    if (status) *status = kCXErrUserCanceled;
    return {};
  }
  if (!copy) {
    // From here on the failure is a real one. It is put into the error object if the caller gave
    // one, and shown as an alert if not.
    const std::string message = localized(kImportFailedText);
    // Where the factory knew why, the explanation names the file and says it.
    const std::string why = failure ? failure->localizedFailureReason() : std::string();
    // With a known reason the text is the quoted name, a space, the reason and a full stop. The
    // name comes from the path being copied, or from the item when there is no path.
    const std::string explanation =
        why.empty() ? localized(kImportFailedExplanation)
                    : XAudioFileOpenCheck::quotedName(from ? from->path() : item->name()) + " " + why + ".";
    if (error)
      *error = XError::make(kCXErrIErr, message, why.empty() ? std::string() : explanation);
    else
      docslistalerts::warn(message, explanation, kCXErrIErr);
    return {};
  }
  // The item takes the copy before the notification goes out, so listeners that ask it find the
  // new state.
  item->setImportedFileURL(copy);
  // The copy is put on the list of URLs awaiting confirmation. cleanUpImportedAudioFileItems takes
  // a copy off that list when it deletes the file.
  noteProjectUrlToConfirm(copy);
  XAudioFileFactory::startAccessingSecurityScopedResource(copy.get());
  post(kXAudioDocsListControllerImportAudioFileIntoProject, item.get());
  return copy;
}

// Like importAudioFileIntoProject, but for an item at hand and with a status as the result. It
// lists nothing, so there is nothing to withdraw on failure.
OSStatus XAudioDocsListController::importAudioFileItemIntoProject(const Ref<XAudioDocsListAudioFileItem>& item,
                                                                  float destSampleRate, Ref<XError>* error) {
  try {
    ThrowIfNil(item.get());
    if (item->importedIntoProject()) {
      // No rate was asked for, so the existing copy will do.
      if (destSampleRate <= 0) return 0;
      Ref<XAudioFileFactory> factory = projectAudioFileFactory();
      Ref<CfURL> current = item->currentURL();
      const float rate = factory ? factory->audioFileSampleRate(current.get()) : 0.0f;
      if (rate == destSampleRate) return 0;
      // Unlike the import by URL, a conflict shows no alert here. Without an error object the
      // returned status is all the caller gets.
      if (error) *error = XError::make(kSampleRateConflict, localized(kLayoutRateText));
      return kSampleRateConflict;
    }
    // A failed copy stops the caller: going on would hand the module the
    // user's own file, outside the project, for a later save to write over.
    OSStatus status = kCXErrIErr;
    if (!copyIntoProject(item, item->currentURL().get(), destSampleRate, error, &status)) return status;
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController importAudioFileItemIntoProject", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Replacing and reloading

bool XAudioDocsListController::askBeforeToReplace(const XAudioDocsListAudioFileItem* item, const CfURL* url) {
  // Without an item the answer is no, so that a caller does not go on to replace.
  if (!item) {
    ReportError("XAudioDocsListController askBeforeToReplace", kCXErrNilP);
    return false;
  }
  // There is no project copy whose edits could be lost, so no question is needed.
  if (!item->importedIntoProject()) return true;
  Ref<XAudioCDLayout> layout = audioCDLayout();
  Ref<CfURL> current = item->currentURL();
  // Chooses the stronger warning when the layout finds the new file too short for regions that use
  // the current one. Without a layout the general warning is used.
  const bool regionsShorter = layout && !layout->checkAudioCDRegionLengthForReplacingURL(current.get(), url);
  const char* message = regionsShorter
                            ? "WARNING: the new audio file is shorter than one or more audio regions on the audioCD "
                              "Layout. This operation may cause changes on the audioCD Layout. Do you want to proceed?"
                            : "Warning: any changes made on the audio file into the Project will be discarded. Do you "
                              "want to proceed?";
  return docslistalerts::ask(localized(message), localized("It won't be possible to Undo this operation."),
                             {"YES", "Cancel"}) == kAlertFirstButtonReturn;
}

// Leaves the choice of the new file to openAudioFile, passing the selector for a replacement. The
// outcome is not reported back to the caller.
void XAudioDocsListController::replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item) {
  if (!item) {
    ReportError("XAudioDocsListController replaceProjectAudioFile", kCXErrNilP);
    return;
  }
  openAudioFile(item, kReplaceProjectAudioFileSelectorID);
}

// Imports url as a fresh copy, turns the registered physical file over to it, and then updates the
// item. The item is changed after the steps that can fail with a thrown code, so a failed import
// leaves it on its old file. Returns 0 or the error code.
OSStatus XAudioDocsListController::replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item,
                                                           const CfURL* url, bool showWarning, bool renameItem) {
  try {
    ThrowIfNil(item.get());
    // Declining is raised as an error, so the caller receives kCXErrUserCanceled and can tell it
    // from a failure.
    if (showWarning && !askBeforeToReplace(item.get(), url)) ThrowCX(kCXErrUserCanceled);
    Ref<XAudioFileFactory> factory = projectAudioFileFactory();
    ThrowIfNil(factory.get());
    Ref<CfURL> current = item->currentURL();

    // A file the CD layout plays keeps the layout's rate.
    float rate = 0.0f;
    // The rate stays 0 unless the layout uses the current file and the new one differs. With the
    // layout at 44100, a new file at 48000 is imported with 44100, and one already at 44100 with
    // 0.
    Ref<XAudioCDLayout> layout = audioCDLayout();
    if (layout && layout->isLoadedOnAudioCDLayout(current.get()) &&
        double(factory->audioFileSampleRate(url)) != layout->audioCDSampleRate())
      rate = float(layout->audioCDSampleRate());

    // Looked up under the old URL, the one it is registered with until revertToURL points it to
    // the new copy.
    Ref<XPhysicalAudioFile> physical = factory->searchForPhysicalFile(current.get());
    Ref<XError> error;
    Ref<CfURL> folder = projectAudioFilesFolderURL();
    Ref<CfURL> copy = folder ? factory->importAudioFile(url, folder.get(), item->name(), rate, &error) : Ref<CfURL>();
    if (!copy) {
      // The factory's own code and text are used when it gives them. The throw then ends the
      // method before the item is touched.
      const OSStatus code = error ? error->code() : kCXErrIErr;
      docslistalerts::warn(error ? error->localizedDescription()
                                 : localized("Sorry, an error happened importing the audio file into the Project. It "
                                             "is not possible to complete the operation"),
                           "", code);
      ThrowCX(code);
    }
    // Every player reading the old file reads the new audio from now on.
    ThrowIf(!physical || !physical->revertToURL(copy.get()), kCXErrIErr);

    // Saved before it is overwritten below, because the notification hands listeners the earlier
    // source.
    Ref<CfURL> previousSource = item->sourceFileURL();
    // Asked before the new copy is set, while the answer still concerns the old file. If the item
    // was not imported, current is the user's own file and must not be marked for deletion. The
    // old copy is noted here, not deleted at once.
    if (item->importedIntoProject()) noteProjectUrlToDelete(current);
    item->setImportedFileURL(copy);
    item->setSourceFileURL(Ref<CfURL>::retain(const_cast<CfURL*>(url)));
    noteProjectUrlToConfirm(copy);

    if (renameItem) {
      // The new name is the file name without its extension, made unique if another item already
      // uses it. reloadData then shows it in the list.
      std::string name = localized(XFileUtilities::fileNameDeletingExtension(url));
      if (isItemNameUsed(item.get(), name)) name = itemUniqueName(&name, 4);
      item->setName(name);
      reloadData();
    }

    Ref<CfDictionary> d = CfDictionary::make(true);
    // Posted last, when the item, its source and its name are final. The previous source is left
    // out if there was none.
    d->setObject("item", item);
    if (previousSource) d->setObject(kPrevSourceKey, previousSource);
    d->setObject("sender", CfRef::retain(this));
    NotificationCenter::defaultCenter().post(kXAudioDocsListControllerReplaceProjectAudioFile, d);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController replaceProjectAudioFile", e.GetCode());
    return e.GetCode();
  }
}

// Brings the source file's audio back into the project's copy, or offers to pick another file when
// the source is gone. True means the copy was replaced or, in the second case, that the choice of
// a new file was handed on, whether or not it is completed.
bool XAudioDocsListController::reloadSourceAudioFile(const Ref<XAudioDocsListAudioFileItem>& item, bool showWarning) {
  try {
    ThrowIfNil(item.get());
    Ref<CfURL> source = item->sourceFileURL();
    if (XFileUtilities::existsOnDisk(source.get())) {
      // An item without a project copy has nothing to refresh, and false is returned without a
      // message.
      if (!item->importedIntoProject()) return false;
      // The item keeps its name, since the audio comes from the same source as before.
      const OSStatus s = replaceProjectAudioFile(item, source.get(), showWarning, false);
      ThrowIf(s != 0, s);
      return true;
    }
    const int answer = docslistalerts::ask(
        localized("Sorry, it was not possible to locate the source audio file. Do you wish to reassign it?"),
        localized("It may have been deleted, renamed, or it was located on an external device which is not mounted "
                  "now."),
        {"YES", "Cancel"});
    // Declining here raises kCXErrFileNotFound, so the handler shows its warning. Declining the
    // replacement question above raises kCXErrUserCanceled, which stays silent.
    if (answer != kAlertFirstButtonReturn) ThrowCX(kCXErrFileNotFound);
    replaceProjectAudioFile(item);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController reloadSourceAudioFile", e.GetCode());
    if (e.GetCode() != kCXErrUserCanceled)
      docslistalerts::warn(localized("Sorry, there was an error. It is not possible to complete the operation"), "",
                           e.GetCode());
    return false;
  }
}

// ---------------------------------------------------------------------------
// The package moved, a plug-in loaded, copies dropped, overviews saved

void XAudioDocsListController::projectFolderChanged(const Notification& note) {
  // A note that names another project as sender is ignored. One without a dictionary or without a
  // sender is taken to concern this list.
  auto* d = dynamic_cast<CfDictionary*>(note.object.get());
  if (d && d->objectForKey("sender") && d->objectForKey("sender") != audioProject().get()) return;
  Ref<XAudioFileFactory> factory = projectAudioFileFactory();
  for (const auto& item : audioFileItemsList()) {
    Ref<CfURL> imported = item->importedFileURL();
    if (!imported) continue;
    Ref<CfURL> folder = projectAudioFilesFolderURL();
    // The file name is what carries over from the old place. A copy at /old/AudioFiles/a.wav is
    // looked for at /new/AudioFiles/a.wav when the folder is now /new/AudioFiles.
    const std::string name = XFileUtilities::fileName(imported.get());
    if (!folder || name.empty()) continue;
    Ref<CfURL> candidate = XFileUtilities::urlFromFolderURLAndFileName(folder.get(), name);
    if (!XFileUtilities::existsOnDisk(candidate.get())) {
      ReportError("XAudioDocsListController projectFolderChanged ERR-2", kCXErrIErr);
      // The copy did not come along, so the item lets go of its URL and the loop goes on with the
      // next item.
      item->setImportedFileURL({});
      continue;
    }
    // The copy is where the item already says it is, so there is nothing to turn over.
    if (sameURL(candidate.get(), imported.get())) continue;
    item->setImportedFileURL(candidate);
    // The old place is usually gone by now: the registry is searched by
    // URL alone.
    Ref<XPhysicalAudioFile> physical = factory ? registeredPhysicalFile(*factory, imported.get()) : nullptr;
    // The item already points to the new place at this point. A physical file that is not found or
    // does not revert is reported, and the other items are still handled.
    if (!physical || !physical->revertToURL(candidate.get()))
      ReportError("XAudioDocsListController projectFolderChanged ERR-1", kCXErrIErr);
  }
}

void XAudioDocsListController::audioEffectControlPluginLoaded(const Notification& note) {
  // Notes about other kinds of object, or about a generator that belongs to no item here, are
  // ignored. For an item's generator the rename notification is posted, though no name is changed
  // in this method.
  auto* source = dynamic_cast<XAudioGenerator*>(note.object.get());
  if (!source) return;
  if (Ref<XAudioDocsListItem> item = itemByAudioGenerator(source))
    post(kXAudioDocsListControllerRenameItem, item.get());
}

// Deletes the project's copies and returns their items to the source files. Nothing is asked
// first, so edits held in a copy are lost.
void XAudioDocsListController::cleanUpImportedAudioFileItems() {
  for (const auto& item : audioFileItemsList()) {
    Ref<CfURL> source = item->sourceFileURL();
    Ref<CfURL> copy = item->importedFileURL();
    // Copy and source must be two different files. If they were the same one, the deletion below
    // would remove the user's source.
    if (!source || !copy || sameURL(source.get(), copy.get())) continue;
    // Taken off both pending lists first, so that no later pass over them deals with a file that
    // is already gone.
    eraseURL(projectUrlsToDelete_, copy.get());
    eraseURL(projectUrlsToConfirm_, copy.get());
    XFileUtilities::deleteFile(copy.get());
    Ref<CfDictionary> d = CfDictionary::make(true);
    d->setObject("item", item);
    d->setObject(kPrevSourceKey, source);
    // The copy's file no longer exists when listeners get this URL. It serves them to recognise
    // what was unloaded.
    d->setObject(kImportedKey, copy);
    d->setObject("sender", CfRef::retain(this));
    // Sent while the item still holds its imported URL, which is cleared right after.
    NotificationCenter::defaultCenter().post(kXAudioDocsListControllerUnloadedItem, d);
    item->setImportedFileURL({});
  }
}

void XAudioDocsListController::moveAudioFileOverviewsIntoProjectFolder() {
  Ref<XAudioFileFactory> factory = audioFileFactory();
  if (!factory) return;
  for (const auto& item : audioFileItemsList()) {
    // Items without a project copy are left out, as are those whose file has no physical file in
    // the factory.
    if (!item->importedIntoProject()) continue;
    Ref<CfURL> current = item->currentURL();
    Ref<XPhysicalAudioFile> physical = factory->searchForPhysicalFile(current.get());
    if (!physical) continue;
    const OSStatus s = physical->saveAudioFileOverviews();
    if (s == 0) continue;
    ReportError("XAudioDocsListController moveAudioFileOverviewsIntoProjectFolder", s);
    // The first failure ends the loop, so the overviews of the items after it are not saved in
    // this pass.
    break;
  }
}
