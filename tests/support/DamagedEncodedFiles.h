#pragma once
// Byte patches of ffmpeg-made files for the decoders' damage tests: the boxes
// of an MPEG-4 file found by their path, the pages of an Ogg file with their
// checksums made right again, and a "bomb" whose sample table points many
// chunks at one run of packets. Written apart from the program's readers.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace brevtest {

using Bytes = std::vector<uint8_t>;

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline uint32_t getBE32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline void putBE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

inline void putLE(Bytes& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An MPEG-4 box: where it starts and its size, header included.
struct Box {
  size_t at = 0;
  size_t size = 0;
  size_t body() const { return at + 8; }
};

// Every box under the containers a track's sample table lives in, by path
// ("moov/trak/mdia/minf/stbl/stts").
inline std::map<std::string, Box> mp4Boxes(const Bytes& b) {
  static const std::vector<std::string> containers = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf"};
  std::map<std::string, Box> boxes;
  std::vector<std::tuple<size_t, size_t, std::string>> todo = {{0, b.size(), ""}};
  while (!todo.empty()) {
    auto [from, end, prefix] = todo.back();
    todo.pop_back();
    for (size_t p = from; p + 8 <= end;) {
      const size_t size = getBE32(b, p);
      if (size < 8 || p + size > end) break;
      const std::string name = prefix + std::string(reinterpret_cast<const char*>(&b[p + 4]), 4);
      boxes.emplace(name, Box{p, size});
      for (const std::string& c : containers)
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, c) == 0)
          todo.emplace_back(p + 8, p + size, name + "/");
      p += size;
    }
  }
  return boxes;
}

inline constexpr char kStbl[] = "moov/trak/mdia/minf/stbl/";

// The time scale field of a track's 'mdhd' box (version 0 or 1).
inline size_t mdhdTimeScaleAt(const Bytes& b, const Box& mdhd) {
  return mdhd.body() + 4 + (b[mdhd.body()] == 1 ? 16 : 8);
}

// An Ogg page: where it starts and its size.
struct OggPage {
  size_t at = 0;
  size_t size = 0;
};

inline std::vector<OggPage> oggPages(const Bytes& b) {
  std::vector<OggPage> pages;
  for (size_t p = 0; p + 27 <= b.size() && b[p] == 'O' && b[p + 1] == 'g' && b[p + 2] == 'g' && b[p + 3] == 'S';) {
    const size_t segments = b[p + 26];
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments && p + 27 + i < b.size(); ++i) size += b[p + 27 + i];
    pages.push_back({p, size});
    p += size;
  }
  return pages;
}

// Puts the page's checksum right after a patch.
inline void fixOggChecksum(Bytes& b, const OggPage& page) {
  putBE32(b, page.at + 22, 0);
  uint32_t crc = 0;
  for (size_t i = page.at; i < page.at + page.size; ++i) {
    crc ^= uint32_t(b[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  putLE(b, page.at + 22, crc, 4);
}

// An M4A file whose sample table lists `chunks` chunks of `perChunk`
// packets, every chunk the same run at the start of the file's first chunk,
// each packet the size of its first: its declared length (the time table,
// the track's and the movie's durations say the same, no edit list) is
// chunks x perChunk x 1024 frames, its file four bytes more per chunk. The
// moov box must follow the samples (ffmpeg's order without faststart).
inline Bytes mp4Bomb(const Bytes& source, uint32_t chunks, uint32_t perChunk) {
  Bytes b = source;
  auto boxes = mp4Boxes(b);
  const Box stsz = boxes.at(std::string(kStbl) + "stsz");
  const Box stco = boxes.at(std::string(kStbl) + "stco");
  const uint32_t firstPacket = getBE32(b, stsz.body() + 12);
  const uint32_t run = getBE32(b, stco.body() + 8);
  const uint64_t packets = uint64_t(chunks) * perChunk;
  // The new tables go into a box of their own at the end; the old ones become free space.
  Bytes tables;
  auto be32 = [&tables](uint32_t v) {
    for (int i = 0; i < 4; ++i) tables.push_back(uint8_t(v >> (24 - 8 * i)));
  };
  auto fourCC = [&tables](const char* c) { tables.insert(tables.end(), c, c + 4); };
  for (const char* name : {"stts", "stsc", "stsz", "stco"}) {
    const Box old = boxes.at(std::string(kStbl) + name);
    std::copy_n("free", 4, b.begin() + long(old.at + 4));
  }
  std::copy_n("free", 4, b.begin() + long(boxes.at("moov/trak/edts").at + 4));
  // stts: every packet 1024 frames.
  be32(24), fourCC("stts"), be32(0), be32(1), be32(uint32_t(packets)), be32(1024);
  // stsc: perChunk packets in every chunk.
  be32(28), fourCC("stsc"), be32(0), be32(1), be32(1), be32(perChunk), be32(1);
  // stsz: one size for all.
  be32(20), fourCC("stsz"), be32(0), be32(firstPacket), be32(uint32_t(packets));
  // stco: every chunk at the same run.
  be32(16 + 4 * chunks), fourCC("stco"), be32(0), be32(chunks);
  for (uint32_t i = 0; i < chunks; ++i) be32(run);
  const Box stbl = boxes.at("moov/trak/mdia/minf/stbl");
  b.insert(b.begin() + long(stbl.at + stbl.size), tables.begin(), tables.end());
  for (const char* name : {"moov", "moov/trak", "moov/trak/mdia", "moov/trak/mdia/minf", "moov/trak/mdia/minf/stbl"}) {
    const Box box = boxes.at(name);
    putBE32(b, box.at, uint32_t(box.size + tables.size()));
  }
  // The durations the header declares: the track's in its own time scale, the movie's in its.
  const Box mdhd = boxes.at("moov/trak/mdia/mdhd");
  const size_t scaleAt = mdhdTimeScaleAt(b, mdhd);
  const uint64_t frames = packets * 1024;
  putBE32(b, scaleAt + 4, uint32_t(frames * getBE32(b, scaleAt) / 44100));
  const Box mvhd = boxes.at("moov/mvhd");
  const uint64_t movieScale = getBE32(b, mvhd.body() + 12);
  putBE32(b, mvhd.body() + 16, uint32_t(frames * movieScale / 44100));
  const Box tkhd = boxes.at("moov/trak/tkhd");
  putBE32(b, tkhd.body() + 20, uint32_t(frames * movieScale / 44100));
  return b;
}

}  // namespace brevtest
