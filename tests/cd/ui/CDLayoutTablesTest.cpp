// The CD layout's tables as a person sees and uses them: rows, IDs and cells
// in each x-axis unit, what the tables show after each of the layout's
// messages (undo included), selection following the layout and back through
// clicks, arrow keys and double clicks, the cell buttons, the mode buttons,
// the pop-up menus and their enabling, the position displays in the three
// display modes and a position typed into the position field.
#include <QLabel>
#include <QMenu>

#include "CDLayoutGUITestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "core/XUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/controls/XToggleButton.h"

namespace {

using cduitest::CDLayoutGUIFixture;

// Drives a CD layout and its GUI together: a test changes the layout or presses a widget, lets the
// event loop run where needed, then compares the table cells, buttons and text fields with the
// layout's own values. The fixture supplies the layout, the GUI, the window and a list of prepared
// alert answers. Within a test the steps build on one another, since the x-axis unit, current
// items, undo history and cursor position carry over from one step to the next. Buttons are
// matched to their region or track through a "tag" property holding the item's unique ID, and menu
// items through the selector string in their action data.
class CDLayoutTables : public CDLayoutGUIFixture {};

// Expected texts come mostly from the layout's own framesToTime, so the loop proves that table and
// layout agree; the literal strings after it pin the format itself, which a comparison of the two
// could not do.
TEST_F(CDLayoutTables, RowsIdsAndCellsReadAsTheLayoutInEachUnit) {
  ASSERT_EQ(regions()->model()->rowCount(), 3);
  ASSERT_EQ(tracks()->model()->rowCount(), layout->numOfCDTracks());
  ASSERT_GE(layout->numOfCDTracks(), 3);
  layout->setCdTrackCopyProtection(1, true);
  // New tracks take the copy flag the settings give: this one is cleared.
  layout->setCdTrackCopyProtection(2, false);
  // The flags are set crosswise, copy protection on track 1 and pre-emphasis on track 2, so that
  // swapped CP and PE columns, or a row shifted by one, would fail the checks below.
  layout->setCdTrackPreEmphasis(2, true);
  layout->setCdTrackTitle(1, "Second Song");
  struct Unit {
    int32_t unit;
    const char* start1;  // the second region's start as the table shows it
  };
  // Read once before the loop: the offset is in frames and does not depend on the display unit.
  const uint64_t s1 = layout->audioCDRegionAtIndex(1)->offset();
  for (const Unit& u : {Unit{0, nullptr}, Unit{1, nullptr}, Unit{4, nullptr}}) {
    layout->setXAxisUnit(u.unit);
    // The cells are read straight after this call, with no event processing in between, so the
    // refresh has to fill them itself.
    gui->refreshTables();
    SCOPED_TRACE(u.unit);
    const QString want = QString::fromStdString(layout->framesToTime(int64_t(s1), u.unit));
    EXPECT_EQ(cell(regions(), 1, "Start"), want);
    EXPECT_EQ(cell(regions(), 1, "Length"), QString::fromStdString(layout->framesToTime(int64_t(kSecond), u.unit)));
    EXPECT_EQ(cell(tracks(), 1, "Start"),
              QString::fromStdString(layout->framesToTime(int64_t(layout->cdTrackStart(1)), u.unit)));
  }
  // Relies on the loop having ended with unit 4. 154350 / 44100 is 3.5 seconds; half a second is
  // 37.5 CD frames of 75 to the second, and the fraction is dropped, which gives 00:03:37.
  EXPECT_EQ(cell(regions(), 1, "Start"), "00:03:37") << "CD time of frame 154350 at 44100 Hz";
  layout->setXAxisUnit(1);
  gui->refreshTables();
  EXPECT_EQ(cell(regions(), 1, "Start"), "154350");
  // The end is the first frame after the region: 154350 plus its length of 44100 frames is 198450.
  EXPECT_EQ(cell(regions(), 1, "End"), "198450");
  // The ID column is the row number counted from one and padded to three digits, not the region's
  // unique ID.
  EXPECT_EQ(cell(regions(), 0, "ID"), "001");
  EXPECT_EQ(cell(regions(), 2, "ID"), "003");
  EXPECT_EQ(cell(tracks(), 0, "ID"), "001");
  EXPECT_EQ(cell(tracks(), 1, "Name"), "Second Song");
  EXPECT_EQ(cell(tracks(), 1, "CP"), "X");
  EXPECT_EQ(cell(tracks(), 1, "PE"), "");
  EXPECT_EQ(cell(tracks(), 2, "CP"), "");
  EXPECT_EQ(cell(tracks(), 2, "PE"), "X");
  // Unit 1 is still set, so the pause reads as a plain count of frames.
  EXPECT_EQ(cell(tracks(), 1, "Pause"), QString::number(qulonglong(layout->cdTrackPause(1))));
  EXPECT_EQ(cell(regions(), 0, "Gain"), "0.0 dB");
  // Leaves a picture for a person to look at; whether the save succeeds is not checked, so it
  // cannot fail the test.
  window->grab().save(QString::fromLatin1(BREV_TEST_OUTPUT_DIR) + "/cd-layout-tables.png");
  // Fade-mode and pause cells carry the model's state and the item's ID.
  auto* fadeIn = cellWidget<XToggleButton>(regions(), 1, "fadeInMode");
  ASSERT_TRUE(fadeIn);
  // The tag is how a button's action finds its region. A missing property would read as 0 here and
  // fail the comparison.
  EXPECT_EQ(fadeIn->property("tag").toULongLong(), layout->audioCDRegionAtIndex(1)->uniqueID());
  EXPECT_EQ(fadeIn->text(), XAudioCDAudioRegion::fadeModeText(layout->audioCDRegionAtIndex(1)->fadeInMode()));
  auto* mode = cellWidget<XToggleButton>(tracks(), 1, "pregapModeButton");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->text().toStdString(), layout->cdTrackPreGapModeText(1));
  // Only mode 1 counts as on; the state is compared as a truth value so that the test holds
  // whatever mode the track starts with.
  EXPECT_EQ(mode->state() == XToggleButton::kOnState, layout->cdTrackPreGapMode(1) == 1);
}

