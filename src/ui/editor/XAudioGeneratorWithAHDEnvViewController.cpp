/*
 * Passes the view's resize and move events on to the strip as a new layout rectangle, and pops a
 * menu up where the view reports a context-menu request. Both start with viewDidLoad; until then
 * the constructor has only stored the view and the strip and made an empty menu.
 */
#include "ui/editor/XAudioGeneratorWithAHDEnvViewController.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

#include "engine/XAudioGenerator.h"
#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"

XAudioGeneratorWithAHDEnvViewController::XAudioGeneratorWithAHDEnvViewController(
    XAudioFilePlayerWaveformView* view, const Ref<XAudioGeneratorEnvelopeGUI>& strip)
    : view_(view), strip_(strip), menu_(std::make_unique<QMenu>()) {}

XAudioGeneratorWithAHDEnvViewController::~XAudioGeneratorWithAHDEnvViewController() {
  if (view_) view_->removeEventFilter(this);
}

void XAudioGeneratorWithAHDEnvViewController::viewDidLoad() {
  if (!view_) return;
  view_->installEventFilter(this);
  if (strip_) {
    strip_->setControlsParent(view_);
    strip_->placeEnvelopeCntrlsInFrame(QRectF(view_->rect()));
  }
  // Takes the menu out of menu_ and back in through the setter, whose connection step is what
  // makes it pop up.
  setAudioFilePlayerViewMenu(std::move(menu_));
}

void XAudioGeneratorWithAHDEnvViewController::setAudioFilePlayerViewMenu(std::unique_ptr<QMenu> menu) {
  menu_ = std::move(menu);
  if (!menu_ || !view_) return;
  QFont f = QApplication::font("QMenu");
  f.setPointSize(11);
  menu_->setFont(f);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The lambda below holds the menu as a bare pointer, so an earlier connection must go first, or
  // a request would also reach the replaced menu, which the assignment above deleted.
  QObject::disconnect(view_, &QWidget::customContextMenuRequested, this, nullptr);
  QMenu* m = menu_.get();
  QObject::connect(view_, &QWidget::customContextMenuRequested, this,
                   [this, m](const QPoint& at) { m->popup(view_->mapToGlobal(at)); });
}

Ref<XAudioGenerator> XAudioGeneratorWithAHDEnvViewController::audioGenerator() const {
  return view_ ? view_->audioGenerator() : Ref<XAudioGenerator>();
}

void XAudioGeneratorWithAHDEnvViewController::frameChanged() {
  if (view_ && strip_) strip_->placeEnvelopeCntrlsInFrame(QRectF(view_->rect()));
}

bool XAudioGeneratorWithAHDEnvViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.data() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) frameChanged();
  return QObject::eventFilter(watched, event);
}
