#pragma once
// A value field: shows a value as the title of a flat button and edits it in
// a small pop-up editor centred over the field, with one to four text fields
// laid out for the value's type. On commit each part is limited, the result
// is formatted in a fixed text form, shown, and handed to the delegate.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/controls/XButton.h"
#include "ui/controls/XTextControlEditorWindowController.h"

#include <QLineEdit>
class XTextControl;

class XTextControlDelegate {
public:
  virtual int64_t textControlType(XTextControl* field) = 0;
  virtual void textControlDone(XTextControl* field, const QString& stringValue) = 0;
  // Optional: no answer (nullopt) means the delegate does not implement it.
  virtual std::optional<QString> textControlStringValue(XTextControl*) { return std::nullopt; }
  virtual std::optional<bool> textControlUseTitle(XTextControl*) { return std::nullopt; }

protected:
  ~XTextControlDelegate() = default;
};

class XTextControl : public XButton, public XTextControlEditorWindowDelegate {
public:
  enum : int64_t { kTextType = 0, kIntegerType = 1, kFloatType = 2, kTimeType = 3, kCDTimeType = 4 };
  static constexpr int kIdleTimeoutMs = 10000;
  static constexpr int64_t kDefaultMaxTimeHours = 99;

  // The keys of the editor's fields that the field acts on.
  enum class EditorCommand { InsertNewline, Cancel, InsertTab, DeleteForward, DeleteBackward, Other };

  explicit XTextControl(QWidget* parent = nullptr);
  ~XTextControl() override;

  int64_t textControlType();
  void setTextControlType(int64_t type) { textControlType_ = type; }
  // What a screen reader calls a field that has no accessible name: the
  // text it draws unless a subclass knows better.
  virtual QString accessibleCaption() const { return text(); }

  int64_t textControlEditorSize() const { return textControlEditorSize_; }
  void setTextControlEditorSize(int64_t size);
  QString editorNibName();
  const QString& textTypeEditorNibName() const { return nib_[0]; }
  const QString& intTypeEditorNibName() const { return nib_[1]; }
  const QString& floatTypeEditorNibName() const { return nib_[2]; }
  const QString& timeTypeEditorNibName() const { return nib_[3]; }
  const QString& cdFramesTypeEditorNibName() const { return nib_[4]; }

  bool editable() const { return editable_; }
  void setEditable(bool editable);
  bool acceptSingleMouseClick() const { return acceptSingleMouseClick_; }
  void setAcceptSingleMouseClick(bool v) { acceptSingleMouseClick_ = v; }
  bool isClosingOperation() const { return isClosingOperation_; }
  bool mustEnableKeyManagerTransportBarKeys() const { return mustEnableKeyManagerTransportBarKeys_; }
  void setMustEnableKeyManagerTransportBarKeys(bool v) { mustEnableKeyManagerTransportBarKeys_ = v; }
  const QString& textControlString() const { return textControlString_; }
  void setTextControlString(const QString& s) { textControlString_ = s; }
  // Time entries: the largest number of hours (99 unless the owner says less).
  int64_t maxTimeHours() const { return maxTimeHours_; }
  void setMaxTimeHours(int64_t h) { maxTimeHours_ = h < 0 ? 0 : h; }
  // How long the editor waits for typing before it commits.
  int idleTimeoutMs() const { return idleTimeoutMs_; }
  void setIdleTimeoutMs(int ms) { idleTimeoutMs_ = ms; }

  XTextControlDelegate* textControlDelegate() const { return delegate_; }
  void setTextControlDelegate(XTextControlDelegate* d) { delegate_ = d; }
  QLineEdit* textControlTextField() const { return textField_; }
  void setTextControlTextField(QLineEdit* f) { textField_ = f; }

  void setDoubleValue(double value);
  void setValue(double value) { setDoubleValue(value); }
  // The text to show and edit: the delegate's, else the button's title.
  QString title();
  bool useTitle();
  void setStringValue(const QString& s) override;
  virtual void setCntrlTextValue(const QString& s);
  int64_t msecsValue();

  XTextControlEditorWindowController* editor() const { return editor_.get(); }
  QTimer* idleTimer() const { return idleTimer_; }
  bool isEditorOpen() const { return editor_ != nullptr; }

  // Opens the editor as a click would.
  void openPopupTextEditor();
  void closePopupTextEditor();
  // The idle timer's and the editor's ways of closing: both commit.
  void closePopupTextEditorFromTimer();
  void closeTextControlEditorWindow(XTextControlEditorWindowController* editor) override;
  void textControlDone();
  void populatePopupTextEditor();
  void checkTextControlLimits();
  void spreadWholeTypedTime(int firstPart);
  void restartTimer();

  // The editor fields' key commands; true when handled here.
  bool doCommandBySelector(QLineEdit* field, EditorCommand command);
  void controlTextDidChange();

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void startTimer();
  void reportFailure(const char* where);

  int64_t textControlType_ = kTextType;
  int64_t textControlEditorSize_ = 0;
  QString nib_[5];
  bool editable_ = true;
  bool acceptSingleMouseClick_ = true;
  bool isClosingOperation_ = false;
  bool mustEnableKeyManagerTransportBarKeys_ = false;
  bool committed_ = false;
  QString textControlString_;
  int64_t maxTimeHours_ = kDefaultMaxTimeHours;
  int idleTimeoutMs_ = kIdleTimeoutMs;
  XTextControlDelegate* delegate_ = nullptr;
  QPointer<QLineEdit> textField_;
  std::unique_ptr<XTextControlEditorWindowController> editor_;
  QTimer* idleTimer_ = nullptr;
};
