/*
 * Builds the region and CD-track panes and hands them the layout. Each container creates its
 * widgets on the first view() call: the base makes the frame, the header bar and a GUI, the
 * subclass's buildControls() fills them with the builders of XAudioCDLayoutTablesView, and
 * viewDidLoad() styles the result and starts time polling. XAudioCDLayoutTablesContainer creates
 * both containers in its own viewDidLoad(), so they do not exist before its view does. A layout
 * then enters through setAudioCDLayout(), which gives the same one to both GUIs.
 */
#include "cd/ui/XAudioCDLayoutTablesContainer.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutTablesView.h"
#include "cd/ui/XAudioCDRegionInfoGUI.h"
#include "core/ReportError.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XTableHeader.h"
#include "ui/controls/XTableHeaderCell.h"
#include "ui/controls/XTableView.h"

// ---------------------------------------------------------------------------
// Table containers

XAudioCDLayoutTableViewContainerBase::XAudioCDLayoutTableViewContainerBase(const char* objectName)
    : objectName_(objectName) {}

XAudioCDLayoutTableViewContainerBase::~XAudioCDLayoutTableViewContainerBase() {
  // The GUI is reference counted and can outlive the container. Stopping its polling and taking
  // the layout from it here keeps another holder from leaving it at work for a pane that has gone.
  if (audioCDLayoutGUI_) {
    audioCDLayoutGUI_->setTimePollingEnabled(false);
    audioCDLayoutGUI_->setAudioGenerator({});
  }
  // Inside a split view the parent owns the widget; it is deleted here if it was never given a
  // parent or has lost it.
  if (fullViewContainer_ && !fullViewContainer_->parentWidget()) delete fullViewContainer_.data();
}

QWidget* XAudioCDLayoutTableViewContainerBase::view(QWidget* parent) {
  if (fullViewContainer_) {
    if (parent && fullViewContainer_->parentWidget() != parent) fullViewContainer_->setParent(parent);
    return fullViewContainer_;
  }
  fullViewContainer_ = new QWidget(parent);
  fullViewContainer_->setObjectName(QString::fromLatin1(objectName_));
  auto* column = new QVBoxLayout(fullViewContainer_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  headerViewContainer_ = new QWidget(fullViewContainer_);
  headerViewContainer_->setObjectName(QStringLiteral("headerViewContainer"));
  headerViewContainer_->setFixedHeight(26);
  column->addWidget(headerViewContainer_);
  // The GUI must exist before buildControls(), which stores the new widgets in its outlets.
  // awakeFromNib() follows once those are filled, and the column widths come after that.
  audioCDLayoutGUI_ = makeRef<XAudioCDLayoutGUI>();
  buildControls();
  // The table takes all the height the fixed 26-pixel bar leaves.
  if (table_) column->addWidget(table_, 1);
  audioCDLayoutGUI_->awakeFromNib();
  XAudioCDLayoutTablesView::sizeColumns(*audioCDLayoutGUI_);
  viewDidLoad();
  return fullViewContainer_;
}

// Adds up the parts from top to bottom. With a bar of 26, titles of 20, rows of 22, a scroll bar
// of 14 and a frame of 1 this gives 26 + 20 + 66 + 14 + 2 = 128. Before view() has run there is
// neither bar nor table, and the result is 0.
int XAudioCDLayoutTableViewContainerBase::leastHeight() const {
  const int bar = headerViewContainer_ ? headerViewContainer_->height() : 0;
  if (!table_) return bar;
  const int rows = kLeastRows * table_->verticalHeader()->defaultSectionSize();
  const int scroller = table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_);
  return bar + table_->horizontalHeader()->sizeHint().height() + rows + scroller + 2 * table_->frameWidth();
}

void XAudioCDLayoutTableViewContainerBase::viewDidLoad() {
  XBackSquareView::installBackSquareView(fullViewContainer_);
  // The header bar lies under the buttons of the header row.
  header_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), headerViewContainer_);
  if (header_ && header_->view()) header_->view()->lower();
  if (table_) {
    // The text colour is a feature of XTableHeaderCell, so a table with another kind of header
    // keeps its own look.
    if (auto* cells = dynamic_cast<XTableHeaderCell*>(table_->horizontalHeader())) {
      cells->setTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
      QFont font = cells->font();
      font.setPointSize(11);
      cells->setFont(font);
    }
  }
  for (QWidget* w : headerButtons())
    if (auto* b = dynamic_cast<XButton*>(w)) {
      b->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
      XButtonRow::keepTitleWhole(*b);
    }
  // Polling starts last, when the widgets and the GUI's outlets are in place.
  audioCDLayoutGUI_->setTimePollingEnabled(true);
}

XaudioCDLayoutRegionTableViewContainer::XaudioCDLayoutRegionTableViewContainer()
    : XAudioCDLayoutTableViewContainerBase(kNibName), audioCDRegionInfoGUI_(makeRef<XAudioCDRegionInfoGUI>()) {}

XaudioCDLayoutRegionTableViewContainer::~XaudioCDLayoutRegionTableViewContainer() = default;

