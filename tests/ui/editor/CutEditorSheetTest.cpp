// The cut editor's sheet opened by the editor's commands and used as a
// person would: the layout's pieces shown at the remembered zoom around the
// playback position, the cutter and shifter buttons, a piece dragged along
// the layout, undo and redo typed in the sheet, the zoom buttons, then OK or
// Cancel. OK renders what the layout shows (against sox joining the same
// pieces); Cancel leaves the file's md5sum and the remembered zoom.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "EditorPanesSupport.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "cd/ui/XAudioCDWaveformView.h"
#include "cd/ui/XCutEditorWaveformView.h"
#include "cd/ui/XCutEditorWaveformViewController.h"
#include "core/XError.h"
#include "editing/XAudioFileCutEditor.h"
#include "platform/foundation/UndoManager.h"
#include "players/PlayerEditTestSupport.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioFilePlayerProcessorCutEditorSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XProcessingSheetWaveformArea.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/waveform/XWaveformScrollView.h"

namespace cutsheettest {

// A file that can't be opened gives an empty string, not a test failure.
std::string fileMD5(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toStdString();
}

// The ASSERT macros return from this helper only, so a failure here marks the test failed but the
// caller carries on. A null from findChild stops at the first check, before anything is
// dereferenced.
void clickButton(QAbstractButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isVisible());
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// sendEvent delivers at once and takes no ownership, which is why the event can live on the stack.
// `button` is the one that changed and `buttons` those held during the event, so a move during a
// drag passes NoButton with LeftButton.
void mouseAt(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, {});
  QApplication::sendEvent(w, &e);
}

// Each test makes a take with playerOn(), opens a sheet on it with open(), works on the sheet's
// widgets and ends it with answer() or a key. The dialog, window and controller pointers are
// borrowed from the open sheet and must not be used once it has ended.
class CutEditorSheet : public panestest::PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    // Install hands back the presenter it replaces; it is kept so that TearDown can put it back
    // before `alerts` is destroyed with the fixture.
    previousAlerts = XAlertPresenter::Install(&alerts);
    XAudioFilePlayerSheetsMaker::install();
  }
  void TearDown() override {
    XAudioFilePlayerSheetsMaker::uninstall();
    XAlertPresenter::Install(previousAlerts);
    PanesFixture::TearDown();
  }
  // Two sines, 16 bits: the layout renders them exactly.
  Ref<XAudioFilePlayer> playerOn(const std::string& name, int seconds = 2) {
    path = dir.file(name);
    std::string out;
    // -D turns dithering off and -R keeps sox's random numbers the same from run to run, so the
    // samples are repeatable. The two frequencies make the channels differ, which lets a swap of
    // left and right show up in the comparisons.
    EXPECT_EQ(brevtest::RunCommand("sox -D -R -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                                       " sine 440 sine 661 vol 0.6 2>&1",
                                   &out),
              0)
        << out;
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0);
    EXPECT_TRUE(p);
    p->setAudioProject(project);
    return keep(p);
  }
  XAudioFilePlayerProcessorCutEditorSheetDLG* open(XAudioFilePlayer& p, const char* command) {
    p.performAction(command, {});
    // The cast gives null both when no dialog opened and when the player holds one of another
    // class, so callers must test the result before using it.
    auto* d = dynamic_cast<XAudioFilePlayerProcessorCutEditorSheetDLG*>(p.audioFilePlayerProcessorCutEditorDLG().get());
    EXPECT_TRUE(d) << command << " opens the cut editor's sheet";
    if (!d) return nullptr;
    // clickButton() requires visible buttons and the drag needs views with a size, so the window
    // must be on screen before a test touches it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
    QApplication::processEvents();
    return d;
  }
  static void answer(XProcessingSheetWindow* w, QAbstractButton* button) {
    // QPointer turns null when the window is destroyed, so it can still be tested afterwards, when
    // `w` itself would dangle.
    QPointer<XProcessingSheetWindow> kept = w;
    clickButton(button);
    // A widget released by deleteLater() goes only when its DeferredDelete event is delivered.
    // Sending those events here makes the check below independent of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept) << "the window goes with the sheet";
  }
  static Ref<XAudioCDLayout> layoutOf(XAudioFilePlayerProcessorCutEditorSheetDLG& d) {
    return d.cutEditor() ? d.cutEditor()->audioCDLayout() : Ref<XAudioCDLayout>();
  }
  // The middle of a piece's view, in the layout's background view.
  static QPoint pieceMiddle(XCutEditorWaveformViewController& c, int64_t index) {
    XAudioCDRegionWaveformView* v = c.regionViewAt(index);
    EXPECT_TRUE(v);
    if (!v) return {};
    // The region's frame counts y upwards from the bottom, Qt downwards from the top, so y is
    // flipped, and the scrolled-off part is taken from x. With a frame at (300, 20) of 80 by 100,
    // a view 200 high and a visible origin of 100, the point is (240, 130).
    const QRectF r = v->regionFrame();
    XAudioCDWaveformView* back = c.backgroundView();
    return QPoint(int(r.x() - back->visibleOriginX() + r.width() / 2),
                  int(double(back->height()) - r.y() - r.height() / 2));
  }
  // Presses at a point of the background view, moves right by `dx` in
  // steps of 4 pixels and releases, as a hand drags.
  static void dragBy(XCutEditorWaveformViewController& c, QPoint at, int dx) {
    XAudioCDWaveformView* back = c.backgroundView();
    // sendEvent does no hit testing, so the widget under the pointer is looked up here. It stays
    // the target for the whole drag, even if the pointer leaves it, as with Qt's own mouse grab.
    QWidget* target = back->childAt(at);
    if (!target) target = back;
    auto local = [&](QPoint p) { return target->mapFrom(back, p); };
    mouseAt(target, QEvent::MouseButtonPress, local(at), Qt::LeftButton, Qt::LeftButton);
    // The distance is rounded up to whole steps: 12 gives moves at 4, 8 and 12, while 10 would
    // also end at 12. Callers that compute the expected shift should pass a multiple of 4.
    for (int moved = 0; moved < dx; moved += 4) {
      at.rx() += 4;
      mouseAt(target, QEvent::MouseMove, local(at), Qt::NoButton, Qt::LeftButton);
    }
    mouseAt(target, QEvent::MouseButtonRelease, local(at), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }

  playertest::RecordingPresenter alerts;
  XAlertPresenter* previousAlerts = nullptr;
  std::string path;
};

