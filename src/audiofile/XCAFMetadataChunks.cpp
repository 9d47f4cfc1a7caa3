/*
 * Converts instrument, marker, region and string records to chunk payloads and back, with a
 * builder and a parser for each chunk. Builders append fields to a growing buffer, and parsers
 * must read them in the same order because nothing in the payload labels a field. Marker and
 * region chunks share one marker layout, so a change to putMarker needs the matching change in
 * getMarker. No state is kept between calls.
 */
#include "audiofile/XCAFMetadataChunks.h"

#include "audiofile/XChunkBytes.h"

using B = XChunkBytes;

// The fields add up to 4 + 4 * 1 + 4 + 4 * 4 = 28 bytes, which has to stay equal to kInstSize.
std::vector<uint8_t> XCAFMetadataChunks::instChunk(const XCAFInstrument& i) {
  std::vector<uint8_t> b;
  B::putF32BE(b, i.baseNote);
  B::putU8(b, i.lowNote);
  B::putU8(b, i.highNote);
  B::putU8(b, i.lowVelocity);
  B::putU8(b, i.highVelocity);
  B::putF32BE(b, i.gainDB);
  B::putU32BE(b, i.startRegionID);
  B::putU32BE(b, i.sustainRegionID);
  B::putU32BE(b, i.releaseRegionID);
  B::putU32BE(b, i.instrumentID);
  return b;
}

XCAFInstrument XCAFMetadataChunks::readInstChunk(const std::vector<uint8_t>& p) {
  XCAFInstrument i;
  XChunkByteReader r(p.data(), p.size() < kInstSize ? p.size() : kInstSize);
  r.f32BE(i.baseNote);
  r.u8(i.lowNote);
  r.u8(i.highNote);
  r.u8(i.lowVelocity);
  r.u8(i.highVelocity);
  r.f32BE(i.gainDB);
  r.u32BE(i.startRegionID);
  r.u32BE(i.sustainRegionID);
  r.u32BE(i.releaseRegionID);
  r.u32BE(i.instrumentID);
  return i;
}

namespace {

// Writes 4 + 8 + 4 + 8 + 4 = 28 bytes, the kMarkerSize that getMarker asks for.
void putMarker(std::vector<uint8_t>& b, const XAudioFileMarkerEntry& m) {
  B::putU32BE(b, m.type);
  B::putF64BE(b, m.framePosition);
  B::putU32BE(b, uint32_t(m.markerID));
  for (int k = 0; k < 8; ++k) B::putU8(b, 0);  // SMPTE time
  B::putU32BE(b, m.channel);
}

bool getMarker(XChunkByteReader& r, XAudioFileMarkerEntry& m) {
  // With the whole size checked first, the reads below cannot run short, so their results need no
  // test.
  if (r.remaining() < XCAFMetadataChunks::kMarkerSize) return false;
  uint32_t id = 0, channel = 0;
  r.u32BE(m.type);
  r.f64BE(m.framePosition);
  r.u32BE(id);
  m.markerID = int32_t(id);
  r.skip(8);
  r.u32BE(channel);
  m.channel = uint16_t(channel);
  return true;
}

}  // namespace

std::vector<uint8_t> XCAFMetadataChunks::markChunk(const std::vector<XAudioFileMarkerEntry>& markers) {
  std::vector<uint8_t> b;
  B::putU32BE(b, 0);  // SMPTE time type
  B::putU32BE(b, uint32_t(markers.size()));
  for (const auto& m : markers) putMarker(b, m);
  return b;
}

std::vector<XAudioFileMarkerEntry> XCAFMetadataChunks::parseMarkChunk(const std::vector<uint8_t>& p) {
  std::vector<XAudioFileMarkerEntry> out;
  XChunkByteReader r(p);
  uint32_t smpte = 0, count = 0;
  if (!r.u32BE(smpte) || !r.u32BE(count)) return out;
  // The count comes from the payload, so no memory is reserved for it. The loop ends at the first
  // incomplete marker and keeps those before it.
  for (uint32_t i = 0; i < count; ++i) {
    XAudioFileMarkerEntry m;
    if (!getMarker(r, m)) break;
    out.push_back(std::move(m));
  }
  return out;
}

