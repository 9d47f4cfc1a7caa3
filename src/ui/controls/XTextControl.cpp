/*
 * Shows a value as button text and edits it in a pop-up of up to four parts. A click leads to
 * openPopupTextEditor, which builds the editor, starts the idle timer and splits title() over the
 * fields. Return, the timer, the editor's own closing or a new press lead to textControlDone,
 * which limits the parts, joins them into one string, closes the editor, shows the string and then
 * tells the delegate. Escape closes without any of that. editor_ and committed_ together keep one
 * editing session from being committed twice.
 */
#include "ui/controls/XTextControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/XUtilities.h"
#include "ui/controls/XTextControlEditorWindow.h"
#include "ui/controls/XTextField.h"

namespace {

const char* const kNormalNibs[5] = {"XTextControlEditorWindowController", "XTextControlEditorWindowController",
                                    "XTextControlFloatEditorWindowController", "XTextControlTimeEditorWindowController",
                                    "XTextControlCDFrameEditorWindowController"};
const char* const kBigNibs[5] = {
    "XTextControlBigEditorWindowController", "XTextControlBigIntegerEditorWindowController",
    "XTextControlBigFloatEditorWindowController", "XTextControlBigTimeEditorWindowController",
    "XTextControlBigCDFrameEditorWindowController"};

// A text's leading integer: blanks, an optional sign, digits. Anything
// unreadable counts as 0; values past the 64-bit range stop at its ends.
long integerValue(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  long v = 0;
  for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    const int d = text[i].unicode() - '0';
    // Tests before multiplying, as signed overflow is undefined. With a 64-bit long, v =
    // 922337203685477580 still takes a 7, which gives the largest long; an 8 returns at once with
    // the end of the range that fits the sign.
    if (v > (std::numeric_limits<long>::max() - d) / 10)
      return negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    v = v * 10 + d;
  }
  return negative ? -v : v;
}

long clampL(long v, long lo, long hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool startsWithMinus(const QString& s) { return s.trimmed().startsWith(QLatin1Char('-')); }

// Two typed digits with a leading zero ("05") are hundredths and must keep
// their zero; everything else is rewritten as its integer.
bool isTwoDigitFraction(const QString& s) {
  const QString t = s.trimmed();
  return t.size() == 2 && t[0] == QLatin1Char('0') && t[1].isDigit();
}

// The field's accessible name is its caption; the value it shows is its
// accessible value and its read-only text.
class TextControlAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TextControlAccessible(XTextControl* field) : QAccessibleWidget(field, QAccessible::Button) {}
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return shown();
    // Without a caption the field is named by the text it draws; while it
    // draws none, by its tool tip, what it is, or the label that names it.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      const QString caption = static_cast<XTextControl*>(widget())->accessibleCaption();
      // The caption is tested trimmed because an empty title is one blank, which would otherwise
      // count as a name and hide the tool tip and the description.
      if (!caption.trimmed().isEmpty()) return caption;
      if (!widget()->toolTip().isEmpty()) return widget()->toolTip();
      if (!widget()->accessibleDescription().isEmpty()) return widget()->accessibleDescription();
    }
    return QAccessibleWidget::text(t);
  }
  QString text(int start, int end) const override { return shown().mid(start, end - start); }
  int characterCount() const override { return int(shown().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = *end = 0;
    return {};
  }

private:
  QString shown() const {
    auto* field = static_cast<XTextControl*>(widget());
    if (QLineEdit* line = field->textControlTextField(); line && !field->useTitle()) return line->text();
    // An empty title is drawn as one blank.
    return field->text().trimmed();
  }
};

QAccessibleInterface* textControlAccessible(const QString&, QObject* object) {
  // Null leaves the object to Qt's other factories. The cast also fails while the XButton part is
  // still being constructed, since the object is not yet an XTextControl then.
  auto* field = dynamic_cast<XTextControl*>(object);
  return field ? new TextControlAccessible(field) : nullptr;
}

}  // namespace

