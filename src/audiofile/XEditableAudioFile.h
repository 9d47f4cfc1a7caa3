#pragma once
// The logical file the editor and the players use: its physical file is a
// section list, so cut, insert and replace never rewrite samples.

#include "audiofile/XAudioFile.h"
#include "audiofile/XEditablePhysicalAudioFile.h"

class XEditableAudioFile : public XAudioFile {
public:
  explicit XEditableAudioFile(const Ref<XPhysicalAudioFile>& physicalFile = {}, bool readBuffersOnDemand = false);

  // A file already open in the project (factory: an XPhysicalFileRegistry)
  // is shared. Empty on failure. With its read buffers on demand the file
  // starts idle; otherwise its first block is read.
  static Ref<XEditableAudioFile> audioFile(const CfURL* url, bool wantOverview, CfObject* audioFileFactory,
                                           bool addToList, bool readBuffersOnDemand = false);
  static Ref<XEditableAudioFile> audioFile(const CfURL* url, bool readBuffersOnDemand = false);

  bool validatePhysicalAudioFileClass(const XPhysicalAudioFile* f) const override {
    return dynamic_cast<const XEditablePhysicalAudioFile*>(f) != nullptr;
  }

  OSStatus cut(const XAudioSelection* selection, bool moveMarkers);
  OSStatus insert(uint64_t position, XAudioFile* audioFile, bool moveMarkers);
  OSStatus replace(const XAudioSelection* selection, XAudioFile* audioFile, bool moveMarkers);

protected:
  ~XEditableAudioFile() override = default;
};
