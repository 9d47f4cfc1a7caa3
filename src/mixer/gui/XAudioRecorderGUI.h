#pragma once
// The control view of a recorder: record (arm and standby, or end with the
// keep-or-discard question), new file through the settings panel, next
// file; the take's name, format, the free recording time and the time since
// the last marker, kept current from the recorder's messages; on top of the
// transport controls of a transport user.
//
// Main thread only. The recorder is held weakly.

#include <QLabel>
#include <QPointer>

#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioTransportUserGUI.h"

class QBoxLayout;
class XAudioFileRecorder;

class XAudioRecorderGUI : public XAudioTransportUserGUI {
public:
  XAudioRecorderGUI() = default;

  // Makes the transport and recorder controls in `parent`, then awakeFromNib.
  void buildControls(QWidget* parent);

  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  Ref<XAudioFileRecorder> audioFileRecorder() const;

  void updateAudioRecorderGUI();
  void updateRecPartialTime();
  void updateButtonsState() override;

  void recButton(QObject* sender);
  void saveButton(QObject* sender);
  void newFile(QObject* sender);
  void nextFile(QObject* sender);

  XToggleButton* recButton() const { return recButton_; }
  XToggleButton* saveButton() const { return saveButton_; }
  XButton* fileNewButton() const { return fileNewButton_; }
  XButton* fileNextButton() const { return fileNextButton_; }
  QLabel* recFileName() const { return recFileName_; }
  QLabel* recFileFormat() const { return recFileFormat_; }
  QLabel* recTimeOnHD() const { return recTimeOnHD_; }
  QLabel* recPartialTime() const { return recPartialTime_; }

protected:
  ~XAudioRecorderGUI() override = default;
  // The rows a subclass adds under the recorder's own, before awakeFromNib.
  virtual void buildExtraControls(QBoxLayout*) {}
  // True when the message comes from the bound recorder itself.
  bool isFromOwnRecorder(const CfRef& controller) const;

private:
  QPointer<XToggleButton> recButton_, saveButton_;
  QPointer<XButton> fileNewButton_, fileNextButton_;
  QPointer<QLabel> recFileName_, recFileFormat_, recTimeOnHD_, recPartialTime_;
};
