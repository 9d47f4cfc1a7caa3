/*
 * Sends and receives samples by MIDI Sample Dump inside modal event loops. A transmission sends a
 * header, then a data packet for each ACK or timer tick; a reception sends a request, then
 * acknowledges the header and the data packets it accepts. dumpState_ carries the step between
 * threads: 0 idle, 1 header going out, 2 sending, 3 awaiting a header, 4 receiving, 5 last packet
 * handled. loopGeneration_ and dumpSerial_ let queued calls notice that their loop or dump has
 * ended and do nothing.
 */
#include "midi/XSDSSampler.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <string>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "audiofile/XReadOperationQueue.h"
#include "core/AlertFunctions.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XReceiver.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "midi/XMIDIPacket.h"
#include "midi/XMIDISDSACK.h"
#include "midi/XMIDISDSCancel.h"
#include "midi/XMIDISDSHeader.h"
#include "midi/XMIDISDSNACK.h"
#include "midi/XMIDISDSPacket.h"
#include "midi/XMIDISDSRqst.h"
#include "midi/XMIDISDSWait.h"
#include "midi/XMainThreadDelegateReceiver.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr int32_t kCancelled = -128;
constexpr const char kRxFileName[] = "MIDI SDS";

std::mutex gSharedGuard;
Ref<XSDSSampler> gShared;

// The progress window of a run without a window system: it shows nothing.
class PlainProgressWindow : public XSDSSamplerWindow {
public:
  bool loadWindow() override { return true; }
  void setSDSSampler(XSDSSampler*) override {}
  void showWindow() override { visible_ = true; }
  void closeWindow() override { visible_ = false; }
  bool isVisible() const override { return visible_; }

private:
  // Tracked although nothing is drawn: dumpTimeOut ends a silent transfer only while the progress
  // window counts as visible.
  bool visible_ = false;
};

void dropTimer(std::unique_ptr<QTimer>& timer) {
  if (!timer) return;
  timer->stop();
  // A timer may be replaced from inside its own timeout.
  timer.release()->deleteLater();
}

}  // namespace

Ref<XSDSSampler> XSDSSampler::sharedSDSSampler() {
  std::lock_guard<std::mutex> g(gSharedGuard);
  if (!gShared) gShared = makeRef<XSDSSampler>();
  return gShared;
}

void XSDSSampler::releaseSharedSDSSampler() {
  // Declared outside the locked block, so that if this is the last reference the destructor, which
  // waits for the queue, runs after the mutex is released.
  Ref<XSDSSampler> old;
  {
    std::lock_guard<std::mutex> g(gSharedGuard);
    old = gShared;
    gShared = Ref<XSDSSampler>();
  }
}

XSDSSampler::XSDSSampler()
    : sampleDumpQueue_(std::make_unique<XReadOperationQueue>()), mainContext_(std::make_unique<QObject>()) {
  // Without a client both ports stay null: send() then does nothing and
  // listenToMessageFromController ignores what it gets.
  if (Ref<XMIDIClient> client = XMIDIClient::sharedMIDIClient()) {
    midiInPort_ = makeRef<XMIDIInPort>(client, true);
    // Its delegate's reference, taken on the MIDI thread, goes back to the
    // main thread: the sampler's context and timers end there.
    midiReceiver_ = makeRef<XMainThreadDelegateReceiver>();
    midiReceiver_->setDelegate(static_cast<XReceiverDelegate*>(this));
    midiInPort_->addReceiver(midiReceiver_);
    midiOutPort_ = makeRef<XMIDIOutPort>(client, true);
  }
  rxFileURL_ = XFileUtilities::getUnexistingURL(
      XAudioFileFactory::tempFolderURL().get(), kRxFileName,
      XAudioFileFactory::firstAudioFileExtensionsForType(rxFileAudioFileTypeID_), false);
}

XSDSSampler::~XSDSSampler() {
  // Order matters: the receiver goes first so that no new packet adds work, then the queue is
  // drained because its operations use this object, and the timers go last.
  if (midiInPort_) {
    XLockGuard lock(*midiInPort_);
    midiInPort_->removeReceiver(midiReceiver_);
  }
  sampleDumpQueue_->waitUntilAllOperationsAreFinished();
  dropTimer(timeOutTimer_);
  dropTimer(txNoHandskingTimer_);
}

Ref<CfURL> XSDSSampler::rxFileURL() const { return rxFileURL_; }
Ref<XMIDIInPort> XSDSSampler::midiInPort() const { return midiInPort_; }
Ref<XMIDIOutPort> XSDSSampler::midiOutPort() const { return midiOutPort_; }

