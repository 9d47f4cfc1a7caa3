/*
 * Wraps one hardware-layer device and connects it to the driver. Construction stores the device,
 * then attach() sets the driver, registers the I/O callback and starts the rate listener, in that
 * order. An I/O cycle enters through the static ioProc and goes straight to the driver, while a
 * rate change enters through sampleRateListener, crosses to the main thread and then reaches the
 * driver. The driver is held weakly, so both paths end quietly once it is gone. Queries made
 * without a device answer a neutral value, and many also catch the hardware layer's exceptions and
 * report them as status codes.
 */
#include "engine/XAudioDevice.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <functional>

#include "core/ReportError.h"
#include "core/XUtilities.h"
#include "engine/XAudioDriver.h"
#include "platform/coreaudio/AudioHardwareDevice.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr OSStatus kSampleRateError = FourCharCode("srEr");
constexpr uint32_t kLinearPCMFormat = static_cast<uint32_t>(FourCharCode("lpcm"));
constexpr uint32_t kFormatFlagsFloatPacked = 1u | 8u;  // float, packed
constexpr const char kUnknownDeviceName[] = "Unknown audio device";

// Adding and removing the listener both use this address, with the same callback and client data,
// so that the removal names exactly what was added.
const AudioObjectPropertyAddress kRateAddress{kAudioDevicePropertyNominalSampleRate, kAudioScopeGlobal, 0};

// A CXException keeps its own code, running out of memory becomes kCXErrMemFull, and other
// exceptions become the hardware layer's unspecified error.
OSStatus codeOf(const std::exception& e) {
  if (const auto* cx = dynamic_cast<const CXException*>(&e)) return cx->GetCode();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return kCXErrMemFull;
  return kAudioHardwareUnspecifiedError;
}

// Runs a hardware-layer query; a failure is reported under `where` and the
// neutral value answered.
template <class T, class F>
T guarded(const char* where, T neutral, F&& fn) {
  // T comes from `neutral`, which is why callers pass std::string() or 0u: the argument fixes the
  // return type as well as the fallback.
  try {
    return fn();
  } catch (const std::exception& e) {
    ReportError(where, codeOf(e));
  }
  return neutral;
}

// Without a Qt application there is no event loop to queue on, so the work runs at once on the
// calling thread. With one it is queued and runs later, even if the caller is already on the main
// thread.
void scheduleOnMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

XAudioDevice::XAudioDevice(AudioObjectID deviceID, XAudioDriver* driver) {
  // Set before attach(), because the listener registered there copies self_ and may be called from
  // another thread as soon as it is in place.
  self_ = WeakRef<XAudioDevice>(this);
  if (deviceID == 0) {
    ReportError("XAudioDevice init", kCXErrAsrt);
    return;
  }
  device_ = AudioHardwareSystem::shared().device(deviceID);
  attach(driver);
}

XAudioDevice::XAudioDevice(std::shared_ptr<AudioHardwareDevice> device, XAudioDriver* driver)
    : device_(std::move(device)) {
  self_ = WeakRef<XAudioDevice>(this);
  attach(driver);
}

// Stops at the first step that fails and keeps what came before. If the listener can't be added,
// for example, ioProcID_ is already stored, so doStart() still works and the destructor still
// unregisters the callback.
void XAudioDevice::attach(XAudioDriver* driver) {
  try {
    ThrowIf(!device_, kAudioHardwareBadDeviceError);
    setCoreAudioDriver(driver);
    AudioDeviceIOProcID id = 0;
    // An ID of 0 counts as a failure even when the call succeeds, since 0 is this class's mark for
    // "no callback registered" in doStart(), doStop() and the destructor.
    if (device_->createIOProcID(&XAudioDevice::ioProc, this, id) != 0 || id == 0) ThrowCX(kCXErrNilP);
    ioProcID_ = id;
    if (OSStatus err = startDevicePropertyListening()) ThrowCX(err);
  } catch (const std::exception& e) {
    ReportError("XAudioDevice init", codeOf(e));
  }
}

XAudioDevice::XAudioDevice() {
  self_ = WeakRef<XAudioDevice>(this);
  SystemLog("WARNING: [XAudioDevice init] called, BUT you should call [XAudioDevice init]");
}

