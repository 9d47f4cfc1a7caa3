/*
 * Builds the project window's content on the first call to view(), then keeps its button bar and
 * three panes in step with the main view on show. A view button asks the main view controller to
 * switch, and notifications sent before and after the switch come back here, first to record the
 * outputs pane's width, then to move the header, refresh the buttons and resize the panes.
 * Collapsing and reopening a side pane share a single divider animation, so code that measures or
 * moves panes settles it first with finishSideAnimation(). The documents list arrives through
 * setDocsListController(), which loads the view if needed and passes the list on to the panes.
 * Saving and restoring a project also load the view first, then let each pane handle its own part.
 */
#include "project/gui/XAudioProjectViewController.h"

#include "project/gui/XAudioProjectDocumentsViewController.h"

#include <QHBoxLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>

#include "app/XPreferencesDLG.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/XAudioProjectCommonViewController.h"
#include "project/gui/XAudioProjectMainViewController.h"
#include "project/gui/XAudioProjectOutputsViewController.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XTableHeader.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/editor/XStripArtwork.h"

namespace {

// Saving and restoring both look up this key, so changing it cuts existing saved projects off from
// their window state.
constexpr const char kWindowEntry[] = "XAudioProjectMainWindowController";
// Steps for the output knob in decibels, in rising order. The count 7 is also passed as a literal
// to setTable(), so the two have to change together.
constexpr double kOutVolumeTable[7] = {-96.0, -48.0, -24.0, -12.0, -6.0, 0.0, 6.0};
constexpr int kAudioSettingsPage = 3;

// Read in viewDidLoad(), so set these before a project view loads; a loaded view keeps the choice
// of panes it was built with. The width is the exception, as attachDocsList() reads it again.
std::atomic<bool> gUseMainOutView{true}, gUseDocView{true}, gMainOutViewCanCollapse{true}, gDocViewCanCollapse{true};
std::atomic<uint64_t> gMainViewMinWidth{970};

// Returns false and leaves viewID untouched when the notification carries no number. Both callers
// use it just to reject such notifications and then ask their own main view controller for the ID.
bool viewIDOf(const Notification& n, int32_t* viewID) {
  auto* number = dynamic_cast<const CfNumber*>(n.object.get());
  if (!number) return false;
  *viewID = static_cast<int32_t>(number->int64Value());
  return true;
}

}  // namespace

void XAudioProjectViewController::setAppUseMainOutView(bool use) { gUseMainOutView = use; }
void XAudioProjectViewController::setAppUseDocView(bool use) { gUseDocView = use; }
// The width is later converted with int() for the widget calls, so it has to fit in an int.
void XAudioProjectViewController::setAudioProjectMainViewMinWidth(uint64_t width) { gMainViewMinWidth = width; }
uint64_t XAudioProjectViewController::audioProjectMainViewMinWidth() { return gMainViewMinWidth; }
void XAudioProjectViewController::setMainOutViewCanCollapse(bool can) { gMainOutViewCanCollapse = can; }
void XAudioProjectViewController::setDocViewCanCollapse(bool can) { gDocViewCanCollapse = can; }

XAudioProjectViewController::XAudioProjectViewController() = default;

// The order matters. Observers go first so that no notification arrives during teardown, and
// hosted headers go back to their views while the bar's layout still exists. The animation is
// disconnected because its slots hold a plain pointer to this controller.
XAudioProjectViewController::~XAudioProjectViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  hostMainViewHeader(nullptr);
  if (sideAnimation_) sideAnimation_->disconnect();
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator({});
  // The panes' widgets belong to their controllers.
  if (mainViewController_ && mainViewController_->isViewLoaded()) mainViewController_->view()->setParent(nullptr);
  if (mainOutSubView_ && mainOutSubView_->isViewLoaded()) mainOutSubView_->view()->setParent(nullptr);
  // With a parent, the view is left for that parent to delete. The panes were detached just before
  // so that deleting the view does not delete their widgets as its children.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// The parent counts on the first call, when the view is created; later calls return the existing
// view and ignore the argument. view_ is set before the set-up runs, so a nested call to view()
// returns at once instead of building a second view.
QWidget* XAudioProjectViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    buildView();
    viewDidLoad();
  }
  return view_;
}

