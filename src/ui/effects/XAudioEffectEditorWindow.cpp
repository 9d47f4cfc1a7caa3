/*
 * Implements the floating, frameless window that holds an effect's editor view between a header
 * with the slot's controls and a bottom title band. installPluginView binds a slot and its view,
 * sizes the bands round the editor and restores the saved position; removePluginView undoes the
 * binding. The editor's size drives the window's size, through an event filter on its widget, and
 * the window scrolls what the screen cannot hold. Visibility also follows the application's active
 * state, with a flag for windows that are to return on activation. Closing requests are put to the
 * slot, and the outline is painted here.
 */
#include "ui/effects/XAudioEffectEditorWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XKeyEvent.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioEffectParameterValue.h"
#include "platform/corefoundation/CfData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/controls/XAfterDialog.h"
#include "ui/controls/XScreenFit.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XQtKeyEvent.h"
#include "ui/effects/XAUPluginGUI.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XBREVEffectAudioSendsManagerGUIController.h"

namespace {

// The preset panels: file dialogs modal to the window they belong to.
class DialogPanels : public XAudioEffectFilePanels {
public:
  void runPanel(const XFilePanelRequest& r, Completion done) override {
    // The editor window is preferred as parent. The project window arrives as an untyped pointer,
    // so it must have been stored from a QWidget pointer: the cast can neither adjust nor test it.
    // With neither, the dialog blocks the whole application.
    QWidget* parent = dynamic_cast<XAudioEffectEditorWindow*>(r.editorWindow);
    if (!parent && r.projectWindow) parent = static_cast<QWidget*>(const_cast<void*>(r.projectWindow));
    auto* dialog = new QFileDialog(parent, QString::fromStdString(r.message));
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const std::string& t : r.fileTypes) filters << QString("*.%1").arg(QString::fromStdString(t));
    // The patterns form one filter, so types a and b give "*.a *.b" and files of both kinds show
    // together.
    dialog->setNameFilter(filters.join(' '));
    if (r.save && !r.fileTypes.empty()) dialog->setDefaultSuffix(QString::fromStdString(r.fileTypes.front()));
    if (r.directory) dialog->setDirectory(QString::fromStdString(r.directory->path()));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
      // The choice is copied out before the dialog goes to afterDialog, so the completion needs
      // nothing from the dialog. The URL stays null unless the dialog was accepted with a file,
      // and a null URL is reported as cancel.
      const QStringList files = dialog->selectedFiles();
      Ref<CfURL> url;
      if (result == QDialog::Accepted && !files.isEmpty()) url = CfURL::fromFilePath(files.front().toStdString());
      afterDialog(dialog, [done, url] {
        if (done) done(url ? kXFilePanelOKButton : kXFilePanelCancelButton, url);
      });
    });
    dialog->open();
  }
};

// Without a framework manager the answer is true, so windows hide on deactivation.
bool hideSettingOn() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m ? m->hidePlugInWindowsOnDeactivate() : true;
}

QLabel* titleLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
  l->setPalette(p);
  return l;
}

}  // namespace

