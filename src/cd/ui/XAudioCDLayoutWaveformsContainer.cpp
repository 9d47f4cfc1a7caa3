/*
 * Builds two stacked waveform panes and keeps them in step. Commands from the zoom buttons and
 * from the mouse over the lens all end in the lower pane. Its scroll, frame and zoom changes come
 * back through listeners to updateZoomController and updateZoomRatioText, which redraw the lens
 * and the ratio text. The panes and controls exist only after view() has run, so setAudioCDLayout
 * and the project methods call it first. The layout is held weakly and looked up again at each
 * use.
 */
#include "cd/ui/XAudioCDLayoutWaveformsContainer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutOverviewView.h"
#include "cd/ui/XAudioCDLayoutWaveformView.h"
#include "cd/ui/XAudioCDWaveformOverviewViewController.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "core/CXException.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XTableHeader.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformZoomController.h"

XAudioCDLayoutWaveformsContainer::XAudioCDLayoutWaveformsContainer() = default;

XAudioCDLayoutWaveformsContainer::~XAudioCDLayoutWaveformsContainer() {
  // The observer added in viewDidLoad captures a bare this, so it must be gone before the object
  // is.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // The GUI is reference counted and may outlive this container, so its delegate pointer is
  // cleared.
  if (audioFilePlayerGUI_) audioFilePlayerGUI_->setDelegate(nullptr);
  // A widget with a parent is deleted by Qt along with that parent; only a parentless one is
  // deleted here. If Qt has already destroyed it, the QPointer reads null and nothing is done.
  if (fullViewContainer_ && !fullViewContainer_->parentWidget()) delete fullViewContainer_.data();
}

