#include "export/XLame_mp3.h"

#include "core/XForwardedSettings.h"

namespace {
XLame_mp3* gInstance = nullptr;
}

XLame_mp3* XLame_mp3::createXLameStaticInstance() {
  if (!gInstance) gInstance = new XLame_mp3();
  return gInstance;
}

XLame_mp3* XLame_mp3::staticInstance() { return gInstance; }

void XLame_mp3::resetToFactorySettings() {
  XForwardedSettings::setLameDefaultVBRType(kFactoryVBRType);
  XForwardedSettings::setLameDefaultVBRQuality(kFactoryVBRQuality);
  XForwardedSettings::setLameDefaultMPEGMode(kFactoryMPEGMode);
  XForwardedSettings::setLameDefaultBitRate(kFactoryBitRate);
  XForwardedSettings::setLameDefaultEngineQuality(kFactoryEngineQuality);
}
