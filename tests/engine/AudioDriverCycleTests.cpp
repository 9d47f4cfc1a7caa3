// The driver's real-time cycle, driven directly with hand-made device buffer
// lists: no device is opened.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/CXException.h"
#include "core/XAudioBufferUser.h"
#include "core/XReceiver.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioDriverLink.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "editing/XMasterTransport.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Made-up ids: the cycle only compares the calling device with the two ids set on the driver, and
// kForeignID is never set as either.
constexpr AudioObjectID kOutputID = 101;
constexpr AudioObjectID kInputID = 102;
constexpr AudioObjectID kForeignID = 103;
// Marks samples nobody wrote. busSample would reach 0.25 only at a ramp step of 48.5, which no
// whole frame has, so an untouched sample cannot be mistaken for a mixed one.
constexpr float kSentinel = 0.25f;

// What a bus writes at a device frame: distinct per channel, never clipped.
float busSample(uint32_t channel, uint64_t position) {
  // The period of 97 divides no power of two, so a slice that is repeated or shifted shows up:
  // frame 512 is at step 27, not 0. The ramp stays below 0.5, so even the largest summed gain used
  // here, 1.5, stays under 0.75 and is not clipped.
  const float ramp = 0.5f * static_cast<float>(position % 97) / 97.0f;
  return channel == 0 ? ramp : -ramp;
}

struct BusCall {
  uint64_t position;
  uint32_t channels;
  uint32_t frames;
  float rate;
  int order;
};

// Shared by ProbeBus and ProbeInput, so calls of both kinds can be ordered within one cycle. It is
// never reset; only comparisons between two values mean anything. A plain int will do because the
// probes are called on the thread that runs the cycle.
int gOrder = 0;

// An output bus whose mix is known: either busSample scaled by `gain`, or a
// constant, on every device channel it is given.
class ProbeBus : public XAudioOutputManager {
public:
  // A constant of 0 means the ramp is used, so a bus that writes constant zeros cannot be asked
  // for; produces = false gives a silent one.
  explicit ProbeBus(bool produces = true, float constant = 0.0f, float gain = 1.0f)
      : XAudioOutputManager(2), produces_(produces), constant_(constant), gain_(gain) {}
  uint32_t fillOutAudioBuffers(uint64_t position, float* const* buffers, uint32_t channels, uint32_t frames,
                               float rate) override {
    // Logged before the early return, so a bus that yields nothing still proves it was run.
    calls.push_back({position, channels, frames, rate, gOrder++});
    if (!produces_) return 0;
    // Adds to the buffer instead of assigning, so leftovers from an earlier cycle would show up as
    // a wrong sum.
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i)
        buffers[c][i] += constant_ != 0.0f ? constant_ : gain_ * busSample(c, position + i);
    return frames;
  }
  std::vector<BusCall> calls;

private:
  bool produces_;
  float constant_;
  float gain_;
};

struct InputCall {
  uint64_t position;
  uint32_t channels;
  uint32_t frames;
  int order;
};

// Keeps everything the driver hands it.
class ProbeInput : public XAudioInputManager {
public:
  // Appends copies, because the driver reuses its buffers for the next slice. After several calls
  // received[c] is one continuous stream, which lets the slicing test compare it frame by frame
  // with the device buffer.
  OSStatus fillInAudioBuffers(uint64_t position, const float* const* buffers, uint32_t channels,
                              uint32_t frames) override {
    calls.push_back({position, channels, frames, gOrder++});
    if (received.size() < channels) received.resize(channels);
    for (uint32_t c = 0; c < channels; ++c) received[c].insert(received[c].end(), buffers[c], buffers[c] + frames);
    return 0;
  }
  std::vector<InputCall> calls;
  std::vector<std::vector<float>> received;
};

// A call with zero frames still leaves an entry in positions and counts but no samples, which
// tells "called with nothing" from "not called".
class ProbeRecorder : public CfObject, public XAudioOutputRecorderProtocol {
public:
  OSStatus fillInAudioBuffers(uint64_t position, const float* const* buffers, uint32_t channels,
                              uint32_t frames) override {
    positions.push_back(position);
    counts.push_back(frames);
    if (samples.size() < channels) samples.resize(channels);
    for (uint32_t c = 0; c < channels; ++c) samples[c].insert(samples[c].end(), buffers[c], buffers[c] + frames);
    return 0;
  }
  std::vector<uint64_t> positions;
  std::vector<uint32_t> counts;
  std::vector<std::vector<float>> samples;
};

// One interleaved device buffer, with a guard zone after the declared bytes
// that must never be written.
struct DeviceBuffer {
  // Counted in floats, not bytes or frames.
  static constexpr size_t kGuard = 64;
  DeviceBuffer(uint32_t channels, uint32_t frames, float fill = kSentinel)
      : channels(channels), frames(frames), data(static_cast<size_t>(channels) * frames + kGuard, fill) {}
  // The declared size leaves the guard out: 2 channels of 512 frames hold 1088 floats but declare
  // 4096 bytes. The result points into data, so this object must outlive any list made from it.
  AudioBuffer buffer() {
    return {channels, static_cast<uint32_t>(static_cast<size_t>(channels) * frames * sizeof(float)), data.data()};
  }
  // Interleaved layout: frame 3, channel 1 of a stereo buffer is data[7].
  float at(uint32_t frame, uint32_t channel) const { return data[static_cast<size_t>(frame) * channels + channel]; }
  // The guard was filled with the constructor's fill value, so a buffer made with another fill
  // needs that same value passed here.
  bool guardIntact(float fill = kSentinel) const {
    for (size_t i = data.size() - kGuard; i < data.size(); ++i)
      if (data[i] != fill) return false;
    return true;
  }
  uint32_t channels;
  uint32_t frames;
  std::vector<float> data;
};

AudioBufferList listOf(std::initializer_list<DeviceBuffer*> buffers) {
  AudioBufferList list;
  for (DeviceBuffer* b : buffers) list.buffers[list.numberBuffers++] = b->buffer();
  return list;
}

