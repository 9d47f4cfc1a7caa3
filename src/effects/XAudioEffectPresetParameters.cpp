/*
 * Flattens an effect's preset dictionary into a numbered list of its numeric values and writes
 * single values back. The constructor takes the list once, and its order gives the indices
 * setValue() expects. A write goes into a freshly fetched preset, which is then handed to the
 * effect as a whole.
 */
#include "effects/XAudioEffectPresetParameters.h"

#include <cmath>

#include "core/CXException.h"
#include "effects/XAudioEffect.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"

namespace {

// Anything but a string key gives an empty text, which eachNumber() skips.
std::string keyText(const void* key) {
  auto* s = dynamic_cast<const CfString*>(static_cast<const CfObject*>(key));
  return s ? s->toUTF8() : std::string();
}

// Element counts such as "numOfBands" are left out, since changing one alone would contradict its
// array.
bool isCount(const std::string& key) { return key.rfind("numOf", 0) == 0; }

// The numbers of one dictionary, in its key order.
template <class Visit>
void eachNumber(const CfDictionary& d, Visit visit) {
  const std::vector<const void*> keys = d.keys(), values = d.values();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string key = keyText(keys[i]);
    if (key.empty() || isCount(key)) continue;
    visit(key, static_cast<const CfObject*>(values[i]));
  }
}

}  // namespace

// Goes one level deep: plain numbers get element -1, and numbers in an array of dictionaries keep
// their position. "gain" in the first element of "bands" is named "bands 1 gain" but stored with
// element 0.
XAudioEffectPresetParameters::XAudioEffectPresetParameters(XAudioEffect& effect)
    : effect_(Ref<XAudioEffect>::retain(&effect)) {
  Ref<CfDictionary> preset = effect.currentEffectPreset();
  if (!preset) return;
  eachNumber(*preset, [&](const std::string& key, const CfObject* value) {
    if (auto* n = dynamic_cast<const CfNumber*>(value)) {
      entries_.push_back({key, key, -1, {}, n->doubleValue(), !n->isFloat()});
      return;
    }
    auto* array = dynamic_cast<const CfArray*>(value);
    if (!array) return;
    for (size_t e = 0; e < array->count(); ++e)
      if (auto* d = dynamic_cast<const CfDictionary*>(array->objectAt(e)))
        eachNumber(*d, [&](const std::string& subKey, const CfObject* v) {
          if (auto* n = dynamic_cast<const CfNumber*>(v))
            entries_.push_back({key + " " + std::to_string(e + 1) + " " + subKey, key, int64_t(e), subKey,
                                n->doubleValue(), !n->isFloat()});
        });
  });
}

OSStatus XAudioEffectPresetParameters::setValue(size_t index, double value) {
  if (index >= entries_.size()) return kCXErrParam;
  Entry& entry = entries_[index];
  // Fetched anew so that values changed since the list was built are not overwritten with old
  // ones.
  Ref<CfDictionary> preset = effect_->currentEffectPreset();
  if (!preset) return kCXErrNilP;
  CfDictionary* holder = preset.get();
  std::string key = entry.key;
  if (entry.element >= 0) {
    auto* array = dynamic_cast<CfArray*>(preset->objectForKey(entry.key));
    // The array may have become shorter since then; a lost element ends in an error instead of a
    // read past its end.
    holder = array && size_t(entry.element) < array->count()
                 ? dynamic_cast<CfDictionary*>(array->objectAt(size_t(entry.element)))
                 : nullptr;
    key = entry.subKey;
  }
  if (!holder) return kCXErrIErr;
  // Keeps the number type found in the preset: 2.6 is written as 3 to an integer entry and
  // unchanged to a float one.
  holder->setObject(
      key, entry.isInteger ? CfRef(CfNumber::fromInt64(std::llround(value))) : CfRef(CfNumber::fromDouble(value)));
  const OSStatus status = effect_->setCurrentEffectPreset(preset.get());
  if (status == 0) entry.value = value;
  return status;
}
