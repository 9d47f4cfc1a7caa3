#pragma once
// The view in which the user picks the input and output devices, the
// channels used as left and right, the output sample rate and the I/O
// buffer size. It reads everything from the current audio driver and keeps
// no settings of its own; applying switches the driver, storing writes the
// driver's defaults for the next start.
//
// Every list entry carries a tag in its item data (Qt::UserRole): the
// device's object ID (-1 for "System"), the rate in Hz, the size in frames.

#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "platform/coreaudio/AudioHardwareTypes.h"

class QWidget;
class XAudioDevice;
class XAudioDriver;

class XAudioDriverSettingsGUI : public QObject {
public:
  static constexpr const char kNibName[] = "XAudioDriverSettingsGUI";
  static constexpr int64_t kSystemDeviceTag = -1;

  // The offered rates and I/O sizes, in list order.
  static const QStringList& sampleRateValues();
  static const QStringList& ioBufferSizeValues();

  // Channel list entries: 0 "None", 1 a separator, k + 2 channel k.
  static int32_t channelForEntry(int entryIndex);
  static int entryForChannel(int32_t channel, int numOfNames);

  explicit XAudioDriverSettingsGUI(QObject* parent = nullptr);
  ~XAudioDriverSettingsGUI() override;

  // Built on first use, then viewDidLoad. The controller owns it.
  QWidget* view();
  bool isViewLoaded() const { return !view_.isNull(); }

  void viewDidLoad();
  void updateAudioDevices();
  void updateIOSettings();

  // Actions of the entries (the chosen entry's index).
  void inputDevice(int entryIndex);
  void outputDevice(int entryIndex);
  void sampleRate(int entryIndex);

  // The driver's device for the chosen output entry (the default output
  // device for "System"); nil when there is none.
  Ref<XAudioDevice> outputAudioDevice();
  void applyAudioDevices();
  void switchToDevice(bool apply, bool store);

  // The controls. Setting a device list, or the rate list, wires its action.
  QComboBox* inputDevice() const { return inputDevice_; }
  void setInputDevice(QComboBox* c);
  QComboBox* outputDevice() const { return outputDevice_; }
  void setOutputDevice(QComboBox* c);
  QCheckBox* syncButton() const { return syncButton_; }
  void setSyncButton(QCheckBox* c) { syncButton_ = c; }
  QComboBox* inputChannelListL() const { return inputChannelListL_; }
  void setInputChannelListL(QComboBox* c) { inputChannelListL_ = c; }
  QComboBox* inputChannelListR() const { return inputChannelListR_; }
  void setInputChannelListR(QComboBox* c) { inputChannelListR_ = c; }
  QComboBox* outputChannelListL() const { return outputChannelListL_; }
  void setOutputChannelListL(QComboBox* c) { outputChannelListL_ = c; }
  QComboBox* outputChannelListR() const { return outputChannelListR_; }
  void setOutputChannelListR(QComboBox* c) { outputChannelListR_ = c; }
  QComboBox* outputSampleRate() const { return outputSampleRate_; }
  void setOutputSampleRate(QComboBox* c);
  QComboBox* ioBufferSizes() const { return ioBufferSizes_; }
  void setIoBufferSizes(QComboBox* c) { ioBufferSizes_ = c; }

  // The chosen entry's tag; 0 when nothing is chosen.
  static int64_t selectedTag(const QComboBox* list);

private:
  void loadView();
  // Chooses the first entry with that tag, or none.
  static void selectTag(QComboBox* list, int64_t tag);
  // The device ID a device list stands for; "System" gives the default.
  static AudioObjectID deviceIDForList(const QComboBox* list, const XAudioDriver& d, bool isInput);
  void fillDeviceList(QComboBox* list, const XAudioDriver* d, bool isInput);
  void fillChannelLists(QComboBox* left, QComboBox* right, const XAudioDriver& d, bool isInput);
  // With the sync box on, chooses the other list's entry of the same title.
  void syncDeviceList(const QComboBox* from, QComboBox* to);

  QPointer<QWidget> view_;
  QPointer<QComboBox> inputDevice_;
  QPointer<QComboBox> outputDevice_;
  QPointer<QCheckBox> syncButton_;
  QPointer<QComboBox> inputChannelListL_;
  QPointer<QComboBox> inputChannelListR_;
  QPointer<QComboBox> outputChannelListL_;
  QPointer<QComboBox> outputChannelListR_;
  QPointer<QComboBox> outputSampleRate_;
  QPointer<QComboBox> ioBufferSizes_;
  QMetaObject::Connection inputAction_;
  QMetaObject::Connection outputAction_;
  QMetaObject::Connection rateAction_;
};
