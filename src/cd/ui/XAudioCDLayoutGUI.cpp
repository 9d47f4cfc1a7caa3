/*
 * Connects the CD layout to its window: two tables, time displays, mode toggles and menus. User
 * input runs through closures holding a weak reference into performCDAction or a cell-button
 * method, which act on the layout. Changes return through listenToMessageFromController, which
 * reloads the tables and displays that the message concerns. Reloading a table drops its
 * selection, so a reload comes before the call that selects the current row. Buttons inside cells
 * carry the unique ID of their region or track, not a row number. Outlets may be absent, so the
 * helpers accept null, and most methods do nothing without a layout.
 */
#include "cd/ui/XAudioCDLayoutGUI.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>

#include <cmath>
#include <cstdio>
#include <limits>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutCommands.h"
#include "cd/ui/XAudioCDLayoutTableModel.h"
#include "core/ReportError.h"
#include "core/XController.h"
#include "core/XUtilities.h"
#include "engine/XAudioGenerator.h"
#include "audiofile/XAudioMarker.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/editor/XStripArtwork.h"

namespace {

using Kind = XAudioCDLayoutTableModel::Kind;

const QColor kTitleColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

// Touches the button only when its state differs, so the update methods can run on every message
// without setting the same state again. A null button is an outlet the window does not have.
void setOn(XToggleButton* b, bool on) {
  if (!b) return;
  const int64_t want = on ? XToggleButton::kOnState : XToggleButton::kOffState;
  if (b->state() != want) b->setState(want);
}

void setLabel(QLabel* l, const QString& text) {
  if (l && l->text() != text) l->setText(text);
}

// The comparison reads title() and the change goes through setStringValue(), so unchanged text
// leaves the field alone, as setLabel does for labels.
void setField(XTextControl* f, const QString& text) {
  if (f && f->title() != text) f->setStringValue(text);
}

bool isToggleOn(QObject* sender) {
  auto* t = dynamic_cast<XToggleButton*>(sender);
  return t && t->state() == XToggleButton::kOnState;
}

// The item ID a cell button carries as its tag.
bool tagOf(QObject* sender, uint64_t* id) {
  if (!sender) return false;
  const QVariant v = sender->property("tag");
  // An invalid variant means the property was never set. The caller's id is then left as it was,
  // so the result has to be checked before the id is used.
  if (!v.isValid()) return false;
  *id = v.toULongLong();
  return true;
}

void styleToggle(XToggleButton* b, const char* off, const char* on) {
  if (!b) return;
  b->setTitleTextColor(kTitleColor);
  XStripArtwork::setToggleImages(b, off, on);
}

// A table cell's toggle draws its own face in both states: no nib wakes it.
void styleCellToggle(XToggleButton* b, const char* off, const char* on) {
  if (!b) return;
  b->setTitleTextColor(kTitleColor);
  b->setImage(XStripArtwork::pixmap(off));
  b->setAlternateImage(XStripArtwork::pixmap(off));
  b->setImage2(XStripArtwork::pixmap(on));
  b->setAlternateImage2(XStripArtwork::pixmap(on));
  b->awakeFromNib();
}

bool isOneOf(std::string_view m, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (m == n) return true;
  return false;
}

}  // namespace

XAudioCDLayoutGUI::XAudioCDLayoutGUI() = default;

XAudioCDLayoutGUI::~XAudioCDLayoutGUI() {
  // The models were given a pointer to this object when they were made, so both are detached
  // before either is deleted. They are owned here; the tables only use them.
  if (regionsModel_) regionsModel_->detach();
  if (tracksModel_) tracksModel_->detach();
  delete regionsModel_;
  delete tracksModel_;
}

Ref<XAudioCDLayout> XAudioCDLayoutGUI::audioCDLayout() const { return refCast<XAudioCDLayout>(audioGenerator()); }

bool XAudioCDLayoutGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

QAbstractItemModel* XAudioCDLayoutGUI::audioRegionsModel() const { return regionsModel_; }
QAbstractItemModel* XAudioCDLayoutGUI::cdTracksModel() const { return tracksModel_; }

// ---------------------------------------------------------------------------
// Set-up

