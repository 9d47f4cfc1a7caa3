#pragma once
// The commands of the documents pane's row menus and of its selection
// menu, and the rule that enables their entries. A row command acts on the
// item of the row its entry is tagged with and, when that row is selected,
// on every selected item of the same kind; a selection command acts on the
// table's selection. All work is the documents list controller's and the
// project document's; this class decides which items are passed, in which
// order, when a loop stops and what the user is told. No widgets: the pane
// forwards its menu actions here.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class XAudioDocsListAudioFileItem;
class XAudioDocsListController;

class XAudioDocsListItemCommands {
public:
  XAudioDocsListItemCommands();
  ~XAudioDocsListItemCommands();
  XAudioDocsListItemCommands(const XAudioDocsListItemCommands&) = delete;
  XAudioDocsListItemCommands& operator=(const XAudioDocsListItemCommands&) = delete;

  // The list whose outline is the documents table; null detaches (the
  // commands then change nothing).
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  const Ref<XAudioDocsListController>& docsListController() const noexcept { return list_; }
  // The pane's remove button, which the selection's remove entry sends.
  void setRemoveDocButtonAction(std::function<void()> action) { removeDocButton_ = std::move(action); }

  // The item shown at the row (a root or a list item), or null.
  Ref<CfObject> itemAtRow(int64_t row) const;
  // Selected live inputs, recorders, instruments and audio files.
  int64_t numOfSelectedRemovableItems() const;

  // Row commands; the row is the entry's tag (negative: no tag).
  void itemRemove(int64_t row);
  void itemRename(int64_t row);
  void itemExport(int64_t row);
  void itemOpenEditor(int64_t row);
  void itemAddToAudioCDLayout(int64_t row);
  void itemAddToBatchProcessor(int64_t row);
  void itemImportIntoProject(int64_t row);
  void itemReloadSourceFile(int64_t row);
  void itemSaveReplacingSourceFile(int64_t row);
  void itemReplaceProjectFile(int64_t row);
  void itemShowOnTheFinder(int64_t row);

  // Selection commands.
  void selItemRemove();
  void selItemRename();
  void selItemExport();
  void selItemOpenEditor();
  void selItemAddToAudioCDLayout();
  void selItemAddToBatchProcessor();
  void selItemImportIntoProject();
  void selItemReloadSourceFile();
  void selItemShowOnTheFinder();
  void selItemReplaceProjectFile();
  void selItemSaveReplacingSourceFile();

  // Whether the entry of that action (its selector's name, "itemExport:")
  // and tag is enabled; any action not listed is.
  bool validateMenuItem(std::string_view action, int64_t tag) const;
  // Sends the action's command; false for an action not listed here.
  bool perform(std::string_view action, int64_t tag);

private:
  enum class Load { Editor, CDLayout, BatchProcessor };
  // The audio-file item at the row, or null.
  Ref<XAudioDocsListAudioFileItem> audioFileItemAtRow(int64_t row) const;
  bool isRowSelected(int64_t row) const;
  std::vector<Ref<XAudioDocsListAudioFileItem>> selectedAudioFiles() const;
  // The row's audio file, widened to the selected audio files when its row is selected.
  std::vector<Ref<XAudioDocsListAudioFileItem>> audioFilesOfRow(int64_t row) const;
  void loadEach(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items, Load into);
  void importEach(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items);
  void exportItems(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items);
  // The one selected audio file for a command of one item; alerts otherwise.
  Ref<XAudioDocsListAudioFileItem> singleSelectedAudioFile(std::string_view noneText) const;

  Ref<XAudioDocsListController> list_;
  std::function<void()> removeDocButton_;
};
