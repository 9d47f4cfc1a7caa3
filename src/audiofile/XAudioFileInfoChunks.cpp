/*
 * Converts a dictionary of texts to and from the info payloads of WAVE and CAF, and single texts
 * to and from AIFF payloads. The dictionary parsers read in order, stop at the first entry that
 * does not fit and return what they have, so a damaged payload gives a shorter dictionary and not
 * an error. The dictionary writers walk the keys and skip entries their layout cannot hold.
 * Results are payloads only, without the outer chunk's ID, size or padding.
 */
#include "audiofile/XAudioFileInfoChunks.h"

#include <string>
#include <string_view>

#include "audiofile/XChunkBytes.h"
#include "platform/corefoundation/CfString.h"

namespace {

struct InfoKey {
  uint32_t id;
  const char* key;
};
// Read in both directions, by id when parsing and by key when writing, so a row added here takes
// effect in both. Ids and keys must stay unique: the scans run to the end, and a later match would
// win.
constexpr InfoKey kInfoKeys[] = {
    {0x494E414Du, "title"},      // INAM
    {0x49415254u, "artist"},     // IART
    {0x49505244u, "album"},      // IPRD
    {0x49435244u, "year"},       // ICRD
    {0x49474E52u, "genre"},      // IGNR
    {0x49434D54u, "comments"},   // ICMT
    {0x494D5553u, "composer"},   // IMUS
    {0x49535243u, "ISRC"},       // ISRC
    {0x49434F50u, "copyright"},  // ICOP
};

std::string fourCC(uint32_t id) { return std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)}; }

// The range test also rejects non-ASCII bytes, which are negative where char is signed and above
// 0x7e where it is not.
bool isFourCCKey(std::string_view k) {
  if (k.size() != 4) return false;
  for (char c : k)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// Texts of other programs may be UTF-8 or Latin-1.
Ref<CfString> decodeText(const uint8_t* p, size_t n) {
  while (n > 0 && p[n - 1] == 0) --n;
  std::string_view bytes(reinterpret_cast<const char*>(p), n);
  // UTF-8 is tried first because Latin-1 gives every byte a meaning and could not tell the two
  // apart. A lone 0xE9 is not valid UTF-8, so it is read as Latin-1 "é".
  if (CfString::validUTF8(bytes)) return CfString::fromUTF8(bytes);
  return CfString::fromBytes(p, n, CfStringEncoding::ISOLatin1);
}

// A value that is not a string, such as a number under "year", is written as its description.
std::string textOf(const CfObject* value) {
  if (!value) return {};
  if (value->kind() == CfTypeKind::String) return static_cast<const CfString*>(value)->toUTF8();
  return value->description();
}

}  // namespace

bool XAudioFileInfoChunks::isInfoList(const std::vector<uint8_t>& p) {
  XChunkByteReader r(p);
  uint32_t type = 0;
  return r.u32BE(type) && type == kInfoType;
}

Ref<CfDictionary> XAudioFileInfoChunks::parseInfoList(const std::vector<uint8_t>& p) {
  Ref<CfDictionary> info = CfDictionary::make(true);
  if (!isInfoList(p)) return info;
  XChunkByteReader r(p);
  r.skip(4);
  while (r.remaining() >= 8) {
    uint32_t id = 0, size = 0;
    r.u32BE(id);
    r.u32LE(size);
    // A size that runs past the payload ends the parse; the entries before it are kept.
    if (size > r.remaining()) break;
    const uint8_t* data = r.here();
    const char* key = nullptr;
    for (const InfoKey& k : kInfoKeys)
      if (k.id == id) key = k.key;
    std::string name = key ? std::string(key) : fourCC(id);
    Ref<CfString> text = decodeText(data, size);
    if (text) info->setObject(name, text);
    r.skip(size);
    // The pad byte after an odd-sized text is not counted in size. Without this skip the next id
    // would be read one byte early.
    if (size & 1) r.skip(1);
  }
  return info;
}

