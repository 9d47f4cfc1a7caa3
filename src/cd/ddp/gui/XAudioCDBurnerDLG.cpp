/*
 * Builds the burn window in code, connects its controls to the burner and redraws them from the
 * burner's state. The constructor makes the widgets and shows the state without a burner;
 * setAudioCDBurner then attaches one and subscribes to its notifications. From there control runs
 * in a circle: a click calls the burner, the burner posts a notification, and the matching update
 * methods read the burner again. runModal blocks until stopModal ends it, and close or the
 * destructor ends the subscriptions.
 */
#include "cd/ddp/gui/XAudioCDBurnerDLG.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "cd/ddp/XAudioCDBurner.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

QString localized(const char* key) { return QString::fromStdString(LocalizedString({}, key)); }

// Escape and the close box go the way of the Cancel button.
class BurnWindow : public QDialog {
public:
  std::function<void()> onReject;
  // The base reject() is deliberately not called, so the dialog stays open until stopModal calls
  // done(). That leaves the burner to decide when a running burn may end.
  void reject() override {
    if (onReject) onReject();
  }
};

}  // namespace

void XAudioCDBurnerDLG::install() {
  XAudioCDBurnerDialog::setFactory([](const std::string& file) { return std::make_unique<XAudioCDBurnerDLG>(file); });
}

XAudioCDBurnerDLG::XAudioCDBurnerDLG(const std::string&) {
  // The widgets must exist before windowDidLoad, because the update methods use the control
  // pointers without a null check.
  loadWindow();
  windowDidLoad();
}

XAudioCDBurnerDLG::~XAudioCDBurnerDLG() {
  // The observers capture this, so they go first; a notification arriving later would call into a
  // destroyed object. Deleting the window takes its child widgets and their connections along, and
  // window_ is a QPointer, so the delete does nothing if the window is already gone.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  delete window_.data();
}

void XAudioCDBurnerDLG::loadWindow() {
  auto* w = new BurnWindow;
  w->onReject = [this] { cancel(); };
  w->setWindowTitle(localized("Burn Audio CD"));
  w->setObjectName("XAudioCDBurnerDLG");
  window_ = w;

  // The object name identifies the widget in code, while the accessible name is the localized text
  // a screen reader speaks.
  auto named = [](QWidget* widget, const char* name, const QString& accessible) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessible);
  };
  deviceCntrl_ = new QComboBox(w);
  named(deviceCntrl_, "deviceCntrl", localized("CD-Writer"));
  speedCntrl_ = new QComboBox(w);
  named(speedCntrl_, "speedCntrl", localized("Speed"));
  // The status lines keep their text as their accessible name, so a screen
  // reader reads the state; what they are goes in the description.
  mainText_ = new QLabel(w);
  mainText_->setObjectName("mainText");
  mainText_->setAccessibleDescription(localized("Status"));
  QFont bold = mainText_->font();
  bold.setBold(true);
  mainText_->setFont(bold);
  progressText_ = new QLabel(w);
  progressText_->setObjectName("progressText");
  progressText_->setAccessibleDescription(localized("Progress"));
  progressBar_ = new QProgressBar(w);
  named(progressBar_, "progressBar", localized("Progress"));
  progressBar_->setRange(0, kProgressBarMaximum);
  progressBar_->setTextVisible(false);
  ejectBtn_ = new QPushButton(localized("Eject"), w);
  named(ejectBtn_, "ejectBtn", localized("Eject"));
  cancel_ = new QPushButton(localized("Cancel"), w);
  named(cancel_, "cancel", localized("Cancel"));
  burn_ = new QPushButton(localized("Burn"), w);
  named(burn_, "burn", localized("Burn"));
  burn_->setDefault(true);
  // Push buttons in a QDialog are auto-default unless told otherwise and take over the default
  // role on focus. Turning that off here keeps Burn the default button.
  cancel_->setAutoDefault(false);
  ejectBtn_->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(localized("CD-Writer:"), w), 0, 0);
  grid->addWidget(deviceCntrl_, 0, 1);
  grid->addWidget(new QLabel(localized("Speed:"), w), 1, 0);
  grid->addWidget(speedCntrl_, 1, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ejectBtn_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(burn_);
  auto* box = new QVBoxLayout(w);
  box->addLayout(grid);
  box->addSpacing(8);
  box->addWidget(mainText_);
  box->addWidget(progressText_);
  box->addWidget(progressBar_);
  box->addSpacing(8);
  box->addLayout(buttons);
  w->resize(460, 220);

  // activated fires for a choice by the user, not for setCurrentIndex, so refilling a pop-up does
  // not call back into these actions. The lambdas capture this without a context object; they end
  // with their senders, which the destructor deletes.
  QObject::connect(deviceCntrl_, QOverload<int>::of(&QComboBox::activated), [this](int) { deviceCntrl(); });
  QObject::connect(speedCntrl_, QOverload<int>::of(&QComboBox::activated), [this](int) { speedCntrl(); });
  QObject::connect(ejectBtn_, &QPushButton::clicked, [this] { ejectBtn(); });
  QObject::connect(cancel_, &QPushButton::clicked, [this] { cancel(); });
  QObject::connect(burn_, &QPushButton::clicked, [this] { burn(); });
}

