// The engine's device object over the hardware layer: the null device, a
// JACK server on its dummy backend started here, and a small backend where
// a device shape is needed that neither offers (input only, named channels).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/CXException.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/coreaudio/NullAudioDevice.h"
#include "platform/foundation/SystemLog.h"
#include "support/JackTestServer.h"

namespace {

// The status is the four characters packed into an integer; the log shows the same code as the
// text "srEr", which the rate test looks for.
constexpr OSStatus kSampleRateError = FourCharCode("srEr");

// Reuses an application made elsewhere in the process. Qt keeps references to argc and argv, so
// they are static, and the object is deliberately left alive until the process ends.
void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "audio-device-tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// Processes main-thread events until `done` holds, at most `ms` milliseconds.
template <class F>
bool spinUntil(F done, int ms = 3000) {
  // The steady clock is not moved by changes to the system time. The condition is tested before
  // the deadline, so one that already holds succeeds whatever the limit.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// libjack takes its default server name from this variable. The process ID makes the name one that
// no running server is expected to have, so a JACK server on the machine stays out of these tests.
void useNoJackServer() {
  const std::string name = "brev-none-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
}

// Both texts must stand in the same line. An empty `b` is found in any string, so leaving it out
// searches for `a` alone.
bool logHas(const SystemLogCapture& log, const std::string& a, const std::string& b = {}) {
  for (const std::string& line : log.lines())
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
  return false;
}

// Counts the main-thread ends of the rate listener and the thread they ran on.
class CountingDevice : public XAudioDevice {
public:
  using XAudioDevice::XAudioDevice;
  // The counter and the flag are atomic because a wrong implementation could call this from the
  // notifying thread while the test reads them.
  void deviceSampleRateChanged() override {
    calls.fetch_add(1);
    onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  std::atomic<int> calls{0};
  std::atomic<bool> onMainThread{false};
};

// A backend device of a chosen shape; it never runs a stream.
std::recursive_mutex gShapeGuard;
class ShapedDevice : public AudioHardwareDevice {
public:
  // The guard is taken by reference, so it lives at namespace scope and outlasts the devices.
  // These devices are handed over directly as pointers, so sharing the ID 900 does not matter.
  ShapedDevice(std::string name, uint32_t in, uint32_t out, std::vector<std::string> outNames = {})
      : AudioHardwareDevice(900, gShapeGuard),
        name_(std::move(name)),
        in_(in),
        out_(out),
        outNames_(std::move(outNames)) {}
  std::string uid() const override { return "shaped:" + name_; }
  std::string modelUID() const override { return "shaped"; }
  std::string name() const override { return name_; }
  uint32_t channelCount(bool input) const override { return input ? in_ : out_; }
  std::string channelName(bool input, uint32_t channel) const override {
    // Channels count from one here, so channel 2 reads outNames_[1]. Channel 0, inputs and
    // channels past the list answer an empty string, which means "no name".
    if (input || channel == 0 || channel > outNames_.size()) return {};
    return outNames_[channel - 1];
  }
  std::vector<double> availableSampleRates() const override { return {44100.0, 48000.0}; }

protected:
  OSStatus openAndStartStream() override { return 0; }
  void stopAndCloseStream() override {}

private:
  std::string name_;
  uint32_t in_, out_;
  std::vector<std::string> outNames_;
};

// An output bus that notes every cycle it is asked to mix.
class CountingBus : public XAudioOutputManager {
public:
  CountingBus() : XAudioOutputManager(2) {}
  // Adds to the buffer instead of overwriting it, as a mixing bus does, so a zeroed buffer that
  // was mixed exactly once holds 0.1.
  uint32_t fillOutAudioBuffers(uint64_t, float* const* buffers, uint32_t channels, uint32_t frames,
                               float rate) override {
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) buffers[c][i] += 0.1f;
    // The frame count and rate are stored before the cycle counter goes up, so a test that sees
    // the new count also sees values from that cycle or a later one.
    lastFrames = frames;
    lastRate = rate;
    cycles.fetch_add(1);
    return frames;
  }
  std::atomic<int> cycles{0};
  std::atomic<uint32_t> lastFrames{0};
  std::atomic<float> lastRate{0};
};

// A driver serving `deviceID` for output, with one counting bus.
struct DriverForDevice {
  // The device and the bus are in place before the driver is marked as running, so its first cycle
  // already finds the bus.
  explicit DriverForDevice(AudioObjectID deviceID) {
    driver = makeRef<XAudioDriver>();
    driver->setOutputAudioDeviceID(deviceID);
    bus = makeRef<CountingBus>();
    driver->addAudioOutputManager(bus);
    driver->setIsRunning(true);
  }
  // Detaches the bus while the driver and the bus both still exist; the members are released after
  // this body, the bus first.
  ~DriverForDevice() { driver->removeAllAudioIOManagers(); }
  Ref<XAudioDriver> driver;
  Ref<CountingBus> bus;
};

}  // namespace

TEST(AudioDevice, NamesCountsStreamsAndFormatsOfTheNullDevice) {
  useNoJackServer();
  Ref<XAudioDevice> dev = makeRef<XAudioDevice>(kAudioNullDeviceID, nullptr);
  ASSERT_TRUE(dev->hardwareDevice());
  // Construction alone already registers the callback with the device; nothing has been started
  // here.
  EXPECT_NE(dev->ioProcID(), 0u);
  EXPECT_EQ(dev->audioObjectID(), kAudioNullDeviceID);
  EXPECT_EQ(dev->deviceUID(), "BrevaneNullAudioDevice");
  EXPECT_EQ(dev->modelUID(), "BrevaneNullAudioDevice");
  EXPECT_EQ(dev->deviceName(), "Null Audio Device");
  EXPECT_EQ(dev->deviceName(true), "Null Audio Device") << "a device with both directions keeps its name";
  EXPECT_EQ(dev->channelNamesList(false), (std::vector<std::string>{"Output-L", "Output-R"}));
  EXPECT_EQ(dev->channelNamesList(true), (std::vector<std::string>{"Input-L", "Input-R"}));
  EXPECT_EQ(dev->totalNumOfInputChannels(), 2u);
  EXPECT_EQ(dev->totalNumOfOutputChannels(), 2u);
  EXPECT_TRUE(dev->hasInputChannels());
  EXPECT_TRUE(dev->hasOutputChannels());
  EXPECT_FALSE(dev->hasPreferredChannelLayout(false));
  // The null device looks the same in both directions: one stream of two interleaved 32-bit
  // channels, hence 2 x 4 = 8 bytes per frame. Stream index 1 is past the end and gives ID 0.
  for (bool input : {true, false}) {
    SCOPED_TRACE(input ? "input" : "output");
    EXPECT_EQ(dev->numberStreams(input), 1u);
    ASSERT_EQ(dev->streams(input).size(), 1u);
    EXPECT_EQ(dev->streams(input)[0], dev->streamByIndex(input, 0));
    EXPECT_EQ(dev->streamByIndex(input, 1), 0u);
    const auto formats = dev->currentVirtualFormats(input);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].channelsPerFrame, 2u);
    EXPECT_EQ(formats[0].bitsPerChannel, 32u);
    EXPECT_EQ(formats[0].bytesPerFrame, 8u);
    EXPECT_EQ(formats[0].sampleRate, dev->sampleRate());
    EXPECT_EQ(dev->currentPhysicalFormats(input).size(), 1u);
  }
  EXPECT_NE(dev->streamByIndex(true, 0), dev->streamByIndex(false, 0));
  // The null device reports one buffer of output latency, so this value follows the buffer size.
  EXPECT_EQ(dev->latency(false), dev->audioBufferFrameSize());
}

