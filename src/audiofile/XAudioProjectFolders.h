#pragma once
// What an audio-file factory asks of the project it serves: the folder where
// the project keeps its stored overview files. The project document
// implements it, so the factory needs nothing of the project's layer.

#include "platform/corefoundation/CfRef.h"

class CfURL;

class XAudioProjectFolders {
public:
  virtual ~XAudioProjectFolders() = default;
  // Null while the project has no package.
  virtual Ref<CfURL> audioFileOverviewsFolderURL() const = 0;
};
