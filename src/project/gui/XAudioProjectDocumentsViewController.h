#pragma once
// The documents pane of the project window: the documents outline with its
// add and remove buttons, the add menu, the row menus of the item kinds, and
// which roots are expanded in the project's restore record. Every command
// goes to the documents list.
//
// Main thread only. The documents list is held weakly.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"
#include "project/gui/XAudioDocsListOutlineView.h"
#include "ui/controls/XButton.h"

class CfURL;
class QAction;
class QMenu;
class XAudioDocsListController;
class XAudioDocsListItemCommands;
class XTableHeader;
struct Notification;

class XAudioProjectDocumentsViewController : public CfObject, public XAudioProjectClient {
public:
  XAudioProjectDocumentsViewController();

  // Builds the pane on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  void viewDidLoad();

  QWidget* backSquareContainer() const { return backSquareContainer_; }
  XAudioDocsListOutlineView* documentsTable() const { return documentsTable_; }
  QAction* instrumentsMenu() const { return instrumentsMenu_; }
  XButton* addDocButton() const { return addDocButton_; }
  XButton* removeDocButton() const { return removeDocButton_; }
  QMenu* addDocButtonMenu() const { return addDocButtonMenu_.get(); }
  QWidget* docTableHeaderViewContainer() const { return docTableHeaderViewContainer_; }
  QWidget* header2Container() const { return header2Container_; }
  QMenu* audioFileItemMenu() const { return audioFileItemMenu_.get(); }
  QMenu* audioInputItemMenu() const { return audioInputItemMenu_.get(); }
  QMenu* virtualInstrumentsItemMenu() const { return virtualInstrumentsItemMenu_.get(); }
  QMenu* audioInputRecorderItemMenu() const { return audioInputRecorderItemMenu_.get(); }
  // The row menu of an item type (1 to 4); null for the others.
  QMenu* rowMenuForType(int32_t type) const;

  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);

  // Restore record.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  void expandRootItemByType(int32_t type);
  // Lets the person choose audio files: with true each is loaded into the
  // editor, else they are added at the selected audio file (or appended).
  void loadAudioFile(bool intoEditor);
  // What loadAudioFile does with the chosen files.
  void loadChosenAudioFiles(bool intoEditor, const std::vector<Ref<CfURL>>& urls);
  void loadAudioFilesByURLs(const std::vector<Ref<CfURL>>& urls, int64_t index);

  void setupInstrumentsMenu();
  void newAUInstrument(QObject* sender);

  // Add menu.
  void openAudioFile(QObject* sender);
  void openAudioFileOnEditor(QObject* sender);
  void openAudioFileOnAudioCDLayout(QObject* sender);
  void openAudioFileOnBatchProcessor(QObject* sender);
  void newAudioFile(QObject* sender);
  void newAudioInput(QObject* sender);
  void newInputRecorder(QObject* sender);
  void importMonoToStereo(QObject* sender);
  void importBinaryAudioFile(QObject* sender);
  // A sample from a hardware sampler, received into the project.
  void midiSDSReceive(QObject* sender);

  // Buttons, table and project-wide commands.
  void addDocButton(QObject* sender);
  void removeDocButton(QObject* sender);
  void removeAllItems(QObject* sender);
  void doubleClick(QObject* sender);
  void audioFileItemInfoButton(QObject* sender);
  void closeAllAudioFilesOnAudioEditor(QObject* sender);
  void saveAllAudioFilesOnAudioEditor(QObject* sender);

  int64_t numOfSelectedItems(int32_t type) const;
  int64_t numOfSelectedRemovableItems() const;
  int64_t numOfRemovableItems() const;
  void removeSelectedDocItems(int32_t type);
  void removeSelectedRows();

  // The row menus' entries send their row command (by action name, the row
  // in the sender's "tag"); each defaults to the documents list's commands.
  using RowCommand = std::function<void(QObject* sender)>;
  void setRowCommand(const std::string& action, RowCommand command);
  // The menu of the selection commands: the outline's own menu, opened on a
  // root row or below the rows, and there for the application's menus.
  QMenu* selectionItemMenu() const { return selectionItemMenu_.get(); }
  // Sends a row or selection command by its action name ("itemExport:");
  // false for an action the pane does not have.
  bool perform(const std::string& action, QObject* sender);
  // Whether the entry (its action in its object name, its row in its "tag")
  // is enabled; any entry the pane does not know is.
  bool validateMenuItem(const QAction* item) const;

protected:
  ~XAudioProjectDocumentsViewController() override;

private:
  void buildView();
  void buildMenus();
  void buildRowMenus();
  void buildSelectionMenu();
  void attachRowMenus(XAudioDocsListController* list);
  void observe();
  bool fromOurList(const Notification& n) const;
  void docsListControllerAddItem(const Notification& n);
  void docsListControllerRemoveItem(const Notification& n);
  void docsListControllerImportFileIntoProject(const Notification& n);
  void docsListControllerEditedItem(const Notification& n);

  QPointer<QWidget> view_;
  QPointer<QWidget> backSquareContainer_, docTableHeaderViewContainer_, header2Container_;
  QPointer<XAudioDocsListOutlineView> documentsTable_;
  QPointer<XButton> addDocButton_, removeDocButton_;
  QPointer<QAction> instrumentsMenu_;
  std::unique_ptr<QMenu> addDocButtonMenu_, audioFileItemMenu_, audioInputItemMenu_, virtualInstrumentsItemMenu_,
      audioInputRecorderItemMenu_, instrumentsSubmenu_, selectionItemMenu_;
  std::unique_ptr<XTableHeader> tableHeader_, tableHeader2_;
  WeakRef<XAudioDocsListController> docsListController_;
  std::map<std::string, RowCommand> rowCommands_;
  std::unique_ptr<XAudioDocsListItemCommands> itemCommands_;
};