XTextControl::XTextControl(QWidget* parent) : XButton(parent) {
  static const bool accessible = (QAccessible::installFactory(textControlAccessible), true);
  (void)accessible;
  // An interface asked for while the button was being built is a plain
  // button's: it goes, and the next question gets this control's.
  if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(this);
      early && !dynamic_cast<TextControlAccessible*>(early))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
  setFlat(true);
  setTextControlEditorSize(0);
}

XTextControl::~XTextControl() {
  if (idleTimer_) idleTimer_->stop();
  // An open editor is dropped without a commit. reset() empties editor_ before it deletes the
  // controller, so a call that comes back during the deletion finds nothing to commit.
  editor_.reset();
}

int64_t XTextControl::textControlType() { return delegate_ ? delegate_->textControlType(this) : textControlType_; }

void XTextControl::setTextControlEditorSize(int64_t size) {
  textControlEditorSize_ = size;
  // Any other size is remembered but leaves the editor names as they were.
  if (size != 0 && size != 1) return;
  const char* const* names = size == 0 ? kNormalNibs : kBigNibs;
  for (int i = 0; i < 5; ++i) nib_[i] = QString::fromLatin1(names[i]);
}

QString XTextControl::editorNibName() {
  const int64_t t = textControlType();
  return t >= 1 && t <= 4 ? nib_[t] : nib_[0];
}

void XTextControl::setEditable(bool editable) {
  editable_ = editable;
  // Turning editing on also enables the button; turning it off leaves the enabled state alone.
  if (editable) setEnabled(true);
}

void XTextControl::setDoubleValue(double value) {
  const int64_t type = textControlType();
  auto toInt = [](double v) -> int64_t {
    // Casting NaN or a double outside the int64_t range is undefined, so those are settled first:
    // NaN gives 0, and values from 9.2e18 upwards, or its negative downwards, become the type's
    // ends. Other values lose their fraction, 2.9 becoming 2.
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
  };
  QString s;
  if (type == kIntegerType)
    s = QString::asprintf("%ld", static_cast<long>(toInt(value)));
  else if (type == kTimeType)
    s = QString::fromStdString(XUtilities::msecsToTime(toInt(value)));
  else if (type == kCDTimeType) {
    const int64_t ms = toInt(value);
    s = QString::fromStdString(XUtilities::msecToCDTime(static_cast<uint64_t>(ms < 0 ? 0 : ms)));
  } else
    s = QString::asprintf("%02.2lf", value);
  setStringValue(s);
}

QString XTextControl::title() {
  if (delegate_)
    if (auto s = delegate_->textControlStringValue(this)) return *s;
  return text();
}

bool XTextControl::useTitle() {
  if (delegate_)
    if (auto b = delegate_->textControlUseTitle(this)) return *b;
  return true;
}

void XTextControl::setStringValue(const QString& s) {
  if (useTitle()) {
    setTitle(s);
  } else if (textField_) {
    // The delegate's text takes precedence over s here, and without a line edit nothing is shown.
    // textField_ is a QPointer, so it turns null if that line edit is destroyed.
    std::optional<QString> shown = delegate_ ? delegate_->textControlStringValue(this) : std::nullopt;
    textField_->setText(shown ? *shown : s);
  }
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::ValueChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

void XTextControl::setCntrlTextValue(const QString& s) {
  // Closing first discards what is typed in an open editor: a value set from outside wins.
  // textControlDone therefore reads the fields before it comes here.
  closePopupTextEditor();
  setStringValue(s);
}

int64_t XTextControl::msecsValue() { return XUtilities::timeToMSecs(title().toStdString()); }

void XTextControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled() || !editable_ || !acceptSingleMouseClick_) {
    // An editor still open is committed, so that a press never loses typing.
    if (editor_ && e->button() == Qt::LeftButton) textControlDone();
    XButton::mousePressEvent(e);
    return;
  }
  openPopupTextEditor();
}

void XTextControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isEnabled() && editable_) {
    // With single clicks the first press has opened the editor already.
    if (!acceptSingleMouseClick_) openPopupTextEditor();
    return;
  }
  XButton::mouseDoubleClickEvent(e);
}

