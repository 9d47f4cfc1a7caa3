/*
 * Answers the editor views' questions about the surroundings of a sound source. Most calls start
 * from the source, fetch its project or documents list, and pass the request on; a missing project
 * or list is an ordinary case here, answered with false, null or an error code instead of an
 * exception. The object keeps no state, so one instance serves every source.
 */
#include "project/XAudioEditorProjectServices.h"

#include "audiofile/XAudioFileFactory.h"
#include "core/CXException.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfArray.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/XAudioProjectKeyDownResponder.h"

// False tells the caller that nobody has shown the error, because the source is in no project.
bool XAudioEditorProjectServices::presentError(const XAudioGenerator& source, const XError& error) {
  Ref<XAudioProjectDocument> project = source.audioProject();
  if (!project) return false;
  project->presentError(error);
  return true;
}

bool XAudioEditorProjectServices::keyDown(const XAudioGenerator& source, const CfRef& sender, const XKeyEvent& event) {
  Ref<XAudioProjectDocument> project = source.audioProject();
  // The cast of a null project gives null, so one test covers both a source without a project and
  // a project that handles no keys.
  auto* responder = dynamic_cast<XAudioProjectKeyDownResponder*>(project.get());
  return responder && responder->keyDown(sender, event);
}

Ref<XAudioFileFactory> XAudioEditorProjectServices::currentAudioProjectFactory() const {
  // Goes by the current project, not by the project of a source, so the answer can change as the
  // user switches projects.
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject();
  return project ? project->audioFileFactory() : Ref<XAudioFileFactory>();
}

void XAudioEditorProjectServices::shareDocsList(XAudioGenerator& to, const XAudioGenerator& from) {
  // Hands over whatever the giver has: if it has no list, null is set on the receiver too.
  to.setDocsListController(from.docsListController());
}

Ref<CfURL> XAudioEditorProjectServices::importedAudioFileByItemName(const XAudioGenerator& source,
                                                                    const Ref<CfString>& name) {
  Ref<XAudioDocsListController> list = source.docsListController();
  Ref<CfURL> url = list ? list->audioFileURLByFileName(name) : Ref<CfURL>();
  // The name is first resolved to a URL and only a found URL is imported, so an unknown name
  // changes nothing in the project.
  return url ? list->importAudioFileIntoProject(url.get()) : Ref<CfURL>();
}

Ref<CfArray> XAudioEditorProjectServices::currentlyDraggedObjects(const XAudioGenerator& source) const {
  Ref<XAudioDocsListController> list = source.docsListController();
  return list ? list->currentlyDraggedObjects() : Ref<CfArray>();
}

std::vector<Ref<CfURL>> XAudioEditorProjectServices::acceptableURLsFromPasteboard(const QMimeData* data) const {
  return XAudioDocsListController::acceptableURLsFromPasteboard(data);
}

bool XAudioEditorProjectServices::isValidAudioFileItem(const CfObject* object) const {
  // Null and objects of other classes fail the cast and count as not valid.
  auto* item = dynamic_cast<const XAudioDocsListAudioFileItem*>(object);
  return item && item->isValid();
}

OSStatus XAudioEditorProjectServices::loadItemIntoAudioFileEditor(const XAudioGenerator& source, const CfRef& item) {
  Ref<XAudioDocsListController> list = source.docsListController();
  Ref<XAudioDocsListAudioFileItem> fileItem = refCast<XAudioDocsListAudioFileItem>(item);
  // One code covers both a source without a list and an item that is no audio-file item.
  if (!list || !fileItem) return kCXErrNilP;
  return list->loadItemIntoAudioFileEditor(fileItem);
}

void XAudioEditorProjectServices::install() noexcept {
  // Static, so the address handed to the link outlives this call; installing again hands over the
  // same object.
  static XAudioEditorProjectServices services;
  XAudioEditorProjectLink::install(&services);
}
