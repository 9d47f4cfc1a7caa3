// Keys as a person presses them: an offscreen widget hands its key presses
// to the transport, as the project window will, and undo and redo go through
// Qt actions bound to the transport's undo manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "audiofile/XAudioMarker.h"
#include "core/XKeyboardUtilities.h"
#include "editing/TransportTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestApplication.h"

using brevtest::MessageLog;
using brevtest::TestTransport;

namespace {

QApplication& app() { return brevtest::testApplication("transport-keys"); }

// The characters of the key without the modifiers, Shift still applied to
// letters, as the model's key record wants them.
std::string charactersIgnoringModifiers(const QKeyEvent& e) {
  const int k = e.key();
  const bool shift = e.modifiers() & Qt::ShiftModifier;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return std::string(1, static_cast<char>((shift ? 'A' : 'a') + (k - Qt::Key_A)));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (k - Qt::Key_0)));
  switch (k) {
    case Qt::Key_Space: return " ";
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Plus: return "+";
    case Qt::Key_Minus: return "-";
    case Qt::Key_Equal: return "=";
    case Qt::Key_Comma: return ",";
    case Qt::Key_Period: return ".";
    default: return e.text().toStdString();
  }
}

class TransportKeyWidget : public QWidget {
public:
  explicit TransportKeyWidget(Ref<TestTransport> t) : transport(std::move(t)) {
    undoAction = new QAction("Undo", this);
    redoAction = new QAction("Redo", this);
    addAction(undoAction);
    addAction(redoAction);
    Ref<UndoManager> m = transport->undoManager();
    QObject::connect(undoAction, &QAction::triggered, [m] { m->undo(); });
    QObject::connect(redoAction, &QAction::triggered, [m] { m->redo(); });
    NotificationCenter::defaultCenter().addObserver(this, kUndoManagerDidChange, m.get(),
                                                    [this](const Notification&) { refresh(); });
    refresh();
  }
  ~TransportKeyWidget() override { NotificationCenter::defaultCenter().removeObserversOf(this); }

  void refresh() {
    Ref<UndoManager> m = transport->undoManager();
    undoAction->setEnabled(m->canUndo());
    redoAction->setEnabled(m->canRedo());
    undoAction->setText(QString::fromStdString("Undo " + m->undoActionName()));
  }

  bool lastAnswer = false;
  Ref<TestTransport> transport;
  QAction* undoAction;
  QAction* redoAction;

protected:
  void keyPressEvent(QKeyEvent* e) override {
    XKeyEvent k{charactersIgnoringModifiers(*e),
                XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()))};
    // Every event is one undo group, as the application closes it per event.
    lastAnswer = transport->keyDown({}, k);
    transport->undoManager()->endEventGroup();
    refresh();
    if (!lastAnswer) QWidget::keyPressEvent(e);
  }
};

std::vector<uint64_t> markerPositions(const TestTransport& t) {
  std::vector<uint64_t> out;
  Ref<CfArray> s = t.sortedGenericMarkersArray();
  for (size_t i = 0; i < s->count(); ++i) out.push_back(static_cast<XAudioMarker*>(s->objectAt(i))->position());
  return out;
}

}  // namespace

