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
  // A new sheet, or null when no factory is registered.
  static Ref<XNewAudioFileSettingsDLG> create();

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
