/*
 * Converts sampler, cue and label data to and from WAVE chunk payloads. Writers append fields to a
 * byte vector in file order; readers check the payload length before they rely on a field. Cue
 * points and the entries of the associated-data list are tied together by cue ID, which this code
 * passes through without checking that it is unique or has a partner.
 */
#include "audiofile/XWAVEMetadataChunks.h"

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XChunkBytes.h"

using B = XChunkBytes;

// Each value is cut to its low 8 bits. Seven fields are used, and the last byte fills the payload
// up to kInstSize.
std::vector<uint8_t> XWAVEMetadataChunks::instChunk(const XAudioMIDIPrms& midi) {
  std::vector<uint8_t> b;
  B::putU8(b, uint8_t(midi.orgKeyNum()));
  B::putU8(b, 0);  // fine tune
  B::putU8(b, 0);  // gain
  B::putU8(b, uint8_t(midi.lowKey()));
  B::putU8(b, uint8_t(midi.highKey()));
  B::putU8(b, uint8_t(midi.lowVel()));
  B::putU8(b, uint8_t(midi.highVel()));
  B::putU8(b, 0);
  return b;
}

bool XWAVEMetadataChunks::readInstChunk(const std::vector<uint8_t>& p, XAudioMIDIPrms& midi) {
  // Checked before the first setter, so a short payload leaves `midi` as it was.
  if (p.size() < 7) return false;
  midi.setOrgKeyNum(p[0]);
  midi.setLowKey(p[3]);
  midi.setHighKey(p[4]);
  midi.setLowVel(p[5]);
  midi.setHighVel(p[6]);
  return true;
}

std::vector<uint8_t> XWAVEMetadataChunks::smplChunk(float sampleRate, uint16_t orgKeyNum, bool loopOn, int32_t loopType,
                                                    uint64_t loopStart, uint64_t loopEnd) {
  std::vector<uint8_t> b;
  uint32_t period = 0;
  // Sample period in whole nanoseconds, fraction dropped: 44100 Hz gives 22675. A rate of zero or
  // below, or NaN, leaves 0, and a period too long for 32 bits is capped, since converting it
  // would be undefined.
  if (sampleRate > 0) {
    double ns = 1.0e9 / double(sampleRate);
    period = ns >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ns);
  }
  B::putU32LE(b, 0);  // manufacturer
  B::putU32LE(b, 0);  // product
  B::putU32LE(b, period);
  B::putU32LE(b, orgKeyNum);
  B::putU32LE(b, 0);  // pitch fraction
  B::putU32LE(b, 0);  // SMPTE format
  B::putU32LE(b, 0);  // SMPTE offset
  B::putU32LE(b, loopOn ? 1 : 0);
  B::putU32LE(b, 0);  // sampler data
  if (loopOn) {
    B::putU32LE(b, 0);
    // Only the alternating and backward types are stored as they are; each other type is written
    // as 0.
    B::putU32LE(
        b, (loopType == kXAudioLoopTypeAlternating || loopType == kXAudioLoopTypeBackward) ? uint32_t(loopType) : 0);
    B::putU32LE(b, uint32_t(loopStart));
    B::putU32LE(b, uint32_t(loopEnd));
    B::putU32LE(b, 0);
    B::putU32LE(b, 0);
  } else {
    // Nine 4-byte fields make 36 bytes so far; the zeros stand for the 24-byte loop record, so the
    // payload is 60 bytes with or without a loop.
    b.resize(kSmplSize, 0);
  }
  return b;
}

bool XWAVEMetadataChunks::readSmplChunk(const std::vector<uint8_t>& p, XWAVESamplerLoop& loop) {
  XChunkByteReader r(p);
  uint32_t count = 0;
  // The loop count follows seven 4-byte fields, hence offset 28.
  if (!r.seek(28) || !r.u32LE(count) || count == 0) return false;
  // The first record spans bytes 36 to 59. Testing this before any read into `loop` keeps it
  // unchanged on failure.
  if (p.size() < 60) return false;
  // Skips the record's own identifier at 36 and lands on its type.
  r.seek(40);
  r.u32LE(loop.type);
  r.u32LE(loop.start);
  r.u32LE(loop.end);
  return true;
}

// Gives 4 bytes plus 24 for each point, so two points take 52. The position is written twice;
// parseCueChunk takes the second one.
std::vector<uint8_t> XWAVEMetadataChunks::cueChunk(const std::vector<XWAVECuePoint>& points) {
  std::vector<uint8_t> b;
  B::putU32LE(b, uint32_t(points.size()));
  for (const XWAVECuePoint& c : points) {
    B::putU32LE(b, c.cueID);
    B::putU32LE(b, c.position);  // play order position
    B::putID(b, kDataID);
    B::putU32LE(b, 0);  // chunk start
    B::putU32LE(b, 0);  // block start
    B::putU32LE(b, c.position);
  }
  return b;
}

