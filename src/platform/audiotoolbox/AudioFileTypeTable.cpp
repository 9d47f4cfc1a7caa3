/*
 * Answers questions about audio file types from one static table, combined with what the linked
 * libsndfile reports about itself. Each row ties a four-character type to a libsndfile major
 * format, or to 0 where libsndfile is not used. A zero major counts as writable, and as readable
 * only with decodedByModule set. The lists of readable types, extensions and UTIs are computed
 * afresh on each call, in table order.
 */
#include "platform/audiotoolbox/AudioFileTypeTable.h"

#include <sndfile.h>

#include "platform/foundation/StatusException.h"

namespace {

// sf_format_check judges a complete format, so the bare container needs a sample encoding. MPEG
// takes a layer here instead of PCM.
int probeFormat(int major) {
  switch (major) {
    case SF_FORMAT_FLAC: return major | SF_FORMAT_PCM_16;
    case SF_FORMAT_MPEG: return major | SF_FORMAT_MPEG_LAYER_III;
    default: return major | SF_FORMAT_PCM_16;
  }
}

// Tests a single case, 44100 Hz stereo in the probe encoding; it says nothing of other rates,
// channel counts or encodings.
bool canWrite(int major) {
  // The encoded types: written by the converter's encoders, not read.
  if (major == 0) return true;
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = probeFormat(major);
  return sf_format_check(&info) != 0;
}

bool canReadMajor(int major) {
  if (major == 0) return false;
  SF_FORMAT_INFO fi{};
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
  for (int i = 0; i < count; ++i) {
    // The field works both ways: it carries the index in and the format out, so it must be set
    // again on each pass.
    fi.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &fi, sizeof(fi)) == 0 && (fi.format & SF_FORMAT_TYPEMASK) == major)
      return true;
  }
  return false;
}

bool canRead(const AudioFileTypeInfo& t) { return t.decodedByModule || canReadMajor(t.sndMajorFormat); }

}  // namespace

// Built on first use and constant from then on, so the pointers find() returns stay valid. Row
// order matters: typeForMajorFormat takes the first row with a matching major.
const std::vector<AudioFileTypeInfo>& AudioFileTypeTable::allTypes() {
  static const std::vector<AudioFileTypeInfo> types = {
      {uint32_t(FourCharCode("AIFF")), SF_FORMAT_AIFF, "AIFF", {"aif", "aiff"}, {"public.aiff-audio"}},
      {uint32_t(FourCharCode("AIFC")), SF_FORMAT_AIFF, "AIFC", {"aifc", "aiff", "aif"}, {"public.aifc-audio"}},
      {uint32_t(FourCharCode("WAVE")), SF_FORMAT_WAV, "WAVE", {"wav", "wave"}, {"com.microsoft.waveform-audio"}},
      {uint32_t(FourCharCode("RF64")), SF_FORMAT_RF64, "RF64", {"rf64", "wav"}, {"com.microsoft.waveform-audio"}},
      {uint32_t(FourCharCode("caff")), SF_FORMAT_CAF, "CAF", {"caf"}, {"com.apple.coreaudio-format"}},
      {uint32_t(FourCharCode("NeXT")), SF_FORMAT_AU, "NeXT/Sun", {"snd", "au"}, {"public.ulaw-audio"}},
      {uint32_t(FourCharCode("Sd2f")), SF_FORMAT_SD2, "Sound Designer II", {"sd2"}, {"com.digidesign.sd2-audio"}},
      {uint32_t(FourCharCode("flac")), SF_FORMAT_FLAC, "FLAC", {"flac"}, {"org.xiph.flac"}},
      {uint32_t(FourCharCode("MPG3")), SF_FORMAT_MPEG, "MPEG Layer 3", {"mp3", "mpeg", "mpa"}, {"public.mp3"}},
      // Vorbis and Opus, read by libsndfile.
      {uint32_t(FourCharCode("OggS")), SF_FORMAT_OGG, "Ogg", {"ogg", "oga", "opus"}, {"org.xiph.ogg-audio"}},
      // Encoded by the converter (AAC, AC-3); the MPEG-4 and ADTS types are
      // read through the module's decoder, AC-3 is not read.
      {uint32_t(FourCharCode("m4af")), 0, "MPEG-4 Audio", {"m4a"}, {"public.mpeg-4-audio"}, true},
      {uint32_t(FourCharCode("m4bf")), 0, "MPEG-4 Audiobook", {"m4b"}, {}, true},
      {uint32_t(FourCharCode("mp4f")), 0, "MPEG-4", {"mp4"}, {"public.mpeg-4"}, true},
      {uint32_t(FourCharCode("adts")), 0, "AAC ADTS", {"aac", "adts"}, {"public.aac-audio"}, true},
      {uint32_t(FourCharCode("ac-3")), 0, "AC-3", {"ac3"}, {"public.ac3-audio"}},
  };
  return types;
}

