#pragma once
// The MIDI services of the system over RtMidi: the ALSA sequencer when
// /dev/snd/seq opens, else JACK MIDI when a server answers. Sources are the
// other clients' MIDI output ports, destinations their input ports; our own
// ports are never listed. An endpoint's device name is its client's name,
// its name the port's name, and its unique ID a 32-bit hash of the full
// port name (never 0 or -1), so the ID stays the same from run to run.
//
// Threads: incoming MIDI leaves the backend's thread through a lock-free
// ring per input port and reaches the read procedures on one MIDI thread of
// ours, as packet lists stamped in steady-clock nanoseconds. Endpoint
// changes are found by re-scanning on a scanner thread and announced to the
// client's notification procedure on the Qt main thread (on the scanner
// thread when no Qt application exists). System exclusive is sent by a
// sender thread at MIDI cable speed; it sets the request's completion flag.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/coremidi/MIDIPacket.h"
#include "platform/foundation/StatusException.h"

using MIDIObjectRef = uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;

inline constexpr OSStatus kMIDIStatusInvalidClient = -10830;
inline constexpr OSStatus kMIDIStatusInvalidPort = -10831;
inline constexpr OSStatus kMIDIStatusWrongEndpointType = -10832;
inline constexpr OSStatus kMIDIStatusNoConnection = -10833;
inline constexpr OSStatus kMIDIStatusUnknownEndpoint = -10834;
inline constexpr OSStatus kMIDIStatusMessageSendErr = -10838;
inline constexpr OSStatus kMIDIStatusServerStartErr = -10839;
inline constexpr OSStatus kMIDIStatusObjectNotFound = -10842;

// Object types answered by findByUniqueID.
inline constexpr int32_t kMIDIObjectTypeSource = 1;
inline constexpr int32_t kMIDIObjectTypeDestination = 2;

// Notification message IDs.
inline constexpr int32_t kMIDIMsgSetupChanged = 1;
inline constexpr int32_t kMIDIMsgObjectAdded = 2;
inline constexpr int32_t kMIDIMsgObjectRemoved = 3;

struct MIDINotification {
  int32_t messageID;
  uint32_t messageSize;
};

using MIDINotifyProc = void (*)(const MIDINotification* message, void* refCon);
// `listBytes` is the size of the list; packets never reach past it.
using MIDIReadProc = void (*)(const MIDIPacketList* list, size_t listBytes, void* readProcRefCon, void* srcConnRefCon);

struct MIDISysexSendRequest;
using MIDICompletionProc = void (*)(MIDISysexSendRequest* request);

struct MIDISysexSendRequest {
  MIDIEndpointRef destination = 0;
  const uint8_t* data = nullptr;
  uint32_t bytesToSend = 0;
  // Set by the sender when it is done; setting it early stops the send.
  std::atomic<bool> complete{true};
  MIDICompletionProc completionProc = nullptr;
  void* completionRefCon = nullptr;
  // Counts the sends of this request; a send that is overtaken by a newer
  // one stops and leaves the flag to the newer one.
  std::atomic<uint32_t> generation{0};
};

// The backend in use.
enum class MidiBackend { None, AlsaSequencer, Jack };

class MidiServices {
public:
  MidiServices() = delete;

  // Fails with kMIDIStatusServerStartErr when neither backend answers.
  static OSStatus createClient(const std::string& name, MIDINotifyProc notifyProc, void* notifyRefCon,
                               MIDIClientRef* outClient);
  // Ends the client and every port made on it.
  static OSStatus disposeClient(MIDIClientRef client);
  static MidiBackend backend();

  // The current lists (re-read on each call); 0 while no client exists.
  static uint32_t numberOfSources();
  static uint32_t numberOfDestinations();
  static MIDIEndpointRef source(uint32_t position);
  static MIDIEndpointRef destination(uint32_t position);

  static OSStatus uniqueID(MIDIObjectRef object, int32_t* outID);
  static OSStatus endpointName(MIDIEndpointRef endpoint, std::string* outName);
  static OSStatus deviceName(MIDIEndpointRef endpoint, std::string* outName);
  // Searches the present sources, then the destinations.
  static OSStatus findByUniqueID(int32_t id, MIDIObjectRef* outObject, int32_t* outType);
  // The 32-bit ID of a full port name, never 0 or -1.
  static int32_t uniqueIDOfPortName(const std::string& fullName);

  static OSStatus createInputPort(MIDIClientRef client, const std::string& name, MIDIReadProc readProc, void* refCon,
                                  MIDIPortRef* outPort);
  static OSStatus createOutputPort(MIDIClientRef client, const std::string& name, MIDIPortRef* outPort);
  // Stops the port; after it returns the read procedure is not running and
  // will not be called again.
  static OSStatus disposePort(MIDIPortRef port);
  // An input port listens to one source at a time; connecting another
  // replaces it.
  static OSStatus connectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
  static OSStatus disconnectSource(MIDIPortRef port, MIDIEndpointRef source);
  // Sends each packet's messages to the destination.
  static OSStatus send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list, size_t listBytes);
  // Queues the request for the sender thread with a copy of its data.
  static OSStatus sendSysex(MIDISysexSendRequest* request);
  // Takes the request off the sender's queue, or waits until the sender has
  // let go of it; afterwards the request may be freed.
  static void cancelSysex(MIDISysexSendRequest* request);

  // Runs one scan on the calling thread and announces what changed.
  static void rescanNow();
  // Messages the backend delivered that the ring of a port had no room for.
  static uint64_t droppedMessages();
};
