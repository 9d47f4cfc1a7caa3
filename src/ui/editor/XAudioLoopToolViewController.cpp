/*
 * Shows the end and the start of a player's loop in two waveform panes, the end on the left, and
 * moves either point by one frame, by ten, or to a zero crossing. The widgets are built in code on
 * the first view() call, which setting a source forces. The move buttons reach the player through
 * moveLoopPoint or moveLoopPointToZeroCrossing, and a loop-changed message from that player
 * rewrites the length text. The source is held weakly, so each use locks it again.
 */
#include "ui/editor/XAudioLoopToolViewController.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "audiofile/XAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XAudioTransportUser.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/editor/XAudioFIleEditorWaveformLoopToolView.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformLoopToolViewController.h"

namespace {
QColor white(float w) { return QColor::fromRgbF(w, w, w, 1.0f); }
}  // namespace

// Tells the controller of every resize of its view.
class XAudioLoopToolViewController::ResizeWatcher : public QObject {
public:
  // Being a child of the view, the watcher is deleted with it. It may outlive the controller,
  // which is why it holds the controller weakly and locks it for each resize.
  ResizeWatcher(QWidget* view, XAudioLoopToolViewController* owner) : QObject(view), owner_(owner) {
    view->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize && watched == parent())
      if (Ref<XAudioLoopToolViewController> o = owner_.lock()) o->updateSize();
    // False lets the event go on to the view, which still has to lay out its children.
    return false;
  }

private:
  WeakRef<XAudioLoopToolViewController> owner_;
};

XAudioLoopToolViewController::XAudioLoopToolViewController() = default;

Ref<XAudioTransportUser> XAudioLoopToolViewController::audioTransportUser() const { return audioTransportUser_.lock(); }

XAudioLoopToolViewController::~XAudioLoopToolViewController() {
  // The strip is reference counted and could be held elsewhere, so it is detached from this
  // delegate and from the source before the controller goes.
  if (audioGeneratorGUI_) {
    audioGeneratorGUI_->setDelegate(nullptr);
    audioGeneratorGUI_->setAudioGenerator({});
  }
  // The delegate was set to this object, so it is cleared before the pointer goes stale.
  if (zoomController_) zoomController_->zoomControllerDelegate = nullptr;
  // A parent widget deletes its children itself; only a view without a parent is left for the
  // controller to delete.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// The parent counts only on the call that creates the view; later calls return the same widget and
// ignore the argument. The widgets must exist before viewDidLoad, which uses the buttons, the
// containers and the zoom controller without testing them.
QWidget* XAudioLoopToolViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    buildWidgets();
    viewDidLoad();
  }
  return view_;
}

QWidget* XAudioLoopToolViewController::container(int number) const {
  // Numbers count from 1: container 1 is containers_[0], which holds the panes, and 0 or 5 gives
  // null.
  return number >= 1 && number <= 4 ? containers_[number - 1].data() : nullptr;
}

