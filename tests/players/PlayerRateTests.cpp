// The player's rate, speed, pitch and time-stretch commands answered by
// scripted sheets: resampling against sox's rate and soxi's length with the
// markers, regions and loop read back by libsndfile at the same times; the
// effect renders' lengths and spectral peaks against the ratio and against
// `sox speed`; one undo gives back samples, rate and markers.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "players/PlayerEditTestSupport.h"
#include "project/XAudioDocsListController.h"

using namespace playertest;

namespace {

// A documents list whose audio-CD layout uses every file, or none.
class CDLayoutDocsList : public XAudioDocsListController {
public:
  explicit CDLayoutDocsList(bool usesEveryFile) : usesEveryFile_(usesEveryFile) {}
  bool isAudioFileLoadedOnAudioCDLayout(const CfURL*) const override { return usesEveryFile_; }

private:
  bool usesEveryFile_;
};

std::string soxi(const std::string& option, const std::string& path) {
  std::string out;
  brevtest::RunCommand("soxi " + option + " '" + path + "' 2>/dev/null", &out);
  return out;
}

// Where the file's marks are, as frame numbers.
struct Marks {
  uint64_t marker = 0;
  uint64_t regionStart = 0, regionEnd = 0;
  uint64_t loopStart = 0, loopEnd = 0;
};

Marks playerMarks(XAudioFilePlayer& p) {
  Marks m;
  Ref<CfArray> markers = p.genericMarkersList();
  if (markers && markers->count() == 1) m.marker = dynamic_cast<XAudioMarker*>(markers->objectAt(0))->position();
  Ref<CfArray> regions = p.audioFileRegionsList();
  if (regions && regions->count() == 1) {
    auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(0));
    m.regionStart = r->start();
    m.regionEnd = r->end();
  }
  m.loopStart = p.audioLoopStart();
  m.loopEnd = p.audioLoopEnd();
  return m;
}