// Creates the bar and an empty split view; the panes are added in viewDidLoad(). Widgets appear in
// the bar from left to right in the order they are added here.
void XAudioProjectViewController::buildView() {
  auto* column = new QVBoxLayout(view_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  backSquareContainer_ = view_;
  header2Container_ = new QWidget(view_);
  header2Container_->setObjectName(QStringLiteral("header2Container"));
  header2Container_->setFixedHeight(30);
  auto* bar = new QHBoxLayout(header2Container_);
  bar->setContentsMargins(4, 2, 4, 2);
  bar->setSpacing(4);
  // The actions hold a weak reference because the widgets can outlive the controller when the view
  // has a parent. A late click then does nothing, and a strong reference would keep the controller
  // alive for as long as its buttons. The locked reference keeps it alive while the action runs.
  WeakRef<XAudioProjectViewController> self(this);
  using Action = void (XAudioProjectViewController::*)(QObject*);
  auto connect = [self](XButton* b, Action action) {
    b->setAction([self, action](XButton* sender) {
      if (Ref<XAudioProjectViewController> c = self.lock()) ((*c).*action)(sender);
    });
  };
  auto button = [&](const char* name, const char* title, Action action) {
    auto* b = new XButton(QString::fromLatin1(title), header2Container_);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, action);
    bar->addWidget(b);
    return b;
  };
  auto toggle = [&](const char* name, const char* title, Action action) {
    auto* b = new XToggleButton(header2Container_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(title));
    b->setCheckable(true);
    // Off: the title alone; the on image comes with the view's set-up.
    QPixmap off(32, 20);
    // A new QPixmap has undefined content, so without the fill the off state could show stray
    // pixels.
    off.fill(Qt::transparent);
    b->setImage(off);
    b->awakeFromNib();
    connect(b, action);
    bar->addWidget(b);
    return b;
  };
  showHideLeftViewButton_ =
      button("upperBtnShowHideLeftView", "Documents", &XAudioProjectViewController::upperBtnShowHideLeftView);
  bar->addSpacing(12);
  mixerButton_ = toggle("mixerButton", "Mixer", &XAudioProjectViewController::mixerButton);
  editorButton_ = toggle("editorButton", "Editor", &XAudioProjectViewController::editorButton);
  audioCDButton_ = toggle("audioCDButton", "Audio CD", &XAudioProjectViewController::audioCDButton);
  batchProcessorButton_ =
      toggle("batchProcessorButton", "Batch Processor", &XAudioProjectViewController::batchProcessorButton);
  bar->addSpacing(12);
  showStripButton_ =
      button("upperBtnShowMainChStripView", "Strip", &XAudioProjectViewController::upperBtnShowMainChStripView);
  showInfoButton_ = button("upperBtnShowMainInfoView", "Info", &XAudioProjectViewController::upperBtnShowMainInfoView);
  bar->addStretch(1);
  showHideInputRecorderButton_ =
      toggle("showHideInputRecorderButton", "Input Recorder", &XAudioProjectViewController::showHideInputRecorder);
  outputDeviceButton_ =
      button("setAudioOutputDevice", "Output Device", &XAudioProjectViewController::setAudioOutputDevice);
  // Unlike the other toggles this one gets no action here, as it is handed to the generator
  // controls at the end of this method.
  outMuteButton_ = new XToggleButton(header2Container_);
  outMuteButton_->setObjectName(QStringLiteral("outMuteButton"));
  outMuteButton_->setText(QStringLiteral("Mute"));
  outMuteButton_->setCheckable(true);
  outMuteButton_->awakeFromNib();
  bar->addWidget(outMuteButton_);
  outVolumeSlider_ = new XCircularSlider(header2Container_);
  outVolumeSlider_->setObjectName(QStringLiteral("outVolumeSlider"));
  outVolumeSlider_->setAccessibleName(QObject::tr("Output Volume"));
  outVolumeSlider_->setFixedSize(24, 24);
  outVolumeSlider_->setAction([self](XCircularSlider* sender) {
    if (Ref<XAudioProjectViewController> c = self.lock()) c->outVolumeSlider(sender);
  });
  bar->addWidget(outVolumeSlider_);
  outVolumeValue_ = new XSliderTextField(header2Container_);
  outVolumeValue_->setObjectName(QStringLiteral("outVolumeValue"));
  outVolumeValue_->setFixedWidth(48);
  bar->addWidget(outVolumeValue_);
  showHideRightViewButton_ =
      button("upperBtnShowHideRightView", "Outputs", &XAudioProjectViewController::upperBtnShowHideRightView);
  column->addWidget(header2Container_);

  splitView_ = new XSplitView(Qt::Horizontal, view_);
  splitView_->setObjectName(QStringLiteral("projectSplitView"));
  // Panes start as not collapsible; viewDidLoad() then allows it pane by pane from the
  // process-wide settings.
  splitView_->setChildrenCollapsible(false);
  column->addWidget(splitView_, 1);
  // The generator controls of the main bus: its mute button.
  audioGeneratorGUI_ = makeRef<XAudioGeneratorGUI>();
  audioGeneratorGUI_->setMuteButton(outMuteButton_);
  audioGeneratorGUI_->awakeFromNib();
}

