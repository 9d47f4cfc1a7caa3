// The application chunk as a container holds it: 'BReV'-signed (APPL and
// BReV chunks) or behind the CAF tag ('umid'); the root found is walked.
#include <vector>

#include "audiofile/XAudioFileAppChunk.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzAppChunk(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::vector<uint8_t> payload(data, data + size);
  Ref<CfDictionary> root = XAudioFileAppChunk::hasCAFTag(payload) ? XAudioFileAppChunk::rootOfCAFChunk(payload)
                                                                  : XAudioFileAppChunk::rootOfSignedChunk(payload);
  if (!root) return 0;
  (void)root->description();
  auto* inner = dynamic_cast<CfDictionary*>(root->objectForKey(XAudioFileAppChunk::kRootKey));
  if (!inner) return 0;
  for (const char* key : {XAudioFileAppChunk::kMarkersKey, XAudioFileAppChunk::kRegionsKey}) {
    if (auto* list = dynamic_cast<CfArray*>(inner->objectForKey(key)))
      for (size_t i = 0; i < list->count(); ++i) (void)list->objectAt(i)->description();
  }
  // What was read must archive again.
  (void)XAudioFileAppChunk::archive(root.get());
  return 0;
}
