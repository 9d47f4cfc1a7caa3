/*
 * Builds the waveform pane and its zoom row inside two widgets the caller hands in, then turns
 * each zoom command into a call on the pane followed by a fresh ratio text. The zoom controller
 * and the resize filter both point back at the area, so the destructor cuts both links. The sheet
 * is held by reference and asked for its preview only at the moment of a full zoom-out, so it must
 * outlive the area's use.
 */
#include "ui/editor/XProcessingSheetWaveformArea.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/controls/XButton.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformViewController.h"

// Refreshes the ratio text on every resize of the pane's waveform.
class XProcessingSheetWaveformArea::FrameWatcher : public QObject {
public:
  // The watched view is the filter's QObject parent, so the filter goes with the view when the
  // view is deleted first.
  FrameWatcher(QWidget* view, XProcessingSheetWaveformArea* area) : QObject(view), area_(area) {
    view->installEventFilter(this);
  }
  // Returning false lets the view handle the resize itself; true would swallow the event. Qt runs
  // a filter before the object's own handler.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize && watched == parent()) area_->refreshRatioText();
    return false;
  }

private:
  XProcessingSheetWaveformArea* area_;
};

// Both widgets must come without a layout of their own, because Qt refuses a second layout on a
// widget that has one.
XProcessingSheetWaveformArea::XProcessingSheetWaveformArea(const Ref<XAudioFIleEditorWaveformView>& pane,
                                                           QWidget* waveformBox, QWidget* zoomContainer,
                                                           const XAudioFilePlayerProcessorPrmsDLG& sheet)
    : pane_(pane), sheet_(sheet) {
  // The stretch applies only where the box sits in a parent's QBoxLayout; with no parent, no
  // layout or another kind of layout the cast gives null and the step is skipped.
  if (auto* box =
          waveformBox->parentWidget() ? qobject_cast<QBoxLayout*>(waveformBox->parentWidget()->layout()) : nullptr)
    box->setStretchFactor(waveformBox, 1);
  waveformBox->setMinimumSize(480, 140);
  auto* waveformContainer = new QWidget(waveformBox);
  waveformContainer->setObjectName(QStringLiteral("waveformContainer"));
  auto* inBox = new QVBoxLayout(waveformBox);
  inBox->setContentsMargins(4, 4, 4, 4);
  inBox->addWidget(waveformContainer);
  auto* fill = new QVBoxLayout(waveformContainer);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(pane_->view(waveformContainer));
  auto* row = new QHBoxLayout(zoomContainer);
  row->setContentsMargins(4, 2, 4, 2);
  zoom_.hZoomOutButton = new XButton(QStringLiteral("H-"), zoomContainer);
  zoom_.hZoomInButton = new XButton(QStringLiteral("H+"), zoomContainer);
  zoom_.vZoomOutButton = new XButton(QStringLiteral("V-"), zoomContainer);
  zoom_.vZoomInButton = new XButton(QStringLiteral("V+"), zoomContainer);
  zoom_.zoomRatioText = new QLabel(zoomContainer);
  zoom_.hZoomOutButton->setObjectName(QStringLiteral("hZoomOutButton"));
  zoom_.hZoomInButton->setObjectName(QStringLiteral("hZoomInButton"));
  zoom_.vZoomOutButton->setObjectName(QStringLiteral("vZoomOutButton"));
  zoom_.vZoomInButton->setObjectName(QStringLiteral("vZoomInButton"));
  zoom_.zoomRatioText->setObjectName(QStringLiteral("zoomRatioText"));
  // The casts give the braced list one element type. The list's order is the buttons' order from
  // left to right.
  for (QWidget* w :
       {static_cast<QWidget*>(zoom_.hZoomOutButton.data()), static_cast<QWidget*>(zoom_.hZoomInButton.data()),
        static_cast<QWidget*>(zoom_.vZoomOutButton.data()), static_cast<QWidget*>(zoom_.vZoomInButton.data())})
    row->addWidget(w);
  // Stretch 1 gives the label the width the buttons leave over.
  row->addWidget(zoom_.zoomRatioText, 1);
  zoom_.connectButtons();
  zoom_.zoomControllerDelegate = this;
  // Either the controller or its view may be null. There is then no watcher, and the text changes
  // only on zoom commands or a direct refreshRatioText call.
  if (XWaveformViewController* c = pane_->waveformView())
    if (QWidget* inner = c->view()) watcher_ = new FrameWatcher(inner, this);
}

// The watcher is deleted here because its parent view may live on and would send resizes to a dead
// area. If the view went first, the QPointer is null and the delete does nothing.
XProcessingSheetWaveformArea::~XProcessingSheetWaveformArea() {
  zoom_.zoomControllerDelegate = nullptr;
  delete watcher_.data();
}

void XProcessingSheetWaveformArea::refreshRatioText() { zoom_.updateZoomRatioText(pane_->numOfFramesPerPixelID()); }

void XProcessingSheetWaveformArea::doHZoomFromFrame(void*, uint64_t fromFrame, uint64_t toFrame) {
  pane_->doHZoomFromFrame(fromFrame, toFrame);
  refreshRatioText();
}

// The length is read afresh on each call. With no preview, or one of 0 frames, both the zoom and
// the text stay as they are; with 88200 frames the range asked for is 0 to 88200.
void XProcessingSheetWaveformArea::doHFullZoomOut(void*) {
  Ref<XEffectPreviewAudioFilePlayer> preview = sheet_.effectPreviewAudioFilePlayer();
  const uint64_t length = preview ? preview->numOfFrames() : 0;
  if (length == 0) return;
  pane_->doHZoomFromFrame(0, length);
  refreshRatioText();
}

void XProcessingSheetWaveformArea::doHZoomIn(void*) {
  pane_->doHZoom(1.1f);
  refreshRatioText();
}

void XProcessingSheetWaveformArea::doHZoomOut(void*) {
  pane_->doHZoom(0.9f);
  refreshRatioText();
}

void XProcessingSheetWaveformArea::doVZoomIn(void*) {
  pane_->doVZoomIn();
  refreshRatioText();
}

void XProcessingSheetWaveformArea::doVZoomOut(void*) {
  pane_->doVZoomOut();
  refreshRatioText();
}

// Call it while the project window is still the active one: once the sheet itself is active, the
// method returns without resizing.
void XProcessingSheetWaveformArea::sizeToProjectWindow(QWidget* sheet) {
  QWidget* project = QApplication::activeWindow();
  if (!project || project == sheet) return;
  // The frame size counts the title bar and borders. A project of 1500x1000 gives 1200x800, and a
  // size hint of 1300x600 then widens that to 1300x800.
  const QSize size = project->frameGeometry().size() * 0.8;
  // Never smaller than its controls whole: the fit as it opens keeps it
  // inside the screen, where the controls scroll only without room.
  sheet->resize(size.expandedTo(sheet->sizeHint()));
}