// ---------------------------------------------------------------------------
// Modal loops, the main thread and the queue

int XSDSSampler::runModal(XSDSSamplerWindow* window) {
  if (window) window->showWindow();
  QEventLoop loop;
  QEventLoop* previous = modalLoop_;
  modalLoop_ = &loop;
  // The generation changes on entry and on exit. If it goes from 4 to 5 here, a stop request made
  // during the loop carries 5; once the loop has ended the value is 6 and a late request is
  // ignored instead of ending the next loop.
  loopGeneration_.fetch_add(1);
  const int code = loop.exec();
  modalLoop_ = previous;
  loopGeneration_.fetch_add(1);
  return code;
}

void XSDSSampler::stopModal(int code, uint32_t generation) {
  if (modalLoop_ && generation == loopGeneration_.load()) modalLoop_->exit(code);
}

void XSDSSampler::onMain(std::function<void()> work) {
  // Queued even when called from the main thread. The call is posted to mainContext_, so
  // destroying that object drops calls still pending, and their captured this is not used
  // afterwards.
  QMetaObject::invokeMethod(mainContext_.get(), std::move(work), Qt::QueuedConnection);
}

// Callers on the MIDI thread pass false for wait; those on the main thread pass true, so the
// message has gone out before they change state or start a timer.
void XSDSSampler::enqueue(std::function<void()> op, bool wait) {
  std::vector<std::function<void()>> ops;
  ops.push_back(std::move(op));
  sampleDumpQueue_->addOperations(std::move(ops), wait);
}

std::unique_ptr<XSDSSamplerWindow> XSDSSampler::makeWindow(XSDSSamplerWindow::Kind kind) {
  std::unique_ptr<XSDSSamplerWindow> w;
  if (const auto& factory = XSDSSamplerWindow::factory()) w = factory(kind);
  // A progress window is therefore never null, and the transfers use it unchecked. The two dialogs
  // have no such substitute, so their callers must test for null.
  if (!w && kind == XSDSSamplerWindow::Kind::Progress) w = std::make_unique<PlainProgressWindow>();
  return w;
}

// Splits a length into tot_ full packets and rest_ samples left over. With 40 samples per packet,
// a length of 100 gives tot_ 2 and rest_ 20, so three packets; 120 gives tot_ 3 and rest_ 0. A bit
// depth that yields no samples per packet leaves both at zero.
void XSDSSampler::packetArithmetic(uint32_t length, uint32_t bits, bool transmitter) {
  const auto l = static_cast<int32_t>(length);
  const uint32_t n = XMIDISDSPacket::samplesPerPacket(bits);
  if (n == 0) {
    tot_ = 0;
    rest_ = 0;
    if (transmitter) n_ = 0;
    return;
  }
  n_ = n;
  tot_ = static_cast<uint32_t>(l / static_cast<int32_t>(n));
  rest_ = static_cast<uint32_t>(l % static_cast<int32_t>(n));
}

// Zero-based index of the last data packet: tot_ 2 with rest_ 20 gives 2, and tot_ 3 with rest_ 0
// also gives 2. An empty sample gives 0, so the subtraction never wraps.
uint32_t XSDSSampler::finalPacket() const {
  if (rest_ != 0) return tot_;
  return tot_ != 0 ? tot_ - 1 : 0;
}

// ---------------------------------------------------------------------------
// Transmission

int32_t XSDSSampler::SDSMidiTXwDLG(XAudioFile* file, const XAudioSelection* selection) {
  txDlg_ = makeWindow(XSDSSamplerWindow::Kind::Transmit);
  // A dialog that can't be made or loaded counts as nothing done: the result is 0, not an error.
  if (!txDlg_ || !txDlg_->loadWindow()) {
    txDlg_.reset();
    return 0;
  }
  int32_t result = 0;
  try {
    txDlg_->setSDSSampler(this);
    txDlg_->setMidiPorts(midiInPort_, midiOutPort_);
    if (runModal(txDlg_.get()) != kXSDSModalContinue) {
      result = kCancelled;
    } else {
      uint32_t c = file ? file->numOfChannels() : 0;
      channelOffset_ = 0;
      // A channel code of -1 stands for all channels; another value sends that one channel alone.
      if (selection && selection->channelCode() != -1) {
        channelOffset_ = static_cast<uint32_t>(selection->channelCode());
        c = 1;
      }
      for (uint32_t i = 0; i < c; ++i) {
        const int32_t r = SDSMidiTX(file, selection);
        if (r != 0) {
          result = r;
          break;
        }
        // Each channel becomes a sample of its own: a stereo file started at sample number 10
        // fills 10 and 11. The setting is left at 12 afterwards, ready for a next file.
        ++channelOffset_;
        ++sampleNumber_;
        // A local event loop waits without blocking the main thread's events. The pause also
        // follows the last channel.
        QEventLoop pause;
        QTimer::singleShot(channelPauseMs_, &pause, &QEventLoop::quit);
        pause.exec();
      }
    }
  } catch (const CXException& e) {
    ReportError("SDSMidiTx", e.GetCode());
    result = e.GetCode();
  }
  endTxSampleDump();
  return result;
}

