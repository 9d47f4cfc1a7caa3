// The older application chunk ('APPL' with the signature 'VeN+'), built
// field by field from its documented layout, and a way to put one into an
// AIFF file that another program wrote.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XChunkBytes.h"

namespace brevtest {

struct LegacyChunk {
  std::vector<uint8_t> b;
  explicit LegacyChunk(float version, uint32_t signature = 0x56654E2Bu) {
    XChunkBytes::putID(b, 0x4150504Cu);
    XChunkBytes::putU32BE(b, 0);  // not examined by the parser; set by sized()
    XChunkBytes::putID(b, signature);
    XChunkBytes::putF32BE(b, version);
  }
  void text(const std::string& s) {
    uint8_t field[256] = {};
    size_t n = s.size() < 255 ? s.size() : 255;
    field[0] = uint8_t(n);
    std::memcpy(field + 1, s.data(), n);
    b.insert(b.end(), field, field + 256);
  }
  void count(uint32_t n) { XChunkBytes::putU32BE(b, n); }
  void marker(uint32_t pos, const std::string& name) {
    XChunkBytes::putU16BE(b, 7);
    XChunkBytes::putU32BE(b, pos);
    text(name);
  }
  void region(uint32_t start, uint32_t end, const std::string& name) {
    XChunkBytes::putU32BE(b, start);
    XChunkBytes::putU32BE(b, end);
    text(name);
  }
  void cdText(const std::string& title, uint8_t genre) {
    text(title);
    for (const char* t : {"perf", "song", "comp", "arr", "msg", "AB C12"}) text(t);
    b.push_back(0);
    b.push_back(0);
    b.push_back(genre);
    b.push_back(0);
  }
  OSStatus parse(XAppSpecificChunk* c) const { return XAudioFileAIFFHeader::readDataChunk(b.data(), b.size(), c); }

  // The chunk as it stands in a file: its real size, padded to an even length.
  std::vector<uint8_t> sized() const {
    std::vector<uint8_t> out = b;
    const uint32_t size = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(size >> (24 - 8 * i));
    if (size % 2) out.push_back(0);
    return out;
  }
  // Appends the chunk to the AIFF or AIFF-C file at the path and grows its
  // FORM size; false when the file is no FORM file.
  bool appendToAIFF(const std::string& path) const {
    std::vector<uint8_t> file;
    {
      std::ifstream in(path, std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (file.size() < 12 || std::memcmp(file.data(), "FORM", 4) != 0) return false;
    const std::vector<uint8_t> chunk = sized();
    file.insert(file.end(), chunk.begin(), chunk.end());
    const uint32_t form = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + size_t(i)] = uint8_t(form >> (24 - 8 * i));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
  }
};

// An older disc image: a 44.1 kHz stereo AIFF made by sox, 2 s of the disc's
// first pause and then `regions` regions of `frames` frames, each with its
// track's CD-Text ("t0", "t1", ...), the disc titled "disc". The audio ends
// with the last region, or after `audioFrames` where that is given.
inline bool writeOlderDiscImage(const std::string& path, uint32_t regions, uint32_t frames, uint64_t audioFrames = 0) {
  constexpr uint32_t kFirst = 88200;
  if (audioFrames == 0) audioFrames = kFirst + uint64_t(regions) * frames;
  const std::string sox = "sox -D -r 44100 -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(audioFrames) +
                          "s sine 440 vol 0.4 2>/dev/null";
  if (std::system(sox.c_str()) != 0) return false;
  LegacyChunk chunk(4.5f);
  chunk.count(0);
  chunk.count(regions);
  for (uint32_t i = 0; i < regions; ++i) chunk.region(kFirst + i * frames, kFirst + (i + 1) * frames, "r");
  chunk.count(1 + regions);
  chunk.cdText("disc", 1);
  for (uint32_t i = 0; i < regions; ++i) chunk.cdText("t" + std::to_string(i), 1);
  return chunk.appendToAIFF(path);
}

}  // namespace brevtest
