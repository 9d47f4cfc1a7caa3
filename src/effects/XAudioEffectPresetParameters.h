#pragma once
// The numbers of an effect's current preset as a list of named values, for
// effects without numbered parameters of their own: top-level numbers under
// their keys, numbers in an array of dictionaries as "key n subkey" (n from
// 1). Counts ("numOf..." keys) give the preset its shape and are left out.
// Setting a value writes it into the current preset and applies that.

#include <cstdint>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"

class XAudioEffect;

class XAudioEffectPresetParameters {
public:
  struct Entry {
    std::string name;
    std::string key;
    int64_t element = -1;  // the array's element, or -1 for a top-level number
    std::string subKey;
    double value = 0;
    bool isInteger = false;
  };

  explicit XAudioEffectPresetParameters(XAudioEffect& effect);

  const std::vector<Entry>& entries() const noexcept { return entries_; }
  // The effect's answer to the new preset; -50 for an index past the list.
  OSStatus setValue(size_t index, double value);

private:
  Ref<XAudioEffect> effect_;
  std::vector<Entry> entries_;
};