// After an 8-byte head, a region takes 12 bytes plus 28 for each marker: one region with two
// markers makes 8 + 12 + 56 = 76 bytes.
std::vector<uint8_t> XCAFMetadataChunks::regnChunk(const std::vector<XAudioFileRegionEntry>& regions) {
  std::vector<uint8_t> b;
  B::putU32BE(b, 0);
  B::putU32BE(b, uint32_t(regions.size()));
  for (const auto& g : regions) {
    B::putU32BE(b, g.regionID);
    B::putU32BE(b, g.flags);
    B::putU32BE(b, uint32_t(g.markers.size()));
    for (const auto& m : g.markers) putMarker(b, m);
  }
  return b;
}

std::vector<XAudioFileRegionEntry> XCAFMetadataChunks::parseRegnChunk(const std::vector<uint8_t>& p) {
  std::vector<XAudioFileRegionEntry> out;
  XChunkByteReader r(p);
  uint32_t smpte = 0, count = 0;
  if (!r.u32BE(smpte) || !r.u32BE(count)) return out;
  for (uint32_t i = 0; i < count; ++i) {
    XAudioFileRegionEntry g;
    uint32_t n = 0;
    if (!r.u32BE(g.regionID) || !r.u32BE(g.flags) || !r.u32BE(n)) break;
    bool complete = true;
    for (uint32_t k = 0; k < n; ++k) {
      XAudioFileMarkerEntry m;
      if (!getMarker(r, m)) {
        complete = false;
        break;
      }
      g.markers.push_back(std::move(m));
    }
    // A region cut off among its markers is dropped whole, while the complete ones before it are
    // kept.
    if (!complete) break;
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<uint8_t> XCAFMetadataChunks::strgChunk(const std::vector<std::pair<uint32_t, Ref<CfString>>>& strings) {
  std::vector<uint8_t> b;
  std::string data;
  B::putU32BE(b, uint32_t(strings.size()));
  for (const auto& [id, text] : strings) {
    B::putU32BE(b, id);
    // Offsets count from the start of the string data, not of the payload: the texts A and BC get
    // 0 and 2, because a zero byte ends each. A null text is stored as an empty one, which keeps
    // the entry count right.
    B::putU64BE(b, data.size());
    if (text) data += text->toUTF8();
    data.push_back('\0');
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<std::pair<uint32_t, Ref<CfString>>> XCAFMetadataChunks::parseStrgChunk(const std::vector<uint8_t>& p) {
  std::vector<std::pair<uint32_t, Ref<CfString>>> out;
  XChunkByteReader r(p);
  uint32_t count = 0;
  if (!r.u32BE(count)) return out;
  // Each entry takes 12 bytes, so a count the payload cannot hold is damaged.
  if (uint64_t(count) * 12 > r.remaining()) return out;
  // With two entries the strings start at 4 + 24 = 28. The check above keeps the subtraction below
  // from wrapping.
  size_t dataStart = 4 + size_t(count) * 12;
  size_t dataSize = p.size() - dataStart;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    uint64_t offset = 0;
    r.u32BE(id);
    r.u64BE(offset);
    // The cursor is already past this entry, so leaving it out does not disturb the next one.
    if (offset >= dataSize) continue;
    const uint8_t* s = p.data() + dataStart + offset;
    size_t len = 0;
    while (offset + len < dataSize && s[len] != 0) ++len;
    // The length stops at a zero byte or at the end of the payload, so the last string need not be
    // terminated.
    Ref<CfString> text = CfString::fromBytes(s, len, CfStringEncoding::UTF8);
    if (text) out.emplace_back(id, text);
  }
  return out;
}
