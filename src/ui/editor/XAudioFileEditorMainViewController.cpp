/*
 * Builds the main editor pane, a header row of menu buttons and zoom controls over a split with
 * the overview above and the large waveform below, and keeps the two in step. view() builds all of
 * it on first use, and setAudioFilePlayer then hands one player to both panes and to the two GUI
 * objects that serve the menus and transport. Zoom requests from the buttons, the menu items and
 * the overview's lens end at the lower pane. That pane's scroll, resize and scale changes come
 * back through listeners and move the lens. The player is held weakly, so zoom and menu code locks
 * it afresh and does nothing much when it is gone.
 */
#include "ui/editor/XAudioFileEditorMainViewController.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <atomic>
#include <cmath>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "effects/XAUPluginsManager.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XQtKeyEvent.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XViewKeyRouter.h"
#include "ui/editor/XAudioDocsListPane.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorOverview.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/XAudioProjectViewsLink.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/effects/XAUPluginsMenus.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"
#include "ui/waveform/XWaveformZoomController.h"

namespace {

// One value shared by all instances and reached through the static pair below. It is atomic, so a
// read on one thread and a write on another need no lock. Storing a new width does not itself
// resize a view that already exists.
std::atomic<int64_t> gMainViewMinWidth{402};
// Added to the rounded-up title width of a header button: a title 23.4 wide gives ceil(23.4) + 12
// = 36.
constexpr int kHeaderButtonRoom = 12;

QColor white09() { return QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f); }

// One row of a menu table. Both strings are literals with static lifetime, so the tables can be
// constexpr and the pointers never dangle.
struct MenuEntry {
  const char* title;
  const char* selector;  // null: a separator
};

// Array order is menu order. buildMenus appends a separator and the two zoom items after these
// rows, since those are handled by this controller's zoom code and not by the player GUI's
// commands.
constexpr MenuEntry kEditItems[] = {
    {"Cut", "cutSelection:"},
    {"Copy", "copyIntoClipboard:"},
    {"Paste", "pasteClipboard:"},
    {"Replace", "replace:"},
    {"Append Clipboard", "appendClipboard:"},
    {"Mix Clipboard", "mixClipboard:"},
    {nullptr, nullptr},
    {"Select All", "selectAll:"},
    {"Unselect", "unselect:"},
    {"Select Loop", "selectLoop:"},
    {"Loop Selection", "loopSelection:"},
    {nullptr, nullptr},
    {"Trim Selection", "trimSelection:"},
    {"Trim Loop", "trimLoop:"},
    {"Silence Selection", "silenceSelection:"},
    {"Insert Silence", "insertSilence:"},
    {"Repeat Selection", "repeatSelection:"},
    {nullptr, nullptr},
    {"Cut Editor...", "cutEditorCut:"},
    {"Insert Clipboard In Cut Editor...", "cutEditorInsert:"},
    {"Replace Selection In Cut Editor...", "cutEditorReplace:"},
    {nullptr, nullptr},
    {"Cut Before Playback Cursor", "cutBeforePlaybackCursor:"},
    {"Cut After Playback Cursor", "cutAfterPlaybackCursor:"},
    {"Cut Before Selection Start", "cutBeforeSelectionStart:"},
    {"Cut After Selection End", "cutAfterSelectionEnd:"},
    {"Cut Before Loop Start", "cutBeforeLoopStart:"},
    {"Cut After Loop End", "cutAfterLoopEnd:"},
};

// The selector strings go to addMenuCommand exactly as spelled here, so a change of spelling has
// to be made together with whatever looks the command up by that name. The leading spaces in a
// title are part of the text shown.
constexpr MenuEntry kCommandItems[] = {
    {"New Generic Marker At Playback", "genericMarkerAtPlayback:"},
    {"New Generic Marker At Selection Bounds", "genericMarkerAtSelectionBounds:"},
    {"New Generic Marker At Loop Bounds", "genericMarkerAtLoopBounds:"},
    {"New Region From Selection", "regionFromSelection:"},
    {"New Region From Loop", "regionFromLoop:"},
    {nullptr, nullptr},
    {"Playback To Start", "playbackToStart:"},
    {"Playback To Selection Start", "playbackToSelectionStart:"},
    {"Playback To Selection End", "playbackToSelectionEnd:"},
    {"Playback To Loop Start", "playbackToLoopStart:"},
    {"Playback To Loop End", "playbackToLoopEnd:"},
    {nullptr, nullptr},
    {"    Show Loop Window", "toogleLoopWindowTool:"},
    {nullptr, nullptr},
    {"Open Audio File Into Editor", "openAudioFileIntoEditor:"},
    {"New Audio File Into Editor", "newAudioFileIntoEditor:"},
    {"Duplicate Audio File", "duplicateAudioFile:"},
    {"Audio File From Selection", "audioFileFromSelection:"},
    {"Audio File From Loop", "audioFileFromLoop:"},
    {nullptr, nullptr},
    {"Save Edits", "saveEdits:"},
    {"Revert", "revert:"},
    {"Revert To Source Audio File", "revertToSourceAudioFile:"},
    {"Show In File Manager", "showOnTheFinder:"},
    {"Rebuild Graphic Overview", "rebuildGraphicOverview:"},
};