// Runs once from view(), after buildView(). If a CXException is thrown, it is reported and the
// rest of the set-up is skipped, so panes may be missing and observers unregistered. That is one
// reason the other methods test the pane controllers before use.
void XAudioProjectViewController::viewDidLoad() {
  try {
    useMainOutView_ = gUseMainOutView;
    useDocView_ = gUseDocView;
    audioEditorWantsOutputsView = true;
    audioCDLayoutWantsOutputsView = true;
    audioMixerWantsOutputsView = true;
    // The batch processor starts with a remembered width of 0, which updateOutputsViewSize() takes
    // as collapsed, so its first appearance closes the outputs pane. The other views start at 120,
    // though attachDocsList() replaces the mixer's value.
    batchProcessorWantsOutputsView = false;
    audioMixerLastOutputsViewFrameWidth = 120.0f;
    audioCDLayoutLastOutputsViewFrameWidth = 120.0f;
    audioEditorLastOutputsViewFrameWidth = 120.0f;
    batchProcessorLastOutputsViewFrameWidth = 0.0f;
    audioMixerViewMinFrameWidth = float(kMixerViewMinWidth);
    // These are copies taken at load time. With the default setting the mixer needs 492 and the
    // other three views 970; a later change of the setting does not alter them.
    audioEditorViewMinFrameWidth = audioCDLayoutViewMinFrameWidth = batchProcessorViewMinFrameWidth =
        float(gMainViewMinWidth.load());

    XBackSquareView::installBackSquareView(backSquareContainer_);
    header_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeader2"), header2Container_);
    XStripArtwork::install();
    const QColor title = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
    for (XToggleButton* b :
         {mixerButton_.data(), editorButton_.data(), audioCDButton_.data(), batchProcessorButton_.data()})
      if (b) {
        b->setTitleTextColor(title);
        b->setImage2(XStripArtwork::pixmap(QStringLiteral("TableHeader2BtnBlue")));
      }
    outVolumeValue_->setMinText(QStringLiteral("-INF"));
    QPalette pal = outVolumeValue_->palette();
    pal.setColor(QPalette::Text, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    outVolumeValue_->setPalette(pal);
    outVolumeValue_->setTextControlDelegate(outVolumeSlider_);
    outVolumeValue_->setSlider(outVolumeSlider_);
    outVolumeSlider_->setTable(kOutVolumeTable, 7);
    outVolumeSlider_->setDefaultValue(0.0);
    outVolumeSlider_->reset();

    // Panes are inserted at index 0 in turn, so they end up documents | main | outputs.
    if (useMainOutView_) {
      // Each insertion at index 0 pushes the earlier panes one place to the right. The outputs
      // pane is therefore at 0 here, at 1 once the main pane is in, and at 2 once the documents
      // pane is in, which is why its collapsible setting is applied again under each new index.
      mainOutSubView_ = makeRef<XAudioProjectOutputsViewController>();
      splitView_->insertWidget(0, mainOutSubView_->view());
      splitView_->setCollapsible(0, gMainOutViewCanCollapse.load());
      splitView_->setStretchFactor(0, 0);
    }
    mainViewController_ = makeRef<XAudioProjectMainViewController>();
    mainViewController_->setViewButtons(mixerButton_, editorButton_, audioCDButton_, batchProcessorButton_);
    QWidget* main = mainViewController_->view();
    // Starts from the process-wide minimum whichever main view is current; updateMainViewSize()
    // replaces it after a switch with that view's own minimum.
    main->setMinimumWidth(int(gMainViewMinWidth.load()));
    splitView_->insertWidget(0, main);
    splitView_->setCollapsible(0, false);
    splitView_->setStretchFactor(0, 1);
    if (useMainOutView_) splitView_->setCollapsible(1, gMainOutViewCanCollapse.load());
    if (useDocView_) {
      docViewController_ = makeRef<XAudioProjectDocumentsViewController>();
      docView_ = docViewController_->view();
      docView_->setObjectName(QStringLiteral("XAudioProjectDocumentsViewController"));
      docView_->setMinimumWidth(int(kDocViewMinWidth));
      docView_->setMaximumWidth(int(kDocViewMaxWidth));
      XBackSquareView::installBackSquareView(docView_);
      splitView_->insertWidget(0, docView_);
      for (int i = 0; i < splitView_->count(); ++i) splitView_->setCollapsible(i, false);
      splitView_->setCollapsible(0, gDocViewCanCollapse.load());
      if (useMainOutView_) splitView_->setCollapsible(2, gMainOutViewCanCollapse.load());
      splitView_->setStretchFactor(0, 0);
      splitView_->setStretchFactor(1, 1);
      // Asks for a closed outputs pane at first. attachDocsList() gives it a real width once there
      // is a documents list.
      splitView_->setSizes({int(kDocViewMinWidth), 1, 0});
    }
    // True when setDocsListController() stored the list before the view was loaded. The divider is
    // not moved here because the split view may have no final width yet.
    if (docsListController_.lock()) attachDocsList(false);
    // This window's interface has no common transport host: each main view
    // keeps its bar in its own transport area.
    if (transportBarContainer_) {
      mainViewController_->setUseCommonTransportBar(true);
      mainViewController_->setCommonTransportBarContainer(transportBarContainer_);
    } else {
      mainViewController_->setUseCommonTransportBar(false);
    }
    updateShowHideInputRecorderButton();

    // Observers are added last, so the handlers find the panes already built. They are registered
    // under this controller's address, which is what the destructor uses to remove them.
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    WeakRef<XAudioProjectViewController> self(this);
    using Handler = void (XAudioProjectViewController::*)(const Notification&);
    auto on = [&](const char* name, Handler handler) {
      nc.addObserver(this, name, nullptr, [self, handler](const Notification& n) {
        if (Ref<XAudioProjectViewController> c = self.lock()) ((*c).*handler)(n);
      });
    };
    on(kXAudioProjectViewControllerShouldShowLeftView, &XAudioProjectViewController::shouldShowLeftView);
    on(kXAudioProjectViewControllerShouldHideLeftView, &XAudioProjectViewController::shouldHideLeftView);
    on(kXAudioProjectMainViewControllerWillSwitchMainView, &XAudioProjectViewController::projectWillSwitchMainView);
    on(kXAudioProjectMainViewControllerSwitchedMainView, &XAudioProjectViewController::projectSwitchMainView);
    nc.addObserver(this, kXAudioProjectDocumentShowHideInputRecorder, nullptr, [self](const Notification&) {
      if (Ref<XAudioProjectViewController> c = self.lock()) c->updateShowHideInputRecorderButton();
    });
  } catch (const CXException& e) {
    ReportError("XAudioProjectViewController viewDidLoad", e.GetCode());
  }
}

// Returns -1 before the main pane exists. The button and minimum-width code treats that as the
// mixer, while lastOutputsWidthOf() returns null for it.
int32_t XAudioProjectViewController::currentAudioProjectMainViewID() const {
  return mainViewController_ ? mainViewController_->currentViewID() : -1;
}

Ref<XAudioDocsListController> XAudioProjectViewController::docsListController() const {
  return docsListController_.lock();
}

Ref<XAudioOutputManager> XAudioProjectViewController::audioOutputManager() const { return audioOutputManager_.lock(); }

// The list is stored first so that a first-time view() can attach it during loading. The second
// attach runs with moveDivider set and can place the outputs divider if the split view has a
// width. A null list is allowed and detaches the current one.
void XAudioProjectViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  docsListController_ = list;
  view();
  attachDocsList(true);
}

