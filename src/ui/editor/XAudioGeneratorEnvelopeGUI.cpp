/*
 * Builds the drag pads of an envelope strip and turns their context menu choices into virtual
 * action calls. Pads are made once a parent widget is known, from awakeFromNib or
 * setControlsParent, and attachMenus then assigns their templates. cntrlMenu copies a template on
 * first request, and a triggered item of the copy goes through dispatch. Changes of source,
 * rectangle or visibility end in placeEnvelopeCntrlsInFrame, where the subclass positions its
 * pads.
 */
#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"

namespace {

QFont menuFont() {
  QFont f = QApplication::font("QMenu");
  f.setPointSize(11);
  return f;
}

std::unique_ptr<QMenu> templateMenu(std::initializer_list<std::pair<const char*, int>> items) {
  auto m = std::make_unique<QMenu>();
  m->setFont(menuFont());
  for (const auto& [title, action] : items) m->addAction(QString::fromUtf8(title))->setData(action);
  return m;
}

}  // namespace

XAudioGeneratorEnvelopeGUI::XAudioGeneratorEnvelopeGUI(int numOfCntrls) : count_(numOfCntrls) {
  cntrlPointMenu_ = templateMenu({{"Linear", kSetLinear}, {"Bezier Curve", kSetBezierCurve}, {"S-Curve", kSetSCurve}});
  fadeLengthCntrlMenu_ = templateMenu({{"Reset Fade Length", kResetFadeLength}});
  gainCntrlMenu_ = templateMenu({{"Reset Gain to 0 dB", kResetGain}});
}

// A pad already destroyed with its parent widget reads as null through its QPointer, so it is not
// deleted a second time.
XAudioGeneratorEnvelopeGUI::~XAudioGeneratorEnvelopeGUI() {
  // The pads (and their menus) belong to this strip even though a widget parents them.
  for (auto& c : cntrls_) delete c.data();
}

void XAudioGeneratorEnvelopeGUI::awakeFromNib() {
  try {
    XAudioGeneratorGUI::awakeFromNib();
    guiFrame_ = QRectF();
    for (QMenu* m : {cntrlPointMenu_.get(), fadeLengthCntrlMenu_.get(), gainCntrlMenu_.get()}) m->setFont(menuFont());
    makeControls();
    envelopeCntrlsHidden_ = false;
  } catch (const CXException& e) {
    ReportError("[XAudioGeneratorEnvelopeGUI awakeFromNib]", e.GetCode());
  }
}

void XAudioGeneratorEnvelopeGUI::setControlsParent(QWidget* parent) {
  parent_ = parent;
  if (cntrls_.empty()) {
    makeControls();
    return;
  }
  for (auto& c : cntrls_)
    if (c) {
      c->setParent(parent);
      c->setVisible(parent && !envelopeCntrlsHidden_);
    }
}

void XAudioGeneratorEnvelopeGUI::makeControls() {
  // awakeFromNib and setControlsParent may run in either order; the first call that finds a parent
  // makes the pads and later ones do nothing.
  if (!cntrls_.empty() || !parent_) return;
  for (int i = 0; i < count_; ++i) {
    auto* c = new X_XYController(parent_);
    c->setGeometry(0, 0, kCntrlSize, kCntrlSize);
    c->setXyControllerDelegate(this);
    // Drawn as a dot: named for a screen reader.
    c->setAccessibleName(QObject::tr("Envelope Point %1").arg(i + 1));
    c->setVisible(!envelopeCntrlsHidden_);
    cntrls_.emplace_back(c);
  }
  // Both vectors need their full size before attachMenus runs, because setMenu indexes them by pad
  // number without a range check of its own.
  menus_.assign(size_t(count_), nullptr);
  menuTemplates_.assign(size_t(count_), {nullptr, 0});
  attachMenus();
}

X_XYController* XAudioGeneratorEnvelopeGUI::envCntrl(int number) const {
  return number >= 1 && number <= int(cntrls_.size()) ? cntrls_[size_t(number - 1)].data() : nullptr;
}

QMenu* XAudioGeneratorEnvelopeGUI::cntrlMenu(int number) {
  if (number < 1 || number > int(menus_.size())) return nullptr;
  const size_t i = size_t(number - 1);
  const auto [menu, tag] = menuTemplates_[i];
  X_XYController* cntrl = cntrls_[i].data();
  if (menus_[i] || !menu || !cntrl) return menus_[i].data();
  // The copy is a child of the pad and is destroyed with it; the QPointer in menus_ then reads
  // null.
  auto* copy = new QMenu(cntrl);
  copy->setFont(menuFont());
  for (QAction* item : menu->actions()) {
    QAction* a = copy->addAction(item->text());
    a->setData(item->data());
    // Several pads can share one template, so the tag is put on the copied items. An action
    // handler gets it back through menuItemTag to learn which pad was meant.
    a->setProperty("tag", tag);
    QObject::connect(a, &QAction::triggered, a, [this, a] { dispatch(a); });
  }
  menus_[i] = copy;
  return copy;
}