// The parent counts only on the call that builds the pane; later calls return the existing widget
// and ignore the argument.
QWidget* XAudioCDLayoutWaveformsContainer::view(QWidget* parent) {
  if (!fullViewContainer_) {
    fullViewContainer_ = new QWidget(parent);
    fullViewContainer_->setObjectName(QString::fromLatin1(kClassName));
    auto* outer = new QVBoxLayout(fullViewContainer_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    headerViewContainer2_ = new QWidget(fullViewContainer_);
    headerViewContainer2_->setFixedHeight(24);
    splitView_ = new XSplitView(Qt::Vertical, fullViewContainer_);
    splitView_->setChildrenCollapsible(false);
    headerViewContainer3_ = new QWidget(fullViewContainer_);
    headerViewContainer3_->setFixedHeight(4);
    headerViewContainer_ = new QWidget(fullViewContainer_);
    headerViewContainer_->setFixedHeight(24);
    outer->addWidget(headerViewContainer2_);
    outer->addWidget(splitView_, 1);
    outer->addWidget(headerViewContainer3_);
    outer->addWidget(headerViewContainer_);
    // Runs last, since it fills the header strips and the splitter created above.
    viewDidLoad();
  }
  return fullViewContainer_;
}

// Fills the empty frame made by view(): headers, the two panes, the listeners, then the button
// rows. The order matters, as the listeners and the lens need the panes to exist. A CXException is
// reported and not passed on to the caller of view().
void XAudioCDLayoutWaveformsContainer::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(fullViewContainer_);
    headers_[0] = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderBottom"), headerViewContainer_);
    headers_[1] = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), headerViewContainer2_);
    headers_[2] = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeaderUpper"), headerViewContainer3_);

    upper_ = makeRef<XAudioCDLayoutOverviewView>();
    QWidget* up = upper_->view(splitView_);
    up->setMinimumHeight(kUpperMinThickness);
    up->setMaximumHeight(kUpperMaxThickness);
    splitView_->addWidget(up);
    bottom_ = makeRef<XAudioCDLayoutWaveformView>();
    QWidget* down = bottom_->view(splitView_);
    down->setMinimumHeight(kLowerMinThickness);
    splitView_->addWidget(down);
    splitView_->setCollapsible(0, false);
    splitView_->setCollapsible(1, false);
    // Holding priority 260 against the default 250: the overview keeps its
    // height when the pane grows.
    splitView_->setStretchFactor(0, 0);
    splitView_->setStretchFactor(1, 1);

    // The scroll and frame listeners hold a weak reference, because the destructor does not remove
    // them: a call that comes after the container is gone finds nothing to lock and does nothing.
    WeakRef<XAudioCDLayoutWaveformsContainer> self(this);
    XWaveformViewController* lower = bottom_->waveformView();
    if (XWaveformScrollView* s = bottom_->scrollView())
      s->addScrollListener([self] {
        if (Ref<XAudioCDLayoutWaveformsContainer> c = self.lock()) c->updateZoomController();
      });
    if (lower && lower->view())
      lower->view()->addFrameListener([self] {
        if (Ref<XAudioCDLayoutWaveformsContainer> c = self.lock()) {
          c->updateZoomController();
          c->updateZoomRatioText();
        }
      });
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // Watches the lower controller's zoom changes, which affect both the lens span and the ratio
    // text. Scrolling alone changes only the lens, hence the shorter listener above.
    nc.addObserver(this, kXWaveformViewControllerUpdtNumOfFramesPerPixel, lower, [this](const Notification&) {
      updateZoomController();
      updateZoomRatioText();
    });
    nc.addObserver(this, "kXAudioProjectDocumentProjectDidLoad", nullptr, [](const Notification&) {});

    // The zoom buttons and ratio in the upper strip, the document lists'
    // buttons in the lower one.
    auto* top = new QHBoxLayout(headerViewContainer2_);
    top->setContentsMargins(4, 0, 4, 0);
    // The stretch is added before the controls, which pushes them to the right edge.
    top->addStretch(1);
    zoomController_ = std::make_unique<XAudioFileEditorZoomController>();
    // Adds each button through the widget's layout, so the row layout must already be installed on
    // headerViewContainer2_; the order of the calls is the order on screen.
    auto button = [this](const char* title, const char* name) {
      auto* b = new XButton(QString::fromLatin1(title), headerViewContainer2_);
      b->setObjectName(QString::fromLatin1(name));
      b->setAccessibleName(QString::fromLatin1(name));
      headerViewContainer2_->layout()->addWidget(b);
      return b;
    };
    zoomController_->hZoomOutButton = button("H-", "hZoomOutButton");
    zoomController_->hZoomInButton = button("H+", "hZoomInButton");
    zoomController_->vZoomOutButton = button("V-", "vZoomOutButton");
    zoomController_->vZoomInButton = button("V+", "vZoomInButton");
    zoomController_->zoomRatioText = new QLabel(headerViewContainer2_);
    zoomController_->zoomRatioText->setObjectName(QStringLiteral("zoomRatioText"));
    top->addWidget(zoomController_->zoomRatioText);
    // Comes after the four button pointers have been assigned.
    zoomController_->connectButtons();
    zoomController_->zoomControllerDelegate = this;
    updateZoomRatioText();
    // Makes this container the receiver of the lens's mouse, wheel and zoom events, handled in the
    // waveformView methods below.
    if (XWaveformZoomController* lens = upper_->waveformZoomController()) lens->setWaveformViewDelegate(this);

    auto* bottomRow = new QHBoxLayout(headerViewContainer_);
    bottomRow->setContentsMargins(4, 0, 4, 0);
    docsGUI_ = std::make_unique<XAudioDocsListControllerGUI>();
    docsGUI2_ = std::make_unique<XAudioDocsListControllerGUI>();
    auto* docs = new QWidget(headerViewContainer_);
    docsGUI_->buildControls(docs);
    bottomRow->addWidget(docs);
    auto* docs2 = new QWidget(headerViewContainer_);
    docsGUI2_->buildControls(docs2);
    docs2->hide();
    bottomRow->addWidget(docs2);
    bottomRow->addStretch(1);
    docsGUI_->setOpenAudioFileSelectorID(6);
    docsGUI2_->setOpenAudioFileSelectorID(7);
    // The light title comes with the dark face it is made for.
    if (XButton* add = docsGUI_->addDocButton()) add->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f));

    defaultUpperFrameWidth_ = 120;
    splitView_->setSizes({120, 400});
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformsContainer viewDidLoad", e.GetCode());
  }
}

XAudioCDLayout* XAudioCDLayoutWaveformsContainer::audioCDLayout() const { return layout_.lock().get(); }

// Accepts null, which detaches the document lists and both panes from the former layout.
void XAudioCDLayoutWaveformsContainer::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  try {
    // Creates upper_, bottom_ and the list GUIs when the pane has not been shown yet; the lines
    // below use the panes without a check.
    view();
    layout_ = layout;
    Ref<XAudioDocsListController> list = layout ? layout->docsListController() : Ref<XAudioDocsListController>();
    if (docsGUI_) docsGUI_->setDocsListController(list);
    if (docsGUI2_) docsGUI2_->setDocsListController(list);
    upper_->setAudioTransportUser(layout);
    bottom_->setAudioTransportUser(layout);
    // A GUI set earlier by the owner is kept; a default one is made only when there is none.
    if (!audioFilePlayerGUI_) setAudioFilePlayerGUI(makeRef<XAudioCDLayoutGUI>());
    audioFilePlayerGUI_->setAudioGenerator(layout);
    updateZoomRatioText();
    // Runs after the panes have the new layout, so that the lens is computed from their new state.
    updateZoomController();
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformsContainer setAudioCDLayout", e.GetCode());
  }
}