std::vector<uint8_t> XAudioFileInfoChunks::infoList(const CfDictionary* info) {
  std::vector<uint8_t> out;
  XChunkBytes::putID(out, kInfoType);
  if (!info) return out;
  for (const void* k : info->keys()) {
    const CfObject* keyObj = static_cast<const CfObject*>(k);
    if (!keyObj || keyObj->kind() != CfTypeKind::String) continue;
    std::string key = static_cast<const CfString*>(keyObj)->toUTF8();
    uint32_t id = 0;
    for (const InfoKey& ik : kInfoKeys)
      if (key == ik.key) id = ik.id;
    // The table goes first: "year" has four characters too, but becomes ICRD. Only a key without a
    // row is packed as its own id, "ISFT" giving 0x49534654, the reverse of fourCC.
    if (id == 0 && isFourCCKey(key))
      id = uint32_t(uint8_t(key[0])) << 24 | uint32_t(uint8_t(key[1])) << 16 | uint32_t(uint8_t(key[2])) << 8 |
           uint8_t(key[3]);
    if (id == 0) continue;
    std::string text = textOf(info->objectForKey(key));
    if (text.empty()) continue;
    // Latin-1 where it fits, as most readers expect; UTF-8 otherwise.
    Ref<CfString> s = CfString::fromUTF8(text);
    std::string bytes;
    if (!s || !s->toBytes(CfStringEncoding::ISOLatin1, bytes)) bytes = text;
    // The terminator counts in the size, the pad byte does not: "Song" gives size 5, five data
    // bytes and one pad, 14 bytes with id and size.
    bytes.push_back('\0');
    XChunkBytes::putID(out, id);
    XChunkBytes::putU32LE(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    if (bytes.size() & 1) out.push_back(0);
  }
  return out;
}

Ref<CfDictionary> XAudioFileInfoChunks::parseCAFInfo(const std::vector<uint8_t>& p) {
  Ref<CfDictionary> info = CfDictionary::make(true);
  XChunkByteReader r(p);
  uint32_t count = 0;
  if (!r.u32BE(count)) return info;
  auto nextString = [&](std::string_view& out) {
    const uint8_t* start = r.here();
    size_t n = 0;
    while (n < r.remaining() && start[n] != 0) ++n;
    if (n == r.remaining()) return false;  // no terminator inside the chunk
    out = std::string_view(reinterpret_cast<const char*>(start), n);
    r.skip(n + 1);
    return true;
  };
  // The count comes from the payload and is only an upper limit, since the first string without a
  // terminator ends the loop.
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view key, value;
    if (!nextString(key) || !nextString(value)) break;
    // Both strings are already consumed here, so a pair that is not UTF-8 is dropped without
    // shifting the next one.
    if (!CfString::validUTF8(key) || !CfString::validUTF8(value)) continue;
    info->setObject(key, CfString::fromUTF8(value));
  }
  return info;
}

std::vector<uint8_t> XAudioFileInfoChunks::cafInfo(const CfDictionary* info) {
  std::vector<uint8_t> body;
  uint32_t count = 0;
  if (info) {
    for (const void* k : info->keys()) {
      const CfObject* keyObj = static_cast<const CfObject*>(k);
      if (!keyObj || keyObj->kind() != CfTypeKind::String) continue;
      std::string key = static_cast<const CfString*>(keyObj)->toUTF8();
      std::string text = textOf(info->objectForKey(key));
      // A zero byte inside a string would be read back as its end and shift the pairs behind it.
      // An empty text is kept here, while infoList drops it.
      if (key.empty() || key.find('\0') != std::string::npos || text.find('\0') != std::string::npos) continue;
      body.insert(body.end(), key.begin(), key.end());
      body.push_back(0);
      body.insert(body.end(), text.begin(), text.end());
      body.push_back(0);
      ++count;
    }
  }
  // The count stands in front but is known only after the filter, hence the separate body. The one
  // pair "title", "A" gives four count bytes and eight text bytes, 12 in all.
  std::vector<uint8_t> out;
  XChunkBytes::putU32BE(out, count);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

const char* XAudioFileInfoChunks::aiffKey(uint32_t chunkID) noexcept {
  switch (chunkID) {
    case kNameID: return "title";
    case kAuthID: return "artist";
    case kAnnoID: return "comments";
    case kCopyrightID: return "copyright";
    default: return nullptr;
  }
}

Ref<CfString> XAudioFileInfoChunks::parseAIFFText(const std::vector<uint8_t>& p) {
  size_t n = p.size();
  while (n > 0 && p[n - 1] == 0) --n;
  Ref<CfString> s = CfString::fromBytes(p.data(), n, CfStringEncoding::MacRoman);
  return s ? s : CfString::fromUTF8("");
}

std::vector<uint8_t> XAudioFileInfoChunks::aiffText(const CfString* text) {
  std::string bytes;
  // '?' stands in for characters MacRoman lacks. No terminator or pad byte is added, and a null
  // text gives an empty payload.
  if (text) text->toBytes(CfStringEncoding::MacRoman, bytes, uint8_t('?'));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
