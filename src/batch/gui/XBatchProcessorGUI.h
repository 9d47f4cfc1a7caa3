#pragma once
// The controller behind the batch processor's page: binds the page's
// controls to the project's batch processor, runs the commands of its
// buttons, menus and keys (with their alerts and validation), hosts the step
// editor of the shown slot, asks for the destination folder before a run,
// and is the file table's source: its cells, its edits, its selection and
// the drags into, out of and within it. A second instance without controls
// serves the function-chain table as its receiver of the batch processor's
// messages.
//
// Main thread only. The batch processor is held weakly; the controls are
// owned by the page's widgets.

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <set>
#include <string_view>
#include <vector>

#include "ui/controls/XTableView.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QAction;
class QDropEvent;
class QLabel;
class QMenu;
class QMimeData;
class QWidget;
class CfURL;
class XBatchProcessor;
class XBatchProcessorFileTableModel;
class XBatchProcessorFileTableView;
class XBatchProcessorGUIController;
class XBatchProcessortAudioSendsManagerGUIController;
class XButton;
class XTextControl;

class XBatchProcessorGUI : public XAudioGeneratorGUI, public XTableViewDelegate {
public:
  static constexpr int64_t kNoEditor = 13;
  using IndexSet = std::set<uint64_t>;

  XBatchProcessorGUI();

  // Builds the page's controls into `parent` (the interface file's work);
  // the instance without controls never calls it.
  QWidget* buildView(QWidget* parent = nullptr);
  void awakeFromNib() override;

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  Ref<XBatchProcessor> batchProcessor() const;

  // ---- Actions ----
  void commandsButton();
  void settingsPresetButton();
  void batchProcessorImportAudioFile();
  void batchProcessorRemoveAllAudioFiles();
  void batchProcessorRemoveSelectedFiles();
  void batchProcessorSelectAllFiles();
  void batchProcessorUnselectAllFiles();
  void setBatchProcessorAllItemsUseRegion();
  void setBatchProcessorAllItemsUseAllFile();
  void batchProcessorProcessAllFiles();
  void batchProcessorProcessSelectedFiles();
  void startProcessingButton();
  void batchProcessorPreviewProcessing();
  void showHideFilePreview();
  void loadPreset();
  void savePreset();
  void resetFuncTable();
  void stopProcessingButton() {}
  // Menu validation by the item's action name; may retitle the item.
  bool validateMenuItem(QAction* item);
  static const char* actionName(const QAction* item);

  // ---- Destination folder and run ----
  // The folder dialog with the run options as its accessory: on confirming,
  // the options and the folder go into the batch processor. NO when cancelled.
  bool requestDestinationFolder();
  // Runs over the rows (all for null) into the chosen folder; loads the
  // written files into the project when that option is on.
  void runInto(const IndexSet* rows);

  // ---- Step editor host ----
  static int64_t editorIDForFuncID(int64_t funcID);
  int64_t funcEditorViewIndexToFxEditorViewID(int64_t index) const;
  void setCurrentFuncEditorViewIndex(int64_t index);
  int64_t currentFxEditorViewID() const noexcept { return currentFxEditorViewID_; }
  XBatchProcessorGUIController* batchProcessorGUIController() const { return stepEditor_.get(); }
  XBatchProcessortAudioSendsManagerGUIController* pluginsEditor() const { return pluginsEditor_.get(); }
  void hideCurrentPlugInsEditors();
  void restoreCurrentPlugInsEditors();

  // ---- Refresh ----
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  void syncGUIToBatchProcessor(const CfDictionary* userData);
  void syncSelectedItems();
  void reloadFileTable();

  // ---- File table edits (by row) ----
  void renameBatchProcessorItem(int64_t row, const QString& name);
  void setItemUseRegion(int64_t row, bool useRegion);
  void setBatchProcessorItemSelStart(int64_t row, const QString& text);
  void setBatchProcessorItemSelEnd(int64_t row, const QString& text);
  void setBatchProcessorItemSelLength(int64_t row, const QString& text);
  void selectItem(int64_t row, bool extend);
  IndexSet selectedRows() const;

