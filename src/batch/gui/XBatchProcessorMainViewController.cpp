/*
 * Builds the batch page as two panes and points its panels at one batch processor. view() creates
 * the widget tree on first use through viewDidLoad(), whose last step is bind().
 * setBatchProcessor() may come before or after that, since it stores a weak reference and binds at
 * once if a view exists. bind() passes the processor to the file table, chain and format panels,
 * and its documents list to the list controls.
 */
#include "batch/gui/XBatchProcessorMainViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "batch/XBatchProcessor.h"
#include "batch/gui/XBatchProcessorAudioFileFormatGUI.h"
#include "batch/gui/XBatchProcessorFxViewsTableViewController.h"
#include "batch/gui/XBatchProcessorGUI.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XTableHeader.h"

XBatchProcessorMainViewController::XBatchProcessorMainViewController() = default;

// A view with a parent is left to that parent, which deletes its children. If that has already
// happened the QPointer is null, and nothing is deleted twice.
XBatchProcessorMainViewController::~XBatchProcessorMainViewController() {
  if (view_ && !view_->parent()) delete view_;
}

// view_ has to be set before viewDidLoad(), which hangs the outer layout on it. Later calls reuse
// the widget: a different parent takes it over, while a null parent leaves it where it is.
// QWidget::setParent() hides the widget, so after such a move it has to be shown again.
QWidget* XBatchProcessorMainViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    viewDidLoad();
  } else if (parent && view_->parentWidget() != parent) {
    view_->setParent(parent);
  }
  return view_;
}

void XBatchProcessorMainViewController::viewDidLoad() {
  auto* outer = new QHBoxLayout(view_);
  outer->setContentsMargins(0, 0, 0, 0);

  // Left: the documents-list controls above the function chain.
  auto* left = new QWidget;
  left->setObjectName(QStringLiteral("fullViewContainer"));
  XBackSquareView::installBackSquareView(left);
  auto* leftLayout = new QVBoxLayout(left);
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("headerViewContainer"));
  header->setFixedHeight(24);
  header_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), header);
  leftLayout->addWidget(header);
  docsListGUI_ = std::make_unique<XAudioDocsListControllerGUI>();
  auto* docsControls = new QWidget;
  docsControls->setObjectName(QStringLiteral("docsListControls"));
  docsListGUI_->buildControls(docsControls);
  leftLayout->addWidget(docsControls);
  auto* chainTitle = new QLabel(QStringLiteral("Function Chain"));
  chainTitle->setStyleSheet(QStringLiteral("color: rgba(204, 204, 204, 255); font-size: 11pt;"));
  leftLayout->addWidget(chainTitle);
  funcListViewContainer_ = new QWidget;
  funcListViewContainer_->setObjectName(QStringLiteral("funcListViewContainer"));
  auto* funcLayout = new QVBoxLayout(funcListViewContainer_);
  funcLayout->setContentsMargins(0, 0, 0, 0);
  fxTable_ = makeRef<XBatchProcessorFxViewsTableViewController>();
  funcLayout->addWidget(fxTable_->view(funcListViewContainer_));
  leftLayout->addWidget(funcListViewContainer_, 1);
  // Adding the pane to the layout makes view_ its parent. Stretch 0 here against 1 for the right
  // pane gives the spare width to the file table.
  outer->addWidget(left, 0);

  // Right: the file table with its commands, the editor and format panels.
  auto* right = new QWidget;
  right->setObjectName(QStringLiteral("fullViewContainer2"));
  XBackSquareView::installBackSquareView(right);
  auto* rightLayout = new QVBoxLayout(right);
  auto* header2 = new QWidget;
  header2->setObjectName(QStringLiteral("headerViewContainer2"));
  header2->setFixedHeight(24);
  header2_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), header2);
  rightLayout->addWidget(header2);
  batchProcessorGUI_ = makeRef<XBatchProcessorGUI>();
  rightLayout->addWidget(batchProcessorGUI_->buildView(), 1);
  outer->addWidget(right, 1);

  if (QTableView* t = batchProcessorGUI_->filesListTableView()) {
    QHeaderView* h = t->horizontalHeader();
    h->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: rgba(204, 204, 204, 255); font-size: 11pt; "
                       "background: rgb(40, 40, 40); }"));
  }
  audioSettings_ = new XBatchProcessorAudioFileFormatGUI({}, batchProcessorGUI_->audioSettingsViewContainer());
  auto* settingsLayout = new QVBoxLayout(batchProcessorGUI_->audioSettingsViewContainer());
  settingsLayout->setContentsMargins(0, 0, 0, 0);
  // The layout makes the container the parent of audioSettings_ and so its owner; the member is a
  // plain pointer that deletes nothing.
  settingsLayout->addWidget(audioSettings_);
  docsListGUI_->setOpenAudioFileSelectorID(3);
  // Has to stay last: bind() uses the three GUI objects without a null check. This call also picks
  // up a processor that was set before the view existed.
  bind();
}

Ref<XBatchProcessor> XBatchProcessorMainViewController::batchProcessor() const { return batchProcessor_.lock(); }

void XBatchProcessorMainViewController::setBatchProcessor(const Ref<XBatchProcessor>& b) {
  batchProcessor_ = WeakRef<XBatchProcessor>(b.get());
  if (view_) bind();
}

void XBatchProcessorMainViewController::bind() {
  // One strong reference is held for the whole pass, so the processor cannot go away between two
  // panels. If it is already gone, b is null and the panels and list controls are handed null
  // references.
  Ref<XBatchProcessor> b = batchProcessor();
  batchProcessorGUI_->setAudioGenerator(b);
  fxTable_->setBatchProcessor(b);
  if (audioSettings_) audioSettings_->setBatchProcessor(b);
  docsListGUI_->setDocsListController(b ? b->docsListController() : Ref<XAudioDocsListController>());
}
