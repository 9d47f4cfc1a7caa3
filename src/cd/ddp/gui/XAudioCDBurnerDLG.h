#pragma once
// The modal window of a burn: the CD writer and speed pop-ups, the status
// and progress lines with their bar, Eject, Burn and Cancel (titled Abort
// while burning). It holds nothing of its own: it shows what the burner
// holds, refreshes on the burner's notifications and hands every action to
// the burner.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <string>

#include "cd/ddp/XAudioCDBurnerDialog.h"

class XAudioCDBurner;

class XAudioCDBurnerDLG : public XAudioCDBurnerDialog {
public:
  static constexpr int kProgressBarMaximum = 1000;

  explicit XAudioCDBurnerDLG(const std::string& interfaceFile = "XAudioCDBurnerDLG");
  ~XAudioCDBurnerDLG() override;
  // Installs this dialog as the one the burner makes.
  static void install();

  bool hasWindow() const override { return window_ != nullptr; }
  void setAudioCDBurner(XAudioCDBurner* burner) override;
  void runModal() override;
  void stopModal() override;
  void close() override;

  void windowDidLoad();
  void updateGUIToAudioCDBurnerStatus();
  void updateDeviceCntrl();
  void updateSpeedCntrl();
  void updateMainText();
  void updateProgressBar();
  void updateButtonsState();

  // Actions.
  void deviceCntrl();
  void speedCntrl();
  void ejectBtn();
  void cancel();
  void burn();

  QDialog* window() const { return window_; }
  QLabel* mainText() const { return mainText_; }
  QLabel* progressText() const { return progressText_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QComboBox* deviceCntrlPopUp() const { return deviceCntrl_; }
  QComboBox* speedCntrlPopUp() const { return speedCntrl_; }
  QPushButton* ejectButton() const { return ejectBtn_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* burnButton() const { return burn_; }
  XAudioCDBurner* audioCDBurner() const { return audioCDBurner_; }

private:
  void loadWindow();

  QPointer<QDialog> window_;
  QPointer<QLabel> mainText_, progressText_;
  QPointer<QProgressBar> progressBar_;
  QPointer<QComboBox> deviceCntrl_, speedCntrl_;
  QPointer<QPushButton> ejectBtn_, cancel_, burn_;
  XAudioCDBurner* audioCDBurner_ = nullptr;
  bool updating_ = false;
};
