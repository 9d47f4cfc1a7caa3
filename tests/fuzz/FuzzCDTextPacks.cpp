// The CD-Text file of a DDP image: its packs decoded into a CD-Text manager,
// the result checked and encoded again, and the disc's and first track's
// texts copied into records as the import does.
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "fuzz/FuzzHarnesses.h"

int brevFuzzCDTextPacks(const uint8_t* data, size_t size) {
  XDDP_DDPFileManager ddp;
  const Ref<XDDP_CDTextsManager>& m = ddp.cdTextsManager();
  // Each whole pack gets its CRC, so the decoder sees the input (a
  // failing CRC refuses the stream before any of it is read).
  std::vector<uint8_t> packs(data, data + size);
  for (size_t at = 0; at + XDDP_CDTextCoder::kPackSize <= packs.size(); at += XDDP_CDTextCoder::kPackSize) {
    const uint16_t crc = XDDP_CDTextCoder::crc16(packs.data() + at, 16);
    packs[at + 16] = uint8_t(crc >> 8);
    packs[at + 17] = uint8_t(crc & 0xFF);
  }
  auto bytes = CfData::make(packs.data(), packs.size());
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
