/*
 * Builds the common mixer strip in code and connects its controls to one weakly held source. The
 * first view() call makes the widget and runs viewDidLoad, which stacks the name row and source
 * controls, the meters, the custom container and the options area. A global switch decides whether
 * that area is an expandable outline or a fixed effects table. setAudioGenerator hands the source
 * to those controls that exist, so it has to follow the load. Mute, mono and rename act on the
 * source, while closing is left to the delegate. Panels build their views just as lazily and point
 * back to the strip weakly.
 */
#include "mixer/gui/XAudioMixerStereoStripViewController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "mixer/gui/XAudioMixerStripOptionsController.h"
#include "mixer/gui/XAudioMixerStripOutputViewController.h"
#include "platform/corefoundation/CfString.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

// Shared by all strips and read once per strip, in viewDidLoad: a change affects strips loaded
// later, not those already built.
bool gUseOutline = true;

// A strip's view: its fixed width is the width it asks for, so that split
// views that size panes by hints give it no more.
class StripView : public QWidget {
public:
  using QWidget::QWidget;
  QSize sizeHint() const override {
    const QSize s = QWidget::sizeHint();
    // Equal minimum and maximum widths mean setFixedWidth was called. A strip fixed at 120 whose
    // layout asks for 150 x 400 then reports 120 x 400; without a fixed width the layout's own
    // wish stands.
    return minimumWidth() == maximumWidth() ? QSize(maximumWidth(), s.height()) : s;
  }
};

// The rename control lies unseen over the name: it draws nothing and asks
// only for its blank title's room, without a button's frame (a style sheet to
// that end re-styled every strip).
class NameClickControl : public XTextControl {
public:
  NameClickControl(QLabel* name, QWidget* parent) : XTextControl(parent), name_(name) {}
  // Drawn by the label beneath: a screen reader says the strip's name.
  QString accessibleCaption() const override { return name_ ? name_->text() : QString(); }
  // For an empty text this is no width and one line of height, so the control never widens the
  // name's column.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  // Painting nothing does not stop mouse events: the label shows through and the click still lands
  // on this control.
  void paintEvent(QPaintEvent*) override {}

private:
  // Clears itself if the label is deleted first, which is why the caption tests it.
  QPointer<QLabel> name_;
};

// A toggle button counts as on only in kOnState, so any other state it may have reads as off.
// Other buttons go by isChecked, and a null button is off.
bool isOn(const XButton* b) {
  auto* t = dynamic_cast<const XToggleButton*>(b);
  return t ? t->state() == XToggleButton::kOnState : (b && b->isChecked());
}
const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

}  // namespace

XStripViewControllerOutlineView::XStripViewControllerOutlineView(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("optionalViewsTable"));
  setHeaderHidden(true);
  // Without indentation the views hosted in child rows can use the full width of the strip.
  setIndentation(0);
  setRootIsDecorated(false);
  setItemsExpandable(true);
  // The strip opens and shuts groups on a click itself; Qt's own double-click handling would
  // toggle them once more.
  setExpandsOnDoubleClick(false);
  // Group rows and hosted views differ in height; with uniform heights Qt would measure one row
  // and use it for all.
  setUniformRowHeights(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No scrolling: the container is resized to fit the shown rows instead.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The ground under the rows as a palette colour: a style sheet would
  // restyle the view and each of its parts when shown.
  QPalette ground = palette();
  ground.setColor(QPalette::Base, QColor(64, 64, 64));
  setPalette(ground);
}

void XAudioMixerStereoStripViewController::setMixerStripUseOutlineTableContainer(bool use) { gUseOutline = use; }
bool XAudioMixerStereoStripViewController::mixerStripUseOutlineTableContainer() { return gUseOutline; }

XAudioMixerStereoStripViewController::XAudioMixerStereoStripViewController() = default;

