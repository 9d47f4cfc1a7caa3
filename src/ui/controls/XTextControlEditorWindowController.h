#pragma once
// Controller of one pop-up value editor, built from one of the nine editor
// definitions named by the value field: which of the four text fields it
// shows, their separators and the editor's size.

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/controls/XButton.h"
#include "ui/controls/XTextControlEditorWindow.h"
class XTextControlEditorWindowController;
#include "ui/controls/XTextField.h"

class XTextControlEditorWindowDelegate {
public:
  virtual void closeTextControlEditorWindow(XTextControlEditorWindowController* editor) = 0;

protected:
  ~XTextControlEditorWindowDelegate() = default;
};

class XTextControlEditorWindowController : public QObject {
public:
  // Unknown names give the text editor of their size.
  XTextControlEditorWindowController(const QString& nibName, QWidget* parentWindow);
  ~XTextControlEditorWindowController() override;

  const QString& windowNibName() const { return nibName_; }
  XTextControlEditorWindow* textControlEditorWindow() const { return window_; }
  XTextControlEditorWindowDelegate* textControlDelegate() const { return delegate_; }
  void setTextControlDelegate(XTextControlEditorWindowDelegate* d) { delegate_ = d; }

  XButton* closeButton() const { return closeButton_; }
  XTextField* text1() const { return text_[0]; }
  XTextField* text2() const { return text_[1]; }
  XTextField* text3() const { return text_[2]; }
  XTextField* text4() const { return text_[3]; }

  // The close button's action and the loss of the active window both hand
  // the editor back to the delegate.
  void closeButtonAction();
  void windowDidResignKey();

private:
  void windowDidLoad();

  QString nibName_;
  QPointer<XTextControlEditorWindow> window_;
  XTextControlEditorWindowDelegate* delegate_ = nullptr;
  QPointer<XButton> closeButton_;
  QPointer<XTextField> text_[4];
};
