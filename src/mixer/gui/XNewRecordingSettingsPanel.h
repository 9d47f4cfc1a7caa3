#pragma once
// The panel that starts a new take of a recorder: its file name, channel
// layout (stereo or one of the three mono modes) and bit depth, preset from
// the recorder. OK hands them to the recorder's doNewFile (the current take
// goes into the project); Cancel changes nothing. It runs as a window-modal
// sheet of an owner window, or application-modal without one.
//
// Main thread only. The recorder is held weakly.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <string>

#include "platform/corefoundation/CfRef.h"

class XAudioFileRecorder;

class XNewRecordingSettingsPanel : public QDialog {
public:
  static constexpr int64_t kOK = 1000;
  static constexpr int64_t kCancel = 1001;

  explicit XNewRecordingSettingsPanel(QWidget* owner = nullptr);

  // The whole run. With an owner the sheet opens and this returns at once;
  // without one it returns after the modal run. Answers the panel of a
  // sheet (deleted when it ends), null otherwise.
  static XNewRecordingSettingsPanel* runXNewRecordingSettingsPanel(QWidget* ownerWindow,
                                                                   const Ref<XAudioFileRecorder>& recorder);

  int64_t response() const noexcept { return response_; }
  void setResponse(int64_t r) noexcept { response_ = r; }
  Ref<XAudioFileRecorder> audioFileRecorder() const;
  void setAudioFileRecorder(const Ref<XAudioFileRecorder>& recorder);
  QWidget* ownerWindow() const { return ownerWindow_; }
  void setOwnerWindow(QWidget* w) { ownerWindow_ = w; }

  void okButton();
  void cancelButton();
  std::string newFileName() const;
  int32_t newBitDepth() const;
  int32_t newMixMode() const;
  // The bit-depth item shown for a recorder's depth.
  static int bitDepthIndex(int32_t bitDepth);

  QLineEdit* fileName() const { return fileName_; }
  QComboBox* stereoMono() const { return stereoMono_; }
  QComboBox* bitDepth() const { return bitDepth_; }

private:
  void windowDidLoad();

  int64_t response_ = kCancel;
  WeakRef<XAudioFileRecorder> audioFileRecorder_;
  QPointer<QWidget> ownerWindow_;
  QPointer<QLineEdit> fileName_;
  QPointer<QComboBox> stereoMono_, bitDepth_;
  QPointer<QWidget> container1_, container2_, container3_;
};
