#include "core/XForwardedSettings.h"

#include <mutex>

namespace {

std::mutex& seedMutex() {
  static std::mutex m;
  return m;
}

std::string& seed() {
  static std::string s = "IMAGE";
  return s;
}

}  // namespace

std::string XForwardedSettings::defaultAudioFileNameSeed() {
  std::lock_guard<std::mutex> g(seedMutex());
  return seed();
}

bool XForwardedSettings::setDefaultAudioFileNameSeed(std::string_view name) {
  if (name.empty()) return false;
  std::string s(name);
  // The extension is what follows the last '.' of the last path component.
  size_t slash = s.find_last_of('/');
  size_t dot = s.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      s.compare(dot + 1, std::string::npos, "DAT") == 0)
    s.erase(dot);
  for (char& c : s)
    if (c == '/' || c == ':' || c == '.' || c == ' ') c = '_';
  // The image's name goes into a 17-byte field of the map, which a reader
  // compares byte for byte: only plain ASCII names that fit are taken.
  if (s.empty() || s.size() + 4 > kMaxImageFileNameBytes) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  std::lock_guard<std::mutex> g(seedMutex());
  seed() = s;
  return true;
}

void XForwardedSettings::resetForTesting() {
  setKeepValueOnPeak(true);
  setDefaultDestAudioFileTypeID(0x41494646u);
  setDefaultDestAudioFileBitDepth(0);
  setDefaultDestAudioFileSampleRate(44100);
  setDefaultDestAudioFileSrcQuality(3);
  setDefaultDestAudioFileNumOfChannels(0);
  setLameDefaultVBRType(0);
  setLameDefaultVBRQuality(4);
  setLameDefaultMPEGMode(4);  // the source's own channels
  setLameDefaultBitRate(128);
  setLameDefaultEngineQuality(2);
  std::lock_guard<std::mutex> g(seedMutex());
  seed() = "IMAGE";
}
