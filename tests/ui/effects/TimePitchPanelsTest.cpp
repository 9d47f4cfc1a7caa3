// The pitch-shifter and time-stretcher panels in a plain window, bound as
// their dialogs bind them: the slider tables, typed ratios, semitones,
// rates, tempi and lengths tied by rate, the overlap buttons acting as one
// radio set, entries that are not finite changing nothing, and the settings
// reaching the sound through the time-and-pitch units.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/XUtilities.h"
#include "audiofile/XSampleGiver.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XBREVEffectAUPitchShifterGUI.h"
#include "ui/effects/XBREVEffectAUTimeStretcherGUI.h"

namespace {

using paneltest::typeInto;

constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 512;

// A 1 kHz sine at half scale for `frames`, then silence.
class SineGiver : public CfObject, public XSampleGiver {
public:
  explicit SineGiver(uint64_t frames) : frames_(frames) {}
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t c = 0; c < ch; ++c)
      for (uint32_t i = 0; i < frames; ++i)
        b[c][i] = pos + i < frames_ ? 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(pos + i) / kRate)) : 0.0f;
    return frames;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prev) override { return prev; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }

private:
  uint64_t frames_;
};

class TimePitchPanels : public paneltest::PlayerFixture {
protected:
  void TearDown() override {
    for (auto& e : effects) e->dispose();
    effects.clear();
    paneltest::PlayerFixture::TearDown();
  }
  template <class Effect>
  Ref<Effect> make() {
    auto e = makeRef<Effect>(2, float(kRate));
    e->setIsON(true);
    effects.push_back(e);
    return e;
  }
  static QString text(QWidget* w, const char* name) {
    if (auto* l = w->findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
    if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name))) return e->text();
    ADD_FAILURE() << name;
    return {};
  }
  // Channel 0 of `total` frames pulled in blocks.
  static std::vector<float> pull(XBREVEffect& effect, size_t total) {
    std::vector<float> out, l(kBlock), r(kBlock);
    float* at[2] = {l.data(), r.data()};
    while (out.size() < total) {
      const uint32_t got = effect.XSampleGiverGive(nullptr, at, 2, kBlock, out.size(), false);
      if (got == 0) break;
      out.insert(out.end(), l.begin(), l.begin() + got);
    }
    return out;
  }
  // numpy's strongest bin of x[from, from + n), as a frequency, and the bin width.
  std::pair<double, double> peakHz(const std::vector<float>& x, size_t from, size_t n) {
    const std::string raw = dir.file("peak.f32");
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(x.data() + from), std::streamsize(n * 4));
    std::string answer;
    EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -c \"import numpy as np\n"
                                      "a = np.fromfile('" +
                                          raw +
                                          "', dtype=np.float32)\n"
                                          "print(int(np.argmax(np.abs(np.fft.rfft(a)))))\"",
                                      &answer));
    return {std::atoi(answer.c_str()) * kRate / double(n), kRate / double(n)};
  }
  // The frame after the last one louder than a quarter of the tone.
  static size_t toneEnd(const std::vector<float>& x) {
    for (size_t i = x.size(); i > 0; --i)
      if (std::abs(x[i - 1]) > 0.25f) return i;
    return 0;
  }

  std::vector<Ref<XBREVEffect>> effects;
  std::vector<Ref<SineGiver>> givers;
};

QString ratioText(double semitones) { return QString::asprintf("%02.2f", std::exp2(semitones / 12.0)); }

