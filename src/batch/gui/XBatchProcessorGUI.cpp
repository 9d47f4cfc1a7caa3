/*
 * Builds the batch processing page and keeps it in step with its XBatchProcessor, which holds the
 * files, the selected items and the function chain. Menu, button, key and drop handlers change
 * that object, and the messages it sends back reach listenToMessageFromController, which reloads
 * the file table or swaps the step editor. Selection is mirrored both ways: a change in the table
 * is written to the batch processor, and a reload reads it back. A drag of table rows leaves its
 * rows and URLs in the page until the session ends, and the drop handler reads them there. The
 * batch processor can be absent, so handlers fetch it afresh and do nothing without it.
 */
#include "batch/gui/XBatchProcessorGUI.h"

#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "batch/gui/XBatchProcessorExportAccessoryViewController.h"
#include "batch/gui/XBatchProcessorFileTableModel.h"
#include "batch/gui/XBatchProcessorGUIController.h"
#include "batch/gui/XBatchProcessorLengthGUIControllers.h"
#include "batch/gui/XBatchProcessorLevelGUIControllers.h"
#include "batch/gui/XBatchProcessorPitchGUIControllers.h"
#include "batch/gui/XBatchProcessortAudioSendsManagerGUIController.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XViewEmbedding.h"

namespace {

// Dynamic property under which a menu action keeps its name; actionName reads it, and menuAction
// and validateMenuItem compare against it.
constexpr const char kActionProperty[] = "brevAction";
constexpr const char kDocsListDragType[] = "com.BREV.kAudioDocsListAudioFileItemDragUTI";
// Carries the address of the page that began the drag, so a table can tell its own rows from those
// of another batch page.
constexpr const char kFileTableDragType[] = "application/x-brev-batch-file-rows";
const QString kShowPreview = QStringLiteral("Show Output Preview Window");
const QString kHidePreview = QStringLiteral("Hide Output Preview Window");

// A null object and one that is not a CfNumber both give the fallback, so callers can pass a
// dictionary lookup or message parameter unchecked.
int64_t intOf(const CfObject* o, int64_t fallback) {
  auto* n = dynamic_cast<const CfNumber*>(o);
  return n ? n->int64Value() : fallback;
}

// Keeps the order of the drag and drops what cannot be loaded: remote URLs, paths that give no
// CfURL, and files the audio file factory refuses. Null data gives an empty list.
std::vector<Ref<CfURL>> audioURLsOf(const QMimeData* data) {
  std::vector<Ref<CfURL>> urls;
  if (!data || !data->hasUrls()) return urls;
  for (const QUrl& u : data->urls()) {
    if (!u.isLocalFile()) continue;
    Ref<CfURL> url = CfURL::fromFilePath(u.toLocalFile().toStdString());
    if (url && XAudioFileFactory::isAcceptableAudioFile(url.get())) urls.push_back(url);
  }
  return urls;
}

}  // namespace

XBatchProcessorGUI::XBatchProcessorGUI() = default;

XBatchProcessorGUI::~XBatchProcessorGUI() {
  // The observers added in awakeFromNib capture a plain this, so they must be gone before the
  // object is.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // Editor views are taken out of the container first; otherwise deleting view_ would delete them
  // as its children while their controllers still refer to them.
  dropEditor();
  // A view with a parent belongs to that parent under Qt's ownership rules, so only a parentless
  // one is deleted here.
  if (view_ && !view_->parent()) delete view_;
}

// Finds an item by its action name rather than its title, since validateMenuItem changes a title.
// Null when the menu is null or no item matches.
QAction* XBatchProcessorGUI::menuAction(QMenu* menu, std::string_view action) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (action == actionName(a)) return a;
  return nullptr;
}

const char* XBatchProcessorGUI::actionName(const QAction* item) {
  // The returned pointer refers to this per-thread buffer, so it holds only until the next
  // actionName call on the same thread. Copy the text to keep it longer.
  static thread_local QByteArray name;
  name = item ? item->property(kActionProperty).toByteArray() : QByteArray();
  return name.constData();
}

QWidget* XBatchProcessorGUI::buildView(QWidget* parent) {
  // Later calls return the same view and ignore their parent argument.
  if (view_) return view_;
  view_ = new QWidget(parent);
  view_->setObjectName(QStringLiteral("XBatchProcessorGUI"));
  auto* outer = new QVBoxLayout(view_);
  outer->setContentsMargins(4, 4, 4, 4);

  auto* bar = new QHBoxLayout;
  commandsButton_ = new XButton(QStringLiteral("Commands"));
  settingsPresetButton_ = new XButton(QStringLiteral("Presets"));
  showHideFilePreview_ = new XButton(QStringLiteral("Preview Window"));
  processPreviewButton_ = new XButton(QStringLiteral("Preview"));
  processSelButton_ = new XButton(QStringLiteral("Process Selected"));
  processAllButton_ = new XButton(QStringLiteral("Process All"));
  stopProcessingButton_ = new XButton(QStringLiteral("Stop"));
  const std::pair<XButton*, const char*> names[] = {{commandsButton_, "commandsButton"},
                                                    {settingsPresetButton_, "settingsPresetButton"},
                                                    {showHideFilePreview_, "showHideFilePreview"},
                                                    {processPreviewButton_, "processPreviewButton"},
                                                    {processSelButton_, "processSelButton"},
                                                    {processAllButton_, "processAllButton"},
                                                    {stopProcessingButton_, "stopProcessingButton"}};
  for (auto [b, n] : names) {
    b->setObjectName(QString::fromLatin1(n));
    bar->addWidget(b);
  }
  bar->addStretch();
  outer->addLayout(bar);

  filesListTableView_ = new XBatchProcessorFileTableView(this);
  filesListTableView_->setObjectName(QStringLiteral("filesListTableView"));
  model_ = new XBatchProcessorFileTableModel(this);
  // The table view becomes the model's Qt parent, so the two are destroyed together.
  model_->setParent(filesListTableView_);
  // The model has to be set before awakeFromNib runs: setModel gives the view a new selection
  // model, and awakeFromNib connects to the one in place at that time.
  filesListTableView_->setModel(model_);
  outer->addWidget(filesListTableView_, 1);

  auto* status = new QHBoxLayout;
  currentFileName_ = new QLabel;
  currentFilePercentage_ = new QLabel;
  totalPercentage_ = new QLabel;
  destinationFolder_ = new QLabel;
  destinationFolder_->setObjectName(QStringLiteral("destinationFolder"));
  status->addWidget(new QLabel(QStringLiteral("Destination:")));
  status->addWidget(destinationFolder_, 1);
  status->addWidget(currentFileName_);
  status->addWidget(currentFilePercentage_);
  status->addWidget(totalPercentage_);
  outer->addLayout(status);

  auto* lower = new QHBoxLayout;
  effectGUIEditorContainer_ = new QWidget;
  effectGUIEditorContainer_->setObjectName(QStringLiteral("effectGUIEditorContainer"));
  effectGUIEditorContainer_->setMinimumSize(360, 180);
  audioSettingsViewContainer_ = new QWidget;
  audioSettingsViewContainer_->setObjectName(QStringLiteral("audioSettingsViewContainer"));
  lower->addWidget(effectGUIEditorContainer_, 1);
  lower->addWidget(audioSettingsViewContainer_, 1);
  outer->addLayout(lower);

  buildMenus();
  // Comes last because it styles and connects the widgets made above and passes over those that
  // are still null.
  awakeFromNib();
  return view_;
}

