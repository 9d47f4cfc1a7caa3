// The driver's class-wide settings: the stored ones live in
// XAudioDriverDefaults (shared with the settings manager), the flags without
// a stored key here.

#include <atomic>

#include "engine/XAudioDriver.h"
#include "engine/XAudioDriverDefaults.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/UserDefaults.h"

namespace {
// Read by the buses and input managers, possibly off the main thread.
std::atomic<bool> gUseDefaultAssignedOutputs{true};
// Relaxed access is enough for these three flags, since no other data is published through them: a
// reader may see the former value for a moment, which does no harm to a setting that stands alone.
std::atomic<bool> gUseDefaultAssignedInputs{true};
std::atomic<bool> gAudioDriverON{true};
}  // namespace

void XAudioDriver::registerDefaultSettings(CfDictionary& defaults) {
  XAudioDriverDefaults::registerDefaultSettings(defaults);
}

void XAudioDriver::loadDefaultSettings() {
  // The driver's own defaults stand in for keys nobody registered yet (a
  // driver made before the settings manager); registering again changes nothing.
  Ref<CfDictionary> defaults = CfDictionary::make();
  XAudioDriverDefaults::registerDefaultSettings(*defaults);
  // Registration has to come before the load that follows: a key with no stored value then already
  // has its fallback when loadDefaultSettings reads it into the XAudioDriverDefaults variables.
  UserDefaults::standard().registerDefaults(*defaults);
  XAudioDriverDefaults::loadDefaultSettings();
}

// Saving is a separate step. The setters below assign to the XAudioDriverDefaults variables and go
// no further, so a changed value reaches the stored settings through this call.
void XAudioDriver::saveDefaultSettings() { XAudioDriverDefaults::saveDefaultSettings(); }

bool XAudioDriver::audioDriverUsesDefaultIODevices() { return XAudioDriverDefaults::usesDefaultIODevices; }
void XAudioDriver::setAudioDriverUsesDefaultIODevices(bool v) { XAudioDriverDefaults::usesDefaultIODevices = v; }

std::string XAudioDriver::userInputAudioDeviceModelUID() { return XAudioDriverDefaults::inputDeviceUID; }
void XAudioDriver::setUserInputDeviceModelUID(const std::string& uid) { XAudioDriverDefaults::inputDeviceUID = uid; }
std::string XAudioDriver::userOutputAudioDeviceModelUID() { return XAudioDriverDefaults::outputDeviceUID; }
void XAudioDriver::setUserOutputDeviceModelUID(const std::string& uid) { XAudioDriverDefaults::outputDeviceUID = uid; }

// The cast fixes the result at 32 bits whatever the width of the shared variable. The setters take
// the channel as given, so choosing one that exists on the device is up to the caller.
int32_t XAudioDriver::defaultAssignedOutputL() { return static_cast<int32_t>(XAudioDriverDefaults::assignedOutputL); }
void XAudioDriver::setDefaultAssignedOutputL(int32_t channel) { XAudioDriverDefaults::assignedOutputL = channel; }
int32_t XAudioDriver::defaultAssignedOutputR() { return static_cast<int32_t>(XAudioDriverDefaults::assignedOutputR); }
void XAudioDriver::setDefaultAssignedOutputR(int32_t channel) { XAudioDriverDefaults::assignedOutputR = channel; }
int32_t XAudioDriver::defaultAssignedInputL() { return static_cast<int32_t>(XAudioDriverDefaults::assignedInputL); }
void XAudioDriver::setDefaultAssignedInputL(int32_t channel) { XAudioDriverDefaults::assignedInputL = channel; }
int32_t XAudioDriver::defaultAssignedInputR() { return static_cast<int32_t>(XAudioDriverDefaults::assignedInputR); }
void XAudioDriver::setDefaultAssignedInputR(int32_t channel) { XAudioDriverDefaults::assignedInputR = channel; }

// The size counts frames, not bytes, as the setter's parameter shows.
uint32_t XAudioDriver::defaultAudioBufferSize() { return static_cast<uint32_t>(XAudioDriverDefaults::audioBufferSize); }
void XAudioDriver::setDefaultAudioBufferSize(uint32_t frames) { XAudioDriverDefaults::audioBufferSize = frames; }

int64_t XAudioDriver::defaultSampleRate() { return XAudioDriverDefaults::sampleRate; }
void XAudioDriver::setDefaultSampleRate(int64_t rate) { XAudioDriverDefaults::sampleRate = rate; }

bool XAudioDriver::useDefaultAssignedOutputs() { return gUseDefaultAssignedOutputs.load(std::memory_order_relaxed); }
void XAudioDriver::setUseDefaultAssignedOutputs(bool v) {
  gUseDefaultAssignedOutputs.store(v, std::memory_order_relaxed);
}
bool XAudioDriver::useDefaultAssignedInputs() { return gUseDefaultAssignedInputs.load(std::memory_order_relaxed); }
void XAudioDriver::setUseDefaultAssignedInputs(bool v) {
  gUseDefaultAssignedInputs.store(v, std::memory_order_relaxed);
}

bool XAudioDriver::isAudioDriverON() { return gAudioDriverON.load(std::memory_order_relaxed); }
// The exchange sets the new state and returns the former one in a single step, so a caller can
// switch the driver off for a while and put it back: with the driver on, passing false returns
// true, and passing that true again restores it.
bool XAudioDriver::turnOnOffAudioDriver(bool on) { return gAudioDriverON.exchange(on, std::memory_order_relaxed); }
