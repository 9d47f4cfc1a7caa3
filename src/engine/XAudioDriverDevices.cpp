// The audio driver's configuration side: the device list and its upkeep,
// the device queries, choosing, opening, closing, starting and stopping the
// devices, switching to others, and the device parameters it derives.

#include <algorithm>
#include <new>

#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XTimeUtilities.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "engine/XAudioTransportClock.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {

constexpr const char kOK[] = "OK";
constexpr const char kDeviceAlertTable[] = "CoreAudioDevice";
constexpr const char kInputDeviceRefused[] =
    "The chosen audio input device could not be used. The previous device is kept.";
constexpr const char kOutputDeviceRefused[] =
    "The chosen audio output device could not be used. The previous device is kept.";
constexpr const char kDeviceDisconnected[] =
    "The current audio device has been disconnected. Audio I/O will switch to use the default audio device.";

// The hardware layer calls it on its notification thread.
OSStatus hardwareDevicesListener(AudioObjectID, uint32_t numberAddresses, const AudioObjectPropertyAddress* addresses,
                                 void* clientData) {
  // Without client data there is no driver to tell, and without addresses nothing to read; both
  // cases still answer 0.
  if (!clientData || !addresses) return 0;
  // The same raw pointer that addHardwareListeners registered, so the listener has to be removed
  // before the driver is destroyed.
  auto* driver = static_cast<XAudioDriver*>(clientData);
  // One call may carry several changed properties. Only a change of the device list is passed on;
  // other selectors are ignored.
  for (uint32_t i = 0; i < numberAddresses; ++i)
    if (addresses[i].selector == kAudioHardwarePropertyDevices) driver->audioHardwarePropertyDevices();
  return 0;
}

}  // namespace

// ---- Device list ----

AudioHardwareSystem* XAudioDriver::systemObject() {
  // Fetched on first use. The const queries for the default devices can't do this themselves and
  // answer 0 until it has run.
  if (!system_) system_ = &AudioHardwareSystem::shared();
  return system_;
}

// Makes a new object for each device ID and drops the old ones, so references to devices held
// elsewhere no longer match the list. The chosen device IDs are left alone.
void XAudioDriver::buildAudioDeviceList() {
  audioDeviceList_.clear();
  for (AudioObjectID id : systemObject()->deviceIDs()) {
    try {
      audioDeviceList_.push_back(makeRef<XAudioDevice>(id, this));
    } catch (const CXException& e) {
      // A device that can't be built is reported and skipped; the loop goes on with the remaining
      // IDs.
      ReportError("XAudioDevice buildAudioDeviceList", e.GetCode());
    } catch (const std::bad_alloc&) {
      ReportError("XAudioDevice buildAudioDeviceList", kCXErrMemFull);
    }
  }
}

// Compares the hardware's IDs with the list and changes only the difference, so devices that
// stayed keep their objects. For example, a list of 5, 7, 9 against IDs 5, 9, 12 first gains 12
// and then loses 7. buildAudioDeviceList would replace them all.
void XAudioDriver::updateAudioDeviceList() {
  const std::vector<AudioObjectID> ids = systemObject()->deviceIDs();
  // An empty answer is not read as every device being gone: the list stays as it was, and the
  // checks below still find the chosen devices in it.
  if (!ids.empty()) {
    bool changed = false;
    for (AudioObjectID id : ids) {
      if (audioDeviceByID(id)) continue;
      try {
        audioDeviceList_.push_back(makeRef<XAudioDevice>(id, this));
        changed = true;
      } catch (...) {}
    }
    // remove_if only moves the kept devices to the front and returns where the rest begins; the
    // erase below shortens the list.
    const auto gone = std::remove_if(audioDeviceList_.begin(), audioDeviceList_.end(), [&](const Ref<XAudioDevice>& d) {
      return std::find(ids.begin(), ids.end(), d->audioObjectID()) == ids.end();
    });
    if (gone != audioDeviceList_.end()) {
      audioDeviceList_.erase(gone, audioDeviceList_.end());
      changed = true;
    }
    // Sent once for the whole update, however many devices came or went, and not at all if the
    // list is unchanged.
    if (changed) notifyMessage(kXAudioDriverAudioHardwarePropertyDevices);
  }
  // No device of a direction is nothing that could have been disconnected.
  const bool inputGone = inputAudioDeviceID_ != 0 && !audioDeviceByID(inputAudioDeviceID_);
  const bool outputGone = outputAudioDeviceID_ != 0 && !audioDeviceByID(outputAudioDeviceID_);
  if (inputGone || outputGone) {
    // This closes the driver and opens it on the default devices. It looks them up in the list, so
    // the list has to be up to date by now.
    switchToDefaultDevice(true);
    // The switch has started the checks again. They pause while the alert is open, so that no
    // second alert about the inputs comes up with it.
    stopCheckingInputsActive();
    ShowLocalizedAlert(nullptr, kDeviceDisconnected, 0, nullptr, kOK);
    startCheckingInputsActive();
  }
}

