/*
 * Carries the file players' requests to the documents list and the project of their source. Each
 * call looks the list or project up afresh from the source, so a source that moves to another
 * project is followed without any bookkeeping here. Two styles of lookup exist: listOf and
 * projectOf throw when there is nothing to ask, while validItemOf and a few methods that test for
 * themselves answer null or false. Callers therefore check hasDocsList or hasAudioProject before
 * using the throwing calls.
 */
#include "project/XAudioFilePlayerProjectServices.h"

#include <string_view>

#include "core/CXException.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfDictionary.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

// The link declares its own copies of the list's constants, and selectors are passed on below
// without translation. These checks stop the build if the two sets drift apart, instead of letting
// a file load into the wrong place.
static_assert(XAudioFilePlayerProjectLink::kLoadNowhere == XAudioDocsListController::kLoadNowhere);
static_assert(XAudioFilePlayerProjectLink::kLoadIntoBatchProcessor ==
              XAudioDocsListController::kLoadIntoBatchProcessor);
static_assert(XAudioFilePlayerProjectLink::kOpenAlsoIntoAudioEditor == kLoadAlsoIntoAudioEditorSelectorID);
// The string_view makes this a comparison of the text; two plain character pointers would be
// compared by address.
static_assert(std::string_view(XAudioFilePlayerProjectLink::kRenameItemNotice) == kXAudioDocsListControllerRenameItem);
static_assert(std::string_view(XAudioFilePlayerProjectLink::kReplaceProjectAudioFileNotice) ==
              kXAudioDocsListControllerReplaceProjectAudioFile);

namespace {

// The source's list and project; the players ask only once they know there is one.
Ref<XAudioDocsListController> listOf(const XAudioGenerator& source) {
  Ref<XAudioDocsListController> list = source.docsListController();
  // Callers go straight through the result, so a missing list must end here as an exception and
  // not as a null pointer call.
  ThrowIfNil(list.get());
  return list;
}

Ref<XAudioProjectDocument> projectOf(const XAudioGenerator& source) {
  Ref<XAudioProjectDocument> project = source.audioProject();
  // The same rule for the project: every export below relies on a non-null result.
  ThrowIfNil(project.get());
  return project;
}

// The forgiving lookup: a missing list, a null URL, an unknown URL and an item that is no longer
// valid all give null, and nothing is thrown.
Ref<XAudioDocsListAudioFileItem> validItemOf(const XAudioGenerator& source, const CfURL* url) {
  Ref<XAudioDocsListController> list = source.docsListController();
  // The whole condition before the question mark is tested first, so the list is asked only when
  // both it and the URL exist.
  Ref<XAudioDocsListAudioFileItem> item = list && url ? list->audioFileItemByImportedURL(url) : nullptr;
  return item && item->isValid() ? item : nullptr;
}

}  // namespace

bool XAudioFilePlayerProjectServices::hasDocsList(const XAudioGenerator& source) const {
  // The question to ask before any method that goes through listOf.
  return static_cast<bool>(source.docsListController());
}

void XAudioFilePlayerProjectServices::followProjectOfDocsList(XAudioGenerator& source) {
  Ref<XAudioDocsListController> list = source.docsListController();
  // The source's project is replaced only when its list belongs to one; otherwise the source keeps
  // the project it has, and is not cleared.
  if (Ref<XAudioProjectDocument> project = list ? list->audioProject() : Ref<XAudioProjectDocument>())
    source.setAudioProject(project);
}

Ref<CfURL> XAudioFilePlayerProjectServices::projectBundleURL(const XAudioGenerator& source) const {
  Ref<XAudioDocsListController> list = source.docsListController();
  // Null without a list, so this one may be asked without hasDocsList.
  return list ? list->projectBundleURL() : Ref<CfURL>();
}

Ref<CfString> XAudioFilePlayerProjectServices::audioFileItemName(const XAudioGenerator& source,
                                                                 const CfURL* url) const {
  // Throws when the source has no list, as do the other calls that begin with listOf.
  return listOf(source)->audioFileItemNameByURL(url);
}

Ref<CfURL> XAudioFilePlayerProjectServices::sourceAudioFileURL(const XAudioGenerator& source, const CfURL* url) const {
  return listOf(source)->sourceAudioFileURLByCurrentURL(url);
}

bool XAudioFilePlayerProjectServices::isSourceAudioFileURLIntoProjectBundle(const XAudioGenerator& source,
                                                                            const CfURL* url) const {
  return listOf(source)->isSourceAudioFileURLIntoProjectBundle(url);
}

