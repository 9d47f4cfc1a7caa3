/*
 * Hands the settings registry a callback that writes one default, true, into the dictionary it is
 * given; install() only registers the callback and writes no value itself.
 */
#include "effects/XAudioEffectControlDefaults.h"

#include "core/XDefaultSettingsRegistry.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"

void XAudioEffectControlDefaults::registerDefaultSettings(CfDictionary& d) {
  d.setObject(kXAudioEffectControlShowOpeningAUPluginWarning, CfBoolean::from(true));
}

void XAudioEffectControlDefaults::install() {
  XDefaultSettingsRegistry::setProvider(kXDefaultSettingsOwnerAudioEffectControl,
                                        {&registerDefaultSettings, nullptr, nullptr});
}