// Can run again for a new list, and passes a null list on to the panes too.
void XAudioProjectViewController::attachDocsList(bool moveDivider) {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (mainViewController_) mainViewController_->setDocsListController(list);
  if (docViewController_) docViewController_->setDocsListController(list);
  if (mainOutSubView_) {
    mainOutSubView_->setDocsListController(list);
    QWidget* outputs = mainOutSubView_->view();
    outputs->setMinimumWidth(int(std::lround(mainOutSubView_->smallSize().width())));
    outputs->setMaximumWidth(int(std::lround(mainOutSubView_->fullSize().width())));
    // Each attach resets the mixer's remembered width to the pane's full width, replacing whatever
    // was stored when the mixer was last left.
    audioMixerLastOutputsViewFrameWidth = float(mainOutSubView_->fullSize().width());
    const double small = mainOutSubView_->smallSize().width();
    // The test keeps the divider position from going far negative in a split view narrower than
    // the pane. A divider has the index of the pane on its left, hence the outputs pane's index
    // minus one.
    if (moveDivider && splitView_->width() > small) {
      this->moveDivider(rightDividerPosition(small), splitView_->indexOf(outputs) - 1);
    } else if (splitView_->count() == 3) {
      // Not laid out yet: the main pane takes what the window adds later.
      splitView_->setSizes({int(kDocViewMinWidth), int(gMainViewMinWidth.load()), int(std::lround(small))});
    }
  }
  // The manager is kept weakly, and the generator controls are given the same object. With no list
  // both become empty, so the controls let go of the former one.
  audioOutputManager_ = list ? list->audioOutputManagerByIndex(0) : Ref<XAudioOutputManager>();
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator(Ref<XAudioGenerator>(audioOutputManager_.lock()));
}