Ref<CfURL> XAudioFilePlayerProjectServices::noticedAudioFileItemURL(const XAudioGenerator& source,
                                                                    const CfObject* notice) const {
  // The notice is expected as a dictionary with the keys "sender" and "item"; an object of another
  // class, or null, fails the cast and gives a null URL.
  auto* d = dynamic_cast<const CfDictionary*>(notice);
  Ref<XAudioDocsListController> list = source.docsListController();
  // Only notices sent by this source's own list count, compared by identity, so a rename in
  // another project's list is ignored. The list is tested first because a missing sender would
  // otherwise match a missing list.
  if (!d || !list || d->objectForKey("sender") != list.get()) return {};
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(d->objectForKey("item"));
  // An item of another class gives null as well, so the caller can treat every null as not meant
  // for it.
  return item ? item->currentURL() : Ref<CfURL>();
}

CfRef XAudioFilePlayerProjectServices::audioFileItem(const XAudioGenerator& source, const CfURL* url) const {
  // Hands the item back as found, without asking whether it is valid; hasValidAudioFileItem makes
  // that check.
  return listOf(source)->audioFileItemByImportedURL(url);
}

bool XAudioFilePlayerProjectServices::hasValidAudioFileItem(const XAudioGenerator& source, const CfURL* url) const {
  return static_cast<bool>(validItemOf(source, url));
}

Ref<CfURL> XAudioFilePlayerProjectServices::audioFileItemOriginURL(const XAudioGenerator& source,
                                                                   const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> item = validItemOf(source, url);
  if (!item) return {};
  // Prefers the URL the item came from and falls back to its current one. An item with source A
  // and current file B gives A; an item without a source gives B.
  return item->sourceURL() ? item->sourceURL() : item->currentURL();
}

bool XAudioFilePlayerProjectServices::reloadSourceAudioFile(const XAudioGenerator& source, const CfURL* url) {
  Ref<XAudioDocsListAudioFileItem> item = validItemOf(source, url);
  // The throwing listOf runs only after validItemOf has found an item, which takes a list, so a
  // source without one gives false here and no exception.
  return item && listOf(source)->reloadSourceAudioFile(item, true);
}

bool XAudioFilePlayerProjectServices::canChangeFileLength(const XAudioGenerator& source, const CfURL* url) {
  // The list decides, since it knows the item behind the URL; this object adds no rule of its own.
  return listOf(source)->canChangeFileLength(url);
}

bool XAudioFilePlayerProjectServices::canChangeSampleRate(const XAudioGenerator& source, const CfURL* url) {
  return listOf(source)->canChangeSampleRate(url);
}

OSStatus XAudioFilePlayerProjectServices::handOff(const XAudioGenerator& source, HandOff what, const CfURL* url,
                                                  const XAudioSelection* selection) {
  // Fetched before the case is chosen, so a source without a list throws whatever is being handed
  // off.
  Ref<XAudioDocsListController> list = listOf(source);
  switch (what) {
    case HandOff::audioCDLayout:
      // The selection matters only for the two whole-file cases, this one and batchProcessor; the
      // marker and region cases work from the URL alone and ignore it.
      return list->loadAudioFileIntoAudioCDLayoutByURL(url, false, -1, -1, selection, nullptr);
    case HandOff::markersToAudioCDLayout: return list->audioFileMarkersToAudioCDLayout(url);
    case HandOff::regionsToAudioCDLayout: return list->audioFileRegionsToAudioCDLayout(url);
    case HandOff::batchProcessor: return list->loadAudioFileIntoBatchProcessorByURL(url, false, -1, selection);
    case HandOff::markersToBatchProcessor: return list->audioFileMarkersToBatchProcessor(url);
    case HandOff::regionsToBatchProcessor: return list->audioFileRegionsToBatchProcessor(url);
  }
  // Reached only by a value outside the enumeration. With no default case, a compiler can warn
  // when a new HandOff value is not handled above.
  return kCXErrParam;
}

OSStatus XAudioFilePlayerProjectServices::loadAudioFileItemIntoBatchProcessor(const XAudioGenerator& source,
                                                                              const CfURL* url,
                                                                              const XAudioSelection* selection) {
  Ref<XAudioDocsListController> list = listOf(source);
  // Unlike handOff with batchProcessor, which passes the URL on, this resolves the item first and
  // loads that very item.
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByImportedURL(url);
  // A URL the list does not know is an error code, while a missing list has already thrown one
  // line earlier.
  if (!item) return kCXErrIErr;
  return list->loadItemIntoBatchProcessor(item, false, -1, selection);
}

Ref<CfURL> XAudioFilePlayerProjectServices::audioFileFromSelection(
    const XAudioGenerator& source, XPhysicalAudioFile* physicalFile, uint32_t audioFileTypeID,
    std::string_view preferredFileName, const XAudioSelection* selection, int32_t loadSelectorID, bool itIsANewFile) {
  // The selector goes through as a plain number, which is why the link's constants must equal the
  // list's.
  return listOf(source)->audioFileFromSelectionWithOptions(physicalFile, audioFileTypeID, preferredFileName, selection,
                                                           loadSelectorID, itIsANewFile);
}

