/*
 * Offers a CoreMIDI-style client, port and endpoint interface on top of RtMidi, over the ALSA
 * sequencer or else JACK. The first client creates one shared session, and signing out the last
 * one lets it go. Input runs from the backend's callback into a ring per port, and a MIDI thread
 * packs it into packet lists for the port's read procedure. Plain sends go out on the caller's
 * thread, system-exclusive sends queue for a paced thread, and a third thread polls the endpoint
 * lists. Calls first take a shared pointer to the session, so it outlives them.
 */
#include "platform/coremidi/MidiServices.h"

#include "platform/coreaudio/JackServerMonitor.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <semaphore.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

namespace {

// Stamps incoming messages in onIncoming. The clock is monotonic, so stamps do not jump when the
// system time is set.
uint64_t nowNanos() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Clients, ports and endpoints draw from this one counter, so a ref names at most one object of
// any kind. It starts above 0 because 0 stands for "no object" in results and in
// PortRec::connected.
std::atomic<MIDIObjectRef> gNextRef{0x10};

// One writer (the backend's thread), one reader (our MIDI thread). Each
// message is stored whole as [time stamp][length][bytes] or not at all.
class ByteRing {
public:
  // Must stay a power of two: put and get turn a running position into an index by masking with
  // kCapacity - 1.
  static constexpr size_t kCapacity = 1u << 16;

  bool write(uint64_t timeStamp, const uint8_t* bytes, uint32_t length) noexcept {
    const size_t need = sizeof timeStamp + sizeof length + length;
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    // head - tail is the number of bytes in use. A 3-byte message needs 8 + 4 + 3 = 15 bytes, so
    // 4369 of them fit. A message that does not fit leaves head_ untouched, and the reader never
    // sees a part of it.
    if (kCapacity - (head - tail) < need) return false;
    size_t at = head;
    put(at, &timeStamp, sizeof timeStamp);
    put(at, &length, sizeof length);
    put(at, bytes, length);
    // The release store publishes the bytes copied above. Moving it before the copies would let
    // the reader pick up a record that is not written yet.
    head_.store(at, std::memory_order_release);
    return true;
  }

  // Answers false when empty.
  bool read(uint64_t& timeStamp, std::vector<uint8_t>& bytes) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    if (head == tail) return false;
    size_t at = tail;
    uint32_t length = 0;
    get(at, &timeStamp, sizeof timeStamp);
    get(at, &length, sizeof length);
    // The caller passes the same vector again and again, so its storage is reused once it has
    // grown to the longest message.
    bytes.resize(length);
    get(at, bytes.data(), length);
    // Hands the space back only after the bytes are copied out; the writer's acquire load of tail_
    // pairs with this store.
    tail_.store(at, std::memory_order_release);
    return true;
  }

  bool empty() const noexcept { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

private:
  void put(size_t& at, const void* src, size_t n) noexcept {
    const auto* s = static_cast<const uint8_t*>(src);
    // Wraps byte by byte, so a record may straddle the end: 4 bytes put at position 65534 land at
    // indices 65534, 65535, 0 and 1.
    for (size_t i = 0; i < n; ++i) buffer_[(at + i) & (kCapacity - 1)] = s[i];
    at += n;
  }
  void get(size_t& at, void* dst, size_t n) noexcept {
    auto* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i) d[i] = buffer_[(at + i) & (kCapacity - 1)];
    at += n;
  }

  uint8_t buffer_[kCapacity] = {};
  // Both positions only grow and are never reduced to an index here. That tells a full ring
  // (difference kCapacity) from an empty one (difference 0). Only the writer stores head_ and only
  // the reader stores tail_.
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
};

// Collects what RtMidi reports instead of letting it throw or print.
struct RtErrorSink {
  RtMidiError::Type type = RtMidiError::UNSPECIFIED;
  bool failed = false;
  static void callback(RtMidiError::Type type, const std::string&, void* user) {
    auto* s = static_cast<RtErrorSink*>(user);
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    s->type = type;
    s->failed = true;
  }
  void reset() { failed = false; }
};

class Session;

// Held by shared_ptr in the session's table and by each call or thread working on it, so a port
// removed in the middle of a call stays valid until that call lets go. The backend's callback gets
// only a raw pointer, which is why stopPort destroys the RtMidi object while the record is still
// held.
struct PortRec {
  // Set when its session adds it; a port stops before its session ends.
  Session* session = nullptr;
  MIDIPortRef ref = 0;
  MIDIClientRef client = 0;
  bool input = true;
  std::string name;
  MIDIReadProc readProc = nullptr;
  void* refCon = nullptr;
  void* connRefCon = nullptr;
  std::unique_ptr<RtMidiIn> in;
  std::unique_ptr<RtMidiOut> out;
  RtErrorSink errors;
  // Guarded by opGuard; 0 while the port is connected to nothing.
  MIDIEndpointRef connected = 0;
  std::mutex opGuard;    // RtMidi calls of the port
  std::mutex callGuard;  // held while the read procedure runs
  std::atomic<bool> disposed{false};
  ByteRing ring;
};

// fullName is the exact RtMidi port name, by which an endpoint is found again when a port is
// opened. device and name are the parts that splitPortName cuts from it for display.
struct EndpointRec {
  std::string fullName;
  std::string device;
  std::string name;
  bool isSource = true;
  int32_t uniqueID = 0;
};

struct ClientRec {
  std::string name;
  MIDINotifyProc notifyProc = nullptr;
  void* notifyRefCon = nullptr;
};

// Maps everything but AlsaSequencer to JACK. MidiBackend::None does not get here, since
// createClient turns it away before it builds a session.
RtMidi::Api rtApi(MidiBackend b) { return b == MidiBackend::AlsaSequencer ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK; }

