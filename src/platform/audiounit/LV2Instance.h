#pragma once
// One running LV2 plug-in over lilv's shared host world: its audio, control
// and atom ports, run in blocks of at most kMaxBlockFrames, with its factory
// presets (sorted by label), its whole state as text, and MIDI delivered at
// frame 0 of the next block.
//
// Threads: open, presets and state on the main thread (the caller keeps them
// off a running block with its own lock); run and the MIDI drain on the
// render thread, without allocation. queueMidi may come from one thread at a
// time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LV2ControlInfo {
  uint32_t portIndex = 0;
  std::string symbol;
  std::string name;
  float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
  // Whether the plug-in declares the bound (the fallbacks above otherwise).
  bool hasMinimum = false, hasMaximum = false;
  // The port's kind as the plug-in declares it: an on/off value, whole
  // numbers only, one of the scale points only, a logarithmic scale.
  bool toggled = false, integer = false, enumeration = false, logarithmic = false;
  struct ScalePoint {
    float value = 0.0f;
    std::string label;
  };
  // Sorted by value.
  std::vector<ScalePoint> scalePoints;

  // The value the port may take: within the declared bounds, the default
  // for a value that is not a finite number.
  float admit(float value) const noexcept;
};

// Where the host's transport stands at the start of a block.
struct LV2Position {
  int64_t frame = 0;
  bool playing = false;
  double beat = 0.0;
  double beatsPerMinute = 120.0;
  float beatsPerBar = 4.0f;
  int32_t beatUnit = 4;
};

struct LV2PresetInfo {
  std::string uri;
  std::string label;
};

class LV2Instance {
public:
  static constexpr uint32_t kMaxBlockFrames = 1024;
  static constexpr uint32_t kMidiQueueCapacity = 128;

  // Null with the status when the plug-in is not installed (-50), does not
  // instantiate ('asrt') or asks for a feature the host does not give ('iErr').
  static std::unique_ptr<LV2Instance> open(const std::string& uri, double sampleRate, int32_t* status);
  ~LV2Instance();
  LV2Instance(const LV2Instance&) = delete;
  LV2Instance& operator=(const LV2Instance&) = delete;

  const std::string& uri() const noexcept { return uri_; }
  double sampleRate() const noexcept { return rate_; }
  uint32_t numOfAudioInputs() const noexcept { return static_cast<uint32_t>(audioIn_.size()); }
  uint32_t numOfAudioOutputs() const noexcept { return static_cast<uint32_t>(audioOut_.size()); }
  bool takesMidi() const noexcept { return midiIn_ >= 0; }
  // An atom input that accepts time:Position.
  bool takesTimePosition() const noexcept { return timeIn_ >= 0; }
  // kMaxBlockFrames floats per port.
  float* inputBuffer(uint32_t channel) noexcept { return inBuf_[channel].data(); }
  const float* outputBuffer(uint32_t channel) const noexcept { return outBuf_[channel].data(); }

  // Frames must not exceed kMaxBlockFrames. A sample the plug-in makes that
  // is not a finite number leaves as silence.
  void run(uint32_t frames) noexcept;
  // Deactivate and activate: the plug-in forgets its history.
  void reset();

  const std::vector<LV2ControlInfo>& controls() const noexcept { return controls_; }
  float controlValue(uint32_t control) const noexcept;
  // The value is admitted to the control's range first (LV2ControlInfo::admit).
  void setControlValue(uint32_t control, float value) noexcept;
  // -1 when no control has that symbol.
  int32_t controlIndex(const std::string& symbol) const;
  // Frames the plug-in reports on its latency port, 0 without one.
  uint32_t latency() const noexcept;

  const std::vector<LV2PresetInfo>& presets() const noexcept { return presets_; }
  bool applyPreset(uint32_t index);
  // The state (control ports and the plug-in's own properties) as Turtle;
  // empty on failure.
  std::string saveState();
  bool restoreState(const std::string& turtle);

  // Raw MIDI bytes (at most 3 per message, or a whole system-exclusive
  // message of at most 256 bytes); a full queue drops the new message.
  void queueMidi(const uint8_t* bytes, uint32_t size) noexcept;
  // Render thread: the transport sent as a time:Position object at frame 0
  // of every following block (before any MIDI), until cleared.
  void setPosition(const LV2Position& position) noexcept;
  void clearPosition() noexcept { hasPosition_ = false; }

  // For the plug-in's own editor (LV2UIHost): the lilv plug-in, the
  // instance's handle and descriptor, and the host's URID features. Main
  // thread only.
  const void* lilvPlugin() const noexcept;
  void* lv2Handle() const noexcept;
  const void* lv2Descriptor() const noexcept;
  static const void* const* hostFeatures() noexcept;
  // The host's lilv world (a LilvWorld).
  static void* sharedWorld() noexcept;

  struct Impl;

private:
  LV2Instance() = default;
  std::unique_ptr<Impl> impl_;
  std::string uri_;
  double rate_ = 44100.0;
  std::vector<uint32_t> audioIn_, audioOut_;
  std::vector<std::vector<float>> inBuf_, outBuf_;
  std::vector<LV2ControlInfo> controls_;
  std::vector<float> portValues_;  // one per port: controls and outputs
  int32_t latencyPort_ = -1;
  int32_t midiIn_ = -1;
  int32_t timeIn_ = -1;
  LV2Position position_;
  bool hasPosition_ = false;
  std::vector<LV2PresetInfo> presets_;

  struct MidiSlot {
    uint32_t size = 0;
    uint8_t bytes[256];
  };
  std::vector<MidiSlot> midi_;
  std::atomic<uint32_t> midiWrite_{0}, midiRead_{0};

  friend struct LV2InstanceAccess;
};
