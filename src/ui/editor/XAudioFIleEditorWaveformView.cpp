/*
 * Wraps a waveform controller in a container widget and keeps its horizontal scroll bar in step
 * with the zoom. The container is built on first use, and allocWaveformView lets a subclass choose
 * the controller. Zoom calls are passed to the controller and, where they can change the width,
 * followed by applyScrollerRule. Width changes made elsewhere come back through the frame listener
 * to frameChanged, which applies the same rule. The audio source is held weakly, so it is locked
 * for each use.
 */
#include "ui/editor/XAudioFIleEditorWaveformView.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioTransportUser.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformVRuler.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {
QColor white085() { return QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f); }
}  // namespace

XAudioFIleEditorWaveformView::XAudioFIleEditorWaveformView() = default;

Ref<XAudioGenerator> XAudioFIleEditorWaveformView::audioTransportUser() const { return audioTransportUser_.lock(); }

// A container with a parent is left to that parent to delete; only one that stands alone is
// deleted here.
XAudioFIleEditorWaveformView::~XAudioFIleEditorWaveformView() {
  if (fullViewContainer_ && !fullViewContainer_->parentWidget()) delete fullViewContainer_.data();
}

// Uses Arial where it is installed, otherwise the system's general font in the same size.
QFont XAudioFIleEditorWaveformView::fixedFont(double pointSize) {
  if (QFontDatabase::families().contains(QStringLiteral("Arial"))) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pointSize);
    return f;
  }
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPointSizeF(pointSize);
  return f;
}

// The parent counts only on the call that builds the container. The member is set before
// viewDidLoad runs, so a nested call to view() returns the container and does not build a second
// one.
QWidget* XAudioFIleEditorWaveformView::view(QWidget* parent) {
  if (!fullViewContainer_) {
    fullViewContainer_ = new QWidget(parent);
    viewDidLoad();
  }
  return fullViewContainer_;
}

Ref<XWaveformViewController> XAudioFIleEditorWaveformView::allocWaveformView() {
  Ref<XWaveformViewController> c = makeRef<XWaveformViewController>();
  auto* view = new XAudioFilePlayerWaveformView;
  view->setAccessibleName(QStringLiteral("Waveform"));
  c->loadView(view);
  return c;
}

// A missing controller or pane throws and is reported here. The container stays in place, so
// loading is not tried again, and the other methods must cope with a null controller.
void XAudioFIleEditorWaveformView::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(fullViewContainer_);
    // A virtual call: the loop tool's subclass supplies its own controller at this point.
    waveformView_ = allocWaveformView();
    ThrowIfNil(waveformView_.get());
    ThrowIfNil(waveformView_->pane());
    auto* layout = new QVBoxLayout(fullViewContainer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(waveformView_->pane());
    if (XWaveformHRuler* h = waveformView_->waveformHRuler()) {
      h->setLabelColor(white085());
      h->setLabelFont(fixedFont(11));
    }
    if (XWaveformVRuler* v = waveformView_->waveformVRuler()) {
      v->setLabelColor(white085());
      v->setLabelFont(fixedFont(10));
    }
    // The listener lives in a view that this object's controller holds, so a strong reference
    // would tie the object to itself.
    WeakRef<XAudioFIleEditorWaveformView> self(this);
    if (XWaveformContainerView* c = waveformView_->view())
      c->addFrameListener([self] {
        if (Ref<XAudioFIleEditorWaveformView> p = self.lock()) p->frameChanged();
      });
    applyScrollerRule();
  } catch (const CXException& e) {
    ReportError("XAudioFIleEditorWaveformView viewDidLoad", e.GetCode());
  }
}

void XAudioFIleEditorWaveformView::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  audioTransportUser_ = source;
  // Builds the view if needed, so that there is a controller to receive the source.
  view();
  if (waveformView_) waveformView_->setAudioTransportUser(source);
  applyScrollerRule();
}

XWaveformVRuler* XAudioFIleEditorWaveformView::waveformVRuler() const {
  return waveformView_ ? waveformView_->waveformVRuler() : nullptr;
}

XWaveformScrollView* XAudioFIleEditorWaveformView::scrollView() const {
  return waveformView_ ? waveformView_->scrollView() : nullptr;
}

int32_t XAudioFIleEditorWaveformView::numOfFramesPerPixelID() const {
  return waveformView_ ? waveformView_->numOfFramesPerPixelID() : 0;
}

double XAudioFIleEditorWaveformView::waveformWidth() const {
  XWaveformContainerView* c = waveformView_ ? waveformView_->view() : nullptr;
  return c ? c->frameWidth() : 0;
}

