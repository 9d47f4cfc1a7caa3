// The WAVE metadata decoders ('cue ', "adtl" list, 'smpl', 'inst'), each
// given the whole input as its payload.
#include <vector>

#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XWAVEMetadataChunks.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzWaveChunks(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  const std::vector<uint8_t> payload(data, data + size);
  const std::vector<XWAVECuePoint> cues = XWAVEMetadataChunks::parseCueChunk(payload);
  (void)cues;

  std::vector<XWAVELabel> labels;
  std::vector<XWAVELabeledText> texts;
  if (XWAVEMetadataChunks::isAssociatedDataList(payload))
    XWAVEMetadataChunks::parseAssociatedDataList(payload, &labels, &texts);
  // Names are read back as the writer would store them again.
  for (const XWAVELabel& l : labels) (void)XWAVEMetadataChunks::latin1Name(l.text.get());
  for (const XWAVELabeledText& t : texts) (void)XWAVEMetadataChunks::latin1Name(t.text.get());

  XWAVESamplerLoop loop;
  (void)XWAVEMetadataChunks::readSmplChunk(payload, loop);

  Ref<XAudioMIDIPrms> midi = makeRef<XAudioMIDIPrms>();
  (void)XWAVEMetadataChunks::readInstChunk(payload, *midi);
  return 0;
}
