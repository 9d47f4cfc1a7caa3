// The player's keys as a person types them into the per-file editor view:
// every combination of the key table, Backspace and Delete, typed on the
// waveform pane of a shown view. A player that records the actions it is
// asked to perform tells which command each key reached; keys whose
// command is built elsewhere are checked only for reaching it.
#include <QTest>
#include <filesystem>

#include "EditorPanesSupport.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayerProcessorPrmsDLG.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/model/XAudioFileEditor.h"

using namespace panestest;

namespace {

class RecordingPlayer : public XAudioFilePlayer {
public:
  RecordingPlayer() : XAudioFilePlayer(2, 0) {}
  void performAction(std::string_view action, const CfRef& argument) override {
    performed.emplace_back(action);
    XAudioFilePlayer::performAction(action, argument);
  }
  std::vector<std::string> performed;
};

struct KeyRow {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* action;  // null: not the player's
};

// Ctrl is the Parts' Command, Alt their Option, Meta their Control.
const KeyRow kRows[] = {
    {Qt::Key_C, Qt::ControlModifier, "copyIntoClipboard:"},
    {Qt::Key_X, Qt::ControlModifier, "cutSelection:"},
    {Qt::Key_V, Qt::ControlModifier, "paste:"},
    {Qt::Key_T, Qt::ControlModifier, "trimSelection:"},
    {Qt::Key_G, Qt::ControlModifier, "normalize:"},
    {Qt::Key_F, Qt::ControlModifier, "fadeIn:"},
    {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, "cutEditorCut:"},
    {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "cutEditorInsert:"},
    {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier, "cutEditorReplace:"},
    {Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, "applyGain:"},
    {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "fadeOut:"},
    {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, "analizeAndRepair:"},
    {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "openAudioFileIntoEditor:"},
    {Qt::Key_X, Qt::ControlModifier | Qt::MetaModifier, "cutAfterPlaybackCursor:"},
    {Qt::Key_A, Qt::ControlModifier | Qt::MetaModifier, "appendClipboard:"},
    {Qt::Key_R, Qt::ControlModifier | Qt::MetaModifier, "repeatSelection:"},
    {Qt::Key_L, Qt::ControlModifier | Qt::MetaModifier, "toggleLoopWindow"},
    {Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier, "saveEdits:"},
    {Qt::Key_C, Qt::ControlModifier | Qt::MetaModifier, "duplicateAudioFile:"},
    {Qt::Key_N, Qt::ControlModifier | Qt::MetaModifier, "newAudioFileIntoEditor:"},
    {Qt::Key_G, Qt::ControlModifier | Qt::AltModifier, "normalizeTo:"},
    {Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, "fadeInOutEditor:"},
    {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "trimLoop:"},
    {Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, "cutAfterLoopEnd:"},
    {Qt::Key_R, Qt::ControlModifier | Qt::AltModifier, "resample:"},
    {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "repairSelection:"},
    {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier, "xFadeLoop:"},
    {Qt::Key_U, Qt::ControlModifier | Qt::AltModifier, "regionFromSelection:"},
    {Qt::Key_X, Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier, "cutAfterSelectionEnd:"},
    // Delete, with or without Shift or Option.
    {Qt::Key_Backspace, Qt::NoModifier, "cutSelection:"},
    {Qt::Key_Delete, Qt::NoModifier, "cutSelection:"},
    {Qt::Key_Backspace, Qt::ShiftModifier, "cutSelection:"},
    {Qt::Key_Backspace, Qt::AltModifier, "cutSelection:"},
    // Combinations outside the table go to the transport.
    {Qt::Key_Backspace, Qt::ControlModifier, nullptr},
    {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier, nullptr},
    {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, nullptr},
    {Qt::Key_Q, Qt::ControlModifier, nullptr},
};

class EditorKeys : public PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    take = sox("take.wav", "-r 44100 -c 2 -b 16", "0.5 sine 300 sine 500 vol 0.5");
    view = makeRef<XAudioFileEditorMainViewController>();
    QWidget* v = view->view();
    v->resize(900, 500);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
  }
  void TearDown() override {
    view = {};
    PanesFixture::TearDown();
  }
  // A stereo take with a selection, the loop on, two markers and a full
  // clipboard: every key of the table is enabled.
  Ref<RecordingPlayer> everythingOn() {
    auto p = keep(makeRef<RecordingPlayer>());
    p->setAudioFile(audioFile(freshTake()));
    p->setEdited(false);
    p->setAudioSelection(makeRef<XAudioSelection>(-1, 4000, 8000).get());
    p->setAudioLoop(true, 2000, 10000);
    p->addGenericMarker(makeRef<XAudioMarker>(1000, CfString::fromUTF8("a"), -1, 0));
    p->addGenericMarker(makeRef<XAudioMarker>(15000, CfString::fromUTF8("b"), -1, 0));
    p->doGoTo(6000);
    // The playback position follows the go-to on the time poller's tick.
    for (int i = 0; i < 400 && p->playbackPosition() != 6000; ++i) QTest::qWait(5);
    EXPECT_EQ(p->playbackPosition(), 6000u);
    p->copy(nullptr);
    p->undoManager()->removeAllActions();
    view->setAudioFilePlayer(p);
    QApplication::processEvents();
    return p;
  }
  QWidget* pane() { return view->bottomViewController()->view(); }
  // A copy of the take listed in the current project and loaded by its
  // editor, shown in the view.
  Ref<XAudioFilePlayer> editorsPlayer(XAudioDocsListController& list) {
    std::filesystem::create_directories(dir.file("AudioFiles"));
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
    XAudioProjectDocument::setCurrentAudioProject(project);
    const std::string copy = freshTake();
    list.addAudioFileItem(
        makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("take"), CfURL::fromFilePath(copy), Ref<CfURL>()));
    Ref<XAudioFileEditor> editor = list.audioFileEditor();
    Ref<XAudioFilePlayer> p =
        editor ? editor->loadAudioFileByURL(CfURL::fromFilePath(copy), true) : Ref<XAudioFilePlayer>();
    if (p) view->setAudioFilePlayer(p);
    QApplication::processEvents();
    return p;
  }
  // A copy of its own: the factory shares an edited file among its players.
  std::string freshTake() {
    const std::string copy = dir.file("take" + std::to_string(++copies) + ".wav");
    std::filesystem::copy_file(take, copy);
    return copy;
  }
  int copies = 0;

  std::string take;
  Ref<XAudioFileEditorMainViewController> view;
};

}  // namespace

