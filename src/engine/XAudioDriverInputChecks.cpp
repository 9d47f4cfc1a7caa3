// Whether the driver serves its input side: the input device must run at
// the output device's rate and buffer size, so nothing is ever converted.
// A one-second check on the main thread tells the user once per change.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"

namespace {

constexpr const char kOK[] = "OK";
constexpr int kInputCheckIntervalMSec = 1000;

constexpr const char kRateMismatch[] =
    "WARNING: The application detected a mismatch between the sample rates for the Output and Input Devices. Audio "
    "Inputs will be disabled to avoid sample rate conversion on recording.";
constexpr const char kRateMismatchExplanation[] =
    "Check the input and output sample rate settings of the current audio device using the sound settings.";
constexpr const char kInputsActive[] = "Audio Inputs are now active.";
constexpr const char kInputsInactive[] = "WARNING: Audio Inputs are not active.";
constexpr const char kInputsInactiveExplanation[] = "Check if the current audio device has available audio inputs.";
constexpr const char kBufferSizeMismatch[] =
    "WARNING: The application was not able to set the same audio buffer size for the Output and Input Devices. "
    "Audio Inputs will be disabled.";
constexpr const char kBufferSizeMismatchExplanation[] =
    "Try again setting a different sample buffer size using the Audio Device panel.";

// Set while the rate-mismatch alert of showSampleRateMismatchWarning is open.
std::atomic<bool> gRateMismatchAlertShown{false};

// Gives the application only to a caller on its main thread and null to others, so it doubles as
// the test for that thread.
QCoreApplication* mainThreadApp() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread() ? app : nullptr;
}

// A missing device counts as rate 0.
double nominalRate(const Ref<XAudioDevice>& device) { return device ? device->sampleRate() : 0.0; }

}  // namespace

// Passes on only changes of the two devices in use. The input state is settled first, so whoever
// receives the message finds it up to date.
void XAudioDriver::notifyDeviceSampleRateChanged(XAudioDevice* device) {
  if (!device) return;
  if (device != inputAudioDevice().get() && device != outputAudioDevice().get()) return;
  checkIOSampleRateMismatch();
  notifyMessage(kXAudioDriverSampleRateDidChange);
}

// Makes the input active only at equal rates. An input at 48000 with an output at 44100 goes
// inactive and returns true; a missing input or one without channels goes inactive too, but
// returns false.
bool XAudioDriver::checkIOSampleRateMismatch() {
  bool mismatch = false;
  {
    XLockGuard guard(*this);
    const double outputRate = nominalRate(outputAudioDevice());
    setInputIsActive(false);
    Ref<XAudioDevice> input = inputAudioDevice();
    if (input && numOfInputChannels_ != 0) {
      const double inputRate = input->sampleRate();
      setInputIsActive(inputRate == outputRate);
      mismatch = inputRate != outputRate;
    }
  }
  // Done for an inactive input whatever the cause, and after the lock has been released.
  if (!inputIsActive())
    for (const Ref<XAudioInputManager>& manager : audioInputManagerList()) manager->cleanProcessorHistory();
  notifyMessage(kXAudioDriverCheckInputActive);
  return mismatch;
}

OSStatus XAudioDriver::syncIODeviceBufferSizes() {
  try {
    // One device for both directions has a single buffer size, so there is nothing to match.
    if (inputAudioDeviceID_ == outputAudioDeviceID_) return 0;
    stopCheckingInputsActive();
    Ref<XAudioDevice> input = inputAudioDevice();
    // The input is asked only if its size differs, and it is disabled only if it refuses.
    if (input && input->audioBufferFrameSize() != audioBufferIOSize_ &&
        input->setAudioBufferFrameSize(audioBufferIOSize_) != 0) {
      setInputIsActive(false);
      // The timer must not tell it a second time.
      inputActiveFlag_ = false;
      showDriverAlert(kBufferSizeMismatch, kBufferSizeMismatchExplanation);
      notifyMessage(kXAudioDriverCheckInputActive);
    }
    startCheckingInputsActive();
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDriver syncIODeviceBufferSizes", e.GetCode());
    return e.GetCode();
  }
}