TEST(TransportKeys, SequencesFollowTheTables) {
  app();
  auto t = makeRef<TestTransport>(100000);
  auto log = makeRef<MessageLog>();
  t->addReceiver(log);
  TransportKeyWidget w(t);
  w.show();
  const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;

  // Space plays, space stops and returns to where play began.
  t->setCurrentPosition(4000);
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_EQ(t->playingState(), kXAudioTransportUserPlaying);
  t->setCurrentPosition(9000);
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_EQ(t->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(t->currentPosition(), 4000u);
  // Return while stopped goes to the start; while playing it stops in place.
  QTest::keyClick(&w, Qt::Key_Return);
  EXPECT_EQ(t->currentPosition(), 0u);
  QTest::keyClick(&w, Qt::Key_Space);
  t->setCurrentPosition(2500);
  QTest::keyClick(&w, Qt::Key_Return);
  EXPECT_EQ(t->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(t->currentPosition(), 2500u);

  // Ctrl+M adds a marker at the play head (after the tick moved it).
  t->doTimePoll(1);
  QTest::keyClick(&w, Qt::Key_M, ctrl);
  t->setPlaybackPosition(8000);
  QTest::keyClick(&w, Qt::Key_M, ctrl);
  EXPECT_EQ(markerPositions(*t), (std::vector<uint64_t>{2500, 8000}));
  EXPECT_EQ(w.undoAction->text().toStdString(), "Undo Add Generic Marker");
  // Digits go to the markers in position order; "3" with two markers is ignored.
  QTest::keyClick(&w, Qt::Key_1);
  EXPECT_EQ(t->currentPosition(), 2500u);
  QTest::keyClick(&w, Qt::Key_2);
  EXPECT_EQ(t->currentPosition(), 8000u);
  QTest::keyClick(&w, Qt::Key_3);
  EXPECT_EQ(t->currentPosition(), 8000u);
  QTest::keyClick(&w, Qt::Key_0);
  EXPECT_EQ(t->currentPosition(), 0u);
  // Shift-0 is the transport's key (the base has no end to go to).
  QTest::keyClick(&w, Qt::Key_0, shift);
  EXPECT_TRUE(w.lastAnswer);
  EXPECT_EQ(t->currentPosition(), 0u);
  // Ctrl+K / Ctrl+Shift+K: next and previous marker from the play head.
  t->setPlaybackPosition(3000);
  QTest::keyClick(&w, Qt::Key_K, ctrl);
  EXPECT_EQ(t->currentPosition(), 8000u);
  t->setPlaybackPosition(8000);
  QTest::keyClick(&w, Qt::Key_K, ctrl | shift);
  EXPECT_EQ(t->currentPosition(), 2500u);

  // Ctrl+A selects all, Ctrl+Alt+A unselects.
  QTest::keyClick(&w, Qt::Key_A, ctrl);
  EXPECT_EQ(t->audioSelectionLength(), 100000u);
  QTest::keyClick(&w, Qt::Key_A, ctrl | alt);
  EXPECT_FALSE(t->isThereAudioSelection());
  // Ctrl+= without a selection falls through; "+" zooms in.
  log->clear();
  QTest::keyClick(&w, Qt::Key_Equal, ctrl);
  EXPECT_FALSE(w.lastAnswer);
  QTest::keyClick(&w, Qt::Key_Plus);
  EXPECT_EQ(log->count(kXAudioTransportUserDoHZoomIn), 1u);
  QTest::keyClick(&w, Qt::Key_Minus, ctrl | Qt::MetaModifier);
  EXPECT_EQ(log->count(kXAudioTransportUserDoHVMaxZoomOut), 1u);

  // Loop: Ctrl+L on, Ctrl+Shift+L loops the selection, Ctrl+Shift+A selects it.
  QTest::keyClick(&w, Qt::Key_L, ctrl);
  EXPECT_TRUE(t->isAudioLoopOn());
  t->setAudioSelection(10000, 5000);
  QTest::keyClick(&w, Qt::Key_L, ctrl | shift);
  EXPECT_EQ(t->audioLoopStart(), 10000u);
  EXPECT_EQ(t->audioLoopEnd(), 15000u);
  t->cleanAudioSelection();
  QTest::keyClick(&w, Qt::Key_A, ctrl | shift);
  EXPECT_EQ(t->audioSelectionStart(), 10000u);
  EXPECT_EQ(t->audioSelectionLength(), 5000u);
  // Ctrl+Alt+M: markers at the loop bounds; Ctrl+Alt+Shift+L locks the length.
  QTest::keyClick(&w, Qt::Key_M, ctrl | alt);
  EXPECT_EQ(markerPositions(*t), (std::vector<uint64_t>{2500, 8000, 10000, 15000}));
  QTest::keyClick(&w, Qt::Key_L, ctrl | alt | shift);
  EXPECT_TRUE(t->isAudioLoopLengthLocked());
  // With a lock set, Ctrl+Shift+L is valid but does nothing and records nothing.
  const size_t steps = t->undoManager()->undoCount();
  QTest::keyClick(&w, Qt::Key_L, ctrl | shift);
  EXPECT_EQ(t->undoManager()->undoCount(), steps);
  // Ctrl+Alt+Shift+M is disabled without selected markers.
  QTest::keyClick(&w, Qt::Key_M, ctrl | alt | shift);
  EXPECT_FALSE(w.lastAnswer);
  EXPECT_EQ(t->undoManager()->undoCount(), steps);
  t->selectGenericMarker(t->genericMarkerBySortedIndex(2), true, 0);
  QTest::keyClick(&w, Qt::Key_M, ctrl | alt | shift);
  EXPECT_EQ(markerPositions(*t), (std::vector<uint64_t>{2500, 8000, 15000}));
  EXPECT_EQ(t->numOfSelectedGenericMarkers(), 0u);

  // Undo through the Qt action, step by step, then redo.
  ASSERT_TRUE(w.undoAction->isEnabled());
  w.undoAction->trigger();
  EXPECT_EQ(markerPositions(*t), (std::vector<uint64_t>{2500, 8000, 10000, 15000}));
  w.undoAction->trigger();
  EXPECT_FALSE(t->isAudioLoopLengthLocked());
  w.undoAction->trigger();
  EXPECT_EQ(markerPositions(*t), (std::vector<uint64_t>{2500, 8000}));
  w.undoAction->trigger();  // the loop of the selection
  EXPECT_EQ(t->audioLoopStart(), 0u);
  EXPECT_EQ(t->audioLoopEnd(), 0u);
  EXPECT_EQ(t->audioSelectionStart(), 10000u) << "the selection of that moment comes back";
  EXPECT_EQ(t->audioSelectionLength(), 5000u);
  EXPECT_EQ(t->cycleMode(), kXAudioTransportUserCycleSelection);
  w.undoAction->trigger();
  EXPECT_FALSE(t->isAudioLoopOn());
  ASSERT_TRUE(w.redoAction->isEnabled());
  w.redoAction->trigger();
  w.redoAction->trigger();
  EXPECT_TRUE(t->isAudioLoopOn());
  EXPECT_EQ(t->audioLoopEnd(), 15000u);
  w.redoAction->trigger();
  w.redoAction->trigger();
  w.redoAction->trigger();
  EXPECT_TRUE(t->isAudioLoopLengthLocked());
  EXPECT_EQ(markerPositions(*t), (std::vector<uint64_t>{2500, 8000, 15000}));
  EXPECT_FALSE(w.redoAction->isEnabled());
  t->dispose();
}