double XAudioFIleEditorWaveformView::scrollViewWidth() const {
  XWaveformScrollView* s = scrollView();
  return s ? double(s->width()) : 0;
}

// Sets the bar firmly on or off instead of leaving it to Qt. An equal width counts as fitting: in
// a view 800 wide, a waveform of 800 hides the bar and one of 801 shows it.
void XAudioFIleEditorWaveformView::applyScrollerRule() {
  XWaveformScrollView* s = scrollView();
  if (!s) return;
  const bool fits = scrollViewWidth() >= waveformWidth();
  s->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// Zooms around the frame in the middle of the visible part. With an origin of 400 and a visible
// width of 600, the middle is x = 700, which is then converted to a frame. A ratio below 1 is
// refused once the whole waveform fits.
void XAudioFIleEditorWaveformView::doHZoom(float ratio) {
  if (!waveformView_) return;
  if (ratio < 1 && scrollViewWidth() >= waveformWidth()) return;
  XWaveformScrollView* s = scrollView();
  const double middle = s ? s->originX() + s->visibleWidth() / 2 : 0;
  const double frame = waveformView_->xCoordToFrames(middle);
  waveformView_->doHZoom(ratio, true, uint64_t(frame));
  applyScrollerRule();
}

void XAudioFIleEditorWaveformView::doHZoomFromFrame(uint64_t from, uint64_t to) {
  if (!waveformView_) return;
  // The ends may come in either order: 5000 to 200 is passed on as 200 to 5000.
  waveformView_->doHZoomFromFrame(std::min(from, to), std::max(from, to));
  applyScrollerRule();
}

// Scrolls without changing the zoom, so the scroll bar rule need not run again.
void XAudioFIleEditorWaveformView::doCenterHZoomOnFrame(uint64_t frame) {
  if (waveformView_) waveformView_->scrollToCenterFrame(frame);
}

void XAudioFIleEditorWaveformView::doHFullZoomIn() {
  if (!waveformView_) return;
  waveformView_->doHFullZoomIn();
  // Full zoom shows few frames, so the view is brought to the playback position; if the source is
  // gone, no scrolling is done.
  if (Ref<XAudioGenerator> s = audioTransportUser_.lock()) waveformView_->scrollToCenterFrame(s->playbackPosition());
  applyScrollerRule();
}

void XAudioFIleEditorWaveformView::doHFullZoomOut() {
  // Nothing is left to zoom out when the waveform is no wider than the scroll view.
  if (!waveformView_ || !(waveformWidth() > scrollViewWidth())) return;
  waveformView_->doHFullZoomOut();
  applyScrollerRule();
}

void XAudioFIleEditorWaveformView::doVZoomIn() {
  if (waveformView_) waveformView_->doVZoomIn();
}
void XAudioFIleEditorWaveformView::doVZoomOut() {
  if (waveformView_) waveformView_->doVZoomOut();
}
void XAudioFIleEditorWaveformView::doVFullZoomOut() {
  if (waveformView_) waveformView_->doVFullZoomOut();
}

void XAudioFIleEditorWaveformView::frameChanged() {
  if (!waveformView_) return;
  waveformView_->containerFrameChanged(float(scrollViewWidth()));
  // Zooms that reach the controller directly (the wheel, a pinch) resize the document too.
  applyScrollerRule();
}

bool XAudioFIleEditorWaveformView::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  return saveEntry(dict, kClassName, "XAudioFIleEditorWaveformView prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     // The step is read from the controller, so saving without one throws instead
                     // of writing a made-up value.
                     ThrowIfNil(waveformView_.get());
                     mine.setObject(kNumOfFramesPerPixelIDKey,
                                    CfNumber::fromInt64(waveformView_->numOfFramesPerPixelID(), CfNumberType::SInt32));
                   });
}

bool XAudioFIleEditorWaveformView::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  return restoreFromEntry(dict, kClassName, error, [&](const CfDictionary& mine) {
    // Kept in 64 bits until the range is checked. If maxZoomIn() were -16, then -16 and 512 would
    // be applied, while -20 and 0 would be ignored; 3000000000 is ignored too, where narrowing it
    // first could have turned it negative.
    const int64_t id = xundostate::integer(mine, kNumOfFramesPerPixelIDKey);
    // A damaged project may ask for more pixels per frame than the view can
    // draw (or for a step beyond 32 bits): such a step is ignored as 0 is.
    const bool showable = waveformView_ && id != 0 && id >= int64_t(waveformView_->maxZoomIn()) && id <= INT32_MAX;
    if (showable) waveformView_->doHZoomByFramesPerPixel(int32_t(id));
    // Runs even when the saved step was ignored, so the bar matches the zoom that stays in force.
    applyScrollerRule();
  });
}