// ---------------------------------------------------------------------------
// Buttons

void XAudioProjectViewController::mixerButton(QObject*) {
  // View IDs follow the order of the buttons: 0 mixer, 1 editor, 2 audio CD, 3 batch processor.
  // After asking for the switch, each handler sets the buttons from the actual current ID. This
  // also corrects a checkable button that the click itself has toggled when the view did not
  // change.
  if (mainViewController_) mainViewController_->switchMainView(0);
  updateSelectedViewButtons();
}

void XAudioProjectViewController::editorButton(QObject*) {
  if (mainViewController_) mainViewController_->switchMainView(1);
  updateSelectedViewButtons();
}

void XAudioProjectViewController::audioCDButton(QObject*) {
  if (mainViewController_) mainViewController_->switchMainView(2);
  updateSelectedViewButtons();
}

void XAudioProjectViewController::batchProcessorButton(QObject*) {
  if (mainViewController_) mainViewController_->switchMainView(3);
  updateSelectedViewButtons();
}

void XAudioProjectViewController::upperBtnShowMainInfoView(QObject*) {
  if (mainViewController_) mainViewController_->showMainInfoView(nullptr);
}

void XAudioProjectViewController::upperBtnShowMainChStripView(QObject*) {
  if (mainViewController_) mainViewController_->showMainChStripView(nullptr);
}

void XAudioProjectViewController::updateSelectedViewButtons() {
  const int32_t id = currentAudioProjectMainViewID();
  // IDs outside 1 to 3 select the mixer: 2 lights the audio CD button, while 0 and -1 both light
  // the mixer button.
  const int selected = id >= 1 && id <= 3 ? id : 0;
  XToggleButton* buttons[] = {mixerButton_, editorButton_, audioCDButton_, batchProcessorButton_};
  for (int i = 0; i < 4; ++i)
    if (buttons[i]) buttons[i]->setState(i == selected ? 1 : 0);
}

void XAudioProjectViewController::showHideInputRecorder(QObject*) {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  Ref<XAudioProjectDocument> project = list ? list->audioProject() : Ref<XAudioProjectDocument>();
  // The new state comes from the project and not from the button, which the click may already have
  // toggled. Without a project nothing is shown, and the update that follows sets the button back
  // to off.
  if (project) project->showInputRecorder(!project->isInputRecorderVisible());
  updateShowHideInputRecorderButton();
}

// Also runs on the document's notification, so the button follows changes made elsewhere. No list
// or no project counts as not visible.
void XAudioProjectViewController::updateShowHideInputRecorderButton() {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  Ref<XAudioProjectDocument> project = list ? list->audioProject() : Ref<XAudioProjectDocument>();
  if (showHideInputRecorderButton_)
    showHideInputRecorderButton_->setState(project && project->isInputRecorderVisible() ? 1 : 0);
}

void XAudioProjectViewController::setAudioOutputDevice(QObject*) {
  XPreferencesDLG::runXPreferencesDLG(kAudioSettingsPage);
}

void XAudioProjectViewController::outVolumeSlider(QObject*) {
  if (!outVolumeSlider_) return;
  // Nothing takes the knob's gain yet; it is only computed.
  lastOutVolumeGain_ = outVolumeSlider_->dBToDoubleValue();
  // Converts decibels to a linear factor: the default of 0 dB gives 1.0, and -6 dB would give
  // about 0.5. Without the Command key the previous default gain stays as it was.
  if (XKeyboardUtilities::keyboardModifiers() & XKeyboardUtilities::kCommandKeyFlag)
    lastOutVolumeDefaultGain_ = std::pow(10.0, outVolumeSlider_->defaultValue() / 20.0);
}

