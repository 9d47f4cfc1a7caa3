#pragma once
// A dialog whose Escape key and close box ask its owner to cancel instead
// of closing it: the owner decides when the window goes.

#include <QDialog>
#include <functional>

class XCancelOnCloseDialog : public QDialog {
public:
  XCancelOnCloseDialog(QWidget* parent, std::function<void()> onCancel);
  void reject() override;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  std::function<void()> onCancel_;
};
