/*
 * Shows an effect's editor beside a column with its name and its slot's strip, and keeps the
 * window fitted to that editor. windowDidLoad builds the empty areas, and installPluginViewSelf
 * fills them with the plug-in's own view or, failing that, with rows of number fields. fitToPanel
 * then lays everything out from the editor's size, and a SizeWatcher on the editor has it repeated
 * after each later resize. Parameter notifications only redraw the editor. The watcher and the
 * observer both point back at the sheet, so the destructor detaches them first.
 */
#include "ui/editor/XAudioFilePlayerProcessorFxSheetDLG.h"

#include <QColor>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "core/XAppGlobals.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectParameterValue.h"
#include "effects/XAudioEffectPresetParameters.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XScreenFit.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"

// Tells the sheet of every resize of the editor it holds.
class XAudioFilePlayerProcessorFxSheetDLG::SizeWatcher : public QObject {
public:
  // The editor is the watcher's parent, so deleting the editor deletes the watcher with it.
  SizeWatcher(QWidget* editor, XAudioFilePlayerProcessorFxSheetDLG* sheet) : QObject(editor), sheet_(sheet) {
    editor->installEventFilter(this);
  }
  // Returns false so that the editor still handles its own resize.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize && watched == parent()) sheet_->handleEffectGUISizeChanged();
    return false;
  }

private:
  // A plain pointer: the watcher must not outlive the sheet, which is why the sheet's destructor
  // deletes it.
  XAudioFilePlayerProcessorFxSheetDLG* sheet_;
};

XAudioFilePlayerProcessorFxSheetDLG::XAudioFilePlayerProcessorFxSheetDLG() = default;

XAudioFilePlayerProcessorFxSheetDLG::~XAudioFilePlayerProcessorFxSheetDLG() {
  // The observer's callback captures this, so it has to be removed before the sheet is gone.
  if (parameterObserver_) NotificationCenter::defaultCenter().removeObserver(parameterObserver_);
  delete sizeWatcher_.data();
  // The command owns the slot: the strip only lets go of it.
  if (controlGUI_) controlGUI_->setAudioGenerator({});
}

// Uses the name that installPluginViewSelf wrote into the label; before that, or for an effect
// without a name, the base class's title stands.
QString XAudioFilePlayerProcessorFxSheetDLG::sheetTitle() const {
  if (effectName_ && !effectName_->text().isEmpty()) return effectName_->text();
  return XProcessingSheetDLG::sheetTitle();
}

void XAudioFilePlayerProcessorFxSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  // The panel's rule sets the window's width.
  window()->setContentEdgeToEdge();
  QWidget* content = window()->contentView();
  // The editor's area at the left, the slot's column at the right; both
  // placed by the window's rule once the editor is known.
  pluginViewContainer_ = new QWidget(content);
  pluginViewContainer_->setObjectName(QStringLiteral("pluginViewContainer"));
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  XBackSquareView::installBackSquareView(pluginViewContainer_);
  column_ = new QWidget(content);
  column_->setObjectName(QStringLiteral("slotColumn"));
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(0, 0, 0, 0);
  // The name and the slot's strip stand on a lighter square, in light text.
  container_ = new QWidget(column_);
  container_->setObjectName(QStringLiteral("container1"));
  XBackSquareView::installBackSquareView(container_, QColor::fromRgbF(white, white, white, 1.0f));
  QPalette text = container_->palette();
  text.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  container_->setPalette(text);
  // Child widgets inherit the palette, so the labels of the parameter rows put in here get the
  // light text too.
  pluginViewContainer_->setPalette(text);
  auto* inner = new QVBoxLayout(container_);
  effectName_ = new QLabel(container_);
  effectName_->setObjectName(QStringLiteral("effectName"));
  QFont bold = effectName_->font();
  bold.setBold(true);
  effectName_->setFont(bold);
  inner->addWidget(effectName_);
  controlGUI_ = makeRef<XAudioEffectControlGUI>();
  QWidget* strip = controlGUI_->makeSlotView(container_);
  strip->setObjectName(QStringLiteral("audioEffectControlGUI"));
  inner->addWidget(strip);
  // The stretch takes up spare height and keeps name and strip at the top.
  inner->addStretch(1);
  layout->addWidget(container_);
  // Registered without a particular sender; audioEffectParameterChange picks out the changes of
  // the effect shown.
  parameterObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, kXAudioEffectParameterChange, nullptr,
      [this](const Notification& n) { audioEffectParameterChange(n.object.get()); });
  // Without an editor: the size of an editor of no size.
  content->setFixedSize(XAudioFileProcessorFXWindow::contentSizeFor(QSize(0, 0)));
  column_->setGeometry(XAudioFileProcessorFXWindow::kPanelMargin, XAudioFileProcessorFXWindow::kPanelMargin,
                       XAudioFileProcessorFXWindow::kExtraWidth - 3 * XAudioFileProcessorFXWindow::kPanelMargin,
                       content->height() - 2 * XAudioFileProcessorFXWindow::kPanelMargin);
}