// ---------------------------------------------------------------------------
// Side panes

// Where the divider before the outputs pane goes for the pane to be that
// wide: the divider's own thickness is left of it.
double XAudioProjectViewController::rightDividerPosition(double outputsWidth) const {
  // With a split view 1102 wide, a handle of 1 and outputs at 120, the divider goes to 981.
  return splitView_->width() - outputsWidth - splitView_->handleWidth();
}

void XAudioProjectViewController::moveDivider(double position, int index) {
  // Divider i lies between panes i and i + 1, so three panes allow 0 and 1. The test also turns
  // away the -1 that results when a pane is not found or no divider is being animated.
  if (!splitView_ || index < 0 || index + 1 >= splitView_->count()) return;
  // A hidden widget takes up no room in a splitter, so the panes have to be shown before a
  // position can give them a width.
  for (int i = 0; i < splitView_->count(); ++i) splitView_->widget(i)->show();
  // Collapsing goes through the splitter's own rule, which lets a
  // collapsible pane reach 0 and holds every other pane within its limits.
  splitView_->setPosition(position, index, false);
}

// Adds the pane widths up to the divider and the handles before it, but not the divider's own.
// Sizes 180, 800 and 120 with a handle of 1 give 180 for divider 0 and 181 + 800 = 981 for divider
// 1, the same scale that rightDividerPosition() uses.
double XAudioProjectViewController::dividerPosition(int index) const {
  const QList<int> sizes = splitView_->sizes();
  double p = 0;
  for (int i = 0; i <= index && i < sizes.size(); ++i) p += sizes[i] + (i < index ? splitView_->handleWidth() : 0);
  return p;
}

void XAudioProjectViewController::animateDivider(double position, int index, QWidget* pane) {
  // Settles a running slide before its saved values are overwritten. Otherwise the earlier pane
  // would keep a minimum width of 0.
  finishSideAnimation();
  if (!splitView_ || index < 0 || index + 1 >= splitView_->count()) return;
  // With nothing on screen to animate, or no pane given, the divider jumps and no animation state
  // is set.
  if (!splitView_->isVisible() || splitView_->width() <= 0 || !pane) return moveDivider(position, index);
  for (int i = 0; i < splitView_->count(); ++i) splitView_->widget(i)->show();
  const double from = dividerPosition(index);
  // Below its minimum the splitter would snap the pane shut at once: the
  // pane may be narrower while it slides, and gets its minimum back after.
  animatedPane_ = pane;
  animatedPaneMinWidth_ = pane->minimumWidth();
  pane->setMinimumWidth(0);
  animatedDivider_ = index;
  animatedTarget_ = position;
  sideAnimation_ = std::make_unique<QVariantAnimation>();
  sideAnimation_->setDuration(XSplitView::kAnimationMs);
  sideAnimation_->setStartValue(from);
  sideAnimation_->setEndValue(position);
  // The split view is the context object, so the connection ends with it. The slot captures this
  // controller directly, which is why the destructor has to disconnect the animation.
  QObject::connect(sideAnimation_.get(), &QVariantAnimation::valueChanged, splitView_.data(),
                   [this, index](const QVariant& v) { splitView_->setPosition(v.toDouble(), index, false); });
  QObject::connect(sideAnimation_.get(), &QVariantAnimation::finished, splitView_.data(),
                   [this] { finishSideAnimation(); });
  sideAnimation_->start();
}

// Ends a slide early or at its natural end, with the same result: the pane has its minimum back
// and the divider is at the target. Does nothing when no slide is running.
void XAudioProjectViewController::finishSideAnimation() {
  if (!sideAnimation_) return;
  // It may be this animation's own signal that ends it.
  QVariantAnimation* animation = sideAnimation_.release();
  // sideAnimation_ is already null by now, so a nested call returns at once. Disconnecting before
  // the stop keeps further values from moving the divider.
  animation->disconnect();
  animation->stop();
  // Deletion waits for the event loop, because destroying the animation inside its own finished
  // signal would pull the sender away from under the call.
  animation->deleteLater();
  // The minimum comes back before the final move, so the splitter applies the pane's real limits
  // when it settles at the target.
  if (animatedPane_) animatedPane_->setMinimumWidth(animatedPaneMinWidth_);
  moveDivider(animatedTarget_, animatedDivider_);
  animatedDivider_ = -1;
}