int32_t XSDSSampler::SDSMidiTX(XAudioFile* file, const XAudioSelection* selection) {
  if (!file) {
    ReportError("SDSMidiTx", kCXErrNilP);
    return kCXErrNilP;
  }
  try {
    txFile_ = Ref<XAudioFile>::retain(file);
    fileOffset_ = selection ? static_cast<int64_t>(selection->start()) : 0;
    sampleLength_ = static_cast<int64_t>(selection ? selection->length() : file->numOfFrames());
    // The header holds 21 bits of the length and loop points: a longer dump
    // would declare a wrong length and send more packets than it declares.
    if (sampleLength_ > static_cast<int64_t>(kXMIDISDSMaxSampleLength)) {
      ShowAlert(kXSDSSamplerTooLongAlert,
                "A MIDI sample dump holds at most 2097151 sample words. Select a shorter range.", 0, nullptr);
      txFile_ = Ref<XAudioFile>();
      return kStatusParamErr;
    }
    packetNumber_ = 0;
    currentAudioFilePosition_ = static_cast<uint64_t>(fileOffset_);
    // Raised before the active flag, the reverse of the order in which midiPacketReceived reads
    // them. A packet seen during the change can then carry an old serial, which is discarded, but
    // not pass an old message off as part of this dump.
    dumpSerial_.fetch_add(1);
    // A paced dump listens to nothing: even a CANCEL from the sampler is ignored.
    midiRxActive_ = midiHandshaking_;
    progressDlg_ = makeWindow(XSDSSamplerWindow::Kind::Progress);
    progressDlg_->loadWindow();
    progressDlg_->setSDSSampler(this);
    dumpState_ = 1;
    updateMidiSDSTxProgressDlg();
    // Waits for the header because sendDumpHeader also computes tot_ and rest_, which the timer
    // handler and the ACK handler compare with.
    enqueue([this] { sendDumpHeader(); }, true);
    // With handshaking, every recognised message restarts the 5 second limit. Without it, the
    // first data packet follows the header after 1 second and the next ones at 0.1 second steps.
    if (midiHandshaking_)
      startTimeOutTimer(5.0);
    else
      startTxNoHandshakingTimer(1.0);
    const int code = runModal(progressDlg_.get());
    // A loop that ended without an abort is still a cancelled dump unless the last packet was
    // reached.
    const int32_t result = (code == kXSDSModalAbort || dumpState_ != 5) ? kCancelled : 0;
    sampleDumpQueue_->waitUntilAllOperationsAreFinished();
    dropTimer(timeOutTimer_);
    dropTimer(txNoHandskingTimer_);
    midiRxActive_ = false;
    if (progressDlg_) progressDlg_->closeWindow();
    progressDlg_.reset();
    dumpState_ = 0;
    return result;
  } catch (const CXException& e) {
    ReportError("SDSMidiTx", e.GetCode());
    return e.GetCode();
  }
}

