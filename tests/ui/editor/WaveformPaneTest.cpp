// The editor's waveform pane on a sox-made file: the zoom requests its host
// sends, the scroller that hides while the whole file fits, and the zoom
// step in the project, a damaged step included.
#include <QScrollBar>

#include "EditorPanesSupport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "core/XError.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"

using namespace panestest;

namespace {

class WaveformPane : public PanesFixture {
protected:
  Ref<XAudioFIleEditorWaveformView> makePane(const Ref<XAudioFilePlayer>& p, int width = 800) {
    auto pane = makeRef<XAudioFIleEditorWaveformView>();
    QWidget* v = pane->view();
    v->resize(width, 300);
    v->show();
    QApplication::processEvents();
    pane->setAudioTransportUser(p);
    QApplication::processEvents();
    return pane;
  }
  static bool scrollerShown(XAudioFIleEditorWaveformView& pane) {
    return pane.scrollView()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  }
  static double origin(XAudioFIleEditorWaveformView& pane) { return pane.scrollView()->originX(); }
  Ref<XAudioFilePlayer> tenSeconds() { return player(sox("ten.wav", "-r 48000 -c 2 -b 16", "10 sine 1000 vol 0.5")); }
  // Long enough that the fitted step leaves no pixel over.
  Ref<XAudioFilePlayer> twoMinutes() { return player(sox("long.wav", "-r 48000 -c 1 -b 16", "120 sine 1000 vol 0.5")); }
};

}  // namespace

TEST_F(WaveformPane, ZoomsAroundTheMiddleAndHidesTheScrollerWhileTheFileFits) {
  auto pane = makePane(twoMinutes());
  constexpr double kMiddle = 48000.0 * 60;
  const int32_t whole = pane->numOfFramesPerPixelID();
  ASSERT_GT(whole, 1);
  EXPECT_FALSE(scrollerShown(*pane));
  // Out while everything shows: nothing.
  pane->doHZoom(0.9f);
  EXPECT_EQ(pane->numOfFramesPerPixelID(), whole);
  pane->doHFullZoomOut();
  EXPECT_EQ(pane->numOfFramesPerPixelID(), whole);
  // In: a smaller step, the middle frame stays in the middle (within a pixel's worth).
  pane->doHZoom(1.1f);
  const int32_t in = pane->numOfFramesPerPixelID();
  EXPECT_LT(in, whole);
  EXPECT_TRUE(scrollerShown(*pane));
  const double w = pane->scrollView()->visibleWidth();
  const double middle = pane->waveformView()->xCoordToFrames(origin(*pane) + w / 2);
  EXPECT_NEAR(middle, kMiddle, double(whole) + double(in));
  // A range shows the same in either order.
  pane->doHZoomFromFrame(100000, 200000);
  const int32_t ranged = pane->numOfFramesPerPixelID();
  const double ro = origin(*pane);
  pane->doHFullZoomOut();
  EXPECT_EQ(pane->numOfFramesPerPixelID(), whole);
  EXPECT_FALSE(scrollerShown(*pane));
  pane->doHZoomFromFrame(200000, 100000);
  EXPECT_EQ(pane->numOfFramesPerPixelID(), ranged);
  EXPECT_EQ(origin(*pane), ro);
  // Closest: one frame per pixel around the playback position.
  players.back()->setPlaybackPosition(300000);
  pane->doHFullZoomIn();
  EXPECT_EQ(pane->numOfFramesPerPixelID(), 1);
  EXPECT_NEAR(pane->waveformView()->xCoordToFrames(origin(*pane) + w / 2), 300000.0, 1.0);
  pane->doVZoomIn();
  EXPECT_EQ(pane->waveformView()->yZoomFactor(), 2.0f);
  pane->doVFullZoomOut();
  EXPECT_EQ(pane->waveformView()->yZoomFactor(), 1.0f);
}

TEST_F(WaveformPane, TheZoomStepComesBackFromTheProjectAndADamagedOneIsIgnored) {
  auto a = makePane(tenSeconds());
  auto b = makePane(player(sox("two.wav", "-r 44100 -c 1 -b 16", "4 sine 440")));
  a->doHZoomFromFrame(0, 48000);
  b->doHZoom(1.1f);
  b->doHZoom(1.1f);
  const int32_t za = a->numOfFramesPerPixelID(), zb = b->numOfFramesPerPixelID();
  ASSERT_NE(za, zb);
  Ref<CfDictionary> sa = CfDictionary::make(true), sb = CfDictionary::make(true);
  ASSERT_TRUE(a->prepareProjectRestore(*sa, nullptr));
  ASSERT_TRUE(b->prepareProjectRestore(*sb, nullptr));
  auto* entry = dynamic_cast<CfDictionary*>(sa->objectForKey("XAudioFIleEditorWaveformView"));
  ASSERT_TRUE(entry);
  auto* n = dynamic_cast<CfNumber*>(entry->objectForKey("numOfFramesPerPixelID"));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->int64Value(), za);

  // Fresh panes on the same files come back to the saved steps.
  auto a2 = makePane(players[0]);
  auto b2 = makePane(players[1]);
  ASSERT_TRUE(a2->projectRestore(*sa, nullptr));
  ASSERT_TRUE(b2->projectRestore(*sb, nullptr));
  EXPECT_EQ(a2->numOfFramesPerPixelID(), za);
  EXPECT_EQ(b2->numOfFramesPerPixelID(), zb);

  // 0, a step no view can draw and one beyond 32 bits: the zoom stays, the restore succeeds.
  for (int64_t bad : {int64_t(0), int64_t(-2147483648LL), int64_t(-1000000), int64_t(1) << 40}) {
    Ref<CfDictionary> d = CfDictionary::make(true), e = CfDictionary::make(true);
    e->setObject("numOfFramesPerPixelID", CfNumber::fromInt64(bad));
    d->setObject("XAudioFIleEditorWaveformView", e);
    EXPECT_TRUE(a2->projectRestore(*d, nullptr)) << bad;
    EXPECT_EQ(a2->numOfFramesPerPixelID(), za) << bad;
    EXPECT_EQ(a2->waveformView()->view()->frameWidth(), std::trunc(480000.0 / za)) << bad;
  }
  // The deepest zoom the view draws is taken.
  Ref<CfDictionary> d = CfDictionary::make(true), e = CfDictionary::make(true);
  e->setObject("numOfFramesPerPixelID", CfNumber::fromInt64(a2->waveformView()->maxZoomIn()));
  d->setObject("XAudioFIleEditorWaveformView", e);
  EXPECT_TRUE(a2->projectRestore(*d, nullptr));
  EXPECT_EQ(a2->numOfFramesPerPixelID(), a2->waveformView()->maxZoomIn());

  // No entry of the pane: 'iErr' and nothing changes.
  Ref<XError> err;
  EXPECT_FALSE(b2->projectRestore(*CfDictionary::make(true), &err));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code(), 'iErr');
  EXPECT_EQ(b2->numOfFramesPerPixelID(), zb);
}