// Prefers ALSA: being able to open the sequencer device is the whole test, and the descriptor is
// closed at once. JACK is tried only when that fails.
MidiBackend probeBackend() {
  const int fd = ::open("/dev/snd/seq", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return MidiBackend::AlsaSequencer;
  }
  if (!JackServerMonitor::serverMayBeRunning()) return MidiBackend::None;
  jack_status_t status{};
  // JackNoStartServer makes this a pure question: without it, opening a client could launch a JACK
  // server. The probe client is closed straight away, since the session opens its own through
  // RtMidi.
  jack_client_t* probe = jack_client_open("brev-midi-probe", JackNoStartServer, &status);
  if (probe) {
    jack_client_close(probe);
    return MidiBackend::Jack;
  }
  return MidiBackend::None;
}

// Splits "client:port" (JACK) or "client:port 128:0" (ALSA) into its parts.
void splitPortName(MidiBackend backend, const std::string& full, std::string& device, std::string& name) {
  std::string s = full;
  if (backend == MidiBackend::AlsaSequencer) {
    const size_t blank = s.find_last_of(' ');
    // Cuts the ALSA address only if a colon follows the last blank. "Synth:Port 1 128:0" becomes
    // "Synth:Port 1", while a plain "Synth:Port 1" keeps its "1".
    if (blank != std::string::npos && s.find(':', blank) != std::string::npos) s.resize(blank);
  }
  // The first colon divides, so later colons stay in the port name. Without a colon the whole text
  // serves as both device and name.
  const size_t colon = s.find(':');
  if (colon == std::string::npos) {
    device = s;
    name = s;
  } else {
    device = s.substr(0, colon);
    name = s.substr(colon + 1);
  }
}

// One queued system-exclusive send, with its own copy of the data.
struct SysexJob {
  MIDISysexSendRequest* request;
  uint32_t generation;
  MIDIEndpointRef destination;
  std::vector<uint8_t> data;
};

// The session of the process while a client is signed in, read under its
// guard. A caller holds it for its call, so it ends after the last call
// that found it.
std::shared_ptr<Session> currentSession();

// The session: the backend, the endpoint table, the ports and the threads.
class Session {
public:
  // Runs with gSessionGuard held by createClient, so nothing called here on this thread may use
  // currentSession, which locks the same mutex.
  explicit Session(MidiBackend backend) : backend_(backend) {
    ownPrefix_ = "brev-" + std::to_string(getpid());
    sem_init(&wake_, 0, 0);
    scanIn_ = std::make_unique<RtMidiIn>(rtApi(backend_), ownPrefix_ + "-scan-in");
    scanIn_->setErrorCallback(&RtErrorSink::callback, &scanErrors_);
    scanOut_ = std::make_unique<RtMidiOut>(rtApi(backend_), ownPrefix_ + "-scan-out");
    scanOut_->setErrorCallback(&RtErrorSink::callback, &scanErrors_);
    sysexOut_ = std::make_unique<RtMidiOut>(rtApi(backend_), ownPrefix_ + "-sysex");
    sysexOut_->setErrorCallback(&RtErrorSink::callback, &sysexErrors_);
    // No client is signed in yet, so this scan notifies nobody. It records the endpoints present
    // at the start, and they are not announced later as added.
    scan(nullptr);
    // The threads start last because they use the members set up above.
    midiThread_ = std::thread([this] { midiThreadMain(); });
    scanThread_ = std::thread([this] { scanThreadMain(); });
    sysexThread_ = std::thread([this] { sysexThreadMain(); });
  }

  // Takes the threads down first, then the ports. It must not run on one of the session's own
  // threads, as it joins all three; endSession sees to that.
  ~Session() {
    {
      std::lock_guard<std::mutex> g(threadGuard_);
      quit_ = true;
    }
    // The scan and system-exclusive threads wait on the condition, the MIDI thread on the
    // semaphore, so both have to be signalled.
    threadCond_.notify_all();
    sem_post(&wake_);
    midiThread_.join();
    scanThread_.join();
    sysexThread_.join();
    std::vector<std::shared_ptr<PortRec>> all;
    {
      std::lock_guard<std::mutex> g(portGuard_);
      for (auto& [ref, p] : ports_) all.push_back(p);
      ports_.clear();
    }
    for (auto& p : all) stopPort(*p);
    // Comes after the ports are stopped, because their backend callbacks post to this semaphore.
    sem_destroy(&wake_);
  }

  MidiBackend backend() const { return backend_; }

  bool ownsThread(std::thread::id id) const {
    return id == midiThread_.get_id() || id == scanThread_.get_id() || id == sysexThread_.get_id();
  }

  // Never reused within the process, across sessions too.
  MIDIObjectRef newRef() { return gNextRef.fetch_add(1); }