XAudioMixerStereoStripViewController::~XAudioMixerStereoStripViewController() {
  // The controls exist only if the view was loaded, hence the tests. They are detached first, so
  // that none still refers to the source while the widgets are deleted.
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator({});
  if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator({});
  if (fxViewsTableViewController_) fxViewsTableViewController_->setAudioGenerator({});
  if (heightAnimation_) heightAnimation_->stop();
  // The outline gives its hosted views back before the view goes.
  optionsController_.reset();
  // The strip deletes its view even when a Qt parent holds it. If the parent has already done so,
  // the guarded pointer is null and the delete does nothing.
  delete view_.data();
}

QWidget* XAudioMixerStereoStripViewController::view(QWidget* parent) {
  if (!view_) {
    // Stored before viewDidLoad runs, because that builds everything inside view_.
    view_ = new StripView(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    viewDidLoad();
  } else if (parent && view_->parentWidget() != parent) {
    // A later call moves the same view to the new parent, and a null parent leaves it where it is.
    // Qt hides a widget on setParent, so the caller has to show it again.
    view_->setParent(parent);
  }
  return view_;
}

void XAudioMixerStereoStripViewController::viewDidLoad() {
  // A CXException on the way is reported and leaves the strip partly built, so the other methods
  // test a member before they use it.
  try {
    XStripArtwork::install();
    auto* column = new QVBoxLayout(view_);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    backSquareContainer_ = new QWidget(view_);
    backSquareContainer_->setObjectName(QStringLiteral("backSquareContainer"));
    auto* top = new QVBoxLayout(backSquareContainer_);
    top->setContentsMargins(3, 3, 3, 3);
    top->setSpacing(2);
    auto* nameRow = new QGridLayout();
    nameRow->setContentsMargins(0, 0, 0, 0);
    stripLabel_ = new QLabel(backSquareContainer_);
    stripLabel_->setObjectName(QStringLiteral("stripLabel"));
    stripLabel_->setAlignment(Qt::AlignCenter);
    // A palette rather than a style sheet, which would re-style the label.
    QPalette light = stripLabel_->palette();
    light.setColor(QPalette::WindowText, QColor(230, 230, 230));
    stripLabel_->setPalette(light);
    // The rename control lies over the name: a click on the name edits it.
    renameStripButton_ = new NameClickControl(stripLabel_, backSquareContainer_);
    renameStripButton_->setObjectName(QStringLiteral("renameStripButton"));
    renameStripButton_->setTitle(QString());
    renameStripButton_->setFlat(true);
    closeButton_ = new XButton(QStringLiteral("x"), backSquareContainer_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setFixedSize(16, 16);
    nameRow->addWidget(stripLabel_, 0, 0);
    // Shares the label's cell. Having been created after the label, it is stacked above it and
    // receives the clicks.
    nameRow->addWidget(renameStripButton_, 0, 0);
    nameRow->addWidget(closeButton_, 0, 1);
    // The name takes all spare width and the close button keeps its fixed 16 pixels.
    nameRow->setColumnStretch(0, 1);
    top->addLayout(nameRow);

    audioGeneratorGUI_ = makeRef<XAudioGeneratorGUI>();
    // The source view makes the solo, mute and mono buttons: the strip's
    // buttons are those, so solo runs the view's action with its undo.
    sourceControls_ = new XAudioGeneratorStripView(audioGeneratorGUI_, XAudioGeneratorStripView::kSourceControls, 0,
                                                   backSquareContainer_);
    top->addWidget(sourceControls_);
    // These buttons were just made by the source view and belong to it. The accessors may give
    // null, so each is tested before use.
    soloButton_ = audioGeneratorGUI_->soloButton();
    muteButton_ = audioGeneratorGUI_->muteButton();
    monoButton_ = audioGeneratorGUI_->monoButton();
    masterEffxButton_ = audioGeneratorGUI_->onOffFxButton();
    for (XToggleButton* b : {masterEffxButton_.data(), soloButton_.data(), muteButton_.data(), monoButton_.data()})
      if (b) b->setTitleTextColor(kTitleWhite);
    XStripArtwork::setOnOffImages(audioGeneratorGUI_->onOffButton(), "tastoBluDark01 32x20", "tastoBluDark02 32x20");
    // Bus 0 is the main output and is styled here; buses 1 to 4 are the auxiliary ones below.
    if (XToggleButton* main = audioGeneratorGUI_->busButton(0)) {
      main->setTitleTextColor(kTitleWhite);
      XStripArtwork::setOnOffImages(main, "tastoBluDark01 104x20", "tastoBluDark02 104x20");
    }
    // The last argument tells odd from even: buses 1 and 3 pass true, 2 and 4 pass false.
    for (uint32_t aux = 1; aux <= 4; ++aux)
      XAudioMixerStripOutputViewController::setupAuxButton(audioGeneratorGUI_->busButton(aux), aux % 2 == 1);
    column->addWidget(backSquareContainer_);

    auto* meters = new QWidget(view_);
    meters->setObjectName(QStringLiteral("stereoVMetersContainer"));
    stereoVMetersGUI_ = makeRef<XStereoVMetersGUI>();
    stereoVMetersGUI_->buildControls(meters);
    meters->setMinimumHeight(60);
    // The only part with a stretch factor: the meters take the spare height and give it up again,
    // down to 60, when the options area grows.
    column->addWidget(meters, 1);

    customViewContainer_ = new QWidget(view_);
    customViewContainer_->setObjectName(QStringLiteral("customViewContainer"));
    // Starts empty; installCustomView adds the panel to this layout later.
    auto* custom = new QVBoxLayout(customViewContainer_);
    custom->setContentsMargins(0, 0, 0, 0);
    column->addWidget(customViewContainer_);

    backSquareContainer2_ = new QWidget(view_);
    backSquareContainer2_->setObjectName(QStringLiteral("backSquareContainer2"));
    auto* bottom = new QVBoxLayout(backSquareContainer2_);
    bottom->setContentsMargins(0, 0, 0, 0);
    column->addWidget(backSquareContainer2_);

    // One branch runs, so a strip has either an options controller or an effects table controller.
    // Later code tests which of the two is there.
    if (gUseOutline) {
      optionsTableContainer_ = new QWidget(backSquareContainer2_);
      optionsTableContainer_->setObjectName(QStringLiteral("optionsTableContainer"));
      auto* holder = new QVBoxLayout(optionsTableContainer_);
      holder->setContentsMargins(0, 0, 0, 0);
      optionalViewsTable_ = new XStripViewControllerOutlineView(optionsTableContainer_);
      holder->addWidget(optionalViewsTable_);
      bottom->addWidget(optionsTableContainer_);
      optionsController_ = makeRef<XAudioMixerStripOptionsController>();
      optionsController_->attachOutline(optionalViewsTable_);
      // Must come after attachOutline, since the height is worked out from the controller's model
      // and the outline's open groups.
      resizeOptionsTableContainer();
      // A click on a group row opens or shuts it.
      QTreeView* outline = optionalViewsTable_;
      QObject::connect(outline, &QTreeView::clicked, outline, [outline](const QModelIndex& i) {
        // Only top-level rows have no valid parent, so clicks on a hosted row change nothing.
        // setExpanded fires the expanded or collapsed signal, which brings the strip's handlers
        // in.
        if (i.isValid() && !i.parent().isValid()) outline->setExpanded(i, !outline->isExpanded(i));
      });
      // Weak, because the strip owns the view that holds these handlers; a strong reference would
      // be a cycle and neither would be freed.
      WeakRef<XAudioMixerStereoStripViewController> self(this);
      QObject::connect(outline, &QTreeView::expanded, outline, [self](const QModelIndex& i) {
        if (Ref<XAudioMixerStereoStripViewController> s = self.lock()) s->optionalViewsTableDidExpand(i);
      });
      QObject::connect(outline, &QTreeView::collapsed, outline, [self](const QModelIndex& i) {
        if (Ref<XAudioMixerStereoStripViewController> s = self.lock()) s->optionalViewsTableDidCollapse(i);
      });
    } else {
      fxViewsTableContainer_ = new QWidget(backSquareContainer2_);
      fxViewsTableContainer_->setObjectName(QStringLiteral("fxViewsTableContainer"));
      auto* fx = new QVBoxLayout(fxViewsTableContainer_);
      fx->setContentsMargins(0, 0, 0, 0);
      fxViewsTableViewController_ = makeRef<XAudioMixerStripFxViewController>();
      fx->addWidget(fxViewsTableViewController_->view(fxViewsTableContainer_));
      fxViewsTableContainer_->setMinimumHeight(200);
      bottom->addWidget(fxViewsTableContainer_);
      // The fixed table needs the room, so an unused custom container is closed to no height.
      if (!showCustomSettings_) customViewContainer_->setFixedHeight(0);
    }

    XBackSquareView::installBackSquareView(backSquareContainer_);
    XBackSquareView::installBackSquareView(backSquareContainer2_);
    XBackSquareView::installBackSquareView(view_);

    WeakRef<XAudioMixerStereoStripViewController> self(this);
    // The locked reference keeps the strip alive for the whole call, even if the delegate drops
    // its own while closing it.
    closeButton_->setAction([self](XButton* b) {
      if (Ref<XAudioMixerStereoStripViewController> s = self.lock()) s->closeButton(b);
    });
    // Mute and mono are the strip's own actions, without the source view's undo.
    if (muteButton_)
      muteButton_->setAction([self](XButton* b) {
        if (Ref<XAudioMixerStereoStripViewController> s = self.lock()) s->muteButton(b);
      });
    if (monoButton_)
      monoButton_->setAction([self](XButton* b) {
        if (Ref<XAudioMixerStereoStripViewController> s = self.lock()) s->monoButton(b);
      });
    // Applies a setting that may have been made before the view existed.
    renameStripButton_->setEnabled(canRenameStripName_);
    renameStripButton_->setTextControlDelegate(this);
    // Makes the minimum and maximum widths equal, which is what switches StripView::sizeHint to
    // the fixed width.
    view_->setFixedWidth(kStripWidth);
  } catch (const CXException& e) {
    ReportError("XAudioMixerStereoStripViewController viewDidLoad", e.GetCode());
  }
}

void XAudioMixerStereoStripViewController::setCanRenameStripName(bool can) {
  // Remembered as well as applied, so it also works before the view is loaded.
  canRenameStripName_ = can;
  if (renameStripButton_) renameStripButton_->setEnabled(can);
}

Ref<XAudioGenerator> XAudioMixerStereoStripViewController::audioGenerator() const { return audioGenerator_.lock(); }

void XAudioMixerStereoStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // Only a weak reference is kept: audioGenerator() gives null once the source is gone, and the
  // button handlers then do nothing.
  audioGenerator_ = source;
  try {
    if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator(source);
    if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator(source);
    if (optionsController_) optionsController_->setAudioGenerator(source);
    if (fxViewsTableViewController_) fxViewsTableViewController_->setAudioGenerator(source);
  } catch (const CXException& e) {
    ReportError("XAudioMixerStereoStripViewController setAudioGenerator", e.GetCode());
  }
}

// Finds the effects table in either layout: directly when it is fixed, otherwise in the first item
// of the outline's effects group. The result is borrowed and is null if the view is not loaded or
// the group is missing or empty.
XAudioMixerStripFxViewController* XAudioMixerStereoStripViewController::insertTableViewController() const {
  if (fxViewsTableViewController_) return fxViewsTableViewController_.get();
  if (!optionsController_) return nullptr;
  Ref<XAudioMixerStripOptionsRootItem> g =
      optionsController_->rootItemByType(XAudioMixerStripOptionsRootItem::kEffectsType);
  if (!g || g->children().empty()) return nullptr;
  auto* fx = dynamic_cast<XAudioMixerStripOptionsFxItem*>(g->children().front().get());
  return fx ? fx->audioMixerStripFxViewController() : nullptr;
}

// Adds up the heights of the shown rows, less one. With group rows of 20 and two open groups
// holding items of 200 and 100, it gives 20 + 200 + 20 + 100 - 1 = 339; with both shut it gives
// 39. An empty model gives -1, which the callers raise to 0.
double XAudioMixerStereoStripViewController::optionalViewsTableHeight() const {
  if (!optionsController_ || !optionalViewsTable_) return 0;
  // The first four shown rows: all that two groups of one item can show.
  double sum = 0;
  int row = 0;
  QAbstractItemModel* m = optionsController_->model();
  for (int g = 0; g < m->rowCount({}) && row < 4; ++g, ++row) {
    const QModelIndex group = m->index(g, 0, {});
    sum += XAudioMixerStripOptionsController::itemHeight(optionsController_->itemAt(group));
    if (!optionalViewsTable_->isExpanded(group)) continue;
    // row is the index of the last row counted, so a child may be added only while it is below 3;
    // the child then becomes row 3 at most, the fourth.
    for (int c = 0; c < m->rowCount(group) && row < 3; ++c) {
      ++row;
      sum += XAudioMixerStripOptionsController::itemHeight(optionsController_->itemAt(m->index(c, 0, group)));
    }
  }
  return sum - 1;
}

void XAudioMixerStereoStripViewController::resizeOptionsTableContainer() {
  if (!optionsTableContainer_) return;
  // A running animation would overwrite the height set below at its next step.
  if (heightAnimation_) heightAnimation_->stop();
  targetHeight_ = std::max(0, int(optionalViewsTableHeight()));
  optionsTableContainer_->setFixedHeight(targetHeight_);
}

void XAudioMixerStereoStripViewController::animateOptionsTableContainer(int ms) {
  if (!optionsTableContainer_) return;
  if (heightAnimation_) heightAnimation_->stop();
  targetHeight_ = std::max(0, int(optionalViewsTableHeight()));
  // A child of the container, so it cannot outlive the widget it resizes.
  auto* a = new QVariantAnimation(optionsTableContainer_);
  heightAnimation_ = a;
  a->setDuration(ms);
  // Starts from the present height, so an interrupted move goes on without a jump: stopped at 150
  // on the way up, a collapse to 39 runs from 150 to 39.
  a->setStartValue(optionsTableContainer_->height());
  a->setEndValue(targetHeight_);
  QPointer<QWidget> box = optionsTableContainer_;
  QObject::connect(a, &QVariantAnimation::valueChanged, a, [box](const QVariant& v) {
    if (box) box->setFixedHeight(v.toInt());
  });
  // Qt deletes the animation when it ends or is stopped, so heightAnimation_ has to be a pointer
  // that clears itself; the tests before stop() depend on that.
  a->start(QAbstractAnimation::DeleteWhenStopped);
}

void XAudioMixerStereoStripViewController::optionalViewsTableDidExpand(const QModelIndex& index) {
  // Qt has already marked the group as open when it sends the signal, so the new target height
  // includes the group's items.
  animateOptionsTableContainer(kExpandMs);
  if (!optionsController_) return;
  auto* group = dynamic_cast<XAudioMixerStripOptionsRootItem*>(optionsController_->itemAt(index));
  // Only the effects group has more to do: the table in its first item is unhidden. Other groups
  // just change the height.
  if (!group || group->type() != XAudioMixerStripOptionsRootItem::kEffectsType || group->children().empty()) return;
  if (auto* fx = dynamic_cast<XAudioMixerStripOptionsFxItem*>(group->children().front().get()))
    fx->setFxViewTableHidden(false);
}

// Only the height follows; the effects table is not hidden again here.
void XAudioMixerStereoStripViewController::optionalViewsTableDidCollapse(const QModelIndex&) {
  animateOptionsTableContainer(kCollapseMs);
}

// Sets the source to the button's state rather than flipping it, so repeating the call with the
// same state has no further effect.
void XAudioMixerStereoStripViewController::muteButton(XButton* sender) {
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setMuted(isOn(sender));
}

void XAudioMixerStereoStripViewController::monoButton(XButton* sender) {
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setMonoMode(isOn(sender));
}

void XAudioMixerStereoStripViewController::closeButton(QObject*) {
  // The strip does not remove itself; without a delegate the click has no effect.
  if (delegate_) delegate_->closeXAudioMixerStereoStripView(this);
}

int64_t XAudioMixerStereoStripViewController::textControlType(XTextControl* field) {
  // The rename control edits text; any other field is treated as a time.
  return field == renameStripButton_ ? XTextControl::kTextType : XTextControl::kTimeType;
}

std::optional<QString> XAudioMixerStereoStripViewController::textControlStringValue(XTextControl* field) {
  // Editing starts from the name shown in the label. Other fields get an empty string rather than
  // no value.
  if (field == renameStripButton_ && stripLabel_) return stripLabel_->text();
  return QString();
}

void XAudioMixerStereoStripViewController::textControlDone(XTextControl* field, const QString& stringValue) {
  if (field != renameStripButton_) return;
  // The text goes over as UTF-8, so names outside Latin-1 survive. A CXException from the rename
  // is reported here and does not reach the text control.
  try {
    // The documents list may refuse; the label follows its rename notice.
    if (Ref<XAudioGenerator> s = audioGenerator()) s->rename(CfString::fromUTF8(stringValue.toStdString()));
  } catch (const CXException& e) {
    ReportError("XAudioMixerStereoStripViewController textControlDone", e.GetCode());
  }
}

void XAudioMixerStereoStripViewController::installCustomView(QWidget* panel) {
  // Does nothing until the strip's view is loaded, so a panel has to be installed after the base
  // viewDidLoad.
  if (!customViewContainer_ || !panel) return;
  panel->setParent(customViewContainer_);
  customViewContainer_->layout()->addWidget(panel);
  // Needed because setParent hides the widget it moves.
  panel->show();
}

// ---------------------------------------------------------------------------

XAudioMixerStripPanelViewController::~XAudioMixerStripPanelViewController() { delete view_.data(); }

// The parent counts only on the first call; unlike the strip's view(), a later call does not move
// the view, and installCustomView does that instead.
QWidget* XAudioMixerStripPanelViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    // On a CXException the view is kept as far as it was built, and later calls return it without
    // trying again.
    try {
      viewDidLoad();
    } catch (const CXException& e) {
      ReportError("XAudioMixerStripPanelViewController viewDidLoad", e.GetCode());
    }
  }
  return view_;
}