// Repeated calls are harmless: once the listener is installed, they return 0 without registering
// it again.
OSStatus XAudioDriver::addHardwareListeners() {
  try {
    if (listenersInstalled_) return 0;
    const AudioObjectPropertyAddress devices{kAudioHardwarePropertyDevices, kAudioScopeGlobal, 0};
    const OSStatus err = systemObject()->addPropertyListener(devices, &hardwareDevicesListener, this);
    ThrowIf(err != 0, err);
    // Set only after the hardware layer accepted the listener, so a failed attempt can be
    // repeated.
    listenersInstalled_ = true;
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDriver::addHardwareListeners FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioDriver::removeHardwareListeners() {
  try {
    // Without a system object no listener can have been added; the call is then reported as an
    // error rather than passed over.
    ThrowIfNil(system_);
    if (!listenersInstalled_) return 0;
    const AudioObjectPropertyAddress devices{kAudioHardwarePropertyDevices, kAudioScopeGlobal, 0};
    // Once this returns no listener call is in flight, so the driver may go.
    const OSStatus err = system_->removePropertyListener(devices, &hardwareDevicesListener, this);
    listenersInstalled_ = false;
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDriver::removeHardwareListeners FAILED", e.GetCode());
    return e.GetCode();
  }
}

// Moves the work to the main thread, since updateAudioDeviceList changes the device list, shows
// alerts and may switch devices. The weak reference lets a queued update do nothing if the driver
// has gone in the meantime.
void XAudioDriver::audioHardwarePropertyDevices() {
  WeakRef<XAudioDriver> weak(this);
  performOnMainThread([weak] {
    if (Ref<XAudioDriver> driver = weak.lock()) driver->updateAudioDeviceList();
  });
}

// ---- Device queries ----

std::vector<Ref<XAudioDevice>> XAudioDriver::audioDeviceList() const { return audioDeviceList_; }

// Keeps the order of the full list. A device with channels in both directions appears here and in
// audioOutputDeviceList.
std::vector<Ref<XAudioDevice>> XAudioDriver::audioInputDeviceList() const {
  std::vector<Ref<XAudioDevice>> list;
  for (const auto& d : audioDeviceList_)
    if (d->hasInputChannels()) list.push_back(d);
  return list;
}

std::vector<Ref<XAudioDevice>> XAudioDriver::audioOutputDeviceList() const {
  std::vector<Ref<XAudioDevice>> list;
  for (const auto& d : audioDeviceList_)
    if (d->hasOutputChannels()) list.push_back(d);
  return list;
}

// An ID of 0 means no device and gives an empty reference, as does an ID that is not in the list.
// Callers have to test the result.
Ref<XAudioDevice> XAudioDriver::audioDeviceByID(AudioObjectID deviceID) const {
  if (deviceID == 0) return {};
  for (const auto& d : audioDeviceList_)
    if (d->audioObjectID() == deviceID) return d;
  return {};
}

// Searches only the devices that have channels in the asked direction. A null UID is reported and
// gives an empty reference, the same answer as no match.
Ref<XAudioDevice> XAudioDriver::audioDeviceByUID(bool isInput, const std::string* deviceUID) const {
  try {
    ThrowIfNil(deviceUID);
    for (const auto& d : isInput ? audioInputDeviceList() : audioOutputDeviceList())
      if (d->deviceUID() == *deviceUID) return d;
  } catch (const CXException& e) {
    ReportError("XAudioDriver audioDeviceByID", e.GetCode());
  }
  return {};
}

// Works like audioDeviceByUID but compares model UIDs. If several devices report the same one, the
// first in list order is returned.
Ref<XAudioDevice> XAudioDriver::audioDeviceByModelUID(bool isInput, const std::string* modelUID) const {
  try {
    ThrowIfNil(modelUID);
    for (const auto& d : isInput ? audioInputDeviceList() : audioOutputDeviceList())
      if (d->modelUID() == *modelUID) return d;
  } catch (const CXException& e) {
    ReportError("XAudioDriver audioDeviceByID", e.GetCode());
  }
  return {};
}

// The index counts through the full list, both directions together; an index past the end gives 0.
AudioObjectID XAudioDriver::audioDeviceIDByIndex(uint32_t index) const {
  return index < audioDeviceList_.size() ? audioDeviceList_[index]->audioObjectID() : 0;
}

std::string XAudioDriver::modelUIDByAudioDeviceID(AudioObjectID deviceID) const {
  Ref<XAudioDevice> d = audioDeviceByID(deviceID);
  return d ? d->modelUID() : std::string();
}

// Gives 0 as long as systemObject() has not run, because a const method can't fetch the system
// object here.
AudioObjectID XAudioDriver::defaultInputAudioDeviceID() const { return system_ ? system_->defaultDevice(true) : 0; }

AudioObjectID XAudioDriver::defaultOutputAudioDeviceID() const { return system_ ? system_->defaultDevice(false) : 0; }

// Looked up by ID on each call, so the result is empty once the device has left the list, even
// while the ID is still set. updateAudioDeviceList recognises a disconnected device by just that.
Ref<XAudioDevice> XAudioDriver::inputAudioDevice() const { return audioDeviceByID(inputAudioDeviceID_); }

Ref<XAudioDevice> XAudioDriver::outputAudioDevice() const { return audioDeviceByID(outputAudioDeviceID_); }

std::vector<std::string> XAudioDriver::inputChannelsList() const {
  Ref<XAudioDevice> d = inputAudioDevice();
  return d ? d->channelNamesList(true) : std::vector<std::string>{};
}

std::vector<std::string> XAudioDriver::outputChannelsList() const {
  Ref<XAudioDevice> d = outputAudioDevice();
  return d ? d->channelNamesList(false) : std::vector<std::string>{};
}

// Both channels stay at -1 if the device is not in the list.
void XAudioDriver::preferredStereoChannels(AudioObjectID deviceID, bool isInput, int32_t& left, int32_t& right) const {
  left = -1;
  right = -1;
  Ref<XAudioDevice> d = audioDeviceByID(deviceID);
  if (!d) return;
  // The user's channel assignment belongs to the stored device model. It is used only when this
  // device is of that model; for others the device's own preference counts.
  const std::string stored = isInput ? userInputAudioDeviceModelUID() : userOutputAudioDeviceModelUID();
  if (d->modelUID() == stored) {
    left = isInput ? defaultAssignedInputL() : defaultAssignedOutputL();
    right = isInput ? defaultAssignedInputR() : defaultAssignedOutputR();
  } else {
    d->preferredStereoChannels(isInput, left, right);
  }
}

void XAudioDriver::preferredStereoChannels(bool isInput, int32_t& left, int32_t& right) const {
  preferredStereoChannels(isInput ? inputAudioDeviceID_ : outputAudioDeviceID_, isInput, left, right);
}

// ---- Choosing devices ----

OSStatus XAudioDriver::loadDefaultDevicePrms() {
  // Both IDs change under one lock, so a thread that holds the lock never sees a new output paired
  // with an old input.
  XLockGuard guard(*this);
  outputAudioDeviceID_ = defaultOutputAudioDeviceID();
  inputAudioDeviceID_ = defaultInputAudioDeviceID();
  return 0;
}

// Uses the stored devices only as a pair. If either is missing, both current IDs stay as they are
// and the error code lets doOpenDriver fall back to the default devices.
OSStatus XAudioDriver::loadIODeviceUIDPrms() {
  const std::string inputUID = userInputAudioDeviceModelUID();
  const std::string outputUID = userOutputAudioDeviceModelUID();
  Ref<XAudioDevice> input = audioDeviceByModelUID(true, &inputUID);
  Ref<XAudioDevice> output = audioDeviceByModelUID(false, &outputUID);
  if (!input || !output) return kXAudioDriverStoredDevicesMissing;
  XLockGuard guard(*this);
  inputAudioDeviceID_ = input->audioObjectID();
  outputAudioDeviceID_ = output->audioObjectID();
  return 0;
}

// ---- Lifecycle ----

OSStatus XAudioDriver::doOpenDriver() {
  OSStatus err = 0;
  try {
    // Opening an open driver closes it completely first, so the listener and buffers of the
    // earlier session are released before new ones are made.
    if (isOpened_) doCloseDriver();
    // Has to come before the default devices are asked for, which would otherwise be 0.
    systemObject();
    buildAudioDeviceList();
    if (audioDriverUsesDefaultIODevices()) {
      err = loadDefaultDevicePrms();
    } else if (loadIODeviceUIDPrms() != 0) {
      err = loadDefaultDevicePrms();
    }
    if (err == 0) {
      // Comes before updateDriverPrms, which switches the input off when the two rates differ.
      setInputToOutputSampleRate();
      err = updateDriverPrms();
    }
    if (err == 0) err = addHardwareListeners();
    if (err == 0) {
      // Set only when all steps have succeeded; doCloseDriver does nothing while it is false.
      isOpened_ = true;
      startCheckingInputsActive();
      return 0;
    }
  } catch (const CXException& e) {
    err = e.GetCode();
  }
  ShowLocalizedAlert("AudioDriver", "AUDIO Driver unknown error.", err, nullptr, kOK);
  doCloseDriver();
  return err;
}

// Takes the driver down in a fixed order: checks, devices, listener, buffers, and the device IDs
// last. Closing a driver that is not open returns 0.
OSStatus XAudioDriver::doCloseDriver() {
  if (!isOpened_) return 0;
  stopCheckingInputsActive();
  // Needs the device IDs to find what to stop, so it has to run before they are cleared below.
  doStop();
  // The pause belongs between stopping the devices and releasing the buffers they worked with.
  XTimeUtilities::wait(500);
  removeHardwareListeners();
  deallocateAudioBuffers();
  {
    XLockGuard guard(*this);
    // After a close no device is chosen. Whoever opens the driver again has to set both IDs
    // afterwards, as switchToDevice does.
    inputAudioDeviceID_ = 0;
    outputAudioDeviceID_ = 0;
  }
  isOpened_ = false;
  return 0;
}

// Starts the output first and then the input if it is a separate device. A running driver is
// stopped first, so each start begins at position 0. A missing device is simply not started.
OSStatus XAudioDriver::doStart() {
  try {
    if (isRunning()) doStop();
    XLockGuard guard(*this);
    currentInputPosition_.store(0, std::memory_order_relaxed);
    currentOutputPosition_.store(0, std::memory_order_relaxed);
    Ref<XAudioDevice> output = outputAudioDevice();
    if (output) {
      const OSStatus err = output->doStart();
      ThrowIf(err != 0, err);
    }
    Ref<XAudioDevice> input = inputAudioDevice();
    // One device serving both directions is already running through the output's start and must
    // not be started twice. doStop uses the same test, so the two have to change together.
    if (inputAudioDeviceID_ != outputAudioDeviceID_ && input && input != output) {
      if (const OSStatus err = input->doStart()) {
        // Leave nothing running that the driver does not count as started.
        if (output) output->doStop();
        ThrowCX(err);
      }
    }
    // The clock the cycles advance is made here, never on the audio thread.
    XAudioTransportClock::clock();
    // Set last, since doStop returns at once while it is false; a start that fails earlier has to
    // clean up for itself.
    setIsRunning(true);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDriver doStart", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioDriver::doStop() {
  if (!isRunning()) return 0;
  XLockGuard guard(*this);
  // Cleared before the devices are stopped, so the driver no longer counts as running while they
  // wind down.
  setIsRunning(false);
  Ref<XAudioDevice> output = outputAudioDevice();
  if (output) output->doStop();
  Ref<XAudioDevice> input = inputAudioDevice();
  if (inputAudioDeviceID_ != outputAudioDeviceID_ && input && input != output) input->doStop();
  return 0;
}

// Builds the list anew and keeps the chosen devices if both are still in it; otherwise it moves to
// the default devices and derives the parameters again.
OSStatus XAudioDriver::doUpdateAudioDriverList() {
  try {
    // The rebuilt list holds new device objects: the old ones take their
    // callbacks with them, so a running driver starts the new ones.
    const bool wasRunning = isRunning();
    if (wasRunning) doStop();
    buildAudioDeviceList();
    // An ID of 0 is never found, so a driver that lacks a device in one direction also takes the
    // path to the default devices.
    if (audioDeviceByID(inputAudioDeviceID_) && audioDeviceByID(outputAudioDeviceID_)) {
      if (wasRunning) doStart();
      return 0;
    }
    stopCheckingInputsActive();
    loadDefaultDevicePrms();
    setInputToOutputSampleRate();
    const OSStatus err = updateDriverPrms();
    ThrowIf(err != 0, err);
    startCheckingInputsActive();
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDriver::BuildAudioDeviceList() FAILED", e.GetCode());
    return e.GetCode();
  }
}

// Tries the new device and goes back to the previous one if its parameters can't be set up. The
// returned status is that of the new device, even when going back worked.
OSStatus XAudioDriver::doSetCurrentInputDevice(AudioObjectID deviceID) {
  const AudioObjectID previous = inputAudioDeviceID_;
  // Remembered here because the driver is stopped below and updateDriverPrms doesn't start it
  // again.
  const bool wasRunning = isRunning();
  stopCheckingInputsActive();
  if (wasRunning) doStop();
  {
    XLockGuard guard(*this);
    inputAudioDeviceID_ = deviceID;
  }
  const OSStatus status = updateDriverPrms();
  if (status == 0) {
    if (wasRunning) doStart();
  } else {
    ShowLocalizedAlert(kDeviceAlertTable, kInputDeviceRefused, status, nullptr, kOK);
    {
      XLockGuard guard(*this);
      inputAudioDeviceID_ = previous;
    }
    // The buffers were made for the refused device, so they have to be derived again for the
    // previous one before it can run.
    if (updateDriverPrms() == 0 && wasRunning) doStart();
  }
  startCheckingInputsActive();
  return status;
}

// Follows the same steps as doSetCurrentInputDevice, including the return to the previous device
// and the restart only if the driver was running.
OSStatus XAudioDriver::doSetCurrentOutputDevice(AudioObjectID deviceID) {
  const AudioObjectID previous = outputAudioDeviceID_;
  const bool wasRunning = isRunning();
  if (wasRunning) doStop();
  stopCheckingInputsActive();
  {
    XLockGuard guard(*this);
    outputAudioDeviceID_ = deviceID;
  }
  const OSStatus status = updateDriverPrms();
  if (status == 0) {
    if (wasRunning) doStart();
  } else {
    ShowLocalizedAlert(kDeviceAlertTable, kOutputDeviceRefused, status, nullptr, kOK);
    {
      XLockGuard guard(*this);
      outputAudioDeviceID_ = previous;
    }
    if (updateDriverPrms() == 0 && wasRunning) doStart();
  }
  startCheckingInputsActive();
  return status;
}

// Sets each device to itself, which derives the buffers and parameters anew and restarts a running
// driver. The output's turn comes only if the input's succeeded.
OSStatus XAudioDriver::doResetIODevices() {
  OSStatus err = doSetCurrentInputDevice(inputAudioDeviceID_);
  if (err == 0) err = doSetCurrentOutputDevice(outputAudioDeviceID_);
  if (err != 0) ReportError("XAudioDriver doResetIODevices", err);
  return err;
}

// ---- Device parameters ----

OSStatus XAudioDriver::updateDriverPrms() { return updateDriverPrms(inputAudioDeviceID_, outputAudioDeviceID_); }

// Derives the buffers, sizes and input state from the two devices. It stops a running driver and
// leaves it stopped; the caller has to start it again. Errors are reported and returned, not
// thrown.
OSStatus XAudioDriver::updateDriverPrms(AudioObjectID inputDeviceID, AudioObjectID outputDeviceID) {
  OSStatus err = 0;
  // The lock is taken by hand because it has to be released before the alerts are shown. This
  // records whether it is held, so an exception before lock() doesn't lead to an unlock.
  bool locked = false;
  // Alerts raised on the way wait until the lock is released: an open alert
  // must not keep the I/O cycle from running.
  ++alertDeferral_;
  try {
    if (isRunning()) doStop();
    deallocateAudioBuffers();
    lock();
    locked = true;

    // A device that is missing leaves its channels, maximum and rate at 0, and they go into the
    // allocation like that.
    uint32_t outputChannels = 0, outputMax = 0, inputChannels = 0, inputMax = 0;
    double outputRate = 0, inputRate = 0;
    if (Ref<XAudioDevice> output = audioDeviceByID(outputDeviceID)) {
      outputChannels = output->totalNumOfOutputChannels();
      audioBufferIOSize_ = output->audioBufferFrameSize();
      XAudioValueRange range;
      output->audioBufferFrameSizeRange(&range);
      audioBufferOutputMinSize_ = static_cast<uint32_t>(range.minimum);
      outputMax = static_cast<uint32_t>(range.maximum);
      outputRate = output->sampleRate();
    }
    // The input begins as inactive and has to earn its state: it needs a device with input
    // channels, and a rate equal to the output's.
    setInputIsActive(false);
    if (Ref<XAudioDevice> input = audioDeviceByID(inputDeviceID)) {
      inputChannels = input->totalNumOfInputChannels();
      if (inputChannels != 0) {
        XAudioValueRange range;
        input->audioBufferFrameSizeRange(&range);
        audioBufferInputMinSize_ = static_cast<uint32_t>(range.minimum);
        inputMax = static_cast<uint32_t>(range.maximum);
        inputRate = input->sampleRate();
        setInputIsActive(true);
      }
    }
    // The buffers are requested with the largest frame counts the devices allow, not with the
    // current ones.
    const OSStatus allocated = allocateAudioBuffers(inputChannels, outputChannels, inputMax, outputMax);
    // Only the low 16 bits count as an error. A status of 0x10000 passes, while 0x10005 is thrown,
    // with its full value.
    ThrowIf((allocated & 0xFFFF) != 0, allocated);
    // With the output at 44100 and the input at 48000, the input is switched off here, though its
    // buffers stay allocated.
    if (inputIsActive() && inputRate != outputRate) setInputIsActive(false);
    // Applies the preferred size and replaces the audioBufferIOSize_ read above with what the
    // output device then reports. It takes the lock a second time on this thread, so the lock has
    // to be recursive.
    setAudioBufferIOSize(defaultAudioBufferSize());
  } catch (const CXException& e) {
    err = e.GetCode();
  } catch (const std::bad_alloc&) {
    err = kCXErrMemFull;
  }
  if (err != 0) ReportError("XAudioDriver updateDriverPrms", err);
  // The order counts: first the lock is released, then the deferral ends, and only then can the
  // waiting alerts open.
  if (locked) unlock();
  --alertDeferral_;
  showDeferredAlerts();
  notifyMessage(kXAudioDriverCheckInputActive);
  return err;
}

// Shows the alert at once, or queues it while updateDriverPrms is at work. showDeferredAlerts
// sends the queued ones through here again.
void XAudioDriver::showDriverAlert(const std::string& message, const std::string& explanation) {
  if (alertDeferral_ > 0) {
    deferredAlerts_.push_back({message, explanation});
    return;
  }
  ShowLocalizedAlert(nullptr, message.c_str(), 0, explanation.empty() ? nullptr : explanation.c_str(), kOK);
}

void XAudioDriver::showDeferredAlerts() {
  // The deferral is a count, so with nested calls only the outermost one shows the alerts.
  if (alertDeferral_ > 0) return;
  std::vector<DeferredAlert> pending;
  // The queue is emptied before the first alert opens, so an alert added meanwhile can't disturb
  // the loop or be shown twice.
  pending.swap(deferredAlerts_);
  for (const DeferredAlert& a : pending) showDriverAlert(a.message, a.explanation);
}

// Asks the output device for the size and then takes over what the device reports. If 512 is
// refused and the device stays at 256, the user is told and 256 is stored. Without an output
// device the size becomes 0.
void XAudioDriver::setAudioBufferIOSize(uint32_t frames) {
  Ref<XAudioDevice> output = outputAudioDevice();
  if (output && output->setAudioBufferFrameSize(frames) != 0) {
    showDriverAlert(LocalizedString({}, "ERROR: it was not possible to set") + " " + std::to_string(frames) + " " +
                        LocalizedString({}, "as current value for the Audio Device audio buffer size."),
                    {});
  }
  {
    XLockGuard guard(*this);
    audioBufferIOSize_ = output ? output->audioBufferFrameSize() : 0;
  }
  // Needs the size stored just above, since the input device is brought to that value.
  syncIODeviceBufferSizes();
}

// ---- Switching devices ----

OSStatus XAudioDriver::switchToDevice(AudioObjectID inputDeviceID, AudioObjectID outputDeviceID, double sampleRate,
                                      bool notifyChanges) {
  try {
    stopCheckingInputsActive();
    // Must be worked out before the close: afterwards the output ID is 0 and
    // outputDeviceSampleRate would answer its fallback of 44100. A rate of 0 or less means the
    // devices keep theirs.
    const bool rateChanges = sampleRate > 0 && sampleRate != outputDeviceSampleRate();
    if (rateChanges && notifyChanges) notifyMessage(kXAudioDriverSampleRateWillChange);
    OSStatus err = doCloseDriver();
    ThrowIf(err != 0, err);
    {
      // Only after doCloseDriver, which sets both IDs to 0.
      XLockGuard guard(*this);
      inputAudioDeviceID_ = inputDeviceID;
      outputAudioDeviceID_ = outputDeviceID;
    }
    // Comes before updateDriverPrms, so that the two rates it compares are already the new ones.
    if (sampleRate > 0) setIOSampleRate(static_cast<float>(sampleRate));
    updateDriverPrms();
    err = addHardwareListeners();
    ThrowIf(err != 0, err);
    // Set before the start, so that a driver whose devices fail to start can still be closed.
    isOpened_ = true;
    if (notifyChanges) {
      // Listeners that were told of a coming rate change hear of the switch first and then that
      // the change is done.
      notifyMessage(kXAudioDriverSwitchToDevice);
      if (rateChanges) notifyMessage(kXAudioDriverSampleRateDidChange);
    }
    err = doStart();
    ThrowIf(err != 0, err);
    startCheckingInputsActive();
    return 0;
  } catch (const CXException& e) {
    ReportError("switchToDevice", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioDriver::switchToDevice(AudioObjectID inputDeviceID, AudioObjectID outputDeviceID, double sampleRate,
                                      uint32_t bufferSize, bool notifyChanges) {
  try {
    const OSStatus err = switchToDevice(inputDeviceID, outputDeviceID, sampleRate, notifyChanges);
    ThrowIf(err != 0, err);
    // Has to follow the switch, during which updateDriverPrms applies the default buffer size; set
    // earlier, this size would be overwritten.
    setAudioBufferIOSize(bufferSize);
    return 0;
  } catch (const CXException& e) {
    ReportError("switchToDevice", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioDriver::switchToDefaultDevice(bool notifyChanges) {
  if (!systemObject()) return kCXErrIErr;
  const AudioObjectID output = defaultOutputAudioDeviceID();
  const AudioObjectID input = defaultInputAudioDeviceID();
  Ref<XAudioDevice> device = audioDeviceByID(output);
  // The default output keeps its own rate. Passing it on makes setIOSampleRate bring a separate
  // input device to the same rate.
  const double rate = device ? device->sampleRate() : 44100.0;
  return switchToDevice(input, output, rate, notifyChanges);
}

// ---- Sample rates ----

double XAudioDriver::audioDeviceSampleRate(AudioObjectID deviceID, bool isInput) const {
  try {
    Ref<XAudioDevice> d = audioDeviceByID(deviceID);
    if (!d) return 44100.0;
    // The detour through float rounds the rate. Whole rates such as 44100 or 48000 come through
    // exactly, while a fraction near them is rounded to steps of 1/256.
    return static_cast<double>(static_cast<float>(d->sampleRate(isInput)));
  } catch (const CXException& e) {
    ReportError("XAudioDriver currentDeviceSampleRate", e.GetCode());
    return 44100.0;
  }
}

double XAudioDriver::inputDeviceSampleRate() const { return audioDeviceSampleRate(inputAudioDeviceID_, true); }

double XAudioDriver::outputDeviceSampleRate() const { return audioDeviceSampleRate(outputAudioDeviceID_, false); }

// True means the device is at the asked rate, also when it was there already and nothing was set.
// No device, or a rate it doesn't support, gives false.
bool XAudioDriver::setSampleRate(float rate, bool isInput) {
  const AudioObjectID id = isInput ? inputAudioDeviceID_ : outputAudioDeviceID_;
  if (id == 0) return false;
  Ref<XAudioDevice> d = audioDeviceByID(id);
  if (!d || !d->isValidNominalSampleRate(rate)) return false;
  if (static_cast<double>(rate) == d->sampleRate(isInput)) return true;
  XLockGuard guard(*this);
  return d->setSampleRate(rate) == 0;
}

bool XAudioDriver::setIOSampleRate(float rate) {
  // Held over both devices, while setSampleRate takes it again inside; this too relies on a
  // recursive lock.
  XLockGuard guard(*this);
  bool ok = setSampleRate(rate, false);
  // The input follows only if the output accepted the rate, and a device that serves both
  // directions is set once.
  if (ok && inputAudioDeviceID_ != outputAudioDeviceID_) ok = setSampleRate(rate, true);
  return ok;
}

// The output's rate leads. True also covers the cases with nothing to do: a missing device, one
// shared device or equal rates.
bool XAudioDriver::setInputToOutputSampleRate() {
  Ref<XAudioDevice> input = inputAudioDevice();
  Ref<XAudioDevice> output = outputAudioDevice();
  if (input && output && input != output) {
    const double outputRate = output->sampleRate();
    if (input->sampleRate() != outputRate) return input->setSampleRate(outputRate) == 0;
  }
  return true;
}

bool XAudioDriver::isValidSampleRate(double rate, bool isInput) const {
  Ref<XAudioDevice> d = isInput ? inputAudioDevice() : outputAudioDevice();
  return d && d->isValidNominalSampleRate(rate);
}