  // Re-reads both lists; answers the positions of the present endpoints.
  void scan(std::vector<MIDIEndpointRef>* sourcesOut) {
    std::vector<std::string> ins, outs;
    {
      std::lock_guard<std::mutex> g(scanGuard_);
      scanErrors_.reset();
      const unsigned ni = scanIn_->getPortCount();
      for (unsigned i = 0; i < ni; ++i) ins.push_back(scanIn_->getPortName(i));
      const unsigned no = scanOut_->getPortCount();
      for (unsigned i = 0; i < no; ++i) outs.push_back(scanOut_->getPortName(i));
    }
    std::set<MIDIEndpointRef> s, d;
    {
      std::lock_guard<std::mutex> g(tableGuard_);
      sources_ = refsFor(ins, true);
      destinations_ = refsFor(outs, false);
      if (sourcesOut) *sourcesOut = sources_;
      s = {sources_.begin(), sources_.end()};
      d = {destinations_.begin(), destinations_.end()};
    }
    // Whichever scan sees a change first announces it.
    int added = 0, removed = 0;
    {
      std::lock_guard<std::mutex> g(announceGuard_);
      // With sources 16 and 17 announced and 17 and 18 now present, added and removed are both 1.
      // Each client then gets one removed, one added and one setup-changed message.
      for (MIDIEndpointRef r : s) added += !announcedSources_.count(r);
      for (MIDIEndpointRef r : d) added += !announcedDestinations_.count(r);
      for (MIDIEndpointRef r : announcedSources_) removed += !s.count(r);
      for (MIDIEndpointRef r : announcedDestinations_) removed += !d.count(r);
      announcedSources_ = std::move(s);
      announcedDestinations_ = std::move(d);
    }
    // Runs with no guard held, because without a Qt application the notify procedures are called
    // right here and may call back into this session.
    for (int i = 0; i < removed; ++i) announce(kMIDIMsgObjectRemoved);
    for (int i = 0; i < added; ++i) announce(kMIDIMsgObjectAdded);
    if (added || removed) announce(kMIDIMsgSetupChanged);
  }

  // Rescans on each call, so even asking for a count can cause notifications, and positions can
  // shift between two calls.
  std::vector<MIDIEndpointRef> list(bool sources) {
    scan(nullptr);
    std::lock_guard<std::mutex> g(tableGuard_);
    return sources ? sources_ : destinations_;
  }

  // Looks in a table whose entries are never erased, so it also answers for an endpoint that has
  // since gone. Use present() to learn whether it is there now.
  bool endpoint(MIDIEndpointRef ref, EndpointRec& out) {
    std::lock_guard<std::mutex> g(tableGuard_);
    auto it = endpoints_.find(ref);
    if (it == endpoints_.end()) return false;
    out = it->second;
    return true;
  }

  bool present(MIDIEndpointRef ref, bool source) {
    const std::vector<MIDIEndpointRef> l = list(source);
    return std::find(l.begin(), l.end(), ref) != l.end();
  }

