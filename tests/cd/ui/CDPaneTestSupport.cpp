/*
 * Builds the CD layout and waveform pane that the pane tests share, and plays mouse events on
 * them. A test starts from three one-second sox files, laid out with a pause and an overlap, and
 * an empty undo history. The pane exists only once makePane has run and bound it to the layout, so
 * regionPoint and dragOnBackground, which work on its views, need that call first. Teardown lets
 * go of the widget and the pane before it disposes of the layout.
 */
#include "CDPaneTestSupport.h"

#include <QLayout>
#include <QScrollBar>
#include <filesystem>

#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformVRuler.h"
#include "support/TestApplication.h"

namespace cdpanetest {

QApplication& app() { return brevtest::testApplication("brev_cdui_tests"); }

void CDPaneFixture::SetUp() {
  app();
  manager = makeRef<XFrameworkManager>();
  manager->setAudioCDEasyMode(false);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  silence = soxFile("silence.wav", "trim 0 1");
  square = soxFile("square.wav", "synth 1 square 100");
  silence2 = soxFile("silence2.wav", "trim 0 1");
  project = makeRef<XAudioProjectDocument>();
  std::filesystem::create_directories(dir.path() / "Overviews");
  project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath((dir.path() / "Overviews").string(), true));
  layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setAudioProject(project);
  appendRegion(silence, 0);
  appendRegion(square, 500);
  appendRegion(silence2, 0);
  Ref<XAudioCDAudioRegion> third = region(2);
  // An ASSERT inside appendRegion leaves only appendRegion, so SetUp goes on after a failed
  // append; this check stops it before the region is used.
  ASSERT_TRUE(third);
  // Moves the third region 4410 frames (0.1 s at 44.1 kHz) back over the second. The group is then
  // closed and the history emptied, so undoSteps counts from zero.
  layout->shiftAudioCDRegion(third->uniqueID(), -4410, true);
  layout->undoManager()->endEventGroup();
  layout->undoManager()->removeAllActions();
}

void CDPaneFixture::TearDown() {
  paneWidget.reset();
  pane = {};
  layout->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

std::string CDPaneFixture::soxFile(const std::string& name, const std::string& synth) {
  const std::string path = dir.file(name);
  std::string out;
  // -D turns dither off, so the silence stays at exact zeros; 2>&1 brings sox's error text into
  // the failure message.
  EXPECT_EQ(brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + path + "' " + synth + " 2>&1", &out), 0) << out;
  return path;
}

void CDPaneFixture::appendRegion(const std::string& path, int32_t pauseMs) {
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), pauseMs, nullptr, {}, true, nullptr, nullptr));
}

void CDPaneFixture::makePane() {
  pane = makeRef<XAudioCDLayoutWaveformView>();
  paneWidget.reset(pane->view());
  XWaveformViewController* c = pane->waveformView();
  const int bar = c->scrollView()->horizontalScrollBar()->sizeHint().height();
  paneWidget->resize(kWidth + c->waveformVRuler()->width(), kHeight + c->waveformHRuler()->height() + bar);
  paneWidget->show();
  paneWidget->layout()->activate();
  QApplication::processEvents();
  // The first size was an estimate; this adds the measured difference, so a view laid out 790
  // pixels wide makes the pane 10 wider.
  paneWidget->resize(paneWidget->width() + (kWidth - c->view()->width()),
                     paneWidget->height() + (kHeight - c->view()->height()));
  paneWidget->layout()->activate();
  QApplication::processEvents();
  ASSERT_EQ(c->view()->width(), kWidth);
  ASSERT_EQ(c->view()->height(), kHeight);
  pane->setAudioTransportUser(layout);
  QApplication::processEvents();
}

void CDPaneFixture::settle() const { layout->undoManager()->endEventGroup(); }

void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

QPoint CDPaneFixture::regionPoint(int64_t index, int xInRegion) const {
  XAudioCDRegionWaveformView* v = regionView(index);
  // The frame's y counts up from the bottom, widget y down: with both heights 200 and r.y() 0, y
  // is 200 - 0 - 150 = 50.
  const QRectF r = v->regionFrame();
  const double origin = back()->visibleOriginX();
  // A quarter down from the region's top: clear of the envelope handles,
  // which sit on the gain line (the middle) and at the bottom.
  const int y = int(double(back()->height()) - r.y() - r.height() * 3 / 4);
  return QPoint(int(r.x() - origin) + xInRegion, y);
}

void CDPaneFixture::dragOnBackground(QPoint start, const std::vector<Step>& steps, Qt::KeyboardModifiers pressMods,
                                     Qt::KeyboardModifiers releaseMods) {
  QWidget* target = back()->childAt(start);
  if (!target) target = back();
  // Mapped anew for each event, because the target may have moved since the last one while the
  // pointer's place on the background is what counts.
  auto local = [&](QPoint p) { return QPointF(target->mapFrom(back(), p)); };
  QPoint at = start;
  sendMouse(target, QEvent::MouseButtonPress, local(at), Qt::LeftButton, Qt::LeftButton, pressMods);
  for (const Step& s : steps) {
    at.rx() += s.dx;
    sendMouse(target, QEvent::MouseMove, local(at), Qt::NoButton, Qt::LeftButton, s.mods);
  }
  sendMouse(target, QEvent::MouseButtonRelease, local(at), Qt::LeftButton, Qt::NoButton, releaseMods);
  QApplication::processEvents();
}

}  // namespace cdpanetest
