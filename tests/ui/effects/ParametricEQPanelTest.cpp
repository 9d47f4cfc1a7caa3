// The "Parametric EQ" editor driven in its slot's window: knob drags and
// typed values reach the band they belong to, every band redraws from the
// effect, and a band set by its knobs changes a sine as sox's equalizer does.

#include <gtest/gtest.h>

#include <QLabel>
#include <QtTest/QTest>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"
#include "ui/effects/XBREVEffectParametricFilterBankGUI.h"
#include "ui/effects/XBREVEffectParametricFilterGUI.h"
#include "ui/effects/XBREVEffectParametricFilterGUIController.h"

namespace {

using paneltest::app;
using paneltest::keepScreenshot;

// What the fields show, from the effect's stored normalised values.
QString gainText(double g) { return QString::asprintf("%0.1f", g > 0.48 && g < 0.52 ? 0.0 : (2 * g - 1) * 18); }
// Maps 0..1 onto a Q of 0.5..15, so 0.5 shows as 7.75.
QString qText(double q) { return QString::asprintf("%0.2f", 0.5 + 14.5 * q); }

// Whole and fraction parts of a decimal text, as the editor takes them.
void typeDecimal(XTextControl* field, const QString& text) {
  // "4.25" is typed as "4" and "25". Without a point the fraction is a null string, which typeInto
  // takes as leaving the fraction box alone.
  const qsizetype dot = text.indexOf('.');
  paneltest::typeInto(field, dot < 0 ? text : text.left(dot), dot < 0 ? QString() : text.mid(dot + 1));
}

// Steps of 10 pixels, so the distances used here divide evenly and the last move ends where the
// button is released.
void dragKnob(QWidget* knob, int dy) { paneltest::drag(knob, dy, 10); }

class ParametricEQPanel : public paneltest::SlotWindow {
protected:
  void SetUp() override {
    // The base installs the editor window and its views, which open() needs in order to find a
    // window for the effect.
    SlotWindow::SetUp();
    window = open(1);
    ASSERT_TRUE(window);
    eq = refCast<XBREVEffectParametricFilterBank>(slot->audioEffect());
    ASSERT_TRUE(eq);
    for (int n = 1; n <= 6; ++n) {
      // Containers and titles count from 1, while bands and the effect's getters count from 0:
      // "container1" becomes bands[0].
      auto* c = window->findChild<QWidget*>(QStringLiteral("container%1").arg(n));
      ASSERT_TRUE(c) << n;
      auto* title = c->findChild<QLabel*>(QStringLiteral("bandIDText"));
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), QStringLiteral("Band %1").arg(n));
      bands.push_back(c);
    }
  }
  template <class T>
  T* in(int band, const char* name) const {
    // Control names repeat in each band, so the search is confined to that band's container.
    return bands[band]->findChild<T*>(QString::fromLatin1(name));
  }
  // Every band's three fields show the effect's values.
  void expectAllBandsShowTheEffect() const {
    for (uint32_t b = 0; b < 6; ++b) {
      EXPECT_EQ(in<XSliderTextField>(b, "gainControlValue")->title(), gainText(eq->eqFilterGainNormalizedValue(b)))
          << b;
      EXPECT_EQ(in<XSliderTextField>(b, "qControlValue")->title(), qText(eq->eqFilterQNormalizedValue(b))) << b;
      // The field covers 20 to 16000 Hz, so the effect's value is limited to that before
      // comparing. It shows whole hertz with the fraction cut off, hence the tolerance of 1.
      const double hz = std::clamp(eq->eqFilterFreqHzValue(b), 20.0, 16000.0);
      EXPECT_NEAR(in<XSliderTextField>(b, "freqControlValue")->title().toDouble(), hz, 1.0) << b;
    }
  }

  QWidget* window = nullptr;
  Ref<XBREVEffectParametricFilterBank> eq;
  std::vector<QWidget*> bands;
};