void XBatchProcessorGUI::buildMenus() {
  commandsMenu_ = new QMenu(view_);
  commandsMenu_->setObjectName(QStringLiteral("commandsMenu"));
  settingsPresetMenu_ = new QMenu(view_);
  settingsPresetMenu_->setObjectName(QStringLiteral("settingsPresetMenu"));
  // The handlers hold the page weakly. A menu action that fires after the page has gone finds
  // lock() empty and does nothing, and the menus do not keep the page alive.
  WeakRef<XBatchProcessorGUI> self(this);
  // Stores the action name on the item and routes its trigger to the member function m. The menu
  // is the connection's context, so the connection ends with the menu.
  auto add = [&](QMenu* menu, const char* title, const char* action, void (XBatchProcessorGUI::*m)(),
                 const QKeySequence& keys = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(title));
    a->setProperty(kActionProperty, QByteArray(action));
    if (!keys.isEmpty()) a->setShortcut(keys);
    QObject::connect(a, &QAction::triggered, menu, [self, m] {
      if (Ref<XBatchProcessorGUI> g = self.lock()) ((*g).*m)();
    });
  };
  QMenu* c = commandsMenu_;
  add(c, "Add Audio Files...", "batchProcessorImportAudioFile:", &XBatchProcessorGUI::batchProcessorImportAudioFile);
  add(c, "Remove Selected Files",
      "batchProcessorRemoveSelectedFiles:", &XBatchProcessorGUI::batchProcessorRemoveSelectedFiles);
  add(c, "Remove All Files",
      "batchProcessorRemoveAllAudioFiles:", &XBatchProcessorGUI::batchProcessorRemoveAllAudioFiles);
  c->addSeparator();
  add(c, "Select All Files", "batchProcessorSelectAllFiles:", &XBatchProcessorGUI::batchProcessorSelectAllFiles);
  add(c, "Deselect All Files", "batchProcessorUnselectAllFiles:", &XBatchProcessorGUI::batchProcessorUnselectAllFiles);
  add(c, "All Items Use Their Selection",
      "setBatchProcessorAllItemsUseRegion:", &XBatchProcessorGUI::setBatchProcessorAllItemsUseRegion);
  add(c, "All Items Use the Whole File",
      "setBatchProcessorAllItemsUseAllFile:", &XBatchProcessorGUI::setBatchProcessorAllItemsUseAllFile);
  c->addSeparator();
  add(c, "Process All Files...", "batchProcessorProcessAllFiles:", &XBatchProcessorGUI::batchProcessorProcessAllFiles,
      QKeySequence(Qt::CTRL | Qt::Key_Return));
  add(c, "Process Selected Files...",
      "batchProcessorProcessSelectedFiles:", &XBatchProcessorGUI::batchProcessorProcessSelectedFiles);
  add(c, "Preview Processing",
      "batchProcessorPreviewProcessing:", &XBatchProcessorGUI::batchProcessorPreviewProcessing);
  add(c, "Show Output Preview Window", "showHideFilePreview:", &XBatchProcessorGUI::showHideFilePreview);
  QMenu* p = settingsPresetMenu_;
  add(p, "Load Preset...", "loadPreset:", &XBatchProcessorGUI::loadPreset);
  add(p, "Save Preset...", "savePreset:", &XBatchProcessorGUI::savePreset);
  p->addSeparator();
  add(p, "Reset Function Chain", "resetFuncTable:", &XBatchProcessorGUI::resetFuncTable);
  // Enabled states are worked out each time a menu is about to open, because they depend on the
  // selection, the file count and the batch processor at that moment. Separators carry no action
  // name and are passed over.
  for (QMenu* menu : {commandsMenu_.data(), settingsPresetMenu_.data()})
    QObject::connect(menu, &QMenu::aboutToShow, menu, [self, menu] {
      if (Ref<XBatchProcessorGUI> g = self.lock())
        for (QAction* a : menu->actions())
          if (!a->isSeparator()) a->setEnabled(g->validateMenuItem(a));
    });
  // The shortcut works wherever the page has the focus; validation first.
  for (QAction* a : c->actions()) {
    if (a->shortcut().isEmpty()) continue;
    // An action that sits only in a pop-up menu has no focused widget to serve its shortcut.
    // Adding it to the page's view gives it one, and the context set next extends it to the view's
    // children.
    view_->addAction(a);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
}

