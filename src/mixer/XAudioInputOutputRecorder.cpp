/*
 * Lets one recorder take either the inputs or the device channels of an output bus, with an atomic
 * flag choosing the path on each audio call. For the inputs the base class does the work; for the
 * outputs the monitoring path yields no frames and the driver's output blocks go to
 * recordDeviceOutput. The bus is held weakly and found by its ID through the docs list controller,
 * so the ID alone has no effect until that controller is set. Switching to the outputs forces the
 * mute on, and setMuted refuses to lift it while that source is chosen.
 */
#include "mixer/XAudioInputOutputRecorder.h"

#include <mutex>

#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

constexpr const char kRecordFromInputsKey[] = "recordFromInputs";
constexpr const char kBusIDKey[] = "audioOutputManagerBusID";
constexpr const char kFeedbackExplanation[] =
    "When recording the outputs, to avoid an audio feedback, it is not possible to monitor the incoming signal.";

std::string localized(std::string_view key) { return LocalizedString({}, std::string(key), ""); }

}  // namespace

XAudioInputOutputRecorder::XAudioInputOutputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx, int64_t busID)
    : XAudioInputRecorder(numOfChannels, numOfSendEfx) {
  setTitle(CfString::fromUTF8("Input Output Recorder"));
  audioOutputManagerBusID_ = busID;
  setSyncMode(0);
}

XAudioInputOutputRecorder::~XAudioInputOutputRecorder() = default;

Ref<XAudioOutputManager> XAudioInputOutputRecorder::audioOutputManager() const { return audioOutputManager_.lock(); }

// Leaves the audio driver first, while the base part is still intact.
void XAudioInputOutputRecorder::dispose() {
  setSignedToAudioDriver(false);
  XAudioInputRecorder::dispose();
}

void XAudioInputOutputRecorder::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioInputRecorder::setDocsListController(list);
  lookUpOutputManager();
}

void XAudioInputOutputRecorder::setAudioOutputManagerBusID(int64_t busID) {
  audioOutputManagerBusID_ = busID;
  // Without a list the ID is just stored; setDocsListController does the lookup later.
  if (docsListController()) lookUpOutputManager();
}

void XAudioInputOutputRecorder::lookUpOutputManager() {
  Ref<XAudioDocsListController> list = docsListController();
  // The sign test must precede the cast: -1 as uint64_t would become a huge index.
  audioOutputManager_ = (list && audioOutputManagerBusID_ >= 0)
                            ? list->audioOutputManagerByIndex(uint64_t(audioOutputManagerBusID_))
                            : Ref<XAudioOutputManager>();
  refreshDeviceChannels();
}

// Copies the bus routing into the table the audio thread reads. With redirections 2 and 3,
// recorder channels 0 and 1 take device channels 2 and 3; without a bus both get -1, which records
// silence.
void XAudioInputOutputRecorder::refreshDeviceChannels() {
  Ref<XAudioOutputManager> bus = audioOutputManager_.lock();
  for (uint32_t c = 0; c < 2; ++c) setDeviceChannel(c, bus ? bus->outputRedirection(c) : -1);
}

// Stops the transport before the source changes. Returning to the inputs leaves the mute as it is,
// and the broadcast goes out even when the value was already set.
void XAudioInputOutputRecorder::setRecordFromInputs(bool fromInputs) {
  if (fromInputs != recordFromInputs()) {
    doStop(true);
    bool mutedNow = false;
    {
      XLockGuard g(*this);
      recordFromInputs_.store(fromInputs, std::memory_order_release);
      if (!fromInputs && !muted()) {
        XAudioInputRecorder::setMuted(true);
        mutedNow = true;
      }
    }
    // Shown after the guard's scope ends, so this lock is not held while the user reads the alert.
    if (mutedNow)
      showAlert(localized("The recorder will be muted automatically."), 0, localized(kFeedbackExplanation),
                &muteWarningSuppressed_);
  }
  broadcastMessageToReceivers(kXAudioInputOutputRecorderRecFromInputsChanged);
}

void XAudioInputOutputRecorder::setMuted(bool m) {
  if (!m && !recordFromInputs()) {
    showAlert(localized("Sorry, the recorder must always be muted when recording the application outputs."), 0,
              localized(kFeedbackExplanation), &unmuteRefusalSuppressed_);
    return;
  }
  XAudioInputRecorder::setMuted(m);
}

// Unarmed, a play request becomes a stop.
void XAudioInputOutputRecorder::doPlay(int32_t direction) {
  if (!onRecording()) {
    doStop(false);
    return;
  }
  XAudioInputRecorder::doPlay(direction);
}

bool XAudioInputOutputRecorder::isValidMasterTransport(const XAudioTransportUser* sender) const {
  Ref<XAudioProjectDocument> project = audioProject();
  return project && project->isProjectMasterTransport(sender);
}

uint32_t XAudioInputOutputRecorder::fillOutputAudioBuffers(uint64_t position, uint32_t frames, float rate) {
  if (!recordFromInputs()) {
    // Clears the count too, so no frames from an earlier input block remain announced.
    setNumOfFramesIntoOutputBuffers(0);
    return 0;
  }
  return XAudioInputRecorder::fillOutputAudioBuffers(position, frames, rate);
}

OSStatus XAudioInputOutputRecorder::fillInAudioBuffers(uint64_t, const float* const* buffers, uint32_t channels,
                                                       uint32_t frames) {
  // In input mode the output block is ignored, so the take has a single source.
  if (!recordFromInputs()) recordDeviceOutput(buffers, channels, frames);
  return 0;
}

void XAudioInputOutputRecorder::encodeWithCoder(KeyedArchiver& coder) const {
  XAudioInputRecorder::encodeWithCoder(coder);
  coder.encodeInt32(kRecordFromInputsKey, recordFromInputs() ? 1 : 0);
  coder.encodeInt64(kBusIDKey, audioOutputManagerBusID_);
}

Ref<XAudioInputOutputRecorder> XAudioInputOutputRecorder::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioInputOutputRecorder> r = Ref<XAudioInputOutputRecorder>::adopt(new XAudioInputOutputRecorder(DecodeTag{}));
  if (!r->decodeInputRecorderWithCoder(coder)) return {};
  // A missing key means inputs. The flag starts true, so an archived 0 counts as a change and runs
  // the full switch, including the mute.
  r->setRecordFromInputs(coder.decodeInt64ForKey(kRecordFromInputsKey, 1) != 0);
  // Set directly, as the bus is looked up once the list controller arrives.
  r->audioOutputManagerBusID_ = coder.decodeInt64ForKey(kBusIDKey, 0);
  if (coder.failed()) return {};
  return r;
}

void XAudioInputOutputRecorder::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    XAudioInputRecorder::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
