#pragma once
// The settings' defaults as the program registers them at start-up (the
// chained classes' providers, then the settings manager's table, into the
// standard user defaults): a settings manager made afterwards reads them as
// the program's does. RegisteredDefaultsEnvironment does it once for a whole
// test program.

#include <gtest/gtest.h>

#include "audiofile/XAudioFileDefaults.h"
#include "cd/layout/XAudioCDLayoutDefaults.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControlDefaults.h"
#include "engine/XAudioDriverDefaults.h"
#include "midi/XMIDIClientDefaults.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/UserDefaults.h"

namespace brevtest {

inline void registerApplicationDefaults() {
  XAudioDriverDefaults::install();
  XAudioFileDefaults::install();
  XAudioCDLayoutDefaults::install();
  XAudioEffectControlDefaults::install();
  XMIDIClientDefaults::install();
  Ref<CfDictionary> defaults = CfDictionary::make(true);
  XFrameworkManager::registerDefaultSettings(*defaults);
  UserDefaults::standard().registerDefaults(*defaults);
}

class RegisteredDefaultsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { registerApplicationDefaults(); }
};

}  // namespace brevtest