void XAudioFilePlayerProjectServices::openAudioFile(const XAudioGenerator& source, const CfRef& userData,
                                                    int64_t selectorID) {
  // The selector is again passed unchanged; kOpenAlsoIntoAudioEditor means the same on both sides
  // thanks to the check at the top.
  listOf(source)->openAudioFile(userData, selectorID);
}

Ref<CfURL> XAudioFilePlayerProjectServices::newAudioFile(const XAudioGenerator& source) {
  return listOf(source)->newAudioFile();
}

Ref<CfURL> XAudioFilePlayerProjectServices::newAudioFile(const XAudioGenerator& source,
                                                         XPhysicalAudioFile* physicalFile,
                                                         std::string_view preferredFileName) {
  return listOf(source)->newAudioFile(physicalFile, preferredFileName);
}

void XAudioFilePlayerProjectServices::addAudioFile(const XAudioGenerator& source, const CfURL* url) {
  listOf(source)->addAudioFile(url);
}

bool XAudioFilePlayerProjectServices::loadAudioFileIntoAudioEditor(const XAudioGenerator& source, const CfURL* url) {
  // The list answers with an object or null, and only whether there was one reaches the player.
  return static_cast<bool>(listOf(source)->loadAudioFileIntoAudioEditorByURL(url));
}

OSStatus XAudioFilePlayerProjectServices::exportAndReplaceSourceAudioFile(const XAudioGenerator& source,
                                                                          XPhysicalAudioFile* physicalFile,
                                                                          bool askBeforeOverwrite) {
  return listOf(source)->exportAndReplaceSourceAudioFile(physicalFile, askBeforeOverwrite);
}

bool XAudioFilePlayerProjectServices::hasAudioProject(const XAudioGenerator& source) const {
  // The question to ask before any method that goes through projectOf; a source can have a list
  // and still no project of its own set, which followProjectOfDocsList can mend.
  return static_cast<bool>(source.audioProject());
}

Ref<CfURL> XAudioFilePlayerProjectServices::audioFilesFolderURL(const XAudioGenerator& source) const {
  return projectOf(source)->audioFilesFolderURL();
}

bool XAudioFilePlayerProjectServices::exportAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* file,
                                                      const XAudioSelection* selection, uint32_t destAudioFileTypeID) {
  // The empty third argument leaves that choice to the project; the player supplies only the file,
  // the selection and the type.
  return projectOf(source)->exportAudioFile(file, selection, {}, destAudioFileTypeID);
}

bool XAudioFilePlayerProjectServices::exportAudioFileToMonoFiles(const XAudioGenerator& source,
                                                                 XPhysicalAudioFile* file,
                                                                 uint32_t destAudioFileTypeID) {
  return projectOf(source)->exportAudioFileToMonoFiles(file, {}, destAudioFileTypeID);
}

bool XAudioFilePlayerProjectServices::exportAsITunesPlus(const XAudioGenerator& source, XPhysicalAudioFile* file) {
  return projectOf(source)->exportAsITunesPlus(file);
}

bool XAudioFilePlayerProjectServices::exportAudioFileOver(const XAudioGenerator& source, XPhysicalAudioFile* file,
                                                          const CfURL* replacing) {
  // The two-argument form picks the project's overload that takes a URL, a different call from the
  // export with a selection above.
  return projectOf(source)->exportAudioFile(file, replacing);
}

bool XAudioFilePlayerProjectServices::exportAsPCMAudioFile(const XAudioGenerator& source, XPhysicalAudioFile* file,
                                                           const XAudioSelection* selection, const CfURL* destURL,
                                                           uint32_t destAudioFileType,
                                                           const AudioStreamBasicDescription* asbd,
                                                           const XAudioFileExportPrms* prms) {
  // Everything the player chose is forwarded as given, null pointers included, so what a null
  // means is decided by the project.
  return projectOf(source)->exportAsPCMAudioFile(file, selection, destURL, destAudioFileType, asbd, prms);
}

bool XAudioFilePlayerProjectServices::exportAudioFiles(const XAudioGenerator& source,
                                                       const std::vector<Ref<XPhysicalAudioFile>>& files,
                                                       const std::vector<std::string>& preferredFileNames,
                                                       uint32_t destAudioFileTypeID, const CfURL* destFolderURL,
                                                       const XExportAudioFileCustomViewController* settings) {
  return projectOf(source)->exportAudioFiles(files, preferredFileNames, destAudioFileTypeID, destFolderURL, settings);
}

void XAudioFilePlayerProjectServices::install() noexcept {
  // Created at the first call and kept until the program ends, so the pointer given to the link
  // stays good; later calls install the same object.
  static XAudioFilePlayerProjectServices services;
  XAudioFilePlayerProjectLink::install(&services);
}