void XAudioCDBurnerDLG::windowDidLoad() { updateGUIToAudioCDBurnerStatus(); }

// Attaches a burner, or detaches with null, which shows the empty state. The pointer is not owned,
// so the burner has to outlive its use here or be replaced first.
void XAudioCDBurnerDLG::setAudioCDBurner(XAudioCDBurner* burner) {
  audioCDBurner_ = burner;
  updateGUIToAudioCDBurnerStatus();
  NotificationCenter& c = NotificationCenter::defaultCenter();
  // Old subscriptions are dropped before new ones are added, so a second call does not make each
  // notification refresh the window twice.
  c.removeObserversOf(this);
  auto all = [this](const Notification&) { updateGUIToAudioCDBurnerStatus(); };
  c.addObserver(this, kXAudioCDBurnerRebuildDeviceList, nullptr, all);
  c.addObserver(this, kXAudioCDBurnerStatusChanged, nullptr, all);
  c.addObserver(this, kXAudioCDBurnerDeviceChanged, nullptr, all);
  c.addObserver(this, kXAudioCDBurnerUpdateStatusText, nullptr, [this](const Notification&) { updateMainText(); });
  // Progress refreshes the text and the bar alone; the pop-ups are not cleared and refilled on
  // each step.
  c.addObserver(this, kXAudioCDBurnerUpdateProgress, nullptr, [this](const Notification&) {
    updateMainText();
    updateProgressBar();
  });
}

void XAudioCDBurnerDLG::runModal() {
  // exec() runs a nested event loop and returns once stopModal calls done(). The notifications
  // that refresh the window arrive while this call is still waiting.
  if (window_) window_->exec();
}

void XAudioCDBurnerDLG::stopModal() {
  if (window_) window_->done(QDialog::Accepted);
}

void XAudioCDBurnerDLG::close() {
  // Hiding keeps the widgets and the burner pointer but stops the refreshes; setAudioCDBurner
  // subscribes again.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (window_) window_->hide();
}

void XAudioCDBurnerDLG::updateGUIToAudioCDBurnerStatus() {
  updateDeviceCntrl();
  updateSpeedCntrl();
  updateMainText();
  updateProgressBar();
  updateButtonsState();
}

void XAudioCDBurnerDLG::updateDeviceCntrl() {
  // While the flag is set, deviceCntrl and speedCntrl pass nothing to the burner, so a half-filled
  // list cannot be taken for a choice.
  updating_ = true;
  deviceCntrl_->clear();
  if (audioCDBurner_) {
    for (const std::string& name : audioCDBurner_->deviceNameList())
      deviceCntrl_->addItem(QString::fromStdString(name));
    const int64_t index = audioCDBurner_->currentDeviceIndex();
    // Index -1 leaves the combo box without a selection, which shows that the burner has no
    // current device.
    deviceCntrl_->setCurrentIndex(index == XAudioCDBurner::kNotFound ? -1 : int(index));
  }
  updating_ = false;
}

