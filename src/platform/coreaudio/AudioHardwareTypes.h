#pragma once
// Plain types of the audio hardware layer: object IDs, property addresses,
// interleaved I/O buffer lists, time stamps and the two callback signatures.

#include <cstdint>

#include "platform/foundation/StatusException.h"

using AudioObjectID = uint32_t;
using AudioDeviceIOProcID = uint32_t;  // 0 = no registration

inline constexpr AudioObjectID kAudioObjectUnknown = 0;
inline constexpr AudioObjectID kAudioObjectSystemObject = 1;
inline constexpr AudioObjectID kAudioNullDeviceID = 2;

inline constexpr uint32_t kAudioScopeGlobal = static_cast<uint32_t>(FourCharCode("glob"));
inline constexpr uint32_t kAudioScopeInput = static_cast<uint32_t>(FourCharCode("inpt"));
inline constexpr uint32_t kAudioScopeOutput = static_cast<uint32_t>(FourCharCode("outp"));

inline constexpr uint32_t kAudioHardwarePropertyDevices = static_cast<uint32_t>(FourCharCode("dev#"));
inline constexpr uint32_t kAudioDevicePropertyNominalSampleRate = static_cast<uint32_t>(FourCharCode("nsrt"));
inline constexpr uint32_t kAudioDevicePropertyBufferFrameSize = static_cast<uint32_t>(FourCharCode("fsiz"));

// Status codes of the hardware layer.
inline constexpr OSStatus kAudioHardwareBadDeviceError = FourCharCode("!dev");
inline constexpr OSStatus kAudioHardwareIllegalOperationError = FourCharCode("nope");
inline constexpr OSStatus kAudioHardwareUnspecifiedError = FourCharCode("what");
inline constexpr OSStatus kAudioDeviceUnsupportedFormatError = FourCharCode("!dat");

struct AudioObjectPropertyAddress {
  uint32_t selector = 0;
  uint32_t scope = kAudioScopeGlobal;
  uint32_t element = 0;
};

// Host time is steady_clock nanoseconds; sample time counts frames since start.
struct AudioTimeStamp {
  uint64_t hostTime = 0;
  double sampleTime = 0;
};

// One interleaved buffer of 32-bit float samples.
struct AudioBuffer {
  uint32_t numberChannels = 0;
  uint32_t dataByteSize = 0;
  void* data = nullptr;
};

// Devices here deliver one buffer per direction; the list keeps room for more
// so callers walk it as a list.
struct AudioBufferList {
  static constexpr uint32_t kMaxBuffers = 4;
  uint32_t numberBuffers = 0;
  AudioBuffer buffers[kMaxBuffers];
};

using AudioDeviceIOProc = OSStatus (*)(AudioObjectID device, const AudioTimeStamp* now,
                                       const AudioBufferList* inputData, const AudioTimeStamp* inputTime,
                                       AudioBufferList* outputData, const AudioTimeStamp* outputTime, void* clientData);

using AudioObjectPropertyListenerProc = OSStatus (*)(AudioObjectID object, uint32_t numberAddresses,
                                                     const AudioObjectPropertyAddress* addresses, void* clientData);
