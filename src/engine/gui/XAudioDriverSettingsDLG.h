#pragma once
// A modal window hosting the driver settings view, with a check box to save
// the choice as the default. Close switches the driver to the chosen
// devices (and saves them when the box is on); Cancel leaves the driver be.

#include <QCheckBox>
#include <QDialog>
#include <QObject>
#include <QPushButton>
#include <QPointer>
#include <memory>

class XAudioDriverSettingsGUI;

class XAudioDriverSettingsDLG : public QObject {
public:
  static constexpr const char kNibName[] = "XAudioDriverSettingsDLG";

  // Shows the dialog and returns once it is closed.
  static void runXAudioDriverSettingsDLG();

  XAudioDriverSettingsDLG();
  ~XAudioDriverSettingsDLG() override;

  // Built on first use, then windowDidLoad.
  QDialog* window();
  void windowDidLoad();

  // Actions of the two buttons.
  void close();
  void cancel();

  QCheckBox* saveDefaultButton() const { return saveDefaultButton_; }
  void setSaveDefaultButton(QCheckBox* b) { saveDefaultButton_ = b; }
  QWidget* settingsContainer() const { return settingsContainer_; }
  void setSettingsContainer(QWidget* w) { settingsContainer_ = w; }
  // Whether the dialog's modal run is under way.
  bool session() const { return session_; }
  void setSession(bool running) { session_ = running; }
  XAudioDriverSettingsGUI* audioDriverSettingsGUI() const { return audioDriverSettingsGUI_.get(); }
  void setAudioDriverSettingsGUI(std::unique_ptr<XAudioDriverSettingsGUI> gui);

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

private:
  // Ends the modal run, if any, and takes the window off the screen.
  void stopModal(int result);

  QPointer<QDialog> window_;
  QPointer<QCheckBox> saveDefaultButton_;
  QPointer<QWidget> settingsContainer_;
  QPointer<QPushButton> closeButton_;
  QPointer<QPushButton> cancelButton_;
  bool session_ = false;
  std::unique_ptr<XAudioDriverSettingsGUI> audioDriverSettingsGUI_;
};
