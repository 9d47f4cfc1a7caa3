/*
 * Shows a plug-in's editor in one container widget, filled either with the plug-in's own X11 UI or
 * with the generic form. setAudioUnit tries openOwnUI and falls back to showGenericView when that
 * returns false. With the own UI, control writes reach the plug-in through a weak reference, and
 * parameter-change notifications travel back through sendValues, which compares against the values
 * last sent. With the generic form, an event filter keeps the container at the form's size.
 */
#include "ui/effects/XAUPluginGUI.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAUPlugin.h"
#include "effects/XAudioEffectParameterValue.h"
#include "platform/audiounit/LV2Instance.h"
#include "platform/audiounit/LV2UIHost.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "core/AlertFunctions.h"
#include "ui/effects/XAUGenericView.h"

namespace {

constexpr int kIdleIntervalMs = 30;

// The size of an X window, or an empty size.
QSize nativeSize(uintptr_t window) {
  // With no application object, on a platform other than X11 or for a null window the result is a
  // default QSize of -1 by -1, which isValid() rejects, so openOwnUI can tell a failed query from
  // a real size.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !window) return {};
  xcb_get_geometry_reply_t* g =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(window)), nullptr);
  if (!g) return {};
  const QSize s(g->width, g->height);
  free(g);
  return s;
}

}  // namespace

// Resizes the container with the generic form.
class XAUPluginGUI::SizeFollower : public QObject {
public:
  explicit SizeFollower(XAUPluginGUI& owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) owner_.handleEffectGUISizeChanged();
    return QObject::eventFilter(watched, event);
  }

private:
  XAUPluginGUI& owner_;
};

XAUPluginGUI::XAUPluginGUI() : follower_(std::make_unique<SizeFollower>(*this)) {}

XAUPluginGUI::~XAUPluginGUI() {
  // Notifications and the timer are stopped before ui_ goes, since both call into it, and the
  // filter comes off before the form is deleted along with its container.
  NotificationCenter::defaultCenter().removeObserver(observer_);
  if (idleTimer_) idleTimer_->stop();
  if (generic_) generic_->removeEventFilter(follower_.get());
  // The UI goes before the window it lives in.
  ui_.reset();
  delete AUView_.data();
}

void XAUPluginGUI::registerView() {
  XAudioEffectViewRegistry::registerView(-1, [](XAudioEffect& effect) -> CfRef {
    auto* plugin = dynamic_cast<XAUPlugin*>(&effect);
    if (!plugin) return {};
    Ref<XAUPluginGUI> gui = makeRef<XAUPluginGUI>();
    gui->setAudioUnit(plugin);
    return gui;
  });
}

bool XAUPluginGUI::canEmbedNativeUI() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void XAUPluginGUI::setAudioUnit(XAUPlugin* plugin) {
  if (!plugin) return;
  plugin_ = WeakRef<XAUPlugin>(plugin);
  if (!(plugin->audioUnit() && canEmbedNativeUI() && openOwnUI(*plugin))) showGenericView(*plugin);
}

