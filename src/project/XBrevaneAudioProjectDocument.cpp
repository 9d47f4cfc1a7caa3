/*
 * Cut, copy and paste are answered by the audio file editor, and other commands by the base class.
 */
#include "project/XBrevaneAudioProjectDocument.h"

#include "project/XAudioDocsListController.h"
#include "ui/editor/model/XAudioFileEditor.h"

bool XBrevaneAudioProjectDocument::validateMenuItem(const std::string& action, bool* hidden) const {
  if (action == "cut:" || action == "copy:" || action == "paste:") {
    if (hidden) *hidden = false;
    Ref<XAudioDocsListController> list = docsListController();
    Ref<XAudioFileEditor> editor = list ? list->audioFileEditor() : Ref<XAudioFileEditor>();
    // Without a list there is no editor either; both that and another main view disable the item.
    if (currentViewID() != 1 || !editor) return false;
    return action == "paste:" ? editor->canPaste() : editor->canCutCopy();
  }
  return XAudioProjectDocument::validateMenuItem(action, hidden);
}