TEST(AudioDevice, SampleRatesMustBeOfferedAndBufferSizesWithinTheRange) {
  useNoJackServer();
  SystemLogCapture log;
  Ref<XAudioDevice> dev = makeRef<XAudioDevice>(kAudioNullDeviceID, nullptr);
  const auto ranges = dev->availableNominalSampleRateRanges();
  ASSERT_EQ(ranges.size(), dev->getNumberAvailableNominalSampleRateRanges());
  ASSERT_EQ(ranges.size(), dev->numberAvailableNominalSampleRateRanges());
  // The device offers single rates, not spans, so each range begins and ends at the same value.
  for (const auto& r : ranges) EXPECT_EQ(r.minimum, r.maximum);

  struct RateCase {
    double rate;
    // 44100.5 shows that a rate close to an offered one is refused, not rounded.
    OSStatus expected;
  } rates[] = {{48000.0, 0}, {96000.0, 0}, {12345.0, kSampleRateError}, {44100.5, kSampleRateError}};
  for (const RateCase& c : rates) {
    SCOPED_TRACE(c.rate);
    // Cleared for each case, so that an error line from an earlier rate cannot satisfy or spoil
    // the check at the end of the loop.
    log.clear();
    // A refused rate must leave the old one in force. After 96000 is accepted, 12345 fails and the
    // device still reports 96000.
    const double before = dev->sampleRate();
    EXPECT_EQ(dev->isValidNominalSampleRate(c.rate), c.expected == 0);
    EXPECT_EQ(dev->setSampleRate(c.rate), c.expected);
    EXPECT_EQ(dev->sampleRate(), c.expected == 0 ? c.rate : before);
    EXPECT_EQ(dev->sampleRate(true), dev->sampleRate());
    EXPECT_EQ(logHas(log, "XAudioDevice setSampleRate", "srEr"), c.expected != 0);
  }

  XAudioValueRange range;
  ASSERT_EQ(dev->audioBufferFrameSizeRange(&range), 0);
  EXPECT_EQ(dev->audioBufferFrameSizeRange(nullptr), kCXErrNilP);
  const uint32_t lo = static_cast<uint32_t>(range.minimum), hi = static_cast<uint32_t>(range.maximum);
  ASSERT_LT(lo, hi);
  struct SizeCase {
    uint32_t frames;
    // The sizes sit on and just beyond both ends of the range: lo and hi are allowed, lo - 1 and
    // hi + 1 are not.
    bool allowed;
  } sizes[] = {{lo - 1, false}, {lo, true}, {hi, true}, {hi + 1, false}, {256, true}};
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.frames);
    // A refused size gives kCXErrParam and must leave the previous size unchanged, so that size is
    // noted first.
    const uint32_t before = dev->audioBufferFrameSize();
    EXPECT_EQ(dev->canAudioBufferFrameSize(c.frames), c.allowed);
    EXPECT_EQ(dev->setAudioBufferFrameSize(c.frames), c.allowed ? 0 : kCXErrParam);
    EXPECT_EQ(dev->audioBufferFrameSize(), c.allowed ? c.frames : before);
  }
  // The current size is accepted without writing: no change notice follows.
  ASSERT_EQ(dev->setAudioBufferFrameSize(256), 0);
  EXPECT_EQ(dev->setAudioBufferFrameSize(256), 0);
  EXPECT_EQ(dev->audioBufferFrameSize(), 256u);
  // The null device is shared by the tests in this process, so the rate is set back for those that
  // follow.
  dev->setSampleRate(44100.0);
}