// The cases run in the order written and share one layout: the removal needs the region the
// earlier cases edited, and the undo needs the removal just before it. Reordering them or putting
// a case between the last two changes what undo takes back.
TEST_F(CDLayoutTables, TheLayoutsMessagesRedrawTheTablesUndoIncluded) {
  layout->setXAxisUnit(1);
  gui->refreshTables();
  // Kept as an ID because the row index stops naming this region once it is removed.
  const uint64_t id1 = layout->audioCDRegionAtIndex(1)->uniqueID();
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<void()> check;
  };
  // The check lambdas return nothing, as ASSERT_TRUE requires. A failed assertion inside one
  // leaves only that lambda, so the remaining cases still run.
  const Case cases[] = {
      {"title", [&] { layout->setAudioCDRegionTitle(id1, "Renamed"); },
       [&] { EXPECT_EQ(cell(regions(), 1, "Name"), "Renamed"); }},
      {"fade mode", [&] { layout->setAudioCDRegionFadeOutMode(id1, 1); },
       [&] {
         // The button is looked up after the edit, not before, so the check also holds if the
         // redraw put a new widget in the cell.
         auto* b = cellWidget<XToggleButton>(regions(), 1, "fadeOutMode");
         ASSERT_TRUE(b);
         EXPECT_EQ(b->state(), XToggleButton::kOnState);
         EXPECT_EQ(b->text(), "AUTO");
       }},
      {"track lock", [&] { layout->setCdTrackPauseLocked(2, !layout->cdTrackPauseLocked(2)); },
       [&] {
         auto* b = cellWidget<XToggleButton>(tracks(), 2, "lockButton");
         ASSERT_TRUE(b);
         EXPECT_EQ(b->state() == XToggleButton::kOnState, layout->cdTrackPauseLocked(2));
       }},
      {"track title", [&] { layout->setCdTrackTitle(0, "Opening"); },
       [&] { EXPECT_EQ(cell(tracks(), 0, "Name"), "Opening"); }},
      {"remove", [&] { layout->removeAudioCDRegion(id1, true); },
       [&] {
         EXPECT_EQ(regions()->model()->rowCount(), 2);
         // IDs follow the rows: with the middle region gone, the former third region moves to row
         // 1 and its ID changes from 003 to 002.
         EXPECT_EQ(cell(regions(), 1, "ID"), "002");
         EXPECT_EQ(tracks()->model()->rowCount(), layout->numOfCDTracks());
       }},
      {"undo of the removal",
       [&] {
         layout->undoManager()->endEventGroup();
         layout->undoManager()->undo();
       },
       [&] {
         EXPECT_EQ(regions()->model()->rowCount(), 3);
         // The start of 154350 shows that the removed region is back in its old row and at its old
         // place, not merely that there are three rows again.
         EXPECT_EQ(cell(regions(), 1, "Start"), "154350");
         EXPECT_EQ(tracks()->model()->rowCount(), layout->numOfCDTracks());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes the open undo group so that each edit becomes a step of its own. Without it the edits
    // could fall into one group, and the undo would take back more than the removal.
    layout->undoManager()->endEventGroup();
    c.edit();
    // Lets pending events run before the check, so that a redraw which was only scheduled by the
    // layout's message has taken place.
    QApplication::processEvents();
    c.check();
  }
  // Read after the undo, so the total covers all three regions again; the length is in frames
  // because unit 1 was set at the start.
  const QString info = gui->cdOutlets().audioCDInfo->text();
  EXPECT_EQ(info, QStringLiteral("44.1 kHz - Total Length: ") +
                      QString::fromStdString(layout->framesToTime(int64_t(layout->audioCDLength()), 1)));
}

TEST_F(CDLayoutTables, SelectionFollowsTheLayoutAndClicksKeysAndDoubleClicksMakeItemsCurrent) {
  layout->setCurrentAudioCDRegionIndex(2, true, true);
  QApplication::processEvents();
  EXPECT_EQ(selected(regions()), 2);
  // The track is compared with the layout's current one rather than a fixed number, as the layout
  // decides which track belongs to the region.
  EXPECT_EQ(selected(tracks()), int(layout->currentCDTrackIndex()));

  clickRow(regions(), 0);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 0);
  EXPECT_EQ(layout->currentCDTrackIndex(), 0) << "the region's track follows";
  clickRow(tracks(), 1);
  EXPECT_EQ(layout->currentCDTrackIndex(), 1);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1) << "the track's region follows";

  // Continues from track 1, made current by the click above; the Down key has to lead to 2.
  tracks()->setFocus();
  QTest::keyClick(tracks(), Qt::Key_Down);
  EXPECT_EQ(layout->currentCDTrackIndex(), 2);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 2);
  // Home would move an ordinary table to row 0, so an unchanged index of 2 shows that the key was
  // not passed on as a choice of track.
  QTest::keyClick(tracks(), Qt::Key_Home);
  EXPECT_EQ(layout->currentCDTrackIndex(), 2) << "other keys change nothing";

  // The observers below hold a reference to this local, so they must be removed before the test
  // returns.
  std::vector<std::string> posted;
  NotificationCenter::defaultCenter().addObserver(this, kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, nullptr,
                                                  [&](const Notification& n) { posted.push_back(n.name); });
  NotificationCenter::defaultCenter().addObserver(this, kAudioCDLayoutGUIWantsToShowCDTrackInfoView, nullptr,
                                                  [&](const Notification& n) { posted.push_back(n.name); });
  // The third argument asks for a double click. The region table is clicked first and the track
  // table second, and the comparison below expects the two notifications in that order, with none
  // posted twice.
  clickRow(regions(), 1, true);
  clickRow(tracks(), 0, true);
  NotificationCenter::defaultCenter().removeObserversOf(this);
  EXPECT_EQ(posted, (std::vector<std::string>{kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView,
                                              kAudioCDLayoutGUIWantsToShowCDTrackInfoView}));
}

