// Marker views over a player of a sox-made file: their places at every zoom
// and scroll, drags by mouse that move the model with one named undo step,
// the auto-zero snap on release, and the marker menus with their undo.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <cmath>

#include "WaveformTestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/XController.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/UndoManager.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/waveform/XAudioFilePlayerWaveformMarkerMenusKeeper.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XMarkerBodyView.h"
#include "ui/waveform/XMarkerHeaderView.h"

using namespace wftest;

namespace {

// Records what the source broadcasts.
class Listener : public XReceiver {
public:
  // In order of arrival. The name is copied, since a string_view does not keep its text alive, and
  // the CfRef holds the parameters for later checks.
  std::vector<std::pair<std::string, CfRef>> heard;
  OSStatus listenToMessageFromController(const CfRef&, std::string_view m, const CfRef& p) override {
    heard.emplace_back(std::string(m), p);
    return 0;
  }
};

// At 100 frames per pixel the 200000 frames make a document 2000 pixels wide, twice the pane, so
// there is room to scroll.
class Markers : public WaveformFixture {
protected:
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(1000, 100);
    path = sox("sine.wav", "-r 44100 -c 1 -b 16", "200000s sine 441 vol 0.5");
    p = player(path);
    attach(p);
    controller->doHZoomByFramesPerPixel(100);
    undo = p->undoManager();
    // With grouping by event off, the steps that the tests count begin and end where grouped()
    // puts them, and not where the event loop happens to run.
    undo->setGroupsByEvent(false);
  }
  // One undo group around what a person's gesture does.
  template <class F>
  void grouped(F&& f) {
    undo->beginUndoGrouping();
    f();
    undo->endUndoGrouping();
  }
  // The result is a bare pointer that is good only until the views are rebuilt. Look it up again
  // after an undo.
  XAudioMarkerViewController* viewOf(const XAudioMarker* m) { return controller->markerToAudioMarkerViewController(m); }
  // Drags the marker's flag by dx pixels and releases it.
  // The pointer moves over the viewport; the flag follows it.
  void dragFlag(XAudioMarkerViewController* vc, int dx) {
    QWidget* h = vc->headerView();
    QWidget* over = controller->markerViewsParent();
    // The points are fixed in the viewport and turned into the flag's coordinates anew for each
    // event. The flag moves between the events, so a local point worked out once would add the
    // flag's own shift to the drag.
    const QPoint start = h->mapTo(over, QPoint(5, 5));
    QTest::mousePress(h, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(h, h->mapFrom(over, start + QPoint(dx / 2, 0)));
    QTest::mouseMove(h, h->mapFrom(over, start + QPoint(dx, 0)));
    QTest::mouseRelease(h, Qt::LeftButton, {}, h->mapFrom(over, start + QPoint(dx, 0)));
  }
  Ref<XAudioMarker> generic(uint64_t at) {
    p->addGenericMarkerAt(at);
    Ref<XAudioMarker> m(p->genericMarkerAt(at));
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failure the caller therefore gets an empty Ref.
    EXPECT_TRUE(m);
    return m;
  }
  std::string path;
  Ref<XAudioFilePlayer> p;
  Ref<UndoManager> undo;
};

TEST_F(Markers, TheMainViewsComeFirstAndTheCursorStaysOnTop) {
  ASSERT_EQ(controller->markerViewsList(0).size(), 3u);
  EXPECT_EQ(controller->playbackMarkerViewController()->markerType(), kXAudioMarkerTypePlayback);
  EXPECT_EQ(controller->loopStartMarkerViewController()->markerType(), kXAudioMarkerTypeLoopStart);
  EXPECT_EQ(controller->loopEndMarkerViewController()->markerType(), kXAudioMarkerTypeLoopEnd);
  EXPECT_EQ(controller->markerViewControllerByID(3), nullptr);
  Ref<XAudioMarker> m = generic(20000);
  QWidget* parent = controller->markerViewsParent();
  const QObjectList kids = parent->children();
  const qsizetype cursorAt = kids.indexOf(controller->playbackMarkerViewController()->view());
  const qsizetype genericAt = kids.indexOf(viewOf(m.get())->view());
  ASSERT_GE(cursorAt, 0);
  ASSERT_GE(genericAt, 0);
  EXPECT_LT(genericAt, cursorAt);  // children later in the list are drawn above
  EXPECT_EQ(viewOf(m.get())->interfaceFile(), "XAudioMarkerViewController");
  EXPECT_EQ(controller->playbackMarkerViewController()->interfaceFile(), "XPlaybackMarkerViewController");
}

TEST_F(Markers, ViewsFollowZoomScrollRenameAndHiding) {
  Ref<XAudioMarker> m = generic(20000);
  XAudioMarkerViewController* vc = viewOf(m.get());
  ASSERT_NE(vc, nullptr);
  EXPECT_FLOAT_EQ(vc->headerImageOrigin(), 5.5f);
  // 5.5 is the distance from the view's left edge to the marker's place in the flag. Frame 20000
  // is at pixel 200, so the view starts at 194.5, truncated to 194; at 50 frames per pixel it is
  // 394.
  EXPECT_EQ(vc->frameX(), std::trunc(20000.0 / 100 - 5.5));
  controller->doHZoomByFramesPerPixel(50);
  EXPECT_EQ(vc->frameX(), std::trunc(20000.0 / 50 - 5.5));
  controller->scrollView()->setOriginX(100);
  // frameX is in document coordinates and does not change with the scroll. The widget's own x
  // does: 394 - 100 is 294.
  EXPECT_EQ(vc->view()->x(), int(vc->frameX() - 100));
  EXPECT_EQ(vc->view()->height(), controller->markerViewsParent()->height());

  m->setMarkerName(CfString::fromUTF8("Chorus"));
  EXPECT_EQ(vc->view()->toolTip(), "Chorus");

  // One region gives two views, its start in list 2 and its end in list 3. The sizes are asserted
  // before either list is indexed.
  ASSERT_TRUE(p->addAudioFileRegion(30000, 10000, CfString::fromUTF8("verse"), true));
  ASSERT_EQ(controller->markerViewsList(2).size(), 1u);
  ASSERT_EQ(controller->markerViewsList(3).size(), 1u);
  XAudioMarkerViewController* rs = controller->markerViewsList(2)[0].get();
  XAudioMarkerViewController* re = controller->markerViewsList(3)[0].get();
  EXPECT_EQ(rs->interfaceFile(), "XAudioMarkerViewController L");
  // A start flag lies to the left of its line and an end flag to the right. The line is therefore
  // in the last pixel column of the one view and in the first column of the other.
  EXPECT_FLOAT_EQ(rs->headerImageOrigin(), float(XAudioMarkerViewController::kViewWidth - 1));
  EXPECT_FLOAT_EQ(re->headerImageOrigin(), 0.0f);
  EXPECT_EQ(rs->bodyView()->lineX(), XAudioMarkerViewController::kViewWidth - 1);
  EXPECT_EQ(re->bodyView()->lineX(), 0);
  // The marker's ID doubles as the region's ID in the calls below, which act on both of its views.
  const uint64_t regionID = rs->audioMarker()->markerID();
  p->setAudioFileRegionHidden(regionID, true);
  EXPECT_TRUE(rs->hidden());
  EXPECT_TRUE(re->hidden());
  // Hiding keeps the view in its list. Only the removal of the region takes it out.
  EXPECT_EQ(controller->markerViewsList(2).size(), 1u);
  p->removeAudioFileRegionByID(regionID);
  EXPECT_TRUE(controller->markerViewsList(2).empty());
  EXPECT_TRUE(controller->markerViewsList(3).empty());
}

TEST_F(Markers, EachDraggedMarkerMovesTheModelWithOneNamedUndoStep) {
  // Every marker in view: a person presses only what is shown.
  controller->doHZoomByFramesPerPixel(200);
  // Only the ID is kept, so that the marker can be looked up again after each undo.
  const uint64_t markerID = generic(50000)->markerID();
  ASSERT_TRUE(p->addAudioFileRegion(120000, 20000, CfString::fromUTF8("r"), true));
  p->setAudioLoop(true, 80000, 20000);
  const uint64_t regionID = controller->markerViewsList(2)[0]->audioMarker()->markerID();
  EXPECT_EQ(controller->regionStartMarkerViewControllerByID(int64_t(regionID)),
            controller->markerViewsList(2)[0].get());
  // Undo rebuilds the views: each case finds its view and position afresh.
  struct Case {
    const char* what;
    // Functions and not stored values, since the view and the position are needed both before and
    // after the drag and the undo.
    std::function<XAudioMarkerViewController*()> view;
    std::function<uint64_t()> position;
    const char* undoName;
  };
  const std::vector<Case> cases = {
      {"generic", [&] { return viewOf(p->genericMarkerByMarkerID(markerID).get()); },
       [&] { return p->genericMarkerByMarkerID(markerID)->position(); }, "Marker Move"},
      {"loop start", [&] { return controller->loopStartMarkerViewController(); }, [&] { return p->audioLoopStart(); },
       "Loop Marker Move"},
      {"region start", [&] { return controller->markerViewsList(2)[0].get(); },
       [&] { return static_cast<XAudioRegion*>(p->audioFileRegionsList()->objectAt(0))->start(); },
       "Region Marker Move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XAudioMarkerViewController* vc = c.view();
    ASSERT_NE(vc, nullptr);
    const uint64_t before = c.position();
    const size_t steps = undo->undoCount();
    // The pointer's document x at the release, and its frame.
    const double pointer = vc->frameX() + 5 + 40;
    grouped([&] { dragFlag(vc, 40); });
    // The marker lands under the pointer, not at its old place plus 40 pixels. For the generic
    // marker at 50000 the view starts at 244, the pointer ends at 289, and the new position is
    // 57800 and not 58000.
    EXPECT_EQ(c.position(), uint64_t(pointer * 200));
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), c.undoName);
    EXPECT_FALSE(controller->aMarkerIsMoving());
    // From here on vc may point to a view that is gone, so the last check reads the position
    // through the case's function.
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(c.position(), before);
  }
  // The cursor moves the playback position and registers no step.
  const size_t steps = undo->undoCount();
  const double pointer = controller->playbackMarkerViewController()->frameX() + 5 + 30;
  grouped([&] { dragFlag(controller->playbackMarkerViewController(), 30); });
  // A group in which nothing was registered does not count as a step, so the count is unchanged
  // although grouped() opened and closed one.
  EXPECT_EQ(undo->undoCount(), steps);
  EXPECT_EQ(p->currentPosition(), uint64_t(pointer * 200)) << p->playbackPosition();
}