// Builds the bands and observers around a slot, but the control GUI stays unbound until
// installPluginView. The translucent attribute lets the area outside the rounded outline show what
// lies behind the window.
XAudioEffectEditorWindow::XAudioEffectEditorWindow(XAudioEffectControl& slot)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), slot_(&slot) {
  setObjectName("XAudioEffectWindowController");
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QStringLiteral("Effect Editor"));

  header_ = new QWidget(this);
  header_->setObjectName("headerViewContainer");
  auto* headerLayout = new QVBoxLayout(header_);
  headerLayout->setContentsMargins(8, 6, 8, 0);
  headerLayout->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  headerTitle_ = titleLabel(header_, "headerTitle");
  closeBox_ = new QPushButton(QStringLiteral("\u00d7"), header_);
  closeBox_->setObjectName("closeBox");
  closeBox_->setAccessibleName(QStringLiteral("Close"));
  closeBox_->setFlat(true);
  closeBox_->setFixedSize(22, 22);
  titleRow->addWidget(closeBox_);
  titleRow->addWidget(headerTitle_, 1);
  headerLayout->addLayout(titleRow);
  controlGUI_ = makeRef<XAudioEffectControlGUI>();
  controlView_ = controlGUI_->makeSlotView(header_);
  controlGUI_->setMidiOptionsHostWindow(this);
  auto* back = new QWidget(header_);
  back->setObjectName("backSquareViewContainer");
  auto* backLayout = new QVBoxLayout(back);
  backLayout->setContentsMargins(0, 0, 0, 0);
  backLayout->addWidget(controlView_);
  XBackSquareView::installBackSquareView(back, QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f));
  headerLayout->addWidget(back);
  QObject::connect(closeBox_, &QPushButton::clicked, this, [this] {
    // The button only asks the slot and hides nothing itself. The weak reference makes a click
    // harmless once the slot is gone.
    if (Ref<XAudioEffectControl> s = slot_.lock()) s->windowShouldClose();
  });

  // The editor keeps its own size; one taller or wider than the screen scrolls here.
  pluginContainer_ = XScreenFit::scrollable(nullptr, this, false);
  pluginContainer_->setObjectName("pluginViewContainer");
  bottom_ = titleLabel(this, "bottomTitle");
  bottom_->setAlignment(Qt::AlignCenter);

  hidesOnDeactivate_ = hideSettingOn();
  settingObserver_ =
      NotificationCenter::defaultCenter().addObserver(this, kXFrameworkManagerDefaultHidePlugInWindows, nullptr,
                                                      [this](const Notification&) { setHidePlugInWindows(); });
  // No sender is named here; parameterChanged sorts out which effect the notice concerns.
  parameterObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, kXAudioEffectParameterChange, nullptr, [this](const Notification& n) { parameterChanged(n.object.get()); });
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState s) { applicationStateChanged(s); });
  layoutBands(QSize());
}

// The observers' callbacks capture this window, so they are removed first. The view's widget and
// the reference-counted control GUI can outlive the window, so the filter is taken off and the GUI
// unbound from the slot.
XAudioEffectEditorWindow::~XAudioEffectEditorWindow() {
  NotificationCenter::defaultCenter().removeObserver(settingObserver_);
  NotificationCenter::defaultCenter().removeObserver(parameterObserver_);
  if (viewWidget_) viewWidget_->removeEventFilter(this);
  controlGUI_->setAudioGenerator({});
}

void XAudioEffectEditorWindow::install() {
  XAudioEffectWindowController::setFactory(
      [](XAudioEffectControl& slot) { return std::make_unique<XAudioEffectEditorWindow>(slot); });
  // The panels object is registered by address, so it is static and stays valid after this
  // function returns.
  static DialogPanels panels;
  XAudioEffectFilePanels::install(&panels);
  XAUPluginGUI::registerView();
  XBREVEffectAudioSendsManagerGUIController::registerView();
}

// Adds the fixed bands to the editor's size. A narrow editor still gets the minimum content width,
// and layoutBands then centres it.
QSize XAudioEffectEditorWindow::contentSizeFor(QSize editor, int headerHeight) {
  return QSize(std::max(editor.width() + kSideMargins, kMinContentWidth),
               headerHeight + kAboveEditor + editor.height() + kBottomBand);
}

// Slot 42 gives "XAudioEffectWindow Frame 42". The signed cast is part of the stored key: where
// long has 64 bits, the largest id is written as -1, so another cast would lose the frames saved
// for such ids.
std::string XAudioEffectEditorWindow::frameAutosaveKey(uint64_t slotUniqueID) {
  return "XAudioEffectWindow Frame " + std::to_string(static_cast<long>(slotUniqueID));
}

QWidget* XAudioEffectEditorWindow::editorWidget() const { return viewWidget_; }

// Gives the visible part of the editor when the whole window would exceed the screen. With a bar
// of 16, an 800 by 1000 editor whose window is 200 too tall gets a height of 800 and a width of
// 816, the extra 16 being for the vertical bar. An editor that fits keeps its size.
QSize XAudioEffectEditorWindow::scrolledArea(QSize editor, int headerHeight) const {
  const QSize room = XScreenFit::availableArea(this).size();
  const QSize whole = contentSizeFor(editor, headerHeight);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  QSize area = editor;
  const bool tall = whole.height() > room.height(), wide = whole.width() > room.width();
  // When both directions scroll, each gives up one bar's extent here and gets it back below, so
  // the total stays within the room. The floor of three bar extents keeps a usable area on a very
  // small screen.
  if (tall) area.setHeight(std::max(bar * 3, editor.height() - (whole.height() - room.height()) - (wide ? bar : 0)));
  if (wide) area.setWidth(std::max(bar * 3, editor.width() - (whole.width() - room.width()) - (tall ? bar : 0)));
  // Room for the bars beside what scrolls.
  if (tall) area.rwidth() += bar;
  if (wide) area.rheight() += bar;
  return area;
}