// viewDidLoad takes the "adjustSpeedByRPM:" row out again after the menu is built. It finds the
// action by an object name equal to the selector, so renaming the selector here without changing
// that comparison would bring the item back.
constexpr MenuEntry kProcessingItems[] = {
    {"Normalize", "normalize:"},
    {"Normalize To...", "normalizeTo:"},
    {"Find Peak And RMS...", "findPeakAndRMS:"},
    {"Apply Gain...", "applyGain:"},
    {nullptr, nullptr},
    {"Fade In", "fadeIn:"},
    {"Fade Out", "fadeOut:"},
    {"Fade In Out...", "fadeInOutEditor:"},
    {"Fade Out In...", "fadeOutInEditor:"},
    {nullptr, nullptr},
    {"Swap Channels", "swapLRChannels:"},
    {"Copy Left To Right Channel", "copyLeftToRightChannel:"},
    {"Copy Right To Left Channel", "copyRightToLeftChannel:"},
    {"Remove DC", "removeDC:"},
    {"Invert", "invert:"},
    {"Reverse", "reverse:"},
    {"Stereo To Mono", "stereoToMono:"},
    {"Mono To Stereo", "monoToStereo:"},
    {nullptr, nullptr},
    {"Speed And Pitch...", "speedPitchChange:"},
    {"Pitch Shifting...", "pitchShifting:"},
    {"Time Stretching...", "timeStretching:"},
    {"Resample...", "resample:"},
    {"Adjust Speed By RPM...", "adjustSpeedByRPM:"},
    {nullptr, nullptr},
    {"Crossfade Loop...", "xFadeLoop:"},
    {"Loop By BPM...", "loopByBPM:"},
    {"Detect BPM", "detectBPMUseAll:"},
    {"Analyze And Repair...", "analizeAndRepair:"},
    {"Render Insert Effects", "renderInsertFx:"},
    {nullptr, nullptr},
    {"Parametric EQ...", "parametricEQ:"},
    {"Graphical EQ...", "graphicalEQ:"},
    {"Chorus...", "chorus:"},
    {"Delay...", "delay:"},
};

constexpr MenuEntry kExportItems[] = {
    {"Export Audio File...", "exportAudioFile:"},
    {"Export As MP3...", "exportAudioFileAsMp3:"},
    {"Export As AIFF...", "exportAudioFileAsAIFF:"},
    {"Export As WAVE...", "exportAudioFileAsWAVE:"},
    {"Export As FLAC...", "exportAudioFileAsFLAC:"},
    {"Export As iTunes Plus AAC...", "exportAudioFileForITunesPlus:"},
    {"Export As L And R Files...", "exportAudioFileAsLR:"},
    {"Export Selection As...", "exportSelectionAs:"},
    {"Export Loop As...", "exportLoopAs:"},
    {"Export Markers To Audio Files...", "exportMarkersListToAudioFiles:"},
    {"Export Regions To Audio Files...", "exportRegionsListToAudioFiles:"},
    {nullptr, nullptr},
    {"Audio File To Audio CD", "audioFileToAudioCD:"},
    {"Selection To Audio CD", "selectionToAudioCD:"},
    {"Audio File To Batch Processor", "audioFileToBProcessor:"},
    {"Selection To Batch Processor", "selectionToBProcessor:"},
};

// The context menu of the lower waveform. Its selectors all occur in the Edit or Commands tables
// too, so a renamed command must be changed in both places.
constexpr MenuEntry kWaveformItems[] = {
    {"Cut", "cutSelection:"},
    {"Copy", "copyIntoClipboard:"},
    {"Paste", "pasteClipboard:"},
    {nullptr, nullptr},
    {"Select All", "selectAll:"},
    {"Unselect", "unselect:"},
    {"Loop Selection", "loopSelection:"},
    {nullptr, nullptr},
    {"New Generic Marker At Playback", "genericMarkerAtPlayback:"},
    {"New Region From Selection", "regionFromSelection:"},
};

// Taking the table by array reference lets the compiler deduce N, so a table can grow or shrink
// without a separate count to keep right.
template <size_t N>
void fill(XAudioFilePlayerGUI& gui, QMenu* menu, const MenuEntry (&items)[N]) {
  for (const MenuEntry& e : items) {
    // The selector alone decides: a row without one becomes a separator and its title is not read.
    if (e.selector)
      gui.addMenuCommand(menu, e.title, e.selector);
    else
      menu->addSeparator();
  }
}

}  // namespace

int64_t XAudioFileEditorMainViewController::audioFileEditorMainViewMinWidth() { return gMainViewMinWidth.load(); }
void XAudioFileEditorMainViewController::setAudioFileEditorMainViewMinWidth(int64_t width) {
  gMainViewMinWidth.store(width);
}

XAudioFileEditorMainViewController::XAudioFileEditorMainViewController() = default;