void XAudioCDLayoutGUI::awakeFromNib() {
  XAudioTransportUserGUI::awakeFromNib();
  try {
    // With no row remembered as playing, the first real row that playbackRowsFollow finds counts
    // as a change and is shown.
    audioCDRegionPlayingIndex_ = kNoRow;
    cdTrackPlayingIndex_ = kNoRow;
    styleToggle(cd_.timeDisplayOnRegions, "tastoBluHalfDarkL 60x20", "tastoBluHalfDarkON L 60x20");
    styleToggle(cd_.timeDisplayOnCDTracks, "tastoBluCenter01 60x20", "tastoBluCenter02 60x20");
    styleToggle(cd_.timeDisplayOnAudioCD, "tastoBluHalfDarkR 60x20", "tastoBluHalfDarkON R 60x20");
    styleToggle(cd_.editModeToEasy, "tastoBluHalfDarkL 52x20", "tastoBluHalfDarkON L 52x20");
    styleToggle(cd_.editModeToAdvanced, "tastoBluHalfDarkR 52x20", "tastoBluHalfDarkON R 52x20");
    // The test on the model keeps a second call from making another one and losing the first. The
    // model must be set before anything selects rows, because selectRow asks the table for its
    // model.
    if (cd_.audioRegionsListTableView && !regionsModel_) {
      regionsModel_ = new XAudioCDLayoutTableModel(Kind::regions, this, nullptr);
      cd_.audioRegionsListTableView->setModel(regionsModel_);
      cd_.audioRegionsListTableView->setExtendedDelegate(this);
    }
    if (cd_.audioCDTracksListTableView && !tracksModel_) {
      tracksModel_ = new XAudioCDLayoutTableModel(Kind::cdTracks, this, nullptr);
      cd_.audioCDTracksListTableView->setModel(tracksModel_);
      cd_.audioCDTracksListTableView->setExtendedDelegate(this);
    }
    for (XTableView* t : {cd_.audioRegionsListTableView.data(), cd_.audioCDTracksListTableView.data()}) {
      if (!t) continue;
      // With one row at most selected, selectedRow has a single answer and a click stands for one
      // region or track.
      t->setSelectionMode(QAbstractItemView::SingleSelection);
      t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    wireCDOutlets();
    itemBeingDraggedID_ = -1;
    installDropFilter();
    setTimeDisplayMode(0);
    updateAudioCDInfoText();
    updateCursorModeButtons();
  } catch (const CXException& e) {
    ReportError("[XAudioCDLayoutGUI awakeFromNib]", e.GetCode());
  }
}

void XAudioCDLayoutGUI::wireCDOutlets() {
  // The closures stay in buttons, menus and tables that may outlive this object. A weak reference
  // lets them find out that it is gone and do nothing; a strong one would keep it alive for as
  // long as the widgets are.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  // The closure keeps the selector as a bare pointer, which is sound for the string literals in
  // the table below. A pointer into a temporary string would dangle by the time the button is
  // pressed.
  auto bind = [weak](const char* selector) {
    return [weak, selector](auto* sender) {
      if (Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock())) me->performCDAction(selector, sender);
    };
  };
  const std::pair<XButton*, const char*> buttons[] = {{cd_.timeDisplayOnRegions, "timeDisplayOnRegions:"},
                                                      {cd_.timeDisplayOnCDTracks, "timeDisplayOnCDTracks:"},
                                                      {cd_.timeDisplayOnAudioCD, "timeDisplayOnAudioCD:"},
                                                      {cd_.cursorToRegionShifter, "cursorToRegionShifter:"},
                                                      {cd_.cursorToRegionCutter, "cursorToRegionCutter:"},
                                                      {cd_.cursorToCDTrack, "cursorToCDTrack:"},
                                                      {cd_.editModeToEasy, "editModeToEasy:"},
                                                      {cd_.editModeToAdvanced, "editModeToAdvanced:"},
                                                      {cd_.commandsButton, "commandsButton:"},
                                                      {cd_.cdTrackCommandsButton, "cdTrackCommandsButton:"},
                                                      {cd_.audioCDExportButton, "audioCDExportButton:"},
                                                      {cd_.audioCDBurnButton, "audioCDBurnButton:"},
                                                      {cd_.infoAudioRegionButton, "infoAudioRegionButton:"},
                                                      {cd_.cdTrackInfoButton, "cdTrackInfoButton:"},
                                                      {cd_.audioCDInfoButton, "audioCDInfoButton:"},
                                                      {cd_.remAudioRegionButton, "remAudioRegionButton:"},
                                                      {cd_.replaceAudioRegionButton, "replaceAudioRegionButton:"},
                                                      {cd_.importAudioRegion, "importAudioRegion:"},
                                                      {cd_.audioCDExportCueListButton, "audioCDExportCueList:"}};
  for (const auto& [b, selector] : buttons)
    if (b) b->setAction(bind(selector));
  for (QMenu* menu : {cd_.commandsMenu.data(), cd_.cdTrackCommandsMenu.data(), cd_.audioCDExportMenu.data(),
                      cd_.audioCDBurnMenu.data()}) {
    // The property marks a menu that is already connected. Running the set-up again would
    // otherwise connect it twice, and each choice would then be carried out twice.
    if (!menu || menu->property("brevWired").toBool()) continue;
    menu->setProperty("brevWired", true);
    // Items are enabled anew each time the menu opens, so they follow the layout as it is at that
    // moment. If this object is gone, me is null and every item except the separators is disabled.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weak, menu] {
      Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock());
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) a->setEnabled(me && me->validateMenuItem(a));
    });
    QObject::connect(menu, &QMenu::triggered, menu, [weak](QAction* a) {
      Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock());
      // The action's data holds the selector. An item without one, such as the title of a submenu,
      // gives an empty string and is ignored.
      const std::string selector = a->data().toString().toStdString();
      if (me && !selector.empty()) me->performCDAction(selector, a);
    });
  }
  // The table is the context object of both connections, so Qt ends them when the table is
  // destroyed. The handlers are passed as member pointers and called on the locked object, which
  // lets both tables share this code.
  auto connectTable = [weak](XTableView* table, void (XAudioCDLayoutGUI::*click)(),
                             void (XAudioCDLayoutGUI::*dclick)()) {
    if (!table) return;
    QObject::connect(table, &QAbstractItemView::clicked, table, [weak, click](const QModelIndex&) {
      if (Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock())) (me.get()->*click)();
    });
    QObject::connect(table, &QAbstractItemView::doubleClicked, table, [weak, dclick](const QModelIndex&) {
      if (Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock())) (me.get()->*dclick)();
    });
  };
  connectTable(cd_.audioRegionsListTableView, &XAudioCDLayoutGUI::audioRegionsTableClick,
               &XAudioCDLayoutGUI::audioRegionsDoubleClick);
  connectTable(cd_.audioCDTracksListTableView, &XAudioCDLayoutGUI::cdTrackTableClick,
               &XAudioCDLayoutGUI::cdTrackTableDoubleClick);
}

void XAudioCDLayoutGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioTransportUserGUI::setAudioGenerator(source);
  try {
    // The tables are filled before the two selection updates, since a reload clears the selected
    // row and the new layout's rows must exist before one can be selected.
    refreshTables();
    updateAudioCDInfoText();
    updateAudioRegionsListTableSelection();
    updateCDTrackListTableSelection();
    updatePlaybackMarker();
    Ref<XAudioCDLayout> layout = audioCDLayout();
    if (!layout) {
      // Without a layout the edit mode counts as 0, so the toggles show the easy mode and the CD
      // track cursor is hidden.
      updateEditModeButtons();
      return;
    }
    XToggleButton* cursor[3] = {cd_.cursorToRegionShifter, cd_.cursorToRegionCutter, cd_.cursorToCDTrack};
    const int32_t c = layout->cursorMode();
    // The layout's mode is the index into the array: cursor mode 1 clicks the cutter button. The
    // range test keeps an unexpected mode from reading past the array. The click stands in for a
    // press by the user, and the two updates below then set the toggles from the layout, whatever
    // state the click left them in.
    if (c >= 0 && c < 3 && cursor[c]) cursor[c]->click();
    XToggleButton* edit[2] = {cd_.editModeToEasy, cd_.editModeToAdvanced};
    const int32_t e = layout->editMode();
    if (e >= 0 && e < 2 && edit[e]) edit[e]->click();
    updateCursorModeButtons();
    updateEditModeButtons();
  } catch (const CXException& e) {
    ReportError("[XAudioCDLayoutGUI setAudioGenerator]", e.GetCode());
  }
}

