/*
 * Holds the settings and results of one declicking job; the detection itself is not done here. The
 * constructor picks block sizes from the sample rate, copies the selection and makes one empty
 * click list per channel, which addClick then fills. One mutex guards the file, the selection and
 * the results, while the numeric settings are plain fields.
 */
#include "editing/XDeclicker.h"

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "core/XUtilities.h"
#include "editing/XDeclickerAudioSelection.h"

XDeclicker::XDeclicker(const Ref<XAudioFile>& audioFile, const XAudioSelection* audioSelection)
    : audioFile_(audioFile) {
  const float rate = audioFile ? audioFile->sampleRate() : 0.0f;
  // The limits are strict, so 44100 Hz gets the middle settings and 48000 Hz the top ones. Order
  // and block frames add up to 2048, 1024 or 768.
  if (rate > 44100.0f) {
    maxOrder_ = 512;
    blockFrames_ = 2048 - 512;
    maNumSamples_ = 9;
  } else if (rate > 22050.0f) {
    maxOrder_ = 256;
    blockFrames_ = 1024 - 256;
    maNumSamples_ = 5;
  } else {
    maxOrder_ = 192;
    blockFrames_ = 768 - 192;
    maNumSamples_ = 3;
  }
  if (audioSelection) audioSelection_ = audioSelection->copy();
  analysisResult_.resize(audioFile ? audioFile->numOfChannels() : 0);
}

XDeclicker::XDeclicker() : XDeclicker(Ref<XAudioFile>(), nullptr) {}

XDeclicker::~XDeclicker() = default;

bool XDeclicker::checkMaxDeclickerLengthWithoutAnalysis(uint64_t length, uint32_t sampleRate) {
  // The cast drops the fraction, so 25.9 ms counts as 25 and passes, while 26.0 ms fails.
  const int64_t ms = int64_t(XUtilities::framesToMSecs(double(length), double(sampleRate)));
  return ms < 26;
}

Ref<XAudioFile> XDeclicker::audioFile() const {
  std::lock_guard<std::mutex> g(guard_);
  return audioFile_;
}
void XDeclicker::setAudioFile(const Ref<XAudioFile>& f) {
  std::lock_guard<std::mutex> g(guard_);
  audioFile_ = f;
}
Ref<XAudioSelection> XDeclicker::audioSelection() const {
  std::lock_guard<std::mutex> g(guard_);
  return audioSelection_;
}
void XDeclicker::setAudioSelection(const Ref<XAudioSelection>& s) {
  std::lock_guard<std::mutex> g(guard_);
  audioSelection_ = s;
}
std::vector<XDeclicker::ClickList> XDeclicker::analysisResult() const {
  // The lists are copied under the lock, but the click objects in them are shared with the job.
  std::lock_guard<std::mutex> g(guard_);
  return analysisResult_;
}
void XDeclicker::setAnalysisResult(std::vector<ClickList> result) {
  std::lock_guard<std::mutex> g(guard_);
  analysisResult_ = std::move(result);
}
uint32_t XDeclicker::analysisResultNumOfChannels() const {
  std::lock_guard<std::mutex> g(guard_);
  return uint32_t(analysisResult_.size());
}
void XDeclicker::addClick(uint32_t channel, const Ref<XDeclickerAudioSelection>& click) {
  std::lock_guard<std::mutex> g(guard_);
  if (channel < analysisResult_.size()) analysisResult_[channel].push_back(click);
}