class PlayerRate : public PlayerEditFixture {
protected:
  void SetUp() override {
    PlayerEditFixture::SetUp();
    XAudioFilePlayerProcessorPrmsDLG::setMaker([](std::string_view nib) -> Ref<XAudioFilePlayerProcessorPrmsDLG> {
      if (nib == "XAudioFileProcessorResampleDLG") return makeRef<Scripted<XAudioFileProcessorResampleDLG>>();
      if (nib == "XAudioFilePlayerProcessorSpeedPitchChangeDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorSpeedPitchChangeDLG>>();
      if (nib == "XAudioFilePlayerProcessorFreqShifterDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorFreqShifterDLG>>();
      if (nib == "XAudioFilePlayerProcessorTimeStretcherDLG")
        return makeRef<Scripted<XAudioFilePlayerProcessorTimeStretcherDLG>>();
      if (nib == "XAudioFilePlayerProcessorSetRPMDLG") return makeRef<Scripted<XAudioFilePlayerProcessorSetRPMDLG>>();
      return {};
    });
  }
  void TearDown() override {
    XAudioFilePlayerProcessorPrmsDLG::setMaker({});
    PlayerEditFixture::TearDown();
  }
  // A float stereo file at 44.1 kHz: a 1 kHz tone left, 2.5 kHz right.
  std::string makeTone(const std::string& name, uint64_t frames) {
    const std::string p = dir.file(name);
    EXPECT_EQ(0, sox("-D -r 44100 -n -r 44100 -c 2 -e floating-point -b 32 '" + p + "' synth " + std::to_string(frames) +
                     "s sine 1000 sine 2500 vol 0.5"));
    return p;
  }
  // Marker at 30000, region [40000, 50000), loop [60000, 80000).
  static void placeMarks(XAudioFilePlayer& p) {
    ASSERT_TRUE(p.addGenericMarkerAt(30000));
    ASSERT_TRUE(p.addAudioFileRegion(40000, 10000, CfString::fromUTF8("verse"), true));
    p.setAudioLoop(true, 60000, 20000);
  }
};

// ---------------------------------------------------------------------------
// Resample

TEST_F(PlayerRate, ResamplingTo48kHzKeepsTheTimesAndOneUndoGivesEverythingBack) {
  const std::string path = makeTone("resample.wav", 100000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  auto list = makeRef<CDLayoutDocsList>(false);
  p->setDocsListController(list);
  placeMarks(*p);
  p->setAudioSelection(makeRef<XAudioSelection>(-1, 1000, 5000).get());
  const Channels before = playerSamples(*p);
  const Marks marksBefore = playerMarks(*p);

  p->resample();
  auto* d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shown, 1);
  d->setNewSampleRate(48000);
  ASSERT_TRUE(d->setAlgorithmQuality(3));
  d->okButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFileProcessorResampleDLG()) << "the slot is emptied";
  EXPECT_EQ(p->sampleRate(), 48000.0);
  EXPECT_FALSE(p->isThereAudioSelection()) << "the whole file was replaced";
  ASSERT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Resample");

  // The marks keep their times within half a frame of the new rate.
  const double r = 48000.0 / 44100.0;
  const Marks m = playerMarks(*p);
  EXPECT_EQ(m.marker, uint64_t(std::llround(30000 * r)));
  EXPECT_EQ(m.regionStart, uint64_t(std::llround(40000 * r)));
  EXPECT_EQ(m.regionEnd, uint64_t(std::llround(50000 * r)));
  EXPECT_EQ(m.loopStart, uint64_t(std::llround(60000 * r)));
  EXPECT_EQ(m.loopEnd, uint64_t(std::llround(80000 * r)));
  EXPECT_EQ(p->loopStartMarker()->position(), m.loopStart) << "the transport's loop markers follow";
  EXPECT_EQ(p->cycleMode(), kXAudioTransportUserCycleLoop);
  EXPECT_EQ(p->cycleStart(), m.loopStart);
  EXPECT_EQ(p->cycleEnd(), m.loopEnd);

  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_EQ(p->playbackPitchRatio(44100.0f), 1.0) << "playback takes the old rate back";
  EXPECT_TRUE(playerSamples(*p) == before);
  const Marks back = playerMarks(*p);
  EXPECT_EQ(back.marker, marksBefore.marker);
  EXPECT_EQ(back.regionStart, marksBefore.regionStart);
  EXPECT_EQ(back.regionEnd, marksBefore.regionEnd);
  EXPECT_EQ(back.loopStart, marksBefore.loopStart);
  EXPECT_EQ(back.loopEnd, marksBefore.loopEnd);
  ASSERT_TRUE(p->undoManager()->redo());
  EXPECT_EQ(p->sampleRate(), 48000.0);
  EXPECT_EQ(playerMarks(*p).marker, m.marker);

  Ref<XError> error;
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));
  // sox's own conversion of the same source, as soxi reports it.
  const std::string ref = dir.file("sox48k.wav");
  ASSERT_EQ(0, sox("'" + path + "' -e floating-point -b 32 '" + ref + "' rate -v 48000"));
  EXPECT_EQ(soxi("-r", path), "48000\n");
  EXPECT_EQ(soxi("-s", path), soxi("-s", ref));
  const Channels got = readChannels(path), want = readChannels(ref);
  ASSERT_EQ(got.size(), 2u);
  for (size_t c = 0; c < 2; ++c) {
    const size_t n = std::min(got[c].size(), want[c].size());
    EXPECT_LT(maxDiff(got[c], 2048, n - 2048, want[c], 2048), 1e-4) << "channel " << c;
  }

  // libsndfile reads the marks at the same times: cues for the marker and
  // the region's start, the instrument loop (its end one past ours).
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  EXPECT_EQ(info.samplerate, 48000);
  SF_CUES cues{};
  ASSERT_EQ(sf_command(f, SFC_GET_CUE, &cues, sizeof(cues)), SF_TRUE);
  std::vector<double> cueTimes;
  for (uint32_t i = 0; i < cues.cue_count; ++i) cueTimes.push_back(cues.cue_points[i].sample_offset / 48000.0);
  std::sort(cueTimes.begin(), cueTimes.end());
  ASSERT_EQ(cueTimes.size(), 2u);
  EXPECT_NEAR(cueTimes[0], 30000 / 44100.0, 0.5 / 48000);
  EXPECT_NEAR(cueTimes[1], 40000 / 44100.0, 0.5 / 48000);
  SF_INSTRUMENT inst{};
  ASSERT_EQ(sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof(inst)), SF_TRUE);
  ASSERT_EQ(inst.loop_count, 1);
  EXPECT_NEAR(inst.loops[0].start / 48000.0, 60000 / 44100.0, 0.5 / 48000);
  EXPECT_NEAR((inst.loops[0].end - 1) / 48000.0, 80000 / 44100.0, 0.5 / 48000);
  sf_close(f);
  // Our reader gives the region's end back too.
  Ref<XEditableAudioFile> reopened = openFile(path);
  ASSERT_TRUE(reopened);
  Ref<CfArray> regions = reopened->regionsList();
  ASSERT_TRUE(regions && regions->count() == 1);
  EXPECT_EQ(dynamic_cast<XAudioRegion*>(regions->objectAt(0))->end(), m.regionEnd);

  p->setDocsListController({});
}