TEST_F(CDLayoutTables, CellButtonsActOnTheirItemAndTheTablesShowTheModelsState) {
  // The region is looked up by ID after the click, so the check does not depend on the region
  // keeping its index.
  const uint64_t id2 = layout->audioCDRegionAtIndex(2)->uniqueID();
  auto* fadeIn = cellWidget<XToggleButton>(regions(), 2, "fadeInMode");
  ASSERT_TRUE(fadeIn);
  const int32_t before = layout->audioCDRegionAtIndex(2)->fadeInMode();
  QTest::mouseClick(fadeIn, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 2);
  // The button toggles between 0 and 1, and a mode other than 1 also goes to 1: from 1 it becomes
  // 0, from 0 it becomes 1.
  EXPECT_EQ(layout->audioCDRegionByID(id2)->fadeInMode(), before == 1 ? 0 : 1);
  // Fetched afresh, because the click leads to a redraw and the test should read what the cell
  // holds now.
  auto* redrawn = cellWidget<XToggleButton>(regions(), 2, "fadeInMode");
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(redrawn->state() == XToggleButton::kOnState, layout->audioCDRegionByID(id2)->fadeInMode() == 1);

  // A lock the layout refuses after its question (Cancel) shows the model.
  auto* lock = cellWidget<XToggleButton>(tracks(), 1, "lockButton");
  ASSERT_TRUE(lock);
  const bool locked = layout->cdTrackPauseLocked(1);
  QTest::mouseClick(lock, Qt::LeftButton);
  QApplication::processEvents();
  // Pressing a cell button also makes its row's item current, as a click on the row would.
  EXPECT_EQ(layout->currentCDTrackIndex(), 1);
  EXPECT_NE(layout->cdTrackPauseLocked(1), locked);
  auto* lockAfter = cellWidget<XToggleButton>(tracks(), 1, "lockButton");
  ASSERT_TRUE(lockAfter);
  EXPECT_EQ(lockAfter->state() == XToggleButton::kOnState, layout->cdTrackPauseLocked(1));

  auto* pregap = cellWidget<XToggleButton>(tracks(), 2, "pregapModeButton");
  ASSERT_TRUE(pregap);
  const int64_t modeBefore = layout->cdTrackPreGapMode(2);
  // Has to be set before the click, since the question is asked while the click is being handled.
  alerts.answers = {1001};  // any question the layout asks: Cancel
  QTest::mouseClick(pregap, Qt::LeftButton);
  QApplication::processEvents();
  auto* pregapAfter = cellWidget<XToggleButton>(tracks(), 2, "pregapModeButton");
  ASSERT_TRUE(pregapAfter);
  // Holds whether or not the layout changed the mode: the button must show what the layout says,
  // not the state the click itself gave it. The mode from before the click only appears in the
  // failure message.
  EXPECT_EQ(pregapAfter->state() == XToggleButton::kOnState, layout->cdTrackPreGapMode(2) == 1)
      << "before " << modeBefore;
  EXPECT_EQ(pregapAfter->text().toStdString(), layout->cdTrackPreGapModeText(2));

  // A button whose region was removed meanwhile changes nothing.
  XToggleButton orphan;
  // The number must match no region's ID. It is stored as qulonglong, the same type the real tags
  // are read as.
  orphan.setProperty("tag", QVariant::fromValue<qulonglong>(987654321));
  orphan.setState(XToggleButton::kOnState);
  const int64_t current = layout->currentAudioCDRegionIndex();
  gui->audioRegionFadeInMode(&orphan);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), current);
  // A sender of the wrong class is ignored.
  QLabel notAButton;
  // The label carries the ID of an existing region, so the tag gives no reason to refuse it; only
  // the widget's class does.
  notAButton.setProperty("tag", QVariant::fromValue<qulonglong>(id2));
  gui->audioRegionFadeInMode(&notAButton);
  gui->audioRegionSpeakerButton(&notAButton);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), current);
}

