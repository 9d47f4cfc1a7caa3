/*
 * Hands the settings registry the register, load and save functions of XMIDIClient, which owns the
 * values; nothing is stored here.
 */
#include "midi/XMIDIClientDefaults.h"

#include "core/XDefaultSettingsRegistry.h"
#include "midi/XMIDIClient.h"

void XMIDIClientDefaults::registerDefaultSettings(CfDictionary& d) { XMIDIClient::registerDefaultSettings(d); }

void XMIDIClientDefaults::install() {
  XDefaultSettingsRegistry::setProvider(
      kXDefaultSettingsOwnerMIDIClient,
      {&XMIDIClient::registerDefaultSettings, &XMIDIClient::loadDefaultSettings, &XMIDIClient::saveDefaultSettings});
}
