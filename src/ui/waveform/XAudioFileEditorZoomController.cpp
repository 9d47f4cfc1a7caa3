/*
 * Passes each zoom command, from a button or a direct call, to the delegate along with this
 * controller as sender. The delegate is a plain pointer tested at each call, so commands do
 * nothing while it is null. Menu validation asks the same delegate, while the ratio label is
 * filled separately from a zoom step given by the caller.
 */
#include "ui/waveform/XAudioFileEditorZoomController.h"

#include <QLabel>

#include "ui/controls/XButton.h"
#include "ui/waveform/XZoomInOutControllerDelegate.h"

// The actions capture this controller by plain pointer, so it has to outlive them. Buttons must be
// assigned before the call, as null ones are skipped.
void XAudioFileEditorZoomController::connectButtons() {
  if (hZoomInButton) hZoomInButton->setAction([this](XButton*) { hZoomInButtonAction(); });
  if (hZoomOutButton) hZoomOutButton->setAction([this](XButton*) { hZoomOutButtonAction(); });
  if (vZoomInButton) vZoomInButton->setAction([this](XButton*) { vZoomInButtonAction(); });
  if (vZoomOutButton) vZoomOutButton->setAction([this](XButton*) { vZoomOutButtonAction(); });
}

void XAudioFileEditorZoomController::hZoomInButtonAction() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHZoomIn(this);
}
void XAudioFileEditorZoomController::hZoomOutButtonAction() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHZoomOut(this);
}
void XAudioFileEditorZoomController::vZoomInButtonAction() {
  if (zoomControllerDelegate) zoomControllerDelegate->doVZoomIn(this);
}
void XAudioFileEditorZoomController::vZoomOutButtonAction() {
  if (zoomControllerDelegate) zoomControllerDelegate->doVZoomOut(this);
}
void XAudioFileEditorZoomController::doHFullZoomIn() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHFullZoomIn(this);
}
void XAudioFileEditorZoomController::doHFullZoomOut() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHFullZoomOut(this);
}
void XAudioFileEditorZoomController::doVFullZoomOut() {
  if (zoomControllerDelegate) zoomControllerDelegate->doVFullZoomOut(this);
}
void XAudioFileEditorZoomController::hvFullZoomOut() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHVFullZoomOut(this);
}
void XAudioFileEditorZoomController::hZoomOnSelection() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHZoomOnSelection(this);
}
void XAudioFileEditorZoomController::hZoomOnLoop() {
  if (zoomControllerDelegate) zoomControllerDelegate->doHZoomOnLoop(this);
}
void XAudioFileEditorZoomController::doHZoomFromFrame(uint64_t from, uint64_t to) {
  if (zoomControllerDelegate) zoomControllerDelegate->doHZoomFromFrame(this, from, to);
}

// Without a delegate the result is true. A negative answer also counts as true, 0 gives false, and
// a positive one gives true.
bool XAudioFileEditorZoomController::validateMenuItem(QAction* item) {
  if (!zoomControllerDelegate) return true;
  const int answer = zoomControllerDelegate->validateMenuItem(item);
  return answer < 0 ? true : answer != 0;
}

// Step 4 shows 1:4 in grey, step -4 shows 4:1 in red, and step 0 clears the text.
void XAudioFileEditorZoomController::updateZoomRatioText(int32_t id) {
  if (!zoomRatioText) return;
  const QColor grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f);
  QString text;
  QColor colour = grey;
  if (id > 0) {
    text = QStringLiteral("1:%1").arg(qulonglong(id));
  } else if (id < 0) {
    // Widened before negation, since negating the smallest int32_t would overflow.
    text = QStringLiteral("%1:1").arg(qulonglong(-int64_t(id)));
    colour = Qt::red;
  }
  QPalette pal = zoomRatioText->palette();
  pal.setColor(QPalette::WindowText, colour);
  zoomRatioText->setPalette(pal);
  zoomRatioText->setText(text);
}
