/*
 * Lays out a recorder's buttons and labels and keeps them in step with the recorder bound to the
 * view. A click runs an action method, which asks the recorder to act. In the other direction the
 * recorder's messages reach listenToMessageFromController, which picks the narrowest update
 * method, and that method reads the values afresh from the recorder. No recording state is stored
 * here, so with no recorder bound the labels fall back to dashes or empty text.
 */
#include "mixer/gui/XAudioRecorderGUI.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "mixer/XAudioFileRecorder.h"
#include "mixer/gui/XNewRecordingSettingsPanel.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XStripArtwork.h"

namespace {

// Returns the widget in its own type, so one expression can create, name, place and store it. The
// layout makes it a Qt child of the view's parent widget, which then owns it; that is why nothing
// here deletes the widgets.
template <class T>
T* add(QBoxLayout* layout, T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  layout->addWidget(widget);
  return widget;
}

XToggleButton* toggle(QBoxLayout* layout, const char* title, const char* name) {
  auto* b = new XToggleButton;
  b->setTitle(QString::fromLatin1(title));
  return add(layout, b, name);
}

const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

}  // namespace

void XAudioRecorderGUI::buildControls(QWidget* parent) {
  auto* rows = new QVBoxLayout(parent);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(3);
  // A reference to the base class's own set of widgets, so the transport buttons stored through it
  // are the ones the base class sees.
  Outlets& o = outlets();
  auto* transport = new QHBoxLayout;
  rows->addLayout(transport);
  o.goPrevMarkerButton = add(transport, new XButton(QStringLiteral("|<")), "goPrevMarkerButton");
  o.stopButton = add(transport, new XButton(QStringLiteral("[]")), "stopButton");
  o.playForwardButton = toggle(transport, ">", "playForwardButton");
  o.goNextMarkerButton = add(transport, new XButton(QStringLiteral(">|")), "goNextMarkerButton");
  o.addMarkerButton = add(transport, new XButton(QStringLiteral("+M")), "addMarkerButton");
  o.syncButton = toggle(transport, "Sync", "syncButton");
  o.playForwardButton->setAccessibleName(QStringLiteral("Play"));
  o.stopButton->setAccessibleName(QStringLiteral("Stop"));
  o.addMarkerButton->setAccessibleName(QStringLiteral("Add Marker"));

  auto* buttons = new QHBoxLayout;
  rows->addLayout(buttons);
  recButton_ = toggle(buttons, "Rec", "recButton");
  recButton_->setAccessibleName(QStringLiteral("Record"));
  saveButton_ = toggle(buttons, "Save", "saveButton");
  fileNewButton_ = add(buttons, new XButton(QStringLiteral("New")), "fileNewButton");
  fileNewButton_->setAccessibleName(QStringLiteral("New File"));
  fileNextButton_ = add(buttons, new XButton(QStringLiteral("Next")), "fileNextButton");
  fileNextButton_->setAccessibleName(QStringLiteral("Next File"));
  o.playbackMarkerPosition = add(buttons, new XTextControl, "playbackMarkerPosition");
  o.playbackMarkerPosition->setAccessibleDescription(QStringLiteral("Playback position"));

  auto* info = new QHBoxLayout;
  rows->addLayout(info);
  recFileName_ = add(info, new QLabel, "recFileName");
  recFileFormat_ = add(info, new QLabel, "recFileFormat");
  auto* times = new QHBoxLayout;
  rows->addLayout(times);
  add(times, new QLabel(QStringLiteral("Free:")), "recTimeOnHDTitle");
  recTimeOnHD_ = add(times, new QLabel, "recTimeOnHD");
  add(times, new QLabel(QStringLiteral("Since marker:")), "recPartialTimeTitle");
  recPartialTime_ = add(times, new QLabel, "recPartialTime");
  // Comes before the stretch, so a subclass's rows stay packed under these and the spare height
  // falls below them.
  buildExtraControls(rows);
  rows->addStretch(1);

  // The buttons belong to the parent widget and may outlive this object, so their actions hold a
  // weak reference. A click after the view has gone finds lock() empty and does nothing.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  auto bind = [weak](void (XAudioRecorderGUI::*action)(QObject*)) {
    return [weak, action](XButton* sender) {
      if (auto me = refCast<XAudioRecorderGUI>(weak.lock())) (me.get()->*action)(sender);
    };
  };
  recButton_->setAction(bind(&XAudioRecorderGUI::recButton));
  saveButton_->setAction(bind(&XAudioRecorderGUI::saveButton));
  fileNewButton_->setAction(bind(&XAudioRecorderGUI::newFile));
  fileNextButton_->setAction(bind(&XAudioRecorderGUI::nextFile));
  // Has to wait until the buttons exist, since it sets their images and title colours.
  awakeFromNib();
  updateAudioRecorderGUI();
}

