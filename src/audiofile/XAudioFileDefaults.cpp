/*
 * Copies the current class-wide settings into a table of defaults, through a callback that install
 * hands to the settings registry.
 */
#include "audiofile/XAudioFileDefaults.h"

#include "core/XDefaultSettingsRegistry.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

void XAudioFileDefaults::registerDefaultSettings(CfDictionary& d) {
  d.setObject(kXAudioFileEnableSingleChannelCutPasteKey, CfBoolean::from(enableSingleChannelCutPaste.load()));
  d.setObject(kXAudioFileTempFileUseSameBitResolutionKey, CfBoolean::from(tempFileUseSameBitResolution.load()));
  // Goes through uint32_t, so a negative code would be stored as a large positive number: -1
  // becomes 4294967295.
  d.setObject(kXAudioFileTempFileBitResolutionCodeKey,
              CfNumber::fromInt64(static_cast<uint32_t>(tempFileBitResolutionCode.load())));
  d.setObject(kXAudioFileBlendTimeKey, CfNumber::fromInt64(blendTime.load()));
  d.setObject(kXAudioFileUseBlendKey, CfBoolean::from(useBlend.load()));
}

// Values are read when the callback runs, not here.
void XAudioFileDefaults::install() {
  XDefaultSettingsRegistry::setProvider(kXDefaultSettingsOwnerAudioFile, {&registerDefaultSettings, nullptr, nullptr});
}