void XBatchProcessorGUI::awakeFromNib() {
  XAudioGeneratorGUI::awakeFromNib();
  const QString white = QStringLiteral("color: rgba(230, 230, 230, 255);");
  const QString button = QStringLiteral(
      "QPushButton { color: rgba(230, 230, 230, 255); background: rgb(64, 64, 64); border: 1px solid rgb(90, 90, 90);"
      " border-radius: 3px; padding: 3px 8px; } QPushButton:disabled { color: rgb(130, 130, 130); }");
  for (XButton* b :
       {commandsButton_.data(), settingsPresetButton_.data(), processSelButton_.data(), processAllButton_.data(),
        processPreviewButton_.data(), showHideFilePreview_.data(), stopProcessingButton_.data()})
    if (b) b->setStyleSheet(button);
  if (destinationFolder_) destinationFolder_->setStyleSheet(white);
  if (currentFileName_) currentFileName_->setText(QStringLiteral("-"));
  if (currentFilePercentage_) currentFilePercentage_->setText(QStringLiteral("0 %"));
  if (totalPercentage_) totalPercentage_->setText(QStringLiteral("0 %"));
  if (destinationFolder_) destinationFolder_->setText(QStringLiteral("-"));
  // A run however started (the folder panel, Ctrl-Return, a restored folder)
  // shows the folder it writes into.
  if (destinationFolder_)
    for (const char* name : {kXBatchProcessorWillProcess, kXBatchProcessorDidProcess})
      NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification& n) {
        Ref<XBatchProcessor> b = batchProcessor();
        if (b && n.object.get() == b.get()) showDestinationFolder();
      });
  if (XTableView* t = filesListTableView_) {
    t->setDragEnabled(true);
    t->setAcceptDrops(true);
    t->setDropIndicatorShown(true);
    t->setDragDropMode(QAbstractItemView::DragDrop);
    // Rows dragged inside the table are meant to be reordered, so a move is the default; drops
    // from elsewhere are turned into copies by validateDrop.
    t->setDefaultDropAction(Qt::MoveAction);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    WeakRef<XBatchProcessorGUI> self(this);
    QObject::connect(t, &QWidget::customContextMenuRequested, t, [self, t](const QPoint& at) {
      Ref<XBatchProcessorGUI> g = self.lock();
      // The requested point is in viewport coordinates, hence the mapping through the viewport and
      // not through the table, whose header would shift the menu.
      if (g && g->commandsMenu_) g->commandsMenu_->popup(t->viewport()->mapToGlobal(at));
    });
    t->setExtendedDelegate(this);
    // Runs for changes made in code as well as by the user, so syncSelectedItems and selectItem
    // also pass through here and write their rows to the batch processor.
    QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, t, [self] {
      Ref<XBatchProcessorGUI> g = self.lock();
      if (!g) return;
      // The model follows the table's selection.
      Ref<XBatchProcessor> b = g->batchProcessor();
      if (!b) return;
      const IndexSet rows = g->selectedRows();
      // An empty selection has its own call, so clearing the table also clears the selection held
      // by the batch processor. Without it the next reload would select the old rows again.
      if (rows.empty())
        b->deselectAllItems();
      else
        b->setSelectedItemsByIndexSet(rows);
    });
    // The use-region column acts as a switch on a plain click; clicks in other columns are left to
    // the table.
    QObject::connect(t, &QAbstractItemView::clicked, t, [self](const QModelIndex& index) {
      Ref<XBatchProcessorGUI> g = self.lock();
      if (!g || index.column() != XBatchProcessorFileTableModel::columnOf("useRegion")) return;
      Ref<XBatchProcessor> b = g->batchProcessor();
      Ref<XBatchProcessorItem> item = b ? b->batchProcessorItemByIndex(index.row()) : Ref<XBatchProcessorItem>();
      // The present "whole file" state is passed as the new "use region" state, which flips it. An
      // item that uses the whole file (true) gets useRegion true, and one that uses its region
      // (false) gets useRegion false.
      if (item) g->setItemUseRegion(index.row(), item->useAllFileLength());
    });
  }
  WeakRef<XBatchProcessorGUI> self(this);
  auto connect = [&](XButton* b, void (XBatchProcessorGUI::*m)()) {
    if (!b) return;
    QObject::connect(b, &QAbstractButton::clicked, b, [self, m] {
      if (Ref<XBatchProcessorGUI> g = self.lock()) ((*g).*m)();
    });
  };
  connect(commandsButton_, &XBatchProcessorGUI::commandsButton);
  connect(settingsPresetButton_, &XBatchProcessorGUI::settingsPresetButton);
  connect(showHideFilePreview_, &XBatchProcessorGUI::showHideFilePreview);
  connect(processPreviewButton_, &XBatchProcessorGUI::batchProcessorPreviewProcessing);
  connect(processSelButton_, &XBatchProcessorGUI::batchProcessorProcessSelectedFiles);
  connect(processAllButton_, &XBatchProcessorGUI::startProcessingButton);
  connect(stopProcessingButton_, &XBatchProcessorGUI::stopProcessingButton);
  // No editor is shown yet, so the first call of setCurrentFuncEditorViewIndex with a real editor
  // ID does not take its early return.
  currentFxEditorViewID_ = kNoEditor;
  handlingMessage_ = false;
}

// Accepts an XBatchProcessor or a class derived from it; null is refused, since the cast of a null
// pointer gives null.
bool XBatchProcessorGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBatchProcessor*>(object) != nullptr;
}

// Returns a strong reference, so the batch processor stays alive while a handler works with it.
// Callers must test it for null.
Ref<XBatchProcessor> XBatchProcessorGUI::batchProcessor() const { return refCast<XBatchProcessor>(audioGenerator()); }

void XBatchProcessorGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // The base class has to store the source first, because batchProcessor() below reads it back
  // through audioGenerator().
  XAudioGeneratorGUI::setAudioGenerator(source);
  if (Ref<XBatchProcessor> b = batchProcessor()) {
    setCurrentFuncEditorViewIndex(b->currentFuncEditorViewIndex());
    syncGUIToBatchProcessor(nullptr);
  } else {
    // With no batch processor the table is still reloaded, so that the model looks again at a page
    // that has lost its source.
    reloadFileTable();
  }
}

int XBatchProcessorGUI::alert(const char* text) { return showAlert(LocalizedString({}, text, ""), 0); }

// ---- Actions ----

void XBatchProcessorGUI::commandsButton() {
  if (commandsMenu_ && commandsButton_)
    commandsMenu_->popup(commandsButton_->mapToGlobal(QPoint(0, commandsButton_->height())));
}

void XBatchProcessorGUI::settingsPresetButton() {
  if (settingsPresetMenu_ && settingsPresetButton_)
    settingsPresetMenu_->popup(settingsPresetButton_->mapToGlobal(QPoint(0, settingsPresetButton_->height())));
}

void XBatchProcessorGUI::batchProcessorImportAudioFile() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->batchProcessorImportAudioFile(CfRef::retain(this));
}

void XBatchProcessorGUI::batchProcessorRemoveAllAudioFiles() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->batchProcessorRemoveAllAudioFiles(CfRef::retain(this));
}

void XBatchProcessorGUI::batchProcessorRemoveSelectedFiles() {
  // The rows come from the table's own selection. The menu item is disabled when nothing is
  // selected, but Ctrl-X gets here without that check, which is when the alert shows.
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  const IndexSet rows = selectedRows();
  if (rows.empty()) {
    alert("You must first select one or more items");
    return;
  }
  b->removeBatchProcessorItemsByIndexSet(rows);
}

void XBatchProcessorGUI::batchProcessorSelectAllFiles() {
  if (filesListTableView_) filesListTableView_->selectAll();
}

void XBatchProcessorGUI::batchProcessorUnselectAllFiles() {
  if (!filesListTableView_) return;
  // Must come before the reload. Clearing fires the selection handler, which deselects the items
  // in the batch processor; a reload done first would select them again from there.
  filesListTableView_->clearSelection();
  reloadFileTable();
}

void XBatchProcessorGUI::setBatchProcessorAllItemsUseRegion() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setBatchProcessorAllItemsUseRegion(true);
}

void XBatchProcessorGUI::setBatchProcessorAllItemsUseAllFile() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setBatchProcessorAllItemsUseRegion(false);
}

void XBatchProcessorGUI::batchProcessorProcessAllFiles() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  // Tested before the folder dialog, so the user is not asked for a destination when there is
  // nothing to process.
  if (b->numOfAudioFiles() == 0) {
    alert("Sorry, the audio file table is empty");
    return;
  }
  // A cancelled dialog ends the command here. The null set passed to runInto stands for the whole
  // table.
  if (requestDestinationFolder()) runInto(nullptr);
}

