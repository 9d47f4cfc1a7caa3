// The loop tool on a sox-made 100 Hz sine, two channels a quarter period
// apart: its buttons move the loop points by frames and onto the zero
// crossings a sign-change scan of sox's raw samples finds, the length text
// follows, and while its window is active the transport keys reach the
// project's key handling even from a focused button.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <fstream>
#include <sstream>

#include "EditorPanesSupport.h"
#include "app/XKeyboardManager.h"
#include "ui/editor/XAudioFIleEditorWaveformLoopToolView.h"
#include "ui/editor/XAudioLoopToolViewController.h"
#include "ui/editor/XAudioLoopWindowTool.h"
#include "ui/editor/XAudioProjectKeyDownResponder.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformViewController.h"

using namespace panestest;

namespace {

class KeyProject : public XAudioProjectDocument, public XAudioProjectKeyDownResponder {
public:
  std::vector<std::string> keys;
  bool keyDown(const CfRef&, const XKeyEvent& e) override {
    keys.push_back(e.charactersIgnoringModifiers);
    return true;
  }
};

class LoopTool : public PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    path = sox("sine.wav", "-r 48000 -c 2 -b 16", "1 sine 100 0 13 sine 100 0 38 vol 0.5");
    XAudioLoopWindowTool::installMaker();
    p = player(path);
    p->setAudioLoop(true, 10000, 20000);
    p->showLoopWindowTool(true);
    tool = dynamic_cast<XAudioLoopWindowTool*>(p->audioLoopWindowTool().get());
    ASSERT_TRUE(tool);
    vc = tool->loopToolViewController();
    ASSERT_TRUE(vc);
    QApplication::processEvents();
  }
  void TearDown() override {
    tool = nullptr;
    PanesFixture::TearDown();
    XLoopWindowTool::setMaker({});
  }
  // The crossing a scan of sox's raw samples finds from the frame: the first
  // frame of a new sign after it, or the last one before it, over both channels.
  uint64_t scan(uint64_t from, bool next) {
    const std::string raw = dir.file("sine.raw");
    EXPECT_EQ(brevtest::RunCommand("sox '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'"), 0);
    std::string out;
    const std::string py =
        "import sys,numpy as np\n"
        "x=np.fromfile(sys.argv[1],dtype='<i2').reshape(-1,2).astype(float)\n"
        "F=int(sys.argv[2]);nxt=sys.argv[3]=='1'\n"
        "best=None\n"
        "for c in range(2):\n"
        "  s=np.sign(x[:,c]);j=np.nonzero(s[1:]!=s[:-1])[0]+1\n"
        "  j=j[j>F] if nxt else j[j<F]\n"
        "  if len(j)==0: continue\n"
        "  v=j.min() if nxt else j.max()\n"
        "  best=v if best is None else (min(best,v) if nxt else max(best,v))\n"
        "print(F if best is None else best)\n";
    std::ofstream(dir.file("scan.py")) << py;
    EXPECT_EQ(brevtest::RunCommand("/usr/bin/python3 '" + dir.file("scan.py") + "' '" + raw + "' " +
                                       std::to_string(from) + (next ? " 1" : " 0"),
                                   &out),
              0)
        << out;
    return std::stoull(out);
  }
  void click(XButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  QString lengthText() const {
    return QStringLiteral("Loop Length: %1")
        .arg(QString::fromStdString(p->framesToTime(int64_t(p->audioLoopLength()))));
  }

  std::string path;
  Ref<XAudioFilePlayer> p;
  XAudioLoopWindowTool* tool = nullptr;
  XAudioLoopToolViewController* vc = nullptr;
};

using B = XAudioLoopToolViewController;

}  // namespace

TEST_F(LoopTool, ZeroCrossingMovesLandWhereTheScanOfSoxsSamplesFindsThem) {
  EXPECT_EQ(vc->loopLengthText()->text(), lengthText());
  EXPECT_TRUE(tool->isVisible());
  const uint64_t s0 = p->audioLoopStart(), e0 = p->audioLoopEnd();
  ASSERT_EQ(s0, 10000u);
  ASSERT_EQ(e0, 30000u);
  click(vc->startLoopButton(B::kNextZeroCrossing));
  EXPECT_EQ(p->audioLoopStart(), scan(s0, true));
  EXPECT_EQ(vc->loopLengthText()->text(), lengthText());
  const uint64_t s1 = p->audioLoopStart();
  click(vc->startLoopButton(B::kPrevZeroCrossing));
  EXPECT_EQ(p->audioLoopStart(), scan(s1, false));
  click(vc->endLoopButton(B::kPrevZeroCrossing));
  EXPECT_EQ(p->audioLoopEnd(), scan(e0, false));
  const uint64_t e1 = p->audioLoopEnd();
  click(vc->endLoopButton(B::kNextZeroCrossing));
  EXPECT_EQ(p->audioLoopEnd(), scan(e1, true));
  EXPECT_EQ(vc->loopLengthText()->text(), lengthText());
  EXPECT_NE(p->audioLoopLength(), 20000u);
  savePNG(tool->window(), "loop_tool");
}