TEST_F(Markers, CommandOnASelectedMarkerDeselectsItAndTheDragMovesNothing) {
  // Static, so that the lambda can read it without a capture while the test changes its value.
  static int modifiers = 0;
  XKeyboardUtilities::setModifierSource([] { return modifiers; });
  Ref<XAudioMarker> m = generic(50000);
  m->setSelected(true);
  p->updateNumOfSelectedGenericMarkers();
  // dragFlag sends its events without modifiers, so the key is seen only through the modifier
  // source. In Qt on macOS, ControlModifier is the Command key.
  modifiers = int(Qt::ControlModifier);
  grouped([&] { dragFlag(viewOf(m.get()), 40); });
  EXPECT_FALSE(m->selected());
  EXPECT_EQ(m->position(), 50000u);
  modifiers = 0;
  // The source is set through a static function and would outlast this test, so it is taken out
  // again.
  XKeyboardUtilities::setModifierSource(nullptr);
}

TEST_F(Markers, ADragStopsAtTheWaveformsEnds) {
  Ref<XAudioMarker> m = generic(100000);
  XAudioMarkerViewController* vc = viewOf(m.get());
  grouped([&] { dragFlag(vc, -5000); });
  EXPECT_EQ(m->position(), 0u);
  // The marker is now at frame 0 and its flag is left of the viewport. The events are sent to the
  // widget itself, so the drag still works from there.
  controller->scrollView()->setOriginX(controller->scrollView()->maxOriginX());
  grouped([&] { dragFlag(vc, 5000); });
  // The limit is the waveform's last x coordinate turned back into frames at 100 per pixel, not
  // the file's frame count.
  EXPECT_EQ(m->position(), uint64_t(controller->waveformMaxXCoord() * 100));
}