void XBatchProcessorGUI::batchProcessorProcessSelectedFiles() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  // This copy is taken before the dialog opens, so the run uses the rows that were selected when
  // the command was given. It outlives runInto, which only borrows it.
  const IndexSet rows = selectedRows();
  if (rows.empty()) {
    alert("You must first select one or more items");
    return;
  }
  if (requestDestinationFolder()) runInto(&rows);
}

// The button stays silent on an empty table, while the menu command and Ctrl-Return show an alert
// for it.
void XBatchProcessorGUI::startProcessingButton() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (b && b->numOfAudioFiles() > 0) batchProcessorProcessAllFiles();
}

void XBatchProcessorGUI::batchProcessorPreviewProcessing() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  const IndexSet rows = selectedRows();
  if (rows.empty()) {
    alert("Sorry, you must first select one or more audio files to process");
    return;
  }
  // Only a warning: the preview goes on with the row at rows.begin().
  if (rows.size() > 1) alert("Warning: only the first file of those selected will be processed for previewing.");
  b->previewProcessing(static_cast<int64_t>(*rows.begin()));
  // Leaves the button unpressed, as the preview is a single action and not a state.
  if (processPreviewButton_) processPreviewButton_->setChecked(false);
}

void XBatchProcessorGUI::showHideFilePreview() {
  if (Ref<XBatchProcessor> b = batchProcessor())
    b->showHidePreviewFilePlayerWindow(!b->isPreviewFilePlayerWindowVisible());
}

void XBatchProcessorGUI::loadPreset() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->loadPreset();
}

void XBatchProcessorGUI::savePreset() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->savePreset();
}

void XBatchProcessorGUI::resetFuncTable() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->resetAllFunc();
}

// Answers whether the item is enabled and, for the preview window item, also sets its title to
// match the window's state. It must therefore be called before the menu is drawn, as aboutToShow
// does.
bool XBatchProcessorGUI::validateMenuItem(QAction* item) {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b || !item) return false;
  // A view into actionName's buffer: another actionName call before the comparisons below would
  // change the text under it.
  const std::string_view action = actionName(item);
  // The batch processor is asked first and its refusal is final. The tests below can only narrow
  // its consent, and an action not named there is enabled on that consent alone.
  if (!b->validateAction(action)) return false;
  if (action == "batchProcessorProcessAllFiles:") return b->numOfAudioFiles() > 0;
  if (action == "showHideFilePreview:") {
    item->setText(b->isPreviewFilePlayerWindowVisible() ? kHidePreview : kShowPreview);
    return true;
  }
  // These commands work on the selected rows, so they need at least one.
  if (action == "batchProcessorRemoveSelectedFiles:" || action == "batchProcessorUnselectAllFiles:" ||
      action == "batchProcessorProcessSelectedFiles:" || action == "batchProcessorPreviewProcessing:")
    return !selectedRows().empty();
  return true;
}

// ---- Destination folder and run ----

bool XBatchProcessorGUI::requestDestinationFolder() {
  // Asks for the folder and the export options together and stores them in the batch processor.
  // True means that they are stored and a run may start; false means no batch processor, a
  // cancelled dialog or no chosen folder.
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return false;
  QFileDialog dialog(view_ ? view_->window() : nullptr, QStringLiteral("Choose the Destination Folder"));
  dialog.setObjectName(QStringLiteral("batchDestinationFolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Qt's own dialog is required because the options panel is placed in its layout; a native dialog
  // has no widget layout to add to.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Process"));
  if (Ref<CfURL> folder = b->destinationFolder()) dialog.setDirectory(QString::fromStdString(folder->path()));
  // Has no parent here, but both branches below give it one: the grid's widget or the dialog
  // itself. The dialog on the stack then deletes it, so its values must be read before this method
  // returns.
  auto* accessory = new XBatchProcessorExportAccessoryViewController;
  accessory->setReplaceOrKeepExistingAudioFiles(b->replaceOrKeepExistingFiles());
  accessory->setAddIDRowNumberToFileNames(b->addIDRowNumberToFileNames());
  accessory->setLoadAudioFiles(b->loadAudioFilesAfterProcessing());
  accessory->viewDidLoad();
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
  else
    accessory->setParent(&dialog);
  // Returning before the setters means that a cancelled dialog changes none of the stored options,
  // even if the user altered the check boxes.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  b->setReplaceOrKeepExistingFiles(accessory->replaceOrKeepExistingAudioFiles());
  b->setAddIDRowNumberToFileNames(accessory->addIDRowNumberToFileNames());
  b->setLoadAudioFilesAfterProcessing(accessory->loadAudioFiles());
  b->setDestinationFolder(CfURL::fromFilePath(dialog.selectedFiles().front().toStdString(), true));
  showDestinationFolder();
  return true;
}

// Reads the folder from the batch processor and not from the dialog, so it also serves runs that
// were started without the dialog. A dash stands for no folder.
void XBatchProcessorGUI::showDestinationFolder() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!destinationFolder_ || !b) return;
  Ref<CfURL> folder = b->destinationFolder();
  destinationFolder_->setText(folder ? QString::fromStdString(folder->path()) : QStringLiteral("-"));
}

// Processes the given rows, or the whole table for a null set, into the folder already stored.
// Call it after requestDestinationFolder has returned true.
void XBatchProcessorGUI::runInto(const IndexSet* rows) {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  try {
    const std::vector<Ref<CfURL>> written =
        b->processFiles(b->destinationFolder().get(), rows, b->replaceOrKeepExistingFiles());
    // The label takes the last file written; a run that wrote nothing leaves it alone, and the
    // test also guards back() on an empty list.
    if (currentFileName_ && !written.empty())
      currentFileName_->setText(QString::fromStdString(written.back()->lastPathComponent()));
    if (totalPercentage_) totalPercentage_->setText(QStringLiteral("100 %"));
    if (b->loadAudioFilesAfterProcessing())
      if (Ref<XAudioDocsListController> list = b->docsListController())
        for (const Ref<CfURL>& url : written) list->addAudioFile(url.get());
  } catch (const CXException& e) {
    ReportError("XBatchProcessorGUI runInto", e.GetCode());
  }
  // Reached after a CXException too, so the table is reloaded whether the run finished or stopped
  // part way.
  reloadFileTable();
}

// ---- Step editor host ----

int64_t XBatchProcessorGUI::editorIDForFuncID(int64_t funcID) {
  switch (funcID) {
    case 4: return 0;
    case 15: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    case 6: return 5;
    case 11: return 6;
    case 12: return 7;
    case 9: return 8;
    case 10: return 9;
    case 8: return 10;
    case 16: return 11;
    case 17: return 12;
    default: return -1;
  }
}

