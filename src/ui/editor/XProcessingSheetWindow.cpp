/*
 * Lays out a sheet's dialog and sends each answer through one set of callbacks instead of closing
 * at once. The flag ending_ marks the phase: while it is false, reject and closeEvent only call
 * the cancel action, and once it is true they pass to QDialog. The sheet moves the window on by
 * calling endSheet, which gives a result, or release, which drops the window for good. openSheet
 * clears the flag, so a window that has ended can be opened again.
 */
#include "ui/editor/XProcessingSheetWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "core/XAppGlobals.h"
#include "players/XAudioFilePlayerProcessorPrmsDLG.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XScreenFit.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioTransportUserGUI.h"

// The window has no Qt parent to delete it, so whoever made it has to let it go, which is what
// release does.
XProcessingSheetWindow::XProcessingSheetWindow(const QString& nibName, bool withTransportStrip,
                                               const QString& otherTitle)
    : QDialog(nullptr),
      content_(new QWidget(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(nibName);
  setWindowModality(Qt::WindowModal);
  // Closing must leave the object alive, since the same window may be opened again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  paintBackground(this, XAppGlobals::appWindowBackWhiteFactor());
  content_->setObjectName(QStringLiteral("contentView"));
  ok_->setObjectName(QStringLiteral("okButton"));
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  // The sheet's controls scroll where the screen is too small for them; the
  // strip and the buttons stay in sight below.
  layout->addWidget(XScreenFit::scrollable(content_, this), 1);
  // Without the flag strip_ stays null, and the methods that use the strip test for that.
  if (withTransportStrip) {
    strip_ =
        new XAudioGeneratorStripView(makeRef<XAudioTransportUserGUI>(), XAudioGeneratorStripView::kTransport, 2, this);
    strip_->setObjectName(QStringLiteral("sourceAudioFilePlayerTransportGUI"));
    layout->addWidget(strip_);
  }
  auto* buttons = buttons_ = new QHBoxLayout;
  // Added before the stretch, the third button sits at the left edge while Cancel and OK are
  // pushed to the right.
  if (!otherTitle.isEmpty()) {
    other_ = new QPushButton(otherTitle, this);
    other_->setObjectName(QStringLiteral("otherButton"));
    buttons->addWidget(other_);
    // The lambda looks up actions_ at the click, so actions may be set after construction. The
    // test is needed because calling an empty std::function throws.
    connect(other_, &QPushButton::clicked, this, [this] {
      if (actions_.other) actions_.other();
    });
  }
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (actions_.ok) actions_.ok();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (actions_.cancel) actions_.cancel();
  });
}

XProcessingSheetWindow::~XProcessingSheetWindow() = default;

// Moves the side margins from the whole layout to the button row and drops the top one: margins of
// 9 all round become 0, 0, 0, 9 outside and 9 left and right on the row. Call it once, as a second
// call would read the zeroed sides and leave the row with none.
void XProcessingSheetWindow::setContentEdgeToEdge() {
  QLayout* whole = layout();
  const QMargins m = whole->contentsMargins();
  whole->setContentsMargins(0, 0, 0, m.bottom());
  buttons_->setContentsMargins(m.left(), 0, m.right(), 0);
}

// Also null when the strip's GUI object is of another class.
XAudioTransportUserGUI* XProcessingSheetWindow::sourceAudioFilePlayerTransportGUI() const {
  return strip_ ? dynamic_cast<XAudioTransportUserGUI*>(strip_->gui().get()) : nullptr;
}

// Does nothing without a transport strip. The Ref is rebuilt on the base class because the GUI
// takes any generator.
void XProcessingSheetWindow::setPreview(const Ref<XEffectPreviewAudioFilePlayer>& preview) {
  if (XAudioTransportUserGUI* gui = sourceAudioFilePlayerTransportGUI())
    gui->setAudioGenerator(Ref<XAudioGenerator>::retain(preview.get()));
}

// Reads the sheet's preview once and does not keep the sheet, so call it again after the sheet
// changes its preview.
void XProcessingSheetWindow::setPreviewOf(const XAudioFilePlayerProcessorPrmsDLG& sheet) {
  setPreview(sheet.effectPreviewAudioFilePlayer());
}