void XAudioEffectEditorWindow::layoutBands(QSize editor) {
  const int hh = header_->sizeHint().height();
  // The rule sets the size, within the screen; no layout may shrink it.
  const QSize area = scrolledArea(editor, hh);
  const QSize content = contentSizeFor(area, hh);
  setFixedSize(content);
  header_->setGeometry(0, 0, content.width(), hh);
  // The editor is placed from the bottom up, which leaves exactly kAboveEditor between it and the
  // header. An area 300 wide in a 500 wide window starts at x 100.
  pluginContainer_->setGeometry((content.width() - area.width()) / 2, content.height() - kBottomBand - area.height(),
                                area.width(), area.height());
  bottom_->setGeometry(0, content.height() - kBottomBand, content.width(), kBottomBand);
  pluginContainer_->update();
}

// Replaces the current view, if there is one, and binds the window to the slot. A controller that
// is not an editor view, or has no widget, leaves the window with its bands only.
void XAudioEffectEditorWindow::installPluginView(const CfRef& viewController, XAudioEffectControl& slot) {
  if (viewWidget_) {
    viewWidget_->removeEventFilter(this);
    // A scroll area deletes its old widget when given a new one, so the old widget is taken out
    // first. This also happens before view_ is replaced, since releasing the old controller may
    // destroy the widget.
    if (pluginContainer_->widget() == viewWidget_) pluginContainer_->takeWidget();
    viewWidget_->setParent(nullptr);
  }
  view_ = viewController;
  viewWidget_ = nullptr;
  slot_ = WeakRef<XAudioEffectControl>(&slot);
  autosaveKey_ = frameAutosaveKey(slot.uniqueID());
  controlGUI_->setAudioGenerator(Ref<XAudioGenerator>::retain(&slot));
  auto* view = dynamic_cast<XAudioEffectEditorView*>(viewController.get());
  QWidget* w = view ? view->widget() : nullptr;
  if (w) {
    viewWidget_ = w;
    w->adjustSize();
    pluginContainer_->setWidget(w);
    // A widget given to a scroll area that is already visible is not shown by itself.
    w->show();
    layoutBands(w->size());
    // The filter goes on after the first layout, so the resizing above does not come back through
    // eventFilter.
    w->installEventFilter(this);
  } else {
    layoutBands(QSize());
  }
  // Comes last because it needs the new slot's key and keeps the size that layoutBands has just
  // set.
  restoreFrame();
}

// Hands the widget back without deleting it, then drops the controller and the slot. The autosave
// key remains, so a later hide still saves under the last slot's key.
void XAudioEffectEditorWindow::removePluginView() {
  if (viewWidget_) {
    viewWidget_->removeEventFilter(this);
    viewWidget_->hide();
    if (pluginContainer_->widget() == viewWidget_) pluginContainer_->takeWidget();
    viewWidget_->setParent(nullptr);
  }
  viewWidget_ = nullptr;
  view_ = {};
  controlGUI_->setAudioGenerator({});
  slot_ = {};
}

void XAudioEffectEditorWindow::handleEffectGUISizeChanged(QWidget* view) {
  // layoutBands can resize the view and so bring the event filter back here; the flag stops that
  // recursion. Views other than the installed one are ignored.
  if (!view || handlingSizeChange_ || view != viewWidget_) return;
  handlingSizeChange_ = true;
  const QPoint topLeft = pos();
  layoutBands(view->size());
  move(topLeft);
  handlingSizeChange_ = false;
}

bool XAudioEffectEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base result is returned, so the view still handles its own
  // resize.
  if (watched == viewWidget_ && event->type() == QEvent::Resize) handleEffectGUISizeChanged(viewWidget_);
  return QWidget::eventFilter(watched, event);
}

