/*
 * Builds the page with the region outline and its commands. A single menu serves both the header
 * button and a right click in the outline. The file-player GUI object fills the outline and
 * carries out the commands; the page only wires the widgets to it and passes the player on. The
 * constructor builds the widgets, and setAudioFilePlayer can then be called at any time, also
 * again with another player.
 */
#include "ui/editor/XAudioFileEditorInfoRegionsView.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "players/XAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioFileEditorInfoCommandsButton.h"

XAudioFileEditorInfoRegionsView::XAudioFileEditorInfoRegionsView()
    : audioFilePlayerGUI_(makeRef<XAudioFilePlayerGUI>()) {
  viewDidLoad();
}

XAudioFileEditorInfoRegionsView::~XAudioFileEditorInfoRegionsView() {
  // The menu has no parent and must be deleted by itself; the button and the outline go with the
  // view.
  delete commandsMenu_;
  delete view_;
}

void XAudioFileEditorInfoRegionsView::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XAudioFileEditorInfoRegionsView"));
  auto* column = new QVBoxLayout(view_);
  commandsButton_ = XAudioFileEditorInfoCommandsButton::addHeader(column, QStringLiteral("Regions"),
                                                                  [this] { commandsButtonAction(); });
  table_ = new QTreeView;
  table_->setObjectName(QStringLiteral("regionsOutline"));
  table_->setUniformRowHeights(false);  // region rows are taller than their time rows
  column->addWidget(table_, 1);

  XAudioFilePlayerGUI& gui = *audioFilePlayerGUI_;
  // Made without a clicked row in mind: the commands name the selection, the loop, the file, or
  // the visible or all regions, so the right click below records no row.
  commandsMenu_ =
      XAudioFileEditorInfoCommandsButton::makeMenu(gui, {
                                                            {"New Audio Region at Selection", "regionFromSelection:"},
                                                            {"New Audio Region at Loop", "regionFromLoop:"},
                                                            {"New Audio Region", "regionFromFile:"},
                                                            {"Show All Audio Regions", "showAllAudioFileRegions:"},
                                                            {"Hide All Audio Regions", "hideAllAudioFileRegions:"},
                                                            {"Remove Visible Audio Regions", "regionRemoveSelected:"},
                                                            {"Remove All Audio Regions", "regionRemoveAll:"},
                                                        });

  XBackSquareView::installBackSquareView(view_);
  gui.setRegionsTableView(table_);
  // Must follow setRegionsTableView, since the header needs the column before it can stretch it.
  table_->header()->setSectionResizeMode(XAudioFilePlayerGUIRegionsModel::kNameColumn, QHeaderView::Stretch);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position is relative to the outline's viewport and is mapped from there. This opens the
  // menu at the pointer, while the button opens it below itself.
  QObject::connect(table_, &QWidget::customContextMenuRequested, table_,
                   [this](const QPoint& at) { commandsMenu_->popup(table_->viewport()->mapToGlobal(at)); });
  gui.awakeFromNib();
}

void XAudioFileEditorInfoRegionsView::commandsButtonAction() {
  XAudioFileEditorInfoCommandsButton::popUp(commandsMenu_, commandsButton_);
}

void XAudioFileEditorInfoRegionsView::setAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  // The weak reference doesn't keep the player alive; the GUI gets the same player, null included.
  audioFilePlayer_ = player;
  audioFilePlayerGUI_->setAudioGenerator(player);
}