int64_t XBatchProcessorGUI::funcEditorViewIndexToFxEditorViewID(int64_t index) const {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return -1;
  const int64_t funcID = b->funcIDByIndex(index);
  // An index without a function is reported as an error, whereas a missing batch processor just
  // above gives the same -1 without a report.
  if (funcID == XBatchProcessor::kNotFound) {
    ReportError("XBatchProcessorGUI funcEditorViewIndexToFxEditorViewID", kCXErrAsrt);
    return -1;
  }
  return editorIDForFuncID(funcID);
}

namespace {

// Makes sure a slot's parameters have the class its editor works on. It throws for null and for a
// wrong class, and setCurrentFuncEditorViewIndex catches and reports the error.
template <class P>
void requireClass(XBatchProcessorFuncPrms* p) {
  if (!p) throw CXException(kCXErrNilP);
  if (!dynamic_cast<P*>(p)) throw CXException(FourCharCode("iErr"));
}

// The class check comes before the controller is created, so a mismatch never leaves a
// half-prepared editor. ID 0, the plug-in chain, has another controller type and is handled by the
// caller.
Ref<XBatchProcessorGUIController> makeStepEditor(int64_t id, XBatchProcessorFuncPrms* p) {
  switch (id) {
    case 1: requireClass<XBatchProcessorTrimStartEndFuncPrms>(p); return makeRef<XBatchProcessorTrimGUIController>();
    case 2:
      requireClass<XBatchProcessorChangePitchFuncPrms>(p);
      return makeRef<XBatchProcessorPitchShifterGUIController>();
    case 3:
      requireClass<XBatchProcessorTimeStretchingFuncPrms>(p);
      return makeRef<XBatchProcessorTimeStretchingGUIController>();
    case 4: requireClass<XBatchProcessorFadeInOutFuncPrms>(p); return makeRef<XBatchProcessorFadeInOutGUIController>();
    case 5:
      requireClass<XBatchProcessorNormalizeToFuncPrms>(p);
      return makeRef<XBatchProcessorNormalizeToGUIController>();
    // Editors 4, 6 and 7 share one controller class and one parameter class; 6 and 7 differ by the
    // name passed to the constructor.
    case 6:
      requireClass<XBatchProcessorFadeInOutFuncPrms>(p);
      return makeRef<XBatchProcessorFadeInOutGUIController>(QStringLiteral("XBatchProcessorFadeInGUIController"));
    case 7:
      requireClass<XBatchProcessorFadeInOutFuncPrms>(p);
      return makeRef<XBatchProcessorFadeInOutGUIController>(QStringLiteral("XBatchProcessorFadeOutGUIController"));
    case 8: requireClass<XBatchProcessorAddTailFuncPrms>(p); return makeRef<XBatchProcessorAddTailGUIController>();
    case 9: requireClass<XBatchProcessorAddPreGapFuncPrms>(p); return makeRef<XBatchProcessorAddPreGapGUIController>();
    case 10: requireClass<XBatchProcessorDitherFuncPrms>(p); return makeRef<XBatchProcessorApplyDitherGUIController>();
    case 11:
      requireClass<XBatchProcessorLoopOffsetFuncPrms>(p);
      return makeRef<XBatchProcessorLoopOffsetGUIController>();
    case 12:
      requireClass<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(p);
      return makeRef<XBatchProcessorChangePitchAndSpeedByRPMGUIController>();
    default: return {};
  }
}

}  // namespace

void XBatchProcessorGUI::dropEditor() {
  // isViewLoaded is asked first, so view() is called here only on a step editor whose view already
  // exists.
  if (stepEditor_ && stepEditor_->isViewLoaded()) {
    // The view leaves the container before its controller is released, so the container no longer
    // owns it as a child and cannot delete it later.
    stepEditor_->view()->hide();
    stepEditor_->view()->setParent(nullptr);
  }
  if (pluginsEditor_) {
    if (QWidget* v = pluginsEditor_->view()) {
      v->hide();
      v->setParent(nullptr);
    }
  }
  // Clearing both references lets the callers tell from a null pointer which kind of editor, if
  // either, is now shown.
  stepEditor_ = nullptr;
  pluginsEditor_ = nullptr;
}

void XBatchProcessorGUI::setCurrentFuncEditorViewIndex(int64_t index) {
  try {
    // Swaps the editor only when the slot's editor ID differs from the one shown. A slot changed
    // from function 5 to function 6 goes from editor 4 to editor 5 and is rebuilt; a repeated call
    // with the same ID stops at the next line. New values in an editor that stays are the business
    // of syncGUIToBatchProcessor.
    const int64_t id = funcEditorViewIndexToFxEditorViewID(index);
    if (!effectGUIEditorContainer_ || id == currentFxEditorViewID_) return;
    Ref<XBatchProcessor> b = batchProcessor();
    if (!b) return;
    Ref<XBatchProcessorFuncPrms> p = b->funcPrmsByIndex(index);
    // Editor IDs end at 12. The test comes before anything is torn down, so an ID beyond the range
    // would leave the present editor in place.
    if (id > 12) return;
    // Must precede dropEditor, which clears pluginsEditor_; after that the chain could not be
    // reached to hide its plug-in windows.
    hideCurrentPlugInsEditors();
    dropEditor();
    currentFxEditorViewID_ = id;
    // Stays null for ID -1, so a function without an editor leaves the container empty.
    QWidget* editorView = nullptr;
    if (id == 0) {
      requireClass<XBatchProcessorPluginsFuncPrms>(p.get());
      pluginsEditor_ = makeRef<XBatchProcessortAudioSendsManagerGUIController>();
      // The static_cast is valid only because requireClass has just confirmed the class.
      Ref<XAudioSendsManager> chain = static_cast<XBatchProcessorPluginsFuncPrms*>(p.get())->audioSendsManager();
      pluginsEditor_->setAudioSendManager(chain);
      // Counterpart of hideCurrentPlugInsEditors: windows hidden when the chain's slot was left
      // come back when it is shown again.
      if (chain) chain->restoreAllPlugInEditorWindowsState();
      editorView = pluginsEditor_->view();
    } else if (id > 0) {
      // Only IDs 1 to 12 get here, and makeStepEditor has a case for each, so the result can be
      // used without a null test.
      stepEditor_ = makeStepEditor(id, p.get());
      // Parameters and batch processor are handed over before view() is asked for, so the
      // controller has both by the time its view is needed.
      stepEditor_->setBatchProcessorFuncPrms(p);
      stepEditor_->setBatchProcessor(b);
      editorView = stepEditor_->view();
    }
    if (editorView) {
      XViewEmbedding::addAndCenterSubviewInContentView(editorView, effectGUIEditorContainer_, false, false);
      editorView->show();
    }
  } catch (const CXException& e) {
    ReportError("XBatchProcessorGUI setCurrentFuncEditorViewIndex", e.GetCode());
  }
}

