#pragma once
// The one-line window that takes a slider's value as typed text. It is
// filled from its delegate and hands the entry back on Return; a decimal
// comma counts as a decimal point.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QObject;
#include "ui/controls/XTextField.h"

// What the window needs of whoever owns the value (a slider's value field).
class XSliderTextEditorWindowProtocol {
public:
  virtual ~XSliderTextEditorWindowProtocol() = default;
  virtual QString getSliderTextValue() const = 0;
  virtual void sliderTextValue(double value) = 0;
};

class XSliderTextEditorWindow : public QWidget {
public:
  explicit XSliderTextEditorWindow(QWidget* parent = nullptr);
  ~XSliderTextEditorWindow() override;

  bool canBecomeKeyWindow() const { return true; }
  bool canBecomeMainWindow() const { return true; }

  const std::shared_ptr<XSliderTextEditorWindowProtocol>& sliderTextDelegate() const { return delegate_; }
  // Keeps the delegate and shows its value in the field.
  void setSliderTextDelegate(std::shared_ptr<XSliderTextEditorWindowProtocol> delegate);

  // The text field.
  XTextField* sliderTextValue() const { return field_; }
  // The field's action: the entry, with "," read as ".", goes to the delegate.
  void sliderTextValue(QObject* sender);
  // The number the field's text starts with (0 when none).
  double textDoubleValue() const;

  // How the window ends: Return (true, after the action), Escape or the
  // window losing the focus (false).
  void setEndHandler(std::function<void(bool committed)> h) { end_ = std::move(h); }

protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void end(bool committed);

  std::shared_ptr<XSliderTextEditorWindowProtocol> delegate_;
  QPointer<XTextField> field_;
  std::function<void(bool)> end_;
  bool wasActive_ = false;
};