void XAudioEffectEditorWindow::parameterChanged(const CfObject* object) {
  Ref<XAudioEffectControl> slot = slot_.lock();
  auto* effect = dynamic_cast<const XAudioEffect*>(object);
  // Compares identity, so changes in other slots' effects, objects that are not effects and a
  // window without a slot all end here.
  if (!slot || !effect || effect != slot->audioEffect().get()) return;
  // Only a request: a burst of changes costs one repaint.
  if (QWidget* w = editorWidget()) w->update();
}

void XAudioEffectEditorWindow::setHeaderTitle(const std::string& t) {
  headerTitle_->setText(QString::fromStdString(t));
}

void XAudioEffectEditorWindow::setBottomTitle(const std::string& t) {
  bottom_->setText(QString::fromStdString(t));
  setWindowTitle(QString::fromStdString(t) + QStringLiteral(" Editor"));
}

QString XAudioEffectEditorWindow::headerTitle() const { return headerTitle_->text(); }

QString XAudioEffectEditorWindow::bottomTitle() const { return bottom_->text(); }

void XAudioEffectEditorWindow::showWindow() {
  hiddenWhileInactive_ = false;
  // While the application is inactive only the wish to be shown is recorded;
  // applicationStateChanged or setHidePlugInWindows acts on it later.
  if (inactive_ && hidesOnDeactivate_) {
    hiddenWhileInactive_ = true;  // shown when the application is back
    return;
  }
  // First shown centred on the project window, else where it was left, on the screen.
  if (!testAttribute(Qt::WA_Moved))
    XScreenFit::fitAndCentre(this);
  else
    XScreenFit::fitInPlace(this);
  show();
  raise();
}

void XAudioEffectEditorWindow::orderOut() {
  // Clearing the flag keeps the next activation from bringing back a window that was deliberately
  // ordered out.
  hiddenWhileInactive_ = false;
  hide();
}

void XAudioEffectEditorWindow::close() {
  // Makes closeEvent accept without asking the slot again.
  closing_ = true;
  saveFrame();
  hide();
}

void XAudioEffectEditorWindow::hideWindow() {
  // Hiding goes through the slot rather than straight to hide; without a slot nothing happens.
  if (Ref<XAudioEffectControl> s = slot_.lock()) s->hidePlugInEditorWindow(true);
}

// Applies a changed setting at once if the application is inactive: switching it on hides a
// visible window, and switching it off shows one that was waiting. While active, only the stored
// setting changes.
void XAudioEffectEditorWindow::setHidePlugInWindows() {
  hidesOnDeactivate_ = hideSettingOn();
  if (!inactive_) return;
  if (hidesOnDeactivate_ && QWidget::isVisible()) {
    hiddenWhileInactive_ = true;
    hide();
  } else if (!hidesOnDeactivate_ && hiddenWhileInactive_) {
    hiddenWhileInactive_ = false;
    show();
  }
}

void XAudioEffectEditorWindow::applicationStateChanged(Qt::ApplicationState state) {
  // Every state other than active counts as inactive, including hidden and suspended.
  inactive_ = state != Qt::ApplicationActive;
  if (inactive_) {
    if (hidesOnDeactivate_ && QWidget::isVisible()) {
      // Set only for a window that was visible, so one the user had already hidden does not
      // reappear on activation.
      hiddenWhileInactive_ = true;
      hide();
    }
  } else if (hiddenWhileInactive_) {
    hiddenWhileInactive_ = false;
    show();
  }
}

void XAudioEffectEditorWindow::saveFrame() {
  // The key is empty until a view has been installed, and then there is no slot to save for.
  if (autosaveKey_.empty()) return;
  const QByteArray g = saveGeometry();
  UserDefaults::standard().setObject(autosaveKey_, CfData::fromVector(std::vector<uint8_t>(g.begin(), g.end())),
                                     UserDefaults::Merge::lastWriterWins);
}