TEST_F(EditorKeys, EveryKeyOfTheTableReachesItsCommand) {
  brevtest::RecordingAlertPresenter alerts;
  for (const KeyRow& row : kRows) {
    SCOPED_TRACE(QKeySequence(int(row.modifiers) | row.key).toString().toStdString());
    Ref<RecordingPlayer> p = everythingOn();
    QTest::keyClick(pane(), row.key, row.modifiers);
    QApplication::processEvents();
    if (row.action)
      EXPECT_EQ(p->performed, std::vector<std::string>{row.action});
    else
      EXPECT_TRUE(p->performed.empty()) << ::testing::PrintToString(p->performed);
    p->dispose();
  }
}

TEST_F(EditorKeys, HomeAndEndGoToTheStartAndTheEndOfTheTake) {
  auto p = keep(makeRef<RecordingPlayer>());
  p->setAudioFile(audioFile(freshTake()));
  view->setAudioFilePlayer(p);
  QApplication::processEvents();
  // Where the transport's own go-to-end puts the cursor: the take's last frame.
  p->doGoToEnd();
  const uint64_t end = p->currentPosition();
  EXPECT_EQ(end, 22049u);
  p->doGoTo(6000);
  QTest::keyClick(pane(), Qt::Key_End);
  EXPECT_EQ(p->currentPosition(), end);
  QTest::keyClick(pane(), Qt::Key_Home);
  EXPECT_EQ(p->currentPosition(), 0u);
  EXPECT_EQ(p->lastStartPlayPosition(), 0u);
  p->dispose();
}