void XAudioCDBurnerDLG::updateSpeedCntrl() {
  updating_ = true;
  speedCntrl_->clear();
  if (audioCDBurner_ && !audioCDBurner_->burningSpeeds().empty()) {
    // The speed is cut to a whole number for display, so 16.0 reads "16x" and 2.4 reads "2x". The
    // items keep the order of burningSpeeds(), since the selection is passed on as an index into
    // that list.
    for (float v : audioCDBurner_->burningSpeeds()) speedCntrl_->addItem(QString::asprintf("%ldx", long(v)));
    const int64_t index = audioCDBurner_->currentBurningSpeedIndex();
    speedCntrl_->setCurrentIndex(index == XAudioCDBurner::kNotFound ? -1 : int(index));
  } else {
    // With no burner or no speeds, a single dash stands in so that the pop-up is not blank.
    speedCntrl_->addItem("-");
    speedCntrl_->setCurrentIndex(0);
  }
  updating_ = false;
}

void XAudioCDBurnerDLG::updateMainText() {
  if (audioCDBurner_) {
    mainText_->setText(QString::fromStdString(audioCDBurner_->mainStatusDescriptor()));
    progressText_->setText(QString::fromStdString(audioCDBurner_->progressStatusDescriptor()));
  } else {
    mainText_->setText(localized("No CD-Writer devices found."));
    progressText_->setText("");
  }
}

void XAudioCDBurnerDLG::updateProgressBar() {
  const float fraction = audioCDBurner_ ? audioCDBurner_->progressPercentage() : 0.0f;
  // The burner's fraction is scaled to the bar's range: 0.25 of 1000 sets 250. QProgressBar
  // ignores a value outside its range, so the fraction has to stay within 0 to 1.
  progressBar_->setValue(int(float(progressBar_->maximum()) * fraction));
}

// Derives all enabled states from the burner's status number. Everything starts disabled and each
// case turns on what it allows, so an unlisted status, or -1 for no burner, leaves only Cancel
// usable.
void XAudioCDBurnerDLG::updateButtonsState() {
  // The title is reset on each pass, so it goes back from Abort once the status leaves 4.
  cancel_->setText(localized("Cancel"));
  const int64_t status = audioCDBurner_ ? audioCDBurner_->status() : -1;
  bool eject = false, burnOn = false, popUps = false;
  switch (status) {
    case 1:
      eject = true;
      popUps = true;
      break;
    case 3:
      // Status 3 is the only one that enables Burn.
      eject = true;
      burnOn = true;
      popUps = true;
      break;
    // Status 4 leaves Eject, Burn and both pop-ups disabled, so the device and speed cannot be
    // changed from the window in that state.
    case 4: cancel_->setText(localized("Abort")); break;
    case 0:
    case 2: popUps = true; break;
    default: break;
  }
  ejectBtn_->setEnabled(eject);
  cancel_->setEnabled(true);
  burn_->setEnabled(burnOn);
  deviceCntrl_->setEnabled(popUps);
  speedCntrl_->setEnabled(popUps);
}

void XAudioCDBurnerDLG::deviceCntrl() {
  if (audioCDBurner_ && !updating_) audioCDBurner_->setCurrentDeviceByIndex(deviceCntrl_->currentIndex());
  // The whole window is read again because the speeds and the status shown belong to the device
  // that was just left.
  updateGUIToAudioCDBurnerStatus();
}

void XAudioCDBurnerDLG::speedCntrl() {
  if (audioCDBurner_ && !updating_) audioCDBurner_->setCurrentBurningSpeedByIndex(speedCntrl_->currentIndex());
}

void XAudioCDBurnerDLG::ejectBtn() {
  if (audioCDBurner_) audioCDBurner_->eject();
}

// Serves the Cancel button, Escape and the close box. Without a burner nobody else would end the
// modal loop, so it is stopped here; otherwise the burner gets the request, as an abort while it
// burns and as a plain cancel when it does not.
void XAudioCDBurnerDLG::cancel() {
  if (!audioCDBurner_) {
    stopModal();
    return;
  }
  if (audioCDBurner_->isBurning())
    audioCDBurner_->abortBurn();
  else
    audioCDBurner_->cancel();
}

void XAudioCDBurnerDLG::burn() {
  if (audioCDBurner_) audioCDBurner_->startBurn();
}
