// The insert-effect tables offscreen over chains of built-in effects: rows
// dragged as a person drags them (press, move past the start distance), the
// drag's events delivered at row rectangles of the same or another table,
// the header bar's chain actions, removal with undo, the nested chain's
// editor and the compact rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>

#include "core/XFrameworkManager.h"
#include "effects/EffectTestSupport.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XAudioSendsManagerClipboard.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "mixer/gui/XAudioMixerStripFxTableItemViewController.h"
#include "mixer/gui/XAudioMixerStripFxTableRowView.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "support/TempDir.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XAudioInsertFxTableItemViewController.h"
#include "ui/effects/XAudioInsertFxTableRowView.h"
#include "ui/effects/PanelTestSupport.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "ui/effects/XAudioInsertFxViewControllerTableCellView.h"
#include "ui/effects/XAudioInsertFxViewsTableView.h"
#include "ui/effects/XAudioInsertFxViewsTableViewController.h"
#include "ui/effects/XAudioSendsManagerGUI.h"
#include "ui/effects/XBREVEffectAudioSendsManagerGUI.h"
#include "ui/effects/XBREVEffectAudioSendsManagerGUIController.h"
#include "ui/effects/fxViewEntity.h"
#include "support/TestApplication.h"

using namespace fxtest;
using brevtest::TempDir;

namespace {

// Builds two players with eight-slot effect chains, shows a table for each and drives them with
// simulated clicks and drags. The fixture creates the chains before the tables and lets the tables
// go before the players. A drag helper swaps in a runner that sends Qt's drag events straight to
// the target table, so no system drag loop runs. Tests snapshot the slots as dictionaries before
// and after an action, then compare them with each other and with the rows on screen. The last
// tests check pasteboard types and row painting without the fixture.
QApplication& app() { return brevtest::testApplication("brev-insert-table-test"); }

// Slots 1 to 3 hold the same effect ids in both chains, so only the balances set in fill can show
// which chain such a slot came from.
constexpr int32_t kIDsA[8] = {1, 4, 5, 7, 8, 9, 10, 11};
constexpr int32_t kIDsB[8] = {14, 4, 5, 7, 1, 10, 11, 8};

// Each slot gets its effect and a balance of its own, so settings tell slots apart.
void fill(XAudioSendsManager& chain, const int32_t (&ids)[8], float base) {
  // With a base of 0.1 slot 3 gets a balance of 0.13, and with 0.5 it gets 0.53, so no two of the
  // sixteen slots compare equal.
  for (uint32_t i = 0; i < 8; ++i) {
    ASSERT_EQ(chain.slot(i)->loadInternalEfx(ids[i], false), 0);
    chain.slot(i)->audioEffect()->setEfxBalance(base + 0.01f * static_cast<float>(i));
  }
}

// The text is read from the row widgets and not from the chain, so a row that was not refreshed
// shows up as a wrong label.
std::vector<QString> shownLabels(XAudioInsertFxViewsTableViewController& t) {
  std::vector<QString> v;
  for (const auto& r : t.tableContents()) v.push_back(r->fxSlotTitle()->text());
  return v;
}

// The point of a table's viewport that proposes the insertion row.
QPoint pointAbove(XAudioInsertFxViewsTableView* table, int row) {
  // A row equal to the row count means "after the last row". With eight rows, 8 gives a point 4
  // pixels above the bottom edge of row 7, and any smaller row a point 4 pixels below its own top
  // edge. The table must have at least one row.
  const int rows = table->model()->rowCount();
  if (row < rows) return table->visualRect(table->model()->index(row, 0)).topLeft() + QPoint(20, 4);
  return table->visualRect(table->model()->index(rows - 1, 0)).bottomLeft() + QPoint(20, -4);
}

// Presses go to the title label inside the row, so the drag has to start from a child widget, as
// it does under a real pointer.
QWidget* pressPoint(XAudioInsertFxViewsTableViewController& t, int row) {
  return t.tableContents()[static_cast<size_t>(row)]->fxSlotTitle();
}

// The drag's events, delivered by the drag runner to the target table.
struct DropOutcome {
  // The defaults describe a drag that never began; tests that expect a refusal also check this
  // flag, or a missing drag would pass for a refused one.
  bool started = false;
  bool enterAccepted = false;
  bool moveAccepted = false;
  bool dropAccepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
  QStringList formats;
};

// The list of rows must not be empty, as its first entry is both the first click and the grip. The
// target row is an insertion position counted before anything moves.
DropOutcome dragRows(XAudioInsertFxViewsTableViewController& source, std::vector<int> rows,
                     XAudioInsertFxViewsTableViewController& target, int targetRow, bool alt) {
  DropOutcome out;
  // Select as a person does: a click, then Ctrl-clicks.
  QTest::mouseClick(pressPoint(source, rows[0]), Qt::LeftButton, {}, QPoint(5, 5));
  // Ctrl adds each further row to the selection, so rows that are not neighbours can be dragged
  // together.
  for (size_t i = 1; i < rows.size(); ++i)
    QTest::mouseClick(pressPoint(source, rows[i]), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  // Alt goes only with the drag events. The clicks and the press are sent without it, so it cannot
  // change the selection.
  const Qt::KeyboardModifiers mods = alt ? Qt::AltModifier : Qt::NoModifier;
  XAudioInsertFxViewsTableView* to = target.tableView();
  // The runner stands in for the blocking drag loop and is called while the mouse move below is
  // being handled. It captures locals by reference, so it must not outlive this call.
  XAudioInsertFxViewsTableView::setDragRunner([&](QDrag& drag) {
    out.started = true;
    QMimeData* mime = drag.mimeData();
    out.formats = mime->formats();
    const QPoint at = pointAbove(to, targetRow);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, mods);
    // Item views take drag events on their viewport, and the point is in viewport coordinates, so
    // the events are sent there and not to the table itself.
    QApplication::sendEvent(to->viewport(), &enter);
    out.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(to->viewport(), &move);
    out.moveAccepted = move.isAccepted();
    // A drop comes only after an accepted move; one is tried anyway.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(to->viewport(), &drop);
    out.dropAccepted = drop.isAccepted();
    out.action = drop.dropAction();
    // The source is told the action as a finished drag would report it; a refused drop comes back
    // as IgnoreAction.
    return out.dropAccepted ? drop.dropAction() : Qt::IgnoreAction;
  });
  QWidget* grip = pressPoint(source, rows[0]);
  // The grip row is already selected by the clicks above, so this press can begin a drag of the
  // whole selection.
  QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
  // The move ends 4 pixels beyond Qt's start distance; a shorter one would count as a click and no
  // drag would begin.
  QTest::mouseMove(grip, QPoint(5, 5 + QApplication::startDragDistance() + 4));
  QApplication::processEvents();
  QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(5, 9));
  // Takes out the runner before the locals it refers to go out of scope.
  XAudioInsertFxViewsTableView::setDragRunner({});
  return out;
}