TEST_F(ParametricEQPanel, KnobDragsSetTheirBandAloneAndEveryBandRedraws) {
  eq->setSampleRate(44100.0);
  auto* gain = in<XImageCircularSlider>(2, "gainControl");
  ASSERT_EQ(gain->knobsArray().size(), 129);
  // The knob turns in dB, a hundredth a pixel; near 0 dB the band is flat.
  dragKnob(gain, -50);
  // 50 pixels make 0.5 dB, a normalised 0.5 + 0.5 / 36 = 0.514. That lies between 0.48 and 0.52,
  // where the gain counts as exactly 0.
  EXPECT_EQ(eq->eqFilterGaindBValue(2), 0.0);
  EXPECT_EQ(in<XSliderTextField>(2, "gainControlValue")->title(), "0.0");
  // The knob keeps the 0.5 dB it turned inside the flat zone, so 250 more pixels bring it to 3.0
  // dB, or about 0.583 normalised.
  dragKnob(gain, -250);
  const double g = eq->eqFilterGainNormalizedValue(2);
  EXPECT_NEAR(g, gain->normalizedValue(), 1e-12);
  EXPECT_NEAR(eq->eqFilterGaindBValue(2), (2 * g - 1) * 18, 1e-9);
  EXPECT_NEAR(eq->eqFilterGaindBValue(2), 3.0, 1e-9);
  dragKnob(in<XImageCircularSlider>(4, "qControl"), 20);
  EXPECT_NEAR(eq->eqFilterQValue(4), 0.5 + 14.5 * in<XImageCircularSlider>(4, "qControl")->normalizedValue(), 1e-9);
  // The gain of these bands was not touched, so it must still be at the middle, 0 dB.
  for (uint32_t b : {0u, 1u, 3u, 5u}) EXPECT_NEAR(eq->eqFilterGainNormalizedValue(b), 0.5, 1e-12) << b;
  expectAllBandsShowTheEffect();
  // The frequency travels through the seven-point table.
  auto* freq = in<XImageCircularSlider>(0, "freqControl");
  dragKnob(freq, -20);
  const double pos = freq->normalizedValue();
  const double table[7] = {20, 200, 1000, 2000, 4000, 10000, 16000};
  // Six equal segments join the seven points. Position 0.25 gives 1.5, so segment 1 and 200 + 0.5
  // * 800 = 600 Hz. The cap at 5 keeps position 1.0 in the last segment, as table[seg + 1] would
  // otherwise read past the end.
  const int seg = std::min(5, static_cast<int>(pos * 6));
  const double want = table[seg] + (pos * 6 - seg) * (table[seg + 1] - table[seg]);
  EXPECT_NEAR(eq->eqFilterFreqHzValue(0), want, 1e-6);
  EXPECT_EQ(in<XSliderTextField>(0, "freqControlValue")->title(), QString::asprintf("%d", static_cast<int>(want)));
  keepScreenshot(window, "parametric-eq-panel");
}

TEST_F(ParametricEQPanel, TypedValuesAreClippedToTheKnobsAndReachTheEffect) {
  eq->setSampleRate(48000.0);
  struct Case {
    const char* field;
    const char* typed;
    // Each case names the getter to read back, so one loop can check frequency, gain and Q.
    double (XBREVEffectParametricFilterBank::*read)(uint32_t) const;
    double want;
  };
  // Values beyond a knob's range land on its nearest end instead of being refused: 5 Hz becomes
  // 20, -40 dB becomes -18 and a Q of 99 becomes 15.
  const Case cases[] = {
      {"freqControlValue", "50000", &XBREVEffectParametricFilterBank::eqFilterFreqHzValue, 16000},
      {"freqControlValue", "5", &XBREVEffectParametricFilterBank::eqFilterFreqHzValue, 20},
      {"freqControlValue", "1500", &XBREVEffectParametricFilterBank::eqFilterFreqHzValue, 1500},
      {"gainControlValue", "6", &XBREVEffectParametricFilterBank::eqFilterGaindBValue, 6},
      {"gainControlValue", "-40", &XBREVEffectParametricFilterBank::eqFilterGaindBValue, -18},
      {"qControlValue", "4.25", &XBREVEffectParametricFilterBank::eqFilterQValue, 4.25},
      {"qControlValue", "99", &XBREVEffectParametricFilterBank::eqFilterQValue, 15},
  };
  for (const Case& c : cases) {
    typeDecimal(in<XSliderTextField>(1, c.field), QString::fromLatin1(c.typed));
    EXPECT_NEAR(((*eq).*c.read)(1), c.want, 1e-6) << c.field << " " << c.typed;
    EXPECT_TRUE(std::isfinite(((*eq).*c.read)(1)));
  }
  expectAllBandsShowTheEffect();
}