// Gives each test a fresh driver that is marked as running without any device behind it. The
// transport, by contrast, is shared by all the tests, so they compare its position with a value
// read beforehand and never with 0.
class AudioDriverCycle : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // No JACK server of this machine is seen by the hardware layer the driver creates.
    const std::string name = "brev-none-" + std::to_string(getpid());
    // The last argument overwrites a value inherited from the environment. This runs before the
    // fixture creates its first driver.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  }
  void SetUp() override {
    driver = makeRef<XAudioDriver>();
    // Managers size themselves on the current driver.
    XAudioDriver::setCurrentAudioDriver(driver);
    driver->setOutputAudioDeviceID(kOutputID);
    driver->setInputAudioDeviceID(kInputID);
    // Takes the place of starting a device: a cycle on a driver that is not running returns before
    // it does anything.
    driver->setIsRunning(true);
    clock = XMasterTransport::masterTransport();
  }
  void TearDown() override {
    // A transport left playing would carry over into the next test, which expects it to stand
    // still until doPlay.
    if (clock->currentPlayingState() != kXAudioTransportUserStopped) clock->doStop(false);
    driver->setIsRunning(false);
    XAudioDriver::setCurrentAudioDriver(nullptr);
  }
  // Calls the device callback on the test's own thread, so its effects can be checked as soon as
  // it returns. Either list may be null when its direction is not served.
  OSStatus cycle(AudioObjectID device, const AudioBufferList* in, AudioBufferList* out, float rate = 48000.0f) {
    return driver->fillIOAudioBuffers(device, nullptr, in, nullptr, out, nullptr, rate);
  }
  Ref<ProbeBus> addBus(bool produces = true, float constant = 0.0f, float gain = 1.0f) {
    Ref<ProbeBus> bus = makeRef<ProbeBus>(produces, constant, gain);
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and do not compile in
    // a function that returns one.
    EXPECT_EQ(driver->addAudioOutputManager(bus), 0);
    return bus;
  }

  Ref<XAudioDriver> driver;
  Ref<XMasterTransport> clock;
};

TEST_F(AudioDriverCycle, StartsWithStereoBuffersOf4096FramesAndAStereoSoloBuffer) {
  EXPECT_EQ(driver->numOfInputChannels(), 2u);
  EXPECT_EQ(driver->numOfOutputChannels(), 2u);
  EXPECT_EQ(driver->audioBufferInputMaxSize(), 4096u);
  EXPECT_EQ(driver->audioBufferOutputMaxSize(), 4096u);
  Ref<XAudioBufferUser> solo = driver->bufferHelper();
  ASSERT_TRUE(solo);
  EXPECT_EQ(solo->numOfBuffers(), 1u);
  EXPECT_EQ(solo->numOfChannels(), 2u);
  EXPECT_EQ(solo->bufferLength(), 8192u);
  EXPECT_FALSE(driver->inputIsActive());
  EXPECT_FALSE(driver->isOpened());
  // With no device opened, each latency is just one I/O buffer.
  EXPECT_EQ(driver->inputLatency(), driver->audioBufferIOSize());
  EXPECT_EQ(driver->outputLatency(), driver->audioBufferIOSize());
}