  // Clients.
  MIDIClientRef addClient(ClientRec rec) {
    const MIDIClientRef ref = newRef();
    std::lock_guard<std::mutex> g(clientGuard_);
    clients_[ref] = std::move(rec);
    return ref;
  }
  bool hasClient(MIDIClientRef ref) {
    std::lock_guard<std::mutex> g(clientGuard_);
    return clients_.count(ref) != 0;
  }
  size_t clientCount() {
    std::lock_guard<std::mutex> g(clientGuard_);
    return clients_.size();
  }
  // Answers how many clients remain; disposeClient ends the session on 0. The ports are taken out
  // of the table first and stopped after portGuard_ is released, since stopPort can wait for a
  // read procedure that itself needs that guard.
  size_t removeClient(MIDIClientRef ref) {
    std::vector<std::shared_ptr<PortRec>> mine;
    {
      std::lock_guard<std::mutex> g(portGuard_);
      for (auto it = ports_.begin(); it != ports_.end();) {
        if (it->second->client == ref) {
          mine.push_back(it->second);
          it = ports_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& p : mine) stopPort(*p);
    std::lock_guard<std::mutex> g(clientGuard_);
    clients_.erase(ref);
    return clients_.size();
  }

  // Ports.
  OSStatus addPort(const std::shared_ptr<PortRec>& p) {
    try {
      const std::string clientName = ownPrefix_ + (p->input ? "-in" : "-out");
      if (p->input) {
        p->in = std::make_unique<RtMidiIn>(rtApi(backend_), clientName, 1);
        p->in->setErrorCallback(&RtErrorSink::callback, &p->errors);
        // RtMidi filters out system-exclusive, timing and active-sensing messages by default; the
        // three false values let them through.
        p->in->ignoreTypes(false, false, false);
        p->in->setCallback(&Session::onIncoming, p.get());
      } else {
        p->out = std::make_unique<RtMidiOut>(rtApi(backend_), clientName);
        p->out->setErrorCallback(&RtErrorSink::callback, &p->errors);
      }
    } catch (const RtMidiError&) {
      // RtMidi constructors throw when the backend refuses a client. The port has no ref and is in
      // no table at this point, so it simply goes away with the caller's pointer.
      return kMIDIStatusServerStartErr;
    }
    p->ref = newRef();
    p->session = this;
    std::lock_guard<std::mutex> g(portGuard_);
    // Entered last, so the MIDI thread and other calls find only a port with its ref, session and
    // RtMidi object in place.
    ports_[p->ref] = p;
    return 0;
  }

  std::shared_ptr<PortRec> port(MIDIPortRef ref) {
    std::lock_guard<std::mutex> g(portGuard_);
    auto it = ports_.find(ref);
    return it == ports_.end() ? nullptr : it->second;
  }

  // Erasing under the guard means that, of two calls for the same ref, only one stops the port and
  // the other answers false.
  bool removePort(MIDIPortRef ref) {
    std::shared_ptr<PortRec> p;
    {
      std::lock_guard<std::mutex> g(portGuard_);
      auto it = ports_.find(ref);
      if (it == ports_.end()) return false;
      p = it->second;
      ports_.erase(it);
    }
    stopPort(*p);
    return true;
  }

  // Opens the RtMidi port of `p` onto the endpoint (by its current position
  // in the port's own list). Caller holds p.opGuard.
  OSStatus openOnto(PortRec& p, MIDIEndpointRef endpointRef) {
    EndpointRec e;
    if (!endpoint(endpointRef, e)) return kMIDIStatusUnknownEndpoint;
    RtMidi& rt = p.input ? static_cast<RtMidi&>(*p.in) : static_cast<RtMidi&>(*p.out);
    // Cleared so that failed, tested after openPort, speaks only of the calls made here.
    p.errors.reset();
    const unsigned n = rt.getPortCount();
    for (unsigned i = 0; i < n; ++i) {
      // Matches by name because RtMidi opens ports by index, and an index from an earlier scan may
      // point at another device by now.
      if (rt.getPortName(i) != e.fullName) continue;
      // An RtMidi object holds one connection and will not open a second, so moving to another
      // endpoint closes the old one first.
      if (rt.isPortOpen()) rt.closePort();
      rt.openPort(i, p.name);
      if (p.errors.failed || !rt.isPortOpen()) return kMIDIStatusNoConnection;
      p.connected = endpointRef;
      return 0;
    }
    return kMIDIStatusUnknownEndpoint;
  }

  // Caller holds p.opGuard. Messages already in the ring are still delivered after this.
  void closeConnection(PortRec& p) {
    RtMidi* rt = p.input ? static_cast<RtMidi*>(p.in.get()) : static_cast<RtMidi*>(p.out.get());
    if (rt && rt->isPortOpen()) rt->closePort();
    p.connected = 0;
  }

  OSStatus queueSysex(MIDISysexSendRequest* r) {
    {
      std::lock_guard<std::mutex> g(threadGuard_);
      // fetch_add answers the old value, so the + 1 yields this send's own number: from 4, the job
      // carries 5. Raising it also makes an earlier job of the same request stale, and
      // sendOneSysex then drops that one without touching the flag.
      SysexJob job{r, r->generation.fetch_add(1) + 1, r->destination, {r->data, r->data + r->bytesToSend}};
      r->complete.store(false, std::memory_order_release);
      sysexQueue_.push_back(std::move(job));
    }
    threadCond_.notify_all();
    return 0;
  }

  // Deals with both places a request can be. Queued jobs are erased and never reach
  // completionProc; one being sent sees the flag at its next chunk, stops, and does call
  // completionProc.
  void cancelSysex(MIDISysexSendRequest* r) {
    std::unique_lock<std::mutex> lk(threadGuard_);
    sysexQueue_.erase(
        std::remove_if(sysexQueue_.begin(), sysexQueue_.end(), [r](const SysexJob& j) { return j.request == r; }),
        sysexQueue_.end());
    r->complete.store(true, std::memory_order_release);
    // Waits until the sending thread has let go of the request, so the caller may release it
    // afterwards. The wait gives up threadGuard_, which that thread needs to clear sending_.
    threadCond_.wait(lk, [&] { return sending_ != r; });
  }

  void rescanAndAnnounce() { scan(nullptr); }

  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
  // Runs on the backend's thread for every message of an open input port. It only copies into the
  // port's ring and wakes the MIDI thread; a full ring drops the message and counts it in
  // dropped_.
  static void onIncoming(double, std::vector<unsigned char>* message, void* user) {
    auto* p = static_cast<PortRec*>(user);
    if (!message || message->empty() || p->disposed.load(std::memory_order_acquire)) return;
    // The real-time callback takes no lock: its port's own session.
    Session* s = p->session;
    if (!s) return;
    if (p->ring.write(nowNanos(), message->data(), static_cast<uint32_t>(message->size())))
      sem_post(&s->wake_);
    else
      s->dropped_.fetch_add(1, std::memory_order_relaxed);
  }

  // Caller holds tableGuard_. A known name gets its old ref back, so a device that is unplugged
  // and returns under the same full name keeps its identity.
  std::vector<MIDIEndpointRef> refsFor(const std::vector<std::string>& names, bool source) {
    std::vector<MIDIEndpointRef> refs;
    for (const std::string& full : names) {
      std::string device, name;
      splitPortName(backend_, full, device, name);
      // Leaves out the ports this process opened itself, whose client names start with ownPrefix_,
      // so they are not offered as devices.
      if (device.rfind(ownPrefix_, 0) == 0) continue;
      // The prefix keeps the two directions apart: one full name present in both lists gets two
      // refs, one as source and one as destination.
      const std::string key = (source ? "s|" : "d|") + full;
      auto it = byName_.find(key);
      MIDIEndpointRef ref;
      if (it == byName_.end()) {
        ref = newRef();
        byName_[key] = ref;
        endpoints_[ref] = {full, device, name, source, MidiServices::uniqueIDOfPortName(full)};
      } else {
        ref = it->second;
      }
      refs.push_back(ref);
    }
    return refs;
  }

  // Takes only the refs now and looks each client up again on delivery, so a client signed out in
  // between is skipped. The procedure is called after clientGuard_ is released and may therefore
  // use the client functions itself.
  void announce(int32_t messageID) {
    std::vector<MIDIClientRef> refs;
    {
      std::lock_guard<std::mutex> g(clientGuard_);
      for (auto& [ref, c] : clients_) refs.push_back(ref);
    }
    for (MIDIClientRef ref : refs) {
      auto deliver = [this, ref, messageID] {
        MIDINotifyProc proc = nullptr;
        void* refCon = nullptr;
        {
          std::lock_guard<std::mutex> g(clientGuard_);
          auto it = clients_.find(ref);
          if (it == clients_.end()) return;
          proc = it->second.notifyProc;
          refCon = it->second.notifyRefCon;
        }
        const MIDINotification n{messageID, sizeof(MIDINotification)};
        if (proc) proc(&n, refCon);
      };
      // With a Qt application the call is queued to that object's thread; without one it runs at
      // once on the scanning thread.
      if (QCoreApplication* app = QCoreApplication::instance()) {
        // The session may end before the main thread runs this: check it.
        QMetaObject::invokeMethod(
            app,
            [deliver, self = this] {
              const std::shared_ptr<Session> s = currentSession();
              if (s.get() == self) deliver();
            },
            Qt::QueuedConnection);
      } else {
        deliver();
      }
    }
  }

  // The order matters: disposed turns new work away, destroying the RtMidi objects ends the
  // callbacks, and the last step waits out a read procedure already running. Once this returns on
  // any thread but the MIDI thread, the read procedure is not called again.
  void stopPort(PortRec& p) {
    p.disposed.store(true, std::memory_order_release);
    {
      std::lock_guard<std::mutex> g(p.opGuard);
      // Closing the backend client stops its callbacks.
      p.in.reset();
      p.out.reset();
      p.connected = 0;
    }
    // The lock is taken and dropped at once, just to wait. The MIDI thread skips it because a read
    // procedure that disposes its own port already runs under callGuard, and locking it again
    // would hang.
    if (std::this_thread::get_id() != midiThread_.get_id()) std::lock_guard<std::mutex> wait(p.callGuard);
  }

  void midiThreadMain() {
    std::vector<uint8_t> message;
    alignas(8) static thread_local uint8_t listBuffer[8192];
    auto* list = reinterpret_cast<MIDIPacketList*>(listBuffer);
    for (;;) {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      // sem_timedwait takes an absolute CLOCK_REALTIME time, and tv_nsec must stay below one
      // second. At 0.95 s the sum is 1.05 s, carried over as one more second and 50000000 ns.
      ts.tv_nsec += 100 * 1000 * 1000;
      if (ts.tv_nsec >= 1000000000) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000;
      }
      // The result is not needed: after a post or a timeout alike, the loop looks at each ring.
      // One pass can empty several messages, so later posts may find nothing to do.
      sem_timedwait(&wake_, &ts);
      {
        std::lock_guard<std::mutex> g(threadGuard_);
        if (quit_) return;
      }
      // Collected as shared pointers so that portGuard_ is free while read procedures run; they
      // may then create or dispose ports.
      std::vector<std::shared_ptr<PortRec>> inputs;
      {
        std::lock_guard<std::mutex> g(portGuard_);
        for (auto& [ref, p] : ports_)
          if (p->input && !p->ring.empty()) inputs.push_back(p);
      }
      for (auto& p : inputs) {
        std::lock_guard<std::mutex> call(p->callGuard);
        // Tested again under callGuard, since the port may have been disposed after it was
        // collected. stopPort relies on this test.
        if (p->disposed.load(std::memory_order_acquire)) continue;
        MIDIPacket* at = MIDIPacketListInit(list, sizeof listBuffer);
        uint64_t stamp = 0;
        auto deliver = [&] {
          // The size passed on runs from the start of the buffer to the end of the last packet. An
          // empty list is not delivered, and afterwards the list starts afresh for the next
          // messages.
          if (list->numPackets && p->readProc)
            p->readProc(list, reinterpret_cast<uint8_t*>(at) + kMIDIPacketHeaderSize + at->length - listBuffer,
                        p->refCon, p->connRefCon);
          at = MIDIPacketListInit(list, sizeof listBuffer);
        };
        while (p->ring.read(stamp, message)) {
          // Long messages go out as packets of at most 256 bytes.
          for (size_t off = 0; off < message.size(); off += kMIDIPacketDataSize) {
            const auto n = static_cast<uint16_t>(std::min<size_t>(kMIDIPacketDataSize, message.size() - off));
            MIDIPacket* next = MIDIPacketListAdd(list, sizeof listBuffer, at, stamp, n, message.data() + off);
            // The list is full: hand over what it holds, then add the same piece to the emptied
            // list so that nothing is lost.
            if (!next) {
              deliver();
              next = MIDIPacketListAdd(list, sizeof listBuffer, at, stamp, n, message.data() + off);
            }
            at = next;
          }
        }
        deliver();
      }
    }
  }

  void scanThreadMain() {
    std::unique_lock<std::mutex> lk(threadGuard_);
    while (!quit_) {
      // Has no predicate because an early wake does no harm: a notification meant for the
      // system-exclusive thread merely brings the next scan forward.
      threadCond_.wait_for(lk, std::chrono::milliseconds(200));
      if (quit_) break;
      // Scanning talks to the backend and may call notify procedures, so threadGuard_ is released;
      // sends, cancels and the MIDI thread need it meanwhile.
      lk.unlock();
      rescanAndAnnounce();
      lk.lock();
    }
  }

  void sysexThreadMain() {
    std::unique_lock<std::mutex> lk(threadGuard_);
    for (;;) {
      threadCond_.wait(lk, [this] { return quit_ || !sysexQueue_.empty(); });
      if (quit_) {
        // Sets the flag of sends that never started, so nobody polling it waits for ever. Their
        // completionProc is not called.
        for (SysexJob& j : sysexQueue_) j.request->complete.store(true);
        return;
      }
      SysexJob job = std::move(sysexQueue_.front());
      sysexQueue_.pop_front();
      // Set under the same lock as the pop, so cancelSysex finds a request either in the queue or
      // here, never in between.
      sending_ = job.request;
      lk.unlock();
      sendOneSysex(job);
      lk.lock();
      sending_ = nullptr;
      // Wakes a cancelSysex waiting for this request. The condition is shared by several kinds of
      // waiter, so waking just one could pick the wrong one.
      threadCond_.notify_all();
    }
  }

  // At MIDI cable speed (3125 bytes a second), in chunks; a completion flag
  // set from outside stops it between chunks.
  void sendOneSysex(SysexJob& job) {
    constexpr uint32_t kChunk = 32;
    MIDISysexSendRequest& r = *job.request;
    const uint8_t* const data = job.data.data();
    const auto bytes = static_cast<uint32_t>(job.data.size());
    // Two ways to stop: cancelSysex sets the flag, or a new send of the same request raises the
    // generation.
    auto stopped = [&] { return r.complete.load(std::memory_order_acquire) || r.generation.load() != job.generation; };
    EndpointRec e;
    // Looked up again because the job may have waited in the queue. If the destination is
    // unusable, nothing is sent, yet the request still ends as complete below.
    bool ok = endpoint(job.destination, e) && !e.isSource;
    uint32_t target = 0;
    if (ok) {
      sysexErrors_.reset();
      const unsigned n = sysexOut_->getPortCount();
      ok = false;
      for (unsigned i = 0; i < n && !ok; ++i)
        if (sysexOut_->getPortName(i) == e.fullName) {
          target = i;
          ok = true;
        }
      // Keeps the port open between jobs: a further send to the same destination goes straight to
      // the data.
      if (ok && (sysexTarget_ != job.destination || !sysexOut_->isPortOpen())) {
        if (sysexOut_->isPortOpen()) sysexOut_->closePort();
        sysexOut_->openPort(target, "sysex");
        ok = !sysexErrors_.failed && sysexOut_->isPortOpen();
        // On failure 0 matches no destination, so the next job opens the port anew.
        sysexTarget_ = ok ? job.destination : 0;
      }
    }
    uint32_t sent = 0;
    while (ok && sent < bytes) {
      if (stopped()) {
        // Stopped part-way: end the exclusive so the receiver resynchronises.
        const uint8_t eox = 0xF7;
        // Needed only if something went out and it did not already end in 0xF7.
        if (sent && data[sent - 1] != 0xF7) sysexOut_->sendMessage(&eox, 1);
        break;
      }
      const uint32_t n = std::min(kChunk, bytes - sent);
      sysexOut_->sendMessage(data + sent, n);
      sent += n;
      // 320 microseconds a byte is 1/3125 of a second. A full chunk of 32 bytes waits 10.24 ms;
      // 100 bytes go out as 32, 32, 32 and 4 in about 32 ms.
      std::this_thread::sleep_for(std::chrono::microseconds(320u * n));
    }
    // A newer send of the same request owns the flag now.
    if (r.generation.load() != job.generation) return;
    r.complete.store(true, std::memory_order_release);
    // Runs on the system-exclusive thread with threadGuard_ released, so the procedure may queue
    // another send. It is called for finished and cancelled sends alike.
    if (r.completionProc) r.completionProc(&r);
  }

  MidiBackend backend_;
  std::string ownPrefix_;

  std::mutex scanGuard_;
  std::unique_ptr<RtMidiIn> scanIn_;
  std::unique_ptr<RtMidiOut> scanOut_;
  RtErrorSink scanErrors_;

  // Guards the four members below. byName_ and endpoints_ only grow; sources_ and destinations_
  // are replaced by each scan and hold just what is present.
  std::mutex tableGuard_;
  std::map<std::string, MIDIEndpointRef> byName_;
  std::map<MIDIEndpointRef, EndpointRec> endpoints_;
  std::vector<MIDIEndpointRef> sources_, destinations_;

  std::mutex announceGuard_;
  std::set<MIDIEndpointRef> announcedSources_, announcedDestinations_;

  std::mutex clientGuard_;
  std::map<MIDIClientRef, ClientRec> clients_;

  std::mutex portGuard_;
  std::map<MIDIPortRef, std::shared_ptr<PortRec>> ports_;

  // Guards quit_, sysexQueue_ and sending_.
  std::mutex threadGuard_;
  std::condition_variable threadCond_;
  bool quit_ = false;
  std::deque<SysexJob> sysexQueue_;
  MIDISysexSendRequest* sending_ = nullptr;
  // This object, its error sink and its target are used without a lock: after the constructor,
  // only the system-exclusive thread touches them.
  std::unique_ptr<RtMidiOut> sysexOut_;
  RtErrorSink sysexErrors_;
  MIDIEndpointRef sysexTarget_ = 0;

  sem_t wake_{};
  std::atomic<uint64_t> dropped_{0};
  std::thread midiThread_, scanThread_, sysexThread_;
};

// Guards the pointer gSession, not the session's contents. The session's destructor must not run
// under it, because the threads it joins may be waiting for this mutex.
std::mutex gSessionGuard;
std::shared_ptr<Session> gSession;

std::shared_ptr<Session> currentSession() {
  std::lock_guard<std::mutex> g(gSessionGuard);
  return gSession;
}

// The session ends with the last call that holds it. A session cannot join
// its own threads: when that call runs on one of them, another thread ends it.
void endSession(Session* s) {
  if (s->ownsThread(std::this_thread::get_id()))
    std::thread([s] { delete s; }).detach();
  else
    delete s;
}

// Splits a packet's bytes into whole messages for the backend.
template <class Sink>
void splitMessages(const uint8_t* d, size_t n, Sink&& sink) {
  size_t i = 0;
  uint8_t running = 0;
  while (i < n) {
    const uint8_t b = d[i];
    if (b >= 0xF8) {  // real time, anywhere
      sink(d + i, 1);
      ++i;
      continue;
    }
    if (b == 0xF0) {
      // Runs to 0xF7 or to the next status byte below 0xF8. Real-time bytes inside stay part of
      // the message, and an unfinished exclusive is passed on up to where it ends.
      size_t j = i + 1;
      while (j < n && d[j] != 0xF7 && !(d[j] & 0x80 && d[j] < 0xF8 && d[j] != 0xF7)) ++j;
      if (j < n && d[j] == 0xF7) ++j;
      sink(d + i, j - i);
      i = j;
      running = 0;
      continue;
    }
    size_t len;
    size_t start = i;
    if (b & 0x80) {
      // Only channel messages set up running status; a system common byte clears it.
      running = b < 0xF0 ? b : 0;
      const uint8_t hi = b & 0xF0;
      if (hi == 0xC0 || hi == 0xD0 || b == 0xF1 || b == 0xF3)
        len = 2;
      else if (b == 0xF6 || b == 0xF7 || b == 0xF4 || b == 0xF5)
        len = 1;
      else
        len = 3;
    } else if (running) {
      // Running status: give the message its status byte back.
      const uint8_t hi = running & 0xF0;
      const size_t dataLen = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
      // In 90 3C 40 3E 40 the first three bytes go out as they stand, and 3E 40 goes out as 90 3E
      // 40. The loop stops early at a status byte or the end of the packet, and the message is
      // then sent short.
      uint8_t msg[3] = {running, 0, 0};
      size_t k = 0;
      while (k < dataLen && i < n && !(d[i] & 0x80)) msg[1 + k++] = d[i++];
      sink(msg, 1 + k);
      continue;
    } else {
      ++i;  // a stray data byte
      continue;
    }
    // A message cut off by the end of the packet goes out with the bytes there are, and nothing
    // past n is read.
    len = std::min(len, n - start);
    sink(d + start, len);
    i = start + len;
  }
}

}  // namespace

