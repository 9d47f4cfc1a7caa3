#pragma once
// The 40-byte stream description to and from libsndfile's format word.

#include <cstdint>
#include <string>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/foundation/StatusException.h"

inline constexpr uint32_t kAudioFormatLinearPCMID = 0x6C70636Du;   // 'lpcm'
inline constexpr uint32_t kAudioFormatULawID = 0x756C6177u;        // 'ulaw'
inline constexpr uint32_t kAudioFormatALawID = 0x616C6177u;        // 'alaw'
inline constexpr uint32_t kAudioFormatFLACID = 0x666C6163u;        // 'flac'
inline constexpr uint32_t kAudioFormatMPEGLayer3ID = 0x2E6D7033u;  // '.mp3'
inline constexpr uint32_t kAudioFormatMPEG4AACID = 0x61616320u;    // 'aac '
inline constexpr uint32_t kAudioFormatAC3ID = 0x61632D33u;         // 'ac-3'
inline constexpr uint32_t kAudioFormatAppleIMA4ID = 0x696D6134u;   // 'ima4'
inline constexpr uint32_t kAudioFormatFlagIsNonInterleavedBit = 1u << 5;
inline constexpr uint32_t kAudioFormatFlagsFloatClient = 41;  // float, packed, non-interleaved

class StreamFormat {
public:
  // The description of a file's data from libsndfile's format word, rate and
  // channels. 8-bit unsigned PCM has no signed flag.
  static AudioStreamBasicDescription fromSndFormat(int sndFormat, double sampleRate, uint32_t channels);

  // The libsndfile format word for a file type and description; 0 when the
  // pair cannot be expressed.
  static int toSndFormat(uint32_t fileType, const AudioStreamBasicDescription& asbd);

  // The working format: 32-bit float, non-interleaved, with the rate and channels of `from`.
  static AudioStreamBasicDescription floatClientFormat(const AudioStreamBasicDescription& from);

  // Whether the description is of a lossy stream whose decoder gives floats
  // (Vorbis, Opus, MPEG audio), which may peak above full scale.
  static bool isLossyFloatDecoded(const AudioStreamBasicDescription& asbd);

  // Fills the byte counts of a PCM description from bits and channels.
  static void completePCM(AudioStreamBasicDescription* asbd);

  // The format information: from the format ID, rate and channels (and
  // the bits and flags of PCM, the depth flags of FLAC) the packet sizes of
  // a format written here. 'fmt?' for a format that is not.
  static OSStatus fillFormatInfo(AudioStreamBasicDescription* asbd);

  // One line: channels, rate, format ID and what its flags and sizes say.
  static std::string describe(const AudioStreamBasicDescription& asbd);
};