void XTextControl::openPopupTextEditor() {
  // Commits before the check below, so typing is kept even if the field has since been disabled or
  // made read-only.
  if (editor_) textControlDone();
  if (!isEnabled() || !editable_) return;
  editor_ = std::make_unique<XTextControlEditorWindowController>(editorNibName(), window());
  editor_->setTextControlDelegate(this);
  // Left true from the last session, this would make textControlDone return at once, and the new
  // typing would never be committed.
  committed_ = false;
  startTimer();

  XTextControlEditorWindow* w = editor_->textControlEditorWindow();
  const QSize size = w->sizeHint().expandedTo(w->size());
  w->resize(size);
  const QPoint centre = rect().center();
  // Centres the window on the field: a field of 80 by 20 has its centre at 39,9, so an editor of
  // 120 by 40 goes to -21,-11 in the field's coordinates.
  w->move(mapToGlobal(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2)));
  w->show();
  w->raise();
  w->activateWindow();

  populatePopupTextEditor();
  XTextField* fields[4] = {editor_->text1(), editor_->text2(), editor_->text3(), editor_->text4()};
  for (XTextField* f : fields) {
    f->installEventFilter(this);
    // textEdited fires for the user's typing only, so the setText calls made while limiting the
    // parts do not restart the idle timer.
    connect(f, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
  }
  XTextField* first = textControlType() == kCDTimeType ? fields[1] : fields[0];
  first->setFocus(Qt::OtherFocusReason);
  first->selectAll();
  // From here on a closing request from the editor window commits again, after Return or Escape
  // had switched that off for the previous editor.
  isClosingOperation_ = false;
}

void XTextControl::startTimer() {
  if (!idleTimer_) {
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    connect(idleTimer_, &QTimer::timeout, this, [this] { closePopupTextEditorFromTimer(); });
  }
  idleTimer_->start(idleTimeoutMs_);
}

void XTextControl::restartTimer() {
  // A stopped timer stays stopped, so a late edit cannot start a new countdown once the editor is
  // closed.
  if (idleTimer_ && idleTimer_->isActive()) idleTimer_->start(idleTimeoutMs_);
}

void XTextControl::closePopupTextEditor() {
  if (idleTimer_) idleTimer_->stop();
  if (!editor_) return;
  // Takes the editor out of the member before destroying it. If the destruction calls back into
  // closeTextControlEditorWindow, textControlDone finds editor_ empty and returns.
  auto editor = std::move(editor_);
  for (XTextField* f : {editor->text1(), editor->text2(), editor->text3(), editor->text4()})
    if (f) {
      f->removeEventFilter(this);
      disconnect(f, nullptr, this, nullptr);
    }
  editor.reset();
  if (QWidget* win = window()) {
    win->raise();
    win->activateWindow();
  }
}

void XTextControl::closePopupTextEditorFromTimer() {
  if (editor_) textControlDone();
}

void XTextControl::closeTextControlEditorWindow(XTextControlEditorWindowController*) {
  // Return and Escape set the flag before they close, so that a request caused by their own
  // closing is not taken for the user leaving the editor. For Escape that would mean storing
  // cancelled typing.
  if (!isClosingOperation_) textControlDone();
}

void XTextControl::populatePopupTextEditor() {
  if (!editor_) return;
  const QString t = title();
  const int64_t type = textControlType();
  XTextField* t1 = editor_->text1();
  XTextField* t2 = editor_->text2();
  XTextField* t3 = editor_->text3();
  XTextField* t4 = editor_->text4();
  if (type == kIntegerType) {
    t1->setText(QString::asprintf("%ld", integerValue(t)));
  } else if (type == kFloatType) {
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.isEmpty()) {
      t1->setText(QStringLiteral("0"));
      t2->setText(QStringLiteral("0"));
    } else {
      const long whole = integerValue(parts[0]);
      // An integer cannot hold minus zero, so the sign is kept as text: "-0.50" fills the parts
      // with "-0" and "50".
      t1->setText(startsWithMinus(parts[0]) && whole == 0 ? QStringLiteral("-0") : QString::asprintf("%ld", whole));
      t2->setText(parts.size() > 1 ? parts[1] : QStringLiteral("0"));
    }
  } else if (type == kTimeType) {
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() == 4) {
      t1->setText(parts[0]);
      t2->setText(parts[1]);
      t3->setText(parts[2]);
      t4->setText(parts[3]);
    }
  } else if (type == kCDTimeType) {
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() >= 3) {
      t2->setText(parts[0]);
      t3->setText(parts[1]);
      t4->setText(parts[2]);
    }
  } else {
    t1->setText(t);
  }
}