OSStatus MidiServices::createClient(const std::string& name, MIDINotifyProc notifyProc, void* notifyRefCon,
                                    MIDIClientRef* outClient) {
  if (!outClient) return kStatusParamErr;
  *outClient = 0;
  // Held while probing and building, so two first clients cannot create two sessions. Signing in
  // under it also lets disposeClient trust its client count.
  std::lock_guard<std::mutex> g(gSessionGuard);
  if (!gSession) {
    const MidiBackend b = probeBackend();
    if (b == MidiBackend::None) return kMIDIStatusServerStartErr;
    try {
      gSession = std::shared_ptr<Session>(new Session(b), &endSession);
    } catch (const std::exception&) {
      return kMIDIStatusServerStartErr;
    }
  }
  *outClient = gSession->addClient({name, notifyProc, notifyRefCon});
  return 0;
}

OSStatus MidiServices::disposeClient(MIDIClientRef client) {
  std::shared_ptr<Session> s = currentSession();
  if (!s || !s->hasClient(client)) return kMIDIStatusInvalidClient;
  // Its ports stop outside the guard: a read procedure they wait for may
  // call in here.
  if (s->removeClient(client) != 0) return 0;
  {
    std::lock_guard<std::mutex> g(gSessionGuard);
    // A client signed in meanwhile keeps the session.
    if (gSession != s || s->clientCount() != 0) return 0;
    // Drops only the global reference. The local s still holds the session, so its destructor,
    // which joins the threads, cannot run until the guard is released.
    gSession.reset();
  }
  return 0;
}

