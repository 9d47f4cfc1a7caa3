// Which typed keys drive the transport bar, and the switch dialogs use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/XKeyboardManager.h"

namespace {

struct KeyCase {
  const char* what;
  int key;
  Qt::KeyboardModifiers mods;
  const char* text;
  bool transport;
};

struct KeyboardManagerTest : ::testing::Test {
  void TearDown() override {
    XKeyboardManager::deallocKeyboardManager();
    XKeyboardManager::disableTrasportBarKeys(false);
  }
  static bool isTransport(const KeyCase& c) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    return XKeyboardManager::keyboardManager().isTransportBarKey(e);
  }
};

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

// The window's key monitor, driven as a person types: taken keys reach the
// window's keyDown and not the focused field; the others reach the field.
namespace {

TEST_F(KeyboardManagerTest, TheWindowsMonitorTakesTransportKeysTypedInIt) {
  brevtest::shellApp();
  QWidget window;
  auto* field = new QLineEdit(&window);
  QStringList taken;
  XKeyboardManager::addLocalKeyDownMonitor(&window, [&](QKeyEvent* e) {
    taken << (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? QStringLiteral("\r") : e->text());
  });
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();

  struct Typed {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool switchOn;
    const char* taken;  // what keyDown got, or null when the field got the key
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
    field->clear();
    XKeyboardManager::disableTrasportBarKeys(c.switchOn);
    QTest::keyClick(field, c.key, c.mods);
    if (c.taken) {
      EXPECT_EQ(taken, QStringList{QString::fromUtf8(c.taken)}) << c.what;
      EXPECT_TRUE(field->text().isEmpty()) << c.what << ": the field never saw it";
    } else {
      EXPECT_TRUE(taken.isEmpty()) << c.what;
    }
  }
  XKeyboardManager::disableTrasportBarKeys(false);

  // A dialog over the window, and one over that: their fields get every key,
  // and the keys stay off until the outermost dialog ends.
  QDialog outer(&window);
  auto* outerField = new QLineEdit(&outer);
  QDialog inner(&outer);
  auto* innerField = new QLineEdit(&inner);
  const bool outerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  outer.show();
  QApplication::setActiveWindow(&outer);
  outerField->setFocus();
  taken.clear();
  QTest::keyClick(outerField, Qt::Key_Space);
  const bool innerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  inner.show();
  QApplication::setActiveWindow(&inner);
  innerField->setFocus();
  QTest::keyClick(innerField, Qt::Key_5);
  inner.hide();
  if (!innerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(XKeyboardManager::trasportBarKeysDisabled());
  outer.hide();
  if (!outerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(taken.isEmpty());
  EXPECT_EQ(outerField->text(), " ");
  EXPECT_EQ(innerField->text(), "5");

  // Back in the window the keys are transport keys again.
  QApplication::setActiveWindow(&window);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Space);
  EXPECT_EQ(taken, QStringList{" "});
}

}  // namespace
