/*
 * Builds the page with the loop controls, the marker table and its two menus. Two GUI objects
 * share the page: the file-player GUI gets the loop controls, the table and the menu commands, and
 * the transport-user GUI gets the field for the current marker's position. The widgets are stored
 * in their outlets first, and both objects are woken at the end. One menu opens from the header
 * button, the other from a right click on a table row.
 */
#include "ui/editor/XAudioFileEditorInfoMarkersView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioFileEditorInfoCommandsButton.h"
#include "ui/editor/XStripArtwork.h"

namespace {

// The equal stretch of 1 makes the three loop fields share the width left by the toggle.
XTextControl* loopField(QHBoxLayout* row, const char* name) {
  auto* f = new XTextControl;
  f->setObjectName(QString::fromLatin1(name));
  row->addWidget(f, 1);
  return f;
}

}  // namespace

XAudioFileEditorInfoMarkersView::XAudioFileEditorInfoMarkersView()
    : audioFilePlayerGUI_(makeRef<XAudioFilePlayerGUI>()), audioTransportUserGUI_(makeRef<XAudioTransportUserGUI>()) {
  viewDidLoad();
}

XAudioFileEditorInfoMarkersView::~XAudioFileEditorInfoMarkersView() {
  // The menus have no parent, so deleting the view would not take them along.
  delete commandsMenu_;
  delete markerTableCommandsMenu_;
  delete view_;
}

void XAudioFileEditorInfoMarkersView::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XAudioFileEditorInfoMarkersView"));
  auto* column = new QVBoxLayout(view_);

  auto* loopRow = new QHBoxLayout;
  XAudioTransportUserGUI::Outlets& o = audioFilePlayerGUI_->outlets();
  o.loopOnOffButton = new XToggleButton;
  o.loopOnOffButton->setObjectName(QStringLiteral("loopOnOffButton"));
  o.loopOnOffButton->setTitle(QStringLiteral("Loop"));
  loopRow->addWidget(o.loopOnOffButton);
  o.loopStartPosition = loopField(loopRow, "loopStartPosition");
  o.loopEndPosition = loopField(loopRow, "loopEndPosition");
  o.loopLength = loopField(loopRow, "loopLength");
  column->addLayout(loopRow);

  // The action runs on a press, by which time both the button and the menu made further down are
  // set.
  commandsButton_ = XAudioFileEditorInfoCommandsButton::addHeader(column, QStringLiteral("Generic Markers"),
                                                                  [this] { commandsButtonAction(); });

  table_ = new XTableView;
  table_->setObjectName(QStringLiteral("markersTable"));
  column->addWidget(table_, 1);
  // These outlets belong to the transport-user GUI, not to the player GUI that owns the loop
  // controls above.
  auto& t = audioTransportUserGUI_->outlets();
  t.currentMarkerPositionCntrl = new XTextControl;
  t.currentMarkerPositionCntrl->setObjectName(QStringLiteral("currentMarkerPositionCntrl"));
  column->addWidget(t.currentMarkerPositionCntrl);

  XAudioFilePlayerGUI& gui = *audioFilePlayerGUI_;
  commandsMenu_ = XAudioFileEditorInfoCommandsButton::makeMenu(
      gui, {
               {"New Generic Marker At Playback", "genericMarkerAtPlayback:"},
               {"Select All Generic Markers", "genericMarkerSelectAll:"},
               {"Unselect All Generic Markers", "genericMarkerUnselectAll:"},
               {"Lock Selected Generic Markers", "genericMarkerLockSelected:"},
               {"Unlock Selected Generic Markers", "genericMarkerUnlockSelected:"},
               {"Remove Selected Generic Markers", "genericMarkerRemoveSelected:"},
               {"Remove All Generic Markers", "genericMarkerRemoveAll:"},
               {"Generic Markers To Regions", "genericMarkersToRegions:"},
           });
  // These commands work on one row, the one recorded as clicked when the menu opens; those of the
  // other menu need no row.
  markerTableCommandsMenu_ = XAudioFileEditorInfoCommandsButton::makeMenu(
      gui, {
               {"Go To Marker", "playbackToGenericMarkerByTableRowIndex:"},
               {"Copy Marker", "copyGenericMarkerByTableRowIndex:"},
               {"Duplicate Marker", "duplicateGenericMarkerByTableRowIndex:"},
               {"Delete Marker", "deleteGenericMarkerByTableRowIndex:"},
               {"Lock Marker", "lockGenericMarkerByTableRowIndex:"},
               {"Unlock Marker", "unlockGenericMarkerByTableRowIndex:"},
               {"Select Marker", "selectGenericMarkerByTableRowIndex:"},
               {"Unselect Marker", "unselectGenericMarkerByTableRowIndex:"},
           });

  XBackSquareView::installBackSquareView(view_);
  XStripArtwork::setToggleImages(o.loopOnOffButton, "tastoPower02 32x20", "tastoPower03 32x20");
  gui.setMarkersTableView(table_);
  // A header can set the mode of a column only once it has that column, so this must follow
  // setMarkersTableView.
  table_->horizontalHeader()->setSectionResizeMode(XAudioFilePlayerGenericMarkersTableModel::kNameColumn,
                                                   QHeaderView::Stretch);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(table_, &QWidget::customContextMenuRequested, table_, [this](const QPoint& at) {
    // The row is recorded before the menu opens, as the commands look it up by index. rowAt gives
    // -1 below the last row.
    audioFilePlayerGUI_->setClickedRow(table_->rowAt(at.y()));
    // The position of a scrolling view's context menu is relative to its viewport, so the viewport
    // does the mapping.
    markerTableCommandsMenu_->popup(table_->viewport()->mapToGlobal(at));
  });
  // Both GUIs wake only after their outlets, the table and the menus are in place.
  gui.awakeFromNib();
  audioTransportUserGUI_->awakeFromNib();
  gui.setTimePollingEnabled(true);
}

void XAudioFileEditorInfoMarkersView::commandsButtonAction() {
  XAudioFileEditorInfoCommandsButton::popUp(commandsMenu_, commandsButton_);
}