// Fills the bar from left to right: the documents-list buttons, the region buttons, a gap, then
// the disc length. The documents buttons get a widget of their own because their GUI builds into a
// container.
void XaudioCDLayoutRegionTableViewContainer::buildControls() {
  QWidget* header = headerViewContainer();
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(4, 1, 4, 1);
  audioDocsListControllerGUI_ = std::make_unique<XAudioDocsListControllerGUI>();
  auto* docs = new QWidget(header);
  docs->setObjectName(QStringLiteral("audioDocsListControllerGUI"));
  audioDocsListControllerGUI_->buildControls(docs);
  row->addWidget(docs);
  row->addLayout(XAudioCDLayoutTablesView::buildRegionControls(header, *audioCDLayoutGUI_));
  row->addStretch(1);
  // The disc's rate and length, giving way when the pane is narrow.
  QLabel* length = XAudioCDLayoutTablesView::buildDiscLength(header, *audioCDLayoutGUI_);
  // Ignored makes the layout disregard the label's size hint, so a long text does not widen the
  // pane's least width. The label and the gap before it both have stretch 1 and share the spare
  // width.
  length->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  length->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(length, 1);
  table_ = XAudioCDLayoutTablesView::buildRegionTable(fullViewContainer(), *audioCDLayoutGUI_);
}

void XaudioCDLayoutRegionTableViewContainer::viewDidLoad() {
  // The base comes first, as it styles the bar and starts the polling; the two GUIs that just this
  // container has are set up after it.
  XAudioCDLayoutTableViewContainerBase::viewDidLoad();
  audioCDRegionInfoGUI_->awakeFromNib();
  audioDocsListControllerGUI_->setOpenAudioFileSelectorID(kOpenAudioFileSelectorID);
}

std::vector<QWidget*> XaudioCDLayoutRegionTableViewContainer::headerButtons() const {
  auto& o = audioCDLayoutGUI_->cdOutlets();
  return {audioDocsListControllerGUI_ ? audioDocsListControllerGUI_->addDocButton() : nullptr,
          o.commandsButton,
          o.infoAudioRegionButton,
          o.remAudioRegionButton,
          o.replaceAudioRegionButton,
          o.importAudioRegion};
}

XAudioCDLayoutCDTrackTableViewContainer::XAudioCDLayoutCDTrackTableViewContainer()
    : XAudioCDLayoutTableViewContainerBase(kNibName) {}

XAudioCDLayoutCDTrackTableViewContainer::~XAudioCDLayoutCDTrackTableViewContainer() = default;

void XAudioCDLayoutCDTrackTableViewContainer::buildControls() {
  QWidget* header = headerViewContainer();
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(4, 1, 4, 1);
  row->addLayout(XAudioCDLayoutTablesView::buildCDTrackControls(header, *audioCDLayoutGUI_));
  row->addStretch(1);
  table_ = XAudioCDLayoutTablesView::buildCDTrackTable(fullViewContainer(), *audioCDLayoutGUI_);
}

std::vector<QWidget*> XAudioCDLayoutCDTrackTableViewContainer::headerButtons() const {
  auto& o = audioCDLayoutGUI_->cdOutlets();
  return {o.cdTrackCommandsButton, o.cdTrackInfoButton};
}

// ---------------------------------------------------------------------------
// The split view of both

XAudioCDLayoutTablesContainer::XAudioCDLayoutTablesContainer()
    : XAudioCDLayoutSplitViewController(Qt::Horizontal, kNibName) {}

XAudioCDLayoutTablesContainer::~XAudioCDLayoutTablesContainer() = default;

// Runs from view() once the split view exists, so both containers are created straight under it
// and it owns their widgets. left_ and right_ hold the controllers.
void XAudioCDLayoutTablesContainer::viewDidLoad() {
  XBackSquareView::installBackSquareView(fullViewContainer());
  left_ = makeRef<XaudioCDLayoutRegionTableViewContainer>();
  right_ = makeRef<XAudioCDLayoutCDTrackTableViewContainer>();
  // Both panes keep the defaults, so neither collapses nor holds its size and both have stretch 1
  // when the view is resized. The first one added is the left one.
  Pane table;
  table.minThickness = kTableMinThickness;
  addPane(left_->view(splitView()), table);
  addPane(right_->view(splitView()), table);
}

int XAudioCDLayoutTablesContainer::leastHeight() const {
  // A container that has not been created counts as 0, so the result is 0 before view().
  return std::max(left_ ? left_->leastHeight() : 0, right_ ? right_->leastHeight() : 0);
}

void XAudioCDLayoutTablesContainer::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  // Building the view first guarantees that left_ and right_ are set, as they are used below
  // without a check. A null layout is passed on the same way and also empties the documents list.
  view();
  if (XAudioCDLayoutGUI* gui = left_->audioCDLayoutGUI()) gui->setAudioGenerator(layout);
  if (XAudioCDRegionInfoGUI* info = left_->audioCDRegionInfoGUI()) info->setAudioGenerator(layout);
  if (XAudioDocsListControllerGUI* docs = left_->audioDocsListControllerGUI())
    docs->setDocsListController(layout ? layout->docsListController() : Ref<XAudioDocsListController>());
  if (XAudioCDLayoutGUI* gui = right_->audioCDLayoutGUI()) gui->setAudioGenerator(layout);
}