void XSDSSampler::sendDumpHeader() {
  const auto length = static_cast<uint64_t>(sampleLength_);
  const auto offset = static_cast<uint64_t>(fileOffset_);
  uint64_t loopStart = 0, loopEnd = length;
  uint8_t loopType = kXMIDISDSLoopOff;
  // A file without a loop holds an empty one.
  Ref<XAudioLoop> loop = txFile_ ? txFile_->audioLoop() : Ref<XAudioLoop>();
  if (loop && loop->loopLength() > 0) {
    const uint64_t s = loop->loopStart(), n = loop->loopLength(), e = s + n;
    // The file's loop is sent only if it lies wholly inside the range; otherwise the header says
    // loop off, from 0 to the full length.
    if (offset <= s && offset + length >= e) {
      const uint64_t r = s - offset;
      loopEnd = r + n;
      // Loop points become relative to the range, and loopOffset_ moves the start alone. With
      // offset 1000, a loop at 2000 of length 500 and loopOffset_ 1, the header gets 1001 and
      // 1500. A shifted start below zero or past the loop end falls back to the unshifted one,
      // here 1000.
      const int64_t t = static_cast<int64_t>(r) + loopOffset_;
      loopStart = (t >= 0 && static_cast<uint64_t>(t) <= r + n && static_cast<uint64_t>(t) <= length)
                      ? static_cast<uint64_t>(t)
                      : r;
      loopType = loop->loopType() == kXAudioLoopTypeForward ? kXMIDISDSLoopForward : kXMIDISDSLoopOff;
    }
  }
  // Must come before the header goes out: its ACK may arrive at once, and midiPacketReceived then
  // needs the packet counts.
  packetArithmetic(static_cast<uint32_t>(length), bitDepth_, true);
  const auto rate = static_cast<uint32_t>(txFile_ ? txFile_->sampleRate() : 0.0f);
  auto header = makeRef<XMIDISDSHeader>(deviceID_, sampleNumber_, static_cast<uint8_t>(bitDepth_), rate,
                                        static_cast<uint32_t>(length), static_cast<uint32_t>(loopStart),
                                        static_cast<uint32_t>(loopEnd), loopType);
  send(header->midiMessage());
}

void XSDSSampler::sendSamplePacket(uint32_t k) {
  dumpState_ = 2;
  const uint32_t tot = tot_, rest = rest_, n = n_;
  uint32_t count = 0;
  // State 5 is set on the last packet, before it is sent. With tot_ 2 and rest_ 20 that is packet
  // 2, carrying 20 samples; with tot_ 3 and rest_ 0 it is packet 2 as well, a full one. An index
  // past tot_ sends nothing.
  if (k < tot) {
    count = n;
    if (rest == 0 && k == tot - 1) dumpState_ = 5;
  } else if (k == tot) {
    count = rest;
    dumpState_ = 5;
  } else {
    return;
  }
  if (count == 0 || !txFile_) return;
  auto packet = makeRef<XMIDISDSPacket>(deviceID_, static_cast<uint16_t>(k));
  const uint32_t channels = txFile_->numOfChannels();
  if (channelOffset_ >= channels) return;
  auto buffers = makeRef<XAudioFileBuffers>(channels, 8192u);
  // Packet k always starts k full packets into the dump, so a packet sent
  // again after a NAK carries its own samples.
  const uint64_t position = static_cast<uint64_t>(fileOffset_) + static_cast<uint64_t>(k) * n;
  buffers->setIoMarker(position);
  buffers->setAccumulate(false);
  buffers->setIoReqCount(count);
  if (txFile_->readSync(buffers.get()) != 0) return;
  // A read that ends early shortens the packet's sample count rather than sending what lies beyond
  // it in the buffer.
  const uint32_t got = std::min(buffers->ioActCount(), count);
  packet->setDataPacket(buffers->bufferArray()[channelOffset_], got, bitDepth_);
  send(packet->midiMessage());
  currentAudioFilePosition_ = position + got;
}

void XSDSSampler::send(const MIDIPacket* packet) {
  if (midiOutPort_) midiOutPort_->txMessage(packet);
}

void XSDSSampler::sendDumpCancel() {
  send(makeRef<XMIDISDSCancel>(deviceID_, static_cast<uint16_t>(packetNumber_.load()))->midiMessage());
}
void XSDSSampler::sendDumpRequest() { send(makeRef<XMIDISDSRqst>(deviceID_, sampleNumber_)->midiMessage()); }
void XSDSSampler::sendDumpACK(int32_t packet) {
  send(makeRef<XMIDISDSACK>(deviceID_, static_cast<uint16_t>(packet))->midiMessage());
}
void XSDSSampler::sendDumpNAK(int32_t packet) {
  send(makeRef<XMIDISDSNACK>(deviceID_, static_cast<uint16_t>(packet))->midiMessage());
}

// ---------------------------------------------------------------------------
// Incoming messages (MIDI thread)

OSStatus XSDSSampler::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                    const CfRef& prms) {
  // Events from other controllers, other messages and parameters that are not MIDI packets are
  // passed over.
  if (midiInPort_ && controller.get() == midiInPort_.get() && message == kXMIDIEventMsg)
    if (auto* p = dynamic_cast<XMIDIPacket*>(prms.get())) midiPacketReceived(p->midiPacket());
  return 0;
}

