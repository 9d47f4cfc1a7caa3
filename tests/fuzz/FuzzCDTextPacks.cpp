// The CD-Text file of a DDP image: its packs decoded into a CD-Text manager,
// the result checked and encoded again, and the disc's and first track's
// texts copied into records as the import does.
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "fuzz/FuzzHarnesses.h"

int brevFuzzCDTextPacks(const uint8_t* data, size_t size) {
  XDDP_DDPFileManager ddp;
  const Ref<XDDP_CDTextsManager>& m = ddp.cdTextsManager();
  auto bytes = CfData::make(data, size);
  XDDP_CDTextCoder(m).decode(bytes.get());
  (void)m->checkCDTextData();
  auto again = CfData::make(nullptr, 0, true);
  XDDP_CDTextCoder(m).encode(again.get());
  for (uint32_t track = 0; track <= 1; ++track) {
    auto record = makeRef<XAudioCDTextRecord>();
    ddp.trackCDTexts(track, record.get());
  }
  return 0;
}