TEST(AudioDevice, StereoPairsAreCountedFromZeroHereAndFromOneInTheHardwareLayer) {
  useNoJackServer();
  Ref<XAudioDevice> dev = makeRef<XAudioDevice>(kAudioNullDeviceID, nullptr);
  auto hw = dev->hardwareDevice();
  ASSERT_TRUE(hw);
  struct Case {
    uint32_t hwLeft, hwRight;
    // The hardware layer counts from one, so its pair 3 and 4 reads as 2 and 3 here. A left
    // channel of 0 is no channel in that count; the result is then 0 and 1, never -1.
    int32_t left, right;
  } cases[] = {{1, 2, 0, 1}, {3, 4, 2, 3}, {0, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hwLeft);
    hw->setPreferredStereoChannels(false, c.hwLeft, c.hwRight);
    // Starting at -7, a value that no case expects, shows whether both results were really
    // written.
    int32_t l = -7, r = -7;
    dev->preferredStereoChannels(false, l, r);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
  }
  // The opposite direction adds one: 0 and 1 are stored as 1 and 2, and further down 4 and 5
  // become 5 and 6.
  dev->setPreferredStereoChannels(true, 0, 1);
  uint32_t hl = 0, hr = 0;
  hw->preferredStereoChannels(true, hl, hr);
  EXPECT_EQ(hl, 1u);
  EXPECT_EQ(hr, 2u);
  dev->setPreferredStereoChannels(true, 4, 5);
  hw->preferredStereoChannels(true, hl, hr);
  EXPECT_EQ(hl, 5u);
  EXPECT_EQ(hr, 6u);
  EXPECT_TRUE(dev->hasPreferredStereoChannels(true));
  // Puts the input and output pairs back to the first two channels, since the null device is
  // shared with other tests.
  dev->setPreferredStereoChannels(true, 0, 1);
  hw->setPreferredStereoChannels(false, 1, 2);
}

