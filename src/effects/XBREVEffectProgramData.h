#pragma once
// One named program of a built-in effect's internal program list.

#include <string>

#include "platform/corefoundation/CfDictionary.h"

class XBREVEffect;

class XBREVEffectProgramData : public CfObject {
public:
  explicit XBREVEffectProgramData(XBREVEffect* effect, std::string name = "Default")
      : audioEffect(effect), progName(std::move(name)), prmsDictionary(CfDictionary::make()) {}
  int64_t numOfParameters() const { return static_cast<int64_t>(prmsDictionary->count()); }

  XBREVEffect* audioEffect;  // not owned: the program lives in the effect's list
  std::string progName;
  Ref<CfDictionary> prmsDictionary;
};