// Cuts the links that lead back here before the members go. Observers and raw delegate pointers
// would otherwise still name a destroyed controller while the GUI objects, which are reference
// counted, may live on in other hands.
XAudioFileEditorMainViewController::~XAudioFileEditorMainViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (zoomController_) zoomController_->zoomControllerDelegate = nullptr;
  if (upperViewController_ && upperViewController_->waveformZoomController())
    upperViewController_->waveformZoomController()->setWaveformViewDelegate(nullptr);
  // Either GUI may be empty if the view was never built, hence the test in the loop. The empty
  // generator makes them let go of the player as well as of this delegate.
  for (const Ref<XAudioTransportUserGUI>& gui :
       {Ref<XAudioTransportUserGUI>(audioFilePlayerGUI_), audioTransportUserGUI_}) {
    if (!gui) continue;
    gui->setDelegate(nullptr);
    gui->setAudioGenerator({});
  }
  if (splitView_) splitView_->setDelegate(nullptr);
  // These menus are created without a parent, so no widget deletes them. The QPointers read null
  // for a menu that is already gone, and deleting null does nothing.
  for (QMenu* m : {editmenu_.data(), cmdsMenu_.data(), processingMenu_.data(), exportMenu_.data(),
                   waveformViewMenu_.data(), waveformViewMenuAUEffects_.data()})
    delete m;
  // With a parent widget, Qt's ownership rules leave deletion to the parent; deleting here is only
  // for a view that was never placed or was taken out again.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// Builds the view on the first call and returns the same one afterwards, so parent counts only on
// the call that builds. view_ is set before buildWidgets and viewDidLoad run, because both use it
// as the root of what they create.
QWidget* XAudioFileEditorMainViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kClassName));
    // Callbacks throughout this class hold a weak reference and lock it when they run. A strong
    // one would keep the controller alive from inside widgets it owns; a bare pointer could
    // outlive it.
    WeakRef<XAudioFileEditorMainViewController> self(this);
    new XViewKeyRouter(view_, [self](const XKeyEvent& event) {
      Ref<XAudioFileEditorMainViewController> c = self.lock();
      return c && c->keyDown(event);
    });
    buildWidgets();
    viewDidLoad();
  }
  return view_;
}

// Chooses who gets the key. The project's editor gets it if that editor is currently on this same
// player; otherwise the player's own current responder does. False means nobody took the key,
// which is also the answer without a player or after an exception.
bool XAudioFileEditorMainViewController::keyDown(const XKeyEvent& event) {
  try {
    Ref<XAudioFilePlayer> player = audioFilePlayer();
    if (!player) return false;
    // The link is optional: when none is installed, editor stays empty and the key goes straight
    // to the player's responder.
    XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed();
    Ref<XAudioFileEditor> editor = link ? link->audioFileEditorOf(*player) : Ref<XAudioFileEditor>();
    // Passed along as the sender, and it holds a reference so that this controller survives the
    // call even if handling the key releases it elsewhere.
    const CfRef self = CfRef::retain(this);
    if (editor && editor->currentAudioFilePlayer() == player) return editor->keyDown(self, event);
    return player->currentKeyDownResponder()->keyDown(self, event);
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewController keyDown", e.GetCode());
    return false;
  }
}

// Creates the header and an empty split view only. The two panes are inserted by viewDidLoad,
// which has to come second because it fills the containers and colours the buttons made here.
void XAudioFileEditorMainViewController::buildWidgets() {
  // The layout the interface file would give: the header row over the split.
  auto* outer = new QVBoxLayout(view_);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  headerViewContainer_ = new QWidget(view_);
  auto* header = new QHBoxLayout(headerViewContainer_);
  header->setContentsMargins(4, 2, 4, 2);
  header->setSpacing(2);
  // As wide as the title and a little room: the whole row fits the editor
  // at the window's default size.
  auto button = [&](const char* title, const char* name) {
    // The object name is set apart from the title, so a button can still be found by name if its
    // title changes.
    auto* b = new XButton(QString::fromLatin1(title), headerViewContainer_);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(int(std::ceil(QFontMetricsF(b->font()).horizontalAdvance(b->text()))) + kHeaderButtonRoom);
    header->addWidget(b);
    return b;
  };
  // The documents list's add button comes first.
  auto* docs = new QWidget(headerViewContainer_);
  // The placeholder is added to the row even when no project link is installed. In that case
  // audioDocsListControllerGUI_ stays null, which viewDidLoad checks before asking for its button.
  docs->setObjectName(QStringLiteral("audioDocsListControllerGUI"));
  if (XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed())
    audioDocsListControllerGUI_ = link->makeDocsListPane(docs);
  header->addWidget(docs);
  editButton_ = button("Edit", "editButton");
  cmdsButton_ = button("Commands", "cmdsButton");
  processingButton_ = button("Processing", "processingButton");
  infoButton_ = button("Info", "infoButton");
  exportButton_ = button("Export", "exportButton");
  header->addStretch(1);

  zoomController_ = std::make_unique<XAudioFileEditorZoomController>();
  zoomController_->hZoomOutButton = button("H-", "hZoomOutButton");
  zoomController_->hZoomInButton = button("H+", "hZoomInButton");
  zoomController_->vZoomOutButton = button("V-", "vZoomOutButton");
  zoomController_->vZoomInButton = button("V+", "vZoomInButton");
  zoomController_->zoomRatioText = new QLabel(headerViewContainer_);
  zoomController_->zoomRatioText->setObjectName(QStringLiteral("zoomRatioText"));
  header->addWidget(zoomController_->zoomRatioText);
  // Must follow the four button assignments above, since it wires up the buttons the zoom
  // controller holds at that moment.
  zoomController_->connectButtons();
  outer->addWidget(headerViewContainer_);

  fullViewContainer_ = new QWidget(view_);
  auto* full = new QVBoxLayout(fullViewContainer_);
  full->setContentsMargins(0, 0, 0, 0);
  splitView_ = new XSplitView(Qt::Vertical, fullViewContainer_);
  // Keeps a drag of the divider from folding a pane away to nothing; the minimum heights set in
  // viewDidLoad then act as the real limits.
  splitView_->setChildrenCollapsible(false);
  full->addWidget(splitView_);
  // Stretch 1 against the header's default 0 sends extra height to the split, so the header row
  // stays as tall as its buttons need.
  outer->addWidget(fullViewContainer_, 1);

  WeakRef<XAudioFileEditorMainViewController> self(this);
  using M = void (XAudioFileEditorMainViewController::*)(QObject*);
  // Turns a member function into a button action. The action is captured by value and called on
  // the locked controller, so a click after the controller has gone is dropped.
  auto bind = [self](XButton* b, M action) {
    b->setAction([self, action](XButton* sender) {
      if (Ref<XAudioFileEditorMainViewController> c = self.lock()) ((*c).*action)(sender);
    });
  };
  bind(editButton_, &XAudioFileEditorMainViewController::editButton);
  bind(cmdsButton_, &XAudioFileEditorMainViewController::cmdsButton);
  bind(processingButton_, &XAudioFileEditorMainViewController::processingButton);
  bind(infoButton_, &XAudioFileEditorMainViewController::infoButton);
  bind(exportButton_, &XAudioFileEditorMainViewController::exportButton);
}