bool XAudioProjectViewController::isLeftViewCollapsed() const {
  if (!docView_) return false;
  // Divider 0 borders the documents pane; a target of 0 means that it is closing. Asking the
  // splitter during the slide would report the pane as open until the very end.
  if (sideAnimation_ && animatedDivider_ == 0) return animatedTarget_ <= 0;
  return splitView_->isSubviewCollapsed(splitView_->indexOf(docView_));
}

bool XAudioProjectViewController::isRightViewCollapsed() const {
  if (!mainOutSubView_) return false;
  const int outputs = splitView_->indexOf(mainOutSubView_->view());
  // The outputs pane closes when its divider reaches the right edge, so a target at or beyond the
  // full width means closing. Its divider is 1 with a documents pane and 0 without one.
  if (sideAnimation_ && animatedDivider_ == outputs - 1) return animatedTarget_ >= splitView_->width();
  return splitView_->isSubviewCollapsed(outputs);
}

void XAudioProjectViewController::collapseLeftView() {
  // Settling first makes the width recorded below a resting width and not one caught halfway
  // through a slide.
  finishSideAnimation();
  if (!docView_ || isLeftViewCollapsed()) return;
  lastLeftWidth_ = float(docView_->width());
  animateDivider(0, 0, docView_);
}

void XAudioProjectViewController::uncollapseLeftView() {
  finishSideAnimation();
  if (!docView_ || !isLeftViewCollapsed()) return;
  // Reopens at the width saved by the last collapse, but at no less than the minimum: 250 comes
  // back as 250, while anything under 180 becomes 180.
  animateDivider(std::max<double>(lastLeftWidth_, kDocViewMinWidth), 0, docView_);
}

void XAudioProjectViewController::collapseRightView() {
  finishSideAnimation();
  if (!mainOutSubView_ || isRightViewCollapsed()) return;
  QWidget* outputs = mainOutSubView_->view();
  lastRightWidth_ = float(outputs->width());
  animateDivider(splitView_->width(), splitView_->indexOf(outputs) - 1, outputs);
}

void XAudioProjectViewController::uncollapseRightView() {
  finishSideAnimation();
  if (!mainOutSubView_ || !isRightViewCollapsed()) return;
  QWidget* outputs = mainOutSubView_->view();
  // lastRightWidth_ starts at 0, so a pane with no recorded width opens at its small size.
  const double w = std::max<double>(lastRightWidth_, mainOutSubView_->smallSize().width());
  animateDivider(rightDividerPosition(w), splitView_->indexOf(outputs) - 1, outputs);
}

void XAudioProjectViewController::toggleLeftView() {
  // During a slide the test gives the state being slid to, so a second click reverses it: the pane
  // jumps to its first target and then slides back.
  isLeftViewCollapsed() ? uncollapseLeftView() : collapseLeftView();
}

void XAudioProjectViewController::toggleRightView() {
  isRightViewCollapsed() ? uncollapseRightView() : collapseRightView();
}

// ---------------------------------------------------------------------------
// Switches

float* XAudioProjectViewController::lastOutputsWidthOf(int32_t viewID) {
  // Returns a pointer so that one lookup serves both storing and reading the width. Callers have
  // to check for null, which stands for an unknown ID.
  switch (viewID) {
    case 0: return &audioMixerLastOutputsViewFrameWidth;
    case 1: return &audioEditorLastOutputsViewFrameWidth;
    case 2: return &audioCDLayoutLastOutputsViewFrameWidth;
    case 3: return &batchProcessorLastOutputsViewFrameWidth;
    default: return nullptr;
  }
}

float XAudioProjectViewController::mainViewMinWidthOf(int32_t viewID) const {
  switch (viewID) {
    case 1: return audioEditorViewMinFrameWidth;
    case 2: return audioCDLayoutViewMinFrameWidth;
    case 3: return batchProcessorViewMinFrameWidth;
    default: return audioMixerViewMinFrameWidth;
  }
}

void XAudioProjectViewController::projectWillSwitchMainView(const Notification& n) {
  int32_t ignored = 0;
  // Another window's switch reaches this handler too; it then just stores this window's present
  // width under its present view.
  if (!viewIDOf(n, &ignored) || !mainOutSubView_ || !mainViewController_) return;
  finishSideAnimation();  // the width to remember is the one the pane was going to
  // The main view controller still holds the view being left.
  if (float* last = lastOutputsWidthOf(mainViewController_->currentViewID()))
    *last = isRightViewCollapsed() ? 0.0f : float(mainOutSubView_->view()->width());
}