// What some keys do to the take, and the commands built elsewhere telling
// the person they are not there yet (or opening their sheet once they are).
TEST_F(EditorKeys, KeysEditTheTakeAsTheirCommandsDo) {
  brevtest::RecordingAlertPresenter alerts;
  const uint64_t n = 22050;

  Ref<RecordingPlayer> p = everythingOn();
  QTest::keyClick(pane(), Qt::Key_Backspace);
  EXPECT_EQ(p->numOfFrames(), n - 8000);
  EXPECT_TRUE(p->undoManager()->canUndo());
  p->dispose();

  p = everythingOn();
  QTest::keyClick(pane(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(p->numOfFrames(), 8000u);
  p->dispose();

  // Command-Control-x keeps the frame after the cursor and the cut margin.
  p = everythingOn();
  const uint64_t keep = uint64_t(std::max<int64_t>(0, manager->editorCutAfter()));
  QTest::keyClick(pane(), Qt::Key_X, Qt::ControlModifier | Qt::MetaModifier);
  EXPECT_EQ(p->numOfFrames(), std::min(n, 6000 + 1 + keep));
  p->dispose();

  // Command-Control-a: the clipboard (the whole take) at the end.
  p = everythingOn();
  QTest::keyClick(pane(), Qt::Key_A, Qt::ControlModifier | Qt::MetaModifier);
  EXPECT_EQ(p->numOfFrames(), 2 * n);
  p->dispose();

  // Command-Option-u: a region of the selection.
  p = everythingOn();
  QTest::keyClick(pane(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(p->numOfAudioFileRegions(), 1);
  p->dispose();

  // Command-c copies the whole take when nothing is selected.
  p = everythingOn();
  p->cleanAudioSelection();
  XAudioFileClipboard::deallocCommonAudioFileClipboard();
  QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(XAudioFileClipboard::commonAudioFileClipboard()->clipboardLength(), n);
  p->setAudioSelection(makeRef<XAudioSelection>(-1, 100, 300).get());
  QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(XAudioFileClipboard::commonAudioFileClipboard()->clipboardLength(), 300u);
  p->dispose();

  // Command-Option-r reaches the resample command; without a documents list
  // its sheet does not open and the take is unchanged.
  alerts.alerts.clear();
  std::vector<std::string> nibs;
  XAudioFilePlayerProcessorPrmsDLG::setMaker([&nibs](std::string_view nib) {
    nibs.emplace_back(nib);
    return Ref<XAudioFilePlayerProcessorPrmsDLG>();
  });
  p = everythingOn();
  QTest::keyClick(pane(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
  XAudioFilePlayerProcessorPrmsDLG::setMaker({});
  EXPECT_EQ(p->numOfFrames(), n);
  EXPECT_EQ(p->performed, std::vector<std::string>{"resample:"});
  EXPECT_TRUE(nibs.empty());
  p->dispose();
}

// A key whose command is disabled does nothing, records no undo step and
// is left to the window.
TEST_F(EditorKeys, ADisabledKeyDoesNothing) {
  brevtest::RecordingAlertPresenter alerts;
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"Delete without a selection", Qt::Key_Backspace, Qt::NoModifier},
      {"cut without a selection", Qt::Key_X, Qt::ControlModifier},
      {"trim the loop with the loop off", Qt::Key_T, Qt::ControlModifier | Qt::AltModifier},
      {"cross-fade the loop with the loop off", Qt::Key_L, Qt::ControlModifier | Qt::AltModifier},
      {"paste an empty clipboard", Qt::Key_V, Qt::ControlModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = keep(makeRef<RecordingPlayer>());
    p->setAudioFile(audioFile(freshTake()));
    XAudioFileClipboard::deallocCommonAudioFileClipboard();
    view->setAudioFilePlayer(p);
    QApplication::processEvents();
    const XKeyEvent key{c.key == Qt::Key_Backspace ? std::string(1, char(0x7F)) : std::string(1, char(c.key + 32)),
                        XKeyboardUtilities::modifierFlagsFromQt(int(c.modifiers))};
    EXPECT_FALSE(view->keyDown(key));
    QTest::keyClick(pane(), c.key, c.modifiers);
    EXPECT_TRUE(p->performed.empty()) << ::testing::PrintToString(p->performed);
    EXPECT_EQ(p->numOfFrames(), 22050u);
    EXPECT_FALSE(p->undoManager()->canUndo());
    EXPECT_TRUE(alerts.alerts.empty());
    p->dispose();
  }
}

// In a project the keys go through the editor: a key the player does not
// take is the window's, so Command-z undoes the cut Delete made.
TEST_F(EditorKeys, KeysThePlayerLeavesReachTheEditorsUndo) {
  brevtest::RecordingAlertPresenter alerts;
  auto list = makeRef<XAudioDocsListController>();
  Ref<XAudioFilePlayer> p = editorsPlayer(*list);
  ASSERT_TRUE(p);
  const uint64_t n = p->numOfFrames();
  p->setAudioSelection(makeRef<XAudioSelection>(-1, 1000, 500).get());

  QTest::keyClick(pane(), Qt::Key_Delete);
  EXPECT_EQ(p->numOfFrames(), n - 500);
  p->undoManager()->endEventGroup();
  QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(p->numOfFrames(), n);
  QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(p->numOfFrames(), n - 500);

  view->setAudioFilePlayer({});
  list->closeAudioFileEditor();
  XAudioProjectDocument::setCurrentAudioProject({});
}

TEST_F(EditorKeys, EachCommandIsOneUndoStepUnderItsOwnName) {
  brevtest::RecordingAlertPresenter alerts;
  auto list = makeRef<XAudioDocsListController>();
  Ref<XAudioFilePlayer> p = editorsPlayer(*list);
  ASSERT_TRUE(p);
  Ref<UndoManager> undo = p->undoManager();
  undo->removeAllActions();

  // A marker, then a fade of a selection: two commands, each ended by the event loop.
  p->genericMarkerAtPlayback({});
  QApplication::processEvents();
  p->setAudioSelection(uint64_t{1000}, uint64_t{4000});
  QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(p->numOfGenericMarkers(), 1);
  EXPECT_EQ(undo->undoCount(), 2u);
  EXPECT_EQ(undo->undoActionName(), "FadeIn");

  QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(p->numOfGenericMarkers(), 1) << "the undo of the fade keeps the marker";
  EXPECT_EQ(undo->undoActionName(), "Add Generic Marker");
  EXPECT_EQ(undo->redoActionName(), "FadeIn");
  QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(p->numOfGenericMarkers(), 0);
  QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(p->numOfGenericMarkers(), 1);
  EXPECT_EQ(undo->redoActionName(), "FadeIn") << "the redo brings the marker back alone";

  view->setAudioFilePlayer({});
  list->closeAudioFileEditor();
  XAudioProjectDocument::setCurrentAudioProject({});
}