// Needs audioFilePlayerGUI_ to be set already, because the table rows are registered with it;
// viewDidLoad makes sure of that first. The commands stay tied to the GUI present at this point.
void XAudioFileEditorMainViewController::buildMenus() {
  XAudioFilePlayerGUI& gui = *audioFilePlayerGUI_;
  // No parent is given, so the destructor is what frees these menus.
  editmenu_ = new QMenu;
  cmdsMenu_ = new QMenu;
  processingMenu_ = new QMenu;
  exportMenu_ = new QMenu;
  waveformViewMenu_ = new QMenu;
  fill(gui, editmenu_, kEditItems);
  fill(gui, cmdsMenu_, kCommandItems);
  fill(gui, processingMenu_, kProcessingItems);
  fill(gui, exportMenu_, kExportItems);
  fill(gui, waveformViewMenu_, kWaveformItems);
  // The plug-in effects submenu hangs from this item.
  processingMenu_->addSeparator();
  processingButtonEditAUPlugin_ = processingMenu_->addAction(QStringLiteral("Plug-in Effects"));
  // The processing menu's item is handed to the player GUI, while the context menu's twin below is
  // kept here and gets its submenu from installWaveformViewMenuAUEffects.
  gui.setEditAUPlugin(processingButtonEditAUPlugin_);
  waveformViewMenu_->addSeparator();
  waveformViewMenuEditAUPlugin_ = waveformViewMenu_->addAction(QStringLiteral("Plug-in Effects"));
  waveformViewMenuEditAUPlugin_->setObjectName(QStringLiteral("waveformViewMenuEditAUPlugin"));
  // The zoom control's items follow this view's rules.
  editmenu_->addSeparator();
  WeakRef<XAudioFileEditorMainViewController> self(this);
  for (auto [title, selector] :
       {std::pair{"Zoom On Selection", "hZoomOnSelection:"}, std::pair{"Zoom On Loop", "hZoomOnLoop:"}}) {
    QAction* item = editmenu_->addAction(QString::fromLatin1(title));
    item->setObjectName(QString::fromLatin1(selector));
    // Compared through string_view so that the characters are matched and not the literals'
    // addresses. The result is captured as a bool, so the handler does no string work when it
    // runs.
    const bool onSelection = std::string_view(selector) == "hZoomOnSelection:";
    // The item is also the connection's context object, so Qt drops the connection when the item
    // is deleted.
    QObject::connect(item, &QAction::triggered, item, [self, onSelection] {
      if (Ref<XAudioFileEditorMainViewController> c = self.lock())
        onSelection ? c->zoomController_->hZoomOnSelection() : c->zoomController_->hZoomOnLoop();
    });
  }
  // Selection and loop change while the menu is closed, so the two zoom items are checked again at
  // each opening. The shared "hZoomOn" name prefix picks them out; another item named that way
  // would be checked here too.
  QObject::connect(editmenu_, &QMenu::aboutToShow, editmenu_, [self] {
    Ref<XAudioFileEditorMainViewController> c = self.lock();
    if (!c) return;
    for (QAction* a : c->editmenu_->actions())
      if (a->objectName().startsWith(QStringLiteral("hZoomOn"))) a->setEnabled(c->zoomController_->validateMenuItem(a));
  });
}

