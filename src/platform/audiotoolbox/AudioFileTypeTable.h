#pragma once
// The file types the audio-file services know: four-character type codes
// mapped onto libsndfile's major formats, with names, extensions and type
// identifiers.

#include <cstdint>
#include <string>
#include <vector>

struct AudioFileTypeInfo {
  uint32_t fileType;   // 'WAVE', 'AIFF', ...
  int sndMajorFormat;  // SF_FORMAT_WAV, ...; 0 for a type only the encoders write
  const char* name;    // display name
  std::vector<std::string> extensions;
  std::vector<std::string> utis;
  bool decodedByModule = false;  // read through the encoders' module, not libsndfile
};

class AudioFileTypeTable {
public:
  // Every known type, in the order the readable list gives them.
  static const std::vector<AudioFileTypeInfo>& allTypes();
  static const AudioFileTypeInfo* find(uint32_t fileType);

  // Types read here (libsndfile's and the module's decoded ones); the types written here, libsndfile's
  // (checked with sf_format_check) and the encoders', in a fixed order.
  static std::vector<uint32_t> readableTypes();
  static std::vector<uint32_t> writableTypes();
  static bool isWritable(uint32_t fileType);

  // Empty when the type is unknown.
  static std::string typeName(uint32_t fileType);
  static std::vector<std::string> extensionsForType(uint32_t fileType);
  static std::vector<std::string> allExtensions();
  static std::vector<std::string> allUTIs();
  // An extension (lower case) of a type here or of any container
  // libsndfile knows, read or not.
  static bool isAudioFileExtension(const std::string& ext);

  // The type of an open file: the major format refined by the container's
  // own form type (AIFF or AIFC), 0 when unknown.
  static uint32_t typeForMajorFormat(int sndMajorFormat);
  static int majorFormatForType(uint32_t fileType);
};