// To be called on the main thread, where the timer has to be made and started; both callers check
// that. The timer fires once, and checkInputsActive arms it again.
void XAudioDriver::armInputActiveTimer() {
  if (!inputActiveTimer_) {
    inputActiveTimer_ = std::make_unique<QTimer>();
    inputActiveTimer_->setSingleShot(true);
    // The driver owns the timer, and the timer is also the connection's context, so the captured
    // pointer is not used after the driver has gone.
    QObject::connect(inputActiveTimer_.get(), &QTimer::timeout, inputActiveTimer_.get(),
                     [this] { checkInputsActive(); });
  }
  inputActiveTimer_->start(kInputCheckIntervalMSec);
}

// From another thread the call is queued to the main thread, where it runs this method again.
// Without an application object nothing is started.
void XAudioDriver::startCheckingInputsActive() {
  if (mainThreadApp()) {
    armInputActiveTimer();
  } else if (QCoreApplication* app = QCoreApplication::instance()) {
    WeakRef<XAudioDriver> weak(this);
    QMetaObject::invokeMethod(
        app,
        [weak] {
          if (Ref<XAudioDriver> d = weak.lock()) d->startCheckingInputsActive();
        },
        Qt::QueuedConnection);
  }
}

// Called from another thread, the stop is only queued, so one more check may still run before it
// takes effect.
void XAudioDriver::stopCheckingInputsActive() {
  if (!inputActiveTimer_) return;
  if (mainThreadApp()) {
    inputActiveTimer_->stop();
  } else if (QCoreApplication* app = QCoreApplication::instance()) {
    WeakRef<XAudioDriver> weak(this);
    QMetaObject::invokeMethod(
        app,
        [weak] {
          if (Ref<XAudioDriver> d = weak.lock()) d->stopCheckingInputsActive();
        },
        Qt::QueuedConnection);
  }
}

bool XAudioDriver::hasInputActiveTimer() const noexcept { return inputActiveTimer_ && inputActiveTimer_->isActive(); }

void XAudioDriver::checkInputsActive() {
  // The audio thread only flags its warnings; this tick writes them.
  logPendingCycleWarnings();
  for (const Ref<XAudioOutputManager>& bus : audioOutputManagerList()) bus->flushDeferredLog();
  for (const Ref<XAudioInputManager>& manager : audioInputManagerList()) manager->flushDeferredLog();
  const bool active = inputIsActive();
  // Compares with the state last told to the user. The flag is updated before the alert opens, so
  // the same change is not announced again.
  if (inputActiveFlag_ != active) {
    inputActiveFlag_ = active;
    if (active) {
      ShowLocalizedAlert(nullptr, kInputsActive, 0, nullptr, kOK);
    } else if (numOfInputChannels_ != 0 && numOfOutputChannels_ != 0) {
      if (nominalRate(inputAudioDevice()) != nominalRate(outputAudioDevice()))
        ShowLocalizedAlert(nullptr, kRateMismatch, 0, kRateMismatchExplanation, kOK);
      else
        ShowLocalizedAlert(nullptr, kInputsInactive, 0, kInputsInactiveExplanation, kOK);
    }
  }
  // Only now: the alert above is modal, so the next check waits for it.
  if (mainThreadApp()) armInputActiveTimer();
}

void XAudioDriver::showSampleRateMismatchWarning() {
  // The exchange tests and sets in one step, so of two threads arriving together only one shows
  // the alert. Later calls return until it is closed.
  if (gRateMismatchAlertShown.exchange(true)) return;
  ShowLocalizedAlert(nullptr, kRateMismatch, 0, kRateMismatchExplanation, kOK);
  gRateMismatchAlertShown = false;
}