bool XAudioCDLayoutGUI::shouldReceiveTimePollingMessages() const {
  // Either table is reason enough to ask for these messages, because the row being played is
  // followed by them even when the window has no time display that the base class would want them
  // for.
  return cd_.audioRegionsListTableView || cd_.audioCDTracksListTableView ||
         XAudioTransportUserGUI::shouldReceiveTimePollingMessages();
}

// ---------------------------------------------------------------------------
// Tables

QString XAudioCDLayoutGUI::timeText(int64_t frames) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  return layout ? QString::fromStdString(layout->framesToTime(frames, xAxisUnit())) : QString();
}

// Turns a column name and a row into text. The row needs no range test here, because a row without
// a region gives a null region and so an empty cell. An unknown column is empty too. Rows count
// from 0 but are shown from 1, so row 0 reads "001".
QString XAudioCDLayoutGUI::regionCellText(std::string_view column, int64_t row) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return {};
  Ref<XAudioCDAudioRegion> r = layout->audioCDRegionAtIndex(row);
  if (!r) return {};
  if (column == "regionID") return QString::asprintf("%03ld", long(row + 1));
  if (column == "start") return timeText(int64_t(r->offset()));
  if (column == "end") return timeText(int64_t(r->offset() + r->length()));
  if (column == "name") return QString::fromStdString(r->title());
  if (column == "length") return timeText(int64_t(r->length()));
  if (column == "gain") {
    const float g = r->gain();
    // The gain is a linear factor, shown in decibels: 1.0 gives "0.0 dB" and 0.5 gives 20 *
    // log10(0.5), about -6.02, shown as "-6.0 dB". Zero has no logarithm, so it gets a text of its
    // own.
    return g > 0.0f ? QString::asprintf("%.1f dB", 20.0 * std::log10(double(g))) : QStringLiteral("-inf dB");
  }
  if (column == "fadeIn") return timeText(int64_t(r->fadeInLength()));
  if (column == "fadeOut") return timeText(int64_t(r->fadeOutLength()));
  if (column == "fadeInMode") return QString::fromLatin1(XAudioCDAudioRegion::fadeModeText(r->fadeInMode()));
  if (column == "fadeOutMode") return QString::fromLatin1(XAudioCDAudioRegion::fadeModeText(r->fadeOutMode()));
  if (column == "comment") return QString::fromStdString(r->comment());
  return {};
}

QString XAudioCDLayoutGUI::cdTrackCellText(std::string_view column, int64_t row) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // A track is read from the layout by index, with no object that could turn out null, so the row
  // is checked against the number of tracks before anything is asked of it.
  if (!layout || row < 0 || row >= layout->numOfCDTracks()) return {};
  if (column == "ID") return QString::asprintf("%03ld", long(row + 1));
  if (column == "start") return timeText(int64_t(layout->cdTrackStart(row)));
  // The layout gives start and length, and the end is their sum: a track starting at frame 1000
  // with 500 frames ends at 1500. The sum is made in frames and turned into text once, so no
  // rounding of the two texts adds up.
  if (column == "end") return timeText(int64_t(layout->cdTrackStart(row) + layout->cdTrackLength(row)));
  if (column == "pause") return timeText(int64_t(layout->cdTrackPause(row)));
  if (column == "name") return QString::fromStdString(layout->cdTrackTitle(row));
  if (column == "length") return timeText(int64_t(layout->cdTrackLength(row)));
  if (column == "CP") return layout->cdTrackCopyProtection(row) ? QStringLiteral("X") : QString();
  if (column == "PE") return layout->cdTrackPreEmphasis(row) ? QStringLiteral("X") : QString();
  if (column == "isrc") return QString::fromStdString(layout->cdTrackIsrcCode(row));
  if (column == "comment") return QString::fromStdString(layout->cdTrackComment(row));
  if (column == "pregapMode") return QString::fromStdString(layout->cdTrackPreGapModeText(row));
  return {};
}