MidiBackend MidiServices::backend() {
  const std::shared_ptr<Session> s = currentSession();
  return s ? s->backend() : MidiBackend::None;
}

uint32_t MidiServices::numberOfSources() {
  const std::shared_ptr<Session> s = currentSession();
  return s ? static_cast<uint32_t>(s->list(true).size()) : 0;
}

uint32_t MidiServices::numberOfDestinations() {
  const std::shared_ptr<Session> s = currentSession();
  return s ? static_cast<uint32_t>(s->list(false).size()) : 0;
}

// Answers 0 without a session or when position is past the end. The list is read anew, so a
// position from an earlier count may name another endpoint.
MIDIEndpointRef MidiServices::source(uint32_t position) {
  const std::shared_ptr<Session> s = currentSession();
  if (!s) return 0;
  const auto l = s->list(true);
  return position < l.size() ? l[position] : 0;
}

MIDIEndpointRef MidiServices::destination(uint32_t position) {
  const std::shared_ptr<Session> s = currentSession();
  if (!s) return 0;
  const auto l = s->list(false);
  return position < l.size() ? l[position] : 0;
}

OSStatus MidiServices::uniqueID(MIDIObjectRef object, int32_t* outID) {
  if (!outID) return kStatusParamErr;
  *outID = 0;
  const std::shared_ptr<Session> s = currentSession();
  EndpointRec e;
  if (!s || !s->endpoint(object, e)) return kMIDIStatusUnknownEndpoint;
  *outID = e.uniqueID;
  return 0;
}