XAudioMixerStereoStripViewController* XAudioMixerStereoStripCustomViewController::mixerStereoStripViewController()
    const {
  // A borrowed pointer: the locked reference ends with this statement, so the strip must be held
  // elsewhere while the result is used.
  return strip_.lock().get();
}

void XAudioMixerStereoStripCustomViewController::setMixerStereoStripViewController(
    XAudioMixerStereoStripViewController* strip) {
  // Weak because the strip owns the panel; strong references both ways would keep the two alive
  // for good.
  strip_ = WeakRef<XAudioMixerStereoStripViewController>(strip);
}

void XAudioMixerStereoStripCustomViewController::closeButton(QObject* sender) {
  // Passes the click to the strip, which asks its delegate; once the strip is gone nothing
  // happens.
  if (Ref<XAudioMixerStereoStripViewController> s = strip_.lock()) s->closeButton(sender);
}

// The button belongs to the given parent and is not in any layout yet; the caller places it, as
// the recorder panel does.
XButton* XAudioMixerStereoStripCustomViewController::addCloseButton(QWidget* parent) {
  closeButton_ = new XButton(QStringLiteral("Close"), parent);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setTitleTextColor(kTitleWhite);
  WeakRef<XAudioMixerStereoStripCustomViewController> self(this);
  closeButton_->setAction([self](XButton* b) {
    if (Ref<XAudioMixerStereoStripCustomViewController> s = self.lock()) s->closeButton(b);
  });
  return closeButton_;
}
