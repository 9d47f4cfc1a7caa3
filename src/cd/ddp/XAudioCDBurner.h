#pragma once
// Burns an audio CD from one file holding the whole disc, the disc's CD-Text
// record and the layout's CD tracks, through its own modal burn dialog.
// The burner holds one CD writer exclusively and follows its media as a
// status (0 no writer, 1 no usable disc, 2 disc in transition, 3 blank disc
// ready, 4 burning) with texts and the writing speeds the disc allows; every
// change is posted on the default notification centre for the dialog.

#include <memory>
#include <string>
#include <vector>

#include "core/XError.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/discrecording/DRBurn.h"
#include "platform/foundation/NotificationCenter.h"

class QWidget;
class XAudioCDTextRecord;
class XAudioCDTrack;
class XAudioCDBurnerDialog;
class XAudioCDBurnerTrack;

inline constexpr const char kXAudioCDBurnerRebuildDeviceList[] = "kXAudioCDBurnerRebuildDeviceList";
inline constexpr const char kXAudioCDBurnerDeviceChanged[] = "kXAudioCDBurnerDeviceChanged";
inline constexpr const char kXAudioCDBurnerBurningSpeedChanged[] = "kXAudioCDBurnerBurningSpeedChanged";
inline constexpr const char kXAudioCDBurnerStatusChanged[] = "kXAudioCDBurnerStatusChanged";
inline constexpr const char kXAudioCDBurnerUpdateStatusText[] = "kXAudioCDBurnerUpdateStatusText";
inline constexpr const char kXAudioCDBurnerUpdateProgress[] = "kXAudioCDBurnerUpdateProgress";
inline constexpr const char kXAudioCDBurnerBurnDidStart[] = "kXAudioCDBurnerBurnDidStart";
inline constexpr const char kXAudioCDBurnerBurnDidEnd[] = "kXAudioCDBurnerBurnDidEnd";

class XAudioCDBurner : public CfObject {
public:
  static constexpr int64_t kNotFound = INT64_MAX;
  static constexpr size_t kMaxTracks = 99;
  static constexpr uint64_t kMinTrackBlocks = 300;

  // init: builds the writer list, makes the first writer current and starts
  // listening to the service.
  XAudioCDBurner();

  // False (with the error) when the file does not exist, a record or the
  // list is missing, or a burn of the run failed or was aborted; true when
  // every burn of the run was written.
  virtual bool burn(const CfURL* audioDataURL, const XAudioCDTextRecord* audioCDDiscInfo,
                    const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, QWidget* window, Ref<XError>* error);

  // Writers.
  void buildDevicesArray();
  std::vector<std::string> deviceNameList() const;
  const Ref<DRDevice>& currentDevice() const noexcept { return currentDevice_; }
  Ref<DRDevice> deviceByIndex(int64_t index) const;
  int64_t currentDeviceIndex() const;
  bool setCurrentDeviceByIndex(int64_t index);
  OSStatus resetDrBurn();
  const std::vector<Ref<DRDevice>>& devices() const noexcept { return devices_; }
  const Ref<DRBurn>& drBurn() const noexcept { return drBurn_; }

  // Status.
  void updateStatus();
  int64_t status() const noexcept { return status_; }
  void setMainStatusDescriptor(const std::string& text);
  void updateProgress(const std::string& text, float percentage);
  const std::string& mainStatusDescriptor() const noexcept { return mainStatusDescriptor_; }
  const std::string& progressStatusDescriptor() const noexcept { return progressStatusDescriptor_; }
  float progressPercentage() const noexcept { return progressPercentage_; }

  // Capabilities of a writer.
  static bool deviceCanWriteISRC(DRDevice* device);
  static bool deviceCanWriteCDTEXT(DRDevice* device);
  bool deviceContainsBlankMedia(DRDevice* device);
  bool deviceIsBecomingReady(DRDevice* device);

  // Speeds, in whole CD-speed units.
  void updateBurningSpeeds();
  const std::vector<float>& burningSpeeds() const noexcept { return burningSpeeds_; }
  int64_t currentBurningSpeedCDXValue() const;
  int64_t currentBurningSpeedIndex() const;
  bool setCurrentBurningSpeedByIndex(int64_t index);
  float preferredBurningSpeed() const noexcept { return preferredBurningSpeed_; }

  void eject();
  bool canEject();
  bool canBurn() const noexcept { return status_ == 3; }
  bool isBurning() const noexcept { return burning_; }
  bool windowShouldClose() const noexcept { return !burning_; }

  // Service events.
  void deviceAppeared(const Notification& n);
  void deviceDisappeared(const Notification& n);
  void deviceStatusChanged(const Notification& n);
  void burnStatusChanged(const Notification& n);

  // Burning.
  void startBurn();
  OSStatus setupDRBurnProperties(DRBurn* burn, const XAudioCDTextRecord* audioCDDiscInfo,
                                 const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo);
  // Null after a report when the tracks do not fit the file.
  std::unique_ptr<std::vector<Ref<DRTrack>>> createTracks(const CfURL* audioDataURL,
                                                          const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo);
  void doneBurning();
  void burnFailed(const std::string& failure);
  void abortBurn();
  void stopBurning();
  void cancel();

  static bool burnCDTexts();
  static void setBurnCDTexts(bool on);
  static bool isValidISRC(const std::string& text, bool incomplete);

  OSStatus errorCode() const noexcept { return errorCode_; }
  const std::string& errorDescriptor() const noexcept { return errorDescriptor_; }
  XAudioCDBurnerDialog* audioCDBurnerDLG() const noexcept { return audioCDBurnerDLG_.get(); }
  const Ref<CfURL>& audioDataURL() const noexcept { return audioDataURL_; }

  // Answers to the service's standard set-up and progress panels.
  bool setupPanelDeviceCouldBeTarget(DRDevice* device) const;
  bool setupPanelDeviceContainsSuitableMedia(DRDevice* device, std::string* prompt);
  void setupPanelDidEnd(int returnCode);
  void progressPanelWillBegin();
  void progressPanelDidFinish();
  bool progressPanelBurnDidFinish(DRBurn* burn);
  bool setupPanelHidden() const noexcept { return setupPanelHidden_; }

protected:
  ~XAudioCDBurner() override;

private:
  void setStatus(int64_t value);
  void post(const char* name);
  void dropCurrentDevice();

  Ref<DRDevice> currentDevice_;
  bool burning_ = false;
  float progressPercentage_ = 0.0f;
  OSStatus errorCode_ = 0;
  float preferredBurningSpeed_ = 4.0f;
  int64_t status_ = 0;
  std::string mainStatusDescriptor_, progressStatusDescriptor_;
  std::unique_ptr<XAudioCDBurnerDialog> audioCDBurnerDLG_;
  std::vector<Ref<DRDevice>> devices_;
  bool devicesBuilt_ = false;
  Ref<DRBurn> drBurn_;
  Ref<XAudioCDTextRecord> audioCDDiscInfo_;
  std::vector<Ref<XAudioCDTrack>> cdTracksinfo_;
  Ref<CfURL> audioDataURL_;
  std::string errorDescriptor_;
  std::vector<float> burningSpeeds_;
  bool setupPanelHidden_ = false;
};