OSStatus MidiServices::endpointName(MIDIEndpointRef endpoint, std::string* outName) {
  if (!outName) return kStatusParamErr;
  const std::shared_ptr<Session> s = currentSession();
  EndpointRec e;
  if (!s || !s->endpoint(endpoint, e)) return kMIDIStatusUnknownEndpoint;
  *outName = e.name;
  return 0;
}

OSStatus MidiServices::deviceName(MIDIEndpointRef endpoint, std::string* outName) {
  if (!outName) return kStatusParamErr;
  const std::shared_ptr<Session> s = currentSession();
  EndpointRec e;
  if (!s || !s->endpoint(endpoint, e)) return kMIDIStatusUnknownEndpoint;
  *outName = e.device;
  return 0;
}

// Searches present endpoints only, sources first. The ID comes from the name alone, so when a
// source and a destination share a full name, the source is found. Either output may be null.
OSStatus MidiServices::findByUniqueID(int32_t id, MIDIObjectRef* outObject, int32_t* outType) {
  if (outObject) *outObject = 0;
  const std::shared_ptr<Session> s = currentSession();
  if (!s) return kMIDIStatusObjectNotFound;
  for (bool source : {true, false}) {
    for (MIDIEndpointRef r : s->list(source)) {
      EndpointRec e;
      if (s->endpoint(r, e) && e.uniqueID == id) {
        if (outObject) *outObject = r;
        if (outType) *outType = source ? kMIDIObjectTypeSource : kMIDIObjectTypeDestination;
        return 0;
      }
    }
  }
  return kMIDIStatusObjectNotFound;
}