int XAudioGeneratorEnvelopeGUI::cntrlNumber(const X_XYController* cntrl) const {
  for (size_t i = 0; i < cntrls_.size(); ++i)
    if (cntrl && cntrls_[i].data() == cntrl) return int(i) + 1;
  return 0;
}

// Replaces the pad's template and drops a copy made from the earlier one, so the next request
// builds a fresh menu. The template is kept as a raw pointer and must outlive its use here.
void XAudioGeneratorEnvelopeGUI::setMenu(X_XYController* cntrl, QMenu* menu, int tag) {
  const int n = cntrlNumber(cntrl);
  if (!n || !menu) return;
  delete menus_[size_t(n - 1)].data();
  menus_[size_t(n - 1)] = nullptr;
  menuTemplates_[size_t(n - 1)] = {menu, tag};
  cntrl->setContextMenuPolicy(Qt::CustomContextMenu);
  // Without this, a second setMenu on the same pad would leave two handlers connected for one
  // right click.
  QObject::disconnect(cntrl, &QWidget::customContextMenuRequested, nullptr, nullptr);
  QObject::connect(cntrl, &QWidget::customContextMenuRequested, cntrl, [this, cntrl, n](const QPoint& at) {
    if (QMenu* copy = cntrlMenu(n)) copy->popup(cntrl->mapToGlobal(at));
  });
}

void XAudioGeneratorEnvelopeGUI::dispatch(QAction* item) {
  switch (item->data().toInt()) {
    case kSetLinear: cntrlPointSetLinear(item); break;
    case kSetBezierCurve: cntrlPointSetBezierCurve(item); break;
    case kSetSCurve: cntrlPointSetSCurve(item); break;
    case kResetFadeLength: fadeCntrlResetFadeLength(item); break;
    case kResetGain: gainCntrlResetGain(item); break;
    case kSetAutoMode: fadeCntrlSetAutoMode(item); break;
    case kSetManualMode: fadeCntrlSetManualMode(item); break;
    default: break;
  }
}

int XAudioGeneratorEnvelopeGUI::menuItemTag(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  return item ? item->property("tag").toInt() : 0;
}

void XAudioGeneratorEnvelopeGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  placeEnvelopeCntrlsInFrame();
}

void XAudioGeneratorEnvelopeGUI::setGuiFrame(const QRectF& frame) {
  guiFrame_ = frame;
  placeEnvelopeCntrlsInFrame();
}

void XAudioGeneratorEnvelopeGUI::placeEnvelopeCntrlsInFrame(const QRectF& frame) {
  setGuiFrame(frame);
  placeEnvelopeCntrlsInFrame();
}

void XAudioGeneratorEnvelopeGUI::setEnvelopeCntrlsHidden(bool hidden) {
  if (hidden != envelopeCntrlsHidden_) {
    envelopeCntrlsHidden_ = hidden;
    for (auto& c : cntrls_)
      if (c) c->setVisible(!hidden);
  }
  placeEnvelopeCntrlsInFrame();
}

void XAudioGeneratorEnvelopeGUI::placeEnveloperCntrlInPoint(X_XYController* cntrl, QPointF point) const {
  if (!cntrl) return;
  // Flips y from the layout's bottom-up to the widget's top-down direction. With a rectangle at y
  // 0 and height 100, a point at y 30 gives 0 + 100 - 30 - 20 = 50: the pad covers 50 to 70, and
  // its lower edge is 30 above the bottom.
  const double top = guiFrame_.y() + guiFrame_.height() - point.y() - kCntrlSize;
  cntrl->move(int(std::trunc(guiFrame_.x() + point.x())), int(std::trunc(top)));
  cntrl->raise();
  cntrl->update();
}

uint64_t XAudioGeneratorEnvelopeGUI::numOfFrames() const {
  Ref<XAudioGenerator> s = audioGenerator();
  return s ? s->numOfFrames() : 0;
}

float XAudioGeneratorEnvelopeGUI::framesPerPixel() const {
  // A strip narrower than its margin has no scale either.
  if (guiFrame_.width() == 0 || frameWidth() <= 0) return 0.0f;
  // For 44100 frames in a rectangle 210 wide, frameWidth is 200 and the result 220.5.
  return float(double(numOfFrames()) / frameWidth());
}

// px is a fraction of the strip, not a pixel count: with 44100 frames across, 0.5 gives 22050.
// Without a scale framesPerPixel is 0, and so is the result.
double XAudioGeneratorEnvelopeGUI::framesAtX(double px) const {
  const double across = std::trunc(double(framesPerPixel()) * frameWidth());
  return across * px;
}

float XAudioGeneratorEnvelopeGUI::clip01(float v) { return std::clamp(v, 0.0f, 1.0f); }
