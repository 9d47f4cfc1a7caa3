// The transport's selection fields over a selection away from zero, in each
// time unit: start, end and length each show their own value, as the
// selection is dragged, once it is made and once a length is typed; the
// transport bar names what its current field shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "core/XFrameworkManager.h"
#include "editing/XAudioTransportUser.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-transport-fields-tests"); }

class Transport : public XAudioTransportUser {
public:
  Transport() : XAudioTransportUser(2) { setSampleRate(44100.0); }
  uint64_t numOfFrames() const override { return 44100 * 60; }
};

std::string shown(XTextControl* f) { return f ? f->title().trimmed().toStdString() : "(none)"; }

}  // namespace

TEST(TransportFields, SelectionStartEndAndLengthShowTheirOwnValuesInEachUnit) {
  app();
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  auto t = makeRef<Transport>();
  auto gui = makeRef<XAudioTransportUserGUI>();
  XAudioGeneratorStripView strip(gui, XAudioGeneratorStripView::kTransport);
  gui->setAudioGenerator(t);
  auto bar = makeRef<XAudioTransportBarViewController>();
  bar->view(nullptr);
  XAudioTransportUserGUI* barGUI = bar->filePlayerGUI();
  barGUI->setAudioGenerator(t);
  XAudioTransportUserGUI::Outlets& o = gui->outlets();
  XAudioTransportUserGUI::Outlets& b = barGUI->outlets();

  // 0.48 s from 17.736 s at 44100 Hz, then its length typed as 1.25 s.
  constexpr uint64_t kStart = 782201, kLength = 21168;
  struct Case {
    int32_t unit;
    const char *start, *end, *length;
    const char* typedLength;
    const char* typedEnd;  // the end after the typed length
  };
  const Case cases[] = {
      {0, "00:00:17:736", "00:00:18:216", "00:00:00:480", "00:00:01:250", "00:00:18:986"},
      {1, "782201", "803369", "21168", "55125", "837326"},
      {2, "17736", "18216", "480", "1250", "18986"},
      {3, "17.736", "18.216", "0.480", "1.25", "18.986"},
      {4, "00:17:55", "00:18:16", "00:00:36", "00:01:19", "00:18:74"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    manager->setXAxisDefaultUnitID(c.unit);
    t->setAudioSelection(uint64_t{0}, uint64_t{0});
    t->setPlaybackPosition(0);
    // Dragged: the bar shows the length as the selection grows.
    t->startAudioSelectionChange(kStart, -1, 0);
    t->applyAudioSelectionChange(kStart + kLength, -1, 0);
    EXPECT_EQ(b.currentMarkerTitle->text().toStdString(), "Selection Length");
    EXPECT_EQ(shown(b.currentMarkerPositionCntrl), c.length);
    t->endAudioSelectionChange(kStart + kLength, -1, 0);
    ASSERT_EQ(t->audioSelectionStart(), kStart);
    ASSERT_EQ(t->audioSelectionLength(), kLength);
    EXPECT_EQ(shown(o.selectionStartPosition), c.start);
    EXPECT_EQ(shown(o.selectionEndPosition), c.end);
    EXPECT_EQ(shown(o.selectionLength), c.length);
    // Made: the bar's field is the playback marker again, and says so.
    EXPECT_EQ(b.currentMarkerTitle->text().toStdString(), "Playback Marker");
    EXPECT_EQ(shown(b.currentMarkerPositionCntrl), t->framesToTime(int64_t(t->playbackPosition())));

    // A typed length keeps the start; the end follows.
    gui->textControlDone(o.selectionLength, QString::fromLatin1(c.typedLength));
    EXPECT_EQ(shown(o.selectionStartPosition), c.start);
    EXPECT_EQ(shown(o.selectionEndPosition), c.typedEnd);
    EXPECT_EQ(t->audioSelectionStart(), kStart);
    // Set from a menu or a typed field: the bar names the length it shows.
    EXPECT_EQ(b.currentMarkerTitle->text().toStdString(), "Selection Length");
    EXPECT_EQ(shown(b.currentMarkerPositionCntrl), shown(o.selectionLength));
  }
  t->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
