/*
 * Builds the dialog lazily, runs it modally and tears it down again, all within one static call.
 * That call creates a controller, whose window() lays out the widgets and then has windowDidLoad
 * put the settings view into the container. Both buttons end in stopModal, which makes exec
 * return; close() first has the settings view switch the driver. The result code is not read
 * afterwards, so the work must be done before the dialog ends.
 */
#include "engine/gui/XAudioDriverSettingsDLG.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <new>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/gui/XAudioDriverSettingsGUI.h"

void XAudioDriverSettingsDLG::runXAudioDriverSettingsDLG() {
  try {
    auto controller = std::make_unique<XAudioDriverSettingsDLG>();
    QDialog* w = controller->window();
    if (!w) {
      ReportError("runXAudioDriverSettingsDLG", kCXErrNilP);
      return;
    }
    controller->setSession(true);
    // Runs until close or cancel ends it (Escape and the close box cancel).
    w->exec();
    controller->setSession(false);
    w->hide();
  } catch (const CXException& e) {
    ReportError("runXAudioDriverSettingsDLG", e.GetCode());
  } catch (const std::bad_alloc&) {
    ReportError("runXAudioDriverSettingsDLG", kCXErrMemFull);
  }
}

XAudioDriverSettingsDLG::XAudioDriverSettingsDLG() = default;

// The settings controller goes first and deletes its view. The window may already have been
// destroyed by its Qt parent; the QPointer is then null and the delete does nothing.
XAudioDriverSettingsDLG::~XAudioDriverSettingsDLG() {
  audioDriverSettingsGUI_.reset();
  delete window_.data();
}

void XAudioDriverSettingsDLG::setAudioDriverSettingsGUI(std::unique_ptr<XAudioDriverSettingsGUI> gui) {
  audioDriverSettingsGUI_ = std::move(gui);
}

QDialog* XAudioDriverSettingsDLG::window() {
  if (window_) return window_;
  auto* dlg = new QDialog(QApplication::activeWindow());
  dlg->setObjectName(QString::fromLatin1(kNibName));
  dlg->setWindowTitle(QStringLiteral("Audio Devices"));
  dlg->setWindowModality(Qt::ApplicationModal);

  auto* container = new QWidget(dlg);
  container->setObjectName(QStringLiteral("settingsContainer"));
  auto* hosted = new QVBoxLayout(container);
  hosted->setContentsMargins(0, 0, 0, 0);

  auto* save = new QCheckBox(QStringLiteral("Save as default"), dlg);
  save->setObjectName(QStringLiteral("saveDefaultButton"));
  auto* cancelBtn = new QPushButton(QStringLiteral("Cancel"), dlg);
  cancelBtn->setObjectName(QStringLiteral("cancelButton"));
  // Push buttons in a QDialog are auto-default, so without this Enter would press Cancel while it
  // has the focus.
  cancelBtn->setAutoDefault(false);
  auto* closeBtn = new QPushButton(QStringLiteral("Close"), dlg);
  closeBtn->setObjectName(QStringLiteral("closeButton"));
  closeBtn->setDefault(true);
  connect(cancelBtn, &QPushButton::clicked, this, [this] { cancel(); });
  connect(closeBtn, &QPushButton::clicked, this, [this] { close(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addStretch(1);
  buttons->addWidget(cancelBtn);
  buttons->addWidget(closeBtn);
  auto* main = new QVBoxLayout(dlg);
  main->addWidget(container, 1);
  main->addSpacing(8);
  main->addLayout(buttons);

  // The members must be set before windowDidLoad, which looks for the container through them.
  window_ = dlg;
  settingsContainer_ = container;
  saveDefaultButton_ = save;
  closeButton_ = closeBtn;
  cancelButton_ = cancelBtn;
  windowDidLoad();
  return window_;
}

void XAudioDriverSettingsDLG::windowDidLoad() {
  auto gui = std::make_unique<XAudioDriverSettingsGUI>();
  // The raw view pointer stays valid across the move below, since only ownership of the controller
  // changes hands.
  QWidget* view = gui->view();
  setAudioDriverSettingsGUI(std::move(gui));
  if (settingsContainer_ && view) {
    if (settingsContainer_->layout())
      settingsContainer_->layout()->addWidget(view);
    else
      view->setParent(settingsContainer_);
  }
}

void XAudioDriverSettingsDLG::stopModal(int result) {
  if (window_) window_->done(result);
}

// switchToDevice catches and reports a CXException itself, so the dialog still closes when the
// driver refuses the change.
void XAudioDriverSettingsDLG::close() {
  if (audioDriverSettingsGUI_)
    audioDriverSettingsGUI_->switchToDevice(true, saveDefaultButton_ && saveDefaultButton_->isChecked());
  stopModal(QDialog::Accepted);
}

void XAudioDriverSettingsDLG::cancel() { stopModal(QDialog::Rejected); }
