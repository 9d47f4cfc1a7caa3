// A plug-in state's Turtle text restored into MDA DubDelay, then one block
// run: besides no crash, every control must stay within its port's range and
// every sample that leaves the plug-in must be a finite number.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "platform/audiounit/LV2Instance.h"

int brevFuzzLv2State(const uint8_t* data, size_t size) {
  static std::unique_ptr<LV2Instance> unit = [] {
    int32_t status = 0;
    return LV2Instance::open("http://drobilla.net/plugins/mda/DubDelay", 44100.0, &status);
  }();
  if (!unit) return 0;  // mda-lv2 is not installed
  unit->restoreState(std::string(reinterpret_cast<const char*>(data), size));
  const auto& controls = unit->controls();
  for (uint32_t c = 0; c < controls.size(); ++c)
    if (controls[c].admit(unit->controlValue(c)) != unit->controlValue(c)) std::abort();
  for (uint32_t i = 0; i < unit->numOfAudioInputs(); ++i)
    for (uint32_t f = 0; f < 64; ++f) unit->inputBuffer(i)[f] = f % 2 ? 0.5f : -0.5f;
  unit->run(64);
  for (uint32_t o = 0; o < unit->numOfAudioOutputs(); ++o)
    for (uint32_t f = 0; f < 64; ++f)
      if (!std::isfinite(unit->outputBuffer(o)[f])) std::abort();
  return 0;
}
