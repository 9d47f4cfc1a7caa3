/*
 * Builds the region pane and keeps it bound to one region player. viewDidLoad puts a grid of data
 * fields above the insert-effect table inherited from the base class and adds the commands menu.
 * setAudioCDLayout hands the layout to the two GUI objects and passes the current region's player
 * to setAudioFileRegionPlayer; listenToMessageFromController repeats that last step when the
 * layout reports another current region or a replaced one. The menu's commands go to the base
 * class's sends manager. Loading and binding catch CXException and report it, so it doesn't reach
 * the caller.
 */
#include "cd/ui/XAudioCDLayoutRegionInfoView.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDRegionInfoGUI.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioSendsManager.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XButton.h"
#include "ui/effects/XAudioInsertFxTableItemViewController.h"

namespace {

QString regionViewText(const char* english) { return QString::fromStdString(LocalizedString({}, english, "")); }

QLabel* regionViewLabel(const char* text, QWidget* parent) {
  auto* l = new QLabel(regionViewText(text), parent);
  l->setStyleSheet(QStringLiteral("color: rgb(75, 166, 251);"));
  return l;
}

}  // namespace

// Both GUI objects exist from construction on, so their accessors can be used before viewDidLoad
// has filled the outlets.
XAudioCDLayoutRegionInfoView::XAudioCDLayoutRegionInfoView()
    : audioCDRegionInfoGUI_(makeRef<XAudioCDRegionInfoGUI>()), audioCDLayoutGUI_(makeRef<XAudioCDLayoutGUI>()) {}

XAudioCDLayoutRegionInfoView::~XAudioCDLayoutRegionInfoView() {
  // The GUI objects are reference counted and can outlive this view, so they are unhooked from it
  // and from the layout before the members are released.
  audioCDLayoutGUI_->setDelegate(nullptr);
  audioCDLayoutGUI_->setAudioGenerator({});
  audioCDRegionInfoGUI_->setAudioGenerator({});
}

void XAudioCDLayoutRegionInfoView::viewDidLoad() {
  // The base class goes first: the layout, the header bar and the table rearranged below are its
  // own.
  XAudioInsertFxViewsTableViewController::viewDidLoad();
  try {
    setTableItemViewNibName(QString::fromLatin1(XAudioInsertFxTableItemViewController::kSlimNibName));
    QWidget* v = view();
    v->setObjectName(QString::fromLatin1(kNibName));
    fullViewContainer_ = v;
    cdTextsContainer_ = new QWidget(v);
    cdTextsContainer_->setObjectName(QStringLiteral("cdTextsContainer"));
    buildFields(cdTextsContainer_);
    headerViewContainer_ = new QWidget(v);
    headerViewContainer_->setObjectName(QStringLiteral("headerViewContainer"));
    buildCommands(headerViewContainer_);
    // Fields, then the chain's header line, then the chain itself.
    efxContainer_ = new QWidget(v);
    efxContainer_->setObjectName(QStringLiteral("efxContainer"));
    auto* efx = new QVBoxLayout(efxContainer_);
    efx->setContentsMargins(2, 2, 2, 2);
    efx->setSpacing(0);
    // removeWidget only ends the placement in the base layout. Both widgets stay alive under their
    // old parent until addWidget below moves them into efxContainer_.
    viewLayout()->removeWidget(headerBarContainer());
    viewLayout()->removeWidget(tableView());
    efx->addWidget(headerViewContainer_);
    efx->addWidget(headerBarContainer());
    // The stretch of 1 gives all spare height to the table; the two header lines above it keep
    // their natural height. The same holds for efxContainer_ against the fields further down.
    efx->addWidget(tableView(), 1);
    viewLayout()->addWidget(cdTextsContainer_);
    viewLayout()->addWidget(efxContainer_, 1);
    XBackSquareView::installBackSquareView(cdTextsContainer_);
    XBackSquareView::installBackSquareView(efxContainer_);
    // The buttons as narrow as their titles, so that the pane's column holds the rows whole.
    for (QAbstractButton* b : v->findChildren<QAbstractButton*>()) XButtonRow::keepTitleWhole(*b);

    audioCDLayoutGUI_->awakeFromNib();
    audioCDLayoutGUI_->setDelegate(this);
    // Comes after buildFields, so the region outlets are already filled when the GUI object wakes.
    audioCDRegionInfoGUI_->awakeFromNib();
  } catch (const CXException& e) {
    // A failure part way leaves the view as far as it got; the container and command pointers not
    // reached stay null.
    ReportError("XAudioCDLayoutRegionInfoView viewDidLoad", e.GetCode());
  }
}