TEST(AudioDevice, WithoutAHardwareDeviceEveryOperationAnswersItsNeutralValue) {
  SystemLogCapture log;
  struct Made {
    const char* name;
    Ref<XAudioDevice> device;
    const char* initLog;
  };
  // Three ways to end up without hardware: the plain constructor, ID 0 and an ID that no device
  // has. Each logs something different while being built, so the log is cleared between them.
  std::vector<Made> made;
  made.push_back({"plain init", makeRef<XAudioDevice>(),
                  "WARNING: [XAudioDevice init] called, BUT you should call [XAudioDevice init]"});
  EXPECT_TRUE(logHas(log, made.back().initLog));
  log.clear();
  made.push_back({"ID 0", makeRef<XAudioDevice>(AudioObjectID{0}, nullptr), "asrt"});
  EXPECT_TRUE(logHas(log, "XAudioDevice init", "asrt"));
  log.clear();
  made.push_back({"unknown ID", makeRef<XAudioDevice>(AudioObjectID{987654}, nullptr), "XAudioDevice init"});
  EXPECT_TRUE(logHas(log, "XAudioDevice init"));

  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    XAudioDevice& d = *m.device;
    log.clear();
    EXPECT_FALSE(d.hardwareDevice());
    // The ID that was asked for is not kept when no device was found, so even 987654 reads back as
    // 0.
    EXPECT_EQ(d.audioObjectID(), 0u);
    EXPECT_EQ(d.deviceUID(), "");
    EXPECT_EQ(d.modelUID(), "");
    EXPECT_EQ(d.deviceName(), "Unknown audio device");
    EXPECT_EQ(d.deviceName(true), "Unknown audio device");
    EXPECT_EQ(d.sampleRate(), 0.0);
    EXPECT_FALSE(d.isValidNominalSampleRate(44100.0));
    // Setters, start and stop report kCXErrNilP, while getters fall back to zero, false or an
    // empty text.
    EXPECT_EQ(d.setSampleRate(44100.0), kCXErrNilP);
    EXPECT_EQ(d.totalNumberOfChannels(false), 0u);
    EXPECT_FALSE(d.hasOutputChannels());
    EXPECT_EQ(d.numberStreams(false), 0u);
    EXPECT_EQ(d.latency(true), 0u);
    EXPECT_FALSE(d.isDeviceRunning());
    EXPECT_FALSE(d.hasPreferredStereoChannels(false));
    EXPECT_EQ(d.numberAvailableNominalSampleRateRanges(), 0u);
    XAudioValueRange range{1, 2};
    EXPECT_EQ(d.audioBufferFrameSizeRange(&range), kCXErrNilP);
    EXPECT_FALSE(d.canAudioBufferFrameSize(512));
    EXPECT_EQ(d.setAudioBufferFrameSize(512), kCXErrNilP);
    EXPECT_EQ(d.doStart(), kCXErrNilP);
    EXPECT_EQ(d.doStop(), kCXErrNilP);
    // The results are passed by reference, so the start value of -1 proves that they were left
    // alone.
    int32_t l = -1, r = -1;
    d.preferredStereoChannels(false, l, r);
    EXPECT_EQ(l, -1) << "nothing was read, so nothing may change";
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(logHas(log, "XAudioDevice setSampleRate", "nilP"));

    // From here the log is cleared before each call, which ties the expected line to that one call
    // and not to the many before it.
    log.clear();
    EXPECT_EQ(d.audioBufferFrameSize(), 0u);
    EXPECT_TRUE(logHas(log, "XAudioDevice audioBufferFrameSize", "asrt"));
    log.clear();
    // Answers 0 like numberAvailableNominalSampleRateRanges above; this one must also log the
    // error.
    EXPECT_EQ(d.getNumberAvailableNominalSampleRateRanges(), 0u);
    EXPECT_TRUE(logHas(log, "getNumberAvailableNominalSampleRateRanges", "iErr"));
    log.clear();
    EXPECT_TRUE(d.channelNamesList(false).empty());
    EXPECT_TRUE(logHas(log, "channelNamesList", "nilP"));
  }
}