// Hides the plug-in windows but keeps the editor and its chain, so restoreCurrentPlugInsEditors
// can bring them back. Does nothing while a step editor is shown.
void XBatchProcessorGUI::hideCurrentPlugInsEditors() {
  if (!pluginsEditor_) return;
  if (Ref<XAudioSendsManager> chain = pluginsEditor_->audioSendManager()) chain->hideAllPlugInEditorWindows(false);
}

void XBatchProcessorGUI::restoreCurrentPlugInsEditors() {
  if (!pluginsEditor_) return;
  if (Ref<XAudioSendsManager> chain = pluginsEditor_->audioSendManager()) chain->restoreAllPlugInEditorWindowsState();
}

// ---- Refresh ----

OSStatus XBatchProcessorGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                           const CfRef& prms) {
  // Messages from the time poll broadcaster go straight to the base class, before the test below
  // that compares the sender with the batch processor.
  if (Ref<XController> ticks = timePollBroadcaster(); ticks && controller.get() == ticks.get())
    return XAudioGeneratorGUI::listenToMessageFromController(controller, m, prms);
  Ref<XBatchProcessor> b = batchProcessor();
  // Messages from another sender are passed on to the delegate and cause no refresh here.
  if (!b || controller.get() != b.get()) return broadcastMessageToDelegate(controller, m, prms);
  handlingMessage_ = true;
  if (m == kXBatchProcessorUpdateAudioFile || m == kXBatchProcessorRemoveAllFiles ||
      m == kXBatchProcessorAddAudioFile) {
    std::fprintf(stderr, "reloading filesListTableView\n");
    reloadFileTable();
  } else if (m == kXBatchProcessorProcFuncShowEditor) {
    // The parameter is the slot index as a number. A message without one is ignored.
    if (prms && effectGUIEditorContainer_) setCurrentFuncEditorViewIndex(intOf(prms.get(), -1));
  } else if (m == kXBatchProcessorProcFuncIDChanged) {
    // The slot index may be unchanged, but its new function can map to another editor ID, and that
    // is what makes the swap happen.
    setCurrentFuncEditorViewIndex(b->currentFuncEditorViewIndex());
  } else if (m == "kXBatchProcessorTrimFxPrmsChanged" || m == "kXBatchProcessorFadeInOutPrmsChanged" ||
             m == "kXBatchProcessorNormalizeToPrmsChanged" || m == "kXBatchProcessorPlugInFxPrmsChanged" ||
             m == "kXBatchProcessorApplyDitherPrmsChanged" || m == "kXBatchProcessorPitchChangePrmsChanged" ||
             m == "kXBatchProcessorTimeStretchingPrmsChanged" || m == "kXBatchProcessorLoopOffsetPrmsChanged") {
    // The step editor reads its values again. While the plug-in chain is shown stepEditor_ is null
    // and nothing is done.
    if (stepEditor_) stepEditor_->syncGUIToBatchProcessor();
  } else if (m == "kXAudioGeneratorProjectRestored") {
    syncGUIToBatchProcessor(nullptr);
  } else if (m == "kXAudioGeneratorUpdateAfterUndoCmd") {
    // A parameter that is no dictionary becomes null, which asks for a full refresh.
    syncGUIToBatchProcessor(dynamic_cast<const CfDictionary*>(prms.get()));
  }
  handlingMessage_ = false;
  // Messages from the batch processor still go to the base class after the page has handled them.
  return XAudioGeneratorGUI::listenToMessageFromController(controller, m, prms);
}

// Refreshes what an undo touched. Null means everything: table, destination folder and editor.
// Otherwise the kind stored in the dictionary picks either the editor or the file table.
void XBatchProcessorGUI::syncGUIToBatchProcessor(const CfDictionary* u) {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  const int64_t kind = u ? intOf(u->objectForKey(kBPUndoDataID), 0) : 0;
  auto editorPart = [&] {
    if (effectGUIEditorContainer_) setCurrentFuncEditorViewIndex(b->currentFuncEditorViewIndex());
    // Needed besides the call above, which returns early when the editor ID has not changed and so
    // would leave old values on show.
    if (stepEditor_) stepEditor_->syncGUIToBatchProcessor();
  };
  if (!u) {
    reloadFileTable();
    showDestinationFolder();
    editorPart();
  } else if (kind == XBatchProcessor::kUndoFunctions) {
    editorPart();
  } else if (kind == XBatchProcessor::kUndoItemsTable) {
    reloadFileTable();
  }
}

// The single way to refresh the table: the model is reloaded and then the batch processor's
// selected rows are selected again. Before the view is built there is no model, and the call does
// nothing.
void XBatchProcessorGUI::reloadFileTable() {
  if (!model_) return;
  model_->reload();
  syncSelectedItems();
}

void XBatchProcessorGUI::syncSelectedItems() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b || !filesListTableView_) return;
  const IndexSet rows = b->selectedItemsByIndexSet();
  // With nothing selected in the batch processor the table's own selection is left as it is, not
  // cleared.
  if (rows.empty()) return;
  // Ranges run from the first column to the last, because selectedRows() counts a row only when
  // its whole width is selected.
  QItemSelection sel;
  for (uint64_t r : rows)
    sel.select(model_->index(static_cast<int>(r), 0), model_->index(static_cast<int>(r), model_->columnCount({}) - 1));
  // Fires the selection handler if the selection changes; it writes the same rows back to the
  // batch processor.
  filesListTableView_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// ---- File table edits ----

void XBatchProcessorGUI::renameBatchProcessorItem(int64_t row, const QString& name) {
  if (Ref<XBatchProcessor> b = batchProcessor())
    b->renameBatchProcessorItemByIndex(row, CfString::fromUTF8(name.toStdString()));
}

void XBatchProcessorGUI::setItemUseRegion(int64_t row, bool useRegion) {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setBatchProcessorItemUseRegion(row, useRegion);
}

// The typed text is in the batch processor's axis unit and is turned into frames at the item's own
// sample rate, so the same time gives different frame numbers for items of different rates. A row
// without an item is ignored.
void XBatchProcessorGUI::setBatchProcessorItemSelStart(int64_t row, const QString& text) {
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<XBatchProcessorItem> item = b ? b->batchProcessorItemByIndex(row) : Ref<XBatchProcessorItem>();
  if (!item) return;
  b->setBatchProcessorItemSelStart(row, XBatchProcessorFileTableModel::textToFrames(
                                            text, static_cast<double>(item->itemSampleRate()), b->xAxisUnit()));
}

