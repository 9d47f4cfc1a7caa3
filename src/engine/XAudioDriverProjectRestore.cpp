// A project remembers its devices, sample rate and I/O buffer size; opening
// it switches back to them, asks before changing the output rate, and falls
// back to the system's default devices when a saved one is not connected.

#include <cmath>
#include <string>

#include "audiofile/XUndoStateValues.h"
#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {

constexpr const char kRestoreKey[] = "XAudioDriver";
constexpr const char kInputModelUIDKey[] = "inputModelUID";
constexpr const char kOutputModelUIDKey[] = "outputModelUID";
constexpr const char kInputDeviceNameKey[] = "inputDeviceName";
constexpr const char kOutputDeviceNameKey[] = "outputDeviceName";
constexpr const char kBufferSizeKey[] = "bufferSize";
constexpr const char kSampleRateKey[] = "sampleRate";
constexpr const char kBusRestoresKey[] = "audioOutputManagersProjectRestores";
constexpr const char kInputDeviceIDKey[] = "inputAudioDeviceID";

constexpr uint32_t kFallbackBufferSize = 512;
constexpr int64_t kLargestRestoredBufferSize = 4096;

constexpr const char kRateQuestion[] =
    "The current sample rate value of the audio output device (%ld) is different from the sample rate value saved "
    "in the project (%ld). Do you wish to switch the sample rate to the saved value?";

// The two texts of one alert. projectRestore points at one of the constants below, or at none if
// no device is missing.
struct MissingDeviceAlert {
  const char* message;
  const char* explanation;
};

constexpr MissingDeviceAlert kOutputMissing{
    "WARNING: it was not possible to assign the saved output device, it is not connected or not responding",
    "The system default output devices will be used."};
constexpr MissingDeviceAlert kBothMissing{
    "WARNING: it was not possible to assign the saved input and output devices, they are not connected or not "
    "responding",
    "The system default input and output devices will be used."};
constexpr MissingDeviceAlert kInputMissing{
    "WARNING: it was not possible to assign the saved input device, it is not connected or not responding",
    "The system default input devices will be used."};
constexpr MissingDeviceAlert kNoInputDevice{"WARNING: there is no audio input device connected to the system",
                                            "Inputs will be disabled."};

// The localised text with each "%ld" replaced in turn; the text never acts as a format.
std::string withNumbers(std::string text, long first, long second) {
  const long values[] = {first, second};
  // The search goes on behind each inserted number. With 48000 and 44100, "from %ld to %ld"
  // becomes "from 48000 to 44100".
  size_t from = 0;
  for (long v : values) {
    const size_t at = text.find("%ld", from);
    // A translation with fewer placeholders is fine; the numbers left over are dropped.
    if (at == std::string::npos) break;
    const std::string number = std::to_string(v);
    text.replace(at, 3, number);
    from = at + number.size();
  }
  return text;
}

// The UID entry is always written, empty if there is no device. The name is added only when the
// device has one.
void putDevice(CfDictionary& dict, const Ref<XAudioDevice>& device, const char* uidKey, const char* nameKey) {
  dict.setObject(uidKey, CfString::fromUTF8(device ? device->modelUID() : std::string()));
  if (device) {
    const std::string name = device->deviceName();
    if (!name.empty()) dict.setObject(nameKey, CfString::fromUTF8(name));
  }
}

}  // namespace

// Collects the state in a dictionary of its own and stores it in the project's under one key.
// Where no device is in use, the system's default device is saved instead.
bool XAudioDriver::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<XAudioDevice> input = inputAudioDevice();
    if (!input) input = audioDeviceByID(defaultInputAudioDeviceID());
    Ref<XAudioDevice> output = outputAudioDevice();
    if (!output) output = audioDeviceByID(defaultOutputAudioDeviceID());

    Ref<CfDictionary> mine = CfDictionary::make();
    putDevice(*mine, input, kInputModelUIDKey, kInputDeviceNameKey);
    putDevice(*mine, output, kOutputModelUIDKey, kOutputDeviceNameKey);
    mine->setObject(kBufferSizeKey, CfNumber::fromInt64(audioBufferIOSize_, CfNumberType::SInt32));
    const double rate = output ? output->sampleRate() : 0.0;
    // The rate is saved as a whole number, so 44100.5 becomes 44100. Without an output device it
    // is 0, which projectRestore takes as no rate to restore.
    mine->setObject(kSampleRateKey, CfNumber::fromInt64(static_cast<int64_t>(std::trunc(rate))));

    // One entry for each bus, in the order of the driver's bus list; the entries carry no number
    // of their own.
    Ref<CfArray> buses = CfArray::make();
    for (const Ref<XAudioOutputManager>& bus : audioOutputManagerList()) {
      Ref<CfDictionary> busState = CfDictionary::make();
      bus->prepareProjectRestore(*busState, nullptr);
      buses->appendObject(busState);
    }
    mine->setObject(kBusRestoresKey, buses);
    // Comes last, so an exception on the way leaves the project's dictionary without a half-filled
    // entry.
    dict.setObject(kRestoreKey, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioDriver prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    return false;
  }
}

