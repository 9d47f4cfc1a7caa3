#pragma once
// One audio file of the project's documents list, as the players see it: its
// name, its present URL (inside the project or not) and the URL it was
// imported from.

#include <string>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

class XAudioDocsListAudioFileItem : public CfObject {
public:
  XAudioDocsListAudioFileItem(const Ref<CfString>& name, const Ref<CfURL>& currentURL, const Ref<CfURL>& sourceURL)
      : name_(name), currentURL_(currentURL), sourceURL_(sourceURL) {}

  Ref<CfString> name() const { return name_; }
  void setName(const Ref<CfString>& name) { name_ = name; }
  Ref<CfURL> currentURL() const { return currentURL_; }
  void setCurrentURL(const Ref<CfURL>& url) { currentURL_ = url; }
  // The file the project copy was imported from; null for a file made in the project.
  Ref<CfURL> sourceURL() const { return sourceURL_; }
  bool itIsANewFile() const noexcept { return itIsANewFile_; }
  void setItIsANewFile(bool v) noexcept { itIsANewFile_ = v; }
  // Whether the item's file is still there.
  bool isValid() const;

protected:
  ~XAudioDocsListAudioFileItem() override = default;

private:
  Ref<CfString> name_;
  Ref<CfURL> currentURL_;
  Ref<CfURL> sourceURL_;
  bool itIsANewFile_ = false;
};