class InsertTables : public ::testing::Test {
protected:
  // The order matters: widgets need the application, the players are made with the default
  // framework manager in place, and the tables bind to chains that are already filled. The drag
  // test also calls this by hand to start each case afresh.
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    a = makeRef<XAudioFilePlayer>(2, 8);
    b = makeRef<XAudioFilePlayer>(2, 8);
    // Delay times are kept in frames: the chains run at a rate.
    a->audioSendsManager()->setSampleRate(44100);
    b->audioSendsManager()->setSampleRate(44100);
    fill(*a->audioSendsManager(), kIDsA, 0.1f);
    fill(*b->audioSendsManager(), kIDsB, 0.5f);
    // Only the first chain gets a title, and it gets it before the tables are built.
    a->audioSendsManager()->setTitle(CfString::fromUTF8("Left"));
    // Closes the undo groups that filling the chains may have left open, so that a test's first
    // action begins a group of its own.
    endEvents();
    tableA = makeRef<XAudioInsertFxViewsTableViewController>();
    tableB = makeRef<XAudioInsertFxViewsTableViewController>();
    showTable(*tableA, a);
    showTable(*tableB, b);
  }
  // The tables go first because their rows point at the chains' slots. Only then are the players
  // disposed and the default manager cleared.
  void TearDown() override {
    tableA = {};
    tableB = {};
    QApplication::processEvents();
    a->dispose();
    b->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // An empty source is allowed and gives a table without a chain. The view is sized and shown
  // because the drag points come from row rectangles and some checks ask whether a widget is
  // visible.
  static void showTable(XAudioInsertFxViewsTableViewController& t, const Ref<XAudioFilePlayer>& source) {
    t.view()->resize(520, 470);
    t.setAudioGenerator(source);
    t.view()->show();
    QApplication::processEvents();
  }
  // Ends the current undo group in both players. Tests call it between steps so that one undo
  // takes back one action and the action name belongs to the latest one.
  void endEvents() {
    a->undoManager()->endEventGroup();
    b->undoManager()->endEventGroup();
  }
  XAudioSendsManager& chainA() { return *a->audioSendsManager(); }
  XAudioSendsManager& chainB() { return *b->audioSendsManager(); }

  Ref<XFrameworkManager> manager;
  Ref<XAudioFilePlayer> a, b;
  Ref<XAudioInsertFxViewsTableViewController> tableA, tableB;
};

// Takes the number as shown, counted from 1, so callers add one to a slot index.
QString label(int i) { return QString("Fx-%1").arg(i); }

}  // namespace

