#pragma once
// Told the folder a person chose in the project's folder panel.

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioProjectDocument;

class XAudioProjectChoosenURLDelegate {
public:
  virtual ~XAudioProjectChoosenURLDelegate() = default;
  virtual void userChoseURL(XAudioProjectDocument* sender, const Ref<CfURL>& url, const CfRef& userData) = 0;
};