// Settles the devices, buffer size and rate first, asking the user where needed, and only then
// switches once with all of them. Until that switch the driver keeps its present devices.
bool XAudioDriver::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = xundostate::entry(dict, kRestoreKey);
    // Without an entry for the driver, the default devices are used, but the restore still counts
    // as failed.
    if (!mine) {
      ReportError("XAudioDriver projectRestore", kCXErrIErr);
      switchToDefaultDevice(false);
      xundostate::fail(error, kCXErrIErr, "Unknown Error");
      return false;
    }
    const bool hadInput = xundostate::integer(*mine, kInputDeviceIDKey) != 0;

    const Ref<CfString> outputUIDText = xundostate::text(*mine, kOutputModelUIDKey);
    const std::string outputUID = outputUIDText ? outputUIDText->toUTF8() : std::string();
    // A missing text is passed as null, which the lookup reports and answers with no device, just
    // as for a device that isn't connected.
    Ref<XAudioDevice> output = audioDeviceByModelUID(false, outputUIDText ? &outputUID : nullptr);
    const AudioObjectID outputID = output ? output->audioObjectID() : defaultOutputAudioDeviceID();

    const Ref<CfString> inputUIDText = xundostate::text(*mine, kInputModelUIDKey);
    const std::string inputUID = inputUIDText ? inputUIDText->toUTF8() : std::string();
    Ref<XAudioDevice> input = audioDeviceByModelUID(true, inputUIDText ? &inputUID : nullptr);
    const AudioObjectID defaultInput = defaultInputAudioDeviceID();
    AudioObjectID inputID = 0;
    if (input)
      inputID = input->audioObjectID();
    else if (hadInput)
      inputID = defaultInput;

    // A missing output is looked at first: its alert depends on whether the saved input was found.
    // At most one alert is shown.
    const MissingDeviceAlert* alert = nullptr;
    if (!output)
      alert = input ? &kOutputMissing : &kBothMissing;
    else if (!input && hadInput)
      alert = defaultInput != 0 ? &kInputMissing : &kNoInputDevice;
    if (alert) ShowLocalizedAlert(nullptr, alert->message, 0, alert->explanation, "OK");

    const int64_t savedSize = xundostate::integer(*mine, kBufferSizeKey);
    // Sizes from 1 to 4096 are taken as saved. A missing or negative size, or one such as 8192,
    // becomes 512.
    const uint32_t bufferSize = savedSize <= 0 || savedSize > kLargestRestoredBufferSize
                                    ? kFallbackBufferSize
                                    : static_cast<uint32_t>(savedSize);

    // A rate of 0 tells switchToDevice to leave the device's rate alone. It stays 0 for a project
    // that has none saved.
    double rate = 0;
    if (mine->objectForKey(kSampleRateKey)) {
      rate = xundostate::real(*mine, kSampleRateKey);
      if (rate > 0) {
        Ref<XAudioDevice> chosen = audioDeviceByID(outputID);
        // Read from the device about to be used, which need not be the one in use now. The
        // question comes up only if its rate differs from the saved one.
        const double current = chosen ? chosen->sampleRate() : 0.0;
        if (current != rate) {
          const std::string question = withNumbers(LocalizedString({}, kRateQuestion, kRateQuestion),
                                                   static_cast<long>(current), static_cast<long>(rate)) +
                                       "\n\n";
          const int answer = ShowAlertWithErrorID(question.c_str(), nullptr, 0, LocalizedString({}, "Switch").c_str(),
                                                  LocalizedString({}, "Don't").c_str(), nullptr);
          // Any answer but the first button keeps the device's current rate; the devices and the
          // buffer size are restored all the same.
          if (answer != kAlertFirstButtonReturn) rate = 0;
        }
      }
    }
    // The false holds back the messages about the switch and the rate change. A failed switch
    // makes the restore return false without filling in the error.
    return switchToDevice(inputID, outputID, rate, bufferSize, false) == 0;
  } catch (const CXException& e) {
    ReportError("XAudioDriver projectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    return false;
  }
}