void XAudioLoopToolViewController::buildWidgets() {
  // The layout the interface file would give: the two panes side by side
  // over the two rows of buttons, the loop length and the zoom buttons.
  auto* outer = new QVBoxLayout(view_);
  outer->setContentsMargins(4, 4, 4, 4);
  for (auto& c : containers_) c = new QWidget(view_);
  auto* panes = new QHBoxLayout(containers_[0]);
  panes->setContentsMargins(0, 0, 0, 0);
  panes->setSpacing(2);
  endLoopViewContainer_ = new QWidget(containers_[0]);
  startLoopViewContainer_ = new QWidget(containers_[0]);
  // End goes in before start, so the right edge of the loop's end pane meets the left edge of its
  // start pane. Equal stretch keeps both the same width.
  panes->addWidget(endLoopViewContainer_, 1);
  panes->addWidget(startLoopViewContainer_, 1);
  outer->addWidget(containers_[0], 1);

  auto* buttons = new QGridLayout(containers_[2]);
  const char* titles[6] = {"|<0", "0>|", "<<", "<", ">", ">>"};
  buttons->addWidget(new QLabel(QStringLiteral("Loop End"), containers_[2]), 0, 0);
  buttons->addWidget(new QLabel(QStringLiteral("Loop Start"), containers_[2]), 0, 7);
  for (int i = 0; i < 6; ++i) {
    endButtons_[i] = new XButton(QString::fromUtf8(titles[i]), containers_[2]);
    startButtons_[i] = new XButton(QString::fromUtf8(titles[i]), containers_[2]);
    // One grid row holds both sets: columns 1 to 6 for the end and 8 to 13 for the start, after
    // the labels in columns 0 and 7. The last button, i = 5, lands in columns 6 and 13.
    buttons->addWidget(endButtons_[i], 0, 1 + i);
    buttons->addWidget(startButtons_[i], 0, 8 + i);
  }
  outer->addWidget(containers_[2]);

  auto* bottom = new QHBoxLayout(containers_[3]);
  loopLengthText_ = new QLabel(containers_[3]);
  autoLoop_ = new XButton(QStringLiteral("Auto Loop"), containers_[3]);
  bottom->addWidget(loopLengthText_, 1);
  bottom->addWidget(autoLoop_);
  zoomController_ = std::make_unique<XAudioFileEditorZoomController>();
  auto* zoom = new QHBoxLayout(containers_[1]);
  zoom->setContentsMargins(0, 0, 0, 0);
  zoomController_->hZoomInButton = new XButton(QStringLiteral("H+"), containers_[1]);
  zoomController_->hZoomOutButton = new XButton(QStringLiteral("H-"), containers_[1]);
  zoomController_->vZoomInButton = new XButton(QStringLiteral("V+"), containers_[1]);
  zoomController_->vZoomOutButton = new XButton(QStringLiteral("V-"), containers_[1]);
  zoomController_->zoomRatioText = new QLabel(containers_[1]);
  for (QWidget* w : {static_cast<QWidget*>(zoomController_->hZoomOutButton.data()),
                     static_cast<QWidget*>(zoomController_->hZoomInButton.data()),
                     static_cast<QWidget*>(zoomController_->vZoomOutButton.data()),
                     static_cast<QWidget*>(zoomController_->vZoomInButton.data()),
                     static_cast<QWidget*>(zoomController_->zoomRatioText.data())})
    zoom->addWidget(w);
  zoomController_->connectButtons();
  // Adding the zoom container to this row's layout also makes it a child of containers_[3],
  // although it was created on the view.
  bottom->addWidget(containers_[1]);
  outer->addWidget(containers_[3]);

  using M = void (XAudioLoopToolViewController::*)(XButton*);
  // The order must match titles above, since button i gets action i: index 0 is "|<0", the
  // previous zero crossing, and index 5 is ">>", the fast step forward. Reordering one array alone
  // would put actions under the wrong titles.
  const M startActions[6] = {&XAudioLoopToolViewController::startLoopMovePrevZeroCrossing,
                             &XAudioLoopToolViewController::startLoopMoveNextZeroCrossing,
                             &XAudioLoopToolViewController::startLoopMoveFastBackward,
                             &XAudioLoopToolViewController::startLoopMoveBackward,
                             &XAudioLoopToolViewController::startLoopMoveForward,
                             &XAudioLoopToolViewController::startLoopMoveFastForward};
  const M endActions[6] = {&XAudioLoopToolViewController::endLoopMovePrevZeroCrossing,
                           &XAudioLoopToolViewController::endLoopMoveNextZeroCrossing,
                           &XAudioLoopToolViewController::endLoopMoveFastBackward,
                           &XAudioLoopToolViewController::endLoopMoveBackward,
                           &XAudioLoopToolViewController::endLoopMoveForward,
                           &XAudioLoopToolViewController::endLoopMoveFastForward};
  WeakRef<XAudioLoopToolViewController> self(this);
  auto bind = [self](XButton* b, M action) {
    // The button keeps this lambda, and a strong reference in it would keep the controller alive
    // for as long as the button. The lock taken on each press holds the controller until the
    // action returns.
    b->setAction([self, action](XButton* sender) {
      if (Ref<XAudioLoopToolViewController> c = self.lock()) ((*c).*action)(sender);
    });
  };
  for (int i = 0; i < 6; ++i) {
    bind(startButtons_[i], startActions[i]);
    bind(endButtons_[i], endActions[i]);
  }
  bind(autoLoop_, &XAudioLoopToolViewController::autoLoop);
}

