#pragma once
// Moves samples between the system and a hardware sampler by the MIDI
// Sample Dump Standard: one dump per channel of a file or a selection, with
// handshake or paced, and the reception of one sample into a new mono file.
// Each transfer runs as modal loops of the main thread (its dialog, then
// its progress window); every message goes out from one serial queue.
//
// Threads: entry points, dialogs, timers and the handling of headers, data
// packets and CANCEL on the main thread. The input port's listener runs on
// the MIDI thread: it queues ACK answers and hands everything else to the
// main thread as copies, in arrival order, without ever waiting for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/XLockable.h"
#include "core/XReceiverDelegate.h"
#include "midi/XSDSSamplerWindow.h"
#include "platform/coremidi/MIDIPacket.h"

class CfURL;
class QEventLoop;
class QObject;
class QTimer;
class XAudioFile;
class XAudioSelection;
class XMIDIInPort;
class XMIDIOutPort;
class XPhysicalAudioFile;
class XReadOperationQueue;
class XReceiver;

// Modal loop codes.
inline constexpr int kXSDSModalStop = -1000;
inline constexpr int kXSDSModalAbort = -1001;
inline constexpr int kXSDSModalContinue = -1002;

inline constexpr const char kXSDSSamplerNotRespondingAlert[] = "The sampler is not responding.";
inline constexpr const char kXSDSSamplerCancelledAlert[] = "Operaton cancelled by the sampler.";
inline constexpr const char kXSDSSamplerTooLongAlert[] = "The sample is too long for a MIDI sample dump.";

class XSDSSampler : public XLockable, public XReceiverDelegate {
public:
  static Ref<XSDSSampler> sharedSDSSampler();
  // Drops the shared sampler and its ports (shut-down, and tests that
  // change the MIDI client).
  static void releaseSharedSDSSampler();

  XSDSSampler();

  // Entry points (main thread).
  int32_t SDSMidiTXwDLG(XAudioFile* file, const XAudioSelection* selection);
  int32_t SDSMidiTX(XAudioFile* file, const XAudioSelection* selection);
  Ref<CfURL> SDSMidiRXwDLG();
  Ref<CfURL> SDSMidiRXwDLG(uint32_t audioFileTypeID, int32_t bitDepth, const CfURL* parentFolder,
                           std::string_view preferredFileName);
  Ref<CfURL> SDSMidiRX();
  Ref<CfURL> SDSMidiRX(uint32_t audioFileTypeID, int32_t bitDepth, const CfURL* parentFolder,
                       std::string_view preferredFileName);

  // Dialog actions; the sender is the calling window.
  void transmit(const void* sender);
  void receive(const void* sender);
  void cancelTx(const void* sender);
  void cancelRx(const void* sender);

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  // MIDI thread.
  void midiPacketReceived(const MIDIPacket* packet);

  // Settings.
  uint16_t sampleNumber() const noexcept { return sampleNumber_; }
  void setSampleNumber(uint16_t v) noexcept { sampleNumber_ = v; }
  uint8_t deviceID() const noexcept { return deviceID_; }
  void setDeviceID(uint8_t v) noexcept { deviceID_ = v; }
  uint32_t bitDepth() const noexcept { return bitDepth_; }
  void setBitDepth(uint32_t v) noexcept { bitDepth_ = v; }
  bool midiHandshaking() const noexcept { return midiHandshaking_; }
  void setMidiHandshaking(bool v) noexcept { midiHandshaking_ = v; }
  int32_t loopOffset() const noexcept { return loopOffset_; }
  void setLoopOffset(int32_t v) noexcept { loopOffset_ = v; }
  int32_t rxFileBitDepth() const noexcept { return rxFileBitDepth_; }
  void setRxFileBitDepth(int32_t v) noexcept { rxFileBitDepth_ = v; }
  uint32_t rxFileAudioFileTypeID() const noexcept { return rxFileAudioFileTypeID_; }
  void setRxFileAudioFileTypeID(uint32_t v) noexcept { rxFileAudioFileTypeID_ = v; }
  Ref<CfURL> rxFileURL() const;