TEST_F(Markers, WithAutoZeroTheReleasedMarkerLandsOnAZeroCrossing) {
  manager->setAutoZero(true);
  const Channels samples = readChannels(path);
  ASSERT_EQ(samples.size(), 1u);
  Ref<XAudioMarker> m = generic(50000);
  const double pointer = viewOf(m.get())->frameX() + 5 + 33;
  grouped([&] { dragFlag(viewOf(m.get()), 33); });
  // The view of frame 50000 starts at pixel 494, so the pointer is released at 532 and the
  // unsnapped position is 53200.
  const uint64_t at = m->position(), dragged = uint64_t(pointer * 100);
  // sox's sine at 441 Hz crosses zero every 50 frames.
  EXPECT_LE(at, dragged);
  // Together with the check above, the snap may only go back, and by less than 100 frames, which
  // is one period of this sine.
  EXPECT_GT(at + 100, dragged);
  // The check below reads the sample before this one, so the position must not be 0.
  ASSERT_GT(at, 0u);
  const std::vector<float>& s = samples[0];
  // A product of zero or less means that the two neighbours differ in sign or that one of them is
  // exactly zero. The crossing may lie on either side of the marker.
  EXPECT_TRUE(s[at - 1] * s[at] <= 0 || s[at] * s[at + 1] <= 0) << s[at - 1] << " " << s[at] << " " << s[at + 1];
  manager->setAutoZero(false);
}