void XAudioRecorderGUI::awakeFromNib() {
  XAudioTransportUserGUI::awakeFromNib();
  try {
    // An exception in here skips the rest of the styling but is reported and goes no further, so
    // buildControls still goes on to fill the labels.
    XStripArtwork::setOnOffImages(recButton_, "RecLeft2 B", "RecLeft3 B");
    XStripArtwork::setOnOffImages(outlets().syncButton, "tastoRed01 104x20", "tastoRed02 104x20");
    // The casts give the list a single element type; XToggleButton and XButton pointers would not
    // mix in it.
    for (XButton* b : {static_cast<XButton*>(outlets().syncButton.data()), static_cast<XButton*>(saveButton_.data()),
                       fileNewButton_.data(), fileNextButton_.data()})
      if (b) b->setTitleTextColor(kTitleWhite);
  } catch (const CXException& e) {
    ReportError("XAudioRecorderGUI awakeFromNib", e.GetCode());
  }
}

bool XAudioRecorderGUI::checkAudioGeneratorClass(const CfObject* object) const {
  // A null object or one of another class gives false; a class derived from XAudioFileRecorder
  // passes.
  return dynamic_cast<const XAudioFileRecorder*>(object) != nullptr;
}

Ref<XAudioFileRecorder> XAudioRecorderGUI::audioFileRecorder() const {
  return refCast<XAudioFileRecorder>(audioGenerator());
}

// The base class has to take the source first, because audioFileRecorder() reads it back from
// there. With an empty source the meter call is skipped and the labels show their fallback text.
void XAudioRecorderGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioTransportUserGUI::setAudioGenerator(source);
  if (Ref<XAudioFileRecorder> r = audioFileRecorder()) r->setUseVMeters(true);
  updateAudioRecorderGUI();
}

void XAudioRecorderGUI::updateAudioRecorderGUI() {
  Ref<XAudioFileRecorder> r = audioFileRecorder();
  auto show = [](QLabel* l, const QString& text) {
    if (l && l->text() != text) l->setText(text);
  };
  show(recFileName_, r ? QString::fromStdString(r->recFileName()) : QStringLiteral("-"));
  show(recFileFormat_, r ? QString::fromStdString(r->recFileFormat()) : QStringLiteral("-"));
  show(recTimeOnHD_, r ? QString::fromStdString(r->freeTimeOnHD()) : QStringLiteral("--:--:--:---"));
  updateRecPartialTime();
  updateButtonsState();
}

// Kept apart from the full refresh, so that a message about the partial time touches one label.
void XAudioRecorderGUI::updateRecPartialTime() {
  if (!recPartialTime_) return;
  Ref<XAudioFileRecorder> r = audioFileRecorder();
  const QString text = r ? QString::fromStdString(r->recPartialTime()) : QString();
  if (recPartialTime_->text() != text) recPartialTime_->setText(text);
}

// Sets the record button from what the recorder reports, not from the last click, then lets the
// base class do the transport buttons.
void XAudioRecorderGUI::updateButtonsState() {
  Ref<XAudioFileRecorder> r = audioFileRecorder();
  if (recButton_) recButton_->setState(r && r->onRecording() ? 1 : 0);
  XAudioTransportUserGUI::updateButtonsState();
}

void XAudioRecorderGUI::recButton(QObject*) {
  try {
    if (Ref<XAudioFileRecorder> r = audioFileRecorder()) {
      // The toggle's state is read as the request: 1 starts recording, anything else stops it.
      if (recButton_ && recButton_->state() == 1)
        r->doStartRecording();
      else
        r->doStopRecording();
    }
  } catch (const CXException& e) {
    ReportError("XAudioRecorderGUI recButton", e.GetCode());
  }
  // Runs after a failure too: if the start threw and the recorder is not recording, the button
  // goes from 1 back to 0 here.
  updateButtonsState();
}

void XAudioRecorderGUI::saveButton(QObject*) {}

void XAudioRecorderGUI::newFile(QObject*) {
  XNewRecordingSettingsPanel::runXNewRecordingSettingsPanel(nullptr, audioFileRecorder());
}

void XAudioRecorderGUI::nextFile(QObject*) {
  try {
    if (Ref<XAudioFileRecorder> r = audioFileRecorder()) r->doNextFile();
  } catch (const CXException& e) {
    ReportError("XAudioRecorderGUI nextFile", e.GetCode());
  }
}

// Compares object identity. With no recorder bound the answer is false, even for an empty
// controller.
bool XAudioRecorderGUI::isFromOwnRecorder(const CfRef& controller) const {
  Ref<XAudioFileRecorder> r = audioFileRecorder();
  return r && controller.get() == static_cast<CfObject*>(r.get());
}

OSStatus XAudioRecorderGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                          const CfRef& prms) {
  if (isFromOwnRecorder(controller)) {
    // updateButtonsState ends in the base class's version, so the transport buttons follow even
    // though this message is not passed on.
    if (message == kXAudioFileRecorderOnRecStateChanged || message == kXAudioTransportUserSyncModeChanged) {
      updateButtonsState();
      return 0;
    }
    if (message == kXAudioFileRecorderFileChanged || message == kXAudioFileRecorderFreeHDSpaceChanged) {
      updateAudioRecorderGUI();
      return 0;
    }
    if (message == kXAudioFileRecorderPartialRecTimeChanged) {
      updateRecPartialTime();
      return 0;
    }
  }
  // Takes messages from other senders, and those of the bound recorder that none of the tests
  // above matched.
  return XAudioTransportUserGUI::listenToMessageFromController(controller, message, prms);
}