// Takes the editor's size as given and derives the rest from it: content, container, column, then
// window. It has to run again whenever that size changes.
void XAudioFilePlayerProcessorFxSheetDLG::fitToPanel() {
  if (!editor_) return;
  const QSize panel = editor_->size();
  const QSize content = XAudioFileProcessorFXWindow::contentSizeFor(panel);
  XProcessingSheetWindow* w = window();
  // Read before anything is resized, so that a visible window can be put back at the same corner
  // afterwards.
  const QPoint topLeft = w->frameGeometry().topLeft();
  w->contentView()->setFixedSize(content);
  pluginViewContainer_->setGeometry(QRect(XAudioFileProcessorFXWindow::panelOriginFor(panel), panel));
  editor_->move(0, 0);
  const int m = XAudioFileProcessorFXWindow::kPanelMargin;
  // Three margins come off the extra width: left of the panel, between panel and column, and right
  // of the column. With a margin of 10 and a panel 400 wide, the column starts at 420 and ends 10
  // short of 400 + kExtraWidth.
  column_->setGeometry(panel.width() + 2 * m, m, XAudioFileProcessorFXWindow::kExtraWidth - 3 * m,
                       content.height() - 2 * m);
  XScreenFit::contentResized(w->contentView());
  // Activating the layout now makes the size hints below reflect the content's new fixed size.
  if (w->layout()) w->layout()->activate();
  // The size that holds the content and the bands around it (the panel sets
  // the width), within the screen: a taller panel scrolls.
  const QMargins around = w->layout() ? w->layout()->contentsMargins() : QMargins();
  // The width is the content plus the side margins, but not below the window's minimum: content of
  // 600 with margins of 20 each asks for 640.
  w->resize(std::max(w->minimumSizeHint().width(), content.width() + around.left() + around.right()),
            w->sizeHint().height());
  if (w->isVisible()) w->move(topLeft);
  XScreenFit::fitInPlace(w);
  pluginViewContainer_->update();
}

void XAudioFilePlayerProcessorFxSheetDLG::handleEffectGUISizeChanged() {
  // If fitting the window resizes the editor in turn, the watcher calls back in here; the flag
  // drops that call and so stops the recursion.
  if (handlingSizeChange_ || !editor_) return;
  handlingSizeChange_ = true;
  fitToPanel();
  handlingSizeChange_ = false;
}

void XAudioFilePlayerProcessorFxSheetDLG::audioEffectParameterChange(const CfObject* effect) {
  Ref<XAudioEffectControl> slot = audioEffectControl();
  // Compared by identity, so changes of other effects are ignored. A null effect is turned away
  // first, as it would otherwise match a slot that holds none.
  if (!slot || !effect || !editor_ || effect != slot->audioEffect().get()) return;
  // update() only queues a repaint, so a burst of parameter changes can be merged into one paint.
  editor_->update();
  ++panelRedraws_;
}

// Null for an index out of range, and for every index while the plug-in's own view is shown, as
// only parameterRows fills the list.
QDoubleSpinBox* XAudioFilePlayerProcessorFxSheetDLG::parameterField(uint32_t index) const {
  return index < fields_.size() ? fields_[index] : nullptr;
}