// A reload over the same rows keeps the cell buttons and sets each to its
// row's item again; another number of rows makes them anew for the new rows.
TEST_F(CDLayoutTables, AReloadKeepsTheCellButtonsAndShowsTheirRowsItems) {
  // These pointers are kept across the reload on purpose: comparing them later shows that the same
  // widgets are still in the cells.
  auto* fadeIn = cellWidget<XToggleButton>(regions(), 2, "fadeInMode");
  auto* lock = cellWidget<XToggleButton>(tracks(), 1, "lockButton");
  ASSERT_TRUE(fadeIn && lock);
  Ref<XAudioCDAudioRegion> third = layout->audioCDRegionAtIndex(2);
  // Picks the mode the region does not have, so a button left as it was would show the wrong state
  // and text.
  const int32_t mode = third->fadeInMode() == 1 ? 0 : 1;
  // Set on the region itself, not through the layout's setter, so that the reload below is what
  // the button's new state is tested against.
  third->setFadeInMode(mode);
  // Gives the reload a selection to clear; without it the check for an empty selection would prove
  // nothing.
  clickRow(regions(), 1);
  ASSERT_EQ(selected(regions()), 1);
  gui->reloadAudioRegionsTable();
  gui->reloadCDTracksTable();
  EXPECT_EQ(cellWidget<XToggleButton>(regions(), 2, "fadeInMode"), fadeIn);
  EXPECT_EQ(cellWidget<XToggleButton>(tracks(), 1, "lockButton"), lock);
  EXPECT_EQ(fadeIn->state() == XToggleButton::kOnState, mode == 1);
  EXPECT_EQ(fadeIn->text(), QString::fromLatin1(XAudioCDAudioRegion::fadeModeText(mode)));
  EXPECT_TRUE(regions()->selectionModel()->selectedRows().isEmpty()) << "a reload clears the selection";

  // Removing the first region changes both the row count, from 3 to 2, and the region behind each
  // remaining row: the region from row 1 is now in row 0, so an old tag in either row would be
  // found out.
  layout->removeAudioCDRegion(layout->audioCDRegionAtIndex(0)->uniqueID(), true);
  QApplication::processEvents();
  gui->refreshTables();
  ASSERT_EQ(regions()->model()->rowCount(), 2);
  for (int row = 0; row < 2; ++row) {
    auto* b = cellWidget<XToggleButton>(regions(), row, "fadeInMode");
    auto* speaker = cellWidget<XButton>(regions(), row, "speaker");
    ASSERT_TRUE(b && speaker);
    const uint64_t id = layout->audioCDRegionAtIndex(row)->uniqueID();
    EXPECT_EQ(b->property("tag").toULongLong(), id);
    EXPECT_EQ(speaker->property("tag").toULongLong(), id);
  }
  // The number of tracks is taken from the table as it stands, because removing a region may
  // change the tracks too; each row is then compared with the layout's track at that index.
  for (int row = 0; row < tracks()->model()->rowCount(); ++row) {
    auto* l = cellWidget<XToggleButton>(tracks(), row, "lockButton");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->property("tag").toULongLong(), uint64_t(layout->cdTrackUniqueID(row)));
    EXPECT_EQ(l->state() == XToggleButton::kOnState, layout->cdTrackPauseLocked(row));
  }
}

