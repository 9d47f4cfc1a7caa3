#pragma once
// Loads the font configuration on a thread of its own while the application
// object comes up. Reading it (its XML files and caches) is the longest part
// of the first window's first show; the font database then finds it loaded.

#include <thread>

class XAppFontConfigPrefetch {
public:
  XAppFontConfigPrefetch();
  ~XAppFontConfigPrefetch() { wait(); }
  XAppFontConfigPrefetch(const XAppFontConfigPrefetch&) = delete;
  XAppFontConfigPrefetch& operator=(const XAppFontConfigPrefetch&) = delete;

  // Before the first text is laid out: the font database would otherwise
  // read the configuration a second time beside this thread.
  void wait();

private:
  std::thread loader_;
};
