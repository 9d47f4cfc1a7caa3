#pragma once
// The encoders' module (libavcodec and libavformat behind a few entries),
// found beside the program, in its installed library folder or in the build
// tree, and loaded once, when an entry is first asked for: those libraries
// stay out of the start-up.

#include <string>

class CodecModule {
public:
  static std::string path();
  // The entry of that name, null (and a log line) when the module or the
  // entry cannot be loaded.
  static void* entry(const char* name);
};