void XBatchProcessorGUI::setBatchProcessorItemSelEnd(int64_t row, const QString& text) {
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<XBatchProcessorItem> item = b ? b->batchProcessorItemByIndex(row) : Ref<XBatchProcessorItem>();
  if (!item) return;
  b->setBatchProcessorItemSelEnd(row, XBatchProcessorFileTableModel::textToFrames(
                                          text, static_cast<double>(item->itemSampleRate()), b->xAxisUnit()));
}

void XBatchProcessorGUI::setBatchProcessorItemSelLength(int64_t row, const QString& text) {
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<XBatchProcessorItem> item = b ? b->batchProcessorItemByIndex(row) : Ref<XBatchProcessorItem>();
  if (!item) return;
  // The length is stored as an end position, counted from the present start, or from 0 when the
  // item has no selection. With a start of 1000 and a text worth 500 frames the end becomes 1500.
  const uint64_t start = item->itemAudioSelection() ? item->itemAudioSelection()->start() : 0;
  b->setBatchProcessorItemSelEnd(row, start + XBatchProcessorFileTableModel::textToFrames(
                                                  text, static_cast<double>(item->itemSampleRate()), b->xAxisUnit()));
}

void XBatchProcessorGUI::selectItem(int64_t row, bool extend) {
  // Rows outside the table are ignored, so callers need not check the range.
  if (!filesListTableView_ || !model_ || row < 0 || row >= model_->rowCount()) return;
  // Read before the reload below, which may disturb the table's selection. Extending adds the row
  // to these rows; otherwise it replaces them.
  IndexSet rows = extend ? selectedRows() : IndexSet{};
  rows.insert(static_cast<uint64_t>(row));
  model_->reload();
  QItemSelection sel;
  for (uint64_t r : rows)
    sel.select(model_->index(static_cast<int>(r), 0), model_->index(static_cast<int>(r), model_->columnCount({}) - 1));
  filesListTableView_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// Takes the rows from the table's selection model, and Qt lists a row there only if it is selected
// across all columns. Empty before the view is built.
XBatchProcessorGUI::IndexSet XBatchProcessorGUI::selectedRows() const {
  IndexSet rows;
  if (!filesListTableView_ || !filesListTableView_->selectionModel()) return rows;
  for (const QModelIndex& i : filesListTableView_->selectionModel()->selectedRows()) rows.insert(i.row());
  return rows;
}

// ---- Drags ----

QMimeData* XBatchProcessorGUI::mimeDataForRows(const IndexSet& rows) {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return nullptr;
  // Kept for acceptDrop, which reorders by these rows when the drop lands in the same table.
  // draggingSessionEnded must be called afterwards to clear them.
  currentlyDraggedObjects_ = b->audioFileURLsByIndexSet(rows);
  currentlyDraggedObjectsIndexSet_ = rows;
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const Ref<CfURL>& u : currentlyDraggedObjects_)
    if (u) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(u->path())));
  // Plain file URLs let other drop targets take the files as well.
  data->setUrls(urls);
  // The address serves only as a name to compare with in fromThisTable; it is not turned back into
  // a pointer.
  data->setData(QString::fromLatin1(kFileTableDragType), QByteArray::number(quintptr(this)));
  return data;
}

void XBatchProcessorGUI::draggingSessionEnded() {
  currentlyDraggedObjects_.clear();
  currentlyDraggedObjectsIndexSet_.clear();
}

// A drag from the documents list passes on its type alone; its items are checked one by one when
// they are loaded or counted.
bool XBatchProcessorGUI::containsAcceptableURLs(const QMimeData* data) const {
  if (!data) return false;
  return !audioURLsOf(data).empty() || data->hasFormat(QString::fromLatin1(kDocsListDragType));
}

// Counts valid items for a documents list drag and acceptable audio files for other drags. Null
// data or an absent item list gives 0.
int64_t XBatchProcessorGUI::validDraggedItemsCount(const QMimeData* data) const {
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<XAudioDocsListController> list = b ? b->docsListController() : Ref<XAudioDocsListController>();
  if (list && data && data->hasFormat(QString::fromLatin1(kDocsListDragType))) {
    Ref<CfArray> items = list->currentlyDraggedObjects();
    int64_t n = 0;
    for (size_t i = 0; items && i < items->count(); ++i)
      if (auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(items->objectAt(i)); item && item->isValid()) ++n;
    return n;
  }
  return static_cast<int64_t>(audioURLsOf(data).size());
}

bool XBatchProcessorGUI::isCopyDrag(const QDropEvent* e) { return e->modifiers() & Qt::ControlModifier; }

Qt::DropAction XBatchProcessorGUI::validateDrop(const QDropEvent* e, bool fromThisTable) const {
  // Rows of this table can only be moved, so holding Ctrl makes the drop invalid instead of
  // duplicating files. Drags from elsewhere are copies, and only if they carry something
  // acceptable.
  if (fromThisTable) return isCopyDrag(e) ? Qt::IgnoreAction : Qt::MoveAction;
  return containsAcceptableURLs(e->mimeData()) ? Qt::CopyAction : Qt::IgnoreAction;
}

// Inserts the dragged documents list items from the gap downwards and then selects them. byURL
// chooses between loading by file URL and loading the item itself.
void XBatchProcessorGUI::loadDocsListItems(int64_t gap, bool byURL) {
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<XAudioDocsListController> list = b ? b->docsListController() : Ref<XAudioDocsListController>();
  if (!list) return;
  Ref<CfArray> items = list->currentlyDraggedObjects();
  IndexSet added;
  bool stop = false;
  int64_t index = gap;
  // The loader can set stop to end the whole loop; an item that is invalid is only skipped.
  for (size_t i = 0; items && i < items->count() && !stop; ++i) {
    auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(items->objectAt(i));
    if (!item || !item->isValid()) continue;
    bool ok = false;
    // The two loaders report success differently: a non-null result for the URL, a status of 0 for
    // the item.
    if (byURL)
      ok = list->loadAudioFileIntoBatchProcessorByURL(item->currentURL().get(), &stop, index, nullptr) != nullptr;
    else
      ok = list->loadItemIntoBatchProcessor(Ref<XAudioDocsListAudioFileItem>::retain(item), &stop, index, nullptr) == 0;
    // The position moves on only after a success, so failed items leave no hole. With a gap of 3
    // and three items of which the second fails, the others land in rows 3 and 4, and those two
    // are selected.
    if (ok) added.insert(static_cast<uint64_t>(index++));
  }
  if (!added.empty()) b->setSelectedItemsByIndexSet(added);
}

