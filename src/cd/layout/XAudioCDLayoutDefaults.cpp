/*
 * Supplies the CD layout's default settings: install hands registerDefaultSettings to the
 * registry, which can then have a dictionary filled with the track pause and lock.
 */
#include "cd/layout/XAudioCDLayoutDefaults.h"

#include "core/XDefaultSettingsRegistry.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

void XAudioCDLayoutDefaults::registerDefaultSettings(CfDictionary& d) {
  d.setObject(kXAudioCDLayoutDefaultCdTrackPause, CfNumber::fromInt64(2000));  // milliseconds
  d.setObject(kXAudioCDLayoutDefaultCdTrackPreGapIsLocked, CfBoolean::from(true));
}

void XAudioCDLayoutDefaults::install() {
  // The other two provider slots stay null.
  XDefaultSettingsRegistry::setProvider(kXDefaultSettingsOwnerAudioCDLayout,
                                        {&registerDefaultSettings, nullptr, nullptr});
}
