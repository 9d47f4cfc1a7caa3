#pragma once
// How an Ogg file's stream ends, read from its pages without decoding: the
// last whole page (its checksum right) marks the end of the stream or not,
// and its granule position can be the stream's length or cannot. libsndfile
// takes the length from that granule as given and an Opus file's rate from
// the input rate of its header, which may be 0.

#include <cstdint>
#include <string>

class OggStreamEnd {
public:
  enum class Verdict {
    sound,       // the last page ends the stream with a possible length
    cut,         // the last whole page does not end the stream: its end is lost
    tooLong,     // its granule is past any length the file can hold: libsndfile reads on to the end
    misleading,  // an unknown granule (-1) or the Opus input rate would mislead libsndfile
  };
  static Verdict check(const std::string& path);

  // The Ogg page checksum (polynomial 0x04C11DB7, no reflection, starting
  // at 0) over bytes whose checksum field reads 0.
  static uint32_t pageChecksum(const uint8_t* bytes, size_t size);
};
