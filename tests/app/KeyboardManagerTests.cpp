// Which typed keys drive the transport bar, and the switch dialogs use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "app/AppTestSupport.h"
#include "app/XKeyboardManager.h"

namespace {

// One key press and the expected answer. isTransport reads only the key, the modifiers and the
// text; the caller compares the transport field.
struct KeyCase {
  const char* what;
  int key;
  Qt::KeyboardModifiers mods;
  const char* text;
  bool transport;
};

// Clears two pieces of global state after each test: the manager object and the switch. Both calls
// are needed, because dropping the manager leaves the switch as it was.
struct KeyboardManagerTest : ::testing::Test {
  void TearDown() override {
    XKeyboardManager::deallocKeyboardManager();
    XKeyboardManager::disableTrasportBarKeys(false);
  }
  // Asks the manager about an event that is never sent to a widget, so this tests the choice of
  // keys alone, without focus or windows.
  static bool isTransport(const KeyCase& c) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    return XKeyboardManager::keyboardManager().isTransportBarKey(e);
  }
};

// The text alone does not decide: a space with Shift is refused although its text is the same. The
// numeric pad is the exception, where plus counts even with Shift held, while the shifted plus of
// the main keys does not.
TEST_F(KeyboardManagerTest, TransportKeysAreThePlainKeysAndTheNumericPad) {
  const KeyCase cases[] = {
      {"space", Qt::Key_Space, Qt::NoModifier, " ", true},
      {"return", Qt::Key_Return, Qt::NoModifier, "\r", true},
      {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", true},
      {"digit", Qt::Key_7, Qt::NoModifier, "7", true},
      {"comma", Qt::Key_Comma, Qt::NoModifier, ",", true},
      {"shift-space", Qt::Key_Space, Qt::ShiftModifier, " ", false},
      {"control-1", Qt::Key_1, Qt::ControlModifier, "1", false},
      {"keypad plus with shift", Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, "+", true},
      {"shifted plus on the main keys", Qt::Key_Plus, Qt::ShiftModifier, "+", false},
      {"letter", Qt::Key_A, Qt::NoModifier, "a", false},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(isTransport(c), c.transport) << c.what;
}

// Starts from the 16 default keys. Registering one of them again changes nothing, a new one makes
// 17, and a manager made afresh is back at 16.
TEST_F(KeyboardManagerTest, TheRegistryHoldsEachKeyOnce) {
  XKeyboardManager& m = XKeyboardManager::keyboardManager();
  EXPECT_EQ(m.transportBarKeys().size(), 16);
  m.registerTransportBarKey(" ");
  m.registerTransportBarKey("\r");
  m.registerTransportBarKey("5");
  EXPECT_EQ(m.transportBarKeys().size(), 16);
  m.registerTransportBarKey("a");
  EXPECT_EQ(m.transportBarKeys().size(), 17);
  EXPECT_TRUE(isTransport({"a", Qt::Key_A, Qt::NoModifier, "a", true}));
  XKeyboardManager::deallocKeyboardManager();
  EXPECT_EQ(XKeyboardManager::keyboardManager().transportBarKeys().size(), 16);
}

// disableTrasportBarKeys returns the previous state, and each dialog switches the keys back on
// only if they were on when it began. Here the outer dialog gets false and the inner one true, so
// the inner leaves the switch alone and the outer releases it.
TEST_F(KeyboardManagerTest, NestedDialogsLeaveTheKeysOffUntilTheOutermostEnds) {
  const KeyCase space{"space", Qt::Key_Space, Qt::NoModifier, " ", true};
  bool outerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  EXPECT_FALSE(isTransport(space));
  bool innerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  if (!innerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(XKeyboardManager::trasportBarKeysDisabled());
  XKeyboardManager::deallocKeyboardManager();  // the switch outlives the manager
  EXPECT_FALSE(isTransport(space));
  if (!outerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(isTransport(space));
}

}  // namespace

// The window's key monitor, driven as a person types: with no field in the
// focus, taken keys reach the window's keyDown and not the focused control;
// a field that takes typing gets every key.
namespace {

// Gives Return and keypad Enter the same text, so that the cases need not depend on what text the
// event carries for them.
QString takenText(const QKeyEvent* e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? QStringLiteral("\r") : e->text();
}

// Uses a push button as the focused control because it reacts to a space itself: a key that the
// monitor fails to take would show up as a click.
TEST_F(KeyboardManagerTest, TheWindowsMonitorTakesTransportKeysTypedOutsideAField) {
  brevtest::shellApp();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new QPushButton(QStringLiteral("Stop"), &window);
  layout->addWidget(button);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  QStringList taken;
  XKeyboardManager::addLocalKeyDownMonitor(&window, [&](QKeyEvent* e) { taken << takenText(e); });
  window.show();
  QApplication::setActiveWindow(&window);
  // The focus set next takes effect only in an active window, so the test stops here if activation
  // fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  button->setFocus();

  struct Typed {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool switchOn;
    const char* taken;  // what keyDown got, or null when the button got the key
  };
  const Typed cases[] = {
      {"space", Qt::Key_Space, Qt::NoModifier, false, " "},
      {"return", Qt::Key_Return, Qt::NoModifier, false, "\r"},
      {"digit", Qt::Key_5, Qt::NoModifier, false, "5"},
      {"decimal point", Qt::Key_Period, Qt::NoModifier, false, "."},
      {"minus", Qt::Key_Minus, Qt::NoModifier, false, "-"},
      {"letter", Qt::Key_A, Qt::NoModifier, false, nullptr},
      {"shift-space", Qt::Key_Space, Qt::ShiftModifier, false, nullptr},
      {"shifted plus on the main keys", Qt::Key_Plus, Qt::ShiftModifier, false, nullptr},
      {"alt-1", Qt::Key_1, Qt::AltModifier, false, nullptr},
      {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, false, "+"},
      {"keypad plus with shift", Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, false, "+"},
      {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, false, "\r"},
      {"space with the switch on", Qt::Key_Space, Qt::NoModifier, true, nullptr},
      {"keypad digit with the switch on", Qt::Key_7, Qt::KeypadModifier, true, nullptr},
  };
  for (const Typed& c : cases) {
    taken.clear();
    // Set in every round, so a case never inherits the switch from the one before it.
    XKeyboardManager::disableTrasportBarKeys(c.switchOn);
    QTest::keyClick(button, c.key, c.mods);
    // Exactly one entry is expected, so a key passed on twice fails as well.
    if (c.taken)
      EXPECT_EQ(taken, QStringList{QString::fromUtf8(c.taken)}) << c.what;
    else
      EXPECT_TRUE(taken.isEmpty()) << c.what;
  }
  // The last case left the switch on, and the checks below need it off.
  XKeyboardManager::disableTrasportBarKeys(false);
  // A taken space never presses the button.
  clicks = 0;
  // The count was reset just above because the space typed with the switch on goes to the button
  // and can click it.
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 0);

  // A dialog over the window, and one over that: the keys stay off until the
  // outermost dialog ends, and back in the window they are transport keys.
  QDialog outer(&window);
  QDialog inner(&outer);
  const bool outerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  outer.show();
  const bool innerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  inner.show();
  inner.hide();
  // innerWasOff is true here, so this line leaves the keys off, which the next check confirms.
  if (!innerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(XKeyboardManager::trasportBarKeysDisabled());
  outer.hide();
  if (!outerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  // Showing the dialogs can move activation and focus away, so both are given back before typing
  // again.
  QApplication::setActiveWindow(&window);
  button->setFocus();
  taken.clear();
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(taken, QStringList{" "});
}

// Types into each kind of field, then follows the keys back to the transport after Escape, on
// controls that take no typing, and around a table's cell editor.
TEST_F(KeyboardManagerTest, AFieldThatTakesTypingGetsEveryKeyUntilEscape) {
  brevtest::shellApp();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  auto* readOnly = new QLineEdit(QStringLiteral("fixed"), &window);
  readOnly->setReadOnly(true);
  auto* spin = new QDoubleSpinBox(&window);
  spin->setRange(-1000, 1000);
  spin->setDecimals(2);
  auto* editableCombo = new QComboBox(&window);
  editableCombo->setEditable(true);
  auto* popUp = new QComboBox(&window);
  popUp->addItems({QStringLiteral("44100"), QStringLiteral("48000")});
  auto* notes = new QPlainTextEdit(&window);
  auto* table = new QTableWidget(1, 1, &window);
  // The list type is spelled out because the pointers have different classes and no common type
  // could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{field, readOnly, spin, editableCombo, popUp, notes, table})
    layout->addWidget(w);
  QStringList taken;
  XKeyboardManager::addLocalKeyDownMonitor(&window, [&](QKeyEvent* e) { taken << takenText(e); });
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Mixes letters with characters that are transport keys elsewhere, such as digits, space, comma,
  // point, plus and minus. A key taken by mistake would leave a gap in the field's text.
  const QString typed = QStringLiteral("Side A, take 2.5 + 1 - 0");

  struct Field {
    const char* what;
    QWidget* widget;
    QString keys;
    // A function, because each class gives its text through a different call and it must be read
    // after the typing.
    std::function<QString()> text;
  };
  const Field fields[] = {
      {"line edit", field, typed, [&] { return field->text(); }},
      {"editable combo box", editableCombo, typed, [&] { return editableCombo->currentText(); }},
      {"plain text edit", notes, typed, [&] { return notes->toPlainText(); }},
      {"spin box", spin, QStringLiteral("-12.5"), [&] { return spin->cleanText(); }},
  };
  for (const Field& f : fields) {
    taken.clear();
    f.widget->setFocus();
    // A spin box already shows a number; selecting it makes the typed text replace it instead of
    // being inserted beside it.
    if (auto* box = qobject_cast<QAbstractSpinBox*>(f.widget)) box->selectAll();
    QTest::keyClicks(f.widget, f.keys);
    EXPECT_EQ(f.text().toStdString(), f.keys.toStdString()) << f.what;
    EXPECT_TRUE(taken.isEmpty()) << f.what << " lost " << taken.join(QString()).toStdString();
  }

  // Return ends the typing in the field; Escape gives the keys back.
  taken.clear();
  field->setFocus();
  // Return is a transport key outside fields, so the empty list shows that the field still has
  // priority until Escape.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(taken.isEmpty());
  QTest::keyClick(field, Qt::Key_Escape);
  // Lets any focus change still pending happen before the focus is checked.
  QApplication::processEvents();
  EXPECT_FALSE(field->hasFocus());
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_EQ(taken, QStringList{" "});

  // A read-only field and a pop-up take no typing: the transport has the keys.
  for (QWidget* w : {static_cast<QWidget*>(readOnly), static_cast<QWidget*>(popUp)}) {
    taken.clear();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_5);
    EXPECT_EQ(taken, QStringList{"5"}) << w->metaObject()->className();
  }
  EXPECT_EQ(readOnly->text(), "fixed");

  // A table's cell editor gets the keys; Escape there reverts the cell and
  // hands the keys to the table, and so to the transport.
  table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Intro")));
  table->setFocus();
  table->setCurrentCell(0, 0);
  table->editItem(table->item(0, 0));
  QApplication::processEvents();
  // The table makes the editor itself, so the test reaches it through the focus. The check after
  // this catches a null, when editing did not start or the focus is elsewhere.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  taken.clear();
  editor->selectAll();
  QTest::keyClicks(editor, typed);
  EXPECT_EQ(editor->text(), typed);
  EXPECT_TRUE(taken.isEmpty());
  QTest::keyClick(editor, Qt::Key_Escape);
  QApplication::processEvents();
  // The typed text was never committed, so the cell still holds its old value.
  EXPECT_EQ(table->item(0, 0)->text(), "Intro");
  // Sent to whichever widget has the focus after the editor closed, so this tests the real
  // handover and not a widget picked by the test.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(taken, QStringList{" "});
}

}  // namespace
