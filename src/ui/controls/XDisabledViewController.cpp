/*
 * Builds a root widget with two stacked children, a dark inner view below and a translucent veil
 * above. The root starts without a parent; whoever gives it one takes over its deletion.
 */
#include "ui/controls/XDisabledViewController.h"

#include <QResizeEvent>

namespace {

// The definition's root: both outlets fill it.
class DisabledRoot : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void resizeEvent(QResizeEvent*) override {
    for (QObject* c : children())
      if (auto* w = qobject_cast<QWidget*>(c)) w->setGeometry(rect());
  }
};

}  // namespace

XDisabledViewController::XDisabledViewController() {
  view_ = new DisabledRoot;
  view_->setObjectName(QString::fromLatin1(kDefinition));
  internalView_ = new XColoredView(view_);
  internalView_->setObjectName(QStringLiteral("internalView"));
  hidingView_ = new XDisabledView(view_);
  hidingView_->setObjectName(QStringLiteral("hidingView"));
  hidingView_->raise();
  viewDidLoad();
}

XDisabledViewController::~XDisabledViewController() {
  // The pointer is null once a parent has deleted the root.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

void XDisabledViewController::viewDidLoad() {
  if (hidingView_) {
    // This multiplies with the colour's own alpha: 0.9 * 0.5 covers at 0.45.
    hidingView_->setAlphaValue(0.9);
    hidingView_->setColor(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.5f));
  }
  if (internalView_) internalView_->setColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f));
}