void XSDSSampler::midiPacketReceived(const MIDIPacket* p) {
  // Read before the active flag: a dump that ends and a next one that
  // starts meanwhile change it, and this message's handlers then do nothing.
  const uint32_t dump = dumpSerial_.load();
  if (!midiRxActive_ || !p) return;
  // Taken on arrival, so that a CANCEL or a final ACK handled late can't end a loop started since.
  const uint32_t generation = loopGeneration_.load();
  if (XMIDISDSACK::compareType(p)) {
    // Number of data packets. With tot_ 2 and rest_ 20 it is 3: the ACKs for the header, packet 0
    // and packet 1 send packets 0, 1 and 2, and the ACK for packet 2 finds packetNumber_ at 3 and
    // ends the loop.
    const uint32_t bound = tot_ + (rest_ != 0 ? 1u : 0u);
    if (packetNumber_ < bound) {
      enqueue(
          [this] {
            // Counted before it goes out: its ACK may come back at once.
            const uint32_t k = packetNumber_;
            packetNumber_ = k + 1;
            sendSamplePacket(k);
          },
          false);
    } else {
      onMain([this, generation] { stopModal(kXSDSModalStop, generation); });
    }
  } else if (XMIDISDSNACK::compareType(p)) {
    SystemLog("Got midiSDS NACK");
    // packetNumber_ is the next index to send, so the refused packet is the one before it. The
    // counter is not moved, and the next ACK goes on from where it was.
    if (packetNumber_ > 0) enqueue([this] { sendSamplePacket(packetNumber_ - 1); }, false);
  } else if (XMIDISDSCancel::compareType(p)) {
    SystemLog("Got midiSDS Cancel");
    onMain([this, generation] {
      if (generation == loopGeneration_.load()) receivedMIDISDSCancel();
    });
  } else if (XMIDISDSWait::compareType(p)) {
    // Nothing is sent, but the common step at the end restarts the time limit, so each WAIT gives
    // the sampler 5 more seconds.
    SystemLog("Got midiSDS Wait");
  } else if (XMIDISDSPacket::compareType(p)) {
    // Copied because the handler runs later, when the pointer may no longer be valid.
    const MIDIPacket copy = *p;
    onMain([this, copy, dump] {
      if (dump == dumpSerial_.load()) receivedMIDISDSSamplePacket(copy);
    });
  } else if (XMIDISDSHeader::compareType(p)) {
    SystemLog("Got midiSDS Header");
    const MIDIPacket copy = *p;
    onMain([this, copy, dump] {
      if (dump == dumpSerial_.load()) receivedMIDISDSSampleHeader(copy);
    });
  } else {
    SystemLog("Got something else");
    // Leaves before the timer is restarted: unrelated MIDI traffic must not keep a silent dump
    // alive.
    return;
  }
  // Posted after the handlers above, so for a header or data packet the window shows the state
  // they left.
  onMain([this, generation] {
    if (generation != loopGeneration_.load()) return;
    updateMidiSDSTxProgressDlg();
    startTimeOutTimer(5.0);
  });
}

void XSDSSampler::receivedMIDISDSCancel() {
  // This only asks the loop to end; runModal returns after this handler has finished.
  stopModal(kXSDSModalAbort);
  ShowAlert(kXSDSSamplerCancelledAlert, "", 0, nullptr);
}

// ---------------------------------------------------------------------------
// Timers

void XSDSSampler::startTimeOutTimer(double seconds) {
  dropTimer(timeOutTimer_);
  timeOutTimer_ = std::make_unique<QTimer>();
  timeOutTimer_->setSingleShot(true);
  QTimer* t = timeOutTimer_.get();
  QObject::connect(t, &QTimer::timeout, mainContext_.get(), [this, t] { dumpTimeOut(t); });
  t->start(static_cast<int>(seconds * 1000.0));
}

void XSDSSampler::startTxNoHandshakingTimer(double seconds) {
  dropTimer(txNoHandskingTimer_);
  txNoHandskingTimer_ = std::make_unique<QTimer>();
  txNoHandskingTimer_->setSingleShot(true);
  QTimer* t = txNoHandskingTimer_.get();
  QObject::connect(t, &QTimer::timeout, mainContext_.get(), [this, t] { dumpTimeOut(t); });
  t->start(static_cast<int>(seconds * 1000.0));
}