TEST_F(CutEditorSheet, TheCutIsAdjustedWithTheToolsUndoneInTheSheetAndOKRendersWhatTheLayoutShows) {
  Ref<XAudioFilePlayer> p = playerOn("cut.wav");
  const std::string before = fileMD5(path);
  // Held from before the sheet opens, because while it is open the player answers undoManager()
  // with the layout's manager. The same object must be back after OK.
  Ref<UndoManager> own = p->undoManager();
  // The remembered zoom outlives a sheet and may have been changed by an earlier test in the same
  // process, so the checks compare with this reading and not with a fixed number.
  const int32_t zoomAtStart = XAudioFilePlayerProcessorCutEditorSheetDLG::rememberedNumOfFramesPerPixelID();
  // Start and length: frames 20000 to 29999 are cut, leaving a head of 20000 frames and a tail
  // that begins at source frame 30000.
  p->setAudioSelection(uint64_t(20000), uint64_t(10000));
  XAudioFilePlayerProcessorCutEditorSheetDLG* d = open(*p, "cutEditorCut:");
  ASSERT_TRUE(d);
  XProcessingSheetWindow* w = d->window();
  Ref<XAudioCDLayout> layout = layoutOf(*d);
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 2) << "the pieces before and after the cut";
  XCutEditorWaveformViewController* c = d->cutEditorWaveformViewController();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->numOfFramesPerPixelID(), zoomAtStart);
  EXPECT_EQ(c->numOfAudioRegionViews(), 2);
  EXPECT_FALSE(c->useCDTrackMarkers());
  EXPECT_EQ(w->sourceAudioFilePlayerTransportGUI()->audioGenerator().get(), static_cast<XAudioGenerator*>(layout.get()))
      << "the transport strip plays the layout";
  EXPECT_EQ(d->audioCDLayoutGUI()->audioCDLayout(), layout);
  EXPECT_EQ(p->undoManager(), layout->undoManager());

  // The tool buttons switch the layout's cursor and show it.
  auto* cutter = w->findChild<XToggleButton*>(QStringLiteral("cursorToRegionCutter"));
  auto* shifter = w->findChild<XToggleButton*>(QStringLiteral("cursorToRegionShifter"));
  ASSERT_TRUE(cutter && shifter);
  EXPECT_FALSE(shifter->image2().isNull()) << "the tool buttons carry their artwork";
  clickButton(cutter);
  EXPECT_EQ(layout->cursorMode(), 1);
  EXPECT_EQ(cutter->state(), XToggleButton::kOnState);
  EXPECT_EQ(shifter->state(), XToggleButton::kOffState);
  // This click also prepares the drag below, which moves the piece with the cursor in mode 0.
  clickButton(shifter);
  EXPECT_EQ(layout->cursorMode(), 0);
  EXPECT_EQ(shifter->state(), XToggleButton::kOnState);

  // The piece after the cut dragged to the right: a gap of silence opens.
  const uint64_t offset = layout->audioCDRegionAtIndex(1)->offset();
  dragBy(*c, pieceMiddle(*c, 1), 12);
  // Closes the undo group so that the drag stands as a finished step of its own before Ctrl+Z is
  // typed.
  layout->undoManager()->endEventGroup();
  const uint64_t shifted = layout->audioCDRegionAtIndex(1)->offset();
  // The zoom ID is used directly as frames per pixel: at 256, for example, 12 pixels move the
  // piece by 3072 frames.
  EXPECT_EQ(shifted, offset + uint64_t(12 * zoomAtStart));
  EXPECT_EQ(fileMD5(path), before) << "nothing reaches the file while the sheet is open";

  // Undo and redo typed in the sheet act on the layout.
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->offset(), offset);
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->offset(), shifted);
  EXPECT_EQ(own->undoCount(), 0u) << "the file's history is untouched";

  // Zoomed in by the button; that zoom is offered again after OK.
  auto* label = w->findChild<QLabel*>(QStringLiteral("zoomRatioText"));
  ASSERT_TRUE(label);
  const QString ratioBefore = label->text();
  clickButton(w->findChild<XButton*>(QStringLiteral("hZoomInButton")));
  // Read now, since the controller can't be asked once OK has closed the sheet.
  const int32_t zoomed = c->numOfFramesPerPixelID();
  EXPECT_NE(zoomed, zoomAtStart);
  EXPECT_NE(label->text(), ratioBefore);
  panestest::PanesFixture::savePNG(w, "cut-editor-sheet");
  answer(w, w->okButton());

  EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG());
  EXPECT_EQ(p->undoManager(), own);
  EXPECT_EQ(own->undoActionName(), "Cut Editor");
  const std::string want = dir.file("cut-sox.wav");
  // Each piece is a start, an end (not a length; -1 means to the end of the file) and sox effects.
  // The pad adds the frames of the gap as silence after the head. The reference has to be made
  // before saveChanges(), while `path` still holds the uncut take.
  ASSERT_TRUE(playertest::soxReference(
      dir, path, {{0, 20000, "pad 0 " + std::to_string(shifted - 20000) + "s"}, {30000, -1, ""}}, want));
  const playertest::Channels got = playertest::playerSamples(*p), expected = playertest::readChannels(want);
  ASSERT_EQ(got.size(), 2u);
  // Equal lengths are required first, so that a wrong gap is reported as a length and not as
  // differing samples.
  ASSERT_EQ(got[0].size(), expected[0].size());
  EXPECT_EQ(playertest::maxDiffLSB16(got, expected), 0.0) << "the head, the silence the drag opened and the tail";
  Ref<XError> error;
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  EXPECT_NE(fileMD5(path), before);
  EXPECT_EQ(playertest::maxDiffLSB16(playertest::readChannels(path), playertest::readChannels(want)), 0.0)
      << "the saved file, read by libsndfile";
  EXPECT_EQ(XAudioFilePlayerProcessorCutEditorSheetDLG::rememberedNumOfFramesPerPixelID(), zoomed);
  EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(CutEditorSheet, CancelLeavesFileAndZoomAndTheInsertOpensCentredOnThePlaybackPosition) {
  // Longer than the pane shows at the first zoom.
  Ref<XAudioFilePlayer> p = playerOn("insert.wav", 8);
  const std::string before = fileMD5(path);
  const playertest::Channels original = playertest::playerSamples(*p);
  // Copies 4000 frames from frame 1000, that is up to frame 5000, the bounds given to sox at the
  // end of the test.
  p->copy(makeRef<XAudioSelection>(-1, 1000, 4000).get());
  p->cleanAudioSelection();
  const uint64_t at = 200000;
  p->doGoTo(at);
  // The playback position follows a go-to on the poller's tick, so one tick is made by hand
  // instead of waiting for the timer.
  p->doTimePoll(0);
  const int32_t remembered = XAudioFilePlayerProcessorCutEditorSheetDLG::rememberedNumOfFramesPerPixelID();

  XAudioFilePlayerProcessorCutEditorSheetDLG* d = open(*p, "cutEditorInsert:");
  ASSERT_TRUE(d);
  XProcessingSheetWindow* w = d->window();
  Ref<XAudioCDLayout> layout = layoutOf(*d);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3) << "head, clipboard, tail";
  XCutEditorWaveformView* pane = d->cutEditorWaveformView();
  XCutEditorWaveformViewController* c = d->cutEditorWaveformViewController();
  ASSERT_TRUE(pane && c);
  EXPECT_EQ(c->numOfFramesPerPixelID(), remembered);
  // The playback position lies in the middle of what the pane shows.
  const double fpp = double(remembered);
  XWaveformScrollView* s = pane->scrollView();
  ASSERT_TRUE(s);
  ASSERT_GT(s->visibleWidth(), 100.0);
  // An origin above zero shows that the pane really scrolled; a take that fitted the pane whole
  // could not be centred on the position.
  EXPECT_GT(s->originX(), 0.0);
  EXPECT_EQ(layout->currentPosition(), at);
  // The scroll view measures in pixels, so the centre is turned into frames, with two pixels
  // allowed for rounding. At 256 frames per pixel, frame 200000 lies at pixel 781.25, and a pane
  // 600 wide would start near 481.
  EXPECT_NEAR((s->originX() + s->visibleWidth() / 2) * fpp, double(at), 2 * fpp);

  // Full zoom-out changes nothing; the zoom-out button does.
  auto* label = w->findChild<QLabel*>(QStringLiteral("zoomRatioText"));
  ASSERT_TRUE(label);
  d->waveformArea()->doHFullZoomOut(nullptr);
  EXPECT_EQ(c->numOfFramesPerPixelID(), remembered);
  EXPECT_FALSE(label->text().isEmpty());
  clickButton(w->findChild<XButton*>(QStringLiteral("hZoomOutButton")));
  // The sheet's zoom must differ from the remembered one here, or the check after Cancel would
  // prove nothing.
  EXPECT_NE(c->numOfFramesPerPixelID(), remembered);

  // Escape is Cancel.
  QPointer<XProcessingSheetWindow> kept = w;
  QTest::keyClick(w, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(kept) << "Escape ends the sheet";
  EXPECT_FALSE(p->audioFilePlayerProcessorCutEditorDLG());
  EXPECT_EQ(fileMD5(path), before);
  EXPECT_EQ(playertest::playerSamples(*p), original);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(XAudioFilePlayerProcessorCutEditorSheetDLG::rememberedNumOfFramesPerPixelID(), remembered)
      << "Cancel keeps the zoom remembered at the last OK";

  // Opened again and confirmed untouched: the clipboard goes in at the position.
  d = open(*p, "cutEditorInsert:");
  // The old `d` ended with the first sheet. Neither the copy nor the go-to is repeated, so this
  // also shows that the clipboard and the position survive Cancel.
  ASSERT_TRUE(d);
  EXPECT_EQ(d->cutEditorWaveformViewController()->numOfFramesPerPixelID(), remembered);
  answer(d->window(), d->window()->okButton());
  const std::string want = dir.file("insert-sox.wav");
  // The head up to frame 200000, the 4000 copied frames, then the tail from the same frame: 352800
  // frames become 356800. `path` can serve as the source because the insert has not been saved.
  ASSERT_TRUE(
      playertest::soxReference(dir, path, {{0, int64_t(at), ""}, {1000, 5000, ""}, {int64_t(at), -1, ""}}, want));
  EXPECT_EQ(playertest::maxDiffLSB16(playertest::playerSamples(*p), playertest::readChannels(want)), 0.0);
  EXPECT_TRUE(alerts.messages.empty());
}

}  // namespace cutsheettest
