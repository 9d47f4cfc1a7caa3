#pragma once
// The frameless floating window of a pop-up value editor. It can become
// the active window, so that typing goes to its fields.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/controls/XButton.h"

class XTextControlEditorWindow : public QWidget {
public:
  explicit XTextControlEditorWindow(QWidget* parent = nullptr);

  XButton* closeButton() const { return closeButton_; }
  void setCloseButton(XButton* b) { closeButton_ = b; }
  bool canBecomeKeyWindow() const { return true; }
  bool canBecomeMainWindow() const { return true; }
  // The window's own close-button action does nothing; the controller acts.
  void closeButtonAction() {}

  // Called when the window stops being the active window.
  void setResignKeyHandler(std::function<void()> h) { resignKey_ = std::move(h); }

protected:
  bool event(QEvent* e) override;

private:
  QPointer<XButton> closeButton_;
  std::function<void()> resignKey_;
  bool wasActive_ = false;
};