TEST_F(Markers, TheMarkerMenusWithTheirUndo) {
  const uint64_t id = generic(44100)->markerID();
  // Undo rebuilds the views: the menu is looked up afresh each time.
  auto item = [&](const char* action) -> QAction* {
    XAudioMarkerViewController* vc = viewOf(p->genericMarkerByMarkerID(id).get());
    QMenu* menu = vc ? vc->contextMenu() : nullptr;
    if (!menu) return nullptr;
    // QMenu emits this signal just before it is shown. The menu is not opened here, so the signal
    // is sent by hand to let the items take the state they would have on opening.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->property("brevAction").toString() == action) return a;
    return nullptr;
  };
  QMenu* menu = viewOf(p->genericMarkerByMarkerID(id).get())->contextMenu();
  ASSERT_NE(menu, nullptr);
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) {
      // The action carries the marker's ID in its data, which ties a triggered item to its marker.
      // Separators are left out of the check.
      EXPECT_EQ(a->data().toLongLong(), qlonglong(id));
    }
  }
  // Not each marker type has a menu: the lookup for type 10 and the loop start view both give
  // null, while the cursor has one.
  EXPECT_EQ(controller->markerMenuByMarkerType(10), nullptr);
  EXPECT_EQ(controller->loopStartMarkerViewController()->contextMenu(), nullptr);
  EXPECT_NE(controller->playbackMarkerViewController()->contextMenu(), nullptr);

  // Lock: the item reads Unlock on a locked marker, one undo relocks.
  EXPECT_EQ(item("lockGenericMarker:")->text(), "Lock");
  p->lockGenericMarker(id, true);
  ASSERT_NE(item("lockGenericMarker:"), nullptr);
  EXPECT_EQ(item("lockGenericMarker:")->text(), "Unlock");
  // The marker is locked here, so the trigger unlocks it. The step has one name for both
  // directions.
  grouped([&] { item("lockGenericMarker:")->trigger(); });
  EXPECT_FALSE(p->genericMarkerByMarkerID(id)->isPositionLocked());
  EXPECT_EQ(undo->undoActionName(), "Lock/Unlock Generic Marker");
  ASSERT_TRUE(undo->undo());
  EXPECT_TRUE(p->genericMarkerByMarkerID(id)->isPositionLocked());
  EXPECT_EQ(item("lockGenericMarker:")->text(), "Unlock");

  // Move the playback position there.
  item("movePlaybackToGenericMarker:")->trigger();
  EXPECT_EQ(p->currentPosition(), 44100u);

  // Delete, and undo restores it: the step asks for no new overview.
  auto listener = makeRef<Listener>();
  p->addReceiver(listener.get());
  QAction* del = item("deleteGenericMarker:");
  grouped([&] { del->trigger(); });
  EXPECT_FALSE(p->genericMarkerByMarkerID(id));
  EXPECT_TRUE(controller->markerViewsList(1).empty());
  EXPECT_EQ(undo->undoActionName(), "Remove Generic Marker");
  // Drops what the deletion broadcast, so that only the messages of the undo are examined.
  listener->heard.clear();
  ASSERT_TRUE(undo->undo());
  Ref<XAudioMarker> back = p->genericMarkerByMarkerID(id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->position(), 44100u);
  EXPECT_EQ(controller->markerViewsList(1).size(), 1u);
  // Without this flag the loop would also pass if the message had not been sent at all.
  bool sawUndo = false;
  for (auto& [name, prms] : listener->heard) {
    if (name != kXAudioGeneratorUpdateAfterUndoCmd) continue;
    sawUndo = true;
    auto* d = dynamic_cast<CfDictionary*>(prms.get());
    ASSERT_NE(d, nullptr);
    auto* rebuild = dynamic_cast<CfBoolean*>(d->objectForKey("undoMustRebuildGraphicOverview"));
    auto* save = dynamic_cast<CfBoolean*>(d->objectForKey("undoMustSaveSampleData"));
    ASSERT_TRUE(rebuild && save);
    // Putting a marker back changes no samples, so neither the overview nor the sample data has to
    // be redone. Both keys must be there with the value false, not just be absent.
    EXPECT_FALSE(rebuild->value());
    EXPECT_FALSE(save->value());
  }
  EXPECT_TRUE(sawUndo);
  p->removeReceiver(listener.get());
}

