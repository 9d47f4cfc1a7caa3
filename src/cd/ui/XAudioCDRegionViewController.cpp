#include "cd/ui/XAudioCDRegionViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "core/CXException.h"
#include "core/ReportError.h"

namespace {
constexpr const char kActionProperty[] = "brevAction";

QString tr(const char* english) { return QCoreApplication::translate("Localizable", english); }
}  // namespace

XAudioCDRegionViewController::XAudioCDRegionViewController() : view_(new XAudioCDRegionWaveformView) {
  view_->setAccessibleName(QStringLiteral("Audio CD Region"));
  auto menu = std::make_unique<QMenu>();
  QFont f = menu->font();
  f.setPointSize(11);
  menu->setFont(f);
  for (const char* action : {"fadeInModeToAUTO:", "fadeOutModeToAUTO:"}) {
    QAction* a = menu->addAction(QString());
    a->setProperty(kActionProperty, QString::fromLatin1(action));
  }
  setAudioCDRegionViewMenu(std::move(menu));
}

XAudioCDRegionViewController::~XAudioCDRegionViewController() { removeView(); }

void XAudioCDRegionViewController::removeView() {
  if (view_) delete view_.data();
}

XAudioFileRegionWAHDEnvPlayer* XAudioCDRegionViewController::audioFileRegionPlayer() const {
  return view_ ? view_->audioCDRegionPlayer() : nullptr;
}

XAudioCDLayout* XAudioCDRegionViewController::audioCDLayout() const { return layout_.lock().get(); }

void XAudioCDRegionViewController::setAudioCDRegionViewMenu(std::unique_ptr<QMenu> menu) {
  menu_ = std::move(menu);
  if (!view_) return;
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
      if (a->property(kActionProperty).toString() == QLatin1String("fadeInModeToAUTO:")) c->fadeInModeToAUTO(a);
      else c->fadeOutModeToAUTO(a);
    });
  QObject::connect(raw, &QMenu::aboutToShow, raw, [self, raw] {
    Ref<XAudioCDRegionViewController> c = self.lock();
    for (QAction* a : raw->actions()) a->setEnabled(c && c->validateMenuItem(a));
  });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view_, &QWidget::customContextMenuRequested, raw, [self](const QPoint& p) {
    Ref<XAudioCDRegionViewController> c = self.lock();
    if (c && c->menu_ && c->view_) c->menu_->popup(c->view_->mapToGlobal(p));
  });
}

void XAudioCDRegionViewController::fadeInModeToAUTO(QAction*) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->audioCDRegionByID(regionID_) : Ref<XAudioCDAudioRegion>();
    if (!r) return;
    l->setAudioCDRegionFadeInMode(regionID_, r->fadeInMode() == 1 ? 0 : 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionViewController fadeInModeToAUTO", e.GetCode());
  }
}

void XAudioCDRegionViewController::fadeOutModeToAUTO(QAction*) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->audioCDRegionByID(regionID_) : Ref<XAudioCDAudioRegion>();
    if (!r) return;
    l->setAudioCDRegionFadeOutMode(regionID_, r->fadeOutMode() == 1 ? 0 : 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionViewController fadeOutModeToAUTO", e.GetCode());
  }
}

bool XAudioCDRegionViewController::validateMenuItem(QAction* item) {
  if (!item) return false;
  XAudioCDLayout* l = audioCDLayout();
  Ref<XAudioCDAudioRegion> r = l ? l->audioCDRegionByID(regionID_) : Ref<XAudioCDAudioRegion>();
  const QString a = item->property(kActionProperty).toString();
  if (a == QLatin1String("fadeInModeToAUTO:"))
    item->setText(tr(r && r->fadeInMode() == 1 ? "Set Fade In Mode to MANUAL" : "Set Fade In Mode to AUTO"));
  else if (a == QLatin1String("fadeOutModeToAUTO:"))
    item->setText(tr(r && r->fadeOutMode() == 1 ? "Set Fade Out Mode to MANUAL" : "Set Fade Out Mode to AUTO"));
  return true;
}
