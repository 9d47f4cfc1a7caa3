#include "audiofile/XPhysicalAudioFile.h"

#include "core/CXException.h"
#include "core/XFileUtilities.h"

XPhysicalAudioFile::XPhysicalAudioFile() = default;
XPhysicalAudioFile::~XPhysicalAudioFile() = default;

void XPhysicalAudioFile::dispose() {}

OSStatus XPhysicalAudioFile::prepare(const CfURL*, int32_t*) { return kCXErrUnimplemented; }
Ref<XAudioFilePrms> XPhysicalAudioFile::audioFilePrms() const { return {}; }
OSStatus XPhysicalAudioFile::loadAudioFilePrms() { return kCXErrUnimplemented; }
OSStatus XPhysicalAudioFile::saveAudioFilePrms() { return kCXErrUnimplemented; }
OSStatus XPhysicalAudioFile::saveAppChunk(const CfRef&) { return kCXErrUnimplemented; }

OSStatus XPhysicalAudioFile::readSync(float* const*, uint32_t, uint32_t, uint64_t, uint32_t*, bool) {
  return kCXErrUnimplemented;
}
OSStatus XPhysicalAudioFile::readASync(float* const*, uint32_t, uint32_t, uint64_t, uint32_t*, bool) {
  return kCXErrUnimplemented;
}
OSStatus XPhysicalAudioFile::writeSync(const float* const*, uint32_t, uint32_t, uint32_t*) {
  return kCXErrUnimplemented;
}
OSStatus XPhysicalAudioFile::writeASync(const float* const*, uint32_t, uint32_t, uint32_t*) {
  return kCXErrUnimplemented;
}

Ref<CfURL> XPhysicalAudioFile::sourceFileURL() const {
  std::lock_guard<std::mutex> g(urlGuard_);
  return sourceFileURL_;
}

void XPhysicalAudioFile::setSourceFileURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(urlGuard_);
  sourceFileURL_ = url;
}

uint32_t XPhysicalAudioFile::numOfChannels() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->numOfChannels() : 0;
}
uint64_t XPhysicalAudioFile::numOfFrames() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->numOfSampleFrames() : 0;
}
int32_t XPhysicalAudioFile::numOfBitsPerSample() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->bitsPerSample() : 0;
}
int32_t XPhysicalAudioFile::numOfBytesPerSample() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->numOfBytesPerSample() : 0;
}
int32_t XPhysicalAudioFile::byteOrder() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->byteOrder() : 0;
}
bool XPhysicalAudioFile::wordsAreFloats() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p && p->wordsAreFloats();
}
float XPhysicalAudioFile::sampleRate() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->sampleRate() : 0.0f;
}
float XPhysicalAudioFile::bpmTempo() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  return p ? p->bpm() : 0.0f;
}

uint64_t XPhysicalAudioFile::framesToBytes(uint64_t frames) const {
  return frames * uint64_t(int64_t(numOfBytesPerSample())) * numOfChannels();
}

uint64_t XPhysicalAudioFile::bytesToFrames(uint64_t bytes) const {
  uint64_t perFrame = uint64_t(int64_t(numOfBytesPerSample())) * numOfChannels();
  return perFrame == 0 ? 0 : bytes / perFrame;
}

std::string XPhysicalAudioFile::sourceFileFullPathName() const {
  return XFileUtilities::fullPathName(sourceFileURL().get());
}
std::string XPhysicalAudioFile::sourceFileName() const { return XFileUtilities::fileName(sourceFileURL().get()); }
