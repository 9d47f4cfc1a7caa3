#include "midi/XMIDIClientDefaults.h"

#include "core/XDefaultSettingsRegistry.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

void XMIDIClientDefaults::registerDefaultSettings(CfDictionary& d) {
  d.setObject(kGDefaultMIDIInChannel, CfNumber::fromInt64(0));
  d.setObject(kGDefaultMIDIOutChannel, CfNumber::fromInt64(0));
  d.setObject(kGDefaultMIDIInPortID, CfNumber::fromInt64(-1));
  d.setObject(kGDefaultMIDIOutPortID, CfNumber::fromInt64(-1));
}

void XMIDIClientDefaults::install() {
  XDefaultSettingsRegistry::setProvider(kXDefaultSettingsOwnerMIDIClient, {&registerDefaultSettings, nullptr, nullptr});
}