  // ---- File table drags ----
  // The dragged rows' URLs, set from the start to the end of a drag out.
  const std::vector<Ref<CfURL>>& currentlyDraggedObjects() const { return currentlyDraggedObjects_; }
  const IndexSet& currentlyDraggedObjectsIndexSet() const { return currentlyDraggedObjectsIndexSet_; }
  QMimeData* mimeDataForRows(const IndexSet& rows);
  void draggingSessionEnded();
  // Whether the data holds audio files or documents-list items.
  bool containsAcceptableURLs(const QMimeData* data) const;
  // The count of valid items of a drag from elsewhere.
  int64_t validDraggedItemsCount(const QMimeData* data) const;
  // The drop's operation at a gap (Qt::IgnoreAction: refused).
  Qt::DropAction validateDrop(const QDropEvent* event, bool fromThisTable) const;
  // A drag with the copy modifier (Ctrl) held.
  static bool isCopyDrag(const QDropEvent* event);
  bool acceptDrop(const QDropEvent* event, bool fromThisTable, int64_t gap);
  void performInsert(const std::vector<Ref<CfURL>>& urls, int64_t gap);

  void tableViewDidClickedRow(XTableView* table, int64_t row) override;
  void tableViewDidKeyDownOnRow(XTableView* table, int64_t row, QKeyEvent* event) override;

  // ---- Outlets ----
  XBatchProcessorFileTableView* filesListTableView() const { return filesListTableView_; }
  XBatchProcessorFileTableModel* fileTableModel() const { return model_; }
  QMenu* commandsMenu() const { return commandsMenu_; }
  QMenu* settingsPresetMenu() const { return settingsPresetMenu_; }
  XButton* commandsButtonControl() const { return commandsButton_; }
  XButton* processAllButton() const { return processAllButton_; }
  XButton* processSelButton() const { return processSelButton_; }
  XButton* processPreviewButton() const { return processPreviewButton_; }
  XButton* showHideFilePreviewButton() const { return showHideFilePreview_; }
  QWidget* effectGUIEditorContainer() const { return effectGUIEditorContainer_; }
  void setEffectGUIEditorContainer(QWidget* w) { effectGUIEditorContainer_ = w; }
  QWidget* audioSettingsViewContainer() const { return audioSettingsViewContainer_; }
  QLabel* destinationFolder() const { return destinationFolder_; }
  QLabel* currentFileName() const { return currentFileName_; }
  // The action of a menu by its action name, or null.
  static QAction* menuAction(QMenu* menu, std::string_view action);

protected:
  ~XBatchProcessorGUI() override;

private:
  void buildMenus();
  void showDestinationFolder();
  int alert(const char* text);
  void dropEditor();
  void loadDocsListItems(int64_t gap, bool byURL);

  QPointer<XBatchProcessorFileTableView> filesListTableView_;
  XBatchProcessorFileTableModel* model_ = nullptr;
  QPointer<QMenu> commandsMenu_, settingsPresetMenu_;
  QPointer<XButton> commandsButton_, settingsPresetButton_, showHideFilePreview_, stopProcessingButton_,
      processSelButton_, processAllButton_, processPreviewButton_;
  QPointer<QWidget> effectGUIEditorContainer_, audioSettingsViewContainer_, view_;
  QPointer<QLabel> currentFileName_, currentFilePercentage_, totalPercentage_, destinationFolder_;
  std::vector<Ref<CfURL>> currentlyDraggedObjects_;
  IndexSet currentlyDraggedObjectsIndexSet_;
  int64_t currentFxEditorViewID_ = kNoEditor;
  Ref<XBatchProcessorGUIController> stepEditor_;
  Ref<XBatchProcessortAudioSendsManagerGUIController> pluginsEditor_;
  bool handlingMessage_ = false;
};

// The file table: rows dragged out as file URLs and within as a move; audio
// files and documents-list items dropped between rows.
class XBatchProcessorFileTableView : public XTableView {
public:
  explicit XBatchProcessorFileTableView(XBatchProcessorGUI* gui, QWidget* parent = nullptr);
  // The gap a point of the viewport falls on: 0 before the first row.
  int64_t gapAt(const QPoint& pos) const;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  bool fromThisTable(const QDropEvent* e) const;
  XBatchProcessorGUI* gui_;
};