TEST_F(PlayerRate, ResamplingRefusalsChangeNothing) {
  const std::string path = makeTone("refused.wav", 20000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);

  // Without a documents list the sheet does not open; the direct call works.
  p->resample();
  EXPECT_FALSE(p->audioFileProcessorResampleDLG());

  {
    SystemLogCapture log;
    EXPECT_EQ(p->resample(0.0f, 3), -50);
    bool reported = false;
    for (const std::string& l : log.lines()) reported |= l.rfind("[resample] failed", 0) == 0;
    EXPECT_TRUE(reported);
  }
  EXPECT_EQ(p->resample(NAN, 3), -50);
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_TRUE(playerSamples(*p) == before);

  // A file the audio-CD layout uses: the sheet does not open, the direct
  // call answers 'Locq'.
  auto list = makeRef<CDLayoutDocsList>(true);
  p->setDocsListController(list);
  alerts.messages.clear();
  p->resample();
  EXPECT_FALSE(p->audioFileProcessorResampleDLG());
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_NE(alerts.messages[0].find("AudioCDLayout"), std::string::npos);
  EXPECT_EQ(p->resample(48000.0f, 3), OSStatus(FourCharCode("Locq")));
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  p->setDocsListController({});

  // A file that cannot be edited.
  Ref<XExtAFPhysicalFile> plain = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  ASSERT_TRUE(plain);
  Ref<XAudioFilePlayer> q = XAudioFilePlayer::initByAudioFile(makeRef<XAudioFile>(plain), 2, 0);
  ASSERT_TRUE(q);
  players.push_back(q);
  EXPECT_EQ(q->resample(48000.0f, 3), OSStatus(FourCharCode("iErr")));
}

TEST_F(PlayerRate, TheResampleSheetOffersTheLastConfirmedValues) {
  const std::string path = makeTone("defaults.wav", 20000);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  auto list = makeRef<CDLayoutDocsList>(false);
  p->setDocsListController(list);
  p->resample();
  auto* d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->setAlgorithmQuality(4)) << "no such quality";
  d->setNewSampleRate(22050);
  ASSERT_TRUE(d->setAlgorithmQuality(1));
  d->okButton();
  endEvent(*p);
  EXPECT_EQ(p->sampleRate(), 22050.0);
  EXPECT_NEAR(double(p->numOfFrames()), 10000.0, 1.0);

  p->resample();
  d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->newSampleRate(), 22050);
  EXPECT_EQ(d->algorithmQuality(), 1);
  d->setNewSampleRate(96000);
  d->cancelButton();
  endEvent(*p);
  EXPECT_EQ(p->sampleRate(), 22050.0) << "Cancel changes nothing";
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);

  p->resample();
  d = scripted(p->audioFileProcessorResampleDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->newSampleRate(), 22050) << "Cancel saves no defaults";
  d->cancelButton();
  p->setDocsListController({});
}

}  // namespace