bool XAUPluginGUI::openOwnUI(XAUPlugin& plugin) {
  auto* window = new QWindow;
  window->create();
  QSize requested;
  bool inOpen = true;
  LV2UIHost::Callbacks callbacks;
  WeakRef<XAUPlugin> weak(&plugin);
  callbacks.write = [weak](uint32_t port, float value) {
    Ref<XAUPlugin> p = weak.lock();
    LV2Instance* unit = p ? p->audioUnit() : nullptr;
    if (!unit) return;
    // The UI speaks in port indices, the host in positions among the control ports. With controls
    // at ports 2, 5 and 7, a write to port 5 becomes parameter 1; a port that is not in the list
    // is dropped.
    for (uint32_t i = 0; i < unit->controls().size(); ++i)
      if (unit->controls()[i].portIndex == port) p->setParameterValue(i, value);
  };
  callbacks.resize = [this, &requested, &inOpen](int w, int h) {
    if (inOpen)
      requested = QSize(w, h);
    else if (AUView_)
      AUView_->setFixedSize(w, h);
  };
  LV2UIHost::Failure why = LV2UIHost::Failure::None;
  std::string detail;
  ui_ = LV2UIHost::open(*plugin.audioUnit(), static_cast<uintptr_t>(window->winId()), callbacks, &why, &detail);
  inOpen = false;
  // A UI without a window cannot be embedded. It is closed here and treated as NoInstance, which
  // takes the default branch below and shows the alert.
  if (ui_ && !ui_->widget()) {
    why = LV2UIHost::Failure::NoInstance;
    detail = "the UI gave no window";
    ui_.reset();
  }
  if (!ui_) {
    delete window;
    switch (why) {
      case LV2UIHost::Failure::NoUI: break;
      case LV2UIHost::Failure::LibraryNotLoadable:
        SystemLog("Error loading the plug-in's UI library: " + detail);
        break;
      case LV2UIHost::Failure::CannotEmbed:
        ReportError("XAUPluginGUI: the plug-in's UI is of a type that cannot be embedded", kCXErrIErr);
        break;
      default:
        ShowAlert("AudioUnit failed to load", "Could not create an instance of the AU view factory", kCXErrNilP, "OK");
        break;
    }
    return false;
  }
  nativeWindow_ = window;
  if (!requested.isValid()) requested = nativeSize(ui_->widget());
  // A requested size of 0 by 200 is valid but empty, so it ends as 400 by 300 too.
  if (!requested.isValid() || requested.isEmpty()) requested = QSize(400, 300);
  // The container takes ownership of the window, so from here deleting AUView_ deletes both; the
  // failure path above had to delete the window itself.
  QWidget* container = QWidget::createWindowContainer(window);
  container->setObjectName("XAUPluginView");
  container->setFixedSize(requested);
  AUView_ = container;
  sent_.assign(plugin.numOfParameters(), 0.0f);
  // The zeros in sent_ are placeholders. A full send is needed first, or a port that really stands
  // at 0 would count as sent and the UI would not hear of it.
  sendValues(true);
  observer_ = NotificationCenter::defaultCenter().addObserver(this, kXAudioEffectParameterChange, &plugin,
                                                              [this](const Notification&) { sendValues(false); });
  idleTimer_ = std::make_unique<QTimer>();
  idleTimer_->setInterval(kIdleIntervalMs);
  QObject::connect(idleTimer_.get(), &QTimer::timeout, [this] {
    if (ui_) ui_->idle();
  });
  idleTimer_->start();
  return true;
}

void XAUPluginGUI::sendValues(bool all) {
  Ref<XAUPlugin> plugin = plugin_.lock();
  LV2Instance* unit = plugin ? plugin->audioUnit() : nullptr;
  if (!ui_ || !unit) return;
  for (uint32_t i = 0; i < unit->controls().size() && i < sent_.size(); ++i) {
    const float v = plugin->parameterValue(i);
    // With 0.5 and 1 last sent and 0.5 and 0.25 now, parameter 1 alone goes out.
    if (!all && v == sent_[i]) continue;
    sent_[i] = v;
    ui_->portEvent(unit->controls()[i].portIndex, v);
  }
}

void XAUPluginGUI::showGenericView(XAUPlugin& plugin) {
  auto* container = new QWidget;
  container->setObjectName("XAUPluginView");
  container->setAutoFillBackground(true);
  QPalette p = container->palette();
  p.setColor(QPalette::Window, QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1.0f));
  p.setColor(QPalette::WindowText, Qt::black);
  container->setPalette(p);
  generic_ = new XAUGenericView(plugin, container);
  generic_->adjustSize();
  generic_->installEventFilter(follower_.get());
  AUView_ = container;
  handleEffectGUISizeChanged();
}

void XAUPluginGUI::handleEffectGUISizeChanged() {
  // Resizing the form below can raise the Resize event that SizeFollower turns into another call;
  // the flag ends that recursion at the first step.
  if (!generic_ || !AUView_ || handlingSizeChange_) return;
  handlingSizeChange_ = true;
  SystemLog("XAUPluginGUI: sending handleEffectGUISizeChanged");
  const QSize want = generic_->sizeHint().expandedTo(generic_->minimumSizeHint());
  if (generic_->size() != want) generic_->resize(want);
  AUView_->resize(generic_->size());
  handlingSizeChange_ = false;
}
