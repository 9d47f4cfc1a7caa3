// The documents list as the audio editor's counterpart: whether its files
// may close and what becomes of their unsaved edits, closing and saving them
// all, the loaded-audio-files menu commands and double clicks on items.
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAlerts.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListAudioInputRecorderItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/model/XAudioFileEditor.h"

using docslistalerts::localized;

// ---------------------------------------------------------------------------
// Closing

bool XAudioDocsListController::canCloseAll() { return canCloseAllFilesOnAudioEditor(); }

// Not a plain query: depending on the answer it saves or reverts edits, and the review path also
// empties the editor. False means the person canceled or one file could not be dealt with, so the
// caller must leave the editor as it is.
bool XAudioDocsListController::canCloseAllFilesOnAudioEditor() {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  if (!editor) return true;
  // The question is for edited files only.
  if (!editor->hasEditedAudioFiles()) return true;
  // The players are taken before the question and held by reference, so the loops below run over a
  // fixed list whatever the save and discard steps do to the editor's own.
  const std::vector<Ref<XAudioFilePlayer>> players = editor->audioFilePlayerList();
  switch (editor->askReviewChanges()) {
    case kAlertFirstButtonReturn:
      // Each file gets its own question through editorCanCloseAudioFile. The first refusal ends
      // the loop: with three players and a refusal on the second, the first stays saved or
      // reverted, the third is not asked about, and no player is removed.
      for (const auto& p : players)
        if (!editorCanCloseAudioFile(p->audioFileURL().get())) return false;
      // Removal waits until the whole loop has passed, so a refusal halfway leaves all files
      // loaded.
      editor->removeAllAudioFilePlayers();
      return true;
    case kAlertSecondButtonReturn: return false;
    case kAlertThirdButtonReturn:
      // Discarding asks nothing per file. The players stay loaded on this path;
      // closeAllAudioFilesOnAudioEditor removes them once it gets true.
      for (const auto& p : players)
        if (!editorWillDiscardAudioFile(p->audioFileURL().get())) return false;
      return true;
    default: return true;
  }
}

// The question for a single file. Its three answers lead to saving, keeping the file open, or
// reverting, and the result of the save or revert becomes the permission to close, so a failed
// save keeps the file open.
bool XAudioDocsListController::editorCanCloseAudioFile(const CfURL* url) {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  if (!editor) return true;
  switch (editor->askSaveChanges(url)) {
    case kAlertFirstButtonReturn: return editorWillCloseAudioFile(url);
    case kAlertSecondButtonReturn: return false;
    case kAlertThirdButtonReturn: return editorWillDiscardAudioFile(url);
    default: return true;
  }
}

bool XAudioDocsListController::editorWillCloseAudioFile(const CfURL* url) { return editorSaveAudioFile(url); }

bool XAudioDocsListController::editorSaveAudioFile(const CfURL* url) {
  // A delegate that handles saving replaces the code below: its result is final and the player is
  // not touched here. A URL without an item in the list has nothing to hand over and counts as
  // saved.
  if (delegate_ && delegate_->respondsToSaveAudioFileOnAudioEditor()) {
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(url);
    return !item || delegate_->saveAudioFileOnAudioEditor(this, item.get());
  }
  Ref<XAudioFileEditor> editor = audioFileEditor();
  Ref<XAudioFilePlayer> player = editor ? editor->audioFilePlayerByURL(url) : Ref<XAudioFilePlayer>();
  // Without a player the editor holds no edits for this URL, so closing may go on.
  if (!player) return true;
  Ref<XError> error;
  if (player->saveChanges(&error)) return true;
  const std::string explanation = localized("Use the export functions to save your edits.");
  // The alert takes the text and code of the player's error when there is one, and a general
  // message with kCXErrIErr otherwise. The explanation is the same in both cases.
  if (error)
    docslistalerts::warn(error->localizedDescription(), explanation, error->code());
  else
    docslistalerts::warn(localized("ERROR: It was not possible to save the audio file."), explanation, kCXErrIErr);
  // This false passes unchanged through editorWillCloseAudioFile and editorCanCloseAudioFile,
  // which is how a failed save stops a close.
  return false;
}

// Built like editorSaveAudioFile: the delegate comes first, then the player, and a missing item or
// player counts as done. False means that the revert or the delegate failed.
bool XAudioDocsListController::editorWillDiscardAudioFile(const CfURL* url) {
  if (delegate_ && delegate_->respondsToDiscardAudioFileOnAudioEditor()) {
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(url);
    return !item || delegate_->discardAudioFileOnAudioEditor(this, item.get());
  }
  Ref<XAudioFileEditor> editor = audioFileEditor();
  Ref<XAudioFilePlayer> player = editor ? editor->audioFilePlayerByURL(url) : Ref<XAudioFilePlayer>();
  return !player || player->revert();
}

void XAudioDocsListController::closeAllAudioFilesOnAudioEditor() {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  // The permission must come first, since removing the players would take their edits along. After
  // the review path the editor has already been emptied and this call finds nothing left to
  // remove.
  if (editor && canCloseAllFilesOnAudioEditor()) editor->removeAllAudioFilePlayers();
}

void XAudioDocsListController::closeCurrentAudioFileOnAudioEditor() {
  // The current player may be the placeholder of an empty editor; closeAudioFilesOnAudioEditor
  // sorts that case out.
  if (Ref<XAudioFileEditor> editor = audioFileEditor()) closeAudioFilesOnAudioEditor(editor->currentAudioFilePlayer());
}

