/*
 * Keeps the audio driver's persistent settings in static fields, which load fills from the user
 * defaults and save writes back. Registration supplies the initial values under the same keys, and
 * install hands all three functions to the settings registry. A new setting needs its key, with
 * the same value type, in register, load and save alike.
 */
#include "engine/XAudioDriverDefaults.h"

#include "core/XDefaultSettingsRegistry.h"
#include "core/XFrameworkManagerKeys.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/UserDefaults.h"

void XAudioDriverDefaults::registerDefaultSettings(CfDictionary& d) {
  d.setObject(kXAudioDriverUsesDefaultIODevices, CfBoolean::from(true));
  d.setObject(kXAudioDriverInputDeviceUID, CfString::fromUTF8(""));
  d.setObject(kXAudioDriverOutputDeviceUID, CfString::fromUTF8(""));
  d.setObject(kXAudioOutputManagerDefaultAssignedOutputL, CfNumber::fromInt64(0));
  d.setObject(kXAudioOutputManagerDefaultAssignedOutputR, CfNumber::fromInt64(1));
  d.setObject(kXAudioInputManagerDefaultAssignedInputL, CfNumber::fromInt64(0));
  d.setObject(kXAudioInputManagerDefaultAssignedInputR, CfNumber::fromInt64(1));
  // In frames: 512 frames at the 44100 rate below last about 11.6 ms, and 512 is also the I/O size
  // a new driver object starts with.
  d.setObject(kXAudioOutputManagerDefaultAudioBufferSize, CfNumber::fromInt64(512));
  d.setObject(kXAudioDriverDefaultSampleRate, CfNumber::fromInt64(44100));
}

// Overwrites all nine fields, so a change made in memory since the last save is lost.
void XAudioDriverDefaults::loadDefaultSettings() {
  UserDefaults& ud = UserDefaults::standard();
  usesDefaultIODevices = ud.boolForKey(kXAudioDriverUsesDefaultIODevices);
  inputDeviceUID = ud.utf8StringForKey(kXAudioDriverInputDeviceUID);
  outputDeviceUID = ud.utf8StringForKey(kXAudioDriverOutputDeviceUID);
  assignedOutputL = ud.integerForKey(kXAudioOutputManagerDefaultAssignedOutputL);
  assignedOutputR = ud.integerForKey(kXAudioOutputManagerDefaultAssignedOutputR);
  assignedInputL = ud.integerForKey(kXAudioInputManagerDefaultAssignedInputL);
  assignedInputR = ud.integerForKey(kXAudioInputManagerDefaultAssignedInputR);
  audioBufferSize = ud.integerForKey(kXAudioOutputManagerDefaultAudioBufferSize);
  sampleRate = ud.integerForKey(kXAudioDriverDefaultSampleRate);
}

// Writes every field whether or not it changed, so a call before the first load would replace the
// stored values with the fields' initial ones.
void XAudioDriverDefaults::saveDefaultSettings() {
  UserDefaults& ud = UserDefaults::standard();
  ud.setBool(kXAudioDriverUsesDefaultIODevices, usesDefaultIODevices);
  ud.setString(kXAudioDriverInputDeviceUID, inputDeviceUID);
  ud.setString(kXAudioDriverOutputDeviceUID, outputDeviceUID);
  ud.setInteger(kXAudioOutputManagerDefaultAssignedOutputL, assignedOutputL);
  ud.setInteger(kXAudioOutputManagerDefaultAssignedOutputR, assignedOutputR);
  ud.setInteger(kXAudioInputManagerDefaultAssignedInputL, assignedInputL);
  ud.setInteger(kXAudioInputManagerDefaultAssignedInputR, assignedInputR);
  ud.setInteger(kXAudioOutputManagerDefaultAudioBufferSize, audioBufferSize);
  ud.setInteger(kXAudioDriverDefaultSampleRate, sampleRate);
}

void XAudioDriverDefaults::install() {
  // The order is register, load, save. The last two have the same signature, so the compiler would
  // not notice them being swapped.
  XDefaultSettingsRegistry::setProvider(kXDefaultSettingsOwnerAudioDriver,
                                        {&registerDefaultSettings, &loadDefaultSettings, &saveDefaultSettings});
}