void XAudioProjectViewController::projectSwitchMainView(const Notification& n) {
  int32_t ignored = 0;
  if (!viewIDOf(n, &ignored)) return;
  // Any project's switch is announced: this window's own current view counts.
  if (mainViewController_)
    hostMainViewHeader(mainViewController_->mainViewControllerByID(mainViewController_->currentViewID()));
  updateSelectedViewButtons();
  // The main pane's minimum is set before the outputs divider moves, so the divider is placed
  // under the new view's limit and not the old one's.
  updateMainViewSize();
  updateOutputsViewSize();
}

void XAudioProjectViewController::hostMainViewHeader(XAudioProjectCommonViewController* current) {
  auto* row = header2Container_ ? qobject_cast<QBoxLayout*>(header2Container_->layout()) : nullptr;
  if (!row || !mainViewController_) return;
  // Other views' headers leave the row before the current one enters, so the row hosts one header
  // at a time and the position computed below already reflects the removals.
  for (int32_t id = 0; id <= 3; ++id) {
    XAudioProjectCommonViewController* c = mainViewController_->mainViewControllerByID(id);
    if (c && c != current && c->isHeaderHosted()) c->setHeaderHost(nullptr, 0);
  }
  // A header already in the row stays where it is, so repeated calls for the same view change
  // nothing. A view that is not loaded yet is skipped.
  if (current && current->isViewLoaded() && !current->isHeaderHosted())
    current->setHeaderHost(row, row->indexOf(showInfoButton_) + 1);
}

void XAudioProjectViewController::updateMainViewSize() {
  if (!mainViewController_ || !splitView_) return;
  const float m = mainViewMinWidthOf(currentAudioProjectMainViewID());
  // In a split view narrower than the new minimum the old one stays, since the wider could not be
  // met. At a width of 800, a switch from the mixer (492) to the editor (970) keeps 492.
  if (float(splitView_->width()) >= m) mainViewController_->view()->setMinimumWidth(int(m));
}

void XAudioProjectViewController::updateOutputsViewSize() {
  if (!mainOutSubView_ || !splitView_) return;
  finishSideAnimation();
  float* last = lastOutputsWidthOf(currentAudioProjectMainViewID());
  // An unknown view ID borrows the mixer's width.
  const float l = last ? *last : audioMixerLastOutputsViewFrameWidth;
  const float w = float(splitView_->width());
  // Zero means the pane was closed when this view was left. A split view narrower than the
  // remembered width takes the animated reopening, which does nothing if the pane is already open.
  // Otherwise the divider moves straight to the remembered width.
  if (l <= 0) {
    collapseRightView();
  } else if (w < l) {
    uncollapseRightView();
  } else {
    // Kept in step so that uncollapseRightView() returns to this width even if the pane is later
    // shut by dragging the divider, which does not go through collapseRightView().
    lastRightWidth_ = l;
    moveDivider(rightDividerPosition(l), splitView_->indexOf(mainOutSubView_->view()) - 1);
  }
}

// ---------------------------------------------------------------------------
// Project restore

bool XAudioProjectViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  return saveEntry(dict, kWindowEntry, "XAudioProjectMainWindowController prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     // Loading the view creates the panes, which would otherwise have nothing to
                     // save.
                     view();
                     // During a slide these flags record the state being slid to. The panes write
                     // into the same dictionary, so their keys must differ from these two.
                     mine.setObject("rightViewCollapsed", CfBoolean::from(isRightViewCollapsed()));
                     mine.setObject("leftViewCollapsed", CfBoolean::from(isLeftViewCollapsed()));
                     if (mainViewController_) mainViewController_->prepareProjectRestore(mine, nullptr);
                     if (docViewController_) docViewController_->prepareProjectRestore(mine, nullptr);
                     if (mainOutSubView_) mainOutSubView_->prepareProjectRestore(mine, nullptr);
                   });
}

bool XAudioProjectViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  return restoreFromEntry(dict, kWindowEntry, error, [&](const CfDictionary& mine) {
    // The pane controllers come into being when the view loads, so without this call a restore
    // into a fresh window would reach none of them.
    view();
    // The collapse flags are kept for the record only: the panes take the
    // state the set-up and the children's restore give them.
    if (mainViewController_) mainViewController_->projectRestore(mine, nullptr);
    if (docViewController_) docViewController_->projectRestore(mine, nullptr);
    if (mainOutSubView_) mainOutSubView_->projectRestore(mine, nullptr);
  });
}