XAudioDevice::~XAudioDevice() {
  // Every step runs even after a failure: a callback left registered would
  // be called with this freed object as its client data.
  OSStatus first = 0;
  // Both removals need device_, so they come before it is released. The first error is the one
  // reported at the end; a later one does not replace it.
  if (listening_) first = stopDevicePropertyListening();
  if (device_ && ioProcID_ != 0) {
    OSStatus err = device_->destroyIOProcID(ioProcID_);
    if (err && !first) first = err;
    ioProcID_ = 0;
  }
  device_.reset();
  if (first) ReportError("XAudioDevice dealloc", first);
}

// ---------------------------------------------------------------------------
// Names

AudioObjectID XAudioDevice::audioObjectID() const { return device_ ? device_->objectID() : 0; }

std::string XAudioDevice::deviceUID() const {
  if (!device_) return {};
  return guarded("XAudioDevice deviceUID", std::string(), [&] { return device_->uid(); });
}

std::string XAudioDevice::modelUID() const {
  if (!device_) return {};
  return guarded("XAudioDevice modelUID", std::string(), [&] { return device_->modelUID(); });
}

std::string XAudioDevice::deviceName() const { return deviceName(false); }

std::string XAudioDevice::deviceName(bool withDirection) const {
  if (!device_) return kUnknownDeviceName;
  // Counting channels happens inside the same guard, so an exception there answers the unknown
  // name even though the real name was already read. A device with both directions, or with
  // neither, gets no suffix.
  return guarded("XAudioDevice deviceName", std::string(kUnknownDeviceName), [&] {
    std::string name = device_->name();
    if (!withDirection) return name;
    const bool in = device_->channelCount(true) > 0;
    const bool out = device_->channelCount(false) > 0;
    if (in && !out) return name + " (In)";
    if (out && !in) return name + " (Out)";
    return name;
  });
}

std::vector<std::string> XAudioDevice::channelNames(bool input, const std::vector<std::string>& elementNames,
                                                    const std::vector<uint32_t>& bufferChannels) {
  // Made-up names depend on the buffer layout. One input buffer of 2 channels gives "Input-L" and
  // "Input-R", and one of 4 gives "Input-1" to "Input-4". Output buffers of 1 and 2 channels give
  // "Out 1", "Out2-L" and "Out2-R". A buffer without channels adds no name but still uses up its
  // number.
  uint32_t total = 0;
  for (uint32_t c : bufferChannels) total += c;
  // All or nothing: one empty name, or fewer names than channels, makes the whole list fall back
  // to made-up names, so the two styles are never mixed.
  const bool named =
      !elementNames.empty() && elementNames.size() >= total &&
      std::none_of(elementNames.begin(), elementNames.end(), [](const std::string& n) { return n.empty(); });
  std::vector<std::string> names;
  if (named) {
    names = elementNames;
  } else {
    const char* shortPrefix = input ? "In" : "Out";
    const char* longPrefix = input ? "Input" : "Output";
    const bool oneBuffer = bufferChannels.size() == 1;
    for (size_t b = 0; b < bufferChannels.size(); ++b) {
      const uint32_t c = bufferChannels[b];
      const std::string k = std::to_string(b + 1);
      if (c == 1) {
        names.push_back(std::string(shortPrefix) + " " + k);
      } else if (c == 2) {
        const std::string stem = oneBuffer ? std::string(longPrefix) : shortPrefix + k;
        names.push_back(stem + "-L");
        names.push_back(stem + "-R");
      } else {
        for (uint32_t m = 1; m <= c; ++m)
          names.push_back((oneBuffer ? std::string(longPrefix) : shortPrefix + k) + "-" + std::to_string(m));
      }
    }
  }
  return XUtilities::checkForDuplicateNames(names);
}

std::vector<std::string> XAudioDevice::channelNamesList(bool input) const {
  if (!device_) {
    ReportError("channelNamesList", kCXErrNilP);
    return XUtilities::checkForDuplicateNames({});
  }
  std::vector<std::string> elementNames;
  std::vector<uint32_t> buffers;
  try {
    const uint32_t n = device_->channelCount(input);
    // A direction without channels answers an empty list and skips the naming rule.
    if (n == 0) return {};
    for (uint32_t j = 1; j <= n; ++j) {
      std::string name = device_->channelName(input, j);
      // One unnamed channel is enough to reject the names of all, so reading stops at the first,
      // and the partial list is cleared below.
      if (name.empty()) break;
      elementNames.push_back(std::move(name));
    }
    if (elementNames.size() < n) elementNames.clear();
    // One interleaved buffer per direction on this hardware layer.
    buffers.push_back(n);
  } catch (const std::exception& e) {
    ReportError("channelNamesList", codeOf(e));
  }
  return channelNames(input, elementNames, buffers);
}