void XAudioCDLayoutRegionInfoView::buildFields(QWidget* parent) {
  // A reference, not a copy: each widget assigned through it lands directly in the region GUI
  // object. The widgets themselves belong to the parent widget.
  XAudioCDRegionInfoGUI::RegionOutlets& o = audioCDRegionInfoGUI_->regionOutlets();
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  auto field = [parent](const char* name) {
    auto* c = new XTextControl(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(QString::fromLatin1(name));
    return c;
  };
  auto button = [parent](const char* name, const char* title) {
    auto* b = new XButton(regionViewText(title), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  auto toggle = [parent](const char* name) {
    auto* b = new XToggleButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    return b;
  };
  auto curveBox = [parent](const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Index 0 is ExpCurve and index 1 is S-Curve. Unlike the labels and button titles, these two
    // don't pass through regionViewText.
    box->addItems({QStringLiteral("ExpCurve"), QStringLiteral("S-Curve")});
    return box;
  };
  // The grid has four columns: the label in column 0, the controls across 1 to 3. The last
  // addWidget or addLayout of a line advances the row with row++, so a new line must do the same
  // or the next one lands on top of it. As it stands, Region is row 0, Length 3, the fades 4 to 7,
  // Gain 8 and Comment 10.
  int row = 0;
  o.prevRegionButton = button("prevRegionButton", "<");
  o.regionID = field("regionID");
  o.nextRegionButton = button("nextRegionButton", ">");
  grid->addWidget(regionViewLabel("Region", parent), row, 0);
  auto* idRow = new QHBoxLayout;
  idRow->addWidget(o.prevRegionButton);
  idRow->addWidget(o.regionID, 1);
  idRow->addWidget(o.nextRegionButton);
  grid->addLayout(idRow, row++, 1, 1, 3);
  o.regionFilePath = new QLabel(parent);
  o.regionFilePath->setObjectName(QStringLiteral("regionFilePath"));
  o.regionFilePath->setStyleSheet(QStringLiteral("color: rgb(230, 230, 230);"));
  grid->addWidget(regionViewLabel("File", parent), row, 0);
  grid->addWidget(o.regionFilePath, row++, 1, 1, 3);
  o.regionStart = field("regionStart");
  grid->addWidget(regionViewLabel("Start", parent), row, 0);
  grid->addWidget(o.regionStart, row++, 1, 1, 3);
  o.regionLength = field("regionLength");
  grid->addWidget(regionViewLabel("Length", parent), row, 0);
  grid->addWidget(o.regionLength, row++, 1, 1, 3);

  // Two rows per fade: length and mode, then curve and the linear command.
  auto fadeRows = [&](const char* title, const char* side, QPointer<XTextControl>& length,
                      QPointer<XToggleButton>& mode, QPointer<QLabel>& curveLabel, QPointer<QComboBox>& curve,
                      QPointer<XButton>& linear) {
    // The side forms the object names: "FadeIn" gives regionFadeInLength, regionFadeInModeButton
    // and so on. The QPointer parameters are references to the outlets, and row is captured by
    // reference, so each call fills five outlets and moves the grid on by two rows.
    const std::string s = side;
    // The temporary string behind c_str() lives until the end of the statement, which is enough
    // because field copies the name into a QString.
    length = field(("region" + s + "Length").c_str());
    mode = toggle(("region" + s + "ModeButton").c_str());
    grid->addWidget(regionViewLabel(title, parent), row, 0);
    grid->addWidget(length, row, 1, 1, 2);
    grid->addWidget(mode, row++, 3);
    curveLabel = new QLabel(parent);
    curveLabel->setObjectName(QString::fromStdString("region" + s + "CurveTypeLabel"));
    curveLabel->setStyleSheet(QStringLiteral("color: rgb(230, 230, 230);"));
    curve = curveBox(("region" + s + "CurveCntrl").c_str());
    linear = button(("region" + s + "SetLinear").c_str(), "Linear");
    grid->addWidget(curveLabel, row, 0);
    grid->addWidget(curve, row, 1, 1, 2);
    grid->addWidget(linear, row++, 3);
  };
  fadeRows("Fade In", "FadeIn", o.regionFadeInLength, o.regionFadeInModeButton, o.regionFadeInCurveTypeLabel,
           o.regionFadeInCurveCntrl, o.regionFadeInSetLinear);
  fadeRows("Fade Out", "FadeOut", o.regionFadeOutLength, o.regionFadeOutModeButton, o.regionFadeOutCurveTypeLabel,
           o.regionFadeOutCurveCntrl, o.regionFadeOutSetLinear);

  o.regionGain = field("regionGain");
  o.regionResetGain = button("regionResetGain", "0 dB");
  grid->addWidget(regionViewLabel("Gain", parent), row, 0);
  grid->addWidget(o.regionGain, row, 1, 1, 2);
  grid->addWidget(o.regionResetGain, row++, 3);
  o.regionTitle = field("regionTitle");
  grid->addWidget(regionViewLabel("Title", parent), row, 0);
  grid->addWidget(o.regionTitle, row++, 1, 1, 3);
  o.regionComment = field("regionComment");
  grid->addWidget(regionViewLabel("Comment", parent), row, 0);
  grid->addWidget(o.regionComment, row++, 1, 1, 3);
  // Columns 1 and 2 share the spare width equally; the labels in column 0 and the buttons in
  // column 3 don't grow with the pane.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
}

void XAudioCDLayoutRegionInfoView::buildCommands(QWidget* parent) {
  auto* row = new QHBoxLayout(parent);
  row->setContentsMargins(4, 2, 4, 2);
  auto* title = new QLabel(regionViewText("Region Insert FX"), parent);
  title->setStyleSheet(QStringLiteral("color: rgb(230, 230, 230);"));
  row->addWidget(title, 1);
  commandsButton_ = new XButton(regionViewText("Commands"), parent);
  commandsButton_->setObjectName(QStringLiteral("commandsButton"));
  row->addWidget(commandsButton_);
  commandsMenu_ = new QMenu(parent);
  commandsMenu_->setObjectName(QStringLiteral("commandsMenu"));
  // The handlers below hold the view weakly. A strong reference would keep the view alive for as
  // long as the menu or the button kept its handler.
  WeakRef<XAudioCDLayoutRegionInfoView> self(this);
  using Command = void (XAudioCDLayoutRegionInfoView::*)();
  const std::pair<const char*, Command> items[] = {
      {"Copy FX Chain", &XAudioCDLayoutRegionInfoView::copyFxChain},
      {"Paste FX Chain", &XAudioCDLayoutRegionInfoView::pasteFxChain},
      {"Reset FX Chain", &XAudioCDLayoutRegionInfoView::resetFxChain},
      {"Load FX Chain...", &XAudioCDLayoutRegionInfoView::loadFxChain},
      {"Save FX Chain...", &XAudioCDLayoutRegionInfoView::saveFxChain},
  };
  for (const auto& [text, command] : items) {
    QAction* a = commandsMenu_->addAction(regionViewText(text));
    // The member pointer is captured by copy because items is gone once this function returns.
    // With the menu as context object, the connection ends when the menu is destroyed.
    QObject::connect(a, &QAction::triggered, commandsMenu_, [self, command] {
      // The locked reference keeps the view alive until the command returns; if the view is
      // already gone, the click does nothing.
      if (Ref<XAudioCDLayoutRegionInfoView> v = self.lock()) ((*v).*command)();
    });
  }
  commandsButton_->setAction([self](XButton*) {
    if (Ref<XAudioCDLayoutRegionInfoView> v = self.lock()) v->commandsButtonPressed();
  });
}

void XAudioCDLayoutRegionInfoView::commandsButtonPressed() {
  // Either pointer is null before viewDidLoad has built it and again once its widget is destroyed.
  // popup returns at once, so the chosen command runs later from the event loop, not inside this
  // call.
  if (commandsMenu_ && commandsButton_)
    commandsMenu_->popup(commandsButton_->mapToGlobal(QPoint(0, commandsButton_->height())));
}

// ---- Player and layout ----

Ref<XAudioFileRegionWAHDEnvPlayer> XAudioCDLayoutRegionInfoView::audioFileRegionPlayer() const {
  return player_.lock();
}

void XAudioCDLayoutRegionInfoView::setAudioFileRegionPlayer(const Ref<XAudioFileRegionWAHDEnvPlayer>& player) {
  try {
    // The result is unused; the view is asked for before anything is bound to it.
    view();
    setAudioGenerator(player);
    Ref<XAudioFileRegionWAHDEnvPlayer> old = player_.lock();
    // The old player may already be gone, in which case there is nothing to hide. Setting the same
    // player again leaves its windows open but still runs the restore below. With a null player
    // the old windows are hidden and player_ becomes empty.
    if (old && old != player) old->hideAllPlugInEditorWindows(false);
    player_ = player;
    if (player) player->restoreAllPlugInEditorWindowsState();
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutRegionInfoView setAudioFileRegionPlayer", e.GetCode());
  }
}

Ref<XAudioCDLayout> XAudioCDLayoutRegionInfoView::audioCDLayout() const { return layout_.lock(); }

void XAudioCDLayoutRegionInfoView::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  try {
    view();
    layout_ = layout;
    // Both GUI objects get the layout itself, while the effect table gets only the player of its
    // current region. A null layout clears all three.
    audioCDLayoutGUI_->setAudioGenerator(layout);
    audioCDRegionInfoGUI_->setAudioGenerator(layout);
    Ref<XAudioCDAudioRegion> r = layout ? layout->currentAudioCDRegion() : Ref<XAudioCDAudioRegion>();
    // A layout without a current region passes a null player, just as no layout does. Failures
    // inside this call are caught and reported there, under that method's name.
    setAudioFileRegionPlayer(r ? r->audioCDRegionPlayer() : Ref<XAudioFileRegionWAHDEnvPlayer>());
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutRegionInfoView setAudioCDLayout", e.GetCode());
  }
}

OSStatus XAudioCDLayoutRegionInfoView::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                     const CfRef& prms) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    // Only messages from the bound layout itself count, compared by object identity; those of
    // another layout change nothing here.
    if (l && controller.get() == l.get() &&
        (m == kXAudioCDLayoutSetCurrentAudioCDRegion || m == kXAudioCDLayoutReplaceAudioCDRegion)) {
      // The region is read back from the layout rather than from the message parameters, so both
      // messages take the same path.
      Ref<XAudioCDAudioRegion> r = l->currentAudioCDRegion();
      setAudioFileRegionPlayer(r ? r->audioCDRegionPlayer() : Ref<XAudioFileRegionWAHDEnvPlayer>());
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutRegionInfoView listenToMessageFromController", e.GetCode());
  }
  // The base class gets every message, including the two handled above and even after a reported
  // failure. By then the new player is normally bound, and the base class's status is what the
  // sender receives.
  return XAudioInsertFxViewsTableViewController::listenToMessageFromController(controller, m, prms);
}

// ---- Chain commands ----

void XAudioCDLayoutRegionInfoView::copyFxChain() {
  // Without a sends manager this command does nothing, and the four below follow the same pattern.
  // The local reference holds the manager until the call returns.
  if (Ref<XAudioSendsManager> c = audioSendManager()) c->copyPreset();
}

void XAudioCDLayoutRegionInfoView::pasteFxChain() {
  if (Ref<XAudioSendsManager> c = audioSendManager()) c->pastePreset();
}

void XAudioCDLayoutRegionInfoView::resetFxChain() {
  if (Ref<XAudioSendsManager> c = audioSendManager()) c->resetAllEffects();
}

void XAudioCDLayoutRegionInfoView::loadFxChain() {
  if (Ref<XAudioSendsManager> c = audioSendManager()) c->loadPreset();
}

void XAudioCDLayoutRegionInfoView::saveFxChain() {
  if (Ref<XAudioSendsManager> c = audioSendManager()) c->savePreset();
}
