/*
 * Carries the progress of one processing call and moves blocks between files and the caller's
 * buffers. start() opens the progress, update() reports to it and turns a non-zero answer into a
 * throw, and the destructor ends it, also during unwinding. Without a progress, reporting does
 * nothing while reads and writes go on.
 */
#include "editing/XProcessorRun.h"

#include <algorithm>

#include "audiofile/XAudioFileBuffers.h"

XProcessorRun::XProcessorRun() : progress_(XProgress::defaultProgress()) {}

XProcessorRun::~XProcessorRun() {
  if (started_ && progress_) progress_->progressEnd();
}

void XProcessorRun::start(int64_t total, const std::string& text, bool userCanCancel) {
  if (!progress_) return;
  progress_->progressSet(total, text, "Cycles to process", userCanCancel);
  progress_->progressStart();
  started_ = true;
}

void XProcessorRun::update() {
  update(counter_);
  ++counter_;
}

void XProcessorRun::update(int64_t value) {
  if (!progress_) return;
  const OSStatus s = progress_->progressUpdate(value);
  ThrowIf(s != 0, s);
}

uint32_t XProcessorRun::read(const XAudioFileProcessor::File& in, XAudioFileBuffers* b, uint32_t n, bool* ended) {
  b->setIoReqCount(n);
  b->setIoActCount(0);
  const OSStatus s = in.readSync(b);
  const uint32_t got = std::min(b->ioActCount(), n);
  // End of file can come with frames, so the count is still answered.
  if (s == kCXErrEOF) {
    if (ended) *ended = true;
  } else {
    ThrowIf(s != 0, s);
  }
  return got;
}

void XProcessorRun::write(const XAudioFileProcessor::File& out, XAudioFileBuffers* b, uint32_t n) {
  b->setIoReqCount(n);
  b->setIoActCount(0);
  const OSStatus s = out.writeSync(b);
  ThrowIf(s != 0, s);
  // A short write would leave a shorter file than the caller asked for.
  ThrowIf(b->ioActCount() != n, kCXErrIErr);
}
