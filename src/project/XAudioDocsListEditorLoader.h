#pragma once
// How the documents list hands an audio-file item to the audio editor: the
// editor implements it and registers itself with the list.

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class XAudioDocsListAudioFileItem;

class XAudioDocsListEditorLoader {
public:
  virtual ~XAudioDocsListEditorLoader() = default;
  // Opens the item's file in the editor; 0 or a failure status.
  virtual OSStatus loadAudioFileItemIntoAudioEditor(const Ref<XAudioDocsListAudioFileItem>& item) = 0;
};