void XSDSSampler::dumpTimeOut(QTimer* timer) {
  // Comparing pointers makes a timeout from an already replaced timer match neither member and do
  // nothing.
  if (timer == timeOutTimer_.get()) {
    if (progressDlg_ && progressDlg_->isVisible()) {
      stopModal(kXSDSModalAbort);
      ShowAlert(kXSDSSamplerNotRespondingAlert, "", 0, nullptr);
    }
  } else if (timer == txNoHandskingTimer_.get()) {
    // With no rest the pace runs one tick longer than the data: for tot_ 3 and rest_ 0, ticks 0 to
    // 2 send packets, tick 3 sends nothing and sets state 5 again, and the next one stops the
    // loop.
    if (packetNumber_ > tot_) {
      stopModal(kXSDSModalStop);
      return;
    }
    enqueue(
        [this] {
          const uint32_t a = packetNumber_;
          packetNumber_ = a + 1;
          sendSamplePacket(a);
        },
        true);
    updateMidiSDSTxProgressDlg();
    // Started again only after the packet has been handled, since the timer is single-shot; ticks
    // can't pile up behind a slow read.
    startTxNoHandshakingTimer(0.1);
  }
}

void XSDSSampler::updateMidiSDSTxProgressDlg() {
  if (!progressDlg_) return;
  progressDlg_->loadWindow();
  const int32_t state = dumpState_;
  const uint32_t tot = tot_, k = packetNumber_;
  // With tot_ 2, rest_ 20 and one packet sent, this shows 2 and the bar stands at 1/3. The added
  // one also keeps the divisor above zero when tot_ is 0.
  const auto remaining = std::to_string(static_cast<int32_t>(tot - k + 1));
  const double fraction = static_cast<double>(k) / (static_cast<double>(tot) + 1.0);
  switch (state) {
    case 1: progressDlg_->showProgress("Waiting...", "", "", 0.0); break;
    case 2: progressDlg_->showProgress("Transmitting MIDI packets", "Remaining packets:", remaining, fraction); break;
    case 3: progressDlg_->showProgress("Waiting for the sampler...", "", "", 0.0); break;
    case 4: progressDlg_->showProgress("Receiving MIDI packets", "Remaining packets:", remaining, fraction); break;
    default: progressDlg_->showProgress("Dump is OFF", "", "", 0.0); break;
  }
}

// ---------------------------------------------------------------------------
// Dialog actions and the end of a transfer

void XSDSSampler::transmit(const void*) {
  if (txDlg_) txDlg_->closeWindow();
  stopModal(kXSDSModalContinue);
}

void XSDSSampler::receive(const void*) {
  if (rxDlg_) rxDlg_->closeWindow();
  stopModal(kXSDSModalContinue);
}

// The sender decides how much to undo. From the dialog no dump has begun, so closing is enough;
// from the progress window the sampler is sent a CANCEL first. Any other sender, null included,
// just ends the current loop.
void XSDSSampler::cancelTx(const void* sender) {
  if (sender && sender == txDlg_.get()) {
    txDlg_->closeWindow();
  } else if (sender && sender == progressDlg_.get()) {
    enqueue([this] { sendDumpCancel(); }, true);
    progressDlg_->closeWindow();
  }
  stopModal(kXSDSModalAbort);
}

void XSDSSampler::cancelRx(const void* sender) {
  if (sender && sender == rxDlg_.get()) {
    rxDlg_->closeWindow();
  } else if (sender && sender == progressDlg_.get()) {
    enqueue([this] { sendDumpCancel(); }, true);
    progressDlg_->closeWindow();
  }
  stopModal(kXSDSModalAbort);
}

void XSDSSampler::endTxSampleDump() {
  // Timers go first because a paced tick queues new packets. The queue is then drained before
  // txFile_ is released, as its operations read from that file.
  dropTimer(timeOutTimer_);
  dropTimer(txNoHandskingTimer_);
  sampleDumpQueue_->waitUntilAllOperationsAreFinished();
  midiRxActive_ = false;
  dumpSerial_.fetch_add(1);
  if (txDlg_) txDlg_->closeWindow();
  if (progressDlg_) progressDlg_->closeWindow();
  txFile_ = Ref<XAudioFile>();
  txDlg_.reset();
  progressDlg_.reset();
  dumpState_ = 0;
}