TEST_F(Markers, ARightClickOrAControlClickOpensTheMarkersMenu) {
  Ref<XAudioMarker> m = generic(30000);
  XAudioMarkerViewController* vc = viewOf(m.get());
  QMenu* menu = vc->contextMenu();
  ASSERT_NE(menu, nullptr);
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), vc->headerView()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(vc->headerView(), &right);
  // sendEvent has returned and the menu is still open, so opening it must not block until a choice
  // is made.
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  // In Qt on macOS, MetaModifier is the Control key. This click is on the body, the one above on
  // the header, and both must open the same menu.
  QTest::mouseClick(vc->bodyView(), Qt::LeftButton, Qt::MetaModifier, QPoint(5, 20));
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  EXPECT_EQ(m->position(), 30000u);  // no drag
}

TEST_F(Markers, DeleteAllRunsThroughThePlayersGUIWithOneStep) {
  auto* keeper = dynamic_cast<XAudioFilePlayerWaveformMarkerMenusKeeper*>(controller->markerMenusKeeper());
  ASSERT_NE(keeper, nullptr);
  // The keeper acts through a GUI object of its own, which must belong to the same player as the
  // views.
  EXPECT_EQ(keeper->audioFilePlayerGUI()->audioFilePlayer(), p.get());
  // Without markers: nothing, and no step.
  const size_t steps = undo->undoCount();
  grouped([&] { keeper->deleteAllGenericMarkers(nullptr); });
  EXPECT_EQ(undo->undoCount(), steps);
  generic(1000);
  generic(2000);
  grouped([&] { keeper->deleteAllGenericMarkers(nullptr); });
  EXPECT_EQ(p->numOfGenericMarkers(), 0);
  EXPECT_TRUE(controller->markerViewsList(1).empty());
  EXPECT_EQ(undo->undoActionName(), "Remove All Generic Markers");
  // Both markers went in one step, so a single undo must bring back the two of them.
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(p->numOfGenericMarkers(), 2);
}

