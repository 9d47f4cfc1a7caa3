#pragma once
// What the editable files ask of a project's audio-file factory: the open
// physical file of a URL, so a file is opened once and shared, and the list
// a newly opened file joins. The factory implements it.

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XPhysicalAudioFile;

class XPhysicalFileRegistry {
public:
  virtual ~XPhysicalFileRegistry() = default;
  virtual Ref<XPhysicalAudioFile> searchForPhysicalFile(const CfURL* url) = 0;
  // false for nil or a file already on the list.
  virtual bool addPhysicalFileToList(const Ref<XPhysicalAudioFile>& file) = 0;
};

inline XPhysicalFileRegistry* asPhysicalFileRegistry(CfObject* o) noexcept {
  return dynamic_cast<XPhysicalFileRegistry*>(o);
}