// Finishes what buildWidgets began, and the order matters: GUI objects before the menus that
// register with them, menus before the context menu that pops one up, and both panes before the
// listeners and zoom updates that read them. A CXException is reported and ends the set-up at that
// step.
void XAudioFileEditorMainViewController::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(fullViewContainer_);
    XBackSquareView::installBackSquareView(headerViewContainer_);
    for (XButton* b :
         {audioDocsListControllerGUI_ ? audioDocsListControllerGUI_->addDocButton() : nullptr, editButton_.data(),
          cmdsButton_.data(), processingButton_.data(), infoButton_.data(), exportButton_.data()})
      if (b) b->setTitleTextColor(white09());
    // A GUI supplied through the setter before the view is built is kept; a default one is made
    // only for an empty slot.
    if (!audioFilePlayerGUI_) setAudioFilePlayerGUI(makeRef<XAudioFilePlayerGUI>());
    if (!audioTransportUserGUI_) setAudioTransportUserGUI(makeRef<XAudioTransportUserGUI>());
    buildMenus();
    audioFilePlayerGUI_->awakeFromNib();
    audioTransportUserGUI_->awakeFromNib();
    installWaveformViewMenuAUEffects();
    // Speed change by turntable speed is not offered here.
    for (QAction* a : processingMenu_->actions())
      if (a->objectName() == QStringLiteral("adjustSpeedByRPM:")) processingMenu_->removeAction(a);

    upperViewController_ = makeRef<XAudioFileEditorOverview>();
    QWidget* upper = upperViewController_->view();
    // The overview is held between a least and a greatest height, so only the lower pane can take
    // up the rest of a tall window.
    upper->setMinimumHeight(kUpperMinThickness);
    upper->setMaximumHeight(kUpperMaxThickness);
    splitView_->insertWidget(0, upper);
    // Stretch 0 here and 1 for the lower pane mean that a window resize changes the waveform's
    // height and leaves the overview's alone as far as the limits allow.
    splitView_->setStretchFactor(0, 0);

    bottomViewController_ = makeRef<XAudioFIleEditorWaveformView>();
    QWidget* lower = bottomViewController_->view();
    lower->setMinimumHeight(kLowerMinThickness);
    waveformViewMenu_->setFont(XAudioFIleEditorWaveformView::fixedFont(11));
    // With this policy Qt emits customContextMenuRequested in place of the default handling. The
    // signal gives a point in the pane's own coordinates, so it is mapped to the screen before the
    // menu pops up.
    lower->setContextMenuPolicy(Qt::CustomContextMenu);
    WeakRef<XAudioFileEditorMainViewController> self(this);
    QObject::connect(lower, &QWidget::customContextMenuRequested, lower, [self, lower](const QPoint& at) {
      if (Ref<XAudioFileEditorMainViewController> c = self.lock())
        if (c->waveformViewMenu_) c->waveformViewMenu_->popup(lower->mapToGlobal(at));
    });
    splitView_->insertWidget(1, lower);
    splitView_->setStretchFactor(1, 1);

    updateZoomText();
    updateZoomController();

    XWaveformScrollView* scroll = bottomViewController_->scrollView();
    // Scrolling moves the visible range but leaves the scale alone, so only the lens is updated;
    // the resize listener below refreshes the ratio text as well.
    scroll->addScrollListener([self] {
      if (Ref<XAudioFileEditorMainViewController> c = self.lock()) c->updateZoomController();
    });
    scroll->addResizeListener([self](double) {
      if (Ref<XAudioFileEditorMainViewController> c = self.lock()) {
        c->updateZoomText();
        c->updateZoomController();
      }
    });

    // A plain pointer back to this object, which the destructor clears. The same holds for the
    // lens delegate set just after.
    zoomController_->zoomControllerDelegate = this;
    updateZoomText();
    upperViewController_->waveformZoomController()->setWaveformViewDelegate(this);

    const XWaveformViewController* wave = bottomViewController_->waveformView();
    // Passing wave as the object limits this to scale changes of this pane's own waveform, so
    // another open editor does not trigger it. Registering under this is what lets the destructor
    // remove it with a single call.
    NotificationCenter::defaultCenter().addObserver(this, kXWaveformViewControllerUpdtNumOfFramesPerPixel, wave,
                                                    [self](const Notification&) {
                                                      if (Ref<XAudioFileEditorMainViewController> c = self.lock()) {
                                                        c->updateZoomText();
                                                        c->updateZoomController();
                                                      }
                                                    });

    // Despite the name, the value is the height of the upper pane: the split is vertical, and
    // prepareProjectRestore saves the height of its first widget under the matching key.
    defaultUpperFrameWidth_ = 120;
    splitView_->setPosition(120, 0, false);
    // A loaded project changes nothing here.
    NotificationCenter::defaultCenter().addObserver(this, "kXAudioProjectDocumentProjectDidLoad", nullptr,
                                                    [](const Notification&) {});
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewController viewDidLoad", e.GetCode());
  }
}

