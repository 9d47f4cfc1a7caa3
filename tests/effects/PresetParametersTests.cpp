// The numbers of a built-in effect's preset as named values, the generic
// form of the effect sheet: names, what is left out, and writes that reach
// the effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/XAudioEffectPresetParameters.h"
#include "effects/XBREVEffectDelay.h"

namespace {

// Keeps the order of entries(), so a position found in the names is also the index for entries()
// and setValue().
std::vector<std::string> namesOf(const XAudioEffectPresetParameters& p) {
  std::vector<std::string> out;
  for (const auto& e : p.entries()) out.push_back(e.name);
  return out;
}

}  // namespace

TEST(PresetParameters, ListThePresetsNumbersAndWriteThemBackThroughThePreset) {
  auto delay = makeRef<XBREVEffectDelay>(2, 2, 2000);
  delay->setSampleRate(44100);
  XAudioEffectPresetParameters form(*delay);
  const std::vector<std::string> names = namesOf(form);
  const std::vector<std::string> lines = {"dataArray 1 delayTimeAsSamples",  "dataArray 1 delayFeedbackGain",
                                          "dataArray 1 delayFeedbackHFDump", "dataArray 2 delayTimeAsSamples",
                                          "dataArray 2 delayFeedbackGain",   "dataArray 2 delayFeedbackHFDump"};
  // Checks presence only; the form may list further numbers.
  for (const std::string& n : lines) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  // find() gives 0 only for a name that begins with "numOf"; the same text further inside a name
  // is allowed.
  for (const std::string& n : names) EXPECT_NE(n.find("numOf"), 0u) << "a count is the preset's shape: " << n;

  // The names count the lines from 1 and the effect's accessors from 0, so "dataArray 2" is read
  // back with delayFeedbackGain(1).
  const auto at = size_t(std::find(names.begin(), names.end(), "dataArray 2 delayFeedbackGain") - names.begin());
  EXPECT_DOUBLE_EQ(form.entries()[at].value, delay->delayFeedbackGain(1));
  // 0.125 is exact in float and in double, so the comparisons hold whichever width stores it.
  EXPECT_EQ(form.setValue(at, 0.125), 0);
  EXPECT_DOUBLE_EQ(delay->delayFeedbackGain(1), 0.125);
  EXPECT_DOUBLE_EQ(form.entries()[at].value, 0.125);
  EXPECT_DOUBLE_EQ(delay->delayFeedbackGain(0), 0.32) << "the other line keeps its value";
  // The size is the first index past the end.
  EXPECT_EQ(form.setValue(names.size(), 1.0), kCXErrParam);
}
