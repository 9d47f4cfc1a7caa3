#pragma once
// Controller of the slider text editor: opens its window centred over a
// value field (or a knob, or any widget standing for the value), filled with
// the value, and closes it after Return, Escape or loss of focus.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "ui/controls/XSliderTextEditorWindow.h"

class XSliderControl;
class XSliderTextField;

class XSliderTextEditor : public QObject {
public:
  explicit XSliderTextEditor(QWidget* parentWindow = nullptr);
  ~XSliderTextEditor() override;

  // The entry as it stands in the window's field.
  QString text() const;
  void setText(const QString& text);
  XSliderTextEditorWindow* textWindow() const { return textWindow_; }

  // Shows the window over `anchor` with the delegate's value selected for typing.
  void showWindow(std::shared_ptr<XSliderTextEditorWindowProtocol> delegate, QWidget* anchor);
  // Over a slider's value field, driving the field's slider.
  void showWindow(XSliderTextField* field);
  // Over a table-mapped control that is a widget (a slider or a knob).
  void showWindow(XSliderControl* control);
  // Hides the window without taking the entry.
  void close();
  bool isOpen() const { return open_ && textWindow_; }

  // Called once each time the window closes, however it closes; true after Return.
  void setClosedHandler(std::function<void(bool committed)> h) { closed_ = std::move(h); }

  // The delegates of the usual owners of a value. Each holds its owner
  // weakly, and after setting the value announces it as a value-field edit
  // does, so that the slider's target learns of the new value.
  static std::shared_ptr<XSliderTextEditorWindowProtocol> delegateFor(XSliderTextField* field);
  static std::shared_ptr<XSliderTextEditorWindowProtocol> delegateFor(XSliderControl* control);

private:
  void makeWindow(QWidget* parentWindow);
  void hideWindow();
  void ended(bool committed);

  QPointer<XSliderTextEditorWindow> textWindow_;
  QPointer<QWidget> anchor_;
  std::function<void(bool)> closed_;
  bool open_ = false;
};
