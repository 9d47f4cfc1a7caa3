#pragma once
// The project's key handling as the editor's tool windows reach it: a
// project document that takes keys answers this interface, and a tool offers
// it the keys it does not keep for itself.

#include "core/XKeyEvent.h"
#include "platform/corefoundation/CfRef.h"

class XAudioProjectKeyDownResponder {
public:
  virtual ~XAudioProjectKeyDownResponder() = default;
  // YES when the project's key commands, its shown module or its documents
  // list consumed the key.
  virtual bool keyDown(const CfRef& sender, const XKeyEvent& event) = 0;
};
