#pragma once
// An open of a compressed file (MPEG-4, Ogg, ADTS) may decode it whole: run
// from the window's thread, it runs on a worker thread behind the progress
// window instead, which shows the decode's progress and offers a Cancel.
// Any other open, and a look at the first block, runs in place.

#include <functional>
#include <string>

#include "core/CXException.h"

class XCompressedFileOpen {
public:
  // Whether an open of the file at path may decode all of it.
  static bool mayDecodeWhole(const std::string& path);
  // Runs open, on a worker behind the progress window where it may decode
  // the file whole; answers its status, or -128 after a Cancel, when
  // discard releases what the open made.
  static OSStatus run(const std::string& path, const std::function<OSStatus()>& open,
                      const std::function<void()>& discard);
};
