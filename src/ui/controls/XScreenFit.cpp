#include "ui/controls/XScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "core/XAppGlobals.h"

namespace {

// A scroll area that asks for its content's size, with no frame of its own.
class FittingScrollArea : public QScrollArea {
public:
  explicit FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
  }
  QSize sizeHint() const override {
    const QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    const QSize inner = w->sizeHint().expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint());
    const QMargins m = contentsMargins();
    return inner + QSize(m.left() + m.right(), m.top() + m.bottom());
  }
};

// Fits each dialog as it shows: after its own placing, before it reaches the screen.
class DialogFitter : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow()) return false;
    if (!dialog->testAttribute(Qt::WA_SetPalette) && !dialog->autoFillBackground())
      XScreenFit::paintBackground(dialog, XAppGlobals::appWindowBackWhiteFactor());
    XScreenFit::fitInPlace(dialog);
    return false;
  }
};

// A title bar and thin borders, for a window with nothing to go by.
constexpr QMargins kDefaultFrame(4, 32, 4, 4);

QRect clampedInto(QRect r, const QRect& area) {
  r.setSize(r.size().boundedTo(area.size()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  return r;
}

}  // namespace

QScrollArea* XScreenFit::scrollable(QWidget* content, QWidget* parent, bool resizable) {
  auto* area = new FittingScrollArea(parent);
  area->setWidgetResizable(resizable);
  area->setObjectName(QStringLiteral("fittingScrollArea"));
  if (content) area->setWidget(content);
  return area;
}

void XScreenFit::addAccessory(QDialog* fileDialog, QWidget* accessory) {
  auto* grid = fileDialog ? qobject_cast<QGridLayout*>(fileDialog->layout()) : nullptr;
  if (!grid) return;
  QScrollArea* area = scrollable(accessory, fileDialog);
  // The accessory shows whole where the screen holds it beside the dialog's
  // own rows (about 300 px with the frame); on a smaller screen it scrolls.
  area->setMinimumHeight(std::min(area->sizeHint().height(), std::max(120, availableArea(fileDialog).height() - 300)));
  grid->addWidget(area, grid->rowCount(), 0, 1, -1);
  // The dialog sized itself before the accessory came: it grows to show it,
  // and the fit as it shows takes it back to the screen.
  grid->activate();
  fileDialog->resize(fileDialog->size().expandedTo(fileDialog->sizeHint()));
}

void XScreenFit::contentResized(QWidget* content) {
  for (QWidget* p = content ? content->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->updateGeometry();
      return;
    }
}

QRect XScreenFit::availableArea(const QWidget* anchor) {
  QScreen* screen = nullptr;
  if (anchor) {
    screen = QGuiApplication::screenAt(anchor->frameGeometry().center());
    if (!screen) screen = anchor->screen();
  }
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 600);
}

QMargins XScreenFit::frameMargins(const QWidget* window, const QWidget* parent) {
  const auto of = [](const QWidget* w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  };
  if (window && window->isVisible() && window->frameGeometry() != window->geometry()) return of(window);
  if (window && window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  // A maximised parent's frame has lost its borders: no guide to a window's own.
  if (parent && parent->isVisible() && !(parent->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
      parent->frameGeometry() != parent->geometry())
    return of(parent);
  return kDefaultFrame;
}

void XScreenFit::fitAndCentre(QWidget* window, const QWidget* parent) {
  if (!window) return;
  if (!parent) parent = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
  if (parent == window) parent = nullptr;
  const QRect area = availableArea(parent ? parent : window);
  const QMargins frame = frameMargins(window, parent);
  const QSize room = area.size().shrunkBy(frame);
  if (window->layout()) window->layout()->activate();
  // A size the window was given stands; else the one its content asks for.
  const bool sized = window->isVisible() || window->testAttribute(Qt::WA_Resized);
  QSize size = (sized ? window->size() : window->sizeHint()).expandedTo(window->minimumSize());
  size = size.boundedTo(room).boundedTo(window->maximumSize());
  window->resize(size);
  QRect outer(QPoint(), size.grownBy(frame));
  outer.moveCenter(parent ? parent->frameGeometry().center() : area.center());
  outer = clampedInto(outer, area);
  window->move(outer.topLeft());
}

void XScreenFit::fitInPlace(QWidget* window) {
  if (!window) return;
  const QRect area = availableArea(window);
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
  const QMargins frame = frameMargins(window, parent == window ? nullptr : parent);
  const QSize size = window->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
  if (size != window->size()) window->resize(size);
  const QRect outer = clampedInto(QRect(window->pos(), size.grownBy(frame)), area);
  if (outer.topLeft() != window->pos()) window->move(outer.topLeft());
}

void XScreenFit::installForDialogs() {
  static DialogFitter* fitter = nullptr;
  if (fitter || !qApp) return;
  fitter = new DialogFitter;
  fitter->setParent(qApp);
  qApp->installEventFilter(fitter);
}

void XScreenFit::paintBackground(QWidget* view, float white) {
  QPalette p = view->palette();
  p.setColor(QPalette::Window, QColor::fromRgbF(white, white, white, 1.0f));
  view->setPalette(p);
  view->setAutoFillBackground(true);
}

QColor XScreenFit::windowGrey() {
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  return QColor::fromRgbF(white, white, white, 1.0f);
}