void XAudioCDLayoutWaveformsContainer::setAudioFilePlayerGUI(const Ref<XAudioCDLayoutGUI>& gui) {
  audioFilePlayerGUI_ = gui;
  if (gui) gui->setDelegate(this);
}

void XAudioCDLayoutWaveformsContainer::updateZoomRatioText() {
  if (zoomController_ && bottom_) zoomController_->updateZoomRatioText(bottom_->numOfFramesPerPixelID());
}

void XAudioCDLayoutWaveformsContainer::updateZoomController() {
  if (!upper_ || !bottom_) return;
  XWaveformZoomController* lens = upper_->waveformZoomController();
  XWaveformScrollView* s = bottom_->scrollView();
  if (!lens || !s) return;
  const int32_t id = bottom_->numOfFramesPerPixelID();
  // Turns the zoom ID into frames per pixel. A positive ID is that number itself, and a negative
  // one means pixels per frame: 4 gives 4 frames per pixel, -4 gives 0.25. Zero is handled apart
  // to avoid a division by zero.
  const float f = id > 0 ? float(id) : (id < 0 ? -1.0f / float(id) : 0.0f);
  const float x = float(s->originX()), w = float(s->visibleWidth());
  // Converts the visible pixels to frames. With an origin of 100, a width of 800 and a factor of 4
  // the lens spans frames 400 to 3600; with a factor of 0.25 it spans 25 to 225.
  lens->setZoomFrom(x * f, x * f + w * f);
}

// ---- Zooms ----

void XAudioCDLayoutWaveformsContainer::doHZoomIn(void*) {
  // A ratio above 1 zooms in and one below 1 zooms out, here and in the lens's wheel handling.
  if (bottom_) bottom_->doHZoom(1.1f);
}
void XAudioCDLayoutWaveformsContainer::doHZoomOut(void*) {
  if (bottom_) bottom_->doHZoom(0.9f);
}
void XAudioCDLayoutWaveformsContainer::doVZoomIn(void*) {
  if (bottom_) bottom_->doVZoomIn();
}
void XAudioCDLayoutWaveformsContainer::doVZoomOut(void*) {
  if (bottom_) bottom_->doVZoomOut();
}
void XAudioCDLayoutWaveformsContainer::doHZoomFromFrame(uint64_t from, uint64_t to) {
  if (bottom_) bottom_->doHZoomFromFrame(from, to);
}
void XAudioCDLayoutWaveformsContainer::doCenterHZoomOnFrame(uint64_t frame) {
  if (bottom_) bottom_->doCenterHZoomOnFrame(frame);
}
// Fits the whole layout, from frame 0 to its length, into the lower pane; does nothing without a
// layout.
void XAudioCDLayoutWaveformsContainer::doHFullZoomOut() {
  XAudioCDLayout* l = audioCDLayout();
  if (l && bottom_) bottom_->doHZoomFromFrame(0, l->numOfFrames());
}

// ---- The lens ----

bool XAudioCDLayoutWaveformsContainer::isLens(const XWaveformView* v) const {
  // The delegate methods below use this to ignore events from any view but the lens. A null view
  // is never the lens, even while upper_ is null.
  return v && upper_ && v == upper_->waveformZoomController();
}

void XAudioCDLayoutWaveformsContainer::zoomLowerByRatioAt(float ratio, float frame) {
  if (!bottom_ || !bottom_->waveformView()) return;
  bottom_->doHZoom(ratio);
  // Centres after the zoom, so that the frame ends up in the middle at the new scale. Negative
  // positions are raised to 0, because converting a negative float to an unsigned integer is
  // undefined.
  bottom_->doCenterHZoomOnFrame(uint64_t(std::max(0.0f, frame)));
}

void XAudioCDLayoutWaveformsContainer::waveformViewMouseDown(XWaveformView* v, double, int32_t, int32_t, uint64_t,
                                                             int64_t clicks) {
  if (isLens(v) && clicks > 1) doHFullZoomOut();
}

void XAudioCDLayoutWaveformsContainer::waveformViewMouseDragged(XWaveformView* v, double where, int32_t, int32_t,
                                                                uint64_t mods) {
  // Only a drag with the Option key moves the lower pane while the mouse is still down; a plain
  // drag takes effect on release, in waveformViewMouseUp.
  if (!isLens(v) || !(mods & XKeyboardUtilities::kOptionKeyFlag)) return;
  doCenterHZoomOnFrame(uint64_t(std::max(0.0, where)));
}