// Compares the exact code, so case counts. Null means the type is not in the table, and the
// callers here turn that into false, zero or an empty value.
const AudioFileTypeInfo* AudioFileTypeTable::find(uint32_t fileType) {
  for (const auto& t : allTypes())
    if (t.fileType == fileType) return &t;
  return nullptr;
}

std::vector<uint32_t> AudioFileTypeTable::readableTypes() {
  std::vector<uint32_t> out;
  for (const auto& t : allTypes())
    if (canRead(t)) out.push_back(t.fileType);
  return out;
}

std::vector<uint32_t> AudioFileTypeTable::writableTypes() {
  // The PCM containers first, then MP3, the AAC containers, the lossless and
  // µ-law types and AC-3; RF64 last.
  static constexpr char kOrder[][5] = {"AIFF", "AIFC", "WAVE", "caff", "MPG3", "m4af", "m4bf",
                                       "mp4f", "adts", "flac", "NeXT", "Sd2f", "ac-3", "RF64"};
  std::vector<uint32_t> out;
  for (const auto& code : kOrder) {
    const AudioFileTypeInfo* t = find(uint32_t(FourCharCode(code)));
    if (t && canWrite(t->sndMajorFormat)) out.push_back(t->fileType);
  }
  return out;
}

bool AudioFileTypeTable::isWritable(uint32_t fileType) {
  const AudioFileTypeInfo* t = find(fileType);
  return t && canWrite(t->sndMajorFormat);
}

std::string AudioFileTypeTable::typeName(uint32_t fileType) {
  const AudioFileTypeInfo* t = find(fileType);
  return t ? t->name : std::string();
}

std::vector<std::string> AudioFileTypeTable::extensionsForType(uint32_t fileType) {
  const AudioFileTypeInfo* t = find(fileType);
  return t ? t->extensions : std::vector<std::string>();
}

// Extensions shared by several types appear once, at their first position: "wav" comes from the
// WAVE row and is skipped for RF64.
std::vector<std::string> AudioFileTypeTable::allExtensions() {
  std::vector<std::string> out;
  for (const auto& t : allTypes()) {
    if (!canRead(t)) continue;
    for (const auto& e : t.extensions) {
      bool seen = false;
      for (const auto& o : out) seen = seen || o == e;
      if (!seen) out.push_back(e);
    }
  }
  return out;
}

// Same de-duplication as for the extensions. WAVE and RF64 share one identifier, and the audiobook
// row has none to add.
std::vector<std::string> AudioFileTypeTable::allUTIs() {
  std::vector<std::string> out;
  for (const auto& t : allTypes()) {
    if (!canRead(t)) continue;
    for (const auto& u : t.utis) {
      bool seen = false;
      for (const auto& o : out) seen = seen || o == u;
      if (!seen) out.push_back(u);
    }
  }
  return out;
}

// Wider than allExtensions(): table rows count even when they cannot be read, so "ac3" is accepted
// here but not listed there. The comparison is exact, so a leading dot or capitals ("WAV") match
// no table row.
bool AudioFileTypeTable::isAudioFileExtension(const std::string& ext) {
  if (ext.empty()) return false;
  for (const auto& t : allTypes())
    for (const auto& e : t.extensions)
      if (e == ext) return true;
  // Falls back to the extensions libsndfile lists for its own formats, which may have no row in
  // the table.
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO fi{};
    fi.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &fi, sizeof(fi)) == 0 && fi.extension && ext == fi.extension)
      return true;
  }
  return false;
}

uint32_t AudioFileTypeTable::typeForMajorFormat(int major) {
  // Drops the encoding bits, so WAV with 16-bit PCM is looked up as plain WAV.
  major &= SF_FORMAT_TYPEMASK;
  // Needed because the rows without a libsndfile format also hold 0; without it the first of them,
  // 'm4af', would be returned.
  if (major == 0) return 0;
  // The extensible WAV variant has no row of its own. AIFF and AIFC share a major, and the loop
  // below answers 'AIFF' for it.
  if (major == SF_FORMAT_WAVEX) major = SF_FORMAT_WAV;
  for (const auto& t : allTypes())
    if (t.sndMajorFormat == major) return t.fileType;
  return 0;
}

// Zero has two meanings: an unknown type, or a known one that libsndfile does not handle, such as
// 'm4af'.
int AudioFileTypeTable::majorFormatForType(uint32_t fileType) {
  const AudioFileTypeInfo* t = find(fileType);
  return t ? t->sndMajorFormat : 0;
}
