#include "app/XAppFontConfigPrefetch.h"

#include <fontconfig/fontconfig.h>

#include "core/XThreadPlacement.h"

XAppFontConfigPrefetch::XAppFontConfigPrefetch() {
  // The library's configuration is set once, atomically.
  loader_ = std::thread([] { FcInit(); });
  XThreadPlacement::moveOffCallersCPU(loader_);
}

void XAppFontConfigPrefetch::wait() {
  if (loader_.joinable()) loader_.join();
}