TEST_F(CDLayoutTables, ModeButtonsFollowTheLayoutAndTheTrackCursorShowsOnlyInAdvanced) {
  auto& o = gui->cdOutlets();
  ASSERT_EQ(layout->editMode(), 1);
  // isVisibleTo asks whether the widget would show if the window did, so the answer does not
  // depend on the window being on screen.
  EXPECT_TRUE(o.cursorToCDTrack->isVisibleTo(window.get()));
  EXPECT_TRUE(o.cursorToCDTrackIcon->isVisibleTo(window.get()));
  EXPECT_EQ(o.editModeToAdvanced->state(), XToggleButton::kOnState);
  // The cursor modes are 0 for the shifter, 1 for the cutter and 2 for the track cursor. The
  // buttons exclude one another, so the shifter's is checked for being off as well.
  layout->setCursorMode(1);
  QApplication::processEvents();
  EXPECT_EQ(o.cursorToRegionCutter->state(), XToggleButton::kOnState);
  EXPECT_EQ(o.cursorToRegionShifter->state(), XToggleButton::kOffState);
  layout->setCursorMode(2);
  // Read with no event processing after the change: the button has to follow the layout at once.
  EXPECT_EQ(o.cursorToCDTrack->state(), XToggleButton::kOnState);
  // The track cursor is given up first because its button is hidden in easy mode; the shifter is
  // then expected to be still on at the end.
  layout->setCursorMode(0);
  layout->setEditModeCallback(0);
  QApplication::processEvents();
  EXPECT_EQ(layout->editMode(), 0);
  EXPECT_EQ(o.editModeToEasy->state(), XToggleButton::kOnState);
  EXPECT_EQ(o.editModeToAdvanced->state(), XToggleButton::kOffState);
  EXPECT_FALSE(o.cursorToCDTrack->isVisibleTo(window.get()));
  EXPECT_FALSE(o.cursorToCDTrackIcon->isVisibleTo(window.get()));
  EXPECT_EQ(o.cursorToRegionShifter->state(), XToggleButton::kOnState);
}

