#pragma once
// The process's one connection to the MIDI services: sign-in, the sources
// and destinations by 1-based device index (0 = none, "MIDI OFF"), their
// unique IDs and display names, the notification when endpoints come and
// go, and the four MIDI defaults of the user settings.
//
// Threads: created, signed in and out and asked on the main thread;
// "kMIDIObjectAddRemoveNotification" is posted there.

#include <cstdint>
#include <string>

#include "core/XController.h"
#include "platform/coremidi/MidiServices.h"

class CfDictionary;

inline constexpr const char kMIDIObjectAddRemoveNotification[] = "kMIDIObjectAddRemoveNotification";
inline constexpr int32_t kXMIDIPortTypeInput = 1;
inline constexpr int32_t kXMIDIPortTypeOutput = 2;
inline constexpr OSStatus kXMIDIClientWrongPortTypeErr = -10300;

class XMIDIClient : public XController {
public:
  XMIDIClient() : XMIDIClient("XApplication") {}
  explicit XMIDIClient(std::string appName);

  // Null before start-up and after shut-down. Replacing it releases the
  // previous client, which signs out when it goes.
  static Ref<XMIDIClient> sharedMIDIClient();
  static void setSharedMIDIClient(const Ref<XMIDIClient>& client);

  static int32_t defaultMIDIInPortID() noexcept { return defaultInPortID_; }
  static int32_t defaultMIDIOutPortID() noexcept { return defaultOutPortID_; }
  static int32_t defaultMIDIInChannel() noexcept { return defaultInChannel_; }
  static int32_t defaultMIDIOutChannel() noexcept { return defaultOutChannel_; }
  static void setDefaultMIDIInPortID(int32_t v) noexcept { defaultInPortID_ = v; }
  static void setDefaultMIDIOutPortID(int32_t v) noexcept { defaultOutPortID_ = v; }
  static void setDefaultMIDIInChannel(int32_t v) noexcept { defaultInChannel_ = v; }
  static void setDefaultMIDIOutChannel(int32_t v) noexcept { defaultOutChannel_ = v; }

  static void registerDefaultSettings(CfDictionary& defaults);
  // A missing key leaves the current value.
  static void loadDefaultSettings();
  // Writes the four values as integers (not synchronised to disk here).
  static void saveDefaultSettings();

  const std::string& appName() const { return appName_; }
  void setAppName(std::string name) { appName_ = std::move(name); }

  OSStatus signInToMIDI();
  OSStatus signOutFromMIDI();
  bool isSignedToMIDI() const noexcept { return isSignedToMIDI_; }
  MIDIClientRef midiClientRef() const noexcept { return clientRef_; }

  uint32_t numOfDevices(int32_t portType) const;
  // Index -1 stands for the first device; 0 or out of range gives 0.
  MIDIEndpointRef sourceRefByIndex(int32_t deviceIndex, int32_t portType) const;
  // 0 when no present endpoint has the ID.
  int32_t deviceIndexBy(int32_t portType, int32_t portUniqueID) const;
  // Throws CXException: 'asrt' for a missing endpoint, the platform status
  // for a failed read.
  int32_t midiPortIDByIndex(int32_t deviceIndex, int32_t portType) const;
  // "-" for index 0, "" beyond the list; "device - endpoint" unless both
  // names are equal.
  std::string deviceNameByIndex(int32_t deviceIndex, int32_t portType) const;
  int32_t indexOfDefaultMIDIInPort() const { return deviceIndexBy(kXMIDIPortTypeInput, defaultInPortID_); }
  int32_t indexOfDefaultMIDIOutPort() const { return deviceIndexBy(kXMIDIPortTypeOutput, defaultOutPortID_); }

  int32_t MIDIObjectPropertyUniqueID(MIDIObjectRef object) const;
  MIDIObjectRef MIDIObjectFindByUniqueID(int32_t uniqueID, int32_t* outType) const;
  bool isMidiObjByUniqueIDPresent(int32_t uniqueID) const { return MIDIObjectFindByUniqueID(uniqueID, nullptr) != 0; }
  void MIDIObjectAddRemoveNotification(const MIDINotification* notification);

  // The platform's notification procedure.
  static void notifyProc(const MIDINotification* message, void* refCon);

protected:
  ~XMIDIClient() override;

private:
  MIDIClientRef clientRef_ = 0;
  bool isSignedToMIDI_ = false;
  std::string appName_;

  static int32_t defaultInChannel_;
  static int32_t defaultOutChannel_;
  static int32_t defaultInPortID_;
  static int32_t defaultOutPortID_;
};