TEST_F(ParametricEQPanel, ResetPresetAndSampleRateRedrawAnOpenPanel) {
  eq->setSampleRate(44100.0);
  eq->setEqFilterFreqValue(3, 1000.0);
  eq->setEqFilterGainNormalizedValue(3, 0.9);
  // Taken while band 3 is at 0.9 (14.4 dB) and before the reset, so that restoring it later makes
  // a visible change.
  Ref<CfDictionary> preset = eq->currentEffectPreset();
  eq->setSampleRate(88200.0);
  // Moving another band redraws them all.
  dragKnob(in<XImageCircularSlider>(0, "qControl"), -20);
  // Band 3 was changed directly on the effect, so its fields agree only if moving band 0's knob
  // redraws it too.
  expectAllBandsShowTheEffect();
  // Nothing is called on the panel here or for the preset below; the effect's own change has to
  // reach the open fields.
  eq->reset();
  expectAllBandsShowTheEffect();
  EXPECT_EQ(in<XSliderTextField>(3, "gainControlValue")->title(), "0.0");
  ASSERT_TRUE(preset);
  eq->setCurrentEffectPreset(preset.get());
  EXPECT_EQ(in<XSliderTextField>(3, "gainControlValue")->title(), gainText(0.9));
  expectAllBandsShowTheEffect();
  // The common buttons act on the whole effect.
  QTest::mouseClick(window->findChild<XButton*>(QStringLiteral("resetBtn")), Qt::LeftButton);
  EXPECT_EQ(in<XSliderTextField>(3, "gainControlValue")->title(), "0.0");
}

// RMS in dB of the second half of a block (past the filter's settling).
double rmsDB(const std::vector<float>& x) {
  double s = 0;
  // Squares are summed in double to keep precision over thousands of samples. The block must not
  // be empty, since the sum is divided by the number of samples counted.
  for (size_t i = x.size() / 2; i < x.size(); ++i) s += double(x[i]) * x[i];
  // The mean square is not rooted, so the factor is 10 and not 20. Subtracting the half gives the
  // right count for odd sizes too: 5 samples start at index 2 and count 3.
  return 10 * std::log10(s / double(x.size() - x.size() / 2));
}

// RMS in dB of a quarter-scale 1 kHz sine through a sox effect, past its first half second.
double soxRmsDB(const std::string& effect) {
  brevtest::TempDir dir;
  const std::string wav = dir.file("sine.wav");
  std::string out;
  // At a quarter of full scale the sine has about 12 dB of room for a boost. sox prints its stats
  // on the error stream, so that is joined to the captured output. An empty effect measures the
  // plain sine.
  brevtest::RunCommand("sox -n -r 44100 -c 1 -b 32 -e float '" + wav + "' synth 1 sine 1000 vol 0.25 " + effect +
                           " trim 0.5 && sox '" + wav + "' -n stats 2>&1",
                       &out);
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("RMS lev dB", 0) == 0) return std::stod(l.substr(10));
  // Reached when sox printed no such line. NAN fails the EXPECT_NEAR it ends up in, so a missing
  // or failing sox can't pass unnoticed.
  return NAN;
}

TEST_F(ParametricEQPanel, ABandSetByItsKnobsChangesASineAsSoxsEqualizerDoes) {
  eq->setSampleRate(44100.0);
  typeDecimal(in<XSliderTextField>(0, "freqControlValue"), "1000");
  // 500 pixels at a hundredth of a dB each raise the band by about 5 dB.
  dragKnob(in<XImageCircularSlider>(0, "gainControl"), -500);
  dragKnob(in<XImageCircularSlider>(0, "qControl"), -10);
  // The settings are read back from the fields, so sox is given the numbers a user would see,
  // rounding included.
  const double hz = in<XSliderTextField>(0, "freqControlValue")->title().toDouble();
  const double gainDB = in<XSliderTextField>(0, "gainControlValue")->title().toDouble();
  const double q = in<XSliderTextField>(0, "qControlValue")->title().toDouble();
  ASSERT_NEAR(hz, 1000, 1);
  ASSERT_GT(gainDB, 3.0);
  const uint32_t n = 44100;
  std::vector<float> left(n), right(n);
  // The sine sits at the band's centre, where an equalizer band applies its full gain whatever its
  // Q. That is why the level change can be compared with gainDB itself.
  for (uint32_t i = 0; i < n; ++i) left[i] = right[i] = float(std::sin(2 * M_PI * 1000.0 * i / 44100.0));
  // Measured first because the processing below overwrites the samples.
  const double before = rmsDB(left);
  // 44100 frames make 86 blocks of 512 and a last one of 68, so a short final block is covered as
  // well.
  paneltest::processInBlocks(*eq, left, right, 512);
  const double measured = rmsDB(left) - before;
  EXPECT_NEAR(measured, gainDB, 0.5);
  // Subtracting the plain sine's level cancels the different input scales, full here and a quarter
  // in sox. The q after the second number tells sox that the width is given as a Q.
  const double sox = soxRmsDB(QString::asprintf("equalizer %g %gq %g", hz, q, gainDB).toStdString()) - soxRmsDB("");
  EXPECT_NEAR(measured, sox, 0.5);
}

}  // namespace
