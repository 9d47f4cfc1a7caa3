#pragma once
// Installs the makers through which the players open their processing
// sheets and the render-effects sheet: each nib name gives its sheet class.
// Called once at start-up (and by tests); `uninstall` removes them.

#include <string_view>

#include "platform/corefoundation/CfRef.h"

class XAudioFilePlayerProcessorPrmsDLG;

class XAudioFilePlayerSheetsMaker {
public:
  static void install();
  static void uninstall();
  // The sheet of a nib name; null for a name no sheet has.
  static Ref<XAudioFilePlayerProcessorPrmsDLG> makeSheet(std::string_view nibName);
};