// The context menu's own copy of the plug-in effects menu; its items open
// the effect for the player as the processing menu's do.
void XAudioFileEditorMainViewController::installWaveformViewMenuAUEffects() {
  // The item exists only after buildMenus, so an earlier call has nothing to attach a submenu to.
  if (!waveformViewMenuEditAUPlugin_) return;
  WeakRef<XAudioFileEditorMainViewController> self(this);
  QMenu* menu = XAUPluginsMenus::setupAUEffectsPluginsMenu(
      XAUPluginsManager::defaultAUPluginsManager(), nullptr, [self](QAction* item) {
        if (Ref<XAudioFileEditorMainViewController> c = self.lock()) c->editAUEffect(item);
      });
  // Lets the method run again to refresh the list: the menu from the previous run is freed before
  // the pointer is replaced. On the first run the pointer is null and nothing happens.
  delete waveformViewMenuAUEffects_.data();
  waveformViewMenuAUEffects_ = menu;
  waveformViewMenuEditAUPlugin_->setMenu(menu);
  // Without any plug-in effects the item stays visible but greyed out, so it never opens an empty
  // submenu.
  waveformViewMenuEditAUPlugin_->setEnabled(!menu->isEmpty());
}

// Call this before the view is first built to have the menus use the given GUI, since buildMenus
// registers the commands only once. An empty reference just clears the slot.
void XAudioFileEditorMainViewController::setAudioFilePlayerGUI(const Ref<XAudioFilePlayerGUI>& gui) {
  audioFilePlayerGUI_ = gui;
  if (gui) gui->setDelegate(this);
}

void XAudioFileEditorMainViewController::setAudioTransportUserGUI(const Ref<XAudioTransportUserGUI>& gui) {
  audioTransportUserGUI_ = gui;
  if (gui) gui->setDelegate(this);
}

XSplitView* XAudioFileEditorMainViewController::splitView() const { return splitView_; }

// Empty once the player has been released elsewhere; this controller does not keep it alive.
Ref<XAudioFilePlayer> XAudioFileEditorMainViewController::audioFilePlayer() const { return audioFilePlayer_.lock(); }

// Builds the view first, because the panes and GUI objects used below exist only after that. An
// empty player is passed on the same way and serves to unbind. The zoom text and lens come last,
// as both are read from the lower pane after it has its new source.
void XAudioFileEditorMainViewController::setAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  try {
    view();
    audioFilePlayer_ = player;
    const Ref<XAudioGenerator> source(player);
    bottomViewController_->setAudioTransportUser(source);
    upperViewController_->setAudioTransportUser(source);
    audioFilePlayerGUI_->setAudioGenerator(source);
    audioTransportUserGUI_->setAudioGenerator(source);
    updateZoomText();
    updateZoomController();
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewController setAudioFilePlayer", e.GetCode());
  }
}

// Does nothing until both the zoom controller and the lower pane exist, so it can be called at any
// stage of the set-up.
void XAudioFileEditorMainViewController::updateZoomText() {
  if (zoomController_ && bottomViewController_)
    zoomController_->updateZoomRatioText(bottomViewController_->numOfFramesPerPixelID());
}

// Converts the lower pane's visible stretch from pixels to frames and shows it as the lens range
// in the overview.
void XAudioFileEditorMainViewController::updateZoomController() {
  if (!bottomViewController_ || !upperViewController_) return;
  XWaveformScrollView* scroll = bottomViewController_->scrollView();
  XWaveformZoomController* lens = upperViewController_->waveformZoomController();
  if (!scroll || !lens) return;
  const int32_t id = bottomViewController_->numOfFramesPerPixelID();
  // A positive id is frames per pixel; a negative one is pixels per frame, so its negated
  // reciprocal is used. With id -4, f is 0.25, and an origin of 800 with a visible width of 400
  // gives frames 200 to 300. With id 256, origin 10 and width 400 give 2560 to 104960.
  const double f = id < 0 ? -1.0 / double(id) : double(id);
  const float from = float(scroll->originX() * f);
  const float to = float(scroll->visibleWidth() * f + from);
  lens->setZoomFrom(from, to);
}

// ---- Header ----

void XAudioFileEditorMainViewController::popUp(QMenu* menu, XButton* at) {
  // The point (0, height) is the button's lower left corner, so the menu drops below it. popup()
  // returns at once while the menu stays open, which is why the menus are members and not locals.
  if (menu && at) menu->popup(at->mapToGlobal(QPoint(0, at->height())));
}

void XAudioFileEditorMainViewController::editButton(QObject*) { popUp(editmenu_, editButton_); }
void XAudioFileEditorMainViewController::cmdsButton(QObject*) { popUp(cmdsMenu_, cmdsButton_); }
void XAudioFileEditorMainViewController::processingButton(QObject*) { popUp(processingMenu_, processingButton_); }
void XAudioFileEditorMainViewController::exportButton(QObject*) { popUp(exportMenu_, exportButton_); }

void XAudioFileEditorMainViewController::infoButton(QObject*) {
  // The info panel is not known here. The request goes out as a notification with no object
  // attached, and whoever shows the panel toggles it.
  NotificationCenter::defaultCenter().post(kXAudioEditorToggleFileInfoViewNotification);
}

void XAudioFileEditorMainViewController::editAUEffect(QObject* sender) {
  if (audioFilePlayerGUI_) audioFilePlayerGUI_->editAUEffect(sender);
}