// One table of drags: the refusals and slot orders, the rows shown, the
// labels and settings that travel with the slots.
TEST_F(InsertTables, DragsReorderWithinATableAndCopyOverTheSlotsOfAnother) {
  struct Case {
    const char* name;
    bool fromB;  // else from A
    bool toChainless;
    std::vector<int> rows;
    // An insertion position before the move: 5 means above row 5, and 8 means below the last row.
    int target;
    bool alt;
    bool accepted;
    // An entry of 14, for example, is slot 4 of the second chain. When a drag is refused the order
    // stays 0 to 7.
    std::vector<int> orderA;  // A's new slots by their old index (B's as 10 + index)
  };
  // A move closes the gap it leaves: rows 1 and 2 put above row 5 end in slots 3 and 4, because
  // two rows above the target have gone. A copy overwrites and never adds slots: three rows at 5
  // fill slots 5 to 7, while at 6 they would need a slot 8 and are refused. Rows 0 and 2 of the
  // other chain land side by side in slots 0 and 1.
  const std::vector<Case> cases = {
      {"rows 1 and 2 above row 5", false, false, {1, 2}, 5, false, true, {0, 3, 4, 1, 2, 5, 6, 7}},
      {"row 6 above row 1", false, false, {6}, 1, false, true, {0, 6, 1, 2, 3, 4, 5, 7}},
      {"below the last row", false, false, {0}, 8, false, true, {1, 2, 3, 4, 5, 6, 7, 0}},
      {"onto itself", false, false, {2}, 2, false, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"just after itself", false, false, {2}, 3, false, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"between two dragged rows", false, false, {1, 3}, 2, false, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"rows 1 and 3 above row 6", false, false, {1, 3}, 6, false, true, {0, 2, 4, 5, 1, 3, 6, 7}},
      {"Alt within one table", false, false, {1}, 5, true, true, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"three rows from B above row 6", true, false, {0, 1, 2}, 6, false, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"three rows from B above row 5", true, false, {0, 1, 2}, 5, false, true, {0, 1, 2, 3, 4, 10, 11, 12}},
      {"rows 0 and 2 of B above row 0", true, false, {0, 2}, 0, false, true, {10, 12, 2, 3, 4, 5, 6, 7}},
      {"Alt from B", true, false, {4}, 7, true, true, {0, 1, 2, 3, 4, 5, 6, 14}},
      {"onto a table without a chain", false, true, {1}, 0, false, false, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets new players and tables, so one case's moves cannot reach the next. Calling
    // TearDown first keeps the pairs even with the SetUp and TearDown that the framework runs
    // around the whole test.
    TearDown();
    SetUp();
    // Both chains are recorded before the drag: the first gives the expected settings of moved
    // slots, the second those of copied ones and the proof that the source is unchanged.
    const std::vector<Ref<CfDictionary>> beforeA = slotDictionaries(chainA());
    const std::vector<Ref<CfDictionary>> beforeB = slotDictionaries(chainB());
    Ref<XAudioInsertFxViewsTableViewController> chainless;
    if (c.toChainless) {
      chainless = makeRef<XAudioInsertFxViewsTableViewController>();
      showTable(*chainless, {});
    }
    XAudioInsertFxViewsTableViewController& source = c.fromB ? *tableB : *tableA;
    XAudioInsertFxViewsTableViewController& target = c.toChainless ? *chainless : *tableA;
    const DropOutcome out = dragRows(source, c.rows, target, c.target, c.alt);
    ASSERT_TRUE(out.started);
    EXPECT_EQ(out.formats, QStringList{"com.BREV.kFxViewDragUTI"});
    // Entering must be accepted even where the drop will be refused, since Qt sends no move events
    // to a widget that turned down the enter event.
    EXPECT_TRUE(out.enterAccepted) << "the moves are heard";
    EXPECT_EQ(out.moveAccepted, c.accepted);
    EXPECT_EQ(out.dropAccepted, c.accepted);
    if (c.accepted) {
      // A plain drag within one table is a move; Alt or a different source table makes it a copy.
      EXPECT_EQ(out.action, c.alt || c.fromB ? Qt::CopyAction : Qt::MoveAction);
    }
    // The source must forget its dragged rows after a refusal too, or a later drag would start
    // with old rows.
    EXPECT_FALSE(source.isDragging()) << "the drag's record ends with the drag";
    EXPECT_EQ(source.objectRange().length, 0u);

    const std::vector<Ref<CfDictionary>> afterA = slotDictionaries(chainA());
    ASSERT_EQ(afterA.size(), 8u);
    std::vector<QString> labels;
    for (size_t i = 0; i < 8; ++i) {
      const int from = c.orderA[i];
      const Ref<CfDictionary>& want =
          from >= 10 ? beforeB[static_cast<size_t>(from - 10)] : beforeA[static_cast<size_t>(from)];
      // The dictionaries are compared by content, which covers the balance as well as the effect,
      // so a slot with the right effect but another slot's settings fails.
      EXPECT_TRUE(afterA[i]->isEqual(want.get())) << "slot " << i << afterA[i]->description() << want->description();
      // Moved slots keep their labels; copies take the label of the slot they replace.
      labels.push_back(label(from >= 10 ? static_cast<int>(i) + 1 : from + 1));
    }
    EXPECT_EQ(shownLabels(*tableA), labels);
    // This compares the slot objects themselves: a row bound to an equal but different slot would
    // show the right values and then edit the wrong object.
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(tableA->tableContents()[i]->audioEffectControlGUI()->audioEffectControl(), chainA().slot(i))
          << "row " << i << " shows the chain's slot";
    const std::vector<Ref<CfDictionary>> afterB = slotDictionaries(chainB());
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(afterB[i]->isEqual(beforeB[i].get())) << "the source keeps its slots";
    if (chainless) {
      // Without a chain the table still shows eight numbered rows, but their controls are bound to
      // no slot.
      EXPECT_EQ(chainless->numberOfRows(), 8);
      EXPECT_EQ(shownLabels(*chainless)[7], "Fx-8");
      EXPECT_FALSE(chainless->tableContents()[0]->audioEffectControlGUI()->audioEffectControl());
      chainless = {};
    }
  }
}

TEST_F(InsertTables, MovesWithinATableWithoutAChainAreAcceptedAndChangeNothing) {
  auto chainless = makeRef<XAudioInsertFxViewsTableViewController>();
  showTable(*chainless, {});
  EXPECT_EQ(shownLabels(*chainless)[0], "Fx-1");
  // The title falls back to "Untitled" when there is no chain to name it.
  EXPECT_EQ(chainless->tableContents()[0]->audioEffectControlGUI()->audioEffectControlGUITitle(), "Untitled - Fx1");
  const DropOutcome out = dragRows(*chainless, {0}, *chainless, 4, false);
  // The drop is accepted, yet the labels keep their order because no slots stand behind the rows.
  EXPECT_TRUE(out.dropAccepted);
  EXPECT_EQ(chainless->numberOfRows(), 8);
  EXPECT_EQ(shownLabels(*chainless)[0], "Fx-1");
  // Nothing to copy from it into a chain either: no slots are bound.
  const std::vector<Ref<CfDictionary>> before = slotDictionaries(chainA());
  // Here acceptance does not mean that anything was copied, so the chain itself has to be compared
  // below.
  const DropOutcome copy = dragRows(*chainless, {0}, *tableA, 0, false);
  EXPECT_TRUE(copy.dropAccepted);
  const std::vector<Ref<CfDictionary>> after = slotDictionaries(chainA());
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(after[i]->isEqual(before[i].get()));
}

TEST_F(InsertTables, UndoAndRedoRestoreReorderCopyAndRemoval) {
  // Serves as the reference for every undo below; each section must therefore bring the chain back
  // to this state before the next one starts.
  const std::vector<Ref<CfDictionary>> original = slotDictionaries(chainA());
  ASSERT_TRUE(dragRows(*tableA, {1, 2}, *tableA, 5, false).dropAccepted);
  // The group is closed before the undo, so that the reorder is a complete step with its own name.
  endEvents();
  EXPECT_EQ(a->undoManager()->undoActionName(), "Reorder Insert Fx");
  // Kept for the redo, which must give exactly this order and these settings again.
  const std::vector<Ref<CfDictionary>> reordered = slotDictionaries(chainA());
  ASSERT_TRUE(a->undoManager()->undo());
  std::vector<Ref<CfDictionary>> now = slotDictionaries(chainA());
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(now[i]->isEqual(original[i].get())) << "undo " << i;
  EXPECT_EQ(shownLabels(*tableA)[1], "Fx-2") << "the rows follow the undo";
  ASSERT_TRUE(a->undoManager()->redo());
  now = slotDictionaries(chainA());
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(now[i]->isEqual(reordered[i].get())) << "redo " << i;
  // Moving rows 1 and 2 above row 5 gives the order 0, 3, 4, 1, 2, so "Fx-2" is now in row 3.
  EXPECT_EQ(shownLabels(*tableA)[3], "Fx-2");
  // Returns to the original order, which the copy test below compares against.
  ASSERT_TRUE(a->undoManager()->undo());
  endEvents();

  // The two copies overwrite slots 6 and 7, so undo has to bring back the replaced effects and
  // their settings, not merely an order.
  ASSERT_TRUE(dragRows(*tableB, {0, 1}, *tableA, 6, false).dropAccepted);
  endEvents();
  EXPECT_EQ(a->undoManager()->undoActionName(), "Copy Insert Fx");
  ASSERT_TRUE(a->undoManager()->undo());
  now = slotDictionaries(chainA());
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(now[i]->isEqual(original[i].get())) << "copy undone " << i;
  endEvents();

  // The remove button: the slot and its settings come back with undo.
  XButton* remove = tableA->tableContents()[3]->remEfxSlotButton();
  ASSERT_TRUE(remove && remove->isVisible());
  QTest::mouseClick(remove, Qt::LeftButton);
  // Lets pending events run so that the table has caught up with the chain before its rows are
  // counted.
  QApplication::processEvents();
  EXPECT_EQ(chainA().numOfEffects(), 7u);
  EXPECT_EQ(tableA->numberOfRows(), 7);
  // The rows below move up but keep their numbers: row 3 now shows "Fx-5" and no row shows "Fx-4"
  // until the undo.
  EXPECT_EQ(shownLabels(*tableA)[3], "Fx-5");
  endEvents();
  EXPECT_EQ(a->undoManager()->undoActionName(), "Remove Insert Fx");
  ASSERT_TRUE(a->undoManager()->undo());
  ASSERT_EQ(chainA().numOfEffects(), 8u);
  now = slotDictionaries(chainA());
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(now[i]->isEqual(original[i].get())) << "removal undone " << i;
  EXPECT_EQ(tableA->numberOfRows(), 8);
  EXPECT_EQ(shownLabels(*tableA)[3], "Fx-4");
  ASSERT_TRUE(a->undoManager()->redo());
  EXPECT_EQ(chainA().numOfEffects(), 7u);
  // After the redo, slot 3 holds what was in slot 4, which shows that the right slot was removed
  // and not just any one.
  EXPECT_EQ(chainA().slot(3)->currentAudioEffectID(), kIDsA[4]);
  EXPECT_EQ(tableA->numberOfRows(), 7);
}

TEST_F(InsertTables, AFirstClickOnAnUnselectedRowOnlySelectsIt) {
  auto& row = *tableA->tableContents()[2];
  auto* edit = row.audioEffectControlGUI()->editEfxButton();
  auto* power = row.audioEffectControlGUI()->onOffButton();
  ASSERT_TRUE(edit && power);
  // Leaves no row selected, so the next click is certainly a first click.
  tableA->tableView()->clearSelection();
  // The button's own state is checked as well as the slot: a toggle that flipped by itself while
  // the slot stayed on would show the wrong state.
  const int64_t powerBefore = power->state();
  QTest::mouseClick(power, Qt::LeftButton);
  EXPECT_EQ(power->state(), powerBefore) << "the power button shows no change";
  EXPECT_TRUE(chainA().slot(2)->isON());
  EXPECT_TRUE(tableA->tableView()->selectionModel()->isRowSelected(2, {}));
  QTest::mouseClick(power, Qt::LeftButton);
  EXPECT_FALSE(chainA().slot(2)->isON()) << "the second click acts";

  // Selecting row 5 takes the selection away from row 2, so the edit button there meets a first
  // click again.
  tableA->tableView()->selectRow(5);
  const int64_t editBefore = edit->state();
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(edit->state(), editBefore);
  EXPECT_TRUE(tableA->tableView()->selectionModel()->isRowSelected(2, {}));
  EXPECT_FALSE(tableA->tableView()->selectionModel()->isRowSelected(5, {}));

  // The choose menu does not open on the first press of an unselected row.
  QPushButton* choose = tableA->tableContents()[6]->audioEffectControlGUI()->chooseEfxButton();
  // Only the press is sent at first, because a push button opens its menu on the press and not on
  // the release.
  QTest::mousePress(choose, Qt::LeftButton);
  EXPECT_FALSE(choose->isDown());
  EXPECT_TRUE(tableA->tableView()->selectionModel()->isRowSelected(6, {}));
  // Completes the click, so no mouse button is left held down for later events.
  QTest::mouseRelease(choose, Qt::LeftButton);
}

// The header bar clicked through its menus.
TEST_F(InsertTables, TheHeaderBarActsOnTheChainAndTheTableFollows) {
  XAudioEffectEditorWindow::install();
  // Answers the file panels from a script, since a real dialog would wait for a person.
  ScriptedPanels panels;
  TempDir dir;
  // The clipboard is shared by both header bars, so it is created before the first copy and
  // released at the end of the test.
  XAudioSendsManagerClipboard::createAudioSendManagerClipboard();
  QString pick;
  // Instead of popping up the menu, which would block, the runner triggers the action whose text
  // matches. A text that matches nothing triggers nothing, so a renamed item shows up as a failed
  // check later on.
  XAudioSendsManagerGUI::setMenuRunner([&pick](QMenu* menu, QWidget*) {
    for (QAction* act : menu->actions())
      if (act->text() == pick) act->trigger();
  });
  auto click = [&](XAudioInsertFxViewsTableViewController& t, bool fileMenu, const char* item) {
    // The text must be set before the click, because the runner reads it while the click is being
    // handled.
    pick = item;
    XAudioSendsManagerGUI* bar = t.audioGeneratorGUI();
    QTest::mouseClick(fileMenu ? bar->fxFileButton() : bar->fxFuncButton(), Qt::LeftButton);
    QApplication::processEvents();
  };
  // An editor window shown before a rebuild is shown after it.
  chainA().slot(1)->showPlugInEditorWindow(true);
  ASSERT_TRUE(chainA().slot(1)->audioEffectWindowController());
  EXPECT_TRUE(chainA().slot(1)->audioEffectWindowController()->isVisible());

  // Save, then load into B.
  const std::string file = dir.file("chain.brevFxPreset");
  // The same answer serves the save and the load further down, so the second chain reads exactly
  // the file that the first one wrote.
  panels.answer = file;
  click(*tableA, true, "Save Fx Chain Preset...");
  char cmd[512];
  // Python's plistlib parses the file as a second, independent reader; a preset that only this
  // program could read would fail here. The path is handed over as an argument and not pasted into
  // the Python code.
  std::snprintf(cmd, sizeof cmd,
                "/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                "print(type(d).__name__)\" '%s'",
                file.c_str());
  FILE* p = popen(cmd, "r");
  char buf[64] = {};
  ASSERT_TRUE(p && fgets(buf, sizeof buf, p));
  pclose(p);
  // Python's print ends the line and fgets keeps that line end, hence the newline in the expected
  // text.
  EXPECT_EQ(std::string(buf), "dict\n") << "plistlib reads the chain preset";
  click(*tableB, true, "Load Fx Chain Preset...");
  std::vector<Ref<CfDictionary>> da = slotDictionaries(chainA()), db = slotDictionaries(chainB());
  // The chains started with different ids and balances, so equality here can only come from the
  // load.
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(da[i]->isEqual(db[i].get())) << "loaded " << i;
  EXPECT_EQ(tableB->tableContents()[0]->audioEffectControlGUI()->selectedChooseEfxTag(), kIDsA[0]);

  // Copy B after a change, paste into A.
  ASSERT_EQ(chainB().slot(0)->loadInternalEfx(9, false), 0);
  click(*tableB, false, "Copy Fx Chain");
  click(*tableA, false, "Paste Fx Chain");
  EXPECT_EQ(chainA().slot(0)->currentAudioEffectID(), 9);
  EXPECT_EQ(tableA->tableContents()[0]->audioEffectControlGUI()->selectedChooseEfxTag(), 9);
  // The window belongs to slot 1, whose effect is the same before and after the paste.
  EXPECT_TRUE(chainA().slot(1)->audioEffectWindowController() &&
              chainA().slot(1)->audioEffectWindowController()->isVisible())
      << "the window shown before the rebuild";

  // Add a slot, reset, switch off.
  QTest::mouseClick(tableA->audioGeneratorGUI()->fxAddSlotButton(), Qt::LeftButton);
  EXPECT_EQ(chainA().numOfEffects(), 9u);
  EXPECT_EQ(tableA->numberOfRows(), 9);
  EXPECT_EQ(shownLabels(*tableA)[8], "Fx-9");
  click(*tableA, false, "Reset Fx Chain");
  // The reset clears the effects but keeps the slots, including the ninth one just added.
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(chainA().slot(i)->currentAudioEffectID(), 0);
  EXPECT_EQ(tableA->tableContents()[0]->audioEffectControlGUI()->selectedChooseEfxTag(), 0);
  XToggleButton* onOff = tableA->audioGeneratorGUI()->onOffFxButton();
  ASSERT_TRUE(onOff);
  // The switch is compared with the state it had before, so the test does not depend on whether a
  // reset leaves the chain on or off.
  const bool wasOn = chainA().isON();
  EXPECT_EQ(onOff->state() == XToggleButton::kOnState, wasOn);
  // Separates the reset from the switch, so the action name read below is that of the switch
  // alone.
  endEvents();
  QTest::mouseClick(onOff, Qt::LeftButton);
  EXPECT_EQ(chainA().isON(), !wasOn);
  EXPECT_EQ(onOff->state() == XToggleButton::kOnState, !wasOn);
  endEvents();
  EXPECT_EQ(a->undoManager()->undoActionName(), "Fx ON/OFF");
  // The runner refers to the local text, so it is taken out before the test returns.
  XAudioSendsManagerGUI::setMenuRunner({});
  XAudioSendsManagerClipboard::deallocAudioSendManagerClipboard();
}

// The nested chain of an "8 FxSend Slots" slot in its editor.
TEST_F(InsertTables, TheNestedChainsEditorShowsItsSlotsAndRefusesCopiesOntoItsOwner) {
  // Effect 13 holds an insert chain of its own, which makes slot 4 the owner in all that follows.
  ASSERT_EQ(chainA().slot(4)->loadInternalEfx(13, false), 0);
  XAudioSendsManager* nested = chainA().slot(4)->audioEffect()->ownInsertChain();
  ASSERT_TRUE(nested);
  // Leaves seven nested slots, so an editor that always showed eight rows would fail.
  nested->removeAudioEffectControl(7);
  ASSERT_EQ(nested->slot(1)->loadInternalEfx(4, false), 0);
  // The view must be registered before the registry can make one for effect 13.
  XBREVEffectAudioSendsManagerGUIController::registerView();
  CfRef made = XAudioEffectViewRegistry::makeView(13, *chainA().slot(4)->audioEffect());
  auto editor = refCast<XBREVEffectAudioSendsManagerGUIController>(made);
  ASSERT_TRUE(editor);
  editor->view()->resize(400, 360);
  editor->view()->show();
  QApplication::processEvents();
  ASSERT_EQ(editor->numberOfRows(), 7);
  for (int i = 0; i < 7; ++i) {
    // Each row must be bound to the nested chain's slot, not to the slot with the same index in
    // the outer chain.
    EXPECT_EQ(editor->tableContents()[i]->audioEffectControlGUI()->audioEffectControl(), nested->slot(i));
    EXPECT_EQ(editor->tableContents()[i]->nibName(), "XAudioInsertFxTableItemViewControllerSlim");
    EXPECT_EQ(editor->tableView()->rowHeight(i), 32);
  }
  EXPECT_EQ(editor->tableContents()[1]->audioEffectControlGUI()->audioEffectControlGUITitle(),
            "AudioSendsManager - Fx2");

  // Copies out of the nested chain onto any range holding its owner are refused.
  const std::vector<Ref<CfDictionary>> before = slotDictionaries(chainA());
  // Three rows dropped at 2 would cover slots 2 to 4, and at 4 they would cover 4 to 6. Both
  // ranges include slot 4, so the copy would replace the effect that holds the rows being copied.
  for (int target : {2, 4}) {
    const DropOutcome out = dragRows(*editor, {0, 1, 2}, *tableA, target, false);
    EXPECT_FALSE(out.moveAccepted) << target;
    EXPECT_FALSE(out.dropAccepted) << target;
  }
  EXPECT_EQ(chainA().slot(4)->currentAudioEffectID(), 13);
  // Beside the owner the copy goes ahead; the editor is untouched.
  const DropOutcome ok = dragRows(*editor, {1}, *tableA, 5, false);
  EXPECT_TRUE(ok.dropAccepted);
  EXPECT_EQ(chainA().slot(5)->currentAudioEffectID(), 4);
  EXPECT_EQ(editor->numberOfRows(), 7);
  // And a slot dragged into the nested chain is an ordinary copy.
  EXPECT_TRUE(dragRows(*tableA, {0}, *editor, 6, false).dropAccepted);
  EXPECT_EQ(nested->slot(6)->currentAudioEffectID(), kIDsA[0]);
  EXPECT_EQ(editor->numberOfRows(), 7);
  QApplication::processEvents();
}

TEST_F(InsertTables, TheStripTableHidesOnlyItsTable) {
  auto strip = makeRef<XAudioMixerStripFxViewController>();
  strip->view()->resize(300, 500);
  // The strip shows the same player as the fixture's first table; two views may share one chain.
  strip->setAudioGenerator(a);
  strip->view()->show();
  EXPECT_EQ(strip->numberOfRows(), 8);
  strip->setTableViewHidden(true);
  EXPECT_TRUE(strip->tableViewHidden());
  // A widget counts as visible only if its parents are shown too, so the two containers and the
  // header are checked to prove that the view around the table was not hidden.
  EXPECT_FALSE(strip->tableView()->isVisible());
  EXPECT_TRUE(strip->backSquareContainer()->isVisible());
  EXPECT_TRUE(strip->backSquareContainer2()->isVisible());
  EXPECT_TRUE(strip->audioGeneratorGUI()->view()->isVisible());
  strip->setTableViewHidden(false);
  EXPECT_TRUE(strip->tableView()->isVisible());
}

// The compact row and the fixed eight-position panel.
class SelectingObserver : public CfObject, public XAudioMixerStripFxTableItemViewControllerObserver {
public:
  // The row asks this before it lets a click act; it is true only for the row that was last
  // reported as selected.
  bool XAudioMixerStripFxTableItemViewControllerIsRowSelected(XAudioMixerStripFxTableItemViewController*,
                                                              int64_t row) override {
    return row == selected;
  }
  // Records the row and does nothing else, so the next click on that row finds it selected and is
  // allowed to act.
  void XAudioMixerStripFxTableItemViewControllerSelectRowAt(XAudioMixerStripFxTableItemViewController*,
                                                            int64_t row) override {
    selected = row;
  }
  // No row has the index -1, so at first every row counts as unselected.
  int64_t selected = -1;
};

TEST_F(InsertTables, CompactRowsActOnTheFirstClickOnlyWithoutAnObserver) {
  auto effect = makeRef<XAudioEffectControl>();
  ASSERT_EQ(effect->loadInternalEfx(13, false), 0);
  XAudioSendsManager* nested = effect->audioEffect()->ownInsertChain();
  // The slots are removed from the end, so the lower indices stay valid. Five of the eight remain.
  nested->removeAudioEffectControl(7);
  nested->removeAudioEffectControl(6);
  nested->removeAudioEffectControl(5);
  ASSERT_EQ(nested->slot(0)->loadInternalEfx(4, false), 0);
  auto panel = makeRef<XBREVEffectAudioSendsManagerGUI>();
  // The view has no parent widget, so the test owns it and deletes it at the end.
  QWidget* view = panel->makePanelView(nullptr);
  panel->setAudioGenerator(effect->audioEffect());
  view->show();
  ASSERT_EQ(panel->fxGUIs().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    // The panel builds eight positions whatever the chain's length; with five slots, positions 0
    // to 4 are shown and 5 to 7 are hidden but keep their labels.
    EXPECT_EQ(panel->fxContainer(i)->isVisible(), i < 5) << i;
    EXPECT_EQ(panel->fxGUIs()[i]->fxSlotTitle()->text(), QString("Fx-%1").arg(i + 1));
  }
  EXPECT_EQ(panel->fxGUIs()[2]->audioEffectControlGUI()->audioEffectControlGUITitle(), "Fx Send - 3");
  EXPECT_EQ(panel->fxGUIs()[4]->audioEffectControlGUI()->audioEffectControl(), nested->slot(4));
  Ref<XAudioEffect> nestingEffect = effect->audioEffect();
  ASSERT_TRUE(nestingEffect);
  EXPECT_FALSE(nestingEffect->useVMeters()) << "the fixed panel meters nothing";

  // No observer: the first click acts.
  auto& row = *panel->fxGUIs()[0];
  XToggleButton* power = row.audioEffectControlGUI()->onOffButton();
  ASSERT_TRUE(nested->slot(0)->isON());
  QTest::mouseClick(power, Qt::LeftButton);
  EXPECT_FALSE(nested->slot(0)->isON());
  // With an observer that reports the row unselected: the click selects.
  auto observer = makeRef<SelectingObserver>();
  // From here on the row must ask before acting, so the click that worked above now only selects.
  row.setObserver(observer.get());
  const int64_t shown = power->state();
  QTest::mouseClick(power, Qt::LeftButton);
  EXPECT_EQ(power->state(), shown);
  EXPECT_FALSE(nested->slot(0)->isON());
  // The row reports its own position in the panel, which is 0 for the first one.
  EXPECT_EQ(observer->selected, 0);
  // The observer now reports row 0 as selected, so this second click reaches the slot and switches
  // it back on.
  QTest::mouseClick(power, Qt::LeftButton);
  EXPECT_TRUE(nested->slot(0)->isON());
  // The widgets are deleted before the effect is disposed, since their rows refer to its nested
  // slots.
  delete view;
  effect->dispose();
}

TEST_F(InsertTables, CompactRowsShowTheChosenEffectsNameFromItsStart) {
  // The component source has to be in place before the plug-in list is built from it.
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager* plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
  ASSERT_EQ(plugins->buildPluginList(), 0);
  auto effect = makeRef<XAudioEffectControl>();
  ASSERT_EQ(effect->loadInternalEfx(13, false), 0);
  XAudioSendsManager* nested = effect->audioEffect()->ownInsertChain();
  ASSERT_EQ(nested->slot(0)->loadInternalEfx(4, false), 0);
  const std::string maker = "David Robillard", name = "MDA Delay";
  // The slot is given its rate before the plug-in is loaded into it.
  nested->slot(1)->setSampleRate(44100);
  // The plug-in is looked up by maker and name, so the test needs it installed and fails here if
  // it is not in the list.
  ASSERT_EQ(nested->slot(1)->loadEffectAUPlugIn(&maker, &name), 0);
  auto panel = makeRef<XBREVEffectAudioSendsManagerGUI>();
  QWidget* view = panel->makePanelView(nullptr);
  panel->setAudioGenerator(effect->audioEffect());
  view->show();
  QApplication::processEvents();
  paneltest::keepScreenshot(view, "sends-panel-compact-rows");
  // A built-in effect is its menu item's title; a plug-in its own name, not its submenu's.
  XAudioEffectSlotRow& builtIn = *panel->fxGUIs()[0];
  XAudioEffectSlotRow& plugin = *panel->fxGUIs()[1];
  // An empty name means that the button shows the menu item's own title, which is checked next.
  EXPECT_TRUE(builtIn.chosenEffectName().isEmpty());
  EXPECT_EQ(builtIn.audioEffectControlGUI()->chooseEfxButton()->text(),
            QString::fromStdString(XAudioEffectControl::builtInEffectName(4)));
  EXPECT_EQ(plugin.chosenEffectName(), "MDA Delay");
  // The narrow button shows the name's first letters: its left part differs
  // from the same button showing another name.
  QPushButton* choose = plugin.audioEffectControlGUI()->chooseEfxButton();
  // Makes sure that the button is narrower than this long effect name, or the picture test below
  // would not deal with a name that has to be cut.
  ASSERT_LT(choose->width(), choose->fontMetrics().horizontalAdvance(QStringLiteral("Gainer/Phase Inverter")));
  // The picture is taken while the plug-in is still loaded; the load below changes what the button
  // shows.
  const QImage withPlugin = choose->grab().toImage();
  // Loading id 0 takes the plug-in out, which must also clear the name that the row kept for it.
  ASSERT_EQ(nested->slot(1)->loadInternalEfx(0, false), 0);
  QApplication::processEvents();
  EXPECT_TRUE(plugin.chosenEffectName().isEmpty());
  EXPECT_NE(choose->grab().toImage(), withPlugin);
  delete view;
  effect->dispose();
  // The manager is released before its component source is taken away, and both are undone here so
  // that later tests do not inherit the plug-in list.
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

// Rows read out as the slot and what it holds: a built-in effect by its
// menu title, a plug-in by its own name and kind, never its submenu's title.
TEST_F(InsertTables, RowsReadOutAPlugInByItsNameAndKind) {
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager* plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
  ASSERT_EQ(plugins->buildPluginList(), 0);
  const std::string maker = "David Robillard", name = "MDA Delay";
  ASSERT_EQ(chainA().slot(1)->loadEffectAUPlugIn(&maker, &name), 0);
  // The row is updated through events, so they are run before the text is read.
  QApplication::processEvents();
  QAbstractItemModel* model = tableA->tableView()->model();
  // This role holds the text that Qt hands to screen readers for a cell, and it may differ from
  // what is painted.
  auto readOut = [&](int row) { return model->data(model->index(row, 0), Qt::AccessibleTextRole).toString(); };
  EXPECT_EQ(readOut(0), "Fx-1: " + QString::fromStdString(XAudioEffectControl::builtInEffectName(kIDsA[0])));
  EXPECT_EQ(readOut(1), "Fx-2: MDA Delay (LV2 plug-in)");
  // Back to a built-in effect, the row says so.
  ASSERT_EQ(chainA().slot(1)->loadInternalEfx(4, false), 0);
  QApplication::processEvents();
  EXPECT_EQ(readOut(1), "Fx-2: " + QString::fromStdString(XAudioEffectControl::builtInEffectName(4)));
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

TEST(InsertTablePasteboard, RowsAreMarkersOfTheDragTypeOnly) {
  app();
  using Row = XAudioInsertFxTableItemViewController;
  using Compact = XAudioMixerStripFxTableItemViewController;
  EXPECT_EQ(Row::writableTypesForPasteboard(), QStringList{"com.BREV.kFxViewDragUTI"});
  EXPECT_EQ(Compact::readableTypesForPasteboard(), QStringList{"com.BREV.kFxViewDragUTI"});
  EXPECT_EQ(Row::writingOptionsForType("com.BREV.kFxViewDragUTI"), 512);
  EXPECT_EQ(Compact::readingOptionsForType("com.BREV.kFxViewDragUTI"), 0);
  // The second type is a foreign one, for which no property list may be offered.
  for (const char* type : {"com.BREV.kFxViewDragUTI", "public.text"}) {
    const bool ours = QString(type) == "com.BREV.kFxViewDragUTI";
    const CfRef list = Row::pasteboardPropertyListForType(type);
    auto* d = dynamic_cast<CfDictionary*>(list.get());
    EXPECT_EQ(d != nullptr, ours) << type;
    if (d) {
      // The dictionary is empty: it only marks the drag as one of rows and says nothing about
      // which rows or effects are carried.
      EXPECT_EQ(d->count(), 0u);
    }
    EXPECT_EQ(Compact::pasteboardPropertyListForType(type).get() != nullptr, ours) << type;
  }
  // A row rebuilt from the pasteboard therefore has no slot; it is a usable row, but not the one
  // that was dragged.
  Ref<Row> read = Row::initWithPasteboardPropertyList({}, "com.BREV.kFxViewDragUTI");
  EXPECT_EQ(read->nibName(), "XAudioInsertFxTableItemViewController");
  EXPECT_FALSE(read->audioEffectControlGUI()->audioEffectControl());
  EXPECT_EQ(Compact::initWithPasteboardPropertyList({}, "x")->nibName(), "XAudioMixerStripFxTableItemViewController");
}

TEST(InsertTableRowViews, DarkBackgroundAndAnOrangeFrameInsideTheSelectedRow) {
  app();
  XAudioInsertFxTableRowView insertRow;
  XAudioMixerStripFxTableRowView compactRow;
  // Both row types are handled through the base class, so the compact row must meet the same
  // expectations as the insert row.
  for (XAudioInsertFxTableRowView* row : {&insertRow, static_cast<XAudioInsertFxTableRowView*>(&compactRow)}) {
    for (int style : {XTableRowView::kSelectionHighlightRegular, XTableRowView::kSelectionHighlightNone}) {
      QImage image(40, 20, QImage::Format_RGB32);
      // White has a red value of 255, so a pixel that the row leaves unpainted cannot pass for the
      // dark background.
      image.fill(Qt::white);
      row->setFrame(QRect(0, 0, 40, 20));
      row->setSelectionHighlightStyle(style);
      // Here a mouse press is what selects the row, and it does so under both highlight styles.
      row->mouseDown();
      EXPECT_TRUE(row->isSelected());
      QPainter p(&image);
      row->drawRect(p);
      // Painting has to be finished before the pixels are read back.
      p.end();
      // 0.15 of 255 is 38.25, which is stored as 38.
      EXPECT_EQ(QColor(image.pixel(20, 8)).red(), 38) << "device white 0.15 inside";
      EXPECT_EQ(QColor(image.pixel(0, 8)).red(), 38) << "the frame is one point in";
      // Column 0 is still background and column 1 carries the frame, so a frame drawn right at the
      // edge fails the check above.
      const QColor frame = image.pixel(1, 8);
      if (style == XTableRowView::kSelectionHighlightNone) {
        // The row is selected here as well, but this style draws no frame, so the same pixel keeps
        // the background.
        EXPECT_EQ(frame.red(), 38);
      } else {
        EXPECT_EQ(frame, QColor(255, 128, 0));
      }
    }
  }
}
