#pragma once
// The process-wide MP3 encoder and decoder over LAME, and its class-wide
// defaults, which the settings manager's MP3 properties read and write.

#include <cstdint>

#include "core/CXException.h"
#include "core/XError.h"
#include "platform/corefoundation/CfObject.h"
#include "platform/corefoundation/CfURL.h"

class XAudioCDTextRecord;
class XAudioSelection;
class XPhysicalAudioFile;
struct lame_global_struct;
struct hip_global_struct;

inline constexpr OSStatus kXLameNotAvailable = FourCharCode("lam?");
inline constexpr OSStatus kXLameSampleRateRefused = FourCharCode("lamS");
inline constexpr OSStatus kXLameDecodingFailed = FourCharCode("lamD");
inline constexpr OSStatus kXLameEmptyFile = FourCharCode("lamI");

// What the decoder reads in the first frames of a stream.
struct XLameMP3Header {
  bool headerParsed = false;
  int32_t channels = 0;
  int32_t sampleRate = 0;
  int32_t bitRate = 0;
  int32_t mode = 0;
  int32_t modeExtension = 0;
  int32_t frameSize = 0;
  uint64_t numOfSamples = 0;
  int32_t totalFrames = 0;
  int32_t frameNumber = 0;
};

class XLame_mp3 : public CfObject {
public:
  static constexpr int32_t kFactoryVBRType = 0;
  static constexpr int32_t kFactoryVBRQuality = 4;
  // The channel modes: stereo, mono, or the source's own (a mono source
  // mono, any other stereo), which is the factory's.
  static constexpr int32_t kStereoMPEGMode = 0;
  static constexpr int32_t kSourceMPEGMode = 4;
  static constexpr int32_t kFactoryMPEGMode = kSourceMPEGMode;
  static constexpr int32_t kFactoryBitRate = 128;
  static constexpr int32_t kFactoryEngineQuality = 2;
  static constexpr int32_t kMonoMPEGMode = 3;

  // The shared instance, made on the first call.
  static XLame_mp3* lame_mp3();
  static XLame_mp3* createXLameStaticInstance();
  // Null until made.
  static XLame_mp3* staticInstance();
  // The next lame_mp3() makes a new one.
  static void disposeXLameStaticInstance();
  static void resetToFactorySettings();

  // The settings each encoding reads at its start.
  static int32_t lameDefaultVBRType();
  static int32_t lameDefaultVBRQuality();
  static int32_t lameDefaultMPEGMode();
  static int32_t lameDefaultBitRate();
  static int32_t lameDefaultEngineQuality();
  static void setLameDefaultVBRType(int32_t v);
  static void setLameDefaultVBRQuality(int32_t v);
  static void setLameDefaultMPEGMode(int32_t v);
  static void setLameDefaultBitRate(int32_t v);
  static void setLameDefaultEngineQuality(int32_t v);

  XLame_mp3();
  bool isLameEncoderAvailable() const noexcept { return true; }
  void disposeLameGF();
  void disposeLameHip();

  // Encodes the selection (null: the whole file on every channel) of a
  // reader of one or two channels into the existing file at destURL, with
  // ID3 v1 and v2 tags from the record when one is given. The stream is
  // mono when the MPEG mode setting says so, or when the caller asks for
  // one channel (outChannels 1; 0 leaves it to the setting).
  bool exportAsMP3(const CfURL* destURL, XPhysicalAudioFile* fileReader, const XAudioSelection* audioSelection,
                   const XAudioCDTextRecord* cdTextRecord, Ref<XError>* error, uint32_t outChannels = 0);
  // Decodes an MP3 file into 16-bit PCM of that type, its tag in the
  // written file's CD-Text record.
  bool importMP3(const CfURL* mp3URL, const CfURL* destURL, uint32_t audioFileTypeID, Ref<XError>* error);
  // The header of the first frame behind any ID3v2 tag.
  bool getMP3Header(const CfURL* mp3URL, XLameMP3Header* header);

protected:
  ~XLame_mp3() override;

private:
  lame_global_struct* mGF = nullptr;
  hip_global_struct* mHip_t = nullptr;
};
