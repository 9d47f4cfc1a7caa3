/*
 * Keeps one region's waveform view, the envelope handles on it and its context menu working
 * together. The layout and the region's ID are passed to the envelope GUI, and changes to them,
 * like move, resize and show events of the view, lead to frameChanged, which places the handles
 * anew. Menu items carry a selector string as a property; a click reads it and
 * performRegionViewAction turns it into a call on this object or on the envelope GUI. The view can
 * go before the controller does, so it is tested before use outside the constructor.
 */
#include "cd/ui/XAudioCDRegionViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>
#include <QEvent>
#include <QMenu>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "ui/waveform/XWaveformView.h"

namespace {
// Links the menu items to their commands: the constructor writes this property, and the click
// handler and validateMenuItem read it.
constexpr const char kActionProperty[] = "brevAction";

QString tr(const char* english) { return QCoreApplication::translate("Localizable", english); }

// The region commands after the two fade-mode items, by selector and title.
constexpr std::pair<const char*, const char*> kRegionViewCommands[] = {
    {"audioRegionInfo:", "AudioRegion Info"},
    {"normalizeAudioRegion:", "Normalize AudioRegion"},
    {"replaceAudioRegion:", "Replace AudioRegion..."},
    {"removeAudioRegion:", "Remove AudioRegion"},
};
}  // namespace

// Re-places the handles whenever the region view moves or is resized.
class XAudioCDRegionViewController::FrameWatcher : public QObject {
public:
  // The parent owns the watcher, so it goes together with the view. The controller is held weakly,
  // and events that arrive after its end are ignored.
  FrameWatcher(XAudioCDRegionViewController* owner, QObject* parent) : QObject(parent), owner_(owner) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show)
      if (Ref<XAudioCDRegionViewController> c = owner_.lock()) c->frameChanged();
    // False lets the event go on to the view, which still has to handle it.
    return false;
  }

private:
  WeakRef<XAudioCDRegionViewController> owner_;
};

XAudioCDRegionViewController::XAudioCDRegionViewController()
    : view_(new XAudioCDRegionWaveformView), envelopeGUI_(makeRef<XAudioCDAudioRegionGUI>()) {
  view_->setAccessibleName(QStringLiteral("Audio CD Region"));
  envelopeGUI_->setControlsParent(view_);
  auto menu = std::make_unique<QMenu>();
  QFont f = menu->font();
  f.setPointSize(11);
  menu->setFont(f);
  for (const char* action : {"fadeInModeToAUTO:", "fadeOutModeToAUTO:"}) {
    // Left without a title here: validateMenuItem sets the text each time the menu is about to
    // show, because it depends on the region's current mode.
    QAction* a = menu->addAction(QString());
    a->setProperty(kActionProperty, QString::fromLatin1(action));
  }
  menu->addSeparator();
  for (const auto& [action, title] : kRegionViewCommands) {
    QAction* a = menu->addAction(tr(title));
    a->setProperty(kActionProperty, QString::fromLatin1(action));
  }
  setAudioCDRegionViewMenu(std::move(menu));
  auto* watcher = new FrameWatcher(this, view_);
  view_->installEventFilter(watcher);
  frameWatcher_ = watcher;
}

void XAudioCDRegionViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  layout_ = layout;
  envelopeGUI_->setAudioGenerator(layout);
  frameChanged();
}

// The ID is stored only in the envelope GUI, and audioRegionID() reads it from there, so there is
// no second copy to keep in step.
void XAudioCDRegionViewController::setAudioRegionID(uint64_t id) {
  envelopeGUI_->setAudioRegionID(id);
  frameChanged();
}

void XAudioCDRegionViewController::setEnvelopeCntrlsHidden(bool hidden) {
  envelopeGUI_->setEnvelopeCntrlsHidden(hidden);
}

void XAudioCDRegionViewController::frameChanged() {
  if (!view_) return;
  // The view shows only the visible part of its region: the handles span
  // the whole region, in the view's own coordinates.
  const QRectF region = view_->regionFrame();
  // Example: a region starting at 500, in a pane scrolled to 600 with the view at its left edge,
  // gives 500 - (0 + 600) = -100, so the handles' rectangle begins 100 to the left of the view.
  // With a parent of another kind x stays 0.
  double x = 0;
  if (auto* back = dynamic_cast<XWaveformView*>(view_->parentWidget()))
    x = region.x() - (double(view_->geometry().x()) + back->visibleOriginX());
  envelopeGUI_->placeEnvelopeCntrlsInFrame(QRectF(x, 0, region.width(), double(view_->height())));
}

XAudioCDRegionViewController::~XAudioCDRegionViewController() {
  // The envelope GUI lets go of the layout while the view, the parent of its controls, still
  // exists.
  envelopeGUI_->setAudioGenerator({});
  removeView();
}

void XAudioCDRegionViewController::removeView() {
  if (!view_) return;
  // A click on the view can rebuild the pane from inside the view's own
  // event handler (a cut splits its region): it goes once that is done,
  // hidden and unbound until then.
  view_->hide();
  view_->setWaveformViewDelegate(nullptr);
  view_->setAudioGenerator({});
  view_->deleteLater();
  // The pointer would clear itself only at the later deletion. Clearing it now makes a second call
  // return at once and keeps the other methods off the view in the meantime.
  view_ = nullptr;
}

