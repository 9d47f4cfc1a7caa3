// The time-stretch and pitch-shift sheets against the rubberband program at
// the same ratio: each sheet opened by its editor command, its value typed
// as a person types it, OK; the rendered file is as long as rubberband's
// within one block and its spectrum peaks at rubberband's frequencies; a
// chord's stretch has rubberband's spectrum, band by band.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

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

// The level (dB) of each third-octave band from 100 Hz to 8 kHz of a file's
// first channel, against its strongest band.
std::vector<double> bandLevels(const std::string& path) {
  std::string out;
  const std::string script =
      "import sys,numpy as n,wave;w=wave.open(sys.argv[1]);r=w.getframerate();c=w.getnchannels();"
      "x=n.frombuffer(w.readframes(w.getnframes()),dtype='<i2').reshape(-1,c)[:,0].astype(float);"
      "s=n.abs(n.fft.rfft(x*n.hanning(len(x))))**2;f=n.fft.rfftfreq(len(x),1.0/r);"
      "e=[s[(f>=100*2**(k/3))&(f<100*2**((k+1)/3))].sum() for k in range(19)];m=max(e);"
      "print(' '.join('%.2f'%(10*n.log10(v/m+1e-30)) for v in e))";
  std::vector<double> levels;
  if (brevtest::RunCommand("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1", &out) != 0) return levels;
  std::istringstream in(out);
  for (double v; in >> v;) levels.push_back(v);
  return levels;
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
  // Saves the edited file and makes rubberband's rendering of the source; answers its path.
  std::string saveAndRender(XAudioFilePlayer& p, const std::string& rubberbandArgs) {
    Ref<XError> error;
    EXPECT_TRUE(p.audioFile()->saveChanges(&error));
    const std::string ref = dir.file("ref-" + fs::path(path).filename().string());
    EXPECT_EQ(brevtest::RunCommand("rubberband " + rubberbandArgs + " '" + source + "' '" + ref + "' >/dev/null 2>&1"),
              0);
    return ref;
  }
  void saveAndCompare(XAudioFilePlayer& p, const std::string& rubberbandArgs) {
    const std::string ref = saveAndRender(p, rubberbandArgs);
    const Analysis ours = analyse(path), theirs = analyse(ref);
    ASSERT_GT(theirs.frames, 0);
    EXPECT_NEAR(double(ours.frames), double(theirs.frames), kBlock);
    EXPECT_NEAR(ours.low, theirs.low, 2.0);
    EXPECT_NEAR(ours.high, theirs.high, 2.0);
  }

  // The time-stretch sheet opened from the editor, the new length typed, OK.
  void stretchTo(XAudioFilePlayer& p, const char* frames) {
    p.performAction("timeStretching:", {});
    auto* d = dynamic_cast<XAudioFilePlayerProcessorTimeStretcherSheetDLG*>(
        p.audioFilePlayerProcessorTimeStretcherDLG().get());
    ASSERT_TRUE(d);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
    paneltest::typeInto(d->dspEffect()->destFrameLength(), frames);
    QTest::mouseClick(d->window()->okButton(), Qt::LeftButton);
  }

  Ref<XAudioDocsListController> list;
  std::string source, path;
};

}  // namespace

TEST_F(AgainstRubberband, TimeStretchToATypedLengthMatchesRubberbandsStretch) {
  Ref<XAudioFilePlayer> p = copyOpened("stretch.wav");
  stretchTo(*p, "132300");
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

TEST_F(AgainstRubberband, TimeStretchOfAChordHasRubberbandsSpectrumBandByBand) {
  source = dir.file("chord.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -D -R -n -r 44100 -c 3 -b 16 -t wav - synth 3 sine 262 sine 330 sine 392 | "
                                 "sox -D -R - '" +
                                 source + "' remix 1,2,3 1,2,3 gain -6 >/dev/null 2>&1"),
            0);
  Ref<XAudioFilePlayer> p = copyOpened("chord-stretch.wav");
  stretchTo(*p, "165375");
  const std::string ref = saveAndRender(*p, "-t 1.25");
  EXPECT_NEAR(double(analyse(path).frames), double(analyse(ref).frames), kBlock);
  const std::vector<double> ours = bandLevels(path), theirs = bandLevels(ref);
  ASSERT_EQ(ours.size(), 19u);
  ASSERT_EQ(theirs.size(), 19u);
  // Bands within 40 dB of the strongest (the chord's and their neighbours)
  // agree within 3 dB: no tone lost, none smeared into the next band.
  for (size_t k = 0; k < theirs.size(); ++k) {
    if (theirs[k] <= -40.0) continue;
    EXPECT_NEAR(ours[k], theirs[k], 3.0) << "band " << k;
  }
}