void XAudioLoopToolViewController::viewDidLoad() {
  // A CXException is reported and stops here, so view() still returns its widget when a later step
  // of the setup fails.
  try {
    for (int i : {0, 2, 3}) XBackSquareView::installBackSquareView(containers_[i]);
    zoomController_->zoomControllerDelegate = this;
    autoLoop_->setTitleTextColor(white(0.9f));
    for (int i = 0; i < 6; ++i) {
      startButtons_[i]->setTitleTextColor(white(0.8f));
      endButtons_[i]->setTitleTextColor(white(0.8f));
    }
    endLoopWaveformView_ = makeRef<XAudioFIleEditorWaveformLoopToolView>();
    startLoopWaveformView_ = makeRef<XAudioFIleEditorWaveformLoopToolView>();
    endLoopWaveformView_->view();
    startLoopWaveformView_->view();
    // The ID tells the two panes apart: 1 for the loop start, 0 for the loop end.
    startLoopWaveformView_->waveformLoopToolViewController()->setLoopViewID(1);
    endLoopWaveformView_->waveformLoopToolViewController()->setLoopViewID(0);
    audioGeneratorGUI_ = makeRef<XAudioGeneratorGUI>();
    audioGeneratorGUI_->setDelegate(this);
    for (auto [pane, box] : {std::pair{startLoopWaveformView_.get(), startLoopViewContainer_.data()},
                             std::pair{endLoopWaveformView_.get(), endLoopViewContainer_.data()}}) {
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(pane->view());
    }
    // Installed once both panes exist, so a resize reported by the watcher finds them to update.
    resizeWatcher_ = new ResizeWatcher(view_, this);
    // On the first load with no source yet, this writes the label with an empty length.
    syncGUI();
    autoLoop_->hide();
  } catch (const CXException& e) {
    ReportError("XAudioLoopToolViewController viewDidLoad", e.GetCode());
  }
}

void XAudioLoopToolViewController::setAudioTransportUser(const Ref<XAudioTransportUser>& source) {
  try {
    audioTransportUser_ = source;
    // Builds the widgets if nobody has asked for the view yet; the panes, the zoom controller and
    // the strip used below are created there. The source is stored first, so the syncGUI() in that
    // build already sees it.
    view();
    endLoopWaveformView_->setAudioTransportUser(source);
    startLoopWaveformView_->setAudioTransportUser(source);
    // One text serves both panes, and its ratio is read from the end pane.
    zoomController_->updateZoomRatioText(endLoopWaveformView_->numOfFramesPerPixelID());
    audioGeneratorGUI_->setAudioGenerator(source);
    syncGUI();
  } catch (const CXException& e) {
    ReportError("XAudioLoopToolViewController setAudioTransportUser", e.GetCode());
  }
}

XAudioFilePlayer* XAudioLoopToolViewController::audioFilePlayer() const {
  // The reference from lock() ends with this statement, so the result carries no ownership.
  // Callers that go on to use the player retain it first. Null means that the source is gone or is
  // not a file player.
  return dynamic_cast<XAudioFilePlayer*>(audioTransportUser_.lock().get());
}

void XAudioLoopToolViewController::syncGUI() {
  if (!loopLengthText_) return;
  // Held in a local so that the player lives through both calls on it below.
  Ref<XAudioTransportUser> t = audioTransportUser_.lock();
  auto* p = dynamic_cast<XAudioFilePlayer*>(t.get());
  const std::string length = p ? p->framesToTime(int64_t(p->audioLoopLength())) : std::string();
  loopLengthText_->setText(QStringLiteral("Loop Length: %1").arg(QString::fromStdString(length)));
}

void XAudioLoopToolViewController::updateSize() {
  // Tests the pane and its controller, because a resize can arrive when either is not there.
  for (XAudioFIleEditorWaveformLoopToolView* pane : {endLoopWaveformView_.get(), startLoopWaveformView_.get()})
    if (pane && pane->waveformLoopToolViewController()) pane->waveformLoopToolViewController()->updateSize();
}

OSStatus XAudioLoopToolViewController::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                                     const CfRef&) {
  Ref<XAudioTransportUser> t = audioTransportUser_.lock();
  // Compares the sender with the current source as CfObject pointers, so a late message from a
  // source that has since been replaced does not touch the label.
  if (t && dynamic_cast<XAudioFilePlayer*>(t.get()) && controller.get() == static_cast<CfObject*>(t.get()) &&
      message == kXAudioTransportUserAudioLoopChanged)
    syncGUI();
  return 0;
}

// ---- Moves ----