std::vector<XWAVECuePoint> XWAVEMetadataChunks::parseCueChunk(const std::vector<uint8_t>& p) {
  std::vector<XWAVECuePoint> out;
  XChunkByteReader r(p);
  uint32_t count = 0;
  if (!r.u32LE(count)) return out;
  // The count comes from the file, so the bytes left bound the loop too: a count of 1000 in a
  // 52-byte payload yields two points.
  for (uint32_t i = 0; i < count && r.remaining() >= 24; ++i) {
    XWAVECuePoint c;
    r.u32LE(c.cueID);
    r.skip(16);
    r.u32LE(c.position);
    out.push_back(c);
  }
  return out;
}

std::string XWAVEMetadataChunks::latin1Name(const CfString* name) {
  std::string bytes;
  if (name) name->toBytes(CfStringEncoding::ISOLatin1, bytes, uint8_t('?'));
  // A zero byte would end the text for every reader.
  for (char& c : bytes)
    if (c == 0) c = '?';
  // Latin-1 uses one byte for each character, so the cut cannot split one.
  if (bytes.size() > kMaxNameBytes) bytes.resize(kMaxNameBytes);
  return bytes;
}

namespace {

// Fills in the size field reserved at `sizeAt`, counting what follows it. The label "Take" has 4
// bytes of cue ID, 4 of text and a zero: size 9, then a pad byte that is not counted.
void finishSubChunk(std::vector<uint8_t>& list, size_t sizeAt) {
  size_t size = list.size() - sizeAt - 4;
  XChunkBytes::putU32LEAt(list, sizeAt, uint32_t(size));
  if (size & 1) list.push_back(0);
}

// Takes text up to the first zero byte or `n`, so an unterminated text stays within its sub-chunk.
// A failed conversion gives an empty string, not null.
Ref<CfString> latin1Text(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  Ref<CfString> s = CfString::fromBytes(p, len, CfStringEncoding::ISOLatin1);
  return s ? s : CfString::fromUTF8("");
}

}  // namespace

void XWAVEMetadataChunks::storeMarkerLabel(std::vector<uint8_t>& list, uint32_t cueID, const CfString* name) {
  std::string text = latin1Name(name);
  B::putID(list, kLablID);
  size_t sizeAt = list.size();
  // Placeholder for the size, patched by finishSubChunk once the text is in.
  B::putU32LE(list, 0);
  B::putU32LE(list, cueID);
  list.insert(list.end(), text.begin(), text.end());
  list.push_back(0);
  finishSubChunk(list, sizeAt);
}

void XWAVEMetadataChunks::storeLabeledText(std::vector<uint8_t>& list, uint32_t cueID, uint32_t sampleLength,
                                           const CfString* name) {
  std::string text = latin1Name(name);
  B::putID(list, kLtxtID);
  size_t sizeAt = list.size();
  B::putU32LE(list, 0);
  B::putU32LE(list, cueID);
  B::putU32LE(list, sampleLength);
  B::putID(list, 0x63617074u);                       // 'capt'
  // With the fields above, this puts 20 bytes before the text, the offset at which
  // parseAssociatedDataList looks for it.
  for (int i = 0; i < 4; ++i) B::putU16LE(list, 0);  // country, language, dialect, code page
  list.insert(list.end(), text.begin(), text.end());
  list.push_back(0);
  finishSubChunk(list, sizeAt);
}

bool XWAVEMetadataChunks::isAssociatedDataList(const std::vector<uint8_t>& p) {
  XChunkByteReader r(p);
  uint32_t type = 0;
  return r.u32BE(type) && type == kAdtlType;
}

// Either output may be null, and its sub-chunks are then passed over. Results are appended; the
// vectors are not cleared.
void XWAVEMetadataChunks::parseAssociatedDataList(const std::vector<uint8_t>& p, std::vector<XWAVELabel>* labels,
                                                  std::vector<XWAVELabeledText>* texts) {
  if (!isAssociatedDataList(p)) return;
  XChunkByteReader r(p);
  r.seek(4);
  while (r.remaining() >= 8) {
    uint32_t id = 0, size = 0;
    r.u32BE(id);
    r.u32LE(size);
    if (size > r.remaining()) break;  // past the end of the list
    const uint8_t* body = r.here();
    if (id == kLablID && labels && size >= 4) {
      // A second reader covers just the body, so `r` stays at its start and the skip below moves
      // by the full size whatever was read.
      XChunkByteReader f(body, size);
      XWAVELabel l;
      f.u32LE(l.cueID);
      l.text = latin1Text(body + 4, size - 4);
      labels->push_back(std::move(l));
    } else if (id == kLtxtID && texts && size >= 8) {
      XChunkByteReader f(body, size);
      XWAVELabeledText t;
      f.u32LE(t.cueID);
      f.u32LE(t.sampleLength);
      // A size from 8 to 20 holds the fixed values read above but no text, which gives an empty
      // string.
      t.text = size > 20 ? latin1Text(body + 20, size - 20) : CfString::fromUTF8("");
      texts->push_back(std::move(t));
    }
    r.skip(size);
    // Sub-chunks start on even offsets; the pad byte is not part of `size`.
    if (size & 1) r.skip(1);
  }
}