// A 32-bit FNV-1a hash of the name, with the overflow of unsigned arithmetic as part of the
// method. Equal names give equal IDs in every run, so an ID can be stored. IDs may be negative.
int32_t MidiServices::uniqueIDOfPortName(const std::string& fullName) {
  uint32_t h = 2166136261u;
  for (unsigned char c : fullName) {
    h ^= c;
    h *= 16777619u;
  }
  auto id = static_cast<int32_t>(h);
  // 0 and -1 are never given out; uniqueID also writes 0 when it fails.
  if (id == 0 || id == -1) id = 0x2B1D;
  return id;
}

OSStatus MidiServices::createInputPort(MIDIClientRef client, const std::string& name, MIDIReadProc readProc,
                                       void* refCon, MIDIPortRef* outPort) {
  if (!outPort) return kStatusParamErr;
  *outPort = 0;
  const std::shared_ptr<Session> s = currentSession();
  if (!s || !s->hasClient(client)) return kMIDIStatusInvalidClient;
  auto p = std::make_shared<PortRec>();
  p->client = client;
  p->input = true;
  p->name = name;
  p->readProc = readProc;
  p->refCon = refCon;
  // The record is filled in before this call, because addPort makes it visible to the MIDI thread.
  // The port hears nothing until connectSource opens it.
  const OSStatus st = s->addPort(p);
  if (st == 0) *outPort = p->ref;
  return st;
}

// Only creates the port; its connection is opened by the first send.
OSStatus MidiServices::createOutputPort(MIDIClientRef client, const std::string& name, MIDIPortRef* outPort) {
  if (!outPort) return kStatusParamErr;
  *outPort = 0;
  const std::shared_ptr<Session> s = currentSession();
  if (!s || !s->hasClient(client)) return kMIDIStatusInvalidClient;
  auto p = std::make_shared<PortRec>();
  p->client = client;
  p->input = false;
  p->name = name;
  const OSStatus st = s->addPort(p);
  if (st == 0) *outPort = p->ref;
  return st;
}

OSStatus MidiServices::disposePort(MIDIPortRef port) {
  const std::shared_ptr<Session> s = currentSession();
  if (!s || !s->removePort(port)) return kMIDIStatusInvalidPort;
  return 0;
}

// A port has one connection: a second source takes the place of the first instead of joining it.
OSStatus MidiServices::connectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) {
  const std::shared_ptr<Session> s = currentSession();
  std::shared_ptr<PortRec> p = s ? s->port(port) : nullptr;
  if (!p || !p->input) return kMIDIStatusInvalidPort;
  if (!s->present(source, true)) return kMIDIStatusUnknownEndpoint;
  std::lock_guard<std::mutex> g(p->opGuard);
  // The port may have been disposed between the lookup and this lock; stopPort leaves an empty
  // pointer behind.
  if (!p->in) return kMIDIStatusInvalidPort;
  p->connRefCon = connRefCon;
  return s->openOnto(*p, source);
}

OSStatus MidiServices::disconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
  const std::shared_ptr<Session> s = currentSession();
  std::shared_ptr<PortRec> p = s ? s->port(port) : nullptr;
  if (!p || !p->input) return kMIDIStatusInvalidPort;
  std::lock_guard<std::mutex> g(p->opGuard);
  // connected is 0 on an unconnected port, so a source of 0 would match without the second test.
  if (p->connected != source || source == 0) return kMIDIStatusNoConnection;
  s->closeConnection(*p);
  return 0;
}

OSStatus MidiServices::send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list,
                            size_t listBytes) {
  const std::shared_ptr<Session> s = currentSession();
  std::shared_ptr<PortRec> p = s ? s->port(port) : nullptr;
  if (!p || p->input) return kMIDIStatusInvalidPort;
  if (!list) return kStatusParamErr;
  std::lock_guard<std::mutex> g(p->opGuard);
  if (!p->out) return kMIDIStatusInvalidPort;
  // Tests both because openOnto closes the old connection before it opens the next, so connected
  // alone does not prove an open port. Repeated sends to one destination skip the rescan and the
  // reopening.
  if (p->connected != destination || !p->out->isPortOpen()) {
    if (!s->present(destination, false)) return kMIDIStatusUnknownEndpoint;
    const OSStatus st = s->openOnto(*p, destination);
    if (st != 0) return st;
  }
  p->errors.reset();
  // Packets go out at once, in list order, whatever their time stamps. A failure does not stop the
  // rest; it is reported once at the end.
  MIDIPacketListWalk(list, listBytes, [&](const MIDIPacket& packet, uint16_t n) {
    splitMessages(packet.data, n, [&](const uint8_t* m, size_t len) { p->out->sendMessage(m, len); });
  });
  return p->errors.failed ? kMIDIStatusMessageSendErr : 0;
}

// Returns as soon as the send is queued; the outcome shows in the request's complete flag. Null
// data is accepted only with a length of 0.
OSStatus MidiServices::sendSysex(MIDISysexSendRequest* request) {
  if (!request || (!request->data && request->bytesToSend)) return kStatusParamErr;
  const std::shared_ptr<Session> s = currentSession();
  if (!s) return kMIDIStatusInvalidClient;
  EndpointRec e;
  if (!s->endpoint(request->destination, e) || e.isSource) return kMIDIStatusUnknownEndpoint;
  return s->queueSysex(request);
}

void MidiServices::cancelSysex(MIDISysexSendRequest* request) {
  if (!request) return;
  if (const std::shared_ptr<Session> s = currentSession()) s->cancelSysex(request);
}

void MidiServices::rescanNow() {
  if (const std::shared_ptr<Session> s = currentSession()) s->rescanAndAnnounce();
}

// Counts for the present session only, so it starts from 0 again with the next one.
uint64_t MidiServices::droppedMessages() {
  const std::shared_ptr<Session> s = currentSession();
  return s ? s->dropped() : 0;
}
