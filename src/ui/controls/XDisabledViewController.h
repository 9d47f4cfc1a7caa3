#pragma once
// Loads the overlay of a disabled region: a dark inner view under a
// half-transparent grey veil.

#include <QObject>
#include <QPointer>

#include "ui/controls/XColoredView.h"
#include "ui/controls/XDisabledView.h"

class XDisabledViewController : public QObject {
public:
  static constexpr const char kDefinition[] = "XDisabledViewController";

  XDisabledViewController();
  ~XDisabledViewController() override;

  // The view is handed over to whoever installs it.
  QWidget* view() const { return view_; }
  XDisabledView* hidingView() const { return hidingView_; }
  void setHidingView(XDisabledView* v) { hidingView_ = v; }
  XColoredView* internalView() const { return internalView_; }
  void setInternalView(XColoredView* v) { internalView_ = v; }

  void viewDidLoad();

private:
  QPointer<QWidget> view_;
  QPointer<XDisabledView> hidingView_;
  QPointer<XColoredView> internalView_;
};
