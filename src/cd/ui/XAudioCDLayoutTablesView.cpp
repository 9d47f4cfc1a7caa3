/*
 * Creates the controls of the CD layout's tables and stores them in the outlets of an
 * XAudioCDLayoutGUI, which works with them from there. The static builders each fill the outlets
 * of one group, so the constructor can stack them all in a single view while the table containers
 * use just the region or the CD-track ones with a GUI of their own. Whoever calls them must keep
 * the order: build the widgets, call awakeFromNib() on the GUI, then sizeColumns().
 * setAudioCDLayout() later supplies the layout and switches the polling.
 */
#include "cd/ui/XAudioCDLayoutTablesView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutSheet.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XElidedLabel.h"
#include "ui/controls/XTableColumnFitter.h"
#include "ui/controls/XTableView.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"

namespace {

// Creates a control under the parent, with the object name taken as it stands and the title
// localized. The object name is an identifier and must not be translated. B can be any widget
// class with setText(), which is why the text field is made here too.
template <class B>
B* named(QWidget* parent, const char* name, const char* title) {
  auto* b = new B(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(brevCDLocalized(title));
  return b;
}

// A toggle as wide as its title needs, not the style's least push button.
void fitToTitle(XToggleButton* b) {
  const int w = XButtonRow::titleWidth(*b);
  // A title width of 40 lets the toggle be 40 to 48 wide: never narrower than its title, with
  // little room to grow.
  b->setMinimumWidth(w);
  b->setMaximumWidth(w + 8);
}

// Names and colours a label, making a plain QLabel if none is passed. A caller that wants a
// subclass passes it ready made with its parent set, as parent is not used then.
QLabel* label(QWidget* parent, const char* name, QLabel* l = nullptr) {
  if (!l) l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  l->setPalette(p);
  return l;
}

// A menu of (title, selector) items; an empty title is a separator.
QMenu* menu(QWidget* parent, const char* name, std::initializer_list<std::pair<const char*, const char*>> items) {
  auto* m = new QMenu(parent);
  m->setObjectName(QString::fromLatin1(name));
  for (const auto& [title, selector] : items) {
    // Separators are taken out before localization, so their empty title is never looked up.
    if (!*title) {
      m->addSeparator();
      continue;
    }
    QAction* a = m->addAction(brevCDLocalized(title));
    // The selector travels as the action's data and nothing is connected here. Code that handles a
    // chosen item has to recognise this text, so changing it changes which command the item stands
    // for.
    a->setData(QString::fromLatin1(selector));
  }
  return m;
}

XTableView* table(QWidget* parent, const char* name) {
  auto* t = new XTableView(parent);
  t->setObjectName(QString::fromLatin1(name));
  // The last column takes the width the others leave, which is why sizeColumns() gives none to the
  // comment columns.
  t->horizontalHeader()->setStretchLastSection(true);
  // The row height also enters leastHeight() of the table containers: three rows make 66 pixels.
  t->verticalHeader()->setDefaultSectionSize(22);
  return t;
}

}  // namespace

XAudioCDLayoutTablesView::XAudioCDLayoutTablesView(QWidget* container) {
  view_ = new QWidget(container);
  view_->setObjectName(QStringLiteral("audioCDLayoutTablesView"));
  QPalette dark = view_->palette();
  dark.setColor(QPalette::Window, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
  dark.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  view_->setPalette(dark);
  view_->setAutoFillBackground(true);
  // With a container the view fills it to the edges. Without one the view has no parent and no
  // layout around it.
  if (container) {
    auto* fill = new QVBoxLayout(container);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view_);
  }
  gui_ = makeRef<XAudioCDLayoutGUI>();
  XAudioCDLayoutGUI& gui = *gui_;
  QWidget* v = view_;
  // Stacks the builders' results from top to bottom. The tables are the two entries with stretch
  // 1, so they share the spare height equally and the rows of controls keep theirs.
  auto* column = new QVBoxLayout(v);
  column->setContentsMargins(4, 4, 4, 4);
  column->addLayout(buildLayoutControls(v, gui));
  auto* commands = new QHBoxLayout;
  commands->addLayout(buildRegionControls(v, gui));
  commands->addLayout(buildCDTrackControls(v, gui));
  commands->addStretch(1);
  column->addLayout(commands);
  column->addWidget(label(v, "regionsTitle"));
  // label() sets no text. The title is the entry just added, so it is fetched back as the last
  // item, and since that comes as a plain QWidget the text is set through its Qt property.
  column->itemAt(column->count() - 1)->widget()->setProperty("text", brevCDLocalized("Regions"));
  column->addWidget(buildRegionTable(v, gui), 1);
  column->addWidget(label(v, "cdTracksTitle"));
  column->itemAt(column->count() - 1)->widget()->setProperty("text", brevCDLocalized("CD-Tracks"));
  column->addWidget(buildCDTrackTable(v, gui), 1);
  column->addWidget(buildDiscLength(v, gui));
  column->addLayout(buildPositionControls(v, gui));
  // awakeFromNib() needs the outlets filled, and the widths come after it for the reason given at
  // sizeColumns().
  gui_->awakeFromNib();
  sizeColumns(gui);
}

// Builds the top row: the cursor and edit-mode toggles on the left, the disc commands on the
// right, and the export and burn menus. Like the other row builders it returns a layout without a
// parent, which the caller must add to its own.
QBoxLayout* XAudioCDLayoutTablesView::buildLayoutControls(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  auto* bar = new QHBoxLayout;
  // The cursor controls are created under v, but adding them to this container's layout makes them
  // its children, so hiding the container hides the whole group.
  o.cursorButtonsContainer = new QWidget(v);
  o.cursorButtonsContainer->setObjectName(QStringLiteral("cursorButtonsContainer"));
  auto* cursors = new QHBoxLayout(o.cursorButtonsContainer);
  cursors->setContentsMargins(0, 0, 0, 0);
  o.cursorToRegionShifter = named<XToggleButton>(v, "cursorToRegionShifter", "Shift");
  o.cursorToRegionCutter = named<XToggleButton>(v, "cursorToRegionCutter", "Cut");
  o.cursorToCDTrack = named<XToggleButton>(v, "cursorToCDTrack", "Track");
  o.cursorToCDTrackIcon = label(v, "cursorToCDTrackIcon");
  o.cursorToCDTrackIcon->setText(QStringLiteral("\u25C6"));
  // The outlets have different widget types, and the list needs a single one, hence the casts. The
  // icon goes just before the track toggle it belongs to.
  for (QWidget* w :
       {static_cast<QWidget*>(o.cursorToRegionShifter.data()), static_cast<QWidget*>(o.cursorToRegionCutter.data()),
        static_cast<QWidget*>(o.cursorToCDTrackIcon.data()), static_cast<QWidget*>(o.cursorToCDTrack.data())})
    cursors->addWidget(w);
  bar->addWidget(o.cursorButtonsContainer);
  o.editModeToEasy = named<XToggleButton>(v, "editModeToEasy", "Easy");
  o.editModeToAdvanced = named<XToggleButton>(v, "editModeToAdvanced", "Advanced");
  bar->addWidget(o.editModeToEasy);
  bar->addWidget(o.editModeToAdvanced);
  bar->addStretch(1);
  o.audioCDInfoButton = named<XButton>(v, "audioCDInfoButton", "Disc Info");
  o.audioCDExportButton = named<XButton>(v, "audioCDExportButton", "Export");
  o.audioCDBurnButton = named<XButton>(v, "audioCDBurnButton", "Burn");
  o.audioCDExportCueListButton = named<XButton>(v, "audioCDExportCueListButton", "Track Sheet");
  // As wide as their titles, so that the row holds every control whole.
  for (XButton* b : {o.audioCDInfoButton.data(), o.audioCDExportButton.data(), o.audioCDBurnButton.data(),
                     o.audioCDExportCueListButton.data()}) {
    // A title width of 60 allows a button of at most 72.
    b->setMaximumWidth(XButtonRow::titleWidth(*b) + 12);
    bar->addWidget(b);
  }
  for (XToggleButton* b : {o.cursorToRegionShifter.data(), o.cursorToRegionCutter.data(), o.cursorToCDTrack.data(),
                           o.editModeToEasy.data(), o.editModeToAdvanced.data()})
    fitToTitle(b);
  // The menus are children of v and are reached through their outlets; they are not attached to
  // the buttons here.
  o.audioCDExportMenu = menu(v, "audioCDExportMenu",
                             {{"Export AudioCD as Audio File...", "audioCDExportAsAudioFile:"},
                              {"Export AudioCD as 44.1 kHz Audio File...", "audioCDExportAs44kHzAudioFile:"},
                              {"Export AudioCD as MP3...", "audioCDExportAsMp3:"},
                              {"Export AudioCD as DDP...", "audioCDExportAsDDP:"},
                              {"", ""},
                              {"Export All CD-Tracks...", "audioCDExportAllCDTracks:"},
                              {"Export All CD-Tracks as MP3...", "audioCDExportAllCDTracksMp3:"},
                              {"Export All CD-Tracks as AAC...", "audioCDExportAllCDTracksITunesPlus:"},
                              {"", ""},
                              {"Export Current CD-Track...", "audioCDExportCurrCDTracks:"},
                              {"Export Current CD-Track as MP3...", "audioCDExportCurrCDTracksMp3:"},
                              {"Export Current CD-Track as AAC...", "audioCDExportCurrCDTracksITunesPlus:"},
                              {"", ""},
                              {"Track Sheet...", "audioCDExportCueList:"}});
  o.audioCDBurnMenu =
      menu(v, "audioCDBurnMenu", {{"Burn AudioCD...", "burnCDROM:"}, {"Burn DDP Image...", "burnDDPImage:"}});
  return bar;
}

// Used for the combined view and for the region table's header bar, each with its own GUI. Calling
// it twice for one GUI would make the outlets point to the second set while the first stayed on
// screen.
QBoxLayout* XAudioCDLayoutTablesView::buildRegionControls(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  o.remAudioRegionButton = named<XButton>(v, "remAudioRegionButton", "Remove");
  o.replaceAudioRegionButton = named<XButton>(v, "replaceAudioRegionButton", "Replace");
  o.importAudioRegion = named<XButton>(v, "importAudioRegion", "Import");
  o.commandsButton = named<XButton>(v, "commandsButton", "Regions");
  o.infoAudioRegionButton = named<XButton>(v, "infoAudioRegionButton", "Region Info");
  for (XButton* b : {o.remAudioRegionButton.data(), o.replaceAudioRegionButton.data(), o.importAudioRegion.data(),
                     o.commandsButton.data(), o.infoAudioRegionButton.data()})
    bar->addWidget(b);
  // Three selectors repeat the object names of buttons in this bar: remAudioRegionButton,
  // replaceAudioRegionButton and importAudioRegion. The menu offers the same commands and adds
  // those that have no button.
  o.commandsMenu = menu(v, "commandsMenu",
                        {{"Remove Region", "remAudioRegionButton:"},
                         {"Remove Region at Playback", "removeAudioRegionAtPlayback:"},
                         {"Remove All Regions", "removeAllAudioRegions:"},
                         {"Split Region at Playback", "splitAudioRegionAtPlayback:"},
                         {"", ""},
                         {"Replace Region by File...", "replaceAudioRegionButton:"},
                         {"Import Regions...", "importAudioRegion:"},
                         {"Import DDP Image...", "importDDP:"},
                         {"Import AudioCD Image File...", "importBREVv4AudioCDImageFile:"},
                         {"", ""},
                         {"Normalize Current Region", "audioRegionNormalizeCurrent:"},
                         {"Normalize All Regions", "audioRegionNormalizeAll:"},
                         {"Normalize AudioCD", "audioRegionNormalizeAudioCD:"},
                         {"", ""},
                         {"Next Region", "playbackToNextAudioRegion:"},
                         {"Previous Region", "playbackToPrevAudioRegion:"}});
  return bar;
}

// The CD-track counterpart of buildRegionControls(): two buttons for the bar and a menu that is
// stored in its outlet.
QBoxLayout* XAudioCDLayoutTablesView::buildCDTrackControls(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  o.cdTrackCommandsButton = named<XButton>(v, "cdTrackCommandsButton", "CD-Tracks");
  o.cdTrackInfoButton = named<XButton>(v, "cdTrackInfoButton", "Track Info");
  bar->addWidget(o.cdTrackCommandsButton);
  bar->addWidget(o.cdTrackInfoButton);
  o.cdTrackCommandsMenu = menu(v, "cdTrackCommandsMenu",
                               {{"Remove CD-Track", "cdTrackRemove:"},
                                {"Remove All CD-Tracks", "cdTrackRemoveAll:"},
                                {"Split CD-Track at Playback", "cdTrackSplitAtPlayback:"},
                                {"Set All Pauses...", "setAllCdTracksPauseLength:"},
                                {"", ""},
                                {"Next CD-Track", "playbackToNextCDTrack:"},
                                {"Previous CD-Track", "playbackToPrevCDTrack:"}});
  return bar;
}

// The table is returned without a model or column widths and is not yet in a layout. The caller
// places it, and the accessible name gives screen readers the title that a table alone does not
// show.
XTableView* XAudioCDLayoutTablesView::buildRegionTable(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  o.audioRegionsListTableView = table(v, "audioRegionsListTableView");
  o.audioRegionsListTableView->setAccessibleName(brevCDLocalized("Regions"));
  return o.audioRegionsListTableView;
}

XTableView* XAudioCDLayoutTablesView::buildCDTrackTable(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  o.audioCDTracksListTableView = table(v, "audioCDTracksListTableView");
  o.audioCDTracksListTableView->setAccessibleName(brevCDLocalized("CD-Tracks"));
  return o.audioCDTracksListTableView;
}

QLabel* XAudioCDLayoutTablesView::buildDiscLength(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  // The eliding label shortens its text when there is little room, so it is made here and passed
  // to label() for its name and colour.
  o.audioCDInfo = label(v, "audioCDInfo", new XElidedLabel(v));
  return o.audioCDInfo;
}

// Fills two sets of outlets: those particular to the CD layout, and the transport's, which hold
// the marker title, its position field and the two bounds.
QBoxLayout* XAudioCDLayoutTablesView::buildPositionControls(QWidget* v, XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  XAudioTransportUserGUI::Outlets& t = gui.outlets();
  auto* foot = new QHBoxLayout;
  o.audioCDTotTime = label(v, "audioCDTotTime");
  o.timeDisplayOnRegions = named<XToggleButton>(v, "timeDisplayOnRegions", "Region");
  o.timeDisplayOnCDTracks = named<XToggleButton>(v, "timeDisplayOnCDTracks", "Track");
  o.timeDisplayOnAudioCD = named<XToggleButton>(v, "timeDisplayOnAudioCD", "Disc");
  for (XToggleButton* b :
       {o.timeDisplayOnRegions.data(), o.timeDisplayOnCDTracks.data(), o.timeDisplayOnAudioCD.data()})
    fitToTitle(b);
  t.currentMarkerTitle = label(v, "currentMarkerTitle", new XElidedLabel(v));
  t.currentMarkerPositionCntrl = named<XTextControl>(v, "currentMarkerPositionCntrl", "");
  t.startMarkerPosition = label(v, "startMarkerPosition");
  t.endMarkerPosition = label(v, "endMarkerPosition");
  // The bounds stay whole; the marker's title gives way first.
  for (QLabel* l : {t.startMarkerPosition, t.endMarkerPosition})
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:000")) + 4);
  foot->addWidget(o.audioCDTotTime);
  // The label is in the layout but starts hidden, and a hidden widget takes no room there. Being
  // hidden explicitly, it also stays so when the parent is shown.
  o.audioCDTotTime->hide();
  foot->addStretch(1);
  foot->addWidget(o.timeDisplayOnRegions);
  foot->addWidget(o.timeDisplayOnCDTracks);
  foot->addWidget(o.timeDisplayOnAudioCD);
  foot->addWidget(t.currentMarkerTitle);
  foot->addWidget(t.currentMarkerPositionCntrl);
  foot->addWidget(t.startMarkerPosition);
  foot->addWidget(t.endMarkerPosition);
  return foot;
}

// Sets the starting widths by column number, in the order of XAudioCDLayoutTableModel's column
// lists. It has to follow awakeFromNib(), because a width set for a column the table does not have
// yet is lost. A GUI with just one of the tables is fine: the missing one is skipped.
void XAudioCDLayoutTablesView::sizeColumns(XAudioCDLayoutGUI& gui) {
  XAudioCDLayoutGUI::CDOutlets& o = gui.cdOutlets();
  // Room for the cell buttons.
  auto widen = [](XTableView* t, int column, int width) {
    if (t && column >= 0) t->setColumnWidth(column, width);
  };
  widen(o.audioRegionsListTableView, 0, 36);
  widen(o.audioCDTracksListTableView, 0, 36);
  widen(o.audioRegionsListTableView, 1, 44);
  widen(o.audioCDTracksListTableView, 1, 44);
  // In the region table these are start, end, length and the two fade lengths, the columns that
  // show times. Column 4 is the name, 6 the gain, and 8 and 10 the fade modes.
  for (int c : {2, 3, 5, 7, 9}) widen(o.audioRegionsListTableView, c, 104);
  widen(o.audioRegionsListTableView, 6, 64);
  widen(o.audioRegionsListTableView, 4, 140);
  widen(o.audioRegionsListTableView, 8, 76);
  widen(o.audioRegionsListTableView, 10, 76);
  // In the track table the times are start, end and length, at 2, 3 and 6. The pause at 4 gets the
  // widest column, 5 is the name, 7 and 8 are the narrow CP and PE, and 9 is the ISRC.
  for (int c : {2, 3, 6}) widen(o.audioCDTracksListTableView, c, 104);
  widen(o.audioCDTracksListTableView, 4, 230);
  widen(o.audioCDTracksListTableView, 5, 140);
  for (int c : {7, 8}) widen(o.audioCDTracksListTableView, c, 36);
  widen(o.audioCDTracksListTableView, 9, 120);
  // Those widths while the pane holds them; a narrower pane takes from every column's spare room.
  for (XTableView* t : {o.audioRegionsListTableView.data(), o.audioCDTracksListTableView.data()})
    if (t) XTableColumnFitter::install(t);
}

XAudioCDLayoutTablesView::~XAudioCDLayoutTablesView() = default;

// The layout is set before polling is switched, so the first tick already finds it. A null layout
// clears the GUI and stops the polling.
void XAudioCDLayoutTablesView::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  gui_->setAudioGenerator(layout);
  // The playing rows and the positions follow the time poller's ticks.
  gui_->setTimePollingEnabled(bool(layout));
}