// Returns 1 for enabled, 0 for disabled and -1 for no item. Only the two zoom commands depend on
// the player's state; other names get 1.
int XAudioFileEditorMainViewController::validateMenuItem(QAction* item) {
  if (!item) return -1;
  const QString action = item->objectName();
  Ref<XAudioFilePlayer> p = audioFilePlayer_.lock();
  if (action == QStringLiteral("hZoomOnSelection:")) return p && p->isThereAudioSelection() ? 1 : 0;
  if (action == QStringLiteral("hZoomOnLoop:")) {
    // A loop that is switched on but has zero length still disables the item, as there is no range
    // to show. doHZoomOnLoop makes the same tests, so keep the two alike.
    if (!p || !p->isAudioLoopOn()) return 0;
    Ref<XAudioLoop> loop = p->audioLoop();
    return loop && loop->loopLength() != 0 ? 1 : 0;
  }
  return 1;
}

// ---- Zoom ----

void XAudioFileEditorMainViewController::doHZoomIn(void*) {
  // A ratio above 1 zooms in and one below zooms out. The two steps are not reciprocal: 1.1 times
  // 0.9 is 0.99.
  if (bottomViewController_) bottomViewController_->doHZoom(1.1f);
}
void XAudioFileEditorMainViewController::doHZoomOut(void*) {
  if (bottomViewController_) bottomViewController_->doHZoom(0.9f);
}
void XAudioFileEditorMainViewController::doHFullZoomIn(void*) {
  if (bottomViewController_) bottomViewController_->doHFullZoomIn();
}
void XAudioFileEditorMainViewController::doHFullZoomOut(void*) { doHFullZoomOut(); }
void XAudioFileEditorMainViewController::doVZoomIn(void*) {
  if (bottomViewController_) bottomViewController_->doVZoomIn();
}
void XAudioFileEditorMainViewController::doVZoomOut(void*) {
  if (bottomViewController_) bottomViewController_->doVZoomOut();
}
void XAudioFileEditorMainViewController::doVFullZoomOut(void*) {
  if (bottomViewController_) bottomViewController_->doVFullZoomOut();
}
void XAudioFileEditorMainViewController::doHVFullZoomOut(void*) {
  // Uses the lower pane's own full zoom-out for both axes, unlike doHFullZoomOut in this class,
  // which asks for the range from 0 to the player's frame count and so needs a player.
  if (!bottomViewController_) return;
  bottomViewController_->doHFullZoomOut();
  bottomViewController_->doVFullZoomOut();
}
void XAudioFileEditorMainViewController::doHZoomFromFrame(void*, uint64_t fromFrame, uint64_t toFrame) {
  doHZoomFromFrame(fromFrame, toFrame);
}

// The result is true even when there was no player or selection and nothing was zoomed, so it does
// not tell whether the view changed.
bool XAudioFileEditorMainViewController::doHZoomOnSelection(void*) {
  Ref<XAudioFilePlayer> p = audioFilePlayer_.lock();
  if (!p || !p->isThereAudioSelection()) return true;
  Ref<XAudioSelection> s = p->audioSelection();
  if (s) doHZoomFromFrame(s->start(), s->end());
  return true;
}

bool XAudioFileEditorMainViewController::doHZoomOnLoop(void*) {
  Ref<XAudioFilePlayer> p = audioFilePlayer_.lock();
  if (!p || !p->isAudioLoopOn()) return true;
  Ref<XAudioLoop> loop = p->audioLoop();
  if (loop && loop->loopLength() != 0) doHZoomFromFrame(loop->loopStart(), loop->loopEnd());
  return true;
}

// Zooms to a frame range all meet here: selection, loop, whole file, the stretch between markers
// and a dragged lens.
void XAudioFileEditorMainViewController::doHZoomFromFrame(uint64_t fromFrame, uint64_t toFrame) {
  if (bottomViewController_) bottomViewController_->doHZoomFromFrame(fromFrame, toFrame);
}

void XAudioFileEditorMainViewController::doCenterHZoomOnFrame(uint64_t frame) {
  if (bottomViewController_) bottomViewController_->doCenterHZoomOnFrame(frame);
}

// Shows the whole file by zooming from frame 0 to the frame count. Without a player there is no
// length to use, and the view is left as it is.
void XAudioFileEditorMainViewController::doHFullZoomOut() {
  if (Ref<XAudioFilePlayer> p = audioFilePlayer_.lock()) doHZoomFromFrame(0, p->audioFileNumOfFrames());
}

// Zooms to the stretch between the markers around the clicked frame. If the player answers 1000
// and 5000 for a click at 3000, those two become the new range. Equal answers would make an empty
// range and are ignored.
void XAudioFileEditorMainViewController::zoomControllerDidDoubleClick(uint64_t frame) {
  Ref<XAudioFilePlayer> p = audioFilePlayer_.lock();
  if (!p) return;
  const uint64_t prev = p->prevMarkerPosition(frame, true, false);
  const uint64_t next = p->nextMarkerPosition(frame, true, false);
  if (prev != next) doHZoomFromFrame(prev, next);
}

void XAudioFileEditorMainViewController::zoomControllerDidTripleClick() { doHFullZoomOut(); }

// ---- Overview events ----

bool XAudioFileEditorMainViewController::isLens(const XWaveformView* sender) const {
  // Compares identity, so the overview events below act only on the overview's lens and ignore any
  // other waveform view that reports here.
  return sender && upperViewController_ && sender == upperViewController_->waveformZoomController();
}