void XAudioLoopToolViewController::moveLoopPoint(bool start, int64_t by) {
  XAudioFilePlayer* p = audioFilePlayer();
  if (!p) return;
  // Keeps the player alive while its setter runs, even if a reaction to the change drops the last
  // other reference.
  Ref<CfObject> keep = CfRef::retain(p);
  const uint64_t at = start ? p->audioLoopStart() : p->audioLoopEnd();
  uint64_t to = at;
  // Positions are unsigned, so a step back past frame 0 would wrap to a huge value. A step of -10
  // from frame 4 gives 0, and from frame 100 it gives 90.
  if (by < 0)
    to = at < uint64_t(-by) ? 0 : at - uint64_t(-by);
  else
    to = at + uint64_t(by);
  start ? p->setAudioLoopStart(to) : p->setAudioLoopEnd(to);
}

void XAudioLoopToolViewController::moveLoopPointToZeroCrossing(bool start, bool next) {
  XAudioFilePlayer* p = audioFilePlayer();
  if (!p) return;
  Ref<CfObject> keep = CfRef::retain(p);
  // The search reads from the player's file, so without one the loop point stays where it is.
  Ref<XAudioFile> file = p->audioFile();
  if (!file) return;
  const uint64_t at = start ? p->audioLoopStart() : p->audioLoopEnd();
  // The search starts at the current loop point, so repeated presses go on from the last result
  // and do not begin again at the start of the file.
  const uint64_t to = next ? XAudioFileProcessor::findNextZeroCrossing(file.get(), at, -1)
                           : XAudioFileProcessor::findPreviousZeroCrossing(file.get(), at, -1);
  // A search that returns the frame it started from skips the setter, so such a press makes no
  // change to the loop.
  if (to == at) return;
  start ? p->setAudioLoopStart(to) : p->setAudioLoopEnd(to);
}

// Plain steps are one frame and fast steps ten: from frame 100, "<<" gives 90 and ">" gives 101.
// The first argument picks the point, true for the loop start and false for the loop end.
void XAudioLoopToolViewController::startLoopMoveFastBackward(XButton*) { moveLoopPoint(true, -10); }
void XAudioLoopToolViewController::startLoopMoveBackward(XButton*) { moveLoopPoint(true, -1); }
void XAudioLoopToolViewController::startLoopMoveForward(XButton*) { moveLoopPoint(true, 1); }
void XAudioLoopToolViewController::startLoopMoveFastForward(XButton*) { moveLoopPoint(true, 10); }
void XAudioLoopToolViewController::startLoopMovePrevZeroCrossing(XButton*) { moveLoopPointToZeroCrossing(true, false); }
void XAudioLoopToolViewController::startLoopMoveNextZeroCrossing(XButton*) { moveLoopPointToZeroCrossing(true, true); }
void XAudioLoopToolViewController::endLoopMoveFastBackward(XButton*) { moveLoopPoint(false, -10); }
void XAudioLoopToolViewController::endLoopMoveBackward(XButton*) { moveLoopPoint(false, -1); }
void XAudioLoopToolViewController::endLoopMoveForward(XButton*) { moveLoopPoint(false, 1); }
void XAudioLoopToolViewController::endLoopMoveFastForward(XButton*) { moveLoopPoint(false, 10); }
void XAudioLoopToolViewController::endLoopMovePrevZeroCrossing(XButton*) { moveLoopPointToZeroCrossing(false, false); }
void XAudioLoopToolViewController::endLoopMoveNextZeroCrossing(XButton*) { moveLoopPointToZeroCrossing(false, true); }

void XAudioLoopToolViewController::autoLoop(XButton*) {
  if (XAudioFilePlayer* p = audioFilePlayer()) {
    Ref<CfObject> keep = CfRef::retain(p);
    p->autoLoop();
  }
}

// Called on both panes, because a vertical step in only one would make the wave heights on the two
// sides of the loop join hard to compare. A pane that does not exist yet is skipped.
void XAudioLoopToolViewController::doVZoomIn(void*) {
  if (startLoopWaveformView_) startLoopWaveformView_->doVZoomIn();
  if (endLoopWaveformView_) endLoopWaveformView_->doVZoomIn();
}

void XAudioLoopToolViewController::doVZoomOut(void*) {
  if (startLoopWaveformView_) startLoopWaveformView_->doVZoomOut();
  if (endLoopWaveformView_) endLoopWaveformView_->doVZoomOut();
}