bool XAudioDocsListController::closeAudioFilesOnAudioEditor(const Ref<XAudioFilePlayer>& player) {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  // The placeholder player of an empty editor has no file to close.
  if (!editor || !player || editor->audioFilePlayerIndex(player.get()) == XAudioFileEditor::kNotFound) return true;
  // The player is removed after its edits were saved or reverted. A refusal leaves it in the
  // editor.
  if (editorCanCloseAudioFile(player->audioFileURL().get())) editor->removeByAudioFilePlayer(player);
  return true;
}

void XAudioDocsListController::saveAllAudioFilesOnAudioEditor() {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  if (!editor) return;
  const std::vector<Ref<XAudioFilePlayer>> players = editor->audioFilePlayerList();
  for (size_t i = 0; i < players.size(); ++i) {
    if (!players[i]->edited()) continue;
    if (editorSaveAudioFile(players[i]->audioFileURL().get())) continue;
    // A failure on the last player ends the loop without a question, as nothing is left to go on
    // with. With three players, a failure at i = 1 asks whether to continue, and one at i = 2 just
    // stops.
    if (i + 1 == players.size()) break;
    if (docslistalerts::ask(localized("Do you wish to continue?"), "", {"OK", "Cancel"}) != kAlertFirstButtonReturn)
      break;
  }
}

// ---------------------------------------------------------------------------
// Menu commands and double clicks

void XAudioDocsListController::loadAudioFileIntoAudioEditorByMenuItemCmd(const XAudioDocsListMenuEntry* sender) {
  loadAudioFileByMenuItemCmd(sender, kLoadAlsoIntoAudioEditorSelectorID);
}

void XAudioDocsListController::appendAudioFileIntoAudioCDLayoutByMenuItemCmd(const XAudioDocsListMenuEntry* sender) {
  loadAudioFileByMenuItemCmd(sender, kAddRegionToAudioCDLayoutSelectorID);
}

void XAudioDocsListController::insertAudioFileIntoAudioCDLayoutByMenuItemCmd(const XAudioDocsListMenuEntry* sender) {
  loadAudioFileByMenuItemCmd(sender, kInsertIntoAudioCDLayoutSelectorID);
}

void XAudioDocsListController::loadAudioFileIntoAudioCDLayoutReplacingByMenuItemCmd(
    const XAudioDocsListMenuEntry* sender) {
  loadAudioFileByMenuItemCmd(sender, kReplaceAudioCDRegionSelectorID);
}

void XAudioDocsListController::loadAudioFileIntoBatchProcessorByMenuItemCmd(const XAudioDocsListMenuEntry* sender) {
  loadAudioFileByMenuItemCmd(sender, kLoadAlsoIntoBatchProcessorSelectorID);
}

// Shared by the menu commands above, which differ only in selectorID. The sender's tag identifies
// the file among the items of type 4; a tag that no longer leads to an audio file item ends the
// command silently.
void XAudioDocsListController::loadAudioFileByMenuItemCmd(const XAudioDocsListMenuEntry* sender, int64_t selectorID) {
  if (!sender) return;
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(itemByType(4, sender->tag).get());
  if (!item) return;
  Ref<XAudioDocsListAudioFileItem> file = Ref<XAudioDocsListAudioFileItem>::retain(item);
  Ref<XAudioCDLayout> layout = audioCDLayout();
  switch (selectorID) {
    case kLoadAlsoIntoAudioEditorSelectorID: loadItemIntoAudioFileEditor(file); break;
    case kLoadAlsoIntoAudioCDLayoutSelectorID:
    // The index -1 makes placeOnAudioCDLayout append after the existing regions.
    case kAddRegionToAudioCDLayoutSelectorID: loadItemIntoAudioCDLayout(file, nullptr, -1); break;
    case kLoadAlsoIntoBatchProcessorSelectorID: loadItemIntoBatchProcessor(file); break;
    case kInsertIntoAudioCDLayoutSelectorID:
      // Inserts at the position of the current region. A negative index would append instead, and
      // without a layout nothing happens.
      if (layout) loadItemIntoAudioCDLayout(file, nullptr, layout->currentAudioCDRegionIndex());
      break;
    case kReplaceAudioCDRegionSelectorID:
      // Replacing goes straight to the layout with the item's current file, past the import and
      // the regions question of loadItemIntoAudioCDLayout.
      if (layout) layout->replaceAudioCDRegion(layout->currentAudioCDRegionIndex(), file->currentURL().get());
      break;
    default: ReportError("WRONG selectorID in loadAudioFileByMenuItemCmd", kCXErrParam); break;
  }
}

void XAudioDocsListController::doubleClickOnItem(const CfRef& item) {
  // The base class handles the double click first, so its part takes place even when there is no
  // project to switch.
  XOutlineViewListController::doubleClickOnItem(item);
  Ref<XAudioProjectDocument> project = audioProject();
  if (!project) return;
  // The view numbers match those of the drop handlers: 1 for the audio editor and 2 for the CD
  // layout, with 0 for inputs, instruments and recorders. An item of none of these types leaves
  // the main view alone.
  CfObject* o = item.get();
  if (dynamic_cast<XAudioDocsListAudioInputItem*>(o) || dynamic_cast<XAudioDocsListVirtualInstrumentItem*>(o) ||
      dynamic_cast<XAudioDocsListAudioInputRecorderItem*>(o))
    project->switchProjectMainView(0);
  else if (dynamic_cast<XAudioDocsListAudioCDLayoutItem*>(o))
    project->switchProjectMainView(2);
  else if (dynamic_cast<XAudioDocsListAudioEditorItem*>(o))
    project->switchProjectMainView(1);
}
