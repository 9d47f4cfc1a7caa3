/*
 * Builds and reads the payloads of the AIFF instrument and marker chunks, with multi-byte fields
 * in big-endian order. instChunk takes its gain word from gainField and names markers 1 and 2 as
 * the ends of the sustain loop, so a loop's markers given to markChunk need those same IDs.
 */
#include "audiofile/XAIFFMetadataChunks.h"

#include <cmath>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XChunkBytes.h"

using B = XChunkBytes;

int16_t XAIFFMetadataChunks::gainField(float gain) noexcept {
  if (gain > 1.0f) return 32767;
  // Truncates toward 0, so 0.5 gives 16383. The test below is negated so that NaN, which fails the
  // comparison, enters the branch too.
  double v = std::trunc(double(gain) * 32767.0);
  if (!(v >= -32768.0)) return v < 0 ? -32768 : 0;  // below range, or NaN
  return int16_t(v);
}

std::vector<uint8_t> XAIFFMetadataChunks::instChunk(const XAudioMIDIPrms& midi, float gain, int32_t loopType) {
  std::vector<uint8_t> b;
  B::putU8(b, uint8_t(midi.orgKeyNum()));
  B::putU8(b, 0);  // detune
  B::putU8(b, uint8_t(midi.lowKey()));
  B::putU8(b, uint8_t(midi.highKey()));
  B::putU8(b, uint8_t(midi.lowVel()));
  B::putU8(b, uint8_t(midi.highVel()));
  B::putU16BE(b, uint16_t(gainField(gain)));
  uint16_t mode = loopType == kXAudioLoopTypeForward ? 1 : loopType == kXAudioLoopTypeAlternating ? 2 : 0;
  B::putU16BE(b, mode);
  // The begin and end marker IDs are written even when mode is 0, which keeps the payload at 20
  // bytes.
  B::putU16BE(b, 1);
  B::putU16BE(b, 2);
  B::putU16BE(b, 0);  // release loop
  B::putU16BE(b, 0);
  B::putU16BE(b, 0);
  return b;
}

XAIFFInstrument XAIFFMetadataChunks::readInstChunk(const std::vector<uint8_t>& p) {
  XAIFFInstrument i;
  XChunkByteReader r(p.data(), p.size() < kInstSize ? p.size() : kInstSize);
  uint8_t detune = 0;
  uint16_t gain = 0;
  r.u8(i.baseNote);
  r.u8(detune);
  r.u8(i.lowNote);
  r.u8(i.highNote);
  r.u8(i.lowVelocity);
  r.u8(i.highVelocity);
  r.u16BE(gain);
  i.gain = int16_t(gain);
  r.u16BE(i.sustainPlayMode);
  r.u16BE(i.sustainBeginID);
  r.u16BE(i.sustainEndID);
  return i;
}

std::vector<uint8_t> XAIFFMetadataChunks::markChunk(const std::vector<XAIFFMarker>& markers) {
  std::vector<uint8_t> b;
  B::putU16BE(b, uint16_t(markers.size()));
  for (const XAIFFMarker& m : markers) {
    B::putU16BE(b, uint16_t(m.markerID));
    B::putU32BE(b, m.position);
    std::string text;
    if (m.name) m.name->toBytes(CfStringEncoding::MacRoman, text, uint8_t('?'));
    if (text.size() > 255) text.resize(255);
    B::putU8(b, uint8_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    // Length byte and text together must fill an even number of bytes: "ab" takes 3 and gets a pad
    // byte, "abc" takes 4 and gets none.
    if ((text.size() + 1) & 1) B::putU8(b, 0);
  }
  return b;
}

std::vector<XAIFFMarker> XAIFFMetadataChunks::parseMarkChunk(const std::vector<uint8_t>& p) {
  std::vector<XAIFFMarker> out;
  XChunkByteReader r(p);
  uint16_t count = 0;
  if (!r.u16BE(count)) return out;
  for (uint16_t i = 0; i < count; ++i) {
    XAIFFMarker m;
    uint16_t id = 0;
    uint8_t len = 0;
    // A record cut short ends the parse, and the markers read before it are still returned.
    if (!r.u16BE(id) || !r.u32BE(m.position) || !r.u8(len) || len > r.remaining()) break;
    m.markerID = int16_t(id);
    m.name = CfString::fromBytes(r.here(), len, CfStringEncoding::MacRoman);
    if (!m.name) m.name = CfString::fromUTF8("");
    r.skip(len);
    if ((len + 1) & 1) r.skip(1);
    out.push_back(std::move(m));
  }
  return out;
}