  // Transfer state.
  int32_t dumpState() const noexcept { return dumpState_.load(); }
  uint32_t packetNumber() const noexcept { return packetNumber_.load(); }
  uint32_t totNumOfSamplePackets() const noexcept { return tot_.load(); }
  uint32_t restInLastSamplePacket() const noexcept { return rest_.load(); }
  uint32_t numOfSamplesInPacket() const noexcept { return n_.load(); }
  bool midiRxActive() const noexcept { return midiRxActive_.load(); }
  int64_t fileOffset() const noexcept { return fileOffset_; }
  int64_t sampleLength() const noexcept { return sampleLength_; }
  uint32_t channelOffset() const noexcept { return channelOffset_; }

  Ref<XMIDIInPort> midiInPort() const;
  Ref<XMIDIOutPort> midiOutPort() const;
  // The window of a running transfer, or null.
  XSDSSamplerWindow* midiSDSTxDlg() const { return txDlg_.get(); }
  XSDSSamplerWindow* midiSDSRxDlg() const { return rxDlg_.get(); }
  XSDSSamplerWindow* midiSDSProgressDlg() const { return progressDlg_.get(); }

  // Pause after each channel of a transmission, in milliseconds (4000).
  void setChannelPauseMs(int ms) noexcept { channelPauseMs_ = ms; }

protected:
  ~XSDSSampler() override;

private:
  void endTxSampleDump();
  void endRxSampleDump();
  void sendDumpHeader();
  void sendSamplePacket(uint32_t index);
  void sendDumpCancel();
  void sendDumpRequest();
  void sendDumpACK(int32_t packet);
  void sendDumpNAK(int32_t packet);
  void send(const MIDIPacket* packet);
  void receivedMIDISDSSampleHeader(const MIDIPacket& packet);
  void receivedMIDISDSSamplePacket(const MIDIPacket& packet);
  void receivedMIDISDSCancel();
  void startTimeOutTimer(double seconds);
  void startTxNoHandshakingTimer(double seconds);
  void dumpTimeOut(QTimer* timer);
  void updateMidiSDSTxProgressDlg();

  int runModal(XSDSSamplerWindow* window);
  // Ends the modal loop that was current when `generation` was read.
  void stopModal(int code, uint32_t generation);
  void stopModal(int code) { stopModal(code, loopGeneration_.load()); }
  void onMain(std::function<void()> work);
  void enqueue(std::function<void()> op, bool wait);
  std::unique_ptr<XSDSSamplerWindow> makeWindow(XSDSSamplerWindow::Kind kind);
  void packetArithmetic(uint32_t length, uint32_t bits, bool transmitter);
  uint32_t finalPacket() const;
  void writePacketSamples(const MIDIPacket& packet, uint32_t count);
  void discardReceivedFile();

  uint16_t sampleNumber_ = 0;
  uint8_t deviceID_ = 0;
  uint32_t bitDepth_ = 14;
  bool midiHandshaking_ = true;
  int32_t loopOffset_ = 0;
  int32_t rxFileBitDepth_ = 16;
  uint32_t rxFileAudioFileTypeID_ = 0x41494646u;  // 'AIFF'
  Ref<CfURL> rxFileURL_;

  std::atomic<int32_t> dumpState_{0};
  std::atomic<uint32_t> packetNumber_{0};
  std::atomic<uint32_t> tot_{0};
  std::atomic<uint32_t> rest_{0};
  std::atomic<uint32_t> n_{0};
  int64_t fileOffset_ = 0;
  int64_t sampleLength_ = 0;
  uint32_t channelOffset_ = 0;
  uint64_t currentAudioFilePosition_ = 0;
  std::atomic<bool> midiRxActive_{false};
  Ref<XAudioFile> txFile_;
  Ref<XPhysicalAudioFile> rxFile_;

  Ref<XMIDIInPort> midiInPort_;
  Ref<XMIDIOutPort> midiOutPort_;
  Ref<XReceiver> midiReceiver_;
  std::unique_ptr<XReadOperationQueue> sampleDumpQueue_;
  std::unique_ptr<QObject> mainContext_;
  std::unique_ptr<QTimer> timeOutTimer_;
  std::unique_ptr<QTimer> txNoHandskingTimer_;
  std::unique_ptr<XSDSSamplerWindow> txDlg_;
  std::unique_ptr<XSDSSamplerWindow> rxDlg_;
  std::unique_ptr<XSDSSamplerWindow> progressDlg_;
  QEventLoop* modalLoop_ = nullptr;
  std::atomic<uint32_t> loopGeneration_{0};
  // Which dump a queued header or data packet belongs to: one more at each
  // start and end of a transfer.
  std::atomic<uint32_t> dumpSerial_{0};
  int channelPauseMs_ = 4000;
};
