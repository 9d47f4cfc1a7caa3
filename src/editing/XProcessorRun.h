#pragma once
// One call of an offline processing function: the shared progress (ended on
// every way out), the block counter, and the checked read and write of one
// block. Only end of file ends reading normally; every other failure is
// thrown with its status.

#include <cstdint>
#include <string>

#include "core/XProgress.h"
#include "editing/XAudioFileProcessor.h"

class XProcessorRun {
public:
  XProcessorRun();
  ~XProcessorRun();
  XProcessorRun(const XProcessorRun&) = delete;
  XProcessorRun& operator=(const XProcessorRun&) = delete;

  void start(int64_t total, const std::string& text, bool userCanCancel = false);
  // Reports the counter, then advances it; a non-zero answer is thrown.
  void update();
  void update(int64_t value);

  // Reads n frames at the buffers' marker; answers the frames read and sets
  // `ended` at end of file.
  static uint32_t read(const XAudioFileProcessor::File& in, XAudioFileBuffers* buffers, uint32_t n, bool* ended);
  // Writes n frames; a failed or short write is thrown.
  static void write(const XAudioFileProcessor::File& out, XAudioFileBuffers* buffers, uint32_t n);

private:
  Ref<XProgress> progress_;
  bool started_ = false;
  int64_t counter_ = 0;
};