QString XProcessingSheetWindow::titleForNibName(const QString& nibName) {
  static constexpr std::pair<const char*, const char*> kTitles[] = {
      {"XAudioFilePlayerProcessorRMSDLG", "Find Peak And RMS"},
      {"XAudioFilePlayerProcessorNormalizeToDLG", "Normalize To"},
      {"XAudioFilePlayerProcessorDetectBPMDLG", "Detect BPM"},
      {"XAudioFilePlayerProcessorLoopByBPMDLG", "Loop By BPM"},
      {"XAudioFilePlayerProcessorSpeedPitchChangeDLG", "Speed And Pitch"},
      {"XAudioFilePlayerProcessorFreqShifterDLG", "Pitch Shifting"},
      {"XAudioFilePlayerProcessorTimeStretcherDLG", "Time Stretching"},
      {"XAudioFileProcessorResampleDLG", "Resample"},
      {"XAudioFilePlayerProcessorSetRPMDLG", "Adjust Speed By RPM"},
      {"XAudioFilePlayerProcessorXFadeLoopDLG", "Crossfade Loop"},
      {"XAudioFilePlayerProcessorAHDFadeDLG", "Fade In Out"},
      {"XAudioFilePlayerProcessorSilenceDLG", "Silence"},
      {"XAudioFilePlayerProcessorFxDLG", "Effect"},
      {"XAudioFilePlayerProcessorMixDLG", "Mix Clipboard"},
      {"XAudioFilePlayerProcessorCutEditorDLG", "Cut Editor"},
      {"XAudioFilePlayerInsertSilenceDLG", "Insert Silence"},
      {"XAudioFileEditFuncRepeatDLG", "Repeat Selection"},
      {"XAudioFileRenderFXDLG", "Render Insert Effects"},
  };
  // The whole name must match, case included, so the order of the table does not matter:
  // "XAudioFilePlayerInsertSilenceDLG" gives "Insert Silence", never "Silence".
  for (const auto& [nib, title] : kTitles)
    if (nibName == QLatin1String(nib)) return QString::fromLatin1(title);
  return {};
}

void XProcessingSheetWindow::paintBackground(QWidget* view, float white) { XScreenFit::paintBackground(view, white); }

// Reuses a box layout the content already has, so panels are added below what is there. Numbering
// starts at 1 on each call, so a second call would repeat the object names. A count of 0 returns
// an empty list.
std::vector<QWidget*> XProcessingSheetWindow::addContainers(int count, std::optional<QColor> firstFill) {
  auto* layout = qobject_cast<QBoxLayout*>(content_->layout());
  if (!layout) layout = new QVBoxLayout(content_);
  std::vector<QWidget*> containers;
  for (int i = 0; i < count; ++i) {
    auto* c = new QWidget(content_);
    c->setObjectName(QStringLiteral("container%1").arg(i + 1));
    XBackSquareView::installBackSquareView(c, i == 0 ? firstFill : std::nullopt);
    layout->addWidget(c);
    containers.push_back(c);
  }
  return containers;
}

// The flag is cleared before the window shows, or Escape and the close box would skip the cancel
// action after an earlier endSheet.
void XProcessingSheetWindow::openSheet() {
  ending_ = false;
  XScreenFit::fitAndCentre(this);
  open();
}

// A second answer, or one for a window that is not visible, is ignored, so one opening gives one
// result.
void XProcessingSheetWindow::endSheet(int response) {
  if (ending_ || !isVisible()) return;
  // Set before done, so that a reject or close event raised while closing goes to QDialog and does
  // not call the cancel action again.
  ending_ = true;
  done(response);
}

void XProcessingSheetWindow::release() {
  // The actions go first, so nothing that the following steps set off can call back into the
  // sheet.
  actions_ = {};
  if (strip_) setPreview({});
  // The controls' delegates and slots may point at the sheet that goes.
  // (dynamic_cast: the controls carry no meta-object of their own.)
  for (QWidget* child : findChildren<QWidget*>()) {
    // findChildren searches the whole tree, so controls nested inside containers are reached as
    // well as the window's own buttons.
    if (auto* text = dynamic_cast<XTextControl*>(child)) text->setTextControlDelegate(nullptr);
    child->blockSignals(true);
  }
  ending_ = true;
  // Hiding does not emit `finished`, unlike endSheet, so a released sheet reports no result.
  hide();
  deleteLater();
}

// Escape and the close box answer as Cancel does.
void XProcessingSheetWindow::reject() {
  // Only this branch closes the dialog; before the sheet has answered, Escape leaves it open, even
  // with no cancel action set.
  if (ending_) {
    QDialog::reject();
    return;
  }
  if (actions_.cancel) actions_.cancel();
}

void XProcessingSheetWindow::closeEvent(QCloseEvent* e) {
  if (ending_) {
    QDialog::closeEvent(e);
    return;
  }
  // Ignoring the event keeps the window up until the sheet decides, for instance by calling
  // endSheet from its cancel action.
  e->ignore();
  if (actions_.cancel) actions_.cancel();
}
