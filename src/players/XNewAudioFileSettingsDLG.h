#pragma once
// The sheet that asks for the name and format of a new file made from the
// player's file (the duplicate). The editor GUI registers the factory that
// builds the real sheet; the model sees only the values it reads back.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/corefoundation/CfRef.h"

class XNewAudioFileSettingsDLG : public CfObject {
public:
  using Factory = std::function<Ref<XNewAudioFileSettingsDLG>()>;
  // Null removes the factory.
  static void setFactory(Factory factory);
  // A new sheet, or null when no factory is registered; without the
  // as-the-source option its menus offer only real values.
  static Ref<XNewAudioFileSettingsDLG> create(bool withAsSourceOption = true);

  // The sheet's menus identify their items by tag; values are signed,
  // -1 meaning as the source (and a negative bit depth float samples).
  // Preset rates: 0 as the source, 2 8000, 3 16000, 4 22050, 5 32000,
  // 6 44100, 7 48000, 8 96000, 9 192000; any other tag as the source.
  static int32_t sampleRateForTag(int tag) noexcept;
  // The tag of a rate; 6 (44100) for a rate without one.
  static int tagForSampleRate(int32_t rate) noexcept;
  // Bit depths: 0 as the source, 1 24, 2 8, 3 16, 4 24, 5 32, 6 32-bit
  // float, 7 64, 8 64-bit float; any other tag 24.
  static int32_t bitDepthForTag(int tag) noexcept;
  // The tag of a depth; 4 (24) for a depth without one.
  static int tagForBitDepth(int32_t bits) noexcept;
  // Channels: 0 as the source, 2 one, 3 two; any other tag as the source.
  static int32_t numOfChannelsForTag(int tag) noexcept;
  static int tagForNumOfChannels(int32_t channels) noexcept;
  // Rates typed by the user are kept to 8000-192000 Hz.
  static int32_t clampedSampleRate(int64_t rate) noexcept;

  // Whether the menus offer the as-the-source items (set before showing).
  virtual void setWithAsSourceOption(bool on) { (void)on; }

  // The window the sheet is shown on (the project window); may be null.
  virtual void setSheetOwner(const CfRef& owner) = 0;
  virtual std::string fileName() const = 0;
  virtual void setFileName(const std::string& name) = 0;
  // -1 keeps the source's value; a negative bit depth below -1 is floating point.
  virtual int32_t numOfChannelsValue() const = 0;
  virtual int32_t bitDepthValue() const = 0;
  virtual int32_t sampleRateValue() const = 0;
  // The values the sheet opens with (-1: the source's); sheets that choose
  // their own start values ignore them.
  virtual void setSampleRateValue(int32_t value) { (void)value; }
  virtual void setBitDepthValue(int32_t value) { (void)value; }
  virtual void setNumOfChannelsValue(int32_t value) { (void)value; }
  // 1000 OK, 1001 Cancel.
  virtual int response() const = 0;
  // Shows the sheet; the completion runs once, now or later, with the response.
  virtual void beginSheet(std::function<void(int response)> completion) = 0;

protected:
  ~XNewAudioFileSettingsDLG() override = default;
};