TEST_F(CDLayoutTables, EveryButtonAndMenuItemReachesItsLayoutCommandAndRefusedItemsAreDisabled) {
  auto& o = gui->cdOutlets();
  layout->performed.clear();
  struct Press {
    XButton* button;
    const char* command;
  };
  // Pairs each button with the command it must send. The layout records the commands it is given
  // in a list, and the tests read the last entry.
  const Press presses[] = {
      {o.remAudioRegionButton, "remAudioRegionButton:"},  {o.replaceAudioRegionButton, "replaceAudioRegionButton:"},
      {o.importAudioRegion, "audioCDImportAudioRegion:"}, {o.audioCDExportCueListButton, "audioCDExportCueList:"},
      {o.cursorToRegionCutter, "cursorToRegionCutter:"},  {o.editModeToAdvanced, "editModeToAdvanced:"}};
  // One supply of Cancel answers for the whole loop, so that a command which asks a question does
  // not go through with its work.
  alerts.answers = {1001, 1001, 1001};
  for (const Press& p : presses) {
    ASSERT_TRUE(p.button);
    // Emptied before each press; otherwise the previous button's command could stand in for one
    // that was never sent.
    layout->performed.clear();
    QTest::mouseClick(p.button, Qt::LeftButton);
    ASSERT_FALSE(layout->performed.empty()) << p.command;
    EXPECT_EQ(layout->performed.back(), p.command);
  }
  // The information buttons post their toggles.
  std::vector<std::string> posted;
  for (const char* name :
       {kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView, kAudioCDLayoutGUIWantsToToggleCDTrackInfoView,
        kAudioCDLayoutGUIWantsToToggleAudioCDInfoView})
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                    [&](const Notification& n) { posted.push_back(n.name); });
  QTest::mouseClick(o.infoAudioRegionButton, Qt::LeftButton);
  QTest::mouseClick(o.cdTrackInfoButton, Qt::LeftButton);
  QTest::mouseClick(o.audioCDInfoButton, Qt::LeftButton);
  NotificationCenter::defaultCenter().removeObserversOf(this);
  EXPECT_EQ(posted, (std::vector<std::string>{kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView,
                                              kAudioCDLayoutGUIWantsToToggleCDTrackInfoView,
                                              kAudioCDLayoutGUIWantsToToggleAudioCDInfoView}));

  // Each pass-through menu item sends its selector; refused ones are disabled.
  layout->refused = {"cdTrackRemoveAll:", "audioCDExportAsMp3:"};
  // The refusals are set before the menus are opened, so the enabled state read below reflects
  // them. Each menu is opened by a click on its own button, as a person would do it.
  for (QMenu* menu : {o.commandsMenu.data(), o.cdTrackCommandsMenu.data(), o.audioCDExportMenu.data()}) {
    QTest::mouseClick(menu == o.commandsMenu          ? o.commandsButton
                      : menu == o.cdTrackCommandsMenu ? o.cdTrackCommandsButton
                                                      : o.audioCDExportButton,
                      Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
    for (QAction* a : menu->actions()) {
      // Separators carry no selector and are not commands.
      if (a->isSeparator()) continue;
      const std::string s = a->data().toString().toStdString();
      const bool refused = s == "cdTrackRemoveAll:" || s == "audioCDExportAsMp3:";
      EXPECT_EQ(a->isEnabled(), !refused) << s;
    }
    // Closed before the next button is pressed, because an open popup would take the mouse.
    menu->hide();
  }
  const char* passed[] = {
      "removeAllAudioRegions:",       "splitAudioRegionAtPlayback:",          "audioRegionNormalizeAll:",
      "cdTrackSplitAtPlayback:",      "setAllCdTracksPauseLength:",           "audioCDExportAsDDP:",
      "audioCDExportAllCDTracksMp3:", "audioCDExportCurrCDTracksITunesPlus:", "playbackToNextAudioRegion:"};
  for (const char* s : passed) {
    QMenu* holder = nullptr;
    QAction* item = nullptr;
    // The three menus are searched because the list of selectors does not say which one holds an
    // item; the menu is remembered along with the action, since the signal has to come from it.
    for (QMenu* m : {o.commandsMenu.data(), o.cdTrackCommandsMenu.data(), o.audioCDExportMenu.data()})
      for (QAction* a : m->actions())
        if (a->data().toString() == QString::fromLatin1(s)) holder = m, item = a;
    ASSERT_TRUE(item) << s;
    layout->performed.clear();
    // Refilled for each item, as an earlier command may have used up the answers.
    alerts.answers = {1001, 1001};
    // Emits the menu's signal directly, so the item need not be visible and no popup has to be
    // opened.
    emit holder->triggered(item);
    ASSERT_FALSE(layout->performed.empty()) << s;
    EXPECT_EQ(layout->performed.back(), s);
  }
  // The older image's import asks the layout's panels for the file.
  struct AskedPanels : XAudioCDLayoutPanels {
    // Stands in for the file panels: each request is declined, and the message of a file request
    // is copied into a string, since the view passed in need not outlive the call.
    std::string asked;
    bool runExportPanel(std::string_view, bool, ExportChoice*) override { return false; }
    bool runDDPExportPanel(DDPChoice*) override { return false; }
    bool chooseFolder(std::string_view, Ref<CfURL>*) override { return false; }
    bool chooseFile(std::string_view message, Ref<CfURL>*) override {
      asked = std::string(message);
      return false;
    }
  } panels;
  // The installed panels object is a local, so the previous one has to be put back before the test
  // ends. Until then the layout's requests come here.
  XAudioCDLayoutPanels* previous = XAudioCDLayoutPanels::Install(&panels);
  // Drops alerts left over from the commands above, so that only those of the import are counted.
  alerts.shown.clear();
  for (QAction* a : o.commandsMenu->actions())
    if (a->data().toString() == "importBREVv4AudioCDImageFile:") emit o.commandsMenu->triggered(a);
  XAudioCDLayoutPanels::Install(previous);
  EXPECT_FALSE(panels.asked.empty()) << "the import asks for its file";
  EXPECT_TRUE(alerts.shown.empty()) << "a cancelled choice shows nothing";
  // Without a layout every item is disabled.
  gui->setAudioGenerator({});
  // Comes last because the GUI no longer has a layout after this. The items are asked about
  // directly, without opening the menu.
  for (QAction* a : o.audioCDBurnMenu->actions()) EXPECT_FALSE(gui->validateMenuItem(a));
}

