#include "editing/XAudioFileClipboard.h"

#include <algorithm>

#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"

Ref<XAudioFileClipboard> XAudioFileClipboard::commonAudioFileClipboard() {
  static Ref<XAudioFileClipboard> shared = makeRef<XAudioFileClipboard>();
  return shared;
}

OSStatus XAudioFileClipboard::fillClipboardWith(XPhysicalAudioFile* file, const XAudioSelection* sel) {
  if (!file || !sel) return kCXErrNilP;
  const uint64_t n = file->numOfFrames();
  const uint32_t fileChannels = file->numOfChannels();
  if (sel->start() > n || fileChannels == 0) return kCXErrParam;
  const uint64_t len = std::min(sel->end(), n) - sel->start();
  const int32_t code = sel->channelCode();
  if (code >= int32_t(fileChannels)) return kCXErrParam;
  std::vector<std::vector<float>> all(fileChannels, std::vector<float>(size_t(len)));
  constexpr uint32_t kBlock = 8192;
  std::vector<float*> at(fileChannels);
  for (uint64_t done = 0; done < len;) {
    const uint32_t k = uint32_t(std::min<uint64_t>(kBlock, len - done));
    for (uint32_t c = 0; c < fileChannels; ++c) at[c] = all[c].data() + done;
    uint32_t got = 0;
    const OSStatus s = file->readSync(at.data(), fileChannels, k, sel->start() + done, &got, false);
    if (s != 0 && s != kCXErrEOF) return s;
    if (got == 0) break;
    done += got;
  }
  std::vector<std::vector<float>> kept;
  if (code >= 0)
    kept.push_back(std::move(all[size_t(code)]));
  else
    kept = std::move(all);
  std::lock_guard<std::mutex> g(guard_);
  channels_ = std::move(kept);
  sampleRate_ = file->sampleRate();
  return 0;
}

uint32_t XAudioFileClipboard::numOfChannels() const {
  std::lock_guard<std::mutex> g(guard_);
  return uint32_t(channels_.size());
}
uint64_t XAudioFileClipboard::numOfFrames() const {
  std::lock_guard<std::mutex> g(guard_);
  return channels_.empty() ? 0 : channels_[0].size();
}
float XAudioFileClipboard::sampleRate() const {
  std::lock_guard<std::mutex> g(guard_);
  return sampleRate_;
}
std::vector<float> XAudioFileClipboard::channel(uint32_t c) const {
  std::lock_guard<std::mutex> g(guard_);
  return c < channels_.size() ? channels_[c] : std::vector<float>();
}
