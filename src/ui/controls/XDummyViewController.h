#pragma once
// An empty view controller that holds a place in a window.

#include <QObject>
#include <QPointer>
#include <QWidget>

class XDummyViewController : public QObject {
public:
  XDummyViewController() : view_(new QWidget) {}
  ~XDummyViewController() override {
    if (view_ && !view_->parentWidget()) delete view_.data();
  }
  QWidget* view() const { return view_; }
  void viewDidLoad() {}

private:
  QPointer<QWidget> view_;
};
