#pragma once
// A document kept in one file (or package) on disk: its file URL, the name
// shown for it, the count of changes since it was last saved or read, its
// undo manager, and the commands that save, save as, save to and revert it.
// Saving is only ever asked for: there is no autosave and no version store.
// Subclasses read and write the content; the panels and questions go
// through DocumentPanels. Main thread only.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/corefoundation/CfObject.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class UndoManager;

class Document : public CfObject {
public:
  enum class SaveOperation { save = 0, saveAs = 1, saveTo = 2 };
  enum class ChangeType { done, undone, cleared };
  // What a plain save does when the file may not be replaced unasked.
  enum class SaveOverAnswer { replace, saveElsewhere, cancel };

  Document();

  // The file the document was read from or last saved as (save to does
  // not move it); null while the document is untitled.
  Ref<CfURL> fileURL() const;
  virtual void setFileURL(const Ref<CfURL>& url);
  // The file's name without extension; while untitled, the name given with
  // setDisplayName, else "Untitled".
  virtual std::string displayName() const;
  // The document controller names new documents; empty gives the default back.
  void setDisplayName(const std::string& name);

  // The one file type of the document, its extension without the dot.
  virtual std::string fileExtension() const = 0;

  // Edited while the count is not zero; undoing the last change makes it
  // clean again.
  virtual void updateChangeCount(ChangeType change);
  int64_t changeCount() const noexcept { return changeCount_; }
  bool isDocumentEdited() const noexcept { return changeCount_ != 0; }

  Ref<UndoManager> undoManager() const;
  void setUndoManager(const Ref<UndoManager>& undoManager);

  // The commands. Each answers whether the document was written; a
  // cancelled panel answers false and changes nothing. A plain save of an
  // untitled document runs the save-as panel.
  bool saveDocument();
  bool saveDocumentAs();
  bool saveDocumentTo();
  // Writes to the URL for the operation: save and save as then hold the
  // document at the URL and clear its change count; save to changes
  // neither. False, with the text in *error, when the write failed.
  bool saveToURL(const CfURL* url, SaveOperation operation, std::string* error = nullptr);
  // Asks, then reads the saved file again; false when declined or failed.
  bool revertDocumentToSaved();

  // Whether the document may close now: an edited one asks Save, Don't
  // Save or Cancel; Save saves (running the panel when untitled) and
  // answers whether that worked.
  bool canClose();
  // Closing after canClose (or without asking): releases the content.
  virtual void close();

  // The folder the save panel opens in; empty for the panel's own.
  virtual std::string savePanelDirectory() const { return {}; }

protected:
  ~Document() override;

  // The whole content written at the URL (replacing what is there only
  // once complete); the current file URL is still the old one.
  virtual bool writeToURL(const CfURL* url, SaveOperation operation, std::string* error) = 0;
  // The content read from the URL; false leaves the document as it was.
  virtual bool revertToContentsOfURL(const CfURL* url, std::string* error) = 0;
  // A save command whose write failed, with the text of writeToURL: logged
  // here; a subclass also tells the person.
  virtual void saveFailed(const CfURL* url, const std::string& error);
  // Asked before a plain save writes over the document's own file: replace
  // it, run the save-as panel instead, or save nothing.
  virtual SaveOverAnswer confirmSaveOver(const CfURL* url) {
    (void)url;
    return SaveOverAnswer::replace;
  }
  // Called after a successful write, once the file URL and change count
  // say what the operation made of the document.
  virtual void didSave(const CfURL* url, SaveOperation operation) {
    (void)url;
    (void)operation;
  }

private:
  bool runSavePanelAndSave(SaveOperation operation);

  mutable std::mutex guard_;
  Ref<CfURL> fileURL_;
  Ref<UndoManager> undoManager_;
  std::string displayName_;
  int64_t changeCount_ = 0;
};