TEST_F(LoopTool, StepMovesStopAtTheFilesStart) {
  struct Case {
    int button;
    bool start;
    uint64_t from, to;
  };
  for (const Case& c :
       {Case{B::kForward, true, 10000, 10001}, Case{B::kFastForward, true, 10000, 10010},
        Case{B::kBackward, true, 10000, 9999}, Case{B::kFastBackward, true, 10000, 9990},
        Case{B::kFastBackward, true, 7, 0}, Case{B::kBackward, true, 0, 0}, Case{B::kForward, false, 30000, 30001},
        Case{B::kFastBackward, false, 30000, 29990}, Case{B::kFastForward, false, 47995, 48000}}) {
    if (c.start)
      p->setAudioLoopStart(c.from);
    else
      p->setAudioLoopEnd(c.from);
    click(c.start ? vc->startLoopButton(c.button) : vc->endLoopButton(c.button));
    EXPECT_EQ(c.start ? p->audioLoopStart() : p->audioLoopEnd(), c.to) << c.button << " from " << c.from;
    EXPECT_EQ(vc->loopLengthText()->text(), lengthText());
  }
}

TEST_F(LoopTool, TransportKeysReachTheProjectWhileTheToolIsActive) {
  auto project2 = makeRef<KeyProject>();
  p->setAudioProject(project2);
  QWidget* w = tool->window();
  QApplication::setActiveWindow(w);
  w->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), w);
  EXPECT_TRUE(tool->hasEventMonitor());
  // A focused button would take Space as a click: the monitor hands it on.
  XButton* b = vc->startLoopButton(B::kForward);
  b->setFocus();
  QTest::keyClick(b, Qt::Key_Space);
  EXPECT_EQ(project2->keys, std::vector<std::string>{" "});
  EXPECT_EQ(p->audioLoopStart(), 10000u);
  // Other keys the window gets are offered too; Ctrl+W never is.
  QTest::keyClick(w, Qt::Key_X);
  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  ASSERT_GE(project2->keys.size(), 2u);
  EXPECT_EQ(project2->keys[1], "x");
  // (The Ctrl key's own press is offered as any key is; the project ignores it.)
  for (const std::string& k : project2->keys) EXPECT_NE(k, "w");
  // Closing hides: the monitor goes, the same tool comes back.
  w->close();
  EXPECT_FALSE(tool->isVisible());
  EXPECT_FALSE(tool->hasEventMonitor());
  p->showLoopWindowTool(true);
  EXPECT_EQ(p->audioLoopWindowTool().get(), static_cast<XLoopWindowTool*>(tool));
  EXPECT_TRUE(tool->isVisible());
  EXPECT_EQ(tool->loopToolViewController(), vc);
}

TEST_F(LoopTool, OnlyTheVerticalZoomActs) {
  XAudioFileEditorZoomController* z = vc->zoomController();
  XWaveformViewController* s = vc->startLoopWaveformView()->waveformView();
  XWaveformViewController* e = vc->endLoopWaveformView()->waveformView();
  EXPECT_EQ(z->zoomRatioText->text(), QStringLiteral("1:1"));
  click(z->hZoomOutButton);
  click(z->hZoomInButton);
  EXPECT_EQ(s->numOfFramesPerPixelID(), 1);
  EXPECT_EQ(e->numOfFramesPerPixelID(), 1);
  click(z->vZoomInButton);
  EXPECT_EQ(s->yZoomFactor(), 2.0f);
  EXPECT_EQ(e->yZoomFactor(), 2.0f);
  click(z->vZoomOutButton);
  EXPECT_EQ(s->yZoomFactor(), 1.0f);
  EXPECT_EQ(e->yZoomFactor(), 1.0f);
  EXPECT_FALSE(vc->autoLoopButton()->isVisible());
}