// The cell buttons stay from one reload to the next while the rows do: each
// reload only sets their row's tag, texts and states again. A reset of the
// model (another number of rows) drops them and they are made anew.
void XAudioCDLayoutGUI::makeCellWidgets(XTableView* table, XAudioCDLayoutTableModel* model) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // Without a layout the cells are left as they are; there is nothing to read their states from.
  if (!layout || !table || !model) return;
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  auto bind = [weak](void (XAudioCDLayoutGUI::*action)(QObject*)) {
    return [weak, action](XButton* sender) {
      if (Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock())) (me.get()->*action)(sender);
    };
  };
  const bool regions = model->kind() == Kind::regions;
  const int rows = model->rowCount();
  const int speakerColumn = model->columnOf("speaker");
  const int fadeInColumn = model->columnOf("fadeInMode"), fadeOutColumn = model->columnOf("fadeOutMode");
  const int pauseColumn = model->columnOf("pause");
  for (int row = 0; row < rows; ++row) {
    uint64_t id = 0;
    Ref<XAudioCDAudioRegion> region;
    if (regions) {
      region = layout->audioCDRegionAtIndex(row);
      // A row the layout no longer has a region for is skipped, and its cells are not touched.
      if (!region) continue;
      id = region->uniqueID();
    } else {
      id = uint64_t(layout->cdTrackUniqueID(row));
    }
    // The unique ID goes into the tag because a row number can point to another item once regions
    // or tracks move. The cell handlers turn the ID back into an index at the moment of the press.
    const QVariant tag = QVariant::fromValue<qulonglong>(id);
    // Speaker: the play-from-here button with the playing indicator.
    const QModelIndex speakerIndex = model->index(row, speakerColumn);
    auto* speaker = dynamic_cast<XButton*>(table->indexWidget(speakerIndex));
    // The cast gives null when the cell has no widget yet, which is the case after a reset. The
    // action is bound only on creation and depends on the table's kind, while everything below
    // runs on each reload.
    if (!speaker) {
      speaker = new XButton;
      speaker->setObjectName(QStringLiteral("speaker"));
      speaker->setFlat(true);
      speaker->setAction(
          bind(regions ? &XAudioCDLayoutGUI::audioRegionSpeakerButton : &XAudioCDLayoutGUI::cdTrackSpeakerButton));
      // The view takes ownership of the widget and deletes it with the cell, so nothing here may
      // delete it.
      table->setIndexWidget(speakerIndex, speaker);
    }
    speaker->setProperty("tag", tag);
    // The model decides whether this row is playing and answers through the user role. A filled
    // triangle marks the playing row and a hollow one the others, and the property gives the same
    // answer without reading the text.
    const bool playing = model->data(speakerIndex, Qt::UserRole).toBool();
    speaker->setText(playing ? QStringLiteral("\u25B6") : QStringLiteral("\u25B7"));
    speaker->setProperty("playing", playing);
    if (regions) {
      for (bool fadeIn : {true, false}) {
        const QModelIndex index = model->index(row, fadeIn ? fadeInColumn : fadeOutColumn);
        auto* b = dynamic_cast<XToggleButton*>(table->indexWidget(index));
        if (!b) {
          b = new XToggleButton;
          b->setObjectName(QString::fromLatin1(fadeIn ? "fadeInMode" : "fadeOutMode"));
          styleCellToggle(b, "tastoBluDark01 70x20", "tastoBluDark02 70x20");
          b->setAction(
              bind(fadeIn ? &XAudioCDLayoutGUI::audioRegionFadeInMode : &XAudioCDLayoutGUI::audioRegionFadeOutMode));
          table->setIndexWidget(index, b);
        }
        b->setProperty("tag", tag);
        // The mode comes from the region and not from the button, so a press that the layout did
        // not carry out is undone on the next reload. Mode 1 is the on state, and any other mode
        // shows as off.
        const int32_t mode = fadeIn ? region->fadeInMode() : region->fadeOutMode();
        b->setText(QString::fromLatin1(XAudioCDAudioRegion::fadeModeText(mode)));
        b->setState(mode == 1 ? XToggleButton::kOnState : XToggleButton::kOffState);
      }
    } else {
      const QModelIndex index = model->index(row, pauseColumn);
      QWidget* cell = table->indexWidget(index);
      // The pause cell holds three widgets, found again by their object names. If one is missing
      // the whole cell is built anew, so these names have to match the ones set below.
      auto* text = cell ? cell->findChild<QLabel*>(QStringLiteral("pauseText")) : nullptr;
      auto* lock = cell ? cell->findChild<XToggleButton*>(QStringLiteral("lockButton")) : nullptr;
      auto* mode = cell ? cell->findChild<XToggleButton*>(QStringLiteral("pregapModeButton")) : nullptr;
      if (!text || !lock || !mode) {
        cell = new QWidget;
        cell->setObjectName(QStringLiteral("pauseCell"));
        // The layout belongs to the cell, and adding the widgets makes them its children. That is
        // why they are created without a parent, and why replacing the cell frees all of them.
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(2, 0, 2, 0);
        text = new QLabel;
        text->setObjectName(QStringLiteral("pauseText"));
        lock = new XToggleButton;
        lock->setObjectName(QStringLiteral("lockButton"));
        styleCellToggle(lock, "tastoLockedRed 32x20", "tastoLockedRed02 32x20");
        lock->setAction(bind(&XAudioCDLayoutGUI::cdTrackLockPauseLength));
        mode = new XToggleButton;
        mode->setObjectName(QStringLiteral("pregapModeButton"));
        styleCellToggle(mode, "tastoBluDark01 70x20", "tastoBluDark02 70x20");
        mode->setAction(bind(&XAudioCDLayoutGUI::cdTrackPreGapMode));
        lock->setFixedWidth(32);
        mode->setFixedWidth(56);
        // The stretch of 1 gives the text all the width that the two fixed buttons, 32 and 56
        // wide, leave over.
        line->addWidget(text, 1);
        line->addWidget(lock);
        line->addWidget(mode);
        table->setIndexWidget(index, cell);
      }
      // The text comes from the same function that supplies the column's text elsewhere, so the
      // label follows the same time unit and format.
      text->setText(cdTrackCellText("pause", row));
      lock->setProperty("tag", tag);
      lock->setState(layout->cdTrackPauseLocked(row) ? XToggleButton::kOnState : XToggleButton::kOffState);
      mode->setProperty("tag", tag);
      mode->setText(QString::fromStdString(layout->cdTrackPreGapModeText(row)));
      mode->setState(layout->cdTrackPreGapMode(row) == 1 ? XToggleButton::kOnState : XToggleButton::kOffState);
    }
  }
}

// Brings the model up to date first and the cell widgets second, since the widgets are placed by
// the model's rows. Either way the selection is gone afterwards, so callers that want a row shown
// as selected have to select it again. Clearing through reset() sends no selection signals.
void XAudioCDLayoutGUI::reloadTable(XTableView* table, XAudioCDLayoutTableModel* model) {
  if (!table || !model) return;
  // Kept rows lose their selection as a reset would take it.
  if (!model->reload() && table->selectionModel()) table->selectionModel()->reset();
  makeCellWidgets(table, model);
}

void XAudioCDLayoutGUI::reloadAudioRegionsTable() { reloadTable(cd_.audioRegionsListTableView, regionsModel_); }
void XAudioCDLayoutGUI::reloadCDTracksTable() { reloadTable(cd_.audioCDTracksListTableView, tracksModel_); }

void XAudioCDLayoutGUI::refreshTables() {
  reloadAudioRegionsTable();
  reloadCDTracksTable();
  for (XTableView* t : {cd_.audioRegionsListTableView.data(), cd_.audioCDTracksListTableView.data()})
    if (t) t->viewport()->update();
}

// A row outside the model is ignored and the selection stays as it is. Selecting from code does
// not send the clicked signal that the handlers listen to, so showing the layout's current row
// does not come back as a user's choice.
void XAudioCDLayoutGUI::selectRow(XTableView* table, int64_t row) {
  if (!table || !table->model() || row < 0 || row >= table->model()->rowCount()) return;
  const QModelIndex index = table->model()->index(int(row), 0);
  table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The current index is moved with NoUpdate so that it leaves the selection just made alone.
  // Keyboard movement then starts from this row.
  table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  table->scrollTo(index);
}