void XTextControl::checkTextControlLimits() {
  if (!editor_) return;
  const int64_t type = textControlType();
  XTextField* t1 = editor_->text1();
  XTextField* t2 = editor_->text2();
  XTextField* t3 = editor_->text3();
  XTextField* t4 = editor_->text4();
  auto two = [](XTextField* f, long lo, long hi) {
    // Unreadable text counts as 0 before the limits apply: with 0 to 59, "abc" gives "00" and "75"
    // gives "59".
    f->setText(QString::asprintf("%02ld", clampL(integerValue(f->text()), lo, hi)));
  };
  if (type == kIntegerType) {
    t1->setText(QString::asprintf("%ld", integerValue(t1->text())));
  } else if (type == kFloatType) {
    // A whole number typed with its decimals ("1,5" or "1.5") keeps them:
    // they go to the fraction field instead of being cut off.
    const QString typed = t1->text();
    const qsizetype sep = typed.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    // Must come before the rewriting below, where integerValue stops at the separator. "2.75"
    // becomes "2" and "75", replacing what the fraction field held.
    if (sep >= 0) {
      t1->setText(typed.left(sep));
      t2->setText(typed.mid(sep + 1));
    }
    const long whole = integerValue(t1->text());
    t1->setText(startsWithMinus(t1->text()) && whole == 0 ? QStringLiteral("-0") : QString::asprintf("%ld", whole));
    // Rewriting "05" as "5" would change its value, since textControlDone takes a single digit as
    // tenths: .50 instead of .05.
    if (!isTwoDigitFraction(t2->text())) t2->setText(QString::asprintf("%ld", integerValue(t2->text())));
  }
  // Runs before the limits, which would read only the number in front of the first colon and lose
  // the rest.
  if (type == kTimeType || type == kCDTimeType) spreadWholeTypedTime(type == kTimeType ? 0 : 1);
  if (type == kTimeType) {
    two(t1, 0, static_cast<long>(maxTimeHours_));
    two(t2, 0, 59);
    two(t3, 0, 59);
    t4->setText(QString::asprintf("%03ld", clampL(integerValue(t4->text()), 0, 999)));
  } else if (type == kCDTimeType) {
    two(t2, 0, 59);
    two(t3, 0, 59);
    two(t4, 0, 74);
  }
}

// A whole time typed or pasted into one part ("00:00:03:000") fills the
// parts, its last field in the last part; the parts it does not reach are 0.
void XTextControl::spreadWholeTypedTime(int firstPart) {
  XTextField* fields[4] = {editor_->text1(), editor_->text2(), editor_->text3(), editor_->text4()};
  for (int i = firstPart; i < 4; ++i) {
    const QString typed = fields[i]->text();
    if (!typed.contains(QLatin1Char(':'))) continue;
    QStringList parts = typed.split(QLatin1Char(':'));
    // Too many parts lose their leading ones: a CD time has room for three, so "00:01:02:03" fills
    // 01, 02 and 03.
    const int room = 4 - firstPart;
    while (parts.size() > room) parts.removeFirst();
    for (int k = firstPart; k < 4; ++k) {
      // Aligns the typed parts to the right. "03:000" in a time has two parts, so at runs from -2
      // to 1: the first two fields get 0, the third "03" and the fourth "000".
      const int at = k - (4 - int(parts.size()));
      fields[k]->setText(at >= 0 ? parts[at].trimmed() : QStringLiteral("0"));
    }
    return;
  }
}