// ---------------------------------------------------------------------------
// Stereo pair and layouts

bool XAudioDevice::hasPreferredStereoChannels(bool input) const {
  if (!device_) return false;
  // Answers from the channel count alone: a single channel in that direction is enough, and the
  // pair itself is not read.
  return guarded("XAudioDevice hasPreferredStereoChannels", false, [&] { return device_->channelCount(input) > 0; });
}

void XAudioDevice::preferredStereoChannels(bool input, int32_t& left, int32_t& right) const {
  // Without a device nothing is read, and the caller's values stay as they were.
  if (!device_) return;
  try {
    uint32_t l = 0, r = 0;
    device_->preferredStereoChannels(input, l, r);
    // Hardware channels 1 and 2 become 0 and 1. A reported 0 also becomes 0 instead of -1, so the
    // caller never gets a negative index from it. The outputs are assigned after the query has
    // returned, which keeps them intact if it throws.
    left = l ? static_cast<int32_t>(l) - 1 : 0;
    right = r ? static_cast<int32_t>(r) - 1 : 0;
  } catch (const std::exception& e) {
    ReportError("XAudioDevice preferredStereoChannels", codeOf(e));
  }
}

void XAudioDevice::setPreferredStereoChannels(bool input, int32_t left, int32_t right) {
  if (!device_) return;
  try {
    // The reverse shift of preferredStereoChannels(): a pair of 0 and 1 is handed over as 1 and 2.
    device_->setPreferredStereoChannels(input, static_cast<uint32_t>(left + 1), static_cast<uint32_t>(right + 1));
  } catch (const std::exception& e) {
    ReportError("XAudioDevice setPreferredStereoChannels", codeOf(e));
  }
}

// The hardware layer keeps no channel layouts.
bool XAudioDevice::hasPreferredChannelLayout(bool) const { return false; }

// ---------------------------------------------------------------------------
// Streams: one interleaved float stream per direction that has channels.

uint32_t XAudioDevice::numberStreams(bool input) const { return totalNumberOfChannels(input) > 0 ? 1 : 0; }

std::vector<uint32_t> XAudioDevice::streams(bool input) const {
  if (numberStreams(input) == 0) return {};
  return {streamByIndex(input, 0)};
}

uint32_t XAudioDevice::streamByIndex(bool input, uint32_t index) const {
  // Index 0 is the one valid index, and only when the direction has channels; 0 as an answer means
  // no stream. For device 40 the output stream is 80 and the input stream 81, so the two
  // directions never share an ID.
  if (index >= numberStreams(input)) return 0;
  // Stream IDs derive from the device's: one per direction.
  return audioObjectID() * 2 + (input ? 1 : 0);
}

std::vector<XAudioDeviceStreamFormat> XAudioDevice::currentVirtualFormats(bool input) const {
  const uint32_t channels = totalNumberOfChannels(input);
  if (!device_ || channels == 0) return {};
  XAudioDeviceStreamFormat f;
  f.sampleRate = device_->nominalSampleRate();
  f.formatID = kLinearPCMFormat;
  f.formatFlags = kFormatFlagsFloatPacked;
  // Linear PCM has one frame per packet, so packet and frame sizes agree. Samples are 4-byte
  // floats and interleaved: a stereo frame takes 8 bytes.
  f.bytesPerPacket = 4 * channels;
  f.framesPerPacket = 1;
  f.bytesPerFrame = 4 * channels;
  f.channelsPerFrame = channels;
  f.bitsPerChannel = 32;
  return {f};
}

std::vector<XAudioDeviceStreamFormat> XAudioDevice::currentPhysicalFormats(bool input) const {
  // The stream carries what the device is given: the two formats agree.
  return currentVirtualFormats(input);
}

// ---------------------------------------------------------------------------
// Sample rates

uint32_t XAudioDevice::getNumberAvailableNominalSampleRateRanges() const {
  // Differs from numberAvailableNominalSampleRateRanges() in that a missing device is reported as
  // an error instead of quietly answering 0.
  if (!device_) {
    ReportError("XAudioDevice getNumberAvailableNominalSampleRateRanges", kCXErrIErr);
    return 0;
  }
  return numberAvailableNominalSampleRateRanges();
}