TEST_F(CDLayoutTables, NextAndPreviousTrackJumpAsAPersonExpects) {
  auto& o = gui->cdOutlets();
  // Sends the menu item's signal by its selector; a selector missing from the menu would do
  // nothing, and the position check after the call would then fail.
  auto trigger = [&](const char* selector) {
    for (QAction* a : o.cdTrackCommandsMenu->actions())
      if (a->data().toString() == QString::fromLatin1(selector)) emit o.cdTrackCommandsMenu->triggered(a);
  };
  const uint64_t t1 = layout->cdTrackStart(1), t2 = layout->cdTrackStart(2);
  // Starts a little inside track 1 rather than on its start, so the jump has to find the next
  // start from a position between two.
  layout->doGoTo(t1 + 100);
  trigger("playbackToNextCDTrack:");
  EXPECT_EQ(layout->currentPosition(), t2);
  trigger("playbackToNextCDTrack:");
  EXPECT_EQ(layout->currentPosition(), layout->audioCDLength()) << "past the last track: the disc's end";
  // A tenth of a second into track 2 still counts as its beginning, so the command goes to track
  // 1; seven tenths, tried below, is past the limit and returns to the start of track 2.
  layout->doGoTo(t2 + kSecond / 10);
  trigger("playbackToPrevCDTrack:");
  EXPECT_EQ(layout->currentPosition(), t1) << "early in a track: one back";
  layout->doGoTo(t2 + kSecond * 7 / 10);
  trigger("playbackToPrevCDTrack:");
  EXPECT_EQ(layout->currentPosition(), t2) << "later: the same track's start";
}

TEST_F(CDLayoutTables, PositionFieldsFollowPlaybackInEachDisplayModeAndTypedPositionsMoveIt) {
  auto& t = gui->outlets();
  auto& o = gui->cdOutlets();
  layout->setXAxisUnit(1);
  const Ref<XAudioCDAudioRegion> r1 = layout->audioCDRegionAtIndex(1);
  // With the region at 154350 this is frame 155350. The distance of 1000 is what the region
  // display must show later.
  const uint64_t p = r1->offset() + 1000;
  layout->doGoTo(p);
  // The time poller's tick moves the playing rows and the current items.
  gui->listenToMessageFromController(CfRef(layout->timePollerBrodcaster()), kXAudioGeneratorCurrentPositionChanged, {});
  EXPECT_EQ(gui->audioCDRegionPlayingIndex(), 1);
  EXPECT_EQ(selected(regions()), 1);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);

  QTest::mouseClick(o.timeDisplayOnAudioCD, Qt::LeftButton);
  gui->updatePlaybackMarker();
  EXPECT_EQ(t.currentMarkerTitle->text().toStdString(), layout->cdTrackTitle(1));
  // The playback position is written with two leading spaces, which belong to the expected text
  // here and in the checks below.
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), QStringLiteral("  ") + QString::number(p));
  EXPECT_EQ(t.startMarkerPosition->text(), "  0");
  EXPECT_EQ(t.endMarkerPosition->text(), QStringLiteral("  ") + QString::number(layout->audioCDLength()));
  QTest::mouseClick(o.timeDisplayOnRegions, Qt::LeftButton);
  EXPECT_EQ(o.timeDisplayOnRegions->state(), XToggleButton::kOnState);
  EXPECT_EQ(o.timeDisplayOnAudioCD->state(), XToggleButton::kOffState);
  EXPECT_EQ(t.currentMarkerTitle->text().toStdString(), r1->title());
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), "  1000");
  EXPECT_EQ(t.startMarkerPosition->text(), QStringLiteral("  ") + QString::number(r1->offset()));
  QTest::mouseClick(o.timeDisplayOnCDTracks, Qt::LeftButton);
  // The same position is now counted from the start of the track, which need not be the start of
  // the region.
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), QStringLiteral("  ") + QString::number(p - layout->cdTrackStart(1)));
  // In a gap between regions, the region mode shows the absolute position.
  const uint64_t gap = r1->offset() - 10;
  // Ten frames before the region's start, so that no region lies under the cursor: there is no
  // title, start or end to show, and nothing to count the position from.
  layout->doGoTo(gap);
  QTest::mouseClick(o.timeDisplayOnRegions, Qt::LeftButton);
  EXPECT_EQ(t.currentMarkerTitle->text(), "-");
  EXPECT_EQ(t.startMarkerPosition->text(), "");
  EXPECT_EQ(t.endMarkerPosition->text(), "");
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), QStringLiteral("  ") + QString::number(gap));

  // Typing: each unit's text becomes frames relative to the current item.
  struct Typed {
    int32_t unit;
    int32_t mode;
    std::vector<const char*> fields;
    uint64_t relative;
  };
  // At 44100 Hz, 2 seconds are 88200 frames, 500 milliseconds are 22050, and 1 and 5 read as 1.5
  // seconds are 66150. In CD time one frame is 588 samples, so 30 of them are 17640.
  const Typed typed[] = {{0, 1, {"00", "00", "02", "000"}, 88200},
                         {2, 1, {"500"}, 22050},
                         {1, 2, {"1234"}, 1234},
                         {3, 0, {"1", "5"}, 66150},
                         {4, 2, {"00", "00", "30"}, 17640}};
  for (const Typed& c : typed) {
    SCOPED_TRACE(c.unit);
    layout->setXAxisUnit(c.unit);
    // Puts the cursor back inside region 1 for each case, since the position typed before has
    // moved it and the current item decides what the text is relative to. Ten frames match none of
    // the expected distances.
    layout->doGoTo(r1->offset() + 10);
    gui->setTimeDisplayMode(c.mode);
    XTextControl* field = t.currentMarkerPositionCntrl;
    // The click opens the editor that belongs to the current unit, so unit, position and mode must
    // be set before it.
    QTest::mouseClick(field, Qt::LeftButton);
    XTextControlEditorWindowController* editor = field->editor();
    ASSERT_TRUE(editor);
    XTextField* parts[4] = {editor->text1(), editor->text2(), editor->text3(), editor->text4()};
    XTextField* last = nullptr;
    // The CD-time editor's fields are the last three.
    const size_t first = c.unit == 4 ? 1 : 0;
    // For unit 4 the three texts go to fields 2 to 4; for unit 0 the four texts fill all the
    // fields. The starting index plus the number of texts must not exceed four.
    for (size_t i = 0; i < c.fields.size(); ++i) {
      XTextField* f = parts[first + i];
      ASSERT_TRUE(f) << i;
      // Selects the text already there so that typing replaces it instead of adding to it.
      f->selectAll();
      QTest::keyClicks(f, c.fields[i]);
      last = f;
    }
    // Return in the last field used commits the whole position; each case has at least one text,
    // so there is such a field.
    QTest::keyClick(last, Qt::Key_Return);
    QApplication::processEvents();
    // The start the typed distance is added to: the region's, the track's or zero for the disc.
    // For mode 1 and 2 seconds that is 154350 + 88200 = 242550.
    const uint64_t base = c.mode == 1 ? r1->offset() : c.mode == 2 ? layout->cdTrackStart(1) : 0;
    EXPECT_EQ(layout->currentPosition(), base + c.relative);
  }
}

