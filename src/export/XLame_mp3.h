#pragma once
// The process-wide MP3 encoder and its class-wide defaults, which the
// settings manager's MP3 properties read and write.

#include <cstdint>

#include "platform/corefoundation/CfObject.h"

class XLame_mp3 : public CfObject {
public:
  static constexpr int32_t kFactoryVBRType = 0;
  static constexpr int32_t kFactoryVBRQuality = 4;
  static constexpr int32_t kFactoryMPEGMode = 0;
  static constexpr int32_t kFactoryBitRate = 128;
  static constexpr int32_t kFactoryEngineQuality = 2;

  // Made once; kept until the process ends.
  static XLame_mp3* createXLameStaticInstance();
  static XLame_mp3* staticInstance();
  static void resetToFactorySettings();
};
