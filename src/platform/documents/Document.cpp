/*
 * Carries the save, revert and close commands through the panels to the subclass's reading and
 * writing hooks. Every save ends in saveToURL, which writes first and changes the file URL and
 * change count only on success, so a failed write leaves both as they were. The mutex covers the
 * URL, the name and the undo manager, but not the change count.
 */
#include "platform/documents/Document.h"

#include <filesystem>

#include "platform/documents/DocumentPanels.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"

Document::Document() : undoManager_(makeRef<UndoManager>()) {}

Document::~Document() = default;

Ref<CfURL> Document::fileURL() const {
  std::lock_guard<std::mutex> g(guard_);
  return fileURL_;
}

void Document::setFileURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  fileURL_ = url;
}

std::string Document::displayName() const {
  // Fetched before taking the lock below: fileURL() locks the same non-recursive mutex and would
  // deadlock inside it.
  Ref<CfURL> url = fileURL();
  if (!url) {
    std::lock_guard<std::mutex> g(guard_);
    return displayName_.empty() ? "Untitled" : displayName_;
  }
  // Only the last extension goes: "Song.v2.brevproject" shows as "Song.v2".
  return std::filesystem::path(url->path()).stem().string();
}

void Document::setDisplayName(const std::string& name) {
  std::lock_guard<std::mutex> g(guard_);
  displayName_ = name;
}

void Document::updateChangeCount(ChangeType change) {
  switch (change) {
    case ChangeType::done: ++changeCount_; break;
    // The count may go below zero: undoing a change after a save takes it from 0 to -1, which
    // still counts as edited, and redoing it as done returns it to 0.
    case ChangeType::undone: --changeCount_; break;
    case ChangeType::cleared: changeCount_ = 0; break;
  }
}

Ref<UndoManager> Document::undoManager() const {
  std::lock_guard<std::mutex> g(guard_);
  return undoManager_;
}

void Document::setUndoManager(const Ref<UndoManager>& undoManager) {
  std::lock_guard<std::mutex> g(guard_);
  undoManager_ = undoManager;
}

bool Document::saveDocument() {
  // This reference keeps the old URL alive while the save replaces the member.
  Ref<CfURL> url = fileURL();
  if (!url) return runSavePanelAndSave(SaveOperation::saveAs);
  switch (confirmSaveOver(url.get())) {
    case SaveOverAnswer::replace: break;
    case SaveOverAnswer::saveElsewhere: return runSavePanelAndSave(SaveOperation::saveAs);
    case SaveOverAnswer::cancel: return false;
  }
  std::string error;
  if (saveToURL(url.get(), SaveOperation::save, &error)) return true;
  saveFailed(url.get(), error);
  return false;
}

void Document::saveFailed(const CfURL* url, const std::string& error) {
  SystemLogf("[Document save] %s: %s", url ? url->path().c_str() : "", error.c_str());
}

bool Document::saveDocumentAs() { return runSavePanelAndSave(SaveOperation::saveAs); }

bool Document::saveDocumentTo() { return runSavePanelAndSave(SaveOperation::saveTo); }

bool Document::runSavePanelAndSave(SaveOperation operation) {
  DocumentPanels* panels = DocumentPanels::installed();
  if (!panels) return false;
  DocumentPanels::SavePanelRequest request;
  request.title = operation == SaveOperation::saveTo   ? "Save To"
                  : operation == SaveOperation::saveAs ? "Save As"
                                                       : "Save";
  request.directory = savePanelDirectory();
  request.proposedName = displayName();
  request.allowedExtension = fileExtension();
  std::optional<std::string> chosen = panels->runSavePanel(request);
  // An empty path is treated like a cancelled panel.
  if (!chosen || chosen->empty()) return false;
  // With "brevproject" allowed, "Song" becomes "Song.brevproject" and "Song.txt" becomes
  // "Song.txt.brevproject". The comparison is case-sensitive, so "Song.BREVPROJECT" gets the
  // suffix too.
  std::filesystem::path path(*chosen);
  // The panel allows one type: a name typed without it gets it.
  if (path.extension() != "." + request.allowedExtension) path += "." + request.allowedExtension;
  Ref<CfURL> url = CfURL::fromFilePath(path.string(), true);
  if (!url) return false;
  std::string error;
  if (saveToURL(url.get(), operation, &error)) return true;
  saveFailed(url.get(), error);
  return false;
}

bool Document::saveToURL(const CfURL* url, SaveOperation operation, std::string* error) {
  if (!url) {
    if (error) *error = "no file to save to";
    return false;
  }
  std::string failure;
  if (!writeToURL(url, operation, &failure)) {
    // A subclass may fail without giving a reason; the caller still gets a text to log.
    if (error) *error = failure.empty() ? "the document could not be written" : failure;
    return false;
  }
  if (operation != SaveOperation::saveTo) {
    // The cast is needed because fileURL_ refers to a non-const CfURL.
    setFileURL(Ref<CfURL>::retain(const_cast<CfURL*>(url)));
    updateChangeCount(ChangeType::cleared);
  }
  didSave(url, operation);
  return true;
}

bool Document::revertDocumentToSaved() {
  Ref<CfURL> url = fileURL();
  DocumentPanels* panels = DocumentPanels::installed();
  // The question comes last, so nobody is asked when there is no file to go back to.
  if (!url || !panels || !panels->askRevert(displayName())) return false;
  std::string error;
  if (!revertToContentsOfURL(url.get(), &error)) {
    SystemLogf("[Document revert] %s: %s", url->path().c_str(), error.c_str());
    return false;
  }
  // Reached only after a successful read; a failed revert leaves the document marked as edited.
  updateChangeCount(ChangeType::cleared);
  return true;
}

bool Document::canClose() {
  if (!isDocumentEdited()) return true;
  DocumentPanels* panels = DocumentPanels::installed();
  // With nobody to ask, refusing to close keeps the unsaved changes.
  if (!panels) return false;
  switch (panels->askSaveChanges(displayName())) {
    // A cancelled save panel or a failed write answers false here, so the document stays open.
    case DocumentPanels::SaveChangesAnswer::save: return saveDocument();
    case DocumentPanels::SaveChangesAnswer::dontSave: return true;
    case DocumentPanels::SaveChangesAnswer::cancel: return false;
  }
  return false;
}

void Document::close() {}