int64_t XAudioCDLayoutGUI::selectedRow(XTableView* table) const {
  if (!table || !table->selectionModel()) return -1;
  const QModelIndexList rows = table->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.last().row();
}

void XAudioCDLayoutGUI::updateAudioRegionsListTableSelection() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !cd_.audioRegionsListTableView) return;
  const int64_t i = layout->currentAudioCDRegionIndex();
  // With no current region nothing is selected, and after a reload the table therefore stays
  // without a selection.
  if (i != kNoRow) selectRow(cd_.audioRegionsListTableView, i);
}

void XAudioCDLayoutGUI::updateCDTrackListTableSelection() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !cd_.audioCDTracksListTableView) return;
  const int64_t i = layout->currentCDTrackIndex();
  if (i != kNoRow) selectRow(cd_.audioCDTracksListTableView, i);
}

void XAudioCDLayoutGUI::audioRegionsTableClick() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int64_t row = selectedRow(cd_.audioRegionsListTableView);
  // The row is taken from the selection, and -1 means that nothing is selected, so the layout
  // keeps its current region.
  if (layout && row >= 0) layout->setCurrentAudioCDRegionIndex(row, true, true);
}

void XAudioCDLayoutGUI::cdTrackTableClick() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int64_t row = selectedRow(cd_.audioCDTracksListTableView);
  if (layout && row >= 0) layout->setCurrentCDTrackIndex(row, true, true);
}

void XAudioCDLayoutGUI::audioRegionsDoubleClick() {
  // The view does not know the info panel and only posts the wish to show it. The double click
  // asks for showing, with the number 1, while the info button posts a different notification that
  // toggles the panel.
  NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, CfNumber::fromInt64(1));
}

void XAudioCDLayoutGUI::cdTrackTableDoubleClick() {
  NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToShowCDTrackInfoView, CfNumber::fromInt64(1));
}

void XAudioCDLayoutGUI::tableViewDidKeyDownOnRow(XTableView* table, int64_t, QKeyEvent* event) {
  // The clicked signal comes from the mouse, so moving with the arrow keys has to be passed on by
  // hand. The row is read from the selection, not from the argument, and other keys change nothing
  // here.
  if (!event || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)) return;
  const int64_t row = selectedRow(table);
  if (row < 0) return;
  if (table == cd_.audioRegionsListTableView)
    audioRegionsTableClick();
  else if (table == cd_.audioCDTracksListTableView)
    cdTrackTableClick();
}

// ---------------------------------------------------------------------------
// Messages

void XAudioCDLayoutGUI::playbackRowsFollow(bool makeCurrent) {
  // Shows the rows at the playback position. With makeCurrent true the shown row also becomes the
  // layout's current one; with false only the tables change.
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return;
  if (cd_.audioRegionsListTableView) {
    const int64_t i = layout->audioCDRegionIndexAtPlayback();
    if (i != audioCDRegionPlayingIndex_) {
      // The new index is stored before the layout is called. If that call leads back here for the
      // same position, no change is seen and the work is not repeated. The comparison also keeps
      // position messages within one region from reloading the table.
      audioCDRegionPlayingIndex_ = i;
      reloadAudioRegionsTable();
      selectRow(cd_.audioRegionsListTableView, i);
      // The row is read back from the table instead of using i. When i is no row of the table,
      // selectRow does nothing, the reload has already cleared the selection, and -1 leaves the
      // current region as it was.
      const int64_t row = selectedRow(cd_.audioRegionsListTableView);
      if (makeCurrent && row >= 0) layout->setCurrentAudioCDRegionIndex(row, false, true);
    }
    // When the position chooses the current item, the regions table goes first. The tracks are
    // then followed only in a window without that table.
    if (makeCurrent) return;
  }
  if (cd_.audioCDTracksListTableView) {
    const int64_t i = layout->cdTrackIndexAtPlayback();
    if (i != cdTrackPlayingIndex_) {
      cdTrackPlayingIndex_ = i;
      reloadCDTracksTable();
      selectRow(cd_.audioCDTracksListTableView, i);
      const int64_t row = selectedRow(cd_.audioCDTracksListTableView);
      if (makeCurrent && row >= 0) layout->setCurrentCDTrackIndex(row, false, true);
    }
  }
}