TEST(AudioDevice, DirectionIsAddedToTheNamesOfOneWayDevices) {
  struct Case {
    uint32_t in, out;
    const char* expected;
  } cases[] = {{2, 0, "Line (In)"}, {0, 2, "Line (Out)"}, {2, 2, "Line"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The device object is passed in directly, without a lookup by ID, so the shape need not be
    // known to the hardware system.
    Ref<XAudioDevice> dev = makeRef<XAudioDevice>(std::make_shared<ShapedDevice>("Line", c.in, c.out), nullptr);
    // The suffix depends on which directions have channels: 2 in and 0 out gives "Line (In)",
    // while 2 and 2 leaves "Line" as it is. Asking with false, or with no argument, never adds
    // one.
    EXPECT_EQ(dev->deviceName(true), c.expected);
    EXPECT_EQ(dev->deviceName(false), "Line");
    EXPECT_EQ(dev->deviceName(), "Line");
    EXPECT_EQ(dev->numberStreams(true), c.in ? 1u : 0u);
    EXPECT_EQ(dev->hasInputChannels(), c.in > 0);
  }
}

TEST(AudioDevice, ChannelNamesComeFromTheDeviceOrFromItsBuffers) {
  // Through a device: its own names while every channel has one.
  Ref<XAudioDevice> named = makeRef<XAudioDevice>(
      std::make_shared<ShapedDevice>("Desk", 0, 2, std::vector<std::string>{"Main L", "Main R"}), nullptr);
  EXPECT_EQ(named->channelNamesList(false), (std::vector<std::string>{"Main L", "Main R"}));
  // One empty name is enough to discard the device's own names altogether; mixing "Main L" with a
  // made-up second name is not wanted.
  Ref<XAudioDevice> half = makeRef<XAudioDevice>(
      std::make_shared<ShapedDevice>("Desk", 0, 2, std::vector<std::string>{"Main L", ""}), nullptr);
  EXPECT_EQ(half->channelNamesList(false), (std::vector<std::string>{"Output-L", "Output-R"}));
  Ref<XAudioDevice> none = makeRef<XAudioDevice>(std::make_shared<ShapedDevice>("Desk", 0, 0), nullptr);
  EXPECT_TRUE(none->channelNamesList(false).empty());

  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    bool input;
    Names element;
    std::vector<uint32_t> buffers;
    Names expected;
  };
  // `buffers` holds the channel count of each buffer. A single buffer gives "Output-" names,
  // several give numbered ones such as "Out1-"; two channels become L and R, wider buffers count
  // from 1, and a mono buffer among several is just "In 2". So {3, 1} as input yields In1-1,
  // In1-2, In1-3 and In 2. In {0, 2} the empty buffer still takes number 1, so the names start at
  // Out2. Repeats get " - 2", " - 3" and so on.
  const Case cases[] = {
      {"named stereo", false, {"A", "B"}, {2}, {"A", "B"}},
      {"one unnamed: one stereo buffer", false, {"A", ""}, {2}, {"Output-L", "Output-R"}},
      {"one unnamed: two stereo buffers", false, {"A", "", "C", "D"}, {2, 2}, {"Out1-L", "Out1-R", "Out2-L", "Out2-R"}},
      {"input, two stereo buffers", true, {}, {2, 2}, {"In1-L", "In1-R", "In2-L", "In2-R"}},
      {"mono buffers", true, {}, {1, 1}, {"In 1", "In 2"}},
      {"one wide buffer", false, {}, {3}, {"Output-1", "Output-2", "Output-3"}},
      {"wide buffers", true, {}, {3, 1}, {"In1-1", "In1-2", "In1-3", "In 2"}},
      {"empty buffer adds nothing but counts", false, {}, {0, 2}, {"Out2-L", "Out2-R"}},
      {"repeated names are made unique", false, {"Mic", "Mic", "Mic"}, {3}, {"Mic", "Mic - 2", "Mic - 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function is static and works on plain lists, so buffer layouts can be tested without a
    // device that has them.
    EXPECT_EQ(XAudioDevice::channelNames(c.input, c.element, c.buffers), c.expected);
  }
}

TEST(AudioDevice, TheIOCallbackHandsTheCycleToItsDriverWithTheDeviceRate) {
  useNoJackServer();
  Ref<XAudioDevice> dev = makeRef<XAudioDevice>(kAudioNullDeviceID, nullptr);
  AudioBufferList empty;
  // The last argument is the client pointer that carries the device object. Null there is an
  // error, whereas a device that merely has no driver is a normal state and answers 0.
  EXPECT_EQ(XAudioDevice::ioProc(kAudioNullDeviceID, nullptr, &empty, nullptr, &empty, nullptr, nullptr), kCXErrNilP);
  EXPECT_EQ(XAudioDevice::ioProc(kAudioNullDeviceID, nullptr, &empty, nullptr, &empty, nullptr, dev.get()), 0)
      << "a device without driver answers 0";

  DriverForDevice d(kAudioNullDeviceID);
  dev->setCoreAudioDriver(d.driver.get());
  EXPECT_EQ(dev->coreAudioDriver().get(), d.driver.get());
  // 48000 is set here, so the rate seen by the bus must come from the device and not from the
  // 44100 that other tests leave behind.
  ASSERT_EQ(dev->setSampleRate(48000.0), 0);
  std::vector<float> samples(2 * 256, 0.0f);
  AudioBufferList out;
  out.numberBuffers = 1;
  // One interleaved buffer: 2 channels x 256 frames are 512 floats, or 2048 bytes. The frame count
  // follows from the byte size and the channel count. The samples start at zero, so the bus leaves
  // exactly 0.1.
  out.buffers[0] = {2, static_cast<uint32_t>(samples.size() * sizeof(float)), samples.data()};
  ASSERT_EQ(XAudioDevice::ioProc(kAudioNullDeviceID, nullptr, &empty, nullptr, &out, nullptr, dev.get()), 0);
  EXPECT_EQ(d.bus->cycles.load(), 1);
  EXPECT_EQ(d.bus->lastRate.load(), 48000.0f);
  EXPECT_FLOAT_EQ(samples[0], 0.1f);

  // A driver that is gone is not called.
  {
    DriverForDevice gone(kAudioNullDeviceID);
    // The device refers to its driver without owning it. When the scope ends the driver is
    // destroyed, and the device must then report none and answer a cycle with 0.
    dev->setCoreAudioDriver(gone.driver.get());
  }
  EXPECT_FALSE(dev->coreAudioDriver());
  EXPECT_EQ(XAudioDevice::ioProc(kAudioNullDeviceID, nullptr, &empty, nullptr, &out, nullptr, dev.get()), 0);
  dev->setSampleRate(44100.0);
}

TEST(AudioDevice, StartedOnTheNullDeviceTheDriverMixesEveryCycleUntilStopped) {
  useNoJackServer();
  DriverForDevice d(kAudioNullDeviceID);
  // Here the driver is given at construction, in place of the later setCoreAudioDriver call.
  Ref<XAudioDevice> dev = makeRef<XAudioDevice>(kAudioNullDeviceID, d.driver.get());
  ASSERT_EQ(dev->setSampleRate(48000.0), 0);
  ASSERT_EQ(dev->setAudioBufferFrameSize(256), 0);
  ASSERT_EQ(dev->doStart(), 0);
  EXPECT_TRUE(dev->isDeviceRunning());
  // The result is kept and checked after doStop, because a failed ASSERT leaves the test at once
  // and would skip the stop. Twenty cycles of 256 frames at 48000 take about 107 ms, far below the
  // limit of 3 seconds.
  const bool ran = spinUntil([&] { return d.bus->cycles.load() >= 20; });
  ASSERT_EQ(dev->doStop(), 0);
  ASSERT_TRUE(ran) << "the null device served no cycles";
  EXPECT_FALSE(dev->isDeviceRunning());
  EXPECT_EQ(d.bus->lastFrames.load(), 256u);
  EXPECT_EQ(d.bus->lastRate.load(), 48000.0f);
  // Read after doStop has returned, when no cycle may still be under way. One cycle lasts about
  // 5.3 ms, so the 30 ms pause would show at least five more if the device kept running.
  const int afterStop = d.bus->cycles.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(d.bus->cycles.load(), afterStop) << "cycles after stop";
  dev->setSampleRate(44100.0);
}

TEST(AudioDevice, EachRateAddressInAListenerCallSchedulesOneMainThreadCall) {
  useNoJackServer();
  ensureApplication();
  const AudioObjectPropertyAddress nsrt{kAudioDevicePropertyNominalSampleRate, kAudioScopeGlobal, 0};
  const AudioObjectPropertyAddress fsiz{kAudioDevicePropertyBufferFrameSize, kAudioScopeGlobal, 0};
  struct Case {
    const char* name;
    std::vector<AudioObjectPropertyAddress> addresses;
    int expected;
  };
  // The listener is given a list of changed properties and posts one call for each rate entry in
  // it, without merging repeats; other properties are passed over.
  const Case cases[] = {
      {"the rate once", {nsrt}, 1},
      {"the rate twice", {nsrt, nsrt}, 2},
      {"another property", {fsiz}, 0},
      {"mixed", {fsiz, nsrt}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A device of its own, so no real rate change of a listed device is heard here.
    Ref<CountingDevice> dev = makeRef<CountingDevice>(std::make_shared<ShapedDevice>("Line", 2, 2), nullptr);
    // From another thread, as the hardware layer calls it: nothing runs there.
    std::thread notifier([&] {
      EXPECT_EQ(XAudioDevice::sampleRateListener(kAudioNullDeviceID, static_cast<uint32_t>(c.addresses.size()),
                                                 c.addresses.data(), dev.get()),
                0);
    });
    // Joining first means the listener has returned while the main thread has processed no events,
    // so a count of 0 here proves that the call was posted and not made directly.
    notifier.join();
    EXPECT_EQ(dev->calls.load(), 0) << "the listener waited for the main thread";
    // Several passes leave room for a surplus call to show up, which matters most for the case
    // that expects none.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(dev->calls.load(), c.expected);
    if (c.expected) {
      EXPECT_TRUE(dev->onMainThread.load());
    }
  }
  // A null client pointer is tolerated and still answers 0, unlike in ioProc.
  EXPECT_EQ(XAudioDevice::sampleRateListener(kAudioNullDeviceID, 1, &nsrt, nullptr), 0);
}

TEST(AudioDevice, ARateChangeOfTheDeviceReachesTheMainThreadOnceAndNotAfterDestruction) {
  useNoJackServer();
  ensureApplication();
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  Ref<CountingDevice> dev = makeRef<CountingDevice>(kAudioNullDeviceID, nullptr);
  ASSERT_EQ(dev->setSampleRate(44100.0), 0);
  // Changes made before (here or by earlier tests) are heard first.
  sys.flushNotifications();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Reset after the flush and the event passes, so that just the change below is counted.
  dev->calls = 0;

  // The device stands at 44100, so 96000 is a real change and causes a notice.
  ASSERT_EQ(dev->setSampleRate(96000.0), 0);
  sys.flushNotifications();
  // Waiting ends at the first call; the passes after it would reveal a second one, which the
  // repeated check then catches.
  EXPECT_TRUE(spinUntil([&] { return dev->calls.load() == 1; }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(dev->calls.load(), 1);

  // A device that is gone hears nothing: its listener left with it.
  auto hw = dev->hardwareDevice();
  // Drops the last reference. No counter is left to read afterwards: a listener still registered
  // would be called with a destroyed object in the passes below. The change also returns the null
  // device to 44100.
  dev.reset();
  ASSERT_EQ(hw->setNominalSampleRate(44100.0), 0);
  sys.flushNotifications();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

namespace {
// Rescans up to 20 times with 250 ms between, so a server that has just started gets about 5
// seconds to be listed. Returns null if it never appears, which the caller must check.
std::shared_ptr<AudioHardwareDevice> findJackDevice(AudioHardwareSystem& sys) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    sys.rescan();
    for (auto& d : sys.devices())
      if (d->uid().rfind("JACK:", 0) == 0) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return {};
}
}  // namespace

TEST(AudioDeviceOnJack, OffersTheServerRateAndPeriodAndRunsTheDriverAtThem) {
  // Declared first so that the server outlives the driver and the device object, which are
  // destroyed before it.
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  std::shared_ptr<AudioHardwareDevice> jack = findJackDevice(sys);
  ASSERT_TRUE(jack) << "no JACK device listed";

  DriverForDevice d(jack->objectID());
  Ref<XAudioDevice> dev = makeRef<XAudioDevice>(jack->objectID(), d.driver.get());
  EXPECT_EQ(dev->deviceUID().rfind("JACK:", 0), 0u);
  EXPECT_EQ(dev->deviceName(true), dev->deviceName()) << "the server has both directions";
  // The server runs at one fixed rate, so a single range is offered. 44100 is refused, while
  // setting the current 48000 succeeds.
  ASSERT_EQ(dev->availableNominalSampleRateRanges().size(), 1u);
  EXPECT_EQ(dev->availableNominalSampleRateRanges()[0].minimum, 48000.0);
  EXPECT_EQ(dev->sampleRate(), 48000.0);
  EXPECT_EQ(dev->setSampleRate(44100.0), kSampleRateError);
  EXPECT_EQ(dev->setSampleRate(48000.0), 0);
  EXPECT_EQ(dev->audioBufferFrameSize(), 256u);
  EXPECT_EQ(dev->setAudioBufferFrameSize(256), 0);
  // The number of outputs is read from the device instead of being assumed, and the name list must
  // have one entry for each.
  const uint32_t outs = dev->totalNumOfOutputChannels();
  ASSERT_GE(outs, 1u);
  const std::vector<std::string> names = dev->channelNamesList(false);
  ASSERT_EQ(names.size(), outs);
  // Not started: each output is named after the playback port it will feed.
  for (uint32_t i = 0; i < outs; ++i) EXPECT_EQ(names[i], "system:playback_" + std::to_string(i + 1));

  // The wait below processes Qt events, so an application must exist before the device is started.
  ensureApplication();
  ASSERT_EQ(dev->doStart(), 0);
  const bool ran = spinUntil([&] { return d.bus->cycles.load() >= 20; }, 5000);
  // Stopped before `ran` is checked, so that a failed check cannot leave the stream running while
  // the server shuts down.
  ASSERT_EQ(dev->doStop(), 0);
  ASSERT_TRUE(ran) << "the JACK device served no cycles";
  EXPECT_EQ(d.bus->lastFrames.load(), 256u);
  EXPECT_EQ(d.bus->lastRate.load(), 48000.0f);
}
