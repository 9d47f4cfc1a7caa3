#pragma once
// What the documents list asks of the project window and the desktop: the
// menus it builds (as plain descriptions the window turns into menus), the
// rename sheet, the file manager, and the questions of its delegate. The
// window issues implement them; tests script them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioDocsListAudioFileItem;
class XAudioDocsListController;

// One entry of a menu the list builds: its title, its action (the
// operation's name), its target (null: none) and its tag.
struct XAudioDocsListMenuEntry {
  std::string title;
  std::string action;
  CfRef target;
  int64_t tag = 0;
  bool enabled = true;
  std::string keyEquivalent;
};

struct XAudioDocsListMenu {
  std::string title;
  std::vector<XAudioDocsListMenuEntry> entries;
};

// The rename sheet over the project window.
class XAudioDocsListRenameSheet {
public:
  virtual ~XAudioDocsListRenameSheet() = default;
  // Runs the sheet with the prompt and the item's name in the title field;
  // answers 1000 (OK, with *newTitle set) or 1001 (Cancel).
  virtual int64_t runRenameSheet(const std::string& prompt, std::string* newTitle) = 0;
};

// The desktop's file manager.
class XAudioDocsListWorkspace {
public:
  virtual ~XAudioDocsListWorkspace() = default;
  virtual void activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) = 0;
};

// The list's delegate (the project document). Every question answers NO
// unless the delegate says otherwise.
class XAudioDocsListControllerDelegate {
public:
  virtual ~XAudioDocsListControllerDelegate() = default;
  virtual bool alwaysShowSourceFilePath(XAudioDocsListController*) { return false; }
  virtual bool shouldRestoreLastProjectAudioFiles(XAudioDocsListController*) { return false; }
  virtual bool shouldRestoreLastProjectAudioFilesOnEditor(XAudioDocsListController*) { return false; }
  virtual bool shouldRestoreLastProjectBatchProcessor(XAudioDocsListController*) { return false; }
  // Optional: the delegate saves, or discards, an editor file's changes
  // itself (answering YES when done); the list asks only a delegate that
  // says it does.
  virtual bool respondsToSaveAudioFileOnAudioEditor() const { return false; }
  virtual bool saveAudioFileOnAudioEditor(XAudioDocsListController*, XAudioDocsListAudioFileItem*) { return false; }
  virtual bool respondsToDiscardAudioFileOnAudioEditor() const { return false; }
  virtual bool discardAudioFileOnAudioEditor(XAudioDocsListController*, XAudioDocsListAudioFileItem*) { return false; }
};