TEST_F(AudioDriverCycle, WithoutABusTheDeviceBufferIsUntouchedButTheTransportAdvancesWhilePlaying) {
  const uint32_t io = driver->audioBufferIOSize();
  DeviceBuffer out(2, io);
  AudioBufferList list = listOf({&out});
  Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
  driver->addAudioOutputRecorder(recorder);

  // The first cycle runs with the transport stopped and must not move it; the five after doPlay
  // must move it by one I/O size each, although no bus exists.
  const uint64_t start = clock->currentPosition();
  ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
  EXPECT_EQ(clock->currentPosition(), start) << "a stopped transport moved";
  clock->doPlay(1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
  EXPECT_EQ(clock->currentPosition(), start + 5u * io);

  for (float v : out.data) ASSERT_EQ(v, kSentinel);
  // Without a bus the recorders are not called at all. With buses that yield nothing they are
  // called with zero frames, as the next test shows.
  EXPECT_TRUE(recorder->counts.empty());
  EXPECT_EQ(driver->currentOutputPosition(), 0u);
}

TEST_F(AudioDriverCycle, BusesThatProduceNothingGiveSilenceAndRecordersGetZeroFrames) {
  const uint32_t io = driver->audioBufferIOSize();
  Ref<ProbeBus> a = addBus(false);
  Ref<ProbeBus> b = addBus(false);
  Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
  driver->addAudioOutputRecorder(recorder);
  DeviceBuffer out(2, io);
  AudioBufferList list = listOf({&out});
  ASSERT_EQ(cycle(kOutputID, nullptr, &list, 44100.0f), 0);

  // The sentinel must be gone: silence is written to the device, unlike in the case without a bus,
  // where the buffer is left alone.
  for (uint32_t f = 0; f < io; ++f)
    for (uint32_t c = 0; c < 2; ++c) ASSERT_EQ(out.at(f, c), 0.0f) << f;
  EXPECT_TRUE(out.guardIntact());
  ASSERT_EQ(recorder->counts, std::vector<uint32_t>{0u});
  // The output position counts frames the buses produced, so it stays at 0 even though a full
  // device buffer was served.
  EXPECT_EQ(driver->currentOutputPosition(), 0u);
  ASSERT_EQ(a->calls.size(), 1u);
  EXPECT_EQ(a->calls[0].frames, io);
  EXPECT_EQ(a->calls[0].channels, 2u);
  // The rate passed to the cycle reaches the bus as it is; 44100 is used because it differs from
  // the helper's default of 48000.
  EXPECT_EQ(a->calls[0].rate, 44100.0f);
}

TEST_F(AudioDriverCycle, SoloedBusesAloneAreHeardAndEveryBusStillRuns) {
  struct Case {
    const char* name;
    bool soloA, soloB;
    float expectedGain;  // of busSample on channel 0: bus A has gain 1, bus B gain 0.5
  };
  const Case cases[] = {
      {"no solo: both summed", false, false, 1.5f},
      {"B soloed: B only", false, true, 0.5f},
      {"A soloed: A only", true, false, 1.0f},
      {"both soloed: both summed", true, true, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing all the managers also clears the running flag, so it has to be set again before
    // each case; otherwise the cycle would do nothing.
    driver->removeAllAudioIOManagers();
    driver->setIsRunning(true);
    Ref<ProbeBus> a = addBus(true, 0.0f, 1.0f);
    Ref<ProbeBus> b = addBus(true, 0.0f, 0.5f);
    a->setSoloMode(c.soloA);
    b->setSoloMode(c.soloB);
    // The driver is kept across the cases and its position moves on, so the expected ramp starts
    // here and not at 0.
    const uint64_t position = driver->currentOutputPosition();
    DeviceBuffer out(2, driver->audioBufferIOSize());
    AudioBufferList list = listOf({&out});
    ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
    // A bus muted by another's solo is still called exactly once, so it keeps its place while
    // unheard.
    EXPECT_EQ(a->calls.size(), 1u);
    EXPECT_EQ(b->calls.size(), 1u);
    // Both channels are checked against opposite ramps, so swapped or duplicated channels fail.
    // With B alone soloed, frame 10 of the ramp must come out halved.
    for (uint32_t f = 0; f < out.frames; ++f) {
      ASSERT_FLOAT_EQ(out.at(f, 0), c.expectedGain * busSample(0, position + f)) << f;
      ASSERT_FLOAT_EQ(out.at(f, 1), c.expectedGain * busSample(1, position + f)) << f;
    }
  }
}

TEST_F(AudioDriverCycle, TheSumIsClippedBeforeTheRecordersAndTheDevice) {
  const uint32_t io = driver->audioBufferIOSize();
  // The value is per bus and two buses play: 0.8 + 0.8 = 1.6 is clipped to 1.0, while 0.3 + 0.3 =
  // 0.6 passes unchanged and shows that the sum is not scaled down.
  struct Case {
    float perBus;
    float expected;
  } cases[] = {{0.8f, 1.0f}, {-0.8f, -1.0f}, {0.3f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perBus);
    driver->removeAllAudioIOManagers();
    driver->setIsRunning(true);
    addBus(true, c.perBus);
    addBus(true, c.perBus);
    Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
    driver->addAudioOutputRecorder(recorder);
    DeviceBuffer out(2, io);
    AudioBufferList list = listOf({&out});
    ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
    ASSERT_EQ(recorder->counts, std::vector<uint32_t>{io});
    for (uint32_t f = 0; f < io; ++f) {
      // The device is checked on channel 0 and the recorder on channel 1, so one loop covers both
      // outputs and both channels.
      ASSERT_FLOAT_EQ(out.at(f, 0), c.expected);
      ASSERT_FLOAT_EQ(recorder->samples[1][f], c.expected);
    }
    // Recorders survive removeAllAudioIOManagers, so each case takes its own off the driver.
    driver->removeAudioOutputRecorder(recorder);
  }
}

TEST_F(AudioDriverCycle, RecordersSeeThePositionBeforeTheCycleAndOutputPositionsAdvanceByWhatWasProduced) {
  const uint32_t io = driver->audioBufferIOSize();
  Ref<ProbeBus> bus = addBus();
  Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
  driver->addAudioOutputRecorder(recorder);
  // Adding the recorder again and adding null must both change nothing: a second entry would
  // double the positions recorded below.
  driver->addAudioOutputRecorder(recorder);
  driver->addAudioOutputRecorder(nullptr);
  DeviceBuffer out(2, io);
  AudioBufferList list = listOf({&out});
  for (int i = 0; i < 3; ++i) ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
  // With an I/O size of 512 these would be 0, 512 and 1024: a recorder gets the position of the
  // first frame it is handed, not the one after it.
  EXPECT_EQ(recorder->positions, (std::vector<uint64_t>{0, io, 2u * io}));
  EXPECT_EQ(driver->currentOutputPosition(), 3u * io);
  ASSERT_EQ(bus->calls.size(), 3u);
  EXPECT_EQ(bus->calls[2].position, 2u * io);
  EXPECT_TRUE(driver->audioOutputRecorder(0));
  EXPECT_FALSE(driver->audioOutputRecorder(1)) << "the same recorder was added twice, or nil was added";
}

TEST_F(AudioDriverCycle, EachDeviceIsServedOnlyForItsOwnDirection) {
  struct Case {
    const char* name;
    AudioObjectID inputID, outputID, calling;
    // inputFed and outputMixed follow from which configured id equals the calling id; clockMoves
    // follows the output side, so an input-only device never advances the transport.
    bool inputFed, outputMixed, clockMoves;
  };
  const Case cases[] = {
      {"input-only device", kInputID, kOutputID, kInputID, true, false, false},
      {"output-only device", kInputID, kOutputID, kOutputID, false, true, true},
      {"one device for both", kOutputID, kOutputID, kOutputID, true, true, true},
      {"foreign device", kInputID, kOutputID, kForeignID, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver->removeAllAudioIOManagers();
    driver->setIsRunning(true);
    driver->setInputAudioDeviceID(c.inputID);
    driver->setOutputAudioDeviceID(c.outputID);
    // Without this the input side would be skipped for every device, whatever its id.
    driver->setInputIsActive(true);
    Ref<ProbeBus> bus = addBus();
    Ref<ProbeInput> input = makeRef<ProbeInput>();
    ASSERT_EQ(driver->addAudioInputManager(input), 0);
    clock->doPlay(1);
    // Positions and the lock count are read before the cycle, since driver and transport carry
    // theirs over from case to case.
    const uint64_t clockBefore = clock->currentPosition();
    const uint64_t inputBefore = driver->currentInputPosition();
    const int64_t locksBefore = driver->numLocks();

    const uint32_t io = driver->audioBufferIOSize();
    DeviceBuffer in(2, io, 0.0f);
    for (uint32_t f = 0; f < io; ++f) {
      // The right channel is the left one negated, so exchanged channels are caught at every frame
      // but the first, where both are 0.
      in.data[2 * f] = static_cast<float>(f) / io;
      in.data[2 * f + 1] = -static_cast<float>(f) / io;
    }
    DeviceBuffer out(2, io);
    AudioBufferList inList = listOf({&in});
    AudioBufferList outList = listOf({&out});
    ASSERT_EQ(cycle(c.calling, &inList, &outList), 0);

    if (c.calling == kForeignID) {
      // The lock is taken before the device id is looked at, so even a foreign device costs one
      // lock, and nothing further may take it again.
      EXPECT_EQ(driver->numLocks(), locksBefore + 1) << "only the lock is taken";
    }
    EXPECT_EQ(input->calls.size(), c.inputFed ? 1u : 0u);
    EXPECT_EQ(bus->calls.size(), c.outputMixed ? 1u : 0u);
    EXPECT_EQ(clock->currentPosition(), clockBefore + (c.clockMoves ? io : 0u));
    EXPECT_EQ(driver->currentInputPosition(), inputBefore + (c.inputFed ? io : 0u));
    // Compares two truths: the first sample still holds the sentinel exactly when no mix was
    // expected.
    EXPECT_EQ(out.at(0, 0) == kSentinel, !c.outputMixed);
    if (c.inputFed) {
      ASSERT_EQ(input->calls[0].frames, io);
      EXPECT_EQ(input->calls[0].channels, 2u);
      EXPECT_EQ(input->calls[0].position, inputBefore);
      for (uint32_t f = 0; f < io; ++f) {
        ASSERT_EQ(input->received[0][f], in.at(f, 0));
        ASSERT_EQ(input->received[1][f], in.at(f, 1));
      }
    }
    if (c.inputFed && c.outputMixed) {
      // On a device that serves both directions, the buses can then use the input of the same
      // cycle.
      EXPECT_LT(input->calls[0].order, bus->calls[0].order) << "input goes first";
    }
    // The transport stops between cases so that each one starts with its own doPlay.
    clock->doStop(false);
  }
}

TEST_F(AudioDriverCycle, InputIsServedOnlyWhileActiveAndWithAManager) {
  struct Case {
    const char* name;
    bool active, withManager;
  } cases[] = {{"inactive", false, true}, {"no manager", true, false}};
  // Each case breaks one of the two conditions and keeps the other, so each is shown to be needed
  // by itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver->removeAllAudioIOManagers();
    driver->setIsRunning(true);
    driver->setInputIsActive(c.active);
    Ref<ProbeInput> input = makeRef<ProbeInput>();
    if (c.withManager) driver->addAudioInputManager(input);
    DeviceBuffer in(2, 512, 0.5f);
    AudioBufferList inList = listOf({&in});
    // The output list may be null here because kInputID is not the output device.
    ASSERT_EQ(cycle(kInputID, &inList, nullptr), 0);
    EXPECT_TRUE(input->calls.empty());
    // Zero holds for both cases because the driver is new in this test and no case feeds it.
    EXPECT_EQ(driver->currentInputPosition(), 0u);
  }
}

TEST_F(AudioDriverCycle, NothingHappensWhileStoppedOrWhileAnotherThreadHoldsTheLock) {
  Ref<ProbeBus> bus = addBus();
  Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
  driver->addAudioOutputRecorder(recorder);
  clock->doPlay(1);
  const uint64_t clockBefore = clock->currentPosition();
  DeviceBuffer out(2, driver->audioBufferIOSize());
  AudioBufferList list = listOf({&out});

  driver->setIsRunning(false);
  // The running flag is looked at before the lock: the unchanged count shows that a stopped driver
  // leaves the lock alone.
  const int64_t locksBefore = driver->numLocks();
  ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
  EXPECT_EQ(driver->numLocks(), locksBefore) << "a stopped driver took its lock";

  driver->setIsRunning(true);
  // Two signals frame the cycle: held says the other thread has the lock, release lets it go.
  // Without the first, the cycle might run before the lock is taken.
  std::promise<void> held, release;
  std::thread holder([&] {
    driver->lock();
    held.set_value();
    release.get_future().wait();
    driver->unlock();
  });
  held.get_future().wait();
  // The result is only stored here and checked after the join. An ASSERT that returned early would
  // destroy a joinable std::thread, which ends the program.
  const OSStatus busy = cycle(kOutputID, nullptr, &list);
  release.set_value();
  holder.join();

  // A busy lock is no error: the cycle gives up at once with 0 and touches neither the buffer, the
  // transport nor the probes.
  EXPECT_EQ(busy, 0);
  EXPECT_TRUE(bus->calls.empty());
  EXPECT_TRUE(recorder->counts.empty());
  EXPECT_EQ(clock->currentPosition(), clockBefore);
  for (float v : out.data) ASSERT_EQ(v, kSentinel);
  // Once the lock is free the next cycle runs.
  ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
  // The first attempt was skipped, not queued, so there is one call and not two.
  EXPECT_EQ(bus->calls.size(), 1u);
}

// Device buffers beyond the I/O size, the allocated size or 8192 frames are
// served in slices: every frame is produced, no buffer is written past.
TEST_F(AudioDriverCycle, OversizeDeviceBuffersAreServedInSlicesWithinEveryBuffer) {
  struct Case {
    const char* name;
    uint32_t allocated;
    uint32_t deviceFrames;
  };
  // The second case, with an I/O size of at least 256, runs as 256 + 256 + 256 + 232 = 1000
  // frames, so the last slice is short. With an I/O size of 512 the third ends in a slice of a
  // single frame, as 1537 = 3 * 512 + 1.
  const Case cases[] = {
      {"larger than 8192 frames", 4096, 16384},
      {"larger than the allocated buffers", 256, 1000},
      {"not a multiple of the slice", 4096, 1537},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver->removeAllAudioIOManagers();
    ASSERT_EQ(driver->allocateAudioBuffers(2, 2, c.allocated, c.allocated), 0);
    // The removal above cleared the running flag, so it is set again once the new buffers are in
    // place.
    driver->setIsRunning(true);
    driver->setOutputAudioDeviceID(kOutputID);
    // Input and output share one device id, so a single cycle slices both directions.
    driver->setInputAudioDeviceID(kOutputID);
    driver->setInputIsActive(true);
    Ref<ProbeBus> bus = addBus();
    Ref<ProbeInput> input = makeRef<ProbeInput>();
    driver->addAudioInputManager(input);
    Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
    driver->addAudioOutputRecorder(recorder);
    clock->doPlay(1);
    const uint64_t clockBefore = clock->currentPosition();
    const uint64_t outBefore = driver->currentOutputPosition();
    const uint64_t inBefore = driver->currentInputPosition();

    DeviceBuffer in(2, c.deviceFrames);
    // The left sample is its own frame number, which makes any lost, doubled or reordered frame
    // visible. Floats hold whole numbers exactly up to 2^24, far above 16383.
    for (uint32_t f = 0; f < c.deviceFrames; ++f) in.data[2 * f] = static_cast<float>(f);
    DeviceBuffer out(2, c.deviceFrames);
    AudioBufferList inList = listOf({&in});
    AudioBufferList outList = listOf({&out});
    ASSERT_EQ(cycle(kOutputID, &inList, &outList), 0);

    // Output slices are bounded by the I/O size as well as by the allocation, input slices below
    // only by the allocation.
    const uint32_t slice = std::min(driver->audioBufferIOSize(), c.allocated);
    for (const BusCall& call : bus->calls) ASSERT_LE(call.frames, slice);
    EXPECT_TRUE(out.guardIntact());
    for (uint32_t f = 0; f < c.deviceFrames; ++f) {
      // The ramp must run on across the slice borders, which needs the position given to the bus
      // to advance within the cycle and not just after it.
      ASSERT_FLOAT_EQ(out.at(f, 0), busSample(0, outBefore + f)) << f;
      ASSERT_FLOAT_EQ(out.at(f, 1), busSample(1, outBefore + f)) << f;
    }
    EXPECT_EQ(driver->currentOutputPosition(), outBefore + c.deviceFrames);
    EXPECT_EQ(clock->currentPosition(), clockBefore + c.deviceFrames);
    ASSERT_EQ(recorder->samples.size(), 2u);
    // The recorder receives every slice, so its pieces add up to the full device length.
    EXPECT_EQ(recorder->samples[0].size(), c.deviceFrames);

    EXPECT_EQ(driver->currentInputPosition(), inBefore + c.deviceFrames);
    for (const InputCall& call : input->calls) ASSERT_LE(call.frames, c.allocated);
    ASSERT_EQ(input->received.size(), 2u);
    ASSERT_EQ(input->received[0].size(), c.deviceFrames);
    for (uint32_t f = 0; f < c.deviceFrames; ++f) ASSERT_EQ(input->received[0][f], static_cast<float>(f));
    driver->removeAudioOutputRecorder(recorder);
    clock->doStop(false);
  }
}

TEST_F(AudioDriverCycle, ABufferListThatClaimsMoreBuffersThanItHoldsIsReadOnlyAsFarAsItGoes) {
  addBus();
  DeviceBuffer out(2, driver->audioBufferIOSize());
  AudioBufferList list = listOf({&out});
  // The count claims 1000 entries while the array ends at kMaxBuffers, so a loop that trusted it
  // would read past the array. The remaining real entries are zeroed, leaving only the first with
  // data.
  list.numberBuffers = 1000;
  for (uint32_t i = 1; i < AudioBufferList::kMaxBuffers; ++i) list.buffers[i] = {};
  EXPECT_EQ(cycle(kOutputID, nullptr, &list), 0);
  // The frame count comes from the one real buffer; the zeroed entries must not shrink it to 0.
  EXPECT_EQ(driver->audioBufferListToInputBuffers(&list), driver->audioBufferIOSize());
  EXPECT_EQ(driver->outputBuffersToAudioBufferList(driver->outputAudioBuffers(), &list), 0);
  EXPECT_TRUE(out.guardIntact());
}

TEST_F(AudioDriverCycle, InputConversionDeinterleavesIntoTheDriverChannels) {
  SystemLogCapture log;
  struct Case {
    const char* name;
    std::vector<uint32_t> channels;  // per device buffer
    uint32_t frames;
    uint32_t expectedFrames;
    // Device (buffer, channel) feeding driver channels 0 and 1.
    int src0Buffer, src0Channel, src1Buffer, src1Channel;
    // Null means that the case must not log at all.
    const char* warning;
  };
  const Case cases[] = {
      {"one stereo buffer of 2048 bytes", {2}, 256, 256, 0, 0, 0, 1, nullptr},
      {"two mono buffers", {1, 1}, 300, 300, 0, 0, 1, 0, nullptr},
      {"an empty buffer is skipped", {0, 2}, 64, 64, 1, 0, 1, 1, nullptr},
      {"more channels than the driver has", {4}, 128, 128, 0, 0, 0, 1, "WARNING: audioBufferListToInputBuffers 1"},
      {"more frames than the driver holds", {2}, 5000, 4096, 0, 0, 0, 1, "WARNING: audioBufferListToInputBuffers 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    std::vector<DeviceBuffer> buffers;
    for (uint32_t ch : c.channels) buffers.emplace_back(ch, c.frames, 0.0f);
    AudioBufferList list;
    for (size_t b = 0; b < buffers.size(); ++b) {
      // Each sample gets its own value: sample 5 of buffer 1 is 100005. The largest buffer here
      // has 10000 samples, so the ranges of two buffers never meet.
      for (size_t i = 0; i < buffers[b].data.size() - DeviceBuffer::kGuard; ++i)
        buffers[b].data[i] = static_cast<float>(b * 100000 + i);
      list.buffers[list.numberBuffers++] = buffers[b].buffer();
      // A buffer with no channels that still claims bytes: working out its frames would divide by
      // zero, so it has to be skipped before that.
      if (c.channels[b] == 0) list.buffers[b].dataByteSize = 4096;
    }
    if (c.channels == std::vector<uint32_t>{2} && c.frames == 256) {
      // Checks the case name's figure: 256 frames * 2 channels * 4 bytes = 2048.
      ASSERT_EQ(list.buffers[0].dataByteSize, 2048u);
    }
    // 5000 device frames are cut to the 4096 the driver has room for, and the returned count must
    // say so.
    ASSERT_EQ(driver->audioBufferListToInputBuffers(&list), c.expectedFrames);
    const float* const* in = driver->inputAudioBuffers();
    for (uint32_t f = 0; f < c.expectedFrames; ++f) {
      ASSERT_EQ(in[0][f], buffers[c.src0Buffer].at(f, c.src0Channel)) << f;
      ASSERT_EQ(in[1][f], buffers[c.src1Buffer].at(f, c.src1Channel)) << f;
    }
    // The conversion runs in the real-time cycle, so it only notes a warning;
    // logPendingCycleWarnings writes it out later, away from that thread.
    EXPECT_TRUE(log.lines().empty()) << "the conversion logged on the I/O thread";
    driver->logPendingCycleWarnings();
    if (c.warning) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0], c.warning);
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
  AudioBufferList empty;
  // An empty list and a null one both count as zero frames, not as an error.
  EXPECT_EQ(driver->audioBufferListToInputBuffers(&empty), 0u);
  EXPECT_EQ(driver->audioBufferListToInputBuffers(nullptr), 0u);
}

TEST_F(AudioDriverCycle, OutputConversionInterleavesIntoTheFirstChannelsOfEachBuffer) {
  // The driver's own buffers serve as the source, so nothing may reallocate them while src is in
  // use.
  float* const* src = driver->outputAudioBuffers();
  for (uint32_t f = 0; f < driver->audioBufferOutputMaxSize(); ++f) {
    src[0][f] = static_cast<float>(f);
    // The extra -1 keeps the channels apart at frame 0 too, where plain negation would give 0 on
    // both.
    src[1][f] = -static_cast<float>(f) - 1.0f;
  }
  struct Case {
    const char* name;
    std::vector<uint32_t> channels;
    uint32_t frames;
    // Frames expected to change; those from here up to frames must keep the sentinel.
    uint32_t written;
  };
  const Case cases[] = {
      {"stereo", {2}, 512, 512},
      {"two mono buffers", {1, 1}, 512, 512},
      {"four channels: the last two stay", {4}, 64, 64},
      {"more frames than the driver holds", {2}, 5000, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DeviceBuffer> buffers;
    for (uint32_t ch : c.channels) buffers.emplace_back(ch, c.frames);
    AudioBufferList list;
    for (auto& b : buffers) list.buffers[list.numberBuffers++] = b.buffer();
    ASSERT_EQ(driver->outputBuffersToAudioBufferList(src, &list), 0);
    for (uint32_t f = 0; f < c.frames; ++f) {
      // In the last case frames 4096 to 4999 lie outside what the driver holds, so they must be
      // left as they were, not zeroed.
      const bool inside = f < c.written;
      const float left = buffers[0].at(f, 0);
      // The right channel is the only sample of a second mono buffer, or else the second of each
      // interleaved frame.
      const float right = c.channels.size() == 2 ? buffers[1].at(f, 0) : buffers[0].at(f, 1);
      ASSERT_EQ(left, inside ? src[0][f] : kSentinel) << f;
      ASSERT_EQ(right, inside ? src[1][f] : kSentinel) << f;
      if (c.channels[0] == 4) {
        // The driver has two channels, so channels 2 and 3 of a four-channel device buffer are
        // stepped over and not cleared.
        ASSERT_EQ(buffers[0].at(f, 2), kSentinel);
        ASSERT_EQ(buffers[0].at(f, 3), kSentinel);
      }
    }
    for (const auto& b : buffers) EXPECT_TRUE(b.guardIntact());
  }
  AudioBufferList empty;
  EXPECT_EQ(driver->outputBuffersToAudioBufferList(src, &empty), 0);
  // Null is an error in this direction, while the input conversion answers null with zero frames.
  EXPECT_EQ(driver->outputBuffersToAudioBufferList(src, nullptr), kCXErrParam);
}

TEST_F(AudioDriverCycle, AllocationZeroFillsAndReleaseEmptiesButKeepsTheSoloBuffer) {
  // All four numbers differ, so exchanged channel counts or sizes would be noticed.
  ASSERT_EQ(driver->allocateAudioBuffers(3, 6, 128, 1024), 0);
  EXPECT_EQ(driver->numOfInputChannels(), 3u);
  EXPECT_EQ(driver->numOfOutputChannels(), 6u);
  EXPECT_EQ(driver->audioBufferInputMaxSize(), 128u);
  EXPECT_EQ(driver->audioBufferOutputMaxSize(), 1024u);
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t f = 0; f < 128; ++f) ASSERT_EQ(driver->inputAudioBuffers()[c][f], 0.0f);
  for (uint32_t c = 0; c < 6; ++c)
    for (uint32_t f = 0; f < 1024; ++f) ASSERT_EQ(driver->outputAudioBuffers()[c][f], 0.0f);
  Ref<XAudioBufferUser> solo = driver->bufferHelper();
  ASSERT_TRUE(solo);
  // The solo buffer follows the output channel count, but its length stays at 8192 although the
  // output buffers hold 1024 frames.
  EXPECT_EQ(solo->numOfChannels(), 6u);
  EXPECT_EQ(solo->bufferLength(), 8192u);

  // No input channels: the input side stays released.
  ASSERT_EQ(driver->allocateAudioBuffers(0, 2, 512, 512), 0);
  // Three input channels existed before this call, so the zeros show that the old input buffers
  // were given up and not kept.
  EXPECT_EQ(driver->numOfInputChannels(), 0u);
  EXPECT_EQ(driver->audioBufferInputMaxSize(), 0u);
  EXPECT_EQ(driver->numOfOutputChannels(), 2u);

  // The running flag is cleared before the buffers go, so that no cycle would use them meanwhile.
  driver->setIsRunning(false);
  driver->deallocateAudioBuffers();
  EXPECT_EQ(driver->numOfOutputChannels(), 0u);
  EXPECT_EQ(driver->audioBufferOutputMaxSize(), 0u);
  EXPECT_EQ(driver->bufferHelper().get(), driver->bufferHelper().get());
  EXPECT_TRUE(driver->bufferHelper());

  // Without buffers a cycle with a bus writes nothing.
  driver->setIsRunning(true);
  // A bus is present on purpose: without one the device buffer would stay untouched anyway and the
  // check would say nothing about the missing buffers.
  Ref<ProbeBus> bus = addBus();
  DeviceBuffer out(2, 512);
  AudioBufferList list = listOf({&out});
  ASSERT_EQ(cycle(kOutputID, nullptr, &list), 0);
  for (float v : out.data) ASSERT_EQ(v, kSentinel);
}

TEST_F(AudioDriverCycle, ListsKeepOneEntryPerObjectAndRefuseNil) {
  SystemLogCapture log;
  Ref<ProbeBus> bus = makeRef<ProbeBus>();
  Ref<ProbeInput> input = makeRef<ProbeInput>();
  EXPECT_EQ(driver->addAudioOutputManager(bus), 0);
  // A repeated add reports success and logs nothing, but must not create a second entry, which
  // would have the bus mixed twice.
  EXPECT_EQ(driver->addAudioOutputManager(bus), 0);
  EXPECT_EQ(driver->addAudioInputManager(input), 0);
  EXPECT_EQ(driver->addAudioInputManager(input), 0);
  EXPECT_EQ(driver->numOfAudioOutputManagers(), 1u);
  EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);
  EXPECT_TRUE(log.lines().empty());

  struct NilCase {
    const char* where;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // driver comes in as the argument.
    OSStatus (*act)(XAudioDriver&);
  };
  const NilCase nils[] = {
      {"XAudioDriver addAudioOutputManager", [](XAudioDriver& d) { return d.addAudioOutputManager(nullptr); }},
      {"XAudioDriver addAudioInputManager", [](XAudioDriver& d) { return d.addAudioInputManager(nullptr); }},
      {"XAudioDriver removeAudioOutputManager", [](XAudioDriver& d) { return d.removeAudioOutputManager(nullptr); }},
      {"XAudioDriver removeAudioInputManager", [](XAudioDriver& d) { return d.removeAudioInputManager(nullptr); }},
  };
  for (const NilCase& c : nils) {
    SCOPED_TRACE(c.where);
    log.clear();
    EXPECT_EQ(c.act(*driver), kCXErrNilP);
    ASSERT_FALSE(log.lines().empty());
    // The first log line has to name the method that refused the null, so the four cases cannot
    // pass on one another's message.
    EXPECT_NE(log.lines()[0].find(c.where), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("nilP"), std::string::npos) << log.lines()[0];
  }
  EXPECT_EQ(driver->numOfAudioOutputManagers(), 1u);
  EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);

  // Removing a bus that was never added succeeds and leaves the list as it was.
  EXPECT_EQ(driver->removeAudioOutputManager(makeRef<ProbeBus>()), 0);
  EXPECT_EQ(driver->numOfAudioOutputManagers(), 1u);
  EXPECT_EQ(driver->audioOutputManager(0).get(), bus.get());
  // An index past the end answers null instead of failing.
  EXPECT_FALSE(driver->audioOutputManager(1));
  EXPECT_EQ(driver->audioInputManager(0).get(), input.get());
  EXPECT_FALSE(driver->audioInputManager(1));

  Ref<ProbeRecorder> recorder = makeRef<ProbeRecorder>();
  driver->addAudioOutputRecorder(recorder);
  EXPECT_EQ(driver->removeAllAudioIOManagers(), 0);
  // The call stops the driver as well as emptying both lists, which is why tests that reuse a
  // driver set the running flag again.
  EXPECT_FALSE(driver->isRunning());
  EXPECT_EQ(driver->numOfAudioOutputManagers(), 0u);
  EXPECT_EQ(driver->numOfAudioInputManagers(), 0u);
  EXPECT_TRUE(driver->audioOutputManagerList().empty());
  EXPECT_EQ(driver->audioOutputRecorder(0).get(), recorder.get()) << "recorders are not managers";
  driver->removeAudioOutputRecorder(recorder);
  EXPECT_FALSE(driver->audioOutputRecorder(0));
}

