// The driver settings dialog, run modally and driven as a person would.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "DriverGuiFixture.h"
#include "engine/gui/XAudioDriverSettingsDLG.h"
#include "engine/gui/XAudioDriverSettingsGUI.h"

using brevtest::choose;

namespace {

// Drives the modal settings dialog from within its own event loop and then checks what the driver
// and the stored settings kept. The helper arms a callback, runs the dialog, and the callback
// finds the widgets by object name, picks the null device and presses a button. The fixture has
// already opened a fresh driver on JACK with reset settings, so a move to the null device or a
// stored UID must come from the dialog. The last test builds the window without running it.
class DriverSettingsDialog : public brevtest::DriverGuiTest {
protected:
  // Opens the dialog, picks the null device in both lists, sets the check
  // box and presses `button`; answers what the dialog showed.
  struct Seen {
    bool hostsTheView = false;
    QString boxTitle;
    bool modal = false;
  };
  Seen runChoosingNullDevice(bool saveAsDefault, const char* button) {
    Seen seen;
    // Armed before the run call below, which holds the test until the dialog closes. The callback
    // writes into seen by reference during that call.
    brevtest::whenModal([&](QWidget* w) {
      auto* dlg = qobject_cast<QDialog*>(w);
      // A failed ASSERT in here leaves the callback alone; whenModal then rejects the dialog, so
      // the run call still returns.
      ASSERT_TRUE(dlg);
      seen.modal = dlg->isModal();
      auto* container = dlg->findChild<QWidget*>("settingsContainer");
      ASSERT_TRUE(container);
      seen.hostsTheView = container->findChild<QWidget*>(XAudioDriverSettingsGUI::kNibName) != nullptr;
      auto* input = dlg->findChild<QComboBox*>("inputDevice");
      auto* output = dlg->findChild<QComboBox*>("outputDevice");
      auto* box = dlg->findChild<QCheckBox*>("saveDefaultButton");
      auto* press = dlg->findChild<QPushButton*>(button);
      ASSERT_TRUE(input && output && box && press);
      seen.boxTitle = box->text();
      choose(input, nullTitle);
      choose(output, nullTitle);
      // Clicks near the left edge, where the indicator sits: a check box ignores clicks outside
      // its indicator and label, so the middle of a wide box could miss.
      if (saveAsDefault) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
      // With saveAsDefault false this also proves that the box starts unchecked.
      ASSERT_EQ(box->isChecked(), saveAsDefault);
      QTest::mouseClick(press, Qt::LeftButton);
    });
    XAudioDriverSettingsDLG::runXAudioDriverSettingsDLG();
    return seen;
  }
};

TEST_F(DriverSettingsDialog, CancelLeavesTheDriversDevicesAndTheStoredSettings) {
  const Seen seen = runChoosingNullDevice(false, "cancelButton");
  EXPECT_TRUE(seen.hostsTheView);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.boxTitle, "Save as default");
  // Both lists stood on the null device when Cancel was pressed, so JACK here means the choice was
  // dropped.
  EXPECT_EQ(driver->outputAudioDeviceID(), jack->audioObjectID());
  EXPECT_EQ(driver->inputAudioDeviceID(), jack->audioObjectID());
  EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(), "");
  EXPECT_TRUE(XAudioDriver::audioDriverUsesDefaultIODevices());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DriverSettingsDialog, CloseSwitchesTheDevicesAndSavesThemOnlyWithTheBoxOn) {
  // The order matters: the pass with the box on leaves a stored UID behind, which would break the
  // empty expectation of the other pass.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "box on" : "box off");
    // The first pass ends on the null device; going back to JACK gives the second pass a real
    // switch to observe.
    if (driver->outputAudioDeviceID() != jack->audioObjectID()) {
      ASSERT_EQ(driver->switchToDevice(jack->audioObjectID(), jack->audioObjectID(), 0.0, true), 0);
    }
    runChoosingNullDevice(save, "closeButton");
    EXPECT_EQ(driver->outputAudioDeviceID(), nullDevice->audioObjectID());
    EXPECT_EQ(driver->inputAudioDeviceID(), nullDevice->audioObjectID());
    EXPECT_TRUE(driver->isRunning());
    const std::string stored = save ? nullDevice->modelUID() : "";
    EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(), stored);
    EXPECT_EQ(XAudioDriver::userInputAudioDeviceModelUID(), stored);
    EXPECT_EQ(XAudioDriver::audioDriverUsesDefaultIODevices(), !save);
    EXPECT_EQ(UserDefaults::standard().utf8StringForKey(kXAudioDriverOutputDeviceUID), stored);
    EXPECT_EQ(UserDefaults::standard().boolForKey(kXAudioDriverUsesDefaultIODevices), !save);
  }
}

TEST_F(DriverSettingsDialog, TheWindowIsBuiltOnceWithTheViewFilledFromTheDriver) {
  XAudioDriverSettingsDLG dlg;
  QDialog* w = dlg.window();
  ASSERT_TRUE(w);
  EXPECT_EQ(dlg.window(), w);
  ASSERT_TRUE(dlg.audioDriverSettingsGUI());
  EXPECT_EQ(dlg.audioDriverSettingsGUI()->view()->parentWidget(), dlg.settingsContainer());
  EXPECT_EQ(dlg.audioDriverSettingsGUI()->outputDevice()->currentText(), "System");
  // Entry 0 is System and entry 1 the separator, so devices start at 2.
  EXPECT_GE(dlg.audioDriverSettingsGUI()->outputDevice()->findText(jackTitle), 2);
  EXPECT_FALSE(dlg.session());
  EXPECT_FALSE(dlg.saveDefaultButton()->isChecked());
}

}  // namespace