TEST_F(TimePitchPanels, PitchShifterSliderFieldsAndStepperSetThePitchInSemitones) {
  paneltest::ShownPanel<XBREVEffectAUPitchShifterGUI> shown;
  auto effect = make<XBREVEffectAUPitchShifter>();
  effect->setPitch(0.0f);
  shown.show(effect);
  XBREVEffectAUPitchShifterGUI& p = *shown.panel;
  QWidget* w = shown.window.get();
  auto expectShown = [&](double s) {
    EXPECT_NEAR(effect->pitch(), s * 100.0, 1e-3);
    EXPECT_EQ(text(w, "ratioSliderValueText"), ratioText(s));
    EXPECT_EQ(text(w, "semitonesValueText"), QString::asprintf("%+02.1f", s));
    EXPECT_EQ(p.semitonesValueStepper()->value(), int(std::lround(s)));
    EXPECT_NEAR(p.ratioSlider()->tableValue(), s, 1e-4);
    EXPECT_NEAR(p.ratioValue(), s, 1e-4);
  };
  // The slider: -12 at the left, 0 in the middle, +12 at the right.
  for (auto [pos, s] : {std::pair{1.0, 12.0}, std::pair{0.5, 0.0}, std::pair{0.25, -6.0}, std::pair{0.0, -12.0}}) {
    p.ratioSlider()->setNormalizedValue(pos);
    p.ratioSlider()->sendAction();
    expectShown(s);
  }
  // Typed values; the editor of the semitone field starts without a sign.
  struct Typed {
    XTextControl* field;
    const char* whole;
    const char* fraction;
    double semitones;
  };
  for (const Typed& t :
       {Typed{p.ratioSliderValueCntrl(), "2", "00", 12.0}, Typed{p.semitonesValueCntrl(), "30", "0", 12.0},
        Typed{p.ratioSliderValueCntrl(), "0", "00", -12.0}, Typed{p.semitonesValueCntrl(), "7", "0", 7.0},
        Typed{p.ratioSliderValueCntrl(), "1", "50", 12.0 * std::log2(1.5)}}) {
    typeInto(t.field, t.whole, t.fraction);
    SCOPED_TRACE(t.whole);
    expectShown(t.semitones);
  }
  effect->setPitch(1200.0f);
  EXPECT_EQ(text(w, "ratioSliderValueText"), "2.00");
  EXPECT_EQ(text(w, "semitonesValueText"), "+12.0");
  EXPECT_EQ(p.textControlStringValue(p.semitonesValueCntrl()).value(), "12.0");
  // The stepper moves a semitone a click.
  effect->setPitch(300.0f);
  QTest::keyClick(p.semitonesValueStepper(), Qt::Key_Down);
  expectShown(2.0);
  // Not finite: nothing.
  for (const char* bad : {"nan", "inf", "-inf"}) {
    p.textControlDone(p.ratioSliderValueCntrl(), QString::fromLatin1(bad));
    p.textControlDone(p.semitonesValueCntrl(), QString::fromLatin1(bad));
    p.setRatioValue(std::nanf(""));
    EXPECT_NEAR(effect->pitch(), 200.0f, 1e-3) << bad;
  }
  paneltest::keepScreenshot(w, "pitch-shifter-panel");
}

TEST_F(TimePitchPanels, OverlapButtonsActAsOneRadioSet) {
  auto shifter = make<XBREVEffectAUPitchShifter>();
  auto stretcher = make<XBREVEffectAUTimeStretcher>();
  paneltest::ShownPanel<XBREVEffectAUPitchShifterGUI> a;
  paneltest::ShownPanel<XBREVEffectAUTimeStretcherGUI> b;
  a.show(shifter);
  b.show(stretcher);
  auto check = [](auto& panel, XBREVEffectAUWrapper& effect) {
    for (uint32_t o : XBREVEffectOverlapButtons::kOverlaps) {
      QTest::mouseClick(panel.overlapButton(o), Qt::LeftButton);
      EXPECT_EQ(effect.overlap(), o);
      for (uint32_t other : XBREVEffectOverlapButtons::kOverlaps)
        EXPECT_EQ(panel.overlapButton(other)->state(), other == o ? 1 : 0) << o << " " << other;
    }
    // A value on no button leaves all six off.
    panel.setOverlap(3);
    EXPECT_EQ(effect.overlap(), 3u);
    for (uint32_t o : XBREVEffectOverlapButtons::kOverlaps) EXPECT_EQ(panel.overlapButton(o)->state(), 0) << o;
    panel.setOverlap(100);
    EXPECT_EQ(effect.overlap(), 32u);
    EXPECT_EQ(panel.overlapButton(32)->state(), 1);
  };
  check(*a.panel, *shifter);
  check(*b.panel, *stretcher);
}