OSStatus XAudioCDLayoutGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                          const CfRef& prms) {
  // While not receiving, the message is dropped with the answer 0 and does not reach the delegate
  // either.
  if (!isReceiving()) return 0;
  try {
    Ref<XAudioCDLayout> layout = audioCDLayout();
    if (!layout) return broadcastMessageToDelegate(controller, m, prms);
    // The layout's time poller sends position and playing messages of its own. It is tested before
    // the check against the layout below, which would otherwise treat it as a foreign sender and
    // only pass its messages on.
    if (Ref<XController> b = layout->timePollerBrodcaster(); b && controller.get() == b.get()) {
      if (m == kXAudioTransportUserPlayingStateChanged) refreshTables();
      // An undo puts the cursor back: no region is chosen by that move.
      else if (m == kXAudioGeneratorCurrentPositionChanged && !layout->isUndoing())
        playbackRowsFollow(true);
      return XAudioTransportUserGUI::listenToMessageFromController(controller, m, prms);
    }
    // A message from another controller says nothing about this layout, so the delegate gets it
    // and the displays stay as they are.
    if (controller.get() != layout.get()) return broadcastMessageToDelegate(controller, m, prms);

    bool handled = true;
    // The messages are grouped by what they make out of date. This group concerns the regions, so
    // the tracks table keeps its rows and selection. A new message belongs in the group whose
    // reloads cover everything it can change.
    if (isOneOf(m, {kXAudioCDLayoutAudioCDRegionFadeChanged, kXAudioCDLayoutShiftedAudioCDRegion,
                    kXAudioCDLayoutRemoveAudioCDRegion, kXAudioCDLayoutAddAudioCDRegion,
                    kXAudioCDLayoutTrimLeftAudioCDRegion, kXAudioCDLayoutTrimRightAudioCDRegion,
                    kXAudioCDLayoutExtendAudioCDRegion, "kXAudioCDLayoutAudioCDRegionUpdateWaveform",
                    kXAudioCDLayoutAudioCDRegionTextDataChanged})) {
      reloadAudioRegionsTable();
      updateAudioRegionsListTableSelection();
      updateAudioCDInfoText();
      updatePlaybackMarker();
    } else if (isOneOf(m, {"kXAudioCDLayoutReplaceAudioCDRegion", kXAudioCDLayoutAudioCDLengthChanged})) {
      // These changes can affect tracks as well as regions, so both tables are loaded again, each
      // followed at once by its selection.
      reloadAudioRegionsTable();
      updateAudioRegionsListTableSelection();
      reloadCDTracksTable();
      updateCDTrackListTableSelection();
      updateAudioCDInfoText();
      updatePlaybackMarker();
    } else if (m == kXAudioCDLayoutCursorModeChanged) {
      updateCursorModeButtons();
    } else if (m == kXAudioCDLayoutEditModeChanged) {
      updateEditModeButtons();
    } else if (m == kXAudioCDLayoutSetCurrentAudioCDRegion) {
      updateAudioRegionsListTableSelection();
    } else if (isOneOf(m, {kXAudioCDLayoutAddFirstCDTrack, kXAudioCDLayoutSplitCDTrack,
                           kXAudioCDLayoutMovedCDTrackMarkers, kXAudioCDLayoutRemoveCDTrackMarkers,
                           kXAudioCDLayoutCDTrackLockChanged, kXAudioCDLayoutCDTrackPregGapModeChanged,
                           kXAudioCDLayoutMustRebuildCDTracks, kXAudioCDLayoutCDTrackCDTextRecordChanged})) {
      reloadCDTracksTable();
      updateCDTrackListTableSelection();
      updatePlaybackMarker();
    } else if (m == kXAudioCDLayoutSetCurrentCDTrackIndex) {
      updateCDTrackListTableSelection();
    } else if (isOneOf(m, {kXAudioGeneratorUpdateAfterUndoCmd, kXAudioCDLayoutRemoveAll,
                           kXAudioGeneratorProjectRestored, "kXAudioGeneratorSavedChanges"})) {
      // After an undo, a restore or a removal of everything, any part may differ, so all of it is
      // read from the layout again, including the modes.
      refreshTables();
      updateAudioRegionsListTableSelection();
      updateCDTrackListTableSelection();
      updateAudioCDInfoText();
      updateEditModeButtons();
      updateCursorModeButtons();
      updatePlaybackMarker();
    } else {
      handled = false;
    }
    // Handled messages go straight to the delegate, past the base class. The remaining ones go to
    // the base class below.
    if (handled) return broadcastMessageToDelegate(controller, m, prms);

    if (m == kXAudioGeneratorCurrentPositionChanged) {
      // The layout's own position messages move the rows only during playback, and without
      // changing the current region or track. The poller's messages above do choose one.
      if (layout->isPlaying()) playbackRowsFollow(false);
    } else if (m == "kXMasterTransportPlayingStateChanged" || m == kXAudioTransportUserPlayingStateChanged) {
      // The speaker cells show which row is playing, so both tables are drawn again when playback
      // starts or stops, and their selections are put back.
      refreshTables();
      updateAudioRegionsListTableSelection();
      updateCDTrackListTableSelection();
    }
    return XAudioTransportUserGUI::listenToMessageFromController(controller, m, prms);
  } catch (const CXException& e) {
    ReportError("[XAudioCDLayoutGUI listenToMessageFromController]", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Displays

void XAudioCDLayoutGUI::setTimeDisplayMode(int32_t mode) {
  // 0 is the whole disc, 1 the regions and 2 the CD tracks. The same number goes to the layout in
  // playbackPositionRelativeTo and doGoTo, so the buttons, the times shown and the times typed in
  // share one meaning.
  timeDisplayMode_ = mode;
  updateDisplayModeButtons();
  updatePlaybackMarker();
}

void XAudioCDLayoutGUI::updateDisplayModeButtons() {
  setOn(cd_.timeDisplayOnAudioCD, timeDisplayMode_ == 0);
  setOn(cd_.timeDisplayOnRegions, timeDisplayMode_ == 1);
  setOn(cd_.timeDisplayOnCDTracks, timeDisplayMode_ == 2);
}

void XAudioCDLayoutGUI::updateAudioCDInfoText() {
  // The info label decides whether anything is done: in a window without it the total time label
  // is not updated either.
  if (!cd_.audioCDInfo) return;
  setLabel(cd_.audioCDInfo, QStringLiteral("-.- kHz Total Length: 00:00:00:000"));
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return;
  const QString length = timeText(int64_t(layout->audioCDLength()));
  // The rate is shown in kilohertz with one decimal, so 44100 reads "44.1 kHz".
  const float rate = float(layout->audioCDSampleRate());
  QString info = QString::asprintf("%.1f kHz - Total Length: ", double(rate) / 1000.0) + length;
  QString total = QStringLiteral("Total Length: ") + length;
  // A disc past 79:59:74 says so first, where a narrow label still shows it.
  const QString over = QString::fromStdString(layout->longerThanACDText());
  if (!over.isEmpty()) {
    info = over + QStringLiteral(" - ") + info;
    total = over + QStringLiteral(" - ") + total;
  }
  setLabel(cd_.audioCDInfo, info);
  setLabel(cd_.audioCDTotTime, total);
  // Set only when it changes: this runs at every step of a drag.
  const QString style = over.isEmpty() ? QString() : QStringLiteral("color: #ff6a4d;");
  for (QLabel* l : {cd_.audioCDInfo.data(), cd_.audioCDTotTime.data()})
    if (l && l->styleSheet() != style) l->setStyleSheet(style);
}

void XAudioCDLayoutGUI::updatePlaybackMarker() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return;
  Outlets& o = outlets();
  // Updates come often during playback, so the layout is not asked for a position when the window
  // has no field to show it in.
  if (!o.currentMarkerPosition && !o.playbackMarkerPosition && !o.playbackMarkerFramePosition &&
      !o.currentMarkerTitle && !o.startMarkerPosition && !o.endMarkerPosition && !o.currentMarkerPositionCntrl)
    return;
  std::string name = "Untitled";
  int64_t start = 0, end = 0;
  // The position is relative to the item that the display mode chooses and can be negative. The
  // name and the two bounds are filled in by the same call; the values set above are what is shown
  // if it leaves them alone.
  const int64_t p = layout->playbackPositionRelativeTo(timeDisplayMode_, &name, &start, &end);
  // The sign is written apart from the time, and timeText gets the positive amount: -500 becomes
  // "- " followed by the text for 500 frames.
  const QString position = p >= 0 ? QStringLiteral("  ") + timeText(p) : QStringLiteral("- ") + timeText(-p);
  setField(o.playbackMarkerPosition, position);
  // While a marker is dragged these fields show that marker, so playback must not write over them.
  // The playback field above has no such conflict and is always set.
  if (!draggingMarker()) {
    setLabel(o.currentMarkerPosition, position);
    setField(o.currentMarkerPositionCntrl, position);
    setLabel(o.currentMarkerTitle, QString::fromStdString(name));
  }
  setField(o.playbackMarkerFramePosition, QString::asprintf("%llu", static_cast<unsigned long long>(p)));
  // The bounds treat a negative value by mode: for regions it leaves the label empty, for CD
  // tracks it is shown with a minus in front, and for the whole disc it goes to timeText as it is.
  auto bound = [this](int64_t v) {
    if (timeDisplayMode_ == 1) return v >= 0 ? QStringLiteral("  ") + timeText(v) : QString();
    if (timeDisplayMode_ == 2) return v >= 0 ? QStringLiteral("  ") + timeText(v) : QStringLiteral("- ") + timeText(-v);
    return QStringLiteral("  ") + timeText(v);
  };
  setLabel(o.startMarkerPosition, bound(start));
  setLabel(o.endMarkerPosition, bound(end));
}

void XAudioCDLayoutGUI::startDraggingMarker(const XAudioMarker* marker) {
  XAudioTransportUserGUI::startDraggingMarker(nullptr);
  if (!marker) return;
  // The position is written before the name. For the playback marker this call may run
  // updatePlaybackMarker, which can set the title as well, so the marker's own name has to come
  // last.
  draggingMarker(marker);
  Ref<CfString> name = marker->markerName();
  if (audioCDLayout())
    setLabel(outlets().currentMarkerTitle, name ? QString::fromStdString(name->toUTF8()) : QString());
}

void XAudioCDLayoutGUI::draggingMarker(const XAudioMarker* marker) {
  if (!marker) return;
  // A marker of type 1 is shown through the playback display, relative to the chosen mode. The
  // others show their position directly, without that offset.
  if (marker->markerType() == 1) return updatePlaybackMarker();
  const QString text = timeText(int64_t(marker->position()));
  setLabel(outlets().currentMarkerPosition, text);
  setField(outlets().currentMarkerPositionCntrl, text);
}

void XAudioCDLayoutGUI::endDraggingMarker(const XAudioMarker* marker) {
  // The base class hears of the end first. updatePlaybackMarker writes the shared fields again
  // only once draggingMarker() answers false, so the other order could leave the dragged marker's
  // time on show.
  XAudioTransportUserGUI::endDraggingMarker(marker);
  updatePlaybackMarker();
}

void XAudioCDLayoutGUI::textControlDone(XTextControl* control, const QString& stringValue) {
  // Only the position field is handled here. Any other control, and a null one, goes to the base
  // class.
  if (!control || control != outlets().currentMarkerPositionCntrl)
    return XAudioTransportUserGUI::textControlDone(control, stringValue);
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return;
  const uint64_t frames = framesFromText(control, stringValue);
  // The typed time is taken in the display mode in use, matching the way the field shows it. The
  // update afterwards replaces the typed text with the position the layout really went to.
  layout->doGoTo(frames, int32_t(timeDisplayMode_));
  updatePlaybackMarker();
}

// ---------------------------------------------------------------------------
// Mode buttons

void XAudioCDLayoutGUI::updateCursorModeButtons() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int32_t mode = layout ? layout->cursorMode() : 0;
  // A mode outside 0 to 2 has no button, so the toggles keep their last state instead of all going
  // off.
  if (mode < 0 || mode > 2) return;
  setOn(cd_.cursorToRegionShifter, mode == 0);
  setOn(cd_.cursorToRegionCutter, mode == 1);
  setOn(cd_.cursorToCDTrack, mode == 2);
}

void XAudioCDLayoutGUI::updateEditModeButtons() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int32_t mode = layout ? layout->editMode() : 0;
  // The CD track cursor and its icon are shown and hidden together, in the advanced mode and the
  // easy mode respectively. Either may be missing from the window.
  auto showTrackCursor = [this](bool show) {
    if (cd_.cursorToCDTrack) cd_.cursorToCDTrack->setVisible(show);
    if (cd_.cursorToCDTrackIcon) cd_.cursorToCDTrackIcon->setVisible(show);
  };
  if (mode == 0) {
    setOn(cd_.editModeToEasy, true);
    setOn(cd_.editModeToAdvanced, false);
    if (layout) setOn(cd_.cursorToRegionCutter, false);
    // The cursor toggles are set from the layout after the cutter has been switched off, so the
    // layout's cursor mode has the last word: with mode 1 the cutter is on again.
    updateCursorModeButtons();
    showTrackCursor(false);
  } else if (mode == 1) {
    setOn(cd_.editModeToEasy, false);
    setOn(cd_.editModeToAdvanced, true);
    showTrackCursor(true);
    updateCursorModeButtons();
  }
}

