/*
 * Shows a text summary of the running services and echoes transport keys in the status bar. The
 * summary is a snapshot: refreshStatus asks the services anew through statusLines and replaces the
 * whole label, and nothing here repeats that on a timer. Keys arrive from the keyboard manager's
 * monitor, which the constructor registers for this window.
 */
#include "app/XAppMainWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/XKeyboardManager.h"
#include "core/XAppGlobals.h"
#include "effects/XAUPluginsManager.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"

namespace {

// Adds up the plug-ins maker by maker: two makers with 3 and 2 effects give 5. No manager counts
// as 0, so the status can be built before any scan.
uint32_t countPlugIns(const XAUPluginsManager* m, bool instruments) {
  if (!m) return 0;
  uint32_t n = 0;
  const uint32_t makers = instruments ? m->numOfSynthsManufacturers() : m->numOfEffectsManufacturers();
  for (uint32_t i = 0; i < makers; ++i)
    n += instruments ? m->numOfSynthsByManufacturer(m->synthManufacturerName(i))
                     : m->numOfEffectsByManufacturer(m->effectManufacturerName(i));
  return n;
}

// Space and carriage return would be invisible in the status bar, so they get names; other keys
// show as typed.
QString keyName(const QString& key) {
  if (key == QLatin1String(" ")) return QStringLiteral("Space");
  if (key == QLatin1String("\r")) return QStringLiteral("Return");
  return key;
}

}  // namespace

XAppMainWindow::XAppMainWindow() {
  setObjectName("XAppMainWindow");
  setWindowTitle(QStringLiteral("Brevane"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  status_ = new QLabel(central);
  status_->setObjectName("status");
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(status_);
  layout->addStretch(1);
  setCentralWidget(central);
  statusBar()->showMessage(QStringLiteral("Ready"));
  resize(560, 240);
  XKeyboardManager::addLocalKeyDownMonitor(this, [this](QKeyEvent* e) { keyDown(e); });
  // Comes last because it writes into status_, which must exist by then.
  refreshStatus();
}

QStringList XAppMainWindow::statusLines() {
  QStringList lines;
  lines << QString::fromStdString(XAppGlobals::appGlobals()->appBuildText());
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  Ref<XAudioDevice> out = driver ? driver->outputAudioDevice() : Ref<XAudioDevice>();
  // A driver without an output device reads "none", the same as no driver at all. The rate is
  // printed without decimals, so 44100.0 shows as 44100.
  if (driver && out) {
    lines << QStringLiteral("Audio output: %1, %2 Hz, %3")
                 .arg(QString::fromStdString(out->deviceName()))
                 .arg(XAudioDriver::currentOutputSampleRate(), 0, 'f', 0)
                 .arg(driver->isRunning() ? QStringLiteral("running") : QStringLiteral("stopped"));
  } else {
    lines << QStringLiteral("Audio output: none");
  }
  const XAUPluginsManager* plugIns = XAUPluginsManager::defaultAUPluginsManager();
  lines << QStringLiteral("Plug-ins found: %1 effects, %2 instruments")
               .arg(countPlugIns(plugIns, false))
               .arg(countPlugIns(plugIns, true));
  return lines;
}

void XAppMainWindow::refreshStatus() {
  QStringList lines = statusLines();
  lines << QString() << QStringLiteral("No project is open: File > New Project or Open... opens one.");
  status_->setText(lines.join(QLatin1Char('\n')));
}

void XAppMainWindow::keyDown(QKeyEvent* event) {
  // Return and the keypad's Enter are both stored as "\r", so they count as one key. The raw form
  // is kept, and only the message uses the readable name.
  lastTransportKey_ =
      event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? QStringLiteral("\r") : event->text();
  statusBar()->showMessage(QStringLiteral("Transport key: ") + keyName(lastTransportKey_));
}