TEST_F(AudioDriverCycle, BusNamesFollowTheBusIndex) {
  EXPECT_TRUE(driver->outputBusNameList().empty());
  for (int i = 0; i < 3; ++i) addBus();
  // Index 0 is the main bus; the AUX numbers start at 1 for the second bus, so they equal the
  // index.
  EXPECT_EQ(driver->outputBusNameList(), (std::vector<std::string>{"L&R Main Bus", "AUX - 1", "AUX - 2"}));
  EXPECT_EQ(driver->audioOutputManagers().size(), 3u);
}

// A receiver that notes the commands broadcast to it.
class CommandLog : public XReceiver {
public:
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    // The view is only sure to be valid during the call, so the text is copied into a string.
    heard.emplace_back(message);
    return 0;
  }
  std::vector<std::string> heard;
};

TEST_F(AudioDriverCycle, StopAndCloseCommandsRunAndAreBroadcast) {
  Ref<CommandLog> receiver = makeRef<CommandLog>();
  ASSERT_EQ(driver->addReceiver(receiver), 0);
  // SetUp marked the driver as running, so the flag checked next shows that the command was
  // carried out and not just passed on.
  EXPECT_EQ(driver->doCommand(kXAudioDriverStop), 0);
  EXPECT_FALSE(driver->isRunning());
  EXPECT_EQ(driver->doCommand(kXAudioDriverClose), 0);
  // An unknown command does nothing to the driver here but is still broadcast and answers 0.
  EXPECT_EQ(driver->doCommand("someOtherCommand"), 0);
  EXPECT_EQ(receiver->heard, (std::vector<std::string>{kXAudioDriverStop, kXAudioDriverClose, "someOtherCommand"}));
  driver->removeReceiver(receiver);
}