TEST_F(CDLayoutTables, ADraggedTrackMarkerShowsItsPositionAndNameUntilTheDragEnds) {
  layout->setXAxisUnit(1);
  gui->setTimeDisplayMode(0);
  // A known playback position, different from the marker's, to which the display must return when
  // the drag ends.
  layout->doGoTo(1000);
  gui->updatePlaybackMarker();
  auto& t = gui->outlets();
  Ref<XAudioMarker> marker = layout->cdTrackStartMarker(1);
  ASSERT_TRUE(marker);
  gui->startDraggingMarker(marker.get());
  // During a drag the position has no leading spaces, unlike the playback position, so the text
  // also tells which of the two is being shown.
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), QString::number(qulonglong(marker->position())));
  const Ref<CfString> name = marker->markerName();
  // A marker may have no name; the title is then expected to be empty.
  EXPECT_EQ(t.currentMarkerTitle->text(), name ? QString::fromStdString(name->toUTF8()) : QString());
  // Moves the marker as a drag would; the call after it tells the GUI to show the new position.
  marker->setPosition(marker->position() + 500);
  gui->draggingMarker(marker.get());
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), QString::number(qulonglong(marker->position())));
  gui->endDraggingMarker(marker.get());
  EXPECT_EQ(t.currentMarkerPositionCntrl->title(), "  1000") << "back to the playback position";
}

// An undo puts the cursor back where it was; that move is no choice of a
// region: the region and track chosen before stay current.
TEST_F(CDLayoutTables, AnUndoKeepsTheCurrentRegionAndTrack) {
  clickRow(tracks(), 1);
  ASSERT_EQ(layout->currentAudioCDRegionIndex(), 1);
  // A precondition: if the cursor already stood at the region's start, the undo would not put the
  // choice to the test.
  ASSERT_NE(layout->currentPosition(), layout->audioCDRegionAtIndex(1)->offset()) << "the cursor lies elsewhere";
  const uint64_t id1 = layout->audioCDRegionAtIndex(1)->uniqueID();
  layout->undoManager()->endEventGroup();
  // Announces the change before it is made and has to be accepted; the gain is set only after
  // that.
  ASSERT_TRUE(layout->willSetAudioCDRegionGain(id1));
  layout->setAudioCDRegionGain(id1, 0.5f);
  // Closes the group so that the undo takes back the gain change alone.
  layout->undoManager()->endEventGroup();
  QApplication::processEvents();
  layout->undoManager()->undo();
  // The cursor's move may be reported through pending events, so they are run before checking that
  // it changed neither current item.
  QApplication::processEvents();
  // Shows that the undo really took place; otherwise the unchanged region and track below would
  // mean nothing.
  EXPECT_FLOAT_EQ(layout->audioCDRegionAtIndex(1)->gain(), 1.0f);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
  EXPECT_EQ(layout->currentCDTrackIndex(), 1);
  EXPECT_EQ(selected(regions()), 1);
  EXPECT_EQ(selected(tracks()), 1);
}

}  // namespace