// ---------------------------------------------------------------------------
// Commands

void XAudioCDLayoutGUI::popUpMenu(QMenu* menu, QWidget* button) {
  if (!menu || !button) return;
  // The menu opens with its corner at the lower left of the button: for a button 20 high, the
  // point (0, 20) turned into screen coordinates. popup() returns at once, and the choice arrives
  // later through the triggered signal.
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

bool XAudioCDLayoutGUI::validateMenuItem(QAction* item) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // Without a layout every item is disabled, since no command could do anything.
  if (!layout || !item) return false;
  const std::string selector = item->data().toString().toStdString();
  return XAudioCDLayoutCommands::validate(*layout, selector);
}

// Selectors are tried in order: first those of the view itself, which need no layout, then the
// layout's commands, and last performAction for the rest. Buttons and menu items share this path.
// The result tells whether the selector was taken.
bool XAudioCDLayoutGUI::performCDAction(std::string_view s, QObject* sender) {
  try {
    if (s == "timeDisplayOnAudioCD:")
      setTimeDisplayMode(0);
    else if (s == "timeDisplayOnRegions:")
      setTimeDisplayMode(1);
    else if (s == "timeDisplayOnCDTracks:")
      setTimeDisplayMode(2);
    else if (s == "commandsButton:")
      popUpMenu(cd_.commandsMenu, cd_.commandsButton);
    else if (s == "cdTrackCommandsButton:")
      popUpMenu(cd_.cdTrackCommandsMenu, cd_.cdTrackCommandsButton);
    else if (s == "audioCDExportButton:")
      popUpMenu(cd_.audioCDExportMenu, cd_.audioCDExportButton);
    else if (s == "audioCDBurnButton:")
      popUpMenu(cd_.audioCDBurnMenu, cd_.audioCDBurnButton);
    else if (s == "infoAudioRegionButton:")
      NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView);
    else if (s == "cdTrackInfoButton:")
      NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToToggleCDTrackInfoView);
    else if (s == "audioCDInfoButton:")
      NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToToggleAudioCDInfoView);
    else {
      Ref<XAudioCDLayout> layout = audioCDLayout();
      // This is asked before the layout is tested, so selectors that are not layout commands still
      // reach performAction when there is no layout.
      if (!XAudioCDLayoutCommands::isLayoutCommand(s)) return performAction(s, sender);
      // Every layout command without a layout does nothing.
      if (layout)
        XAudioCDLayoutCommands::perform(
            *layout, s, cd_.audioRegionsListTableView ? cd_.audioRegionsListTableView->window() : nullptr);
    }
    return true;
  } catch (const CXException& e) {
    ReportError("[XAudioCDLayoutGUI performCDAction]", e.GetCode());
    // A command that failed was still taken here, so the answer is true and the error has already
    // been reported.
    return true;
  }
}