TEST(AudioDriverInstance, TheCurrentDriverIsTheSourcesLinkUntilDisposed) {
  // This test stands outside the fixture, so it has to point JACK at a server name that does not
  // exist by itself.
  const std::string name = "brev-none-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  // With no current driver both rates read as 0 instead of failing.
  EXPECT_EQ(XAudioDriver::currentOutputSampleRate(), 0.0);
  EXPECT_EQ(XAudioDriver::currentInputSampleRate(), 0.0);
  ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
  Ref<XAudioDriver> first = XAudioDriver::currentAudioDriver();
  ASSERT_TRUE(first);
  XAudioDriverLink* link = XAudioDriverLink::current();
  ASSERT_NE(link, nullptr);
  Ref<ProbeBus> bus = makeRef<ProbeBus>();
  // The bus marks the first driver, so the link's list later tells which of the two drivers it
  // belongs to.
  first->addAudioOutputManager(bus);
  ASSERT_EQ(link->audioOutputManagers().size(), 1u);
  EXPECT_EQ(link->audioOutputManagers()[0].get(), bus.get());
  EXPECT_EQ(link->currentOutputSampleRate(), first->outputDeviceSampleRate());

  // Creating again replaces the instance. The first reference is still held, so the new driver
  // cannot land at the old address and the comparison below is meaningful.
  ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
  Ref<XAudioDriver> second = XAudioDriver::currentAudioDriver();
  EXPECT_NE(second.get(), first.get());
  ASSERT_NE(XAudioDriverLink::current(), nullptr);
  // The first driver still has its bus at this point, so an empty list can only come from the
  // second.
  EXPECT_TRUE(XAudioDriverLink::current()->audioOutputManagers().empty()) << "the old driver is still the link";
  first.reset();
  second.reset();

  // Disposal clears the link together with the instance, so the sources find null and the rates
  // fall back to 0.
  XAudioDriver::disposeXAudioDriverStaticInstance();
  EXPECT_FALSE(XAudioDriver::currentAudioDriver());
  EXPECT_EQ(XAudioDriverLink::current(), nullptr);
  EXPECT_EQ(XAudioDriver::currentOutputSampleRate(), 0.0);
}