TEST_F(TimePitchPanels, TimeStretcherTiesRateTempoAndLength) {
  auto effect = make<XBREVEffectAUTimeStretcher>();
  effect->setRate(1.0f);
  effect->setBpmTempo(120.0f);
  effect->setSourceSampleRate(44100.0f);
  effect->setSourceFrameLength(441000);
  paneltest::ShownPanel<XBREVEffectAUTimeStretcherGUI> shown;
  shown.show(effect);
  XBREVEffectAUTimeStretcherGUI& p = *shown.panel;
  QWidget* w = shown.window.get();
  // What the panel shows for the effect's rate, computed as the panel must.
  auto expectShown = [&](float rate) {
    EXPECT_FLOAT_EQ(effect->rate(), rate);
    EXPECT_EQ(text(w, "rateSliderValueText"), QString::asprintf("%02.2f", double(rate)));
    const float d = rate * effect->bpmTempo();
    EXPECT_EQ(text(w, "destBPMValueText"), d >= 0 && d <= 300 ? QString::asprintf("%02.1f", double(d)) : "-");
    const auto m = uint64_t(float(441000) / rate);
    EXPECT_EQ(text(w, "destFrameLengthText"), QString::number(m));
    EXPECT_EQ(text(w, "destTimeLengthText"), QString::fromStdString(XUtilities::framesToTime(int64_t(m), 44100.0)));
    EXPECT_EQ(text(w, "sourceFrameLength"), "441000");
    EXPECT_EQ(text(w, "sourceTimeLength"), "00:00:10:000");
  };
  expectShown(1.0f);
  EXPECT_EQ(text(w, "sourceBPMValueText"), "120.0");
  // The worked example: 150 BPM is rate 1.25, 352800 frames, 8 s.
  typeInto(p.destBPMValueCntrl(), "150", "00");
  expectShown(1.25f);
  EXPECT_EQ(text(w, "destBPMValueText"), "150.0");
  EXPECT_EQ(text(w, "destFrameLengthText"), "352800");
  EXPECT_EQ(text(w, "destTimeLengthText"), "00:00:08:000");
  // 882000 frames is rate 0.5 and 60 BPM.
  typeInto(p.destFrameLength(), "882000");
  expectShown(0.5f);
  EXPECT_EQ(text(w, "destBPMValueText"), "60.0");
  // A time length: 20 s is rate 0.5 again; 5 s is rate 2.
  typeInto(p.destTimeLength(), "00");
  expectShown(0.5f);  // 0 frames: ignored
  QTest::mouseClick(p.destTimeLength(), Qt::LeftButton);
  XTextControlEditorWindowController* e = p.destTimeLength()->editor();
  ASSERT_TRUE(e);
  for (auto [f, v] : {std::pair{e->text1(), "00"}, std::pair{e->text2(), "00"}, std::pair{e->text3(), "05"},
                      std::pair{e->text4(), "000"}}) {
    f->selectAll();
    QTest::keyClicks(f, QString::fromLatin1(v));
  }
  QTest::keyClick(e->text1(), Qt::Key_Return);
  expectShown(2.0f);
  // Limits: a rate of 0.01 is the least rate; a length under half the source the most.
  typeInto(p.rateSliderValueCntrl(), "0", "01");
  expectShown(0.03125f);
  typeInto(p.destFrameLength(), "100000");
  expectShown(2.0f);
  // The slider: 0.03125 at the left, 1 in the middle, 2 at the right.
  p.rateSlider()->setNormalizedValue(0.5);
  p.rateSlider()->sendAction();
  expectShown(1.0f);
  // The tempo stepper sets the rate for its tempo, its top twice the source's.
  EXPECT_EQ(p.destBPMStepper()->maximum(), 240);
  QTest::keyClick(p.destBPMStepper(), Qt::Key_Up);
  expectShown(121.0f / 120.0f);
  // Non-positive or non-finite lengths and tempi change nothing.
  for (const char* bad : {"nan", "inf", "0", "-5"}) {
    p.textControlDone(p.destFrameLength(), QString::fromLatin1(bad));
    EXPECT_FLOAT_EQ(effect->rate(), 121.0f / 120.0f) << bad;
  }
  for (const char* bad : {"nan", "inf", "-inf"}) {
    for (XTextControl* f : {p.rateSliderValueCntrl(), p.destBPMValueCntrl(), p.sourceBPMValueCntrl()})
      p.textControlDone(f, QString::fromLatin1(bad));
    p.setDestBpmValue(std::nanf(""));
    p.setRateValue(std::nanf(""));
    EXPECT_FLOAT_EQ(effect->rate(), 121.0f / 120.0f) << bad;
    EXPECT_FLOAT_EQ(effect->bpmTempo(), 120.0f) << bad;
  }
  paneltest::keepScreenshot(w, "time-stretcher-panel");
}