// Replaces whatever editor is shown with the one for this slot. Throws before touching the window
// if the slot holds no effect, so the old editor then stays in place.
void XAudioFilePlayerProcessorFxSheetDLG::installPluginViewSelf(const CfRef& viewController,
                                                                XAudioEffectControl& slot) {
  // Nothing loaded: there is no interface to build.
  ThrowIf(!slot.audioEffect(), kCXErrNilP);
  window();  // builds the container the editor goes into
  // The watcher goes before the old editor, so that no resize reaches the sheet while the editors
  // are swapped.
  delete sizeWatcher_.data();
  if (editor_) {
    delete editor_;
    editor_ = nullptr;
    // These pointers lead to fields inside the deleted editor and must not survive it.
    fields_.clear();
  }
  effectName_->setText(QString::fromStdString(slot.currentPluginName()));
  // The cast gives null both for no controller and for one of another type; either way the number
  // fields step in.
  auto* view = dynamic_cast<XAudioEffectEditorView*>(viewController.get());
  if (view && view->widget()) {
    editor_ = view->widget();
    editor_->setParent(pluginViewContainer_);
  } else {
    editor_ = parameterRows(slot);
  }
  controlGUI_->setAudioGenerator(Ref<XAudioGenerator>::retain(&slot));
  // An editor that never had a size of its own takes the size it asks for.
  if (!editor_->testAttribute(Qt::WA_Resized))
    editor_->resize(editor_->sizeHint().expandedTo(editor_->minimumSizeHint()));
  // Giving a widget a new parent hides it, so it has to be shown explicitly.
  editor_->show();
  fitToPanel();
  // Installed last: the sizing above is already covered by the direct call of fitToPanel.
  sizeWatcher_ = new SizeWatcher(editor_, this);
}

// Gathers name, unit, value and setter of each row first, then builds the fields in one loop,
// whichever source the rows came from.
QWidget* XAudioFilePlayerProcessorFxSheetDLG::parameterRows(XAudioEffectControl& slot) {
  Ref<XAudioEffect> effect = slot.audioEffect();
  // A plug-in's numbered parameters, else the numbers of the effect's preset.
  struct Row {
    std::string name, unit;
    double value;
    std::function<void(double)> set;
  };
  std::vector<Row> list;
  // Each setter made here holds a reference to the effect, which keeps it alive as long as the
  // field connected to it.
  const uint32_t n = effect->numOfParameters();
  for (uint32_t i = 0; i < n; ++i)
    list.push_back({effect->parameterName(i), effect->parameterLabel(i), double(effect->parameterValue(i)),
                    [effect, i](double v) { effect->setParameterValue(i, float(v)); }});
  if (n == 0) {
    // Shared by the setters of all rows, so the preset lives on after this method until the last
    // field is gone.
    auto preset = std::make_shared<XAudioEffectPresetParameters>(*effect);
    for (size_t i = 0; i < preset->entries().size(); ++i) {
      const auto& e = preset->entries()[i];
      list.push_back({e.name, {}, e.value, [preset, i](double v) { (void)preset->setValue(i, v); }});
    }
  }
  auto* rows = new QWidget(pluginViewContainer_);
  rows->setObjectName(QStringLiteral("parameterRows"));
  auto* form = new QFormLayout(rows);
  if (list.empty()) form->addRow(new QLabel(QStringLiteral("This effect has no settings to show here."), rows));
  for (size_t i = 0; i < list.size(); ++i) {
    const Row& r = list[i];
    auto* field = new QDoubleSpinBox(rows);
    field->setObjectName(QStringLiteral("parameter%1").arg(i));
    // Set before the value, because the spin box rounds to its decimals: 0.123456 is held as
    // 0.1235.
    field->setDecimals(4);
    field->setSingleStep(0.01);
    // The default range of 0 to 99.99 would clamp the value set next, so the range is widened
    // first.
    field->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    field->setValue(r.value);
    if (!r.unit.empty()) field->setSuffix(QStringLiteral(" ") + QString::fromStdString(r.unit));
    // Connected only after setValue; otherwise filling the field would send the rounded value back
    // into the effect.
    QObject::connect(field, &QDoubleSpinBox::valueChanged, field, r.set);
    form->addRow(QString::fromStdString(r.name), field);
    // Fields are added in list order, so parameterField(i) gives the field of parameter or preset
    // entry i.
    fields_.push_back(field);
  }
  return rows;
}
