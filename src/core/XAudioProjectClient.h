#pragma once
// What a persistent object offers to project save and restore: it fills a
// dictionary with its state and reads it back when the project is opened.

#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

class XAudioProjectClient {
public:
  virtual ~XAudioProjectClient() = default;
  virtual bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) = 0;
  virtual bool projectRestore(const CfDictionary& dict, Ref<XError>* error) = 0;
};