TEST(AudioDriverSettings, StoredUnderTheirKeysAndLoadedBack) {
  XAudioDriver::setDefaultAudioBufferSize(256);
  XAudioDriver::setDefaultAssignedOutputR(5);
  XAudioDriver::setDefaultAssignedInputL(3);
  XAudioDriver::setUserOutputDeviceModelUID("model-out");
  XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  XAudioDriver::setDefaultSampleRate(96000);
  XAudioDriver::saveDefaultSettings();
  UserDefaults& ud = UserDefaults::standard();
  // The keys are spelled out because they follow no single pattern: some begin with k and some do
  // not. Changing one would orphan settings already stored under it.
  EXPECT_EQ(ud.integerForKey("XAudioOutputManagerDefaultAudioBufferSize"), 256);
  EXPECT_EQ(ud.integerForKey("kXAudioOutputManagerDefaultAssignedOutputR"), 5);
  EXPECT_EQ(ud.integerForKey("XAudioInputManagerDefaultAssignedInputL"), 3);
  EXPECT_EQ(ud.utf8StringForKey("kXAudioDriverOutputDeviceUID"), "model-out");
  EXPECT_FALSE(ud.boolForKey("kXAudioDriverUsesDefaultIODevices"));
  EXPECT_EQ(ud.integerForKey("XAudioDriverDefaultSampleRate"), 96000);

  // Three settings are overwritten in memory without saving, so the load has to bring them back
  // from the store.
  XAudioDriver::setDefaultAudioBufferSize(0);
  XAudioDriver::setDefaultAssignedOutputR(0);
  XAudioDriver::setUserOutputDeviceModelUID("");
  XAudioDriver::loadDefaultSettings();
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 256u);
  EXPECT_EQ(XAudioDriver::defaultAssignedOutputR(), 5);
  EXPECT_EQ(XAudioDriver::defaultAssignedInputL(), 3);
  EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(), "model-out");
  EXPECT_FALSE(XAudioDriver::audioDriverUsesDefaultIODevices());
  EXPECT_EQ(XAudioDriver::defaultSampleRate(), 96000);

  // Keys never stored answer their registered defaults.
  for (const char* key : {"XAudioOutputManagerDefaultAudioBufferSize", "kXAudioOutputManagerDefaultAssignedOutputR",
                          "XAudioInputManagerDefaultAssignedInputL", "kXAudioDriverOutputDeviceUID",
                          "kXAudioDriverUsesDefaultIODevices", "XAudioDriverDefaultSampleRate"})
    ud.removeObjectForKey(key);
  // With the six keys gone, the load must replace the values still in memory, for example 256 by
  // 512 and 96000 by 44100.
  XAudioDriver::loadDefaultSettings();
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 512u);
  EXPECT_EQ(XAudioDriver::defaultAssignedOutputR(), 1);
  EXPECT_EQ(XAudioDriver::defaultAssignedInputL(), 0);
  EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(), "");
  EXPECT_TRUE(XAudioDriver::audioDriverUsesDefaultIODevices());
  EXPECT_EQ(XAudioDriver::defaultSampleRate(), 44100);
}

TEST(AudioDriverSettings, ClassFlagsStartOnAndTheSwitchAnswersItsPreviousValue) {
  EXPECT_TRUE(XAudioDriver::useDefaultAssignedOutputs());
  EXPECT_TRUE(XAudioDriver::useDefaultAssignedInputs());
  EXPECT_TRUE(XAudioDriver::isAudioDriverON());
  // The answer is the state before the call: switching off returns true, switching on again
  // returns false.
  EXPECT_TRUE(XAudioDriver::turnOnOffAudioDriver(false));
  EXPECT_FALSE(XAudioDriver::isAudioDriverON());
  EXPECT_FALSE(XAudioDriver::turnOnOffAudioDriver(true));
  EXPECT_TRUE(XAudioDriver::isAudioDriverON());
  XAudioDriver::setUseDefaultAssignedOutputs(false);
  EXPECT_FALSE(XAudioDriver::useDefaultAssignedOutputs());
  // The flag belongs to the class and outlives this test, so it is put back to its starting value.
  XAudioDriver::setUseDefaultAssignedOutputs(true);
}

}  // namespace