TEST_F(TimePitchPanels, TimeStretcherTempoTextsAndAMissingSourceTempo) {
  auto effect = make<XBREVEffectAUTimeStretcher>();
  effect->setRate(1.0f);
  effect->setSourceSampleRate(44100.0f);
  effect->setSourceFrameLength(44100);
  paneltest::ShownPanel<XBREVEffectAUTimeStretcherGUI> shown;
  shown.show(effect);
  XBREVEffectAUTimeStretcherGUI& p = *shown.panel;
  QWidget* w = shown.window.get();
  struct Case {
    float source, rate;
    const char *sourceText, *destText;
  };
  for (const Case& c : {Case{0.0f, 1.0f, "0.0", "0.0"}, Case{350.0f, 0.5f, "-", "175.0"}, Case{-10.0f, 1.0f, "-", "-"},
                        Case{200.0f, 2.0f, "200.0", "-"}}) {
    effect->setBpmTempo(c.source);
    effect->setRate(c.rate);
    EXPECT_EQ(text(w, "sourceBPMValueText"), c.sourceText) << c.source;
    EXPECT_EQ(text(w, "destBPMValueText"), c.destText) << c.source;
  }
  // Without a source tempo the stepper's top is 0 and typed tempi do nothing.
  effect->setBpmTempo(0.0f);
  effect->setRate(1.0f);
  EXPECT_EQ(p.destBPMStepper()->maximum(), 0);
  typeInto(p.destBPMValueCntrl(), "90", "0");
  EXPECT_FLOAT_EQ(effect->rate(), 1.0f);
  // The source tempo is typed into its own field.
  typeInto(p.sourceBPMValueCntrl(), "100", "0");
  EXPECT_FLOAT_EQ(effect->bpmTempo(), 100.0f);
  EXPECT_EQ(text(w, "sourceBPMValueText"), "100.0");
}

TEST_F(TimePitchPanels, TypedSettingsReachTheSound) {
  // A 1 kHz sine through the shifter set by typed semitones.
  for (const char* semitones : {"5", "-7"}) {
    SCOPED_TRACE(semitones);
    auto shifter = make<XBREVEffectAUPitchShifter>();
    givers.push_back(makeRef<SineGiver>(88200));
    shifter->setSampleGiver(CfRef::retain(givers.back().get()));
    paneltest::ShownPanel<XBREVEffectAUPitchShifterGUI> shown;
    shown.show(shifter);
    typeInto(shown.panel->semitonesValueCntrl(), semitones, "0");
    const std::vector<float> out = pull(*shifter, 88200);
    const auto [hz, bin] = peakHz(out, 16384, 32768);
    EXPECT_NEAR(hz, 1000.0 * std::exp2(std::atof(semitones) / 12.0), bin);
  }
  // The stretcher set to a typed length renders that length within a block.
  auto stretcher = make<XBREVEffectAUTimeStretcher>();
  givers.push_back(makeRef<SineGiver>(44100));
  stretcher->setSampleGiver(CfRef::retain(givers.back().get()));
  stretcher->setSourceSampleRate(44100.0f);
  stretcher->setSourceFrameLength(44100);
  paneltest::ShownPanel<XBREVEffectAUTimeStretcherGUI> shown;
  shown.show(stretcher);
  typeInto(shown.panel->destFrameLength(), "66150");
  EXPECT_NEAR(stretcher->rate(), 44100.0 / 66150.0, 1e-6);
  const std::vector<float> out = pull(*stretcher, 66150 + 44100);
  EXPECT_NEAR(double(toneEnd(out)), 66150.0, double(kBlock));
}

}  // namespace
