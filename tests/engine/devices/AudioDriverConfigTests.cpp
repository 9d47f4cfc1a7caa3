// The audio driver's configuration side against real devices: the null
// device (no JACK server and, on CI, no sound card) and a JACK server on its
// dummy backend started by the test.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/CXException.h"
#include "core/RecordingAlertPresenter.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "editing/XMasterTransport.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "support/JackTestServer.h"

// ---- One-shot failure of a large allocation on the calling thread ----
// Lets a test make the driver's buffer allocation fail for real, the way
// an exhausted machine would, without touching any other thread.
namespace {
// Zero means that nothing is armed. Any other value is a threshold in bytes: the next request on
// this thread of at least that size fails, and smaller ones still succeed.
thread_local size_t tFailAllocationsFrom = 0;
}  // namespace

// Replaces the global form for the whole program, so every path has to hand out malloc memory,
// which is what the delete forms below give to free.
void* operator new(size_t size) {
  if (tFailAllocationsFrom != 0 && size >= tFailAllocationsFrom) {
    // Disarmed before the throw, so that the code handling the failure can allocate again, for
    // instance to build an alert or to bring the old device back.
    tFailAllocationsFrom = 0;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhausted memory here, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Every other form goes through the pair above: a sanitizer's own array and
// nothrow forms would neither fail on request nor match our delete.
void* operator new[](size_t size) { return ::operator new(size); }
// An armed failure passes through here too: the exception from the plain form is caught and
// becomes the null result that nothrow callers test for.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Memory comes from malloc in every new form above, so each delete form has to use free. The sized
// forms can ignore the size because free does not need it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using brevtest::RecordingAlertPresenter;
using Clock = std::chrono::steady_clock;

// countAlerts and the tests compare these texts whole, so a change to the driver's wording has to
// be made here as well.
constexpr const char kDisconnected[] =
    "The current audio device has been disconnected. Audio I/O will switch to use the default audio device.";
constexpr const char kRateMismatch[] =
    "WARNING: The application detected a mismatch between the sample rates for the Output and Input Devices. Audio "
    "Inputs will be disabled to avoid sample rate conversion on recording.";
constexpr const char kNowActive[] = "Audio Inputs are now active.";
constexpr const char kBufferSizeMismatch[] =
    "WARNING: The application was not able to set the same audio buffer size for the Output and Input Devices. "
    "Audio Inputs will be disabled.";

// Qt timers and posted events need an application object. It is created once and never deleted, so
// all tests of the process share it.
void ensureApp() {
  if (QCoreApplication::instance()) return;
  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both must
  // be static and not locals of this call.
  static int argc = 1;
  static char name[] = "audio-driver-config-tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// Runs the event loop on the calling thread for the whole time given. Use spinUntil where there is
// a condition to wait for.
void spin(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs the input check the driver's timer runs (every second) `times` times
// now, with the events it posts: a test that asserts a message is told once
// has then seen every check that could tell it again, without waiting for
// the timer.
void runInputChecks(XAudioDriver& driver, int times = 2) {
  for (int i = 0; i < times; ++i) {
    driver.checkInputsActive();
    // Delivers what this check posted before the next one runs, so a message repeated by a later
    // check shows up as a second alert.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Returns as soon as the condition holds and processes no events at all if it holds on entry. The
// condition runs on the calling thread, between two rounds of events.
bool spinUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done() && Clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more after the loop, so a condition that came true in the last round before the
  // deadline still counts.
  return done();
}

// Set before the hardware system exists, so no server of the machine is seen.
// With `awaitTestServer` it names the JackTestServer a test starts later,
// which then finds the environment as it needs it: the system's threads read
// the environment, so it must not change under them.
void useNoJackServer(bool awaitTestServer = false) {
  // The process ID is part of the fallback name, as in brev-none-4321, so that no running server
  // is likely to answer to it.
  const std::string name =
      awaitTestServer ? JackTestServer::nameForThisProcess() : "brev-none-" + std::to_string(getpid());
  // The last argument makes setenv replace a value inherited from the shell, which might name a
  // real server.
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
}

bool machineHasSoundCards() {
  std::ifstream cards("/proc/asound/cards");
  std::stringstream s;
  s << cards.rdbuf();
  // A file that cannot be opened leaves the text empty and counts as no cards. With ALSA present
  // but no card, the file itself says "no soundcards".
  return !s.str().empty() && s.str().find("no soundcards") == std::string::npos;
}

// Counts exact matches of the whole message. An alert with other wording is not counted, so tests
// that allow no other alert also check the list's size.
size_t countAlerts(const RecordingAlertPresenter& p, std::string_view message) {
  return static_cast<size_t>(
      std::count_if(p.alerts.begin(), p.alerts.end(), [&](const auto& a) { return a.message == message; }));
}

std::shared_ptr<AudioHardwareDevice> nullHardware() { return AudioHardwareSystem::shared().device(kAudioNullDeviceID); }

// A JACK server that has just answered may refuse clients for a moment.
AudioObjectID waitForJackDevice(bool present, int ms = 15000) {
  AudioObjectID found = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // The devices are looked up at least once, even with a zero time-out. This loop processes no Qt
  // events itself, unlike spinUntil.
  do {
    // Cleared on each pass, so a device seen earlier but gone now is not reported.
    found = 0;
    for (auto& d : AudioHardwareSystem::shared().devices())
      if (d->uid().rfind("JACK:", 0) == 0) found = d->objectID();
    // Success is a non-zero ID when waiting for the device and zero when waiting for its loss.
    // After a time-out the last lookup is returned, so callers compare the result with zero in
    // both cases.
    if ((found != 0) == present) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < end);
  return found;
}

// Names the driver posts, in order.
class PostedNames {
public:
  explicit PostedNames(const XAudioDriver* driver) {
    // The empty name lets notices of different names through, and the driver as sender keeps out
    // those of other objects.
    id_ = NotificationCenter::defaultCenter().addObserver(this, "", driver, [this](const Notification& n) {
      names.push_back(n.name);
      // The hook runs inside the notification, after the name is stored, so a test can read the
      // driver's state at the very moment of posting.
      if (hook) hook(n.name);
    });
  }
  // The callback holds a pointer to this object, so it has to be removed before the object goes.
  ~PostedNames() { NotificationCenter::defaultCenter().removeObserver(id_); }
  size_t count(std::string_view name) const {
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  // Without the parameter notice that every update posts.
  std::vector<std::string> withoutInputChecks() const {
    // Returns a filtered copy and leaves names untouched, so count still sees the parameter
    // notices.
    std::vector<std::string> v;
    for (const auto& n : names)
      if (n != kXAudioDriverCheckInputActive) v.push_back(n);
    return v;
  }

  std::vector<std::string> names;
  std::function<void(const std::string&)> hook;

private:
  uint64_t id_ = 0;
};

class AudioDriverConfig : public ::testing::Test {
protected:
  // These settings belong to the driver class and not to an instance. Each test starts from the
  // same values whatever the one before it stored.
  void SetUp() override {
    ensureApp();
    XAudioDriver::setDefaultAudioBufferSize(512);
    XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
    XAudioDriver::setUserInputDeviceModelUID("");
    XAudioDriver::setUserOutputDeviceModelUID("");
  }
  void TearDown() override {
    // The driver is null when a test skipped before creating one. Closing comes before the
    // reference is dropped.
    if (driver) driver->doCloseDriver();
    driver = nullptr;
    // Lets events posted while closing arrive now and not in the middle of the next test.
    spin(50);
  }

  // A skip or a failed assertion in here returns only from this function. Tests therefore call it
  // through OPEN_ON_NULL_DEVICE, which checks for both and leaves the test body too.
  void openOnNullDevice(bool awaitTestServer = false) {
    useNoJackServer(awaitTestServer);
    if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards: the default is one of them";
    driver = makeRef<XAudioDriver>();
    ASSERT_EQ(driver->doOpenDriver(), 0);
    ASSERT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
  }

  Ref<XAudioDriver> driver;
};

// Opens a new driver on the null device; skips where other devices are the defaults.
#define OPEN_ON_NULL_DEVICE(...)                  \
  do {                                            \
    openOnNullDevice(__VA_ARGS__);                \
    if (IsSkipped() || HasFatalFailure()) return; \
  } while (0)

// ---- Open, start, stop ----

TEST_F(AudioDriverConfig, OpensOnTheDefaultDevicesAndCyclesReachTheDriverAtTheDeviceClock) {
  // Created before the driver opens, so that the final check for no alerts covers the opening as
  // well.
  RecordingAlertPresenter alerts;
  OPEN_ON_NULL_DEVICE();
  EXPECT_TRUE(driver->isOpened());
  EXPECT_EQ(driver->inputAudioDeviceID(), kAudioNullDeviceID);
  EXPECT_EQ(driver->numOfOutputChannels(), 2u);
  EXPECT_EQ(driver->numOfInputChannels(), 2u);
  EXPECT_EQ(driver->audioBufferIOSize(), 512u);
  EXPECT_TRUE(driver->inputIsActive());
  EXPECT_TRUE(driver->hasInputActiveTimer());
  EXPECT_EQ(driver->outputChannelsList().size(), 2u);

  Ref<XMasterTransport> clock = XMasterTransport::masterTransport();
  clock->doPlay(1);
  // The transport is shared, so its position need not be zero here. Only the difference from this
  // value is used.
  const uint64_t before = clock->currentPosition();
  const auto t0 = Clock::now();
  ASSERT_EQ(driver->doCommand(kXAudioDriverStart), 0);
  EXPECT_TRUE(driver->isRunning());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(driver->doCommand(kXAudioDriverStop), 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  EXPECT_FALSE(driver->isRunning());
  const uint64_t frames = clock->currentPosition() - before;
  clock->doStop(false);
  // The position moves by whole device cycles, so the frames counted are a multiple of the buffer
  // size of 512.
  EXPECT_EQ(frames % 512, 0u);
  // For exactly one second the bounds are 26460 and 48510 frames. The lower one leaves room for
  // starting and stopping, which the measured time includes; the upper one catches cycles that run
  // faster than the device clock.
  EXPECT_GT(static_cast<double>(frames), 44100.0 * seconds * 0.6);
  EXPECT_LT(static_cast<double>(frames), 44100.0 * seconds * 1.1);

  ASSERT_EQ(driver->doCloseDriver(), 0);
  EXPECT_FALSE(driver->isOpened());
  // Closing resets both device IDs to zero, the value that stands for no device, and also ends the
  // input timer and empties the channel list.
  EXPECT_EQ(driver->outputAudioDeviceID(), 0u);
  EXPECT_EQ(driver->inputAudioDeviceID(), 0u);
  EXPECT_FALSE(driver->hasInputActiveTimer());
  EXPECT_TRUE(driver->outputChannelsList().empty());
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(AudioDriverConfig, RebuildingTheDeviceListKeepsARunningDriverRunning) {
  OPEN_ON_NULL_DEVICE();
  ASSERT_EQ(driver->doStart(), 0);
  ASSERT_EQ(driver->doCommand(kUpdateAudioDriverListCmd), 0);
  EXPECT_TRUE(driver->isRunning());
  Ref<XMasterTransport> clock = XMasterTransport::masterTransport();
  clock->doPlay(1);
  const uint64_t before = clock->currentPosition();
  // The running flag alone would not prove that cycles arrive. The position has to advance by four
  // buffers, 2048 frames, after the rebuild.
  ASSERT_TRUE(spinUntil([&] { return clock->currentPosition() >= before + 4 * 512; }, 5000))
      << "the new device objects were not started";
  clock->doStop(false);
}

TEST_F(AudioDriverConfig, StoredDevicesAreUsedOnlyWhenBothAreConnected) {
  useNoJackServer();
  driver = makeRef<XAudioDriver>();
  // Builds the list without opening, so the stored models can be looked up while no device is in
  // use.
  driver->buildAudioDeviceList();
  const std::string null = "BrevaneNullAudioDevice";
  struct Case {
    std::string input, output;
    OSStatus expected;
  } cases[] = {{null, null, 0},
               {null, "no-such-model", kXAudioDriverStoredDevicesMissing},
               {"no-such-model", null, kXAudioDriverStoredDevicesMissing}};
  for (const Case& c : cases) {
    XAudioDriver::setUserInputDeviceModelUID(c.input);
    XAudioDriver::setUserOutputDeviceModelUID(c.output);
    // One missing model is enough to reject the pair, whichever direction it belongs to.
    EXPECT_EQ(driver->loadIODeviceUIDPrms(), c.expected) << c.input << " / " << c.output;
  }

  // Opening with a stored output model that no device has falls back to the defaults.
  XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  XAudioDriver::setUserInputDeviceModelUID(null);
  XAudioDriver::setUserOutputDeviceModelUID("no-such-model");
  ASSERT_EQ(driver->doOpenDriver(), 0);
  // Compared with the driver's own defaults and not with the null device, so this also holds on a
  // machine with sound cards.
  EXPECT_EQ(driver->outputAudioDeviceID(), driver->defaultOutputAudioDeviceID());
  EXPECT_EQ(driver->inputAudioDeviceID(), driver->defaultInputAudioDeviceID());
}

TEST_F(AudioDriverConfig, DeviceQueriesAnswerNilOrEmptyForWhatIsNotListed) {
  useNoJackServer();
  driver = makeRef<XAudioDriver>();
  driver->buildAudioDeviceList();
  EXPECT_FALSE(driver->audioDeviceByID(0));
  EXPECT_FALSE(driver->audioDeviceByID(9999));
  EXPECT_TRUE(driver->audioDeviceByID(kAudioNullDeviceID));
  // The null device is expected first in the list. An index past the end gives ID zero, not an
  // error.
  EXPECT_EQ(driver->audioDeviceIDByIndex(0), kAudioNullDeviceID);
  EXPECT_EQ(driver->audioDeviceIDByIndex(1000), 0u);
  EXPECT_EQ(driver->modelUIDByAudioDeviceID(9999), "");
  // The driver has a device list but was never opened, so there is no current input whose channels
  // could be listed.
  EXPECT_TRUE(driver->inputChannelsList().empty());

  SystemLogCapture log;
  // A null UID pointer is reported in the system log and answered with no device. The capture has
  // to exist before this call to see the line.
  EXPECT_FALSE(driver->audioDeviceByModelUID(false, nullptr));
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[XAudioDriver audioDeviceByID] failed - err:'nilP'") != std::string::npos;
  }));
  const std::string uid = "BrevaneNullAudioDevice";
  EXPECT_TRUE(driver->audioDeviceByUID(true, &uid));
  EXPECT_TRUE(driver->audioDeviceByModelUID(false, &uid));
}

// ---- Switching ----

TEST_F(AudioDriverConfig, SwitchPostsRateNotificationsOnlyWhenTheRateChanges) {
  OPEN_ON_NULL_DEVICE();
  ASSERT_EQ(nullHardware()->nominalSampleRate(), 44100.0);
  const std::vector<std::string> switchOnly{kXAudioDriverSwitchToDevice};
  const std::vector<std::string> rateChange{kXAudioDriverSampleRateWillChange, kXAudioDriverSwitchToDevice,
                                            kXAudioDriverSampleRateDidChange};
  // The cases run in order on one driver, each from the rate the last one left. Rate 0 keeps
  // 44100, and asking for 44100 again changes nothing, so both post only the switch. 48000 adds
  // the notices around it, and the last case returns to 44100 without posting.
  struct Case {
    double rate;
    bool notify;
    std::vector<std::string> expected;
    double rateAfter;
  } cases[] = {{0, true, switchOnly, 44100},
               {44100, true, switchOnly, 44100},
               {48000, true, rateChange, 48000},
               {44100, false, {}, 44100}};
  for (const Case& c : cases) {
    // A new observer for each case, so the expected list holds only the names from this one
    // switch.
    PostedNames posted(driver.get());
    ASSERT_EQ(driver->switchToDevice(kAudioNullDeviceID, kAudioNullDeviceID, c.rate, c.notify), 0) << c.rate;
    EXPECT_EQ(posted.withoutInputChecks(), c.expected) << c.rate;
    EXPECT_EQ(nullHardware()->nominalSampleRate(), c.rateAfter);
    EXPECT_TRUE(driver->isRunning());
    EXPECT_TRUE(driver->isOpened());
  }
}

TEST_F(AudioDriverConfig, SwitchAppliesTheBufferSizeOnlyOnceTheDevicesRun) {
  OPEN_ON_NULL_DEVICE();
  PostedNames posted(driver.get());
  // Both start with values the checks below reject, so the test fails if the hook never runs.
  uint32_t sizeAtSwitch = 0;
  bool runningAtSwitch = true;
  posted.hook = [&](const std::string& name) {
    if (name != kXAudioDriverSwitchToDevice) return;
    sizeAtSwitch = driver->audioBufferIOSize();
    runningAtSwitch = driver->isRunning();
  };
  ASSERT_EQ(driver->switchToDevice(kAudioNullDeviceID, kAudioNullDeviceID, 0, 1024u, true), 0);
  // At the switch notice the old size of 512 still holds and the device is not running yet. The
  // requested 1024 shows only after the call has returned.
  EXPECT_EQ(sizeAtSwitch, 512u);
  EXPECT_FALSE(runningAtSwitch);
  EXPECT_EQ(driver->audioBufferIOSize(), 1024u);
  EXPECT_EQ(nullHardware()->bufferFrameSize(), 1024u);
  EXPECT_TRUE(driver->isRunning());
}

TEST_F(AudioDriverConfig, FailedSwitchLeavesTheBufferSizeAlone) {
  useNoJackServer();
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards";
  // Every callback slot of the device taken: the driver's device cannot start.
  auto hw = nullHardware();
  std::vector<AudioDeviceIOProcID> taken;
  // Does nothing and reports success. It is only there to occupy a slot.
  auto idle = [](AudioObjectID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*, AudioBufferList*,
                 const AudioTimeStamp*, void*) -> OSStatus { return 0; };
  for (uint32_t i = 0; i < AudioHardwareDevice::kMaxIOProcs; ++i) {
    AudioDeviceIOProcID id = 0;
    if (hw->createIOProcID(idle, nullptr, id) == 0) taken.push_back(id);
  }
  // If anything else held a slot, the count would fall short and the premise of the test would be
  // unproven, so it stops here.
  ASSERT_EQ(taken.size(), AudioHardwareDevice::kMaxIOProcs);
  {
    RecordingAlertPresenter alerts;
    driver = makeRef<XAudioDriver>();
    // Opening succeeds even with every slot taken. The switch below also starts the device, and
    // that is where the failure appears.
    ASSERT_EQ(driver->doOpenDriver(), 0);
    EXPECT_NE(driver->switchToDevice(kAudioNullDeviceID, kAudioNullDeviceID, 0, 1024u, false), 0);
    EXPECT_FALSE(driver->isRunning());
    EXPECT_EQ(driver->audioBufferIOSize(), 512u);
    EXPECT_EQ(hw->bufferFrameSize(), 512u);
    driver->doCloseDriver();
    driver = nullptr;
  }
  // The null device is shared by the whole process, so the slots are given back for later users.
  // The driver is already closed and released by then.
  for (AudioDeviceIOProcID id : taken) hw->destroyIOProcID(id);
}

// ---- Preferred stereo channels ----

TEST_F(AudioDriverConfig, PreferredStereoChannelsComeFromTheStoredDeviceOrTheDevice) {
  useNoJackServer();
  driver = makeRef<XAudioDriver>();
  driver->buildAudioDeviceList();
  // The hardware counts from 1.
  nullHardware()->setPreferredStereoChannels(false, 2, 1);
  nullHardware()->setPreferredStereoChannels(true, 2, 2);
  XAudioDriver::setDefaultAssignedInputL(0);
  // Both stored input channels are 0, while the device's input pair (2, 2) reads as (1, 1), so the
  // results show which source was used.
  XAudioDriver::setDefaultAssignedInputR(0);
  const std::string null = "BrevaneNullAudioDevice";
  // A stored model that matches the device selects the stored channels; otherwise the device's own
  // pair is used, less one. The output pair (2, 1) therefore gives (1, 0). An unlisted device
  // gives -1 for both, even though a model is stored.
  struct Case {
    AudioObjectID device;
    bool isInput;
    std::string storedModel;
    int32_t left, right;
  } cases[] = {
      {kAudioNullDeviceID, false, "", 1, 0},    // another device was stored: the device's pair
      {kAudioNullDeviceID, false, null, 0, 1},  // the stored device: the stored channels
      {kAudioNullDeviceID, true, "", 1, 1},
      {kAudioNullDeviceID, true, null, 0, 0},
      {9999, false, null, -1, -1},  // not listed
  };
  for (const Case& c : cases) {
    if (c.isInput)
      XAudioDriver::setUserInputDeviceModelUID(c.storedModel);
    else
      XAudioDriver::setUserOutputDeviceModelUID(c.storedModel);
    // No case expects 7, so a call that leaves either variable unwritten is noticed.
    int32_t left = 7, right = 7;
    driver->preferredStereoChannels(c.device, c.isInput, left, right);
    EXPECT_EQ(left, c.left) << c.device << " input=" << c.isInput << " stored=" << c.storedModel;
    EXPECT_EQ(right, c.right) << c.device << " input=" << c.isInput << " stored=" << c.storedModel;
  }
}

// ---- Input checks ----

TEST_F(AudioDriverConfig, WithoutInputChannelsTheInputsAreInactiveAndNobodyIsTold) {
  RecordingAlertPresenter alerts;
  OPEN_ON_NULL_DEVICE();
  // Input ID 0 asks for no input device at all. The switch still succeeds, with output only.
  ASSERT_EQ(driver->switchToDevice(0, kAudioNullDeviceID, 0, false), 0);
  EXPECT_FALSE(driver->inputIsActive());
  EXPECT_EQ(driver->numOfInputChannels(), 0u);
  runInputChecks(*driver);
  EXPECT_FALSE(driver->inputActiveFlag());
  // The checks were called directly and not by the timer, and the timer must still be set
  // afterwards.
  EXPECT_TRUE(driver->hasInputActiveTimer()) << "the check did not re-arm";
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(AudioDriverConfig, ARateChangeOnTheOtherDeviceTogglesTheInputsAndTellsTheUserOncePerChange) {
  RecordingAlertPresenter alerts;
  useNoJackServer();
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards";
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  // Waits until the device is listed before the driver is created, so that the driver's first
  // device list already contains it.
  const AudioObjectID jack = waitForJackDevice(true);
  ASSERT_NE(jack, 0u);
  driver = makeRef<XAudioDriver>();
  ASSERT_EQ(driver->doOpenDriver(), 0);
  ASSERT_EQ(nullHardware()->nominalSampleRate(), 44100.0);
  // Input on the null device at 44100, output on the server at 48000.
  ASSERT_EQ(driver->switchToDevice(kAudioNullDeviceID, jack, 0, false), 0);
  // The inputs go off within the switch itself. The alert may come later through the event loop,
  // hence the wait on the next line.
  EXPECT_FALSE(driver->inputIsActive());
  EXPECT_TRUE(spinUntil([&] { return countAlerts(alerts, kRateMismatch) == 1; }, 5000));
  runInputChecks(*driver);
  EXPECT_EQ(countAlerts(alerts, kRateMismatch), 1u);

  // Created only now, so rate notices from opening and switching are not counted.
  PostedNames posted(driver.get());
  // The rate is changed on the hardware and not through the driver, which has to learn of it from
  // its own listener. Both devices then run at 48000 and the inputs can return.
  ASSERT_EQ(nullHardware()->setNominalSampleRate(48000.0), 0);
  ASSERT_TRUE(spinUntil([&] { return posted.count(kXAudioDriverSampleRateDidChange) == 1; }, 5000));
  EXPECT_TRUE(driver->inputIsActive());
  EXPECT_TRUE(spinUntil([&] { return countAlerts(alerts, kNowActive) == 1; }, 5000));
  runInputChecks(*driver);
  EXPECT_EQ(countAlerts(alerts, kNowActive), 1u);
  EXPECT_EQ(countAlerts(alerts, kRateMismatch), 1u);
  // One alert for the mismatch and one for the return, and nothing else over the whole test.
  EXPECT_EQ(alerts.alerts.size(), 2u);
  // The local server is destroyed at the end of this body, before TearDown runs. Closing here
  // releases its device while the server is still up.
  driver->doCloseDriver();
}

TEST_F(AudioDriverConfig, RateChangesOfAnotherDeviceAreIgnored) {
  useNoJackServer();
  driver = makeRef<XAudioDriver>();
  driver->buildAudioDeviceList();
  // Not opened: neither the input nor the output device.
  Ref<XAudioDevice> device = driver->audioDeviceByID(kAudioNullDeviceID);
  ASSERT_TRUE(device);
  PostedNames posted(driver.get());
  driver->notifyDeviceSampleRateChanged(device.get());
  // Checks the unfiltered list, so not even the parameter notice may be posted for a device the
  // driver is not using.
  EXPECT_TRUE(posted.names.empty());
}

TEST_F(AudioDriverConfig, AnInputDeviceThatRefusesTheBufferSizeIsToldOnceAndDisablesTheInputs) {
  RecordingAlertPresenter alerts;
  useNoJackServer();
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards";
  // Held by pointer so that the server can be ended in the middle of the test.
  auto server = std::make_unique<JackTestServer>(48000, 256);
  if (!server->up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  const AudioObjectID jack = waitForJackDevice(true);
  ASSERT_NE(jack, 0u);
  driver = makeRef<XAudioDriver>();
  ASSERT_EQ(driver->doOpenDriver(), 0);
  // Rate 48000 brings the null output to the server's rate. Without that the inputs would already
  // be off for a rate mismatch, and the buffer size would not be the cause.
  ASSERT_EQ(driver->switchToDevice(jack, kAudioNullDeviceID, 48000, false), 0);
  ASSERT_TRUE(driver->inputIsActive());
  // The server was started with 256 frames, so 512 shows that the input took the output's size.
  EXPECT_EQ(driver->audioDeviceByID(jack)->audioBufferFrameSize(), 512u) << "the input did not follow the output";
  ASSERT_EQ(driver->doStop(), 0);

  // The server goes away; the driver, no longer listening, still lists its device.
  ASSERT_EQ(driver->removeHardwareListeners(), 0);
  server.reset();
  ASSERT_EQ(waitForJackDevice(false), 0u);
  // What the checks make of the server's loss is told before the count starts.
  runInputChecks(*driver, 1);
  alerts.alerts.clear();

  driver->setAudioBufferIOSize(1024);
  // The output accepts the new size and keeps it. Only the input is given up.
  EXPECT_EQ(driver->audioBufferIOSize(), 1024u);
  EXPECT_FALSE(driver->inputIsActive());
  EXPECT_FALSE(driver->inputActiveFlag());
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }, 5000));
  runInputChecks(*driver);
  ASSERT_EQ(alerts.alerts.size(), 1u) << alerts.alerts.back().message;
  EXPECT_EQ(alerts.alerts[0].message, kBufferSizeMismatch);
}

TEST_F(AudioDriverConfig, TheSameDeviceForBothDirectionsNeverDisablesTheInputsOnABufferChange) {
  OPEN_ON_NULL_DEVICE();
  // Each size differs from the one before it, starting from 512, so every call is a real change,
  // both downwards and upwards.
  for (uint32_t frames : {256u, 2048u, 128u}) {
    driver->setAudioBufferIOSize(frames);
    EXPECT_EQ(driver->audioBufferIOSize(), frames);
    EXPECT_TRUE(driver->inputIsActive()) << frames;
  }
}

// ---- Devices that come and go ----

TEST_F(AudioDriverConfig, AServerThatAppearsAndDisappearsIsFollowedAndTheUserToldOnce) {
  RecordingAlertPresenter alerts;
  OPEN_ON_NULL_DEVICE(true);
  ASSERT_EQ(driver->doStart(), 0);
  PostedNames posted(driver.get());
  // The baseline for both halves of the test: the list has to grow beyond this count and later
  // return to exactly it.
  const size_t devicesBefore = driver->audioDeviceList().size();

  auto server = std::make_unique<JackTestServer>(48000, 256);
  if (!server->up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(spinUntil([&] { return posted.count(kXAudioDriverAudioHardwarePropertyDevices) >= 1; }, 20000));
  ASSERT_GT(driver->audioDeviceList().size(), devicesBefore);
  AudioObjectID jack = 0;
  for (const auto& d : driver->audioDeviceList())
    if (d->deviceUID().rfind("JACK:", 0) == 0) jack = d->audioObjectID();
  ASSERT_NE(jack, 0u);
  // A new device alone is no reason to interrupt the user.
  EXPECT_TRUE(alerts.alerts.empty());

  {
    // A stream open that never returns (PortAudio waits minutes for its
    // client's first cycle) fails here with its cause, before ctest's
    // time-out would.
    std::atomic<bool> opened{false};
    std::thread watchdog([&opened] {
      // 600 polls of 100 ms make the 60 seconds. Polling also lets the thread end within about 100
      // ms once the switch has returned.
      for (int i = 0; i < 600 && !opened.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (opened.load()) return;
      std::fprintf(stderr, "FAILED: the JACK stream open did not return in 60 s (our client ran no cycle)\n");
      std::fflush(stderr);
      // Ends the process without destructors, since the main thread is still inside the stream
      // open and could not unwind.
      std::_Exit(1);
    });
    const OSStatus switched = driver->switchToDevice(jack, jack, 0, false);
    opened.store(true);
    // Joined before the result is asserted: a failed assertion returns at once, and destroying a
    // thread that is still joinable terminates the program.
    watchdog.join();
    ASSERT_EQ(switched, 0);
  }
  // Forgets the notices from the server's arrival and the switch, so the counts below belong to
  // the loss alone.
  posted.names.clear();
  server.reset();
  ASSERT_TRUE(spinUntil([&] { return countAlerts(alerts, kDisconnected) >= 1; }, 20000));
  // Told once: by the time the driver is back on the null device and lists
  // only what it listed before, a second loss could no longer be seen.
  EXPECT_TRUE(spinUntil(
      [&] {
        return driver->outputAudioDeviceID() == kAudioNullDeviceID &&
               driver->inputAudioDeviceID() == kAudioNullDeviceID && driver->audioDeviceList().size() == devicesBefore;
      },
      20000));
  runInputChecks(*driver);
  EXPECT_EQ(countAlerts(alerts, kDisconnected), 1u);
  EXPECT_GE(posted.count(kXAudioDriverAudioHardwarePropertyDevices), 1u);
  // Both directions lost their device, yet the fallback is a single switch and not one for each
  // direction.
  EXPECT_EQ(posted.count(kXAudioDriverSwitchToDevice), 1u);
  EXPECT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
  EXPECT_EQ(driver->inputAudioDeviceID(), kAudioNullDeviceID);
  EXPECT_TRUE(driver->isRunning());
  EXPECT_EQ(driver->audioDeviceList().size(), devicesBefore);
}

// ---- Project restore ----

Ref<CfDictionary> savedProject(const char* inputModel, const char* outputModel, std::optional<int64_t> bufferSize,
                               std::optional<int64_t> sampleRate, int64_t inputDeviceID = 0) {
  // A null model, an empty optional or a zero device ID leaves its key out altogether, which is
  // how the tests describe a project that never saved that value.
  Ref<CfDictionary> mine = CfDictionary::make();
  if (inputModel) mine->setObject("inputModelUID", CfString::fromUTF8(inputModel));
  if (outputModel) mine->setObject("outputModelUID", CfString::fromUTF8(outputModel));
  if (bufferSize) mine->setObject("bufferSize", CfNumber::fromInt64(*bufferSize));
  if (sampleRate) mine->setObject("sampleRate", CfNumber::fromInt64(*sampleRate));
  if (inputDeviceID) mine->setObject("inputAudioDeviceID", CfNumber::fromInt64(inputDeviceID));
  Ref<CfDictionary> project = CfDictionary::make();
  project->setObject("XAudioDriver", mine);
  return project;
}

constexpr const char kNull[] = "BrevaneNullAudioDevice";

TEST_F(AudioDriverConfig, SavingWritesTheDevicesBufferSizeAndRate) {
  OPEN_ON_NULL_DEVICE();
  // Differs from the default of 512, so the number found in the project must come from the
  // driver's current state.
  driver->setAudioBufferIOSize(1024);
  Ref<CfDictionary> project = CfDictionary::make();
  ASSERT_TRUE(driver->prepareProjectRestore(*project, nullptr));
  // The cast gives null both for a missing key and for a value of another type. The two helpers
  // below rely on the same, and return a marker that no expected value equals.
  auto* mine = dynamic_cast<CfDictionary*>(project->objectForKey("XAudioDriver"));
  ASSERT_TRUE(mine);
  auto text = [&](const char* key) {
    auto* s = dynamic_cast<CfString*>(mine->objectForKey(key));
    return s ? s->toUTF8() : std::string("<absent>");
  };
  auto number = [&](const char* key) {
    auto* n = dynamic_cast<CfNumber*>(mine->objectForKey(key));
    return n ? n->int64Value() : -1;
  };
  EXPECT_EQ(text("inputModelUID"), kNull);
  EXPECT_EQ(text("outputModelUID"), kNull);
  EXPECT_EQ(text("outputDeviceName"), "Null Audio Device");
  EXPECT_EQ(number("bufferSize"), 1024);
  EXPECT_EQ(number("sampleRate"), 44100);
  auto* buses = dynamic_cast<CfArray*>(mine->objectForKey("audioOutputManagersProjectRestores"));
  ASSERT_TRUE(buses);
  EXPECT_EQ(buses->count(), 0u);
  // Devices are saved by model UID. The device IDs are left out of the project.
  EXPECT_EQ(mine->objectForKey("inputAudioDeviceID"), nullptr);
  EXPECT_EQ(mine->objectForKey("outputAudioDeviceID"), nullptr);

  // And it reopens as saved.
  driver->setAudioBufferIOSize(256);
  RecordingAlertPresenter alerts;
  // The size was moved to 256 just before, so 1024 afterwards can only come from the project.
  driver->projectRestore(*project, nullptr);
  EXPECT_EQ(driver->audioBufferIOSize(), 1024u);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(AudioDriverConfig, RestoredBufferSizesAboveTheLimitOrMissingBecome512) {
  OPEN_ON_NULL_DEVICE();
  RecordingAlertPresenter alerts;
  // The limit of 4096 is itself allowed. 8192 lies above it and becomes 512, as do a saved zero
  // and a missing key.
  struct Case {
    std::optional<int64_t> saved;
    uint32_t expected;
  } cases[] = {{8192, 512}, {2048, 2048}, {4096, 4096}, {0, 512}, {std::nullopt, 512}};
  for (const Case& c : cases) {
    // No case expects 128, so a restore that leaves the size alone fails.
    driver->setAudioBufferIOSize(128);
    driver->projectRestore(*savedProject(kNull, kNull, c.saved, std::nullopt), nullptr);
    EXPECT_EQ(driver->audioBufferIOSize(), c.expected) << c.saved.value_or(-1);
    EXPECT_TRUE(driver->isRunning());
  }
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(AudioDriverConfig, ADifferentSavedRateIsAppliedOnlyWhenTheUserSaysSwitch) {
  OPEN_ON_NULL_DEVICE();
  // The refusal comes first and leaves 44100. The acceptance comes second and leaves the device at
  // 48000, which the check after the loop depends on.
  struct Case {
    int answer;
    double rateAfter;
  } cases[] = {{kAlertSecondButtonReturn, 44100}, {kAlertFirstButtonReturn, 48000}};
  for (const Case& c : cases) {
    ASSERT_EQ(nullHardware()->setNominalSampleRate(44100), 0);
    // The presenter answers the question with this button, so the restore runs through without a
    // user.
    RecordingAlertPresenter alerts(c.answer);
    driver->projectRestore(*savedProject(kNull, kNull, 1024, 48000), nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    const auto& q = alerts.alerts[0];
    EXPECT_EQ(q.message,
              "The current sample rate value of the audio output device (44100) is different from the sample rate "
              "value saved in the project (48000). Do you wish to switch the sample rate to the saved value?\n\n");
    EXPECT_EQ(q.buttons, (std::vector<std::string>{"Switch", "Don't"}));
    EXPECT_EQ(nullHardware()->nominalSampleRate(), c.rateAfter);
    // The devices and buffer size are applied either way.
    EXPECT_EQ(driver->audioBufferIOSize(), 1024u);
    EXPECT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
    EXPECT_TRUE(driver->isRunning());
  }
  // The same rate asks nothing.
  RecordingAlertPresenter alerts;
  driver->projectRestore(*savedProject(kNull, kNull, 1024, 48000), nullptr);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(AudioDriverConfig, MissingSavedDevicesFallBackToTheDefaultsWithOneAlert) {
  OPEN_ON_NULL_DEVICE();
  const std::string outputMissing =
      "WARNING: it was not possible to assign the saved output device, it is not connected or not responding";
  const std::string bothMissing =
      "WARNING: it was not possible to assign the saved input and output devices, they are not connected or not "
      "responding";
  const std::string inputMissing =
      "WARNING: it was not possible to assign the saved input device, it is not connected or not responding";
  // The input alert depends on a saved input device ID. With ID 7 a missing input is reported and
  // replaced by the default; with none it stays silent and the input ends up as 0. When both
  // models are missing there is one joint alert, not two.
  struct Case {
    const char* input;
    const char* output;
    int64_t savedInputID;
    std::string alert;  // empty: none
    AudioObjectID inputAfter;
  } cases[] = {
      {kNull, "unplugged", 0, outputMissing, kAudioNullDeviceID},
      {"unplugged", "unplugged", 0, bothMissing, 0},
      {"unplugged", kNull, 7, inputMissing, kAudioNullDeviceID},
      {"unplugged", kNull, 0, "", 0},  // saved by this version: no input alert, no input
      {kNull, kNull, 0, "", kAudioNullDeviceID},
  };
  // The cases share one driver. The fourth leaves it without an input, so the fifth also shows
  // that a restore brings the input back.
  for (const Case& c : cases) {
    RecordingAlertPresenter alerts;
    // No rate is saved, so the question about switching rates cannot appear among the alerts.
    driver->projectRestore(*savedProject(c.input, c.output, 512, std::nullopt, c.savedInputID), nullptr);
    if (c.alert.empty()) {
      EXPECT_TRUE(alerts.alerts.empty()) << c.input << " / " << c.output;
    } else {
      ASSERT_EQ(alerts.alerts.size(), 1u) << c.input << " / " << c.output;
      EXPECT_EQ(alerts.alerts[0].message, c.alert);
    }
    EXPECT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
    EXPECT_EQ(driver->inputAudioDeviceID(), c.inputAfter) << c.input << " / " << c.output;
  }
}

TEST_F(AudioDriverConfig, AProjectWithoutDriverStateOpensOnTheDefaults) {
  OPEN_ON_NULL_DEVICE();
  // Removes the input first, so that finding the null device there afterwards proves the defaults
  // were opened.
  ASSERT_EQ(driver->switchToDevice(0, kAudioNullDeviceID, 0, false), 0);
  RecordingAlertPresenter alerts;
  SystemLogCapture log;
  PostedNames posted(driver.get());
  // The result is false although the driver ends up usable: the missing state goes to the log and
  // not to the user.
  EXPECT_FALSE(driver->projectRestore(*CfDictionary::make(), nullptr));
  EXPECT_EQ(driver->inputAudioDeviceID(), kAudioNullDeviceID);
  EXPECT_EQ(posted.count(kXAudioDriverSwitchToDevice), 0u);
  EXPECT_TRUE(alerts.alerts.empty());
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[XAudioDriver projectRestore] failed - err:'iErr'") != std::string::npos;
  }));
}

// ---- Alerts and failures ----

TEST_F(AudioDriverConfig, AFailedDeviceChangeSaysThePreviousDeviceIsKept) {
  OPEN_ON_NULL_DEVICE();
  struct Case {
    bool input;
    const char* message;
  } cases[] = {{true, "The chosen audio input device could not be used. The previous device is kept."},
               {false, "The chosen audio output device could not be used. The previous device is kept."}};
  for (const Case& c : cases) {
    // The first pass starts the driver. On the second it is already running again after the
    // failure, and starting must still succeed.
    ASSERT_EQ(driver->doStart(), 0);
    RecordingAlertPresenter alerts;
    // The driver's next channel buffer cannot be had.
    tFailAllocationsFrom = 4096 * sizeof(float);
    const OSStatus status = c.input ? driver->doSetCurrentInputDevice(kAudioNullDeviceID)
                                    : driver->doSetCurrentOutputDevice(kAudioNullDeviceID);
    // Disarms in case the call never made a request that large. Otherwise a later allocation in
    // the test would throw instead.
    tFailAllocationsFrom = 0;
    // The exception does not leave the driver. It comes back as a status, and the alert carries
    // the same code.
    EXPECT_EQ(status, kCXErrMemFull);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, c.message);
    EXPECT_EQ(alerts.alerts[0].err, kCXErrMemFull);
    // The previous device runs again.
    EXPECT_EQ(driver->inputAudioDeviceID(), kAudioNullDeviceID);
    EXPECT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
    EXPECT_EQ(driver->numOfOutputChannels(), 2u);
    EXPECT_TRUE(driver->isRunning());
  }
}

// Records whether the driver's lock was free (for the I/O thread) while an alert was open.
class LockProbingPresenter : public RecordingAlertPresenter {
public:
  // Keeps a reference to the caller's pointer and not a copy, so the presenter can be created
  // first and see the driver once the pointer is set.
  explicit LockProbingPresenter(XAudioDriver*& driver) : driver_(driver) {}
  void runAlert(std::string_view message, std::string_view explanation, OSStatus err,
                std::string_view okString) override {
    RecordingAlertPresenter::runAlert(message, explanation, err, okString);
    bool isFree = false;
    // The probe needs a thread of its own: if the lock is recursive, the alerting thread could
    // take it again even while holding it.
    std::thread([&] {
      isFree = driver_->tryLock();
      // Released only if it was taken, and by the same thread that took it.
      if (isFree) driver_->unlock();
    }).join();
    // The join above has ended the probe, so a plain bool can be read here without a race.
    lockFree.push_back(isFree);
  }
  // One entry for each runAlert call, in the order of the calls.
  std::vector<bool> lockFree;

private:
  XAudioDriver*& driver_;
};

TEST_F(AudioDriverConfig, ARefusedBufferSizeIsShownWithTheLockReleased) {
  useNoJackServer();
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards";
  XAudioDriver* raw = nullptr;
  LockProbingPresenter alerts(raw);
  driver = makeRef<XAudioDriver>();
  // Has to be set before the open below, because the alert shown during it reaches the driver
  // through this pointer.
  raw = driver.get();
  XAudioDriver::setDefaultAudioBufferSize(8192);  // beyond every device's range
  // The refused size is reported but does not make the opening fail.
  ASSERT_EQ(driver->doOpenDriver(), 0);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message,
            "ERROR: it was not possible to set 8192 as current value for the Audio Device audio buffer size.");
  EXPECT_TRUE(alerts.lockFree[0]) << "the alert was open while the driver's lock was held";
  // After the refusal the driver reports the size the hardware really has, not the 8192 that was
  // asked for.
  EXPECT_EQ(driver->audioBufferIOSize(), nullHardware()->bufferFrameSize());
  EXPECT_TRUE(driver->isOpened());
}

}  // namespace