uint32_t XAudioDevice::numberAvailableNominalSampleRateRanges() const {
  if (!device_) return 0;
  return guarded("XAudioDevice numberAvailableNominalSampleRateRanges", 0u,
                 [&] { return static_cast<uint32_t>(device_->availableSampleRates().size()); });
}

std::vector<XAudioValueRange> XAudioDevice::availableNominalSampleRateRanges() const {
  if (!device_) return {};
  return guarded("XAudioDevice availableNominalSampleRateRanges", std::vector<XAudioValueRange>(), [&] {
    std::vector<XAudioValueRange> ranges;
    // Each discrete rate becomes a range whose ends are equal. isValidNominalSampleRate() relies
    // on this, since it compares the minimum alone.
    for (double r : device_->availableSampleRates()) ranges.push_back({r, r});
    return ranges;
  });
}

// ioProc() calls this on the I/O thread every cycle, so whatever is added here must suit that
// thread too.
double XAudioDevice::sampleRate() const { return device_ ? device_->nominalSampleRate() : 0.0; }

// One rate serves both directions here.
double XAudioDevice::sampleRate(bool) const { return sampleRate(); }

OSStatus XAudioDevice::setSampleRate(double rate) {
  if (!device_) {
    ReportError("XAudioDevice setSampleRate", kCXErrNilP);
    return kCXErrNilP;
  }
  // Checked first so that a rate the device does not list never reaches the hardware. The driver
  // is not told from here; it hears of a change through the rate listener.
  if (!isValidNominalSampleRate(rate)) {
    ReportError("XAudioDevice setSampleRate", kSampleRateError);
    return kSampleRateError;
  }
  return device_->setNominalSampleRate(rate);
}

