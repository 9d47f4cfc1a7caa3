/*
 * Builds the strip in two stages: view() makes the container with the zoom lens stacked over an
 * empty pane, then viewDidLoad() fills that pane with the controller from allocWaveformView() and
 * links the lens to it. The audio source is held weakly here and passed on to that controller, so
 * setting a source forces the build first. Qt objects are held in QPointers, which turn null when
 * a parent widget deletes them.
 */
#include "ui/editor/XAudioFileEditorOverview.h"

#include <QVBoxLayout>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformOverviewViewController.h"
#include "ui/waveform/XWaveformVRuler.h"
#include "ui/waveform/XWaveformZoomController.h"

namespace {
QColor white085() { return QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f); }
}  // namespace

XAudioFileEditorOverview::XAudioFileEditorOverview() = default;

Ref<XAudioGenerator> XAudioFileEditorOverview::audioTransportUser() const { return audioTransportUser_.lock(); }

// Parentage is tested now, not at build time: a container built without a parent but placed in a
// window since then is left to that window. Deleting the container takes the lens and the pane
// along as its children.
XAudioFileEditorOverview::~XAudioFileEditorOverview() {
  if (fullViewContainer_ && !fullViewContainer_->parentWidget()) delete fullViewContainer_.data();
}

QWidget* XAudioFileEditorOverview::view(QWidget* parent) {
  // The parent counts only for the call that builds; later calls return the same widget whatever
  // they pass.
  if (!fullViewContainer_) {
    fullViewContainer_ = new QWidget(parent);
    auto* layout = new QVBoxLayout(fullViewContainer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    waveformZoomController_ = new XWaveformZoomController(fullViewContainer_);
    waveformZoomController_->setFixedHeight(kLensHeight);
    waveformViewContainer_ = new QWidget(fullViewContainer_);
    layout->addWidget(waveformZoomController_);
    layout->addWidget(waveformViewContainer_, 1);
    // Must come last, since it puts a layout into the pane and hands over the lens.
    viewDidLoad();
  }
  return fullViewContainer_;
}

Ref<XWaveformViewController> XAudioFileEditorOverview::allocWaveformView() {
  Ref<XWaveformOverviewViewController> c = makeRef<XWaveformOverviewViewController>();
  auto* view = new XAudioFilePlayerWaveformView;
  view->setAccessibleName(QStringLiteral("Overview"));
  c->loadView(view);
  return c;
}

XWaveformVRuler* XAudioFileEditorOverview::waveformVRuler() const {
  return waveformView_ ? waveformView_->waveformVRuler() : nullptr;
}

// A CXException ends the set-up at the step that threw and is reported, not passed on, so view()
// still returns a container, though perhaps with an empty pane.
void XAudioFileEditorOverview::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(fullViewContainer_);
    waveformView_ = allocWaveformView();
    ThrowIfNil(waveformView_.get());
    ThrowIfNil(waveformView_->pane());
    auto* inner = new QVBoxLayout(waveformViewContainer_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(waveformView_->pane());
    if (XWaveformHRuler* h = waveformView_->waveformHRuler()) {
      h->setLabelColor(white085());
      h->setLabelFont(XAudioFIleEditorWaveformView::fixedFont(11));
    }
    XWaveformVRuler* v = waveformView_->waveformVRuler();
    if (v) {
      v->setLabelColor(white085());
      v->setLabelFont(XAudioFIleEditorWaveformView::fixedFont(10));
    }
    waveformView_->setWaveformZoomController(waveformZoomController_);
    if (XWaveformContainerView* c = waveformView_->view()) c->setCanZoomInOut(false);
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorOverview viewDidLoad", e.GetCode());
  }
}

void XAudioFileEditorOverview::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  audioTransportUser_ = source;
  // Without this build a source set before the first view() would find no controller to go to. The
  // test below covers a set-up that failed.
  view();
  if (waveformView_) waveformView_->setAudioTransportUser(source);
}
