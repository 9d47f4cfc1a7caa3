#pragma once
// A MIDI input port: receives from one source, keeps channel-voice and
// real-time packets of its channel, drops active sensing, assembles system
// exclusive of up to 256 bytes, queues what it accepts and broadcasts each
// accepted message as "kXMIDIEventMsg" with an XMIDIPacket.
//
// Threads: the read hook runs on the MIDI thread with the port locked, and
// so do the listeners; everything else on the main thread.

#include "midi/XMIDIPort.h"

class CXMIDIMessage;

inline constexpr const char kXMIDIInPortDeviceLostMessage[] =
    "WARNING: The current MIDI device has been disconnected or it is not responding.";
inline constexpr const char kXMIDIInPortDeviceLostExplanation[] = "MIDI Input has been turned OFF.";

class XMIDIInPort : public XMIDIPort {
public:
  // On the client's default input device and channel.
  XMIDIInPort(const Ref<XMIDIClient>& client, bool useSysex);
  XMIDIInPort(const Ref<XMIDIClient>& client, bool useSysex, int32_t deviceIndex, int32_t channel);

  // A change sends the panic.
  void setMidiChannel(int32_t channel) override;
  // Sixteen All Notes Off to the listeners, as if they had come in.
  void midiPanic() override;
  void midiFlush() override;
  OSStatus midiPortUpdate(const MIDIEndpointRef* endpoint) override;
  // 'iErr' without a platform port or a source.
  OSStatus openCloseConnection(bool open) override;
  OSStatus addPort();
  void midiClientMIDIObjectAddRemove() override;
  using XMIDIPort::midiClientMIDIObjectAddRemove;

  // Parses one packet list of `listBytes` bytes; never reads past it.
  void midiReadHook(const MIDIPacketList* list, size_t listBytes, void* srcConnRefCon);

  bool rxMessage(MIDIPacket* out);
  bool rxSysexMessage(MIDIPacket* out);
  bool waitForMIDIMessage(CXMIDIMessage* message, bool compareMIDIMsgType, bool waitForSysExMsg, uint32_t time);

  MIDIEndpointRef sourceRefNum() const noexcept { return sourceRefNum_; }
  int32_t posInMIDIPacket() const noexcept { return posInMIDIPacket_; }

  // Makes these the ports the audio processors open for their MIDI input.
  static void InstallAsProcessorInput();

  // The process-wide device-loss warning (on at start, never saved).
  static bool deviceLossWarningEnabled() noexcept;
  static void setDeviceLossWarningEnabled(bool on) noexcept;

protected:
  ~XMIDIInPort() override;

private:
  static void readProc(const MIDIPacketList* list, size_t listBytes, void* readProcRefCon, void* srcConnRefCon);
  void accept(const MIDIPacket& packet, uint16_t n);
  void assemble(uint8_t byte);
  void restartAssembly() noexcept;

  MIDIEndpointRef sourceRefNum_ = 0;
  MIDIPacket midiSysExPacket_{};
  int32_t posInMIDIPacket_ = 0;
  // After an overlong message: its bytes are skipped up to its end.
  bool discardingSysex_ = false;
  WeakRef<XMIDIInPort> self_;
};
