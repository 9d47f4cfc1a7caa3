// Keyed archives, decoded with the classes of the application chunk.
#include <set>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SystemLog.h"

// Registers the marker, region and CD text classes on each call, then unarchives a copy of the
// input with just those three names as the allowed set. Input that yields no root ends there;
// otherwise the root's description exercises what was decoded.
int brevFuzzKeyedArchive(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  XAudioMarker::registerArchiveClass();
  XAudioRegion::registerArchiveClass();
  XAudioCDTextRecord::registerArchiveClass();
  static const std::set<std::string> allowed = {XAudioRegion::kClassName, XAudioMarker::kClassName,
                                                XAudioCDTextRecord::kClassName};
  std::string error;
  CfRef root = KeyedUnarchiver::unarchive(std::vector<uint8_t>(data, data + size), allowed, &error);
  if (root) (void)root->description();
  return 0;
}