// ---------------------------------------------------------------------------
// Cell buttons

void XAudioCDLayoutGUI::audioRegionSpeakerButton(QObject* sender) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  uint64_t id = 0;
  // A toggle button is also an XButton, so it is refused explicitly; the speaker is a plain
  // button. The sender must carry a tag as well.
  if (!layout || !dynamic_cast<XButton*>(sender) || dynamic_cast<XToggleButton*>(sender) || !tagOf(sender, &id)) return;
  const int64_t index = layout->audioCDRegionIndexByID(id);
  // The region may have been removed since the cell was drawn. Its ID then has no index and the
  // press does nothing.
  if (index == XAudioCDLayout::kNone) return;
  // The region is made current first because the next call goes to whichever region is current. If
  // playback is already running it simply continues from the new position, and doPlay is not
  // called again.
  layout->setCurrentAudioCDRegionIndex(index, true, true);
  layout->doGoToCurrentAudioCDRegion();
  if (!layout->isPlaying()) layout->doPlay(1);
}

void XAudioCDLayoutGUI::cdTrackSpeakerButton(QObject* sender) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  uint64_t id = 0;
  if (!layout || !dynamic_cast<XButton*>(sender) || dynamic_cast<XToggleButton*>(sender) || !tagOf(sender, &id)) return;
  const int64_t index = layout->cdTrackUniqueIDToIndex(id);
  if (index < 0 || index >= layout->numOfCDTracks()) return;
  layout->setCurrentCDTrackIndex(index, true, true);
  // Here the position is set by the track's index, which was checked against the number of tracks
  // above, so the cast to unsigned cannot turn a negative value into a huge one.
  layout->doGoToCDTrackByIndex(uint64_t(index));
  if (!layout->isPlaying()) layout->doPlay(1);
}

void XAudioCDLayoutGUI::fadeMode(QObject* sender, bool fadeIn) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  uint64_t id = 0;
  if (!layout || !dynamic_cast<XToggleButton*>(sender) || !tagOf(sender, &id)) return;
  const int64_t index = layout->audioCDRegionIndexByID(id);
  if (index == XAudioCDLayout::kNone) return;
  layout->setCurrentAudioCDRegionIndex(index, true, true);
  // The toggle is read after the region was made current. That works because the message for a new
  // current region only moves the selection here; a reload at that point would set the toggle back
  // to the old mode before it was read.
  const int32_t mode = isToggleOn(sender) ? 1 : 0;
  if (fadeIn)
    layout->setAudioCDRegionFadeInMode(id, mode);
  else
    layout->setAudioCDRegionFadeOutMode(id, mode);
  // The tables are drawn from the model again whatever the layout did.
  reloadAudioRegionsTable();
}

void XAudioCDLayoutGUI::audioRegionFadeInMode(QObject* sender) { fadeMode(sender, true); }
void XAudioCDLayoutGUI::audioRegionFadeOutMode(QObject* sender) { fadeMode(sender, false); }

void XAudioCDLayoutGUI::cdTrackLockPauseLength(QObject* sender) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  uint64_t id = 0;
  if (!layout || !dynamic_cast<XToggleButton*>(sender) || !tagOf(sender, &id)) return;
  const int64_t index = layout->cdTrackUniqueIDToIndex(id);
  if (index < 0 || index >= layout->numOfCDTracks()) return;
  layout->setCurrentCDTrackIndex(index, true, true);
  // The button has already changed its state when the action runs, so its state is the wanted one.
  // The reload then shows what the layout accepted, and a refused lock goes back to its former
  // look.
  layout->setCdTrackPauseLocked(index, isToggleOn(sender));
  reloadCDTracksTable();
}

void XAudioCDLayoutGUI::cdTrackPreGapMode(QObject* sender) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  uint64_t id = 0;
  if (!layout || !dynamic_cast<XToggleButton*>(sender) || !tagOf(sender, &id)) return;
  const int64_t index = layout->cdTrackUniqueIDToIndex(id);
  if (index < 0 || index >= layout->numOfCDTracks()) return;
  layout->setCurrentCDTrackIndex(index, true, true);
  // The on state stands for mode 1 and the off state for 0, as in makeCellWidgets, which also
  // fetches the new mode's text from the layout during the reload.
  layout->setCdTrackPreGapMode(index, isToggleOn(sender) ? 1 : 0);
  reloadCDTracksTable();
}
