/*
 * Runs the render-effects sheet: it builds the window on first use and then answers from the
 * widgets. No separate copy of the values is kept; fileName, addTail and the other getters read
 * the controls directly, so they give an empty name, false or 0 while the window has not been
 * built. setFileName builds it, since it needs a field to write to. hideSheet passes the dialog's
 * response on to the window.
 */
#include "ui/editor/XAudioFileRenderFXSheetDLG.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <climits>

#include "ui/editor/XAudioFilePlayerProcessorDetectBPMSheetDLG.h"
#include "ui/editor/XProcessingSheetWindow.h"

XAudioFileRenderFXSheetDLG::XAudioFileRenderFXSheetDLG() = default;

XAudioFileRenderFXSheetDLG::~XAudioFileRenderFXSheetDLG() {
  // The QPointer is null if the window was never built or has already been destroyed, and there is
  // then nothing to release.
  if (window_) window_->release();
}

XProcessingSheetWindow* XAudioFileRenderFXSheetDLG::window() {
  if (window_) return window_;
  window_ = new XProcessingSheetWindow(QString::fromLatin1(kNibName), false);
  window_->setWindowTitle(XProcessingSheetWindow::titleForNibName(QString::fromLatin1(kNibName)));
  // The lambdas hold a plain pointer to this sheet, so they must not run once it is destroyed.
  window_->setActions({[this] { okButton(); }, [this] { cancelButton(); }, {}});
  XProcessingSheetWindow::paintBackground(window_, 0.2f);
  const std::vector<QWidget*> containers = window_->addContainers(3);
  auto* name = new QFormLayout(containers[0]);
  fileName_ = new XTextControl(containers[0]);
  fileName_->setObjectName(QStringLiteral("fileName"));
  fileName_->setTextControlDelegate(this);
  name->addRow(QStringLiteral("File name:"), fileName_);
  auto* tail = new QFormLayout(containers[1]);
  addTail_ = new QCheckBox(QStringLiteral("Add a tail"), containers[1]);
  addTail_->setObjectName(QStringLiteral("addTail"));
  applyFadeOut_ = new QCheckBox(QStringLiteral("Fade out the tail"), containers[1]);
  applyFadeOut_->setObjectName(QStringLiteral("applyFadeOut"));
  // Checked from the start although the tail itself is not; the two boxes are independent and each
  // is reported as it stands.
  applyFadeOut_->setChecked(true);
  fadeOutLength_ = new XTextControl(containers[1]);
  fadeOutLength_->setObjectName(QStringLiteral("fadeOutLength"));
  fadeOutLength_->setTextControlDelegate(this);
  fadeOutLength_->setTitle(QString::asprintf("%d", int(kDefaultFadeOutLength)));
  tail->addRow(addTail_);
  tail->addRow(applyFadeOut_);
  tail->addRow(QStringLiteral("Tail length (ms):"), fadeOutLength_);
  auto* load = new QVBoxLayout(containers[2]);
  loadOnAudioEditor_ = new QCheckBox(QStringLiteral("Open the new file in the audio editor"), containers[2]);
  loadOnAudioEditor_->setObjectName(QStringLiteral("loadOnAudioEditor"));
  loadOnAudioEditor_->setChecked(true);
  load->addWidget(loadOnAudioEditor_);
  return window_;
}

std::string XAudioFileRenderFXSheetDLG::fileName() const {
  return fileName_ ? fileName_->title().toStdString() : std::string();
}

void XAudioFileRenderFXSheetDLG::setFileName(const std::string& name) {
  window();
  fileName_->setTitle(QString::fromStdString(name));
}

bool XAudioFileRenderFXSheetDLG::mustLoadOnAudioFileEditor() const {
  return loadOnAudioEditor_ && loadOnAudioEditor_->isChecked();
}
bool XAudioFileRenderFXSheetDLG::addTail() const { return addTail_ && addTail_->isChecked(); }
bool XAudioFileRenderFXSheetDLG::applyFadeOut() const { return applyFadeOut_ && applyFadeOut_->isChecked(); }

int64_t XAudioFileRenderFXSheetDLG::fadeOutLengthValue() const {
  return fadeOutLength_ ? lengthValue(fadeOutLength_->title()) : 0;
}

int64_t XAudioFileRenderFXSheetDLG::lengthValue(const QString& text) {
  const QString t = text.trimmed();
  // A minus sign is caught here because countValue's result is held as an unsigned number, which
  // cannot carry it: -5 gives 0.
  if (t.startsWith(QLatin1Char('-'))) return 0;
  const uint64_t v = XAudioFilePlayerProcessorDetectBPMSheetDLG::countValue(t);
  // The cap keeps the length in range for the int conversion when it is printed: a count of
  // 3000000000 becomes 2147483647.
  return v > uint64_t(INT_MAX) ? INT_MAX : int64_t(v);
}

int64_t XAudioFileRenderFXSheetDLG::textControlType(XTextControl* field) {
  return field == fadeOutLength_ ? XTextControl::kIntegerType : XTextControl::kTextType;
}

// The titles hold the fields' text, so textControlStringValue has nothing to supply.
std::optional<bool> XAudioFileRenderFXSheetDLG::textControlUseTitle(XTextControl*) { return true; }

std::optional<QString> XAudioFileRenderFXSheetDLG::textControlStringValue(XTextControl*) { return std::nullopt; }

void XAudioFileRenderFXSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  // The field is rewritten with the number as understood, so -5 turns into 0 on screen; the file
  // name needs no such step.
  if (field == fadeOutLength_) fadeOutLength_->setTitle(QString::asprintf("%d", int(lengthValue(stringValue))));
}

void XAudioFileRenderFXSheetDLG::showSheet() { window()->openSheet(); }

void XAudioFileRenderFXSheetDLG::hideSheet() {
  if (window_) window_->endSheet(int(response()));
}
