/*
 * Wraps a platform MIDI client and converts between device indices, unique IDs, endpoints and
 * names. signInToMIDI creates the client and hands the platform notifyProc with `this`, after
 * which added or removed objects are announced through NotificationCenter. Device indices count
 * from 1, with 0 for none, while platform positions count from 0. numOfDevices and
 * sourceRefByIndex answer 0 until signed in; the other lookups ask the platform directly. The
 * default channels and ports are statics exchanged with UserDefaults, and the shared client sits
 * in a slot guarded by a mutex.
 */
#include "midi/XMIDIClient.h"

#include <mutex>

#include "core/ReportError.h"
#include "midi/XMIDIClientDefaults.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

int32_t XMIDIClient::defaultInChannel_ = 0;
int32_t XMIDIClient::defaultOutChannel_ = 0;
int32_t XMIDIClient::defaultInPortID_ = 0;
int32_t XMIDIClient::defaultOutPortID_ = 0;

namespace {

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

// Touch the slot only while holding sharedMutex. Being a function-local static, it is made on
// first use, whatever the order of static initialisation elsewhere.
Ref<XMIDIClient>& sharedSlot() {
  static Ref<XMIDIClient> client;
  return client;
}

bool validType(int32_t portType) { return portType == kXMIDIPortTypeInput || portType == kXMIDIPortTypeOutput; }

uint32_t platformCount(int32_t portType) {
  return portType == kXMIDIPortTypeOutput ? MidiServices::numberOfDestinations() : MidiServices::numberOfSources();
}

// `position` counts from 0, so callers subtract 1 from a device index.
MIDIEndpointRef platformEndpoint(int32_t portType, uint32_t position) {
  return portType == kXMIDIPortTypeOutput ? MidiServices::destination(position) : MidiServices::source(position);
}

}  // namespace

XMIDIClient::XMIDIClient(std::string appName) : appName_(std::move(appName)) {}

// The platform holds a raw pointer to this object as refCon, so its client has to be disposed
// before the object goes.
XMIDIClient::~XMIDIClient() { signOutFromMIDI(); }

Ref<XMIDIClient> XMIDIClient::sharedMIDIClient() {
  std::lock_guard<std::mutex> g(sharedMutex());
  // The result is copied before the guard unlocks, so the caller has its own reference even if the
  // slot is replaced right after.
  return sharedSlot();
}

void XMIDIClient::setSharedMIDIClient(const Ref<XMIDIClient>& client) {
  // Dropping the last reference runs the destructor, which calls the platform to sign out; the
  // mutex should not be held during that.
  Ref<XMIDIClient> old;
  {
    std::lock_guard<std::mutex> g(sharedMutex());
    old = std::move(sharedSlot());
    sharedSlot() = client;
  }
  // `old` goes here, outside the lock.
}

void XMIDIClient::registerDefaultSettings(CfDictionary& d) {
  d.setObject(kGDefaultMIDIInChannel, CfNumber::fromInt64(0));
  d.setObject(kGDefaultMIDIOutChannel, CfNumber::fromInt64(0));
  // The registered port IDs are -1, whereas the statics hold 0 until the settings are loaded.
  d.setObject(kGDefaultMIDIInPortID, CfNumber::fromInt64(-1));
  d.setObject(kGDefaultMIDIOutPortID, CfNumber::fromInt64(-1));
}

void XMIDIClient::loadDefaultSettings() {
  UserDefaults& ud = UserDefaults::standard();
  auto load = [&ud](const char* key, int32_t& value) {
    // A key without a value leaves the variable as it was instead of setting it to 0.
    if (ud.objectForKey(key)) value = static_cast<int32_t>(ud.integerForKey(key));
  };
  load(kGDefaultMIDIInChannel, defaultInChannel_);
  load(kGDefaultMIDIOutChannel, defaultOutChannel_);
  load(kGDefaultMIDIInPortID, defaultInPortID_);
  load(kGDefaultMIDIOutPortID, defaultOutPortID_);
}

void XMIDIClient::saveDefaultSettings() {
  UserDefaults& ud = UserDefaults::standard();
  ud.setInteger(kGDefaultMIDIInChannel, defaultInChannel_);
  ud.setInteger(kGDefaultMIDIOutChannel, defaultOutChannel_);
  ud.setInteger(kGDefaultMIDIInPortID, defaultInPortID_);
  ud.setInteger(kGDefaultMIDIOutPortID, defaultOutPortID_);
}

OSStatus XMIDIClient::signInToMIDI() {
  // A second sign-in replaces the first client, so an object owns at most one.
  if (isSignedToMIDI_) signOutFromMIDI();
  MIDIClientRef ref = 0;
  const OSStatus st = MidiServices::createClient(appName_, &XMIDIClient::notifyProc, this, &ref);
  if (st != 0) {
    ReportError("XMIDIClient signInToMIDI", st);
    clientRef_ = 0;
    return st;
  }
  clientRef_ = ref;
  isSignedToMIDI_ = true;
  return 0;
}

OSStatus XMIDIClient::signOutFromMIDI() {
  if (isSignedToMIDI_ && clientRef_ != 0) MidiServices::disposeClient(clientRef_);
  clientRef_ = 0;
  isSignedToMIDI_ = false;
  return 0;
}