void XAudioFileEditorMainViewController::waveformViewMouseDown(XWaveformView* sender, double, int32_t, int32_t,
                                                               uint64_t, int64_t clicksCount) {
  if (isLens(sender) && clicksCount >= 2) doHFullZoomOut();
}

void XAudioFileEditorMainViewController::waveformViewMouseDragged(XWaveformView* sender, double where, int32_t, int32_t,
                                                                  uint64_t keyModifiers) {
  // Option-drag on the lens recentres the waveform under the pointer without changing its scale
  // range here. Positions left of the start are raised to 0 first, because converting a negative
  // double to an unsigned integer is undefined in C++.
  if (isLens(sender) && (keyModifiers & XKeyboardUtilities::kOptionKeyFlag))
    doCenterHZoomOnFrame(where < 0 ? 0 : uint64_t(where));
}

void XAudioFileEditorMainViewController::waveformViewMouseUp(XWaveformView* sender, double, int32_t, int32_t, uint64_t,
                                                             int64_t clicksCount) {
  if (!isLens(sender)) return;
  // The release of a double click repeats the full zoom-out and returns early, so the lens range
  // is not applied on top of it.
  if (clicksCount >= 2) {
    doHFullZoomOut();
    return;
  }
  XWaveformZoomController* lens = upperViewController_->waveformZoomController();
  // Only a drag that altered the lens is passed on; a plain click leaves the zoom alone. The lens
  // works in frames, and ends dragged past the start are raised to 0, so -50 to 2000 becomes 0 to
  // 2000.
  if (lens->dragChangedZoom()) {
    const float from = std::max(0.0f, lens->from());
    const float to = std::max(0.0f, lens->to());
    doHZoomFromFrame(uint64_t(from), uint64_t(to));
  }
}

std::optional<bool> XAudioFileEditorMainViewController::waveformViewScrollWheel(XWaveformView* sender, float where,
                                                                                int32_t, int32_t, QInputEvent* event) {
  if (!isLens(sender) || !bottomViewController_) return false;
  auto* wheel = dynamic_cast<QWheelEvent*>(event);
  if (!wheel) return false;
  // The angle delta is preferred, with the pixel delta as a fallback for devices that report only
  // that. A purely horizontal movement leaves both at 0 and does nothing.
  int dy = wheel->angleDelta().y();
  if (dy == 0) dy = wheel->pixelDelta().y();
  if (dy == 0) return false;
  // Only the sign of dy counts: 15 and 120 both give a ratio of 1.5. Centring comes after the zoom
  // so that the frame under the pointer is placed at the new scale.
  bottomViewController_->doHZoom(dy > 0 ? 1.5f : 0.5f);
  doCenterHZoomOnFrame(where < 0 ? 0 : uint64_t(where));
  return false;
}

bool XAudioFileEditorMainViewController::waveformViewDoZoom(XWaveformView* sender, float ratio, float where,
                                                            QInputEvent*) {
  if (!isLens(sender) || !bottomViewController_) return true;
  // A ratio of exactly 1 means no change, and then the view is not recentred either. The method
  // returns true on all paths, including for a sender other than the lens.
  if (ratio != 1.0f) {
    bottomViewController_->doHZoom(ratio);
    doCenterHZoomOnFrame(where < 0 ? 0 : uint64_t(where));
  }
  return true;
}

OSStatus XAudioFileEditorMainViewController::listenToMessageFromController(const CfRef& controller,
                                                                           std::string_view message, const CfRef&) {
  Ref<XAudioFilePlayer> p = audioFilePlayer_.lock();
  // The identity check drops messages from a player this view is no longer bound to. A changed
  // file can have a different length, so the old range is given up for the whole file.
  if (p && controller.get() == p.get() && message == kXAudioFilePlayerAudioFileChanged) doHFullZoomOut();
  return 0;
}

// ---- Project state ----

bool XAudioFileEditorMainViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  // Saves into this class's own entry: first the lower pane's state, then the present height of
  // the overview. view() comes first because saving may be asked for before the pane was ever
  // shown.
  return saveEntry(dict, kClassName, "XAudioFileEditorMainViewController prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     view();
                     bottomViewController_->prepareProjectRestore(mine, nullptr);
                     // Widget 0 is the overview, inserted there by viewDidLoad. The count test
                     // covers a split view that has no panes, for which 0 is stored.
                     const int upperHeight = splitView_->count() > 0 ? splitView_->widget(0)->height() : 0;
                     mine.setObject(kDefaultUpperFrameWidthKey,
                                    CfNumber::fromDouble(double(float(upperHeight)), CfNumberType::Float32));
                   });
}

// Builds the view if needed, so that the lower pane exists to take its state.
bool XAudioFileEditorMainViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  view();
  return restoreFromEntry(dict, kClassName, error, [&](const CfDictionary& mine) {
    bottomViewController_->projectRestore(mine, nullptr);
    // An entry without this key keeps the present value, which is the 120 from viewDidLoad in a
    // newly built view.
    if (mine.objectForKey(kDefaultUpperFrameWidthKey))
      defaultUpperFrameWidth_ = float(xundostate::real(mine, kDefaultUpperFrameWidthKey));
  });
}
