#include "app/XAppFontConfigPrefetch.h"

#include <fontconfig/fontconfig.h>

XAppFontConfigPrefetch::XAppFontConfigPrefetch() {
  // The library's configuration is set once, atomically.
  loader_ = std::thread([] { FcInit(); });
}

void XAppFontConfigPrefetch::wait() {
  if (loader_.joinable()) loader_.join();
}