// Runs twice after a reception started from the dialog, once in SDSMidiRX and once in its caller.
// The second pass finds everything already empty and only raises dumpSerial_ again.
void XSDSSampler::endRxSampleDump() {
  dropTimer(timeOutTimer_);
  sampleDumpQueue_->waitUntilAllOperationsAreFinished();
  midiRxActive_ = false;
  dumpSerial_.fetch_add(1);
  if (rxDlg_) rxDlg_->closeWindow();
  if (progressDlg_) progressDlg_->closeWindow();
  rxFile_ = Ref<XPhysicalAudioFile>();
  rxDlg_.reset();
  progressDlg_.reset();
  dumpState_ = 0;
}

// ---------------------------------------------------------------------------
// Reception

Ref<CfURL> XSDSSampler::SDSMidiRXwDLG() {
  return SDSMidiRXwDLG(rxFileAudioFileTypeID_, rxFileBitDepth_, XAudioFileFactory::tempFolderURL().get(), kRxFileName);
}

Ref<CfURL> XSDSSampler::SDSMidiRXwDLG(uint32_t type, int32_t bits, const CfURL* folder, std::string_view name) {
  rxDlg_ = makeWindow(XSDSSamplerWindow::Kind::Receive);
  if (!rxDlg_ || !rxDlg_->loadWindow()) {
    rxDlg_.reset();
    return {};
  }
  rxDlg_->setSDSSampler(this);
  rxDlg_->setMidiPorts(midiInPort_, midiOutPort_);
  Ref<CfURL> r;
  if (runModal(rxDlg_.get()) == kXSDSModalContinue) r = SDSMidiRX(type, bits, folder, name);
  endRxSampleDump();
  return r;
}

Ref<CfURL> XSDSSampler::SDSMidiRX() {
  return SDSMidiRX(rxFileAudioFileTypeID_, rxFileBitDepth_, XAudioFileFactory::tempFolderURL().get(), kRxFileName);
}

Ref<CfURL> XSDSSampler::SDSMidiRX(uint32_t type, int32_t bits, const CfURL* folder, std::string_view name) {
  // Held by an empty file at once: another program's dump never shares it.
  rxFileURL_ = XFileUtilities::createUnexistingFile(folder, name,
                                                    XAudioFileFactory::firstAudioFileExtensionsForType(type), false);
  rxFileBitDepth_ = bits;
  rxFileAudioFileTypeID_ = type;
  if (!rxFileURL_) return {};
  int32_t o = 0;
  try {
    packetNumber_ = 0;
    midiHandshaking_ = true;
    currentAudioFilePosition_ = 0;
    dumpSerial_.fetch_add(1);
    midiRxActive_ = true;
    progressDlg_ = makeWindow(XSDSSamplerWindow::Kind::Progress);
    progressDlg_->loadWindow();
    progressDlg_->setSDSSampler(this);
    // Set before the request goes out, because a header is accepted in state 3 only.
    dumpState_ = 3;
    updateMidiSDSTxProgressDlg();
    enqueue([this] { sendDumpRequest(); }, true);
    // The sampler has 10 seconds to react to the request; after its first recognised message the
    // limit is 5.
    startTimeOutTimer(10.0);
    const int code = runModal(progressDlg_.get());
    o = code == kXSDSModalAbort ? kCancelled : (dumpState_ == 5 ? 0 : kCancelled);
  } catch (const CXException& e) {
    ReportError("SDSMidiRX", e.GetCode());
    o = e.GetCode();
  }
  Ref<CfURL> answer;
  // The file must be discarded before endRxSampleDump, which drops rxFile_.
  if (o != 0)
    discardReceivedFile();
  else
    answer = rxFileURL_->copy();
  endRxSampleDump();
  return answer;
}

// The file made for this dump goes, written to or still empty.
void XSDSSampler::discardReceivedFile() {
  // Until a header has arrived there is no writer, and the URL is that of the empty placeholder
  // file. With a writer, its URL is taken before dispose().
  Ref<CfURL> url = rxFileURL_;
  if (rxFile_) {
    url = rxFile_->sourceFileURL();
    rxFile_->dispose();
    rxFile_ = Ref<XPhysicalAudioFile>();
  }
  if (url && XFileUtilities::existsOnDisk(url.get())) XFileUtilities::deleteFile(url.get());
}