void XAudioCDLayoutWaveformsContainer::waveformViewMouseUp(XWaveformView* v, double, int32_t, int32_t, uint64_t,
                                                           int64_t clicks) {
  if (!isLens(v)) return;
  if (clicks >= 2) {
    doHFullZoomOut();
    // Returns early so that a double click does not go on to apply the lens's own range and undo
    // the full zoom-out.
    return;
  }
  // The cast is valid because isLens has just matched this pointer with the zoom controller
  // itself.
  auto* lens = static_cast<XWaveformZoomController*>(v);
  // A click that left the lens range alone must not zoom. A changed range is applied with negative
  // ends raised to 0, so -20 to 5000 becomes 0 to 5000.
  if (lens->dragChangedZoom())
    doHZoomFromFrame(uint64_t(std::max(0.0f, lens->from())), uint64_t(std::max(0.0f, lens->to())));
}

std::optional<bool> XAudioCDLayoutWaveformsContainer::waveformViewScrollWheel(XWaveformView* v, float where, int32_t,
                                                                              int32_t, QInputEvent* event) {
  if (!isLens(v)) return false;
  auto* w = dynamic_cast<QWheelEvent*>(event);
  if (!w) return false;
  // Falls back to the pixel delta for devices that report no vertical angle. Only the sign is
  // used: an angle of 0 with a pixel delta of -3 zooms by 0.5, just as -120 would.
  const double dy = w->angleDelta().y() != 0 ? double(w->angleDelta().y()) : double(w->pixelDelta().y());
  if (dy > 0)
    zoomLowerByRatioAt(1.5f, where);
  else if (dy < 0)
    zoomLowerByRatioAt(0.5f, where);
  // The result is false even after a zoom.
  return false;
}

bool XAudioCDLayoutWaveformsContainer::waveformViewDoZoom(XWaveformView* v, float ratio, float where, QInputEvent*) {
  if (!isLens(v)) return false;
  // A ratio of 1 changes nothing, so the centring is skipped too, but the event still counts as
  // handled.
  if (ratio != 1) zoomLowerByRatioAt(ratio, where);
  return true;
}

// ---- Layout messages ----

OSStatus XAudioCDLayoutWaveformsContainer::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                         const CfRef&) {
  XAudioCDLayout* l = audioCDLayout();
  // Messages from other senders are ignored. The layout is cast to CfObject so that both sides
  // compare as pointers to the same base.
  if (!l || controller.get() != static_cast<CfObject*>(l)) return 0;
  if (m == kXAudioCDLayoutShiftedAudioCDRegion || m == kXAudioCDLayoutRemoveAudioCDRegion ||
      m == kXAudioCDLayoutAddAudioCDRegion || m == "kXAudioCDLayoutReplaceAudioCDRegion" ||
      m == kXAudioCDLayoutTrimLeftAudioCDRegion || m == kXAudioCDLayoutTrimRightAudioCDRegion ||
      m == kXAudioCDLayoutExtendAudioCDRegion || m == kXAudioCDLayoutRemoveAll ||
      m == "kXAudioGeneratorUpdateAfterUndoCmd") {
    // These messages report edits to the regions, after which the lens and the ratio text are
    // worked out again.
    updateZoomController();
    updateZoomRatioText();
  }
  return 0;
}

// ---- Project ----

bool XAudioCDLayoutWaveformsContainer::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    view();
    Ref<CfDictionary> mine = CfDictionary::make(true);
    QWidget* first = splitView_ && splitView_->count() > 0 ? splitView_->widget(0) : nullptr;
    // The value stored is the upper pane's height in pixels, despite the key's name, because the
    // splitter stacks its panes vertically.
    mine->setObject(kDefaultUpperFrameWidthKey,
                    CfNumber::fromDouble(first ? double(first->height()) : 0.0, CfNumberType::Float32));
    // The lower pane writes into the same sub-dictionary, so its keys must differ from the one
    // used here.
    if (!bottom_->prepareProjectRestore(*mine, error)) return false;
    // Added only once the lower pane has succeeded, so a failure leaves the caller's dictionary
    // without a partial entry.
    dict.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformsContainer prepareProjectRestore - 1", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XAudioCDLayoutWaveformsContainer::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = restoreEntry(dict, kClassName, error);
    if (!mine) return false;
    view();
    bottom_->projectRestore(*mine, error);
    // A missing entry, or one that is not a number, leaves the present value as it is.
    if (auto* n = dynamic_cast<const CfNumber*>(mine->objectForKey(kDefaultUpperFrameWidthKey)))
      defaultUpperFrameWidth_ = float(n->doubleValue());
    // The lens is derived from the lower pane, so it is refreshed only after that pane has been
    // restored.
    updateZoomController();
    updateZoomRatioText();
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}
