/*
 * Flattens marker and region entries into the byte blobs of the list properties and rebuilds
 * entries from such blobs. A blob is a header with the record count, then raw structs, each region
 * followed directly by its own markers. Names travel as plain pointers, so a blob is usable only
 * inside this process and while the named strings live.
 */
#include "audiofile/XAudioFileMarkerList.h"

#include <cstring>

namespace {

void putMarker(std::vector<uint8_t>& b, const XAudioFileMarkerEntry& e) {
  AudioFileMarker m;
  m.mFramePosition = e.framePosition;
  // No reference is taken: the blob borrows the name, so the entry must outlive its use.
  m.mName = e.name.get();
  m.mMarkerID = e.markerID;
  m.mType = e.type;
  m.mChannel = e.channel;
  size_t at = b.size();
  b.resize(at + sizeof m);
  std::memcpy(b.data() + at, &m, sizeof m);
}

XAudioFileMarkerEntry getMarker(const uint8_t* p) {
  AudioFileMarker m;
  std::memcpy(&m, p, sizeof m);
  XAudioFileMarkerEntry e;
  e.framePosition = m.mFramePosition;
  // The pointer in the record is borrowed; retaining it gives the entry a reference of its own, so
  // it can outlive the blob.
  if (m.mName) e.name = Ref<CfString>::retain(const_cast<CfString*>(m.mName));
  e.markerID = m.mMarkerID;
  e.type = m.mType;
  e.channel = m.mChannel;
  return e;
}

// Sets the size instead of appending, so it must run first, on an empty vector.
void putHeader(std::vector<uint8_t>& b, uint32_t count) {
  uint32_t h[2] = {0, count};
  b.resize(sizeof h);
  std::memcpy(b.data(), h, sizeof h);
}

}  // namespace

std::vector<uint8_t> XAudioFileMarkerList::markerListProperty(const std::vector<XAudioFileMarkerEntry>& markers) {
  std::vector<uint8_t> b;
  putHeader(b, uint32_t(markers.size()));
  for (const auto& e : markers) putMarker(b, e);
  return b;
}

std::vector<uint8_t> XAudioFileMarkerList::regionListProperty(const std::vector<XAudioFileRegionEntry>& regions) {
  std::vector<uint8_t> b;
  putHeader(b, uint32_t(regions.size()));
  for (const auto& r : regions) {
    AudioFileRegion h;
    h.mRegionID = r.regionID;
    h.mName = r.name.get();
    h.mFlags = r.flags;
    // The reader finds the next region only through this count, so it must match the markers
    // appended below.
    h.mNumberMarkers = uint32_t(r.markers.size());
    size_t at = b.size();
    b.resize(at + sizeof h);
    std::memcpy(b.data() + at, &h, sizeof h);
    for (const auto& m : r.markers) putMarker(b, m);
  }
  return b;
}

std::vector<XAudioFileMarkerEntry> XAudioFileMarkerList::parseMarkerListProperty(const void* data, size_t size) {
  std::vector<XAudioFileMarkerEntry> out;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < kHeaderSize) return out;
  uint32_t h[2];
  std::memcpy(h, p, sizeof h);
  size_t at = kHeaderSize;
  // The count is bounded by the bytes present: a header claiming 5 records with room for 2 gives
  // 2. The offset grows only past a full record, so size - at cannot wrap.
  for (uint32_t i = 0; i < h[1] && size - at >= kMarkerSize; ++i, at += kMarkerSize) out.push_back(getMarker(p + at));
  return out;
}

std::vector<XAudioFileRegionEntry> XAudioFileMarkerList::parseRegionListProperty(const void* data, size_t size) {
  std::vector<XAudioFileRegionEntry> out;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < kHeaderSize) return out;
  uint32_t h[2];
  std::memcpy(h, p, sizeof h);
  size_t at = kHeaderSize;
  for (uint32_t i = 0; i < h[1] && size - at >= kRegionSize; ++i) {
    AudioFileRegion r;
    std::memcpy(&r, p + at, sizeof r);
    at += kRegionSize;
    XAudioFileRegionEntry e;
    e.regionID = r.mRegionID;
    if (r.mName) e.name = Ref<CfString>::retain(const_cast<CfString*>(r.mName));
    e.flags = r.mFlags;
    for (uint32_t k = 0; k < r.mNumberMarkers && size - at >= kMarkerSize; ++k, at += kMarkerSize)
      e.markers.push_back(getMarker(p + at));
    out.push_back(std::move(e));
    if (e.markers.size() < r.mNumberMarkers) break;
  }
  return out;
}