XAudioFileRegionWAHDEnvPlayer* XAudioCDRegionViewController::audioFileRegionPlayer() const {
  return view_ ? view_->audioCDRegionPlayer() : nullptr;
}

// The strong reference ends with this call, so the pointer is borrowed: use it while something
// else holds the layout, and do not store it.
XAudioCDLayout* XAudioCDRegionViewController::audioCDLayout() const { return layout_.lock().get(); }

void XAudioCDRegionViewController::setAudioCDRegionViewMenu(std::unique_ptr<QMenu> menu) {
  menu_ = std::move(menu);
  if (!view_) return;
  // Removes all handlers of this signal on the view, so that one right click opens one menu
  // however often the menu is replaced.
  QObject::disconnect(view_, &QWidget::customContextMenuRequested, nullptr, nullptr);
  if (!menu_) {
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    return;
  }
  QMenu* raw = menu_.get();
  WeakRef<XAudioCDRegionViewController> self(this);
  for (QAction* a : raw->actions())
    QObject::connect(a, &QAction::triggered, raw, [self, a] {
      Ref<XAudioCDRegionViewController> c = self.lock();
      if (!c) return;
      // Read while the action still exists. The queued call below gets this copy and a null
      // sender, and its strong reference keeps the controller alive until it has run.
      const QString selector = a->property(kActionProperty).toString();
      if (selector.endsWith(QLatin1String("ModeToAUTO:"))) {
        c->performRegionViewAction(selector, a);
        return;
      }
      // A region command may rebuild the pane, and this menu with it: it
      // runs once the menu is done.
      QMetaObject::invokeMethod(
          qApp, [c, selector] { c->performRegionViewAction(selector, nullptr); }, Qt::QueuedConnection);
    });
  // Runs on each opening, so titles follow modes changed elsewhere since the last time. If the
  // controller is gone, the items are disabled.
  QObject::connect(raw, &QMenu::aboutToShow, raw, [self, raw] {
    Ref<XAudioCDRegionViewController> c = self.lock();
    for (QAction* a : raw->actions()) a->setEnabled(c && c->validateMenuItem(a));
  });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view_, &QWidget::customContextMenuRequested, raw, [self](const QPoint& p) {
    Ref<XAudioCDRegionViewController> c = self.lock();
    // Uses the controller's present menu. The point arrives in view coordinates, while popup
    // expects screen coordinates.
    if (c && c->menu_ && c->view_) c->menu_->popup(c->view_->mapToGlobal(p));
  });
}

void XAudioCDRegionViewController::fadeInModeToAUTO(QAction*) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->audioCDRegionByID(audioRegionID()) : Ref<XAudioCDAudioRegion>();
    if (!r) return;
    // Switches in both directions despite the method's name: mode 1 becomes 0, and any other mode
    // becomes 1.
    l->setAudioCDRegionFadeInMode(audioRegionID(), r->fadeInMode() == 1 ? 0 : 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionViewController fadeInModeToAUTO", e.GetCode());
  }
}

void XAudioCDRegionViewController::fadeOutModeToAUTO(QAction*) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->audioCDRegionByID(audioRegionID()) : Ref<XAudioCDAudioRegion>();
    if (!r) return;
    l->setAudioCDRegionFadeOutMode(audioRegionID(), r->fadeOutMode() == 1 ? 0 : 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionViewController fadeOutModeToAUTO", e.GetCode());
  }
}

// The title names the mode a click will set, not the present one: a region in mode 1 gets "Set
// Fade In Mode to MANUAL". Without a region the AUTO wording is used. Any item that is not null
// counts as enabled.
bool XAudioCDRegionViewController::validateMenuItem(QAction* item) {
  if (!item) return false;
  XAudioCDLayout* l = audioCDLayout();
  Ref<XAudioCDAudioRegion> r = l ? l->audioCDRegionByID(audioRegionID()) : Ref<XAudioCDAudioRegion>();
  const QString a = item->property(kActionProperty).toString();
  if (a == QLatin1String("fadeInModeToAUTO:"))
    item->setText(tr(r && r->fadeInMode() == 1 ? "Set Fade In Mode to MANUAL" : "Set Fade In Mode to AUTO"));
  else if (a == QLatin1String("fadeOutModeToAUTO:"))
    item->setText(tr(r && r->fadeOutMode() == 1 ? "Set Fade Out Mode to MANUAL" : "Set Fade Out Mode to AUTO"));
  return true;
}

// Selectors are compared as whole strings, with the final colon, and an unknown one is ignored. A
// new entry in kRegionViewCommands therefore needs a branch here, or its menu item does nothing.
void XAudioCDRegionViewController::performRegionViewAction(const QString& selector, QAction* sender) {
  XAudioCDAudioRegionGUI* g = envelopeGUI_.get();
  if (selector == QLatin1String("fadeInModeToAUTO:"))
    fadeInModeToAUTO(sender);
  else if (selector == QLatin1String("fadeOutModeToAUTO:"))
    fadeOutModeToAUTO(sender);
  else if (selector == QLatin1String("audioRegionInfo:"))
    g->audioRegionInfo(sender);
  else if (selector == QLatin1String("normalizeAudioRegion:"))
    g->normalizeAudioRegion(sender);
  else if (selector == QLatin1String("replaceAudioRegion:"))
    g->replaceAudioRegion(sender);
  else if (selector == QLatin1String("removeAudioRegion:"))
    g->removeAudioRegion(sender);
}
