// The time-stretch and pitch-shift sheets against the rubberband program at
// the same ratio: each sheet opened by its editor command, its value typed
// as a person types it, OK; the rendered file is as long as rubberband's
// within one block and its spectrum peaks at rubberband's frequencies.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "EditorPanesSupport.h"
#include "ui/effects/PanelTestSupport.h"
#include "audiofile/XAudioFile.h"
#include "core/XError.h"
#include "platform/corefoundation/CfURL.h"
#include "players/PlayerEditTestSupport.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/editor/XAudioFilePlayerEffectPreviewSheetsDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBlock = 1024;

// The frames and the two strongest spectral peaks (Hz, ascending) of a file.
struct Analysis {
  long frames = -1;
  double low = NAN, high = NAN;
};

Analysis analyse(const std::string& path) {
  std::string out;
  const std::string script =
      "import sys,numpy as n,wave;w=wave.open(sys.argv[1]);r=w.getframerate();c=w.getnchannels();k=w.getsampwidth();"
      "x=n.frombuffer(w.readframes(w.getnframes()),dtype='<i2' if k==2 else '<i4').reshape(-1,c)[:,0].astype(float);"
      "s=n.abs(n.fft.rfft(x*n.hanning(len(x))));f=n.fft.rfftfreq(len(x),1.0/r);"
      "a=int(n.argmax(s));m=(abs(f-f[a])>50);b=int(n.argmax(s*m));"
      "print(len(x),min(f[a],f[b]),max(f[a],f[b]))";
  Analysis a;
  if (brevtest::RunCommand("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1", &out) != 0) return a;
  std::istringstream in(out);
  in >> a.frames >> a.low >> a.high;
  return a;
}


class AgainstRubberband : public panestest::PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    if (brevtest::RunCommand("command -v rubberband >/dev/null 2>&1") != 0) GTEST_SKIP() << "no rubberband program";
    XAudioFilePlayerSheetsMaker::install();
    fs::create_directories(dir.path() / "Audio Files");
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("Audio Files"), true));
    list = makeRef<XAudioDocsListController>();
    list->setAudioProject(project);
    source = dir.file("two-tones.wav");
    ASSERT_EQ(brevtest::RunCommand("sox -D -R -r 44100 -n -r 44100 -c 2 -b 16 '" + source +
                                   "' synth 2 sine 440 sine 1000 remix 1,2 1,2 gain -6 >/dev/null 2>&1"),
              0);
  }
  void TearDown() override {
    XAudioFilePlayerSheetsMaker::uninstall();
    PanesFixture::TearDown();
  }
  Ref<XAudioFilePlayer> copyOpened(const std::string& name) {
    path = dir.file(name);
    fs::copy_file(source, path);
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0);
    EXPECT_TRUE(p);
    p->setAudioProject(project);
    p->setDocsListController(list);
    return keep(p);
  }
  void saveAndCompare(XAudioFilePlayer& p, const std::string& rubberbandArgs) {
    Ref<XError> error;
    ASSERT_TRUE(p.audioFile()->saveChanges(&error));
    const std::string ref = dir.file("ref-" + fs::path(path).filename().string());
    ASSERT_EQ(brevtest::RunCommand("rubberband " + rubberbandArgs + " '" + source + "' '" + ref + "' >/dev/null 2>&1"),
              0);
    const Analysis ours = analyse(path), theirs = analyse(ref);
    ASSERT_GT(theirs.frames, 0);
    EXPECT_NEAR(double(ours.frames), double(theirs.frames), kBlock);
    EXPECT_NEAR(ours.low, theirs.low, 2.0);
    EXPECT_NEAR(ours.high, theirs.high, 2.0);
  }

  Ref<XAudioDocsListController> list;
  std::string source, path;
};

}  // namespace

TEST_F(AgainstRubberband, TimeStretchToATypedLengthMatchesRubberbandsStretch) {
  Ref<XAudioFilePlayer> p = copyOpened("stretch.wav");
  p->performAction("timeStretching:", {});
  auto* d =
      dynamic_cast<XAudioFilePlayerProcessorTimeStretcherSheetDLG*>(p->audioFilePlayerProcessorTimeStretcherDLG().get());
  ASSERT_TRUE(d);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
  paneltest::typeInto(d->dspEffect()->destFrameLength(), "132300");
  QTest::mouseClick(d->window()->okButton(), Qt::LeftButton);
  saveAndCompare(*p, "-t 1.5");
}

TEST_F(AgainstRubberband, PitchShiftByTypedSemitonesMatchesRubberbandsShift) {
  Ref<XAudioFilePlayer> p = copyOpened("shift.wav");
  p->performAction("pitchShifting:", {});
  auto* d =
      dynamic_cast<XAudioFilePlayerProcessorFreqShifterSheetDLG*>(p->audioFilePlayerProcessorFreqShifterDLG().get());
  ASSERT_TRUE(d);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
  paneltest::typeInto(d->dspEffect()->semitonesValueCntrl(), "7", "0");
  QTest::mouseClick(d->window()->okButton(), Qt::LeftButton);
  saveAndCompare(*p, "-p 7");
}