uint32_t XMIDIClient::numOfDevices(int32_t portType) const {
  if (!isSignedToMIDI_) return 0;
  if (!validType(portType)) {
    ReportError("XMIDIClient numOfDevices: wrong port type", kXMIDIClientWrongPortTypeErr);
    return 0;
  }
  return platformCount(portType);
}

MIDIEndpointRef XMIDIClient::sourceRefByIndex(int32_t deviceIndex, int32_t portType) const {
  const uint32_t count = numOfDevices(portType);
  // -1 stands for the first device.
  if (deviceIndex == -1) deviceIndex = 1;
  // As unsigned, other negative indices become huge and fail the range check: -2 turns into
  // 4294967294.
  const auto index = static_cast<uint32_t>(deviceIndex);
  if (count == 0 || index < 1 || index > count || !validType(portType)) return 0;
  // The count is taken again because a device can vanish between the two calls.
  if (platformCount(portType) < index) return 0;
  return platformEndpoint(portType, index - 1);
}

int32_t XMIDIClient::deviceIndexBy(int32_t portType, int32_t portUniqueID) const {
  // 0 means no port here, and as a result it also means not found, which cannot clash with a real
  // index.
  if (portUniqueID == 0) return 0;
  if (!validType(portType)) {
    ReportError("XMIDIClient deviceIndexBy: wrong port type", kXMIDIClientWrongPortTypeErr);
    return 0;
  }
  const uint32_t count = platformCount(portType);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    // An endpoint whose ID cannot be read is passed over and the search goes on.
    if (MidiServices::uniqueID(platformEndpoint(portType, i), &id) == 0 && id == portUniqueID)
      return static_cast<int32_t>(i + 1);
  }
  return 0;
}

int32_t XMIDIClient::midiPortIDByIndex(int32_t deviceIndex, int32_t portType) const {
  if (!validType(portType)) {
    ReportError("XMIDIClient midiPortIDByIndex: wrong port type", kCXErrParam);
    return 0;
  }
  if (deviceIndex < 1) return 0;
  if (static_cast<uint32_t>(deviceIndex) > platformCount(portType)) return 0;
  const MIDIEndpointRef e = platformEndpoint(portType, static_cast<uint32_t>(deviceIndex - 1));
  // Unlike a bad index, which answers 0, a null endpoint inside the range throws.
  if (!e) ThrowCX(kCXErrAsrt);
  int32_t id = 0;
  // The platform's own status is not passed on: any failure is raised as
  // kMIDIStatusUnknownEndpoint.
  CXTranslatingStatus([&] { ThrowStatusIf(MidiServices::uniqueID(e, &id) != 0, kMIDIStatusUnknownEndpoint); });
  return id;
}

std::string XMIDIClient::deviceNameByIndex(int32_t deviceIndex, int32_t portType) const {
  // "-" stands for no device or one whose names cannot be read; an index out of range gives an
  // empty string.
  if (deviceIndex == 0) return "-";
  if (!validType(portType)) {
    ReportError("XMIDIClient deviceNameByIndex: wrong port type", kCXErrParam);
    return "";
  }
  if (deviceIndex < 0 || static_cast<uint32_t>(deviceIndex) > platformCount(portType)) return "";
  const MIDIEndpointRef e = platformEndpoint(portType, static_cast<uint32_t>(deviceIndex - 1));
  if (!e) return "-";
  std::string device, endpoint;
  if (MidiServices::deviceName(e, &device) != 0 || MidiServices::endpointName(e, &endpoint) != 0) return "-";
  // Device "Synth" with endpoint "Port 1" gives "Synth - Port 1"; equal names are shown once.
  return device == endpoint ? endpoint : device + " - " + endpoint;
}

int32_t XMIDIClient::MIDIObjectPropertyUniqueID(MIDIObjectRef object) const {
  if (object == 0) return 0;
  int32_t id = 0;
  // 0 covers both a null object and a failed lookup, and nothing is logged.
  return MidiServices::uniqueID(object, &id) == 0 ? id : 0;
}

MIDIObjectRef XMIDIClient::MIDIObjectFindByUniqueID(int32_t uniqueID, int32_t* outType) const {
  if (uniqueID == 0) return 0;
  MIDIObjectRef obj = 0;
  const OSStatus st = MidiServices::findByUniqueID(uniqueID, &obj, outType);
  if (st != 0) {
    ReportError("XMIDIClient MIDIObjectFindByUniqueID", st);
    return 0;
  }
  return obj;
}

void XMIDIClient::MIDIObjectAddRemoveNotification(const MIDINotification*) {
  // The message's details are not forwarded, so observers have to query the devices again.
  NotificationCenter::defaultCenter().post(kMIDIObjectAddRemoveNotification, CfRef::retain(this));
}

void XMIDIClient::notifyProc(const MIDINotification* message, void* refCon) {
  if (!message || !refCon) return;
  // Other kinds of platform message are ignored. The cast relies on signInToMIDI having passed
  // `this` as refCon.
  if (message->messageID == kMIDIMsgObjectAdded || message->messageID == kMIDIMsgObjectRemoved)
    static_cast<XMIDIClient*>(refCon)->MIDIObjectAddRemoveNotification(message);
}