bool XBatchProcessorGUI::acceptDrop(const QDropEvent* e, bool fromThisTable, int64_t gap) {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return true;
  // Remembered so that the earlier state is put back, rather than receiving being switched on for
  // a page that had it off.
  const bool wasReceiving = isReceiving();
  if (fromThisTable && !currentlyDraggedObjects_.empty()) {
    if (!isCopyDrag(e)) {
      // Receiving is off while the rows move, and one reload afterwards brings the table up to
      // date.
      setIsReceiving(false);
      b->reorderBatchProcessorItems(currentlyDraggedObjectsIndexSet_, gap);
      setIsReceiving(wasReceiving);
      reloadFileTable();
    }
    return true;
  }
  Ref<XAudioDocsListController> list = b->docsListController();
  // Documents list items are taken from the list controller's current drag and not from the
  // event's data.
  const bool docsItems = list && list->currentlyDraggedObjects() && list->currentlyDraggedObjects()->count() > 0;
  if (docsItems) {
    setIsReceiving(false);
    loadDocsListItems(gap, false);
    setIsReceiving(wasReceiving);
    reloadFileTable();
    return true;
  }
  // The files are loaded once the drop has returned.
  std::vector<Ref<CfURL>> urls = audioURLsOf(e->mimeData());
  WeakRef<XBatchProcessorGUI> self(this);
  // The URLs are copied into the handler because the event's data may not outlive the drop. The
  // weak reference covers a page that is closed before the timer fires.
  QTimer::singleShot(0, [self, urls, gap] {
    if (Ref<XBatchProcessorGUI> g = self.lock()) g->performInsert(urls, gap);
  });
  return true;
}

void XBatchProcessorGUI::performInsert(const std::vector<Ref<CfURL>>& urls, int64_t gap) {
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<XAudioDocsListController> list = b ? b->docsListController() : Ref<XAudioDocsListController>();
  if (!list) return;
  const bool wasReceiving = isReceiving();
  setIsReceiving(false);
  // By the time this runs a documents list drag may be current, and its items then take the place
  // of the URLs.
  if (list->currentlyDraggedObjects() && list->currentlyDraggedObjects()->count() > 0) {
    loadDocsListItems(gap, true);
  } else {
    IndexSet added;
    int64_t index = gap;
    for (const Ref<CfURL>& url : urls)
      if (list->loadAudioFileIntoBatchProcessorByURL(url.get(), nullptr, index, nullptr))
        added.insert(static_cast<uint64_t>(index++));
    if (!added.empty()) b->setSelectedItemsByIndexSet(added);
  }
  setIsReceiving(wasReceiving);
  reloadFileTable();
}

void XBatchProcessorGUI::tableViewDidClickedRow(XTableView*, int64_t) {
  std::fprintf(stderr, "didClickedRow - For debug\n");
}

void XBatchProcessorGUI::tableViewDidKeyDownOnRow(XTableView*, int64_t, QKeyEvent* e) {
  std::fprintf(stderr, "didKeyDownOnRow - For debug\n");
  const Qt::KeyboardModifiers mods = e->modifiers();
  // Ctrl is required, and Alt or Meta rules the key out. Ctrl-A selects all, Ctrl-X removes the
  // selected files and Ctrl-Shift-A deselects; other combinations do nothing.
  if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier) || (mods & Qt::MetaModifier)) return;
  if (!(mods & Qt::ShiftModifier)) {
    if (e->key() == Qt::Key_A)
      batchProcessorSelectAllFiles();
    else if (e->key() == Qt::Key_X)
      batchProcessorRemoveSelectedFiles();
  } else if (e->key() == Qt::Key_A) {
    batchProcessorUnselectAllFiles();
  }
}

// ---- The table view ----

XBatchProcessorFileTableView::XBatchProcessorFileTableView(XBatchProcessorGUI* gui, QWidget* parent)
    : XTableView(parent), gui_(gui) {}

// Gap n lies before row n, so the result runs from 0 to the row count. A point in the upper half
// of row 2 gives 2, in its lower half 3, and below the last row the row count, which appends.
int64_t XBatchProcessorFileTableView::gapAt(const QPoint& pos) const {
  const int row = rowAt(pos.y());
  if (row < 0) return model() ? model()->rowCount() : 0;
  const QRect r = visualRect(model()->index(row, 0));
  return pos.y() < r.center().y() ? row : row + 1;
}

bool XBatchProcessorFileTableView::fromThisTable(const QDropEvent* e) const {
  // The drag's data names the table controller that made it.
  return e->mimeData()->data(QString::fromLatin1(kFileTableDragType)) == QByteArray::number(quintptr(gui_));
}

void XBatchProcessorFileTableView::keyPressEvent(QKeyEvent* e) {
  // The table's commands come before the view's own keys (selection, search).
  if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_A || e->key() == Qt::Key_X)) {
    // The row is passed as -1 because the commands work on the selection and the handler does not
    // read it.
    gui_->tableViewDidKeyDownOnRow(this, -1, e);
    e->accept();
    return;
  }
  if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    // Accepted before the call, which can open a modal dialog, so the key does not travel on to
    // parent widgets.
    e->accept();
    gui_->batchProcessorProcessAllFiles();
    return;
  }
  XTableView::keyPressEvent(e);
}

void XBatchProcessorFileTableView::startDrag(Qt::DropActions supportedActions) {
  XBatchProcessorGUI::IndexSet rows = gui_->selectedRows();
  if (rows.empty()) return;
  QMimeData* data = gui_->mimeDataForRows(rows);
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // exec returns when the drag is over, so a drop on this table has already read the dragged rows
  // when they are cleared below. Its result is not used to delete rows, as Qt's own item view
  // would after a move: acceptDrop does the reordering.
  drag->exec(supportedActions | Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  gui_->draggingSessionEnded();
}

void XBatchProcessorFileTableView::dragEnterEvent(QDragEnterEvent* e) {
  // Rows of this table are let in even while Ctrl makes the drop invalid. Qt sends move events
  // only after an accepted enter, so refusing here would keep the drag out even once Ctrl is
  // released.
  if (gui_->validateDrop(e, fromThisTable(e)) == Qt::IgnoreAction && !fromThisTable(e)) {
    e->ignore();
    return;
  }
  e->accept();
}

void XBatchProcessorFileTableView::dragMoveEvent(QDragMoveEvent* e) {
  // Asked again on each move, since Ctrl can be pressed or released during the drag.
  const Qt::DropAction a = gui_->validateDrop(e, fromThisTable(e));
  if (a == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  // The action is set before a plain accept(); acceptProposedAction() would put back the action
  // proposed by the source.
  e->setDropAction(a);
  e->accept();
}

void XBatchProcessorFileTableView::dropEvent(QDropEvent* e) {
  const bool mine = fromThisTable(e);
  // Validated once more, because the modifier keys may have changed since the last move event.
  const Qt::DropAction a = gui_->validateDrop(e, mine);
  if (a == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  gui_->acceptDrop(e, mine, gapAt(e->position().toPoint()));
  // Tells the source which action was really taken: a move for this table's rows, a copy for files
  // from elsewhere.
  e->setDropAction(a);
  e->accept();
}