void XTextControl::textControlDone() {
  if (!editor_ || committed_) return;
  // Set before the other steps, so a second request that arrives during the commit returns at the
  // top.
  committed_ = true;
  checkTextControlLimits();
  const int64_t type = textControlType();
  const QString s1 = editor_->text1()->text();
  const QString s2 = editor_->text2()->text();
  const QString s3 = editor_->text3()->text();
  const QString s4 = editor_->text4()->text();
  QString result;
  if (type == kIntegerType) {
    // The sign is written for positive numbers too: 7 gives "+7", which integerValue reads back as
    // 7.
    result = QString::asprintf("%+ld", integerValue(s1));
  } else if (type == kFloatType) {
    const long whole = integerValue(s1);
    long f = integerValue(s2);
    // One typed digit is tenths, two are hundredths.
    if (s2.trimmed().size() == 1) f *= 10;
    // The width in %+02ld includes the sign, so "1" and "5" give "+1.50". "-0" and "5" take the
    // other branch and give "-00.50", as the number 0 alone would lose the minus.
    result = startsWithMinus(s1) && whole == 0 ? QStringLiteral("-") + QString::asprintf("%02ld.%02ld", whole, f)
                                               : QString::asprintf("%+02ld.%02ld", whole, f);
  } else if (type == kTimeType) {
    result =
        QString::asprintf("%02d:%02d:%02d:%03d", static_cast<int>(integerValue(s1)), static_cast<int>(integerValue(s2)),
                          static_cast<int>(integerValue(s3)), static_cast<int>(integerValue(s4)));
  } else if (type == kCDTimeType) {
    result = QString::asprintf("%02d:%02d:%03d", static_cast<int>(integerValue(s2)), static_cast<int>(integerValue(s3)),
                               static_cast<int>(integerValue(s4)));
  } else {
    result = s1;
  }
  // This call destroys the editor, which is why the texts were copied out above. The delegate
  // hears of the result afterwards, when the editor is gone.
  setCntrlTextValue(result);
  if (delegate_) delegate_->textControlDone(this, result);
}

bool XTextControl::doCommandBySelector(QLineEdit*, EditorCommand command) {
  switch (command) {
    case EditorCommand::InsertNewline:
      isClosingOperation_ = true;
      textControlDone();
      return true;
    case EditorCommand::Cancel:
      isClosingOperation_ = true;
      closePopupTextEditor();
      return true;
    case EditorCommand::InsertTab: {
      const int64_t type = textControlType();
      // Tab moves between the parts of these editors: returning false lets the line edit handle
      // the key once the parts are tidied. The single-part types commit instead.
      if (type == kFloatType || type == kTimeType || type == kCDTimeType) {
        checkTextControlLimits();
        restartTimer();
        return false;
      }
      textControlDone();
      return true;
    }
    default: return false;
  }
}

void XTextControl::controlTextDidChange() { restartTimer(); }

bool XTextControl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* line = qobject_cast<QLineEdit*>(watched);
    if (line && editor_) {
      auto* k = static_cast<QKeyEvent*>(event);
      EditorCommand c = EditorCommand::Other;
      switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: c = EditorCommand::InsertNewline; break;
        case Qt::Key_Escape: c = EditorCommand::Cancel; break;
        case Qt::Key_Tab: c = EditorCommand::InsertTab; break;
        case Qt::Key_Delete: c = EditorCommand::DeleteForward; break;
        case Qt::Key_Backspace: c = EditorCommand::DeleteBackward; break;
        default: break;
      }
      // Only a handled command swallows the key. Delete and Backspace are mapped but refused by
      // doCommandBySelector, so they still edit the text. Shift+Tab arrives as Key_Backtab and is
      // not mapped at all.
      if (c != EditorCommand::Other && doCommandBySelector(line, c)) return true;
    }
  }
  return XButton::eventFilter(watched, event);
}
