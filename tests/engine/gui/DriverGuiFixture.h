#pragma once
// The driver on a JACK dummy server for the settings view and dialog tests.
// One server per test program, started before the hardware layer is first
// used; each test gets a fresh driver opened on it, with the stored driver
// settings reset (buffer size 256, so that choosing 512 shows).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/RecordingAlertPresenter.h"
#include "core/XFrameworkManagerKeys.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/UserDefaults.h"
#include "support/JackTestServer.h"

namespace brevtest {

inline QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "brev_engine_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

class JackEnvironment : public ::testing::Environment {
public:
  void SetUp() override { server = std::make_unique<JackTestServer>(48000, 256); }
  void TearDown() override { server.reset(); }
  static inline std::unique_ptr<JackTestServer> server;
};

inline const char* const kStoredDriverKeys[] = {kXAudioDriverUsesDefaultIODevices,
                                                kXAudioDriverInputDeviceUID,
                                                kXAudioDriverOutputDeviceUID,
                                                kXAudioOutputManagerDefaultAssignedOutputL,
                                                kXAudioOutputManagerDefaultAssignedOutputR,
                                                kXAudioInputManagerDefaultAssignedInputL,
                                                kXAudioInputManagerDefaultAssignedInputR,
                                                kXAudioOutputManagerDefaultAudioBufferSize,
                                                kXAudioDriverDefaultSampleRate};

// What a combo box shows, separators as "---".
inline QStringList entries(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    out << (list->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                ? QStringLiteral("---")
                : list->itemText(i));
  return out;
}

// Picks the entry as a person would with the keyboard: from the top, down
// to it, so the list's action runs for the entry chosen last.
inline void choose(QComboBox* list, const QString& title) {
  const int target = list->findText(title);
  ASSERT_GE(target, 0) << title.toStdString() << " is not offered";
  if (list->currentIndex() == target) QTest::keyClick(list, target == 0 ? Qt::Key_Down : Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < list->count() && list->currentIndex() < target; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex(), target);
}

// Runs `action` on the next modal window once it is up; the window is
// cancelled afterwards if the action left it open, so a test never hangs.
inline void whenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w && ++*tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (!w) return;
    action(w);
    if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible()) dlg->reject();
  });
  timer->start();
}

inline std::string jackBufferSize() {
  std::string out;
  if (FILE* p = popen("jack_bufsize 2>/dev/null", "r")) {
    char line[128];
    if (fgets(line, sizeof line, p)) out = line;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class DriverGuiTest : public ::testing::Test {
protected:
  void SetUp() override {
    guiApp();
    if (!JackEnvironment::server || !JackEnvironment::server->up())
      GTEST_SKIP() << "jackd with the dummy backend could not start here";
    resetStoredSettings();
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    ASSERT_TRUE(driver);
    // A server that has just answered may refuse a client for a moment.
    for (int attempt = 0; attempt < 20 && !jack; ++attempt) {
      if (attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        AudioHardwareSystem::shared().rescan();
      }
      ASSERT_EQ(driver->doOpenDriver(), 0);
      for (const auto& d : driver->audioDeviceList())
        if (d->deviceUID().rfind("JACK:", 0) == 0) jack = d;
    }
    ASSERT_TRUE(jack) << "the driver does not list the JACK device";
    for (const auto& d : driver->audioDeviceList())
      if (d->audioObjectID() == kAudioNullDeviceID) nullDevice = d;
    ASSERT_TRUE(nullDevice);
    ASSERT_EQ(driver->outputAudioDeviceID(), jack->audioObjectID()) << "JACK is not the default output";
    ASSERT_EQ(driver->audioBufferIOSize(), 256u);
    jackTitle = QString::fromStdString(jack->deviceName(true));
    nullTitle = QString::fromStdString(nullDevice->deviceName(true));
  }

  void TearDown() override {
    driver.reset();
    jack.reset();
    nullDevice.reset();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    QCoreApplication::processEvents();
  }

  static void resetStoredSettings() {
    UserDefaults& ud = UserDefaults::standard();
    static bool registered = false;
    if (!registered) {
      auto defaults = CfDictionary::make();
      XAudioDriver::registerDefaultSettings(*defaults);
      ud.registerDefaults(*defaults);
      registered = true;
    }
    for (const char* key : kStoredDriverKeys) ud.removeObjectForKey(key);
    ud.setInteger(kXAudioOutputManagerDefaultAudioBufferSize, 256);
    XAudioDriver::loadDefaultSettings();
  }

  RecordingAlertPresenter alerts;
  Ref<XAudioDriver> driver;
  Ref<XAudioDevice> jack;
  Ref<XAudioDevice> nullDevice;
  QString jackTitle;
  QString nullTitle;
};

}  // namespace brevtest