// The edited file's frames as the player reads them.
Channels editedSamples(XAudioFilePlayer& player) {
  Ref<XPhysicalAudioFile> f = player.audioFile()->physicalFile();
  const uint32_t channels = f->numOfChannels();
  const uint64_t n = f->numOfFrames();
  // Full length from the start and filled with zeros. If a read fails, the result keeps its length
  // and the frames not read stay zero.
  Channels out(channels, std::vector<float>(size_t(n)));
  std::vector<float*> at(channels);
  // Reads blocks of at most 8192 frames, with each channel pointer moved on by q. 200000 frames
  // take 24 full blocks and one of 3392.
  for (uint64_t q = 0; q < n;) {
    const uint32_t want = uint32_t(std::min<uint64_t>(8192, n - q));
    for (uint32_t c = 0; c < channels; ++c) at[c] = out[c].data() + q;
    uint32_t got = 0;
    // A read that gives no frames must end the loop, because q would not advance any more. A short
    // read is no error: q grows by what was read and the next pass goes on from there.
    if (f->readSync(at.data(), channels, want, q, &got, false) != 0 || got == 0) break;
    q += got;
  }
  return out;
}

TEST_F(Markers, TheCursorsMenuCutsBeforeAndAfterItAsSoxTrimsTheKeptRange) {
  manager->setEditorCutBefore(0);
  manager->setEditorCutAfter(0);
  auto item = [&](const char* action) -> QAction* {
    for (QAction* a : controller->playbackMarkerViewController()->contextMenu()->actions())
      if (a->property("brevAction").toString() == action) return a;
    return nullptr;
  };
  // The cursor where a tick of the time poller puts it.
  p->setPlaybackPosition(30000);
  ASSERT_NE(item("cutBeforePlaybackMarker:"), nullptr);
  grouped([&] { item("cutBeforePlaybackMarker:")->trigger(); });
  const std::string before = dir.file("before.wav");
  // -D turns off sox's dither, which would add noise and spoil the exact comparison. The source is
  // the file at path, so the edit must have left that file as it was.
  ASSERT_EQ(brevtest::RunCommand("sox -D '" + path + "' '" + before + "' trim 30000s"), 0);
  EXPECT_EQ(editedSamples(*p), readChannels(before));
  // The cursor is now at the start of what is left.
  p->setPlaybackPosition(100000);
  grouped([&] { item("cutAfterPlaybackMarker:")->trigger(); });
  const std::string after = dir.file("after.wav");
  // Frame 100000 of what is left is frame 130000 of the file at path. The end =130001s is counted
  // from the start of the audio and is exclusive, so the cursor's own frame is kept and 100001
  // frames remain.
  ASSERT_EQ(brevtest::RunCommand("sox -D '" + path + "' '" + after + "' trim 30000s =130001s"), 0);
  EXPECT_EQ(editedSamples(*p), readChannels(after));
}

TEST(MarkerView, HeaderAndBodyStyleByType) {
  // Widgets need a QApplication before they are made, and this test has no fixture to provide one.
  app();
  auto vc = makeRef<XAudioMarkerViewController>();
  vc->setMarkerType(kXAudioMarkerTypeLoopStart);
  EXPECT_EQ(vc->bodyView()->markerBodyViewAlignment(), 2);
  EXPECT_EQ(vc->bodyView()->markerColor(), QColor(Qt::yellow));
  vc->setMarkerType(kXAudioMarkerTypeRegionEnd);
  // Alignment 0 goes with a line in the view's first pixel column, as the region end has it; a
  // start type has 2 and the generic marker 1.
  EXPECT_EQ(vc->bodyView()->markerBodyViewAlignment(), 0);
  vc->setMarkerType(kXAudioMarkerTypeGeneric);
  EXPECT_EQ(vc->bodyView()->markerBodyViewAlignment(), 1);
  const QColor blue = vc->bodyView()->markerColor();
  vc->setMarkerType(12);  // neither image nor colour change
  // The blue comes from the generic type set before, so a view keeps the look of the last type
  // that had one.
  EXPECT_EQ(vc->bodyView()->markerColor(), blue);
  EXPECT_STREQ(XMarkerHeaderView::imageNameForType(10), "MarkerHead Orange Lb");
  EXPECT_FALSE(vc->headerView()->selectedImage().isNull());
}

}  // namespace