void XAudioEffectEditorWindow::restoreFrame() {
  if (autosaveKey_.empty()) return;
  Ref<CfData> d = UserDefaults::standard().dataForKey(autosaveKey_);
  if (!d) return;
  // Read before restoreGeometry, because the saved bytes carry a size as well as a position.
  const QSize keep = size();
  const std::vector<uint8_t>& bytes = d->bytes();
  restoreGeometry(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  // The position is restored; the size is the editor's.
  setFixedSize(keep);
}

void XAudioEffectEditorWindow::closeEvent(QCloseEvent* event) {
  Ref<XAudioEffectControl> slot = slot_.lock();
  // The slot is asked only when the close did not start in close() and the slot still exists; its
  // refusal keeps the window open.
  if (closing_ || !slot || slot->windowShouldClose()) {
    event->accept();
    return;
  }
  event->ignore();
}

void XAudioEffectEditorWindow::keyPressEvent(QKeyEvent* event) {
  const XKeyEvent key = XQtKeyEvent::keyEvent(*event);
  // With this modifier bit set, w hides the window and other keys stop here, reaching neither the
  // slot nor QWidget. Without it the slot has first choice, and QWidget gets what the slot
  // declines.
  if (key.modifierFlags & 0x100000) {
    if (key.charactersIgnoringModifiers == "w") hideWindow();
    return;
  }
  Ref<XAudioEffectControl> slot = slot_.lock();
  if (slot && slot->manageKeyDownOnPlugInEditorWindow(key)) return;
  QWidget::keyPressEvent(event);
}

void XAudioEffectEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The corner radius stays within the new size.
  setCornerRadius(cornerRadius_);
  update();
}

void XAudioEffectEditorWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moves made while hidden, such as placing the window before it is shown, do not overwrite the
  // saved frame.
  if (QWidget::isVisible()) saveFrame();
}

void XAudioEffectEditorWindow::hideEvent(QHideEvent* event) {
  saveFrame();
  QWidget::hideEvent(event);
}

void XAudioEffectEditorWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The window has no title bar, so a press on its own surface drags it. Where the platform cannot
  // run the move, the offset serves mouseMoveEvent: a press at (150, 90) on a window at (100, 50)
  // stores (50, 40), and moving to (200, 100) puts the window at (150, 60).
  if (QWindow* w = windowHandle(); w && w->startSystemMove()) return;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void XAudioEffectEditorWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
}

// ---------------------------------------------------------------------------
// Outline

void XAudioEffectEditorWindow::setBackgroundColor(const QColor& c) {
  if (c == backgroundColor_) return;
  backgroundColor_ = c;
  update();
}

void XAudioEffectEditorWindow::setBorderColor(const QColor& c) {
  if (c == borderColor_) return;
  borderColor_ = c;
  update();
}

void XAudioEffectEditorWindow::setBorderWidth(float w) {
  if (w == borderWidth_) return;
  borderWidth_ = w;
  update();
}

void XAudioEffectEditorWindow::setCornerRadius(float r) {
  // The radius is at most half the shorter side: 80 asked of a 400 by 100 window becomes 50. The
  // inner max keeps the upper bound from falling below zero, which std::clamp requires.
  const float half = 0.5f * static_cast<float>(std::min(width(), height()));
  cornerRadius_ = std::clamp(r, 0.0f, std::max(half, 0.0f));
  update();
}

QPainterPath XAudioEffectEditorWindow::backgroundPath() const {
  const QRectF f = rect();
  QPainterPath path;
  const double r = cornerRadius_;
  if (r <= 0) {
    path.addRect(f);
    return path;
  }
  // Rounds the edges inward to whole pixels: a 300 by 200 window gives 1 to 299 across and 1 to
  // 199 down. The square outline above uses the full rectangle instead.
  const double left = std::ceil(f.x() + 0.5), right = std::floor(f.x() + f.width() - 0.5);
  const double top = std::ceil(f.y() + 0.5), bottom = std::floor(f.y() + f.height() - 0.5);
  path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), r, r);
  return path;
}

void XAudioEffectEditorWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath outline = backgroundPath();
  p.setClipPath(outline);
  p.fillPath(outline, backgroundColor_);
  if (borderWidth_ > 0) {
    // The stroke is centred on the outline and the clip removes its outer half, so the pen is
    // doubled: a border of 2 uses a pen of 4 and shows 2 inside.
    QPen pen(borderColor_, 2.0 * borderWidth_);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(outline, pen);
  }
}