void XSDSSampler::receivedMIDISDSSampleHeader(const MIDIPacket& packet) {
  // A second header during a running reception is ignored, since the state is then 4.
  if (!XMIDISDSHeader::compareType(&packet) || dumpState_ != 3) return;
  auto header = makeRef<XMIDISDSHeader>();
  header->setMIDIMessage(&packet);
  const uint32_t bits = header->bitPerSample();
  const uint32_t length = header->sampleLength();
  const uint32_t rate = header->sampleRate();
  uint32_t s = 0, e = 0;
  uint8_t t = 0;
  header->loop(&s, &e, &t);

  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(rxFileAudioFileTypeID_, 1, rate, rxFileBitDepth_, &asbd);
  rxFile_ = XAudioFileFactory::fileWriter(rxFileURL_.get(), rxFileAudioFileTypeID_, &asbd, false);
  // Without a writer no ACK goes out and the state stays 3, so if the sampler stays silent the
  // timeout ends the run.
  if (!rxFile_) return;

  int32_t loopType = t;
  if (t == kXMIDISDSLoopForward) {
    // Unsigned addition handles negative offsets: a start of 100 with offset -1 wraps to 99. A
    // start of 0 with -1 becomes negative when read as signed, so the original start is kept.
    const uint32_t shifted = s + static_cast<uint32_t>(loopOffset_);
    if (static_cast<int32_t>(shifted) >= 0 && shifted <= e && shifted <= length) s = shifted;
    e = std::min(e, length);
    loopType = kXAudioLoopTypeForward;
  } else if (t == kXMIDISDSLoopAlternating || t == kXMIDISDSLoopOff) {
    // An alternating loop is not kept as such: like no loop, it is stored as off over the whole
    // sample.
    loopType = kXAudioLoopTypeOff;
    s = 0;
    e = length;
  } else {
    e = std::min(e, length);
  }
  // Keeps e - s from wrapping when the header gives a start beyond the end or the length.
  s = std::min(s, e);
  rxFile_->setAudioLoop(makeRef<XAudioLoop>(s, e - s, loopType));
  rxFile_->saveAudioFilePrms();

  packetArithmetic(length, bits, false);
  bitDepth_ = bits;
  dumpState_ = 4;
  packetNumber_ = 0;
  currentAudioFilePosition_ = 0;
  rxFile_->startWriting();
  // The header's ACK carries number 0, as does the later one for data packet 0.
  enqueue([this] { sendDumpACK(0); }, true);
}

void XSDSSampler::writePacketSamples(const MIDIPacket& packet, uint32_t count) {
  auto buffers = makeRef<XAudioFileBuffers>(1u, 8192u);
  auto received = makeRef<XMIDISDSPacket>();
  received->setMIDIMessage(&packet);
  received->dataPacketToFloatBuffer(buffers->bufferArray()[0], bitDepth_);
  // The request count limits what reaches the file: a last packet with 20 valid samples writes 20,
  // whatever else was decoded. The position advances by the frames really written.
  buffers->setIoReqCount(count);
  buffers->setIoActCount(0);
  if (count > 0 && rxFile_->writeSync(buffers.get()) == 0) currentAudioFilePosition_ += buffers->ioActCount();
}

void XSDSSampler::receivedMIDISDSSamplePacket(const MIDIPacket& packet) {
  if (!rxFile_ || !XMIDISDSPacket::compareType(&packet) || dumpState_ != 4) return;
  auto received = makeRef<XMIDISDSPacket>();
  received->setMIDIMessage(&packet);
  const uint32_t k = packetNumber_;
  // The running number has 7 bits, so packet 130 arrives as 2. A packet out of step, such as a
  // repeat of one already written, is dropped without an answer.
  if (received->runningPacket() != (k & 0x7F)) return;
  // Corrupted data is not written: the sampler is asked for the packet again.
  if (!received->hasValidChecksum()) {
    enqueue([this, k] { sendDumpNAK(static_cast<int32_t>(k)); }, true);
    return;
  }
  const uint32_t last = finalPacket();
  if (k < last) {
    writePacketSamples(packet, n_);
    enqueue([this, k] { sendDumpACK(static_cast<int32_t>(k)); }, true);
    packetNumber_ = k + 1;
  } else if (k == last) {
    // The last packet holds the rest, or a full packet if the length divides evenly. An empty
    // sample writes nothing but still finishes the file.
    const uint32_t count = rest_ != 0 ? rest_.load() : (tot_ != 0 ? n_.load() : 0u);
    writePacketSamples(packet, count);
    rxFile_->endWriting(currentAudioFilePosition_);
    dumpState_ = 5;
    // The final ACK is sent before the loop is asked to stop, so the sampler gets its answer
    // before the transfer is torn down.
    enqueue([this, k] { sendDumpACK(static_cast<int32_t>(k)); }, true);
    const uint32_t generation = loopGeneration_.load();
    onMain([this, generation] { stopModal(kXSDSModalStop, generation); });
  }
}