bool XAudioDevice::isValidNominalSampleRate(double rate) const {
  // The comparison is exact: 44100.5 does not match an offered 44100. If the rates can't be read
  // the list is empty, and no rate is valid.
  for (const XAudioValueRange& r : availableNominalSampleRateRanges())
    if (r.minimum == rate) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Channels, latency, buffer size, running state

uint32_t XAudioDevice::totalNumberOfChannels(bool input) const {
  if (!device_) return 0;
  return guarded("XAudioDevice totalNumberOfChannels", 0u, [&] { return device_->channelCount(input); });
}

uint32_t XAudioDevice::latency(bool input) const {
  if (!device_) return 0;
  return guarded("XAudioDevice latency", 0u, [&] { return device_->latency(input); });
}

uint32_t XAudioDevice::audioBufferFrameSize() const {
  if (!device_) {
    ReportError("XAudioDevice audioBufferFrameSize", kCXErrAsrt);
    return 0;
  }
  return device_->bufferFrameSize();
}

OSStatus XAudioDevice::audioBufferFrameSizeRange(XAudioValueRange* range) const {
  // Fails without touching the range. Past this point it is reset first, so a query that throws
  // leaves the caller with 0 to 0, not with old values.
  if (!range || !device_) return kCXErrNilP;
  *range = XAudioValueRange{};
  try {
    uint32_t lo = 0, hi = 0;
    device_->bufferFrameSizeRange(lo, hi);
    range->minimum = lo;
    range->maximum = hi;
  } catch (const std::exception& e) {
    const OSStatus err = codeOf(e);
    ReportError("XAudioDevice audioBufferFrameSizeRange", err);
    return err;
  }
  return 0;
}

bool XAudioDevice::canAudioBufferFrameSize(uint32_t frames) const {
  XAudioValueRange range;
  if (audioBufferFrameSizeRange(&range) != 0) return false;
  // Both ends belong to the range: with 64 to 1024, a size of 64 and one of 1024 are accepted.
  return frames >= range.minimum && frames <= range.maximum;
}

OSStatus XAudioDevice::setAudioBufferFrameSize(uint32_t frames) {
  if (!device_) return kCXErrNilP;
  // Tested before the range, so asking for the size already in use succeeds without a change to
  // the hardware, even when the range can't be read.
  if (frames == device_->bufferFrameSize()) return 0;
  if (!canAudioBufferFrameSize(frames)) return kCXErrParam;
  return device_->setBufferFrameSize(frames);
}

bool XAudioDevice::isDeviceRunning() const { return device_ && device_->isRunning(); }

// ---------------------------------------------------------------------------
// Start and stop

OSStatus XAudioDevice::doStart() {
  if (!device_ || ioProcID_ == 0) return kCXErrNilP;
  const OSStatus err = device_->start(ioProcID_);
  // A failed start is followed by a stop, in case the device got part of the way. The caller still
  // gets the start's error; the stop's result is reported but not returned.
  if (err) {
    ReportError("XAudioDevice doStart", err);
    doStop();
  }
  return err;
}

OSStatus XAudioDevice::doStop() {
  if (!device_ || ioProcID_ == 0) return kCXErrNilP;
  const OSStatus err = device_->stop(ioProcID_);
  if (err) ReportError("XAudioDevice doStop", err);
  return err;
}

// ---------------------------------------------------------------------------
// Rate listener

void XAudioDevice::deviceSampleRateChanged() {
  // The strong reference keeps the driver alive for the length of the call. If the driver is
  // already gone, the change is dropped.
  if (Ref<XAudioDriver> driver = coreAudioDriver()) driver->notifyDeviceSampleRateChanged(this);
}

OSStatus XAudioDevice::startDevicePropertyListening() {
  if (!device_) {
    ReportError("XAudioDevice startDevicePropertyListening", kCXErrNilP);
    return kCXErrNilP;
  }
  // Makes repeated calls harmless: a second registration would outlive the single removal done in
  // the destructor.
  if (listening_) return 0;
  const OSStatus err = device_->addPropertyListener(kRateAddress, &XAudioDevice::sampleRateListener, this);
  if (err) {
    ReportError("XAudioDevice startDevicePropertyListening", err);
    return err;
  }
  listening_ = true;
  return 0;
}

OSStatus XAudioDevice::stopDevicePropertyListening() {
  if (!device_) {
    ReportError("XAudioDevice stopDevicePropertyListening", kCXErrNilP);
    return kCXErrNilP;
  }
  if (!listening_) return 0;
  const OSStatus err = device_->removePropertyListener(kRateAddress, &XAudioDevice::sampleRateListener, this);
  listening_ = false;
  if (err) ReportError("XAudioDevice stopDevicePropertyListening", err);
  return err;
}

OSStatus XAudioDevice::sampleRateListener(AudioObjectID, uint32_t numberAddresses,
                                          const AudioObjectPropertyAddress* addresses, void* clientData) {
  if (!clientData || !addresses) return 0;
  auto* device = static_cast<XAudioDevice*>(clientData);
  for (uint32_t i = 0; i < numberAddresses; ++i) {
    // One call may carry several changed properties. Others are skipped, and each matching address
    // schedules a notification of its own.
    if (addresses[i].selector != kAudioDevicePropertyNominalSampleRate) continue;
    // The queued work gets a copy of the weak reference, not the raw pointer, because the device
    // may be destroyed before the main thread gets to it. In that case lock() answers null and
    // nothing happens.
    scheduleOnMainThread([weak = device->self_] {
      if (Ref<XAudioDevice> d = weak.lock()) d->deviceSampleRateChanged();
    });
  }
  return 0;
}

// ---------------------------------------------------------------------------
// I/O callback and driver

OSStatus XAudioDevice::ioProc(AudioObjectID device, const AudioTimeStamp* now, const AudioBufferList* inputData,
                              const AudioTimeStamp* inputTime, AudioBufferList* outputData,
                              const AudioTimeStamp* outputTime, void* clientData) {
  if (!clientData) return kCXErrNilP;
  auto* self = static_cast<XAudioDevice*>(clientData);
  // Locking the weak reference keeps the driver alive until the cycle is over. Without a driver
  // the cycle answers 0 and leaves the output buffers untouched.
  Ref<XAudioDriver> driver = self->driver_.lock();
  if (!driver) return 0;
  // Read anew each cycle, so rendering takes up a new rate without waiting for the listener's work
  // on the main thread.
  const float rate = static_cast<float>(self->sampleRate());
  return driver->fillIOAudioBuffers(device, now, inputData, inputTime, outputData, outputTime, rate);
}

Ref<XAudioDriver> XAudioDevice::coreAudioDriver() const { return driver_.lock(); }

// Stored weakly, so the device does not keep its driver alive; use coreAudioDriver() to get a
// strong reference, and expect null.
void XAudioDevice::setCoreAudioDriver(XAudioDriver* driver) { driver_ = WeakRef<XAudioDriver>(driver); }
